// Rotated text of a number label.
#include "model/MyLabel.h"

#include <QWidget>
#include <benchmark/benchmark.h>

// Times drawing "N° 000123" rotated by 450 into the Picture of a number label parented to a plain
// widget.
static void DibujaTextoRotado450(benchmark::State& estado) {
    QWidget hoja;
    MyLabel etiqueta(0, &hoja, etNumero, false);
    const QString texto = QStringLiteral("N° 000123");
    for (auto _ : estado) {
        etiqueta.DibujaTextoRotado(texto, etiqueta.CanvasFont, 450, true);
        benchmark::DoNotOptimize(etiqueta.Picture.constBits());
    }
}
BENCHMARK(DibujaTextoRotado450)->Unit(benchmark::kMicrosecond);
