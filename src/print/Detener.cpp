/*
 * Defines the single stop flag that the header's functions share; it starts clear.
 */
#include "print/Detener.h"

std::atomic<std::uint8_t> Detener{0};
