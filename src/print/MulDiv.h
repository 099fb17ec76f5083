#pragma once
// a × b ÷ c as the printing arithmetic takes it: the product in 64 bits, the
// quotient rounded to the nearest whole number (halves away from zero). A
// divisor of 0, or a result that does not fit in 32 bits, gives -1.
#include <cstdint>

constexpr std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0)
        return -1;
    std::int64_t producto = static_cast<std::int64_t>(a) * b;
    std::int64_t divisor = c;
    if (divisor < 0) {
        producto = -producto;
        divisor = -divisor;
    }
    const std::int64_t resultado =
        producto >= 0 ? (producto + divisor / 2) / divisor : (producto - divisor / 2) / divisor;
    if (resultado > 2147483647 || resultado < -2147483647)
        return -1;
    return static_cast<std::int32_t>(resultado);
}
