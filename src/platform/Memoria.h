#pragma once
// How the program asks the system for memory.
#include <cstddef>

namespace plataforma {

// Large pictures (a PDF page at 600 dpi is 139 MB) come from the heap, and the
// memory they free is kept for the next one: on virtual machines faulting in
// fresh pages costs far more than drawing the page itself.
void AjustaMemoria();

// Asks the system to back a large block about to be written (a file read
// whole, its converted text) with large pages: a few hundred faults instead of
// tens of thousands, which on virtual machines take most of the time of
// reading a file of hundreds of megabytes. Only a hint: nothing changes when
// the system does not follow it. Call it before the block is first written.
void PaginasGrandes(void* bloque, std::size_t bytes);

} // namespace plataforma
