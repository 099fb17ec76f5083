#include "platform/Memoria.h"

#include <malloc.h>

namespace plataforma {

void AjustaMemoria() {
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

} // namespace plataforma
