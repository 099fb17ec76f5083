#pragma once
// The byte-level steps of reading a text file for the CSV import: the whole
// file as bytes, a guess at its encoding, a code page converted to UTF-8, and
// the text as the CSV reader takes it (byte-order mark dropped, UTF-16 turned
// into UTF-8). Everything works on byte strings and keeps no state.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

// What `DetectaCodificacion` guesses.
enum CodificacionDetectada : std::int32_t {
    cdUtf8 = 0,
    cdUtf16LE = 1,
    cdUtf16BE = 2,
    cdOtra = 3, // another code page: the system ANSI code page is offered
};

// Windows code-page numbers with a meaning of their own.
constexpr std::int32_t cpUtf8 = 65001;
constexpr std::int32_t cpUtf16LE = 1200;
constexpr std::int32_t cpUtf16BE = 1201;
constexpr std::int32_t cpAnsi = 0; // the system ANSI code page: Windows-1252
constexpr std::int32_t cpOem = 1;  // the system OEM code page: 850

// The largest file `LeeArchivo` takes: a list of millions of rows, whose
// conversion and rows still fit in a desktop's memory. A bigger file (or a
// device that never ends) is refused as a file that cannot be read.
constexpr std::int64_t kTamanoMaximoArchivo = std::int64_t(256) * 1024 * 1024;

// The whole file as it is stored. Throws `Exception` with interface text 96 when
// the file cannot be opened or read: missing, unreadable, not a regular file,
// or larger than `kTamanoMaximoArchivo` (then followed by a line with the
// file's size and that limit).
std::string LeeArchivo(const QString& nombre);

// 0 UTF-8 (empty, UTF-8 byte-order mark, or well-formed UTF-8), 1 UTF-16 LE or
// 2 UTF-16 BE (by their byte-order marks), 3 anything else.
std::int32_t DetectaCodificacion(std::string_view bytes);

// True when the bytes are UTF-8 in the strict form of the Unicode standard: no
// overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool EsUtf8Estricto(std::string_view bytes);

// The outcome of `ConvierteAUtf8`.
enum class Conversion {
    Correcta,
    NoSeLee,     // the bytes give no text in the code page (also: empty, unknown code page)
    NoSeEscribe, // the text cannot be written as UTF-8
};

// Converts bytes in a Windows code page (not 65001, 1200 or 1201) to UTF-8.
// Bytes that do not map are replaced by U+FFFD, never refused. `utf8` is only
// written when the result is `Correcta`.
Conversion ConvierteAUtf8(std::string_view bytes, std::int32_t codePage, std::string& utf8);

// The ICU converter name of a Windows code page of the character-set list, or
// nullptr for a code page the program does not know.
const char* NombreConversor(std::int32_t codePage);

// The text that the CSV parser takes from a text: a UTF-16 text with its
// byte-order mark converted to UTF-8 (into `convertido`), a UTF-8 byte-order
// mark dropped, any other bytes as they are. The result views `texto` or
// `convertido`.
std::string_view TextoParaCsv(std::string_view texto, std::string& convertido);

// The same on a byte stream: the stream's text as the CSV parser takes it.
std::string LeeCsv(std::istream& flujo);

// UTF-16 bytes (without byte-order mark) to UTF-8. Unpaired surrogates and an
// odd last byte become U+FFFD.
std::string Utf16AUtf8(const char* buffer, std::size_t longitud, bool littleEndian);

// Appends the UTF-8 bytes of a code point.
void AgregaUtf8(char32_t codigo, std::string& destino);

// A text in the system ANSI code page; characters it lacks become '?'.
std::string AAnsi(const QString& texto);
