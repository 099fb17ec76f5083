// One Code 128 picture as a label makes it: the library loaded and freed each time.
#include "render/ZintWrapper.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

static void BM_ZintCode128(benchmark::State& state) {
    ZintOptions opciones; // Code 128, scale 2, no text
    for (auto _ : state) {
        ZintWrapper w;
        w.SetOptions(opciones);
        w.CreateSymbol();
        w.Encode("SN-000001");
        w.Buffer();
        std::unique_ptr<QImage> imagen(w.ToBitmap());
        if (!imagen) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(imagen->constBits());
    }
}
BENCHMARK(BM_ZintCode128)->Unit(benchmark::kMicrosecond);
