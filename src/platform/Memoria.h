#pragma once
// How the program asks the system for memory.
namespace plataforma {

// Large pictures (a PDF page at 600 dpi is 139 MB) come from the heap, and the
// memory they free is kept for the next one: on virtual machines faulting in
// fresh pages costs far more than drawing the page itself.
void AjustaMemoria();

} // namespace plataforma
