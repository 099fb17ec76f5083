// The picture loader under libFuzzer (clang builds only):
//   CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DFOLIMATIC_LIBFUZZER=ON
//   cmake --build build-fuzz --target fuzz_imagen_libfuzzer fuzz_imagen_bucle
//   build-fuzz/bin/fuzz_imagen_bucle --semillas corpus
//   LSAN_OPTIONS=suppressions=scripts/lsan.supp build-fuzz/bin/fuzz_imagen_libfuzzer corpus
//       -timeout=30 -rss_limit_mb=4096 -close_fd_mask=2       (one command line)
// (fontconfig keeps an allocation for the life of the process, which the leak
// check would report at the end of every run, with a crash file: the
// suppressions in scripts/lsan.supp leave it out, and every other leak is
// reported; -close_fd_mask=2 keeps the decoders' complaints about broken
// files out of libFuzzer's report.)
#include "Objetivo.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_imagen::Inicia(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    fuzz_imagen::Carga(datos, largo);
    return 0;
}
