// The QR picture of a variable-QR label 30 mm wide on a screen of 1920 pixels
// over 527 mm: 109 pixels.
#include "render/QR.h"

#include <QImage>
#include <QString>
#include <benchmark/benchmark.h>

static void BM_GeneraQR40Bytes(benchmark::State& state) {
    const QString texto = QStringLiteral("FOLIMATIC-2024-SERIE-A-0000012345-LOTE-7"); // 40 bytes
    const int ancho = qRound(30 * 1920 / 527.0);                                      // 109
    for (auto _ : state) {
        QImage imagen;
        if (!GeneraQR(texto, imagen, ancho)) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(imagen.constBits());
    }
}
BENCHMARK(BM_GeneraQR40Bytes)->Unit(benchmark::kMicrosecond);
