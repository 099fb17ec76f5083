// The list editor with 100,000 items: opening it (the grid filled and drawn)
// and pasting 100,000 rows from the clipboard.
#include "model/MyLabel.h"
#include "vardata/CargaLista.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

// Builds n strings numbered from 1: for i = 42 the first argument is padded to six digits (000042)
// and the second stays 42.
QStringList Items(int n) {
    QStringList r;
    r.reserve(n);
    for (int i = 1; i <= n; ++i)
        r << QStringLiteral("FOLIO-2024-%1 Cliente número %2")
                 .arg(i, 6, 10, QLatin1Char('0'))
                 .arg(i);
    return r;
}

} // namespace

// The 100,000 items are added once outside the loop, and each iteration builds, shows and repaints
// a new form, so the timing covers filling and drawing the grid.
static void BM_EditorAbre100000Items(benchmark::State& state) {
    MyLabel etiqueta(1, nullptr, etTextoVariable, false);
    QListWidget lista;
    lista.addItems(Items(100000));
    for (auto _ : state) {
        TFDatoVariable forma(nullptr, &lista, &etiqueta);
        forma.show();
        forma.gridImageList->viewport()->repaint();
        // The grid is expected to hold 100,016 rows for 100,000 items; any other count stops the
        // run.
        if (forma.FilasGrilla() != 100016) {
            state.SkipWithError("rows");
            break;
        }
        // Hiding is left out of the timing.
        state.PauseTiming();
        forma.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorAbre100000Items)->Unit(benchmark::kMillisecond)->MinTime(2);

static void BM_EditorPega100000Filas(benchmark::State& state) {
    MyLabel etiqueta(1, nullptr, etTextoVariable, false);
    QListWidget lista;
    // The rows are joined by CRLF and put on the clipboard once, before the loop.
    QGuiApplication::clipboard()->setText(Items(100000).join(QStringLiteral("\r\n")));
    for (auto _ : state) {
        // Building, showing and processing pending events stay outside the timing, so only the
        // paste and the repaint are measured.
        state.PauseTiming();
        auto forma = std::make_unique<TFDatoVariable>(nullptr, &lista, &etiqueta);
        forma->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        forma->PegaPortapapeles();
        forma->gridImageList->viewport()->repaint();
        // The pasted list must come back with exactly 100,000 entries.
        if (forma->ObtieneLista().size() != 100000) {
            state.SkipWithError("rows");
            break;
        }
        // The form is destroyed outside the timing, so each paste starts on a new, empty form.
        state.PauseTiming();
        forma.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorPega100000Filas)->Unit(benchmark::kMillisecond)->MinTime(2);
