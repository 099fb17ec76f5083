// The first page of an A4 PDF at print quality (600 dpi: 4959 × 7017 pixels),
// loaded as a background picture is (through the decoder process).
#include "DialogosMudos.h"
#include "platform/Dialogos.h"
#include "render/CargaImagen.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// An A4 page (595 × 842 points) with some text and shapes, and a second page.
bool EscribeA4(const QString& ruta) {
    QPdfWriter pdf(ruta);
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    for (int i = 0; i < 40; ++i)
        p.drawText(QPointF(50, 60 + i * 18), QStringLiteral("Line %1 of a printed form").arg(i));
    p.fillRect(QRectF(400, 100, 120, 60), Qt::black);
    p.drawEllipse(QRectF(380, 600, 150, 150));
    p.end();
    pdf.newPage();
    return true;
}

} // namespace

static void BM_CargaPdfA4Impresion(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath(QStringLiteral("a4.pdf"));
    if (!dir.isValid() || !EscribeA4(ruta)) {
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
