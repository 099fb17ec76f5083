// Benchmark main: the program's application object, offscreen, then every registered benchmark.
#include "app/Aplicacion.h"

#include <benchmark/benchmark.h>

// First of all, in the fresh process: the memory of a print run of 100,000
// sheets (impresion_bench.cpp). This file's registrations come before the
// other files'.
void BM_MemoriaImprimePliegos(benchmark::State& state);
BENCHMARK(BM_MemoriaImprimePliegos)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Aplicacion app(argc, argv); // the program's own settings, memory included
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
