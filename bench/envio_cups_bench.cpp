// A print job of N A4 pages (the same 150-dpi background picture and a line
// of text on every page) handed to CUPS as its pages are made, against the
// same pages written into a PDF file, in the same run:
//   BM_TrabajoArchivoPdf: TrabajoPdf, the pages into a file;
//   BM_TrabajoCups: TrabajoCups, the pages streamed to a raw queue of a
//     scheduler of the benchmark's own (cupsd in a temporary folder), until
//     the scheduler has taken the whole document.
// Counters: elapsed and processor ms per page, KB per page, and the CUPS job
// against the file for the same N. Without root (no scheduler of its own) the
// CUPS side is skipped.
#include "MemoriaProceso.h"
#include "print/ProgramadorPropio.h"
#include "print/TrabajoCups.h"
#include "print/TrabajoImpresion.h"

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>

namespace {

constexpr int kResolucion = 300;

QPageLayout A4() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

// A 150-dpi A4 picture with some texture, as a scanned form.
const QImage& Fondo() {
    static const QImage fondo = [] {
        QImage f(1240, 1754, QImage::Format_RGB32);
        f.fill(Qt::white);
        QPainter p(&f);
        QRandomGenerator azar(11);
        for (int i = 0; i < 4000; ++i)
            p.fillRect(azar.bounded(1240), azar.bounded(1754), 6, 2,
                       QColor::fromRgb(azar.generate() | 0xff000000u));
        return f;
    }();
    return fondo;
}

// The pages of a job: the background and the page's number.
bool Paginas(TrabajoImpresion& trabajo, int n) {
    trabajo.BeginDoc(QStringLiteral("envio"));
    if (!trabajo.Printing())
        return false;
    const QRect todo(0, 0, trabajo.Medidas().anchoFisico, trabajo.Medidas().altoFisico);
    QFont letra(QStringLiteral("Arial"));
    letra.setPixelSize(60);
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            trabajo.NewPage();
        QPainter* p = trabajo.Canvas();
        p->drawImage(todo, Fondo());
        p->setFont(letra);
        p->drawText(300, 300, QStringLiteral("Nº %1").arg(i, 6, 10, QLatin1Char('0')));
    }
    trabajo.EndDoc();
    return true;
}

struct Medida {
    double ms = 0;
    double cpu = 0;
};
std::map<int, Medida>& Archivos() {
    static std::map<int, Medida> m;
    return m;
}

void BM_TrabajoArchivoPdf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir carpeta;
    const QString pdf = carpeta.filePath(QStringLiteral("envio.pdf"));
    for (auto _ : state) {
        TrabajoPdf trabajo(pdf, A4(), kResolucion);
        QElapsedTimer t;
        t.start();
        const double cpu0 = MsCpu();
        if (!Paginas(trabajo, n)) {
            state.SkipWithError("the PDF file cannot be written");
            return;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpu = MsCpu() - cpu0;
        state.SetIterationTime(ms / 1000);
        state.counters["ms_per_page"] = ms / n;
        state.counters["cpu_ms_per_page"] = cpu / n;
        state.counters["KB_per_page"] = QFileInfo(pdf).size() / 1024.0 / n;
        Medida& m = Archivos()[n];
        if (m.ms == 0 || ms < m.ms)
            m = {ms, cpu};
    }
}

void BM_TrabajoCups(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ProgramadorPropio programador;
    if (!programador.Error().isEmpty()) {
        state.SkipWithError(programador.Error().toStdString().c_str());
        return;
    }
    const QString cola = QStringLiteral("folimatic-bench");
    if (!programador.CreaCola(cola)) {
        state.SkipWithError("no queue on the scheduler of its own");
        return;
    }
    for (auto _ : state) {
        TrabajoCups trabajo(cola, A4(), kResolucion);
        QElapsedTimer t;
        t.start();
        const double cpu0 = MsCpu();
        try {
            if (!Paginas(trabajo, n)) {
                state.SkipWithError("the CUPS job does not open");
                return;
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpu = MsCpu() - cpu0;
        state.SetIterationTime(ms / 1000);
        state.counters["ms_per_page"] = ms / n;
        state.counters["cpu_ms_per_page"] = cpu / n;
        state.counters["KB_per_page"] = QFileInfo(programador.Documento()).size() / 1024.0 / n;
        if (const auto a = Archivos().find(n); a != Archivos().end() && a->second.ms > 0) {
            state.counters["vs_file"] = ms / a->second.ms;
            state.counters["cpu_vs_file"] = cpu / a->second.cpu;
        }
    }
}

} // namespace

// The machine is shared: every figure is taken three times, and the best counts.
static double Menor(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
BENCHMARK(BM_TrabajoArchivoPdf)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Menor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrabajoCups)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Menor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
