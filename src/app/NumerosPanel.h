#pragma once
// Number texts of the property panel: how the edits show positions and sizes
// and how their texts are read back. Plain functions, usable without a window.
#include <QString>
#include <cstdint>
#include <optional>

namespace panel {

// The longest leading text (after blanks) that reads as a decimal number with
// '.' as the decimal point: sign, digits, fraction, exponent; whatever follows
// is ignored. A text without a number gives 0, one too small for a double 0
// too. A reading that is no finite number gives nullopt: a number too large
// for a double (1e999, -1e999, 400 digits) or an infinity or NaN as the C
// library reads them ("inf", "-Infinity", "nan"), whatever follows them.
std::optional<double> NumeroDecimal(const QString& texto);

// A whole text as a 32-bit or 64-bit signed integer: leading blanks, a sign,
// decimal digits or hexadecimal ones after "$" or "0x"; nothing may follow.
// Out of range or not a number: nullopt.
std::optional<std::int32_t> Entero32(const QString& texto);
std::optional<std::int64_t> Entero64(const QString& texto);
inline std::int32_t Entero32(const QString& texto, std::int32_t siNo) {
    return Entero32(texto).value_or(siNo);
}
inline std::int64_t Entero64(const QString& texto, std::int64_t siNo) {
    return Entero64(texto).value_or(siNo);
}

// Millimetres with at most one decimal ("0.#"): 12.44 gives "12.4", 12.0 gives
// "12". The point is always '.', the character the edits accept, so a shown
// value reads back unchanged.
QString FormatoUnDecimal(double valor);
// A whole number, rounded half away from zero ("#"): 0 gives the empty text.
QString FormatoEntero(double valor);

// Ten times a 32-bit value, wrapped to 32 bits as the label's angle field holds it.
std::int32_t DiezVeces(std::int32_t valor);

} // namespace panel
