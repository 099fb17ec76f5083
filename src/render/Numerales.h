#pragma once
// Chinese (financial), Japanese and Roman numerals of a sequential number.
// The converters keep no state; the value 0 is written by the label itself.
#include <QString>
#include <cstdint>

// Chinese numeral of a non-zero value (NumeroCJK with language 1).
QString NumeroChino(std::int64_t valor);
// Japanese numeral of a non-zero value (NumeroCJK with language 2).
QString NumeroJapones(std::int64_t valor);

// Numeral grouped by myriads: language 1 Chinese, any other Japanese.
// Above the 10^12 group (兆) comes the 10^16 group (京), so every 64-bit value
// is written; INT64_MIN is negated as unsigned.
QString NumeroCJK(std::int32_t idioma, std::int64_t valor);

// Written form of n (0..999) in the language: "" for 0 and for any n outside 0..999.
QString GrupoCJK(std::int32_t idioma, std::int32_t n);

// Roman numeral with overlines for thousands (U+0305) and millions (U+033F).
// The value is compared as unsigned: 4,000,000,000 or more (so every negative
// value) raises Exception with interface text 106. 0 gives "".
QString NumeroRomano(std::int64_t valor);

// Turns a raw Roman text with ")" group signs into the text with overlines.
QString RomanoConVinculo(const QString& romano);
