// The first page of an A4 PDF at print quality (600 dpi: 4959 × 7017 pixels),
// loaded as a background picture is (through the decoder process).
#include "DialogosMudos.h"
#include "PaginaFormulario.h"
#include "app/Main.h"
#include "platform/Dialogos.h"
#include "platform/Pantalla.h"
#include "render/CargaImagen.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {} // namespace

static void BM_CargaPdfA4Impresion(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath(QStringLiteral("a4.pdf"));
    if (!dir.isValid() || !EscribePaginaFormulario(ruta, QSizeF(595, 842), true)) {
        state.SkipWithError("cannot write the PDF");
        return;
    }
    auto propios = std::make_unique<DialogosMudos>();
    auto* mudos = propios.get();
    auto anteriores = plataforma::InstalaDialogos(std::move(propios));
    // Once before the timing: the decoder started and the memory of a page
    // taken, as after the first picture of a session.
    {
        QImage previa;
        if (!CargaImagen(ruta, previa, kCalidadImpresion).ok)
            state.SkipWithError("the page did not load");
    }
    for (auto _ : state) {
        QImage bitmap;
        const ResultadoCarga r = CargaImagen(ruta, bitmap, kCalidadImpresion);
        if (!r.ok || bitmap.size() != QSize(4959, 7017) || mudos->mensajes) {
            state.SkipWithError("the page did not load");
            break;
        }
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    plataforma::InstalaDialogos(std::move(anteriores));
}
// Elapsed time: the page is decoded in folimatic-decode, this process waits.
BENCHMARK(BM_CargaPdfA4Impresion)->MinTime(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same page decoded alone and loaded as the background of the window (the
// decoding, then the sheet's picture scaled once from it), one after the
// other in each iteration; counters: the mean of each and their ratio.
static void BM_PdfA4DecodificadaYComoFondo(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath(QStringLiteral("a4.pdf"));
    if (!dir.isValid() || !EscribePaginaFormulario(ruta, QSizeF(595, 842), true)) {
        state.SkipWithError("cannot write the PDF");
        return;
    }
    auto propios = std::make_unique<DialogosMudos>();
    auto* mudos = propios.get();
    auto anteriores = plataforma::InstalaDialogos(std::move(propios));
    plataforma::FijaMedidasPantalla(plataforma::MedidasPantalla{527, 1920});
    {
        TFFolimatic ventana;
        ventana.show();
        QCoreApplication::processEvents();
        if (ventana.papermmx <= 0) { // no printer here: an A4 sheet
            ventana.papermmx = 210;
            ventana.papermmy = 297;
        }
        QImage previa; // the decoder started, as after the first picture
        if (!CargaImagen(ruta, previa, kCalidadImpresion).ok)
            state.SkipWithError("the page did not load");
        previa = QImage();
        using Reloj = std::chrono::steady_clock;
        double sola = 0, fondo = 0;
        for (auto _ : state) {
            ventana.bmpFondo.reset();
            const auto t0 = Reloj::now();
            {
                QImage pagina;
                if (!CargaImagen(ruta, pagina, kCalidadImpresion).ok) {
                    state.SkipWithError("the page did not load");
                    break;
                }
                benchmark::DoNotOptimize(pagina.constBits());
            }
            const auto t1 = Reloj::now();
            ventana.bmpFondo = std::make_unique<QImage>();
            ventana.CargaImagenFondo(ruta, ventana.bmpFondo.get());
            const auto t2 = Reloj::now();
            if (ventana.bmpFondo->size() != QSize(4959, 7017) || mudos->mensajes) {
                state.SkipWithError("the background did not load");
                break;
            }
            sola += std::chrono::duration<double, std::milli>(t1 - t0).count();
            fondo += std::chrono::duration<double, std::milli>(t2 - t1).count();
        }
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["decoded_ms"] = sola / n;
        state.counters["background_ms"] = fondo / n;
        state.counters["background_vs_decoded"] = sola > 0 ? fondo / sola : 0;
        ventana.Guardar1->setEnabled(false);
        ventana.Guardarcomo1->setEnabled(false);
    }
    plataforma::FijaMedidasPantalla(std::nullopt);
    plataforma::InstalaDialogos(std::move(anteriores));
}
BENCHMARK(BM_PdfA4DecodificadaYComoFondo)->MinTime(3)->UseRealTime()->Unit(benchmark::kMillisecond);
