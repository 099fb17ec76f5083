/*
 * Tunes glibc malloc so that large blocks come from the heap and freed memory stays with the
 * process, and asks for transparent huge pages over the aligned 2 MiB pages inside a block.
 */
#include "platform/Memoria.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

namespace plataforma {

void AjustaMemoria() {
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

void PaginasGrandes(void* bloque, std::size_t bytes) {
    constexpr std::uintptr_t kPaginaGrande = std::uintptr_t(2) << 20;
    const auto inicio = reinterpret_cast<std::uintptr_t>(bloque);
    // Start rounded up and end rounded down to 2 MiB: a 5 MiB block at 1 MiB gives 2 MiB to 6 MiB,
    // four whole pages.
    const std::uintptr_t desde = (inicio + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
    const std::uintptr_t hasta = (inicio + bytes) & ~(kPaginaGrande - 1);
    if (hasta > desde)
        madvise(reinterpret_cast<void*>(desde), hasta - desde, MADV_HUGEPAGE);
}

} // namespace plataforma
