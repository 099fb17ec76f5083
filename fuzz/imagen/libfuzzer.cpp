// The picture loader under libFuzzer (clang builds only):
//   CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DFOLIMATIC_LIBFUZZER=ON
//   cmake --build build-fuzz --target fuzz_imagen_libfuzzer
//   build-fuzz/bin/fuzz_imagen_bucle --semillas corpus
//   build-fuzz/bin/fuzz_imagen_libfuzzer corpus -timeout=30 -rss_limit_mb=4096
#include "Objetivo.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_imagen::Inicia(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    fuzz_imagen::Carga(datos, largo);
    return 0;
}
