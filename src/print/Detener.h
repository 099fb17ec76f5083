#pragma once
// The stop flag of a print run: one byte written by atomic exchange, read plainly.
// Set by the Cancel button of the progress panel, by closing the project and by
// the main window's destruction; while it is set the print run stops and the
// ruler timer stops itself.
#include <atomic>
#include <cstdint>

extern std::atomic<std::uint8_t> Detener;

inline void FijaDetener(std::uint8_t valor) {
    Detener.exchange(valor);
}
inline bool DetenerActivo() {
    return Detener.load(std::memory_order_relaxed) != 0;
}
