/*
 * Reads files and turns their bytes into UTF-8 text, and turns text back into the ANSI code page.
 * LeeArchivo reads a whole regular file up to kTamanoMaximoArchivo, and DetectaCodificacion picks
 * UTF-8, UTF-16LE, UTF-16BE or cdOtra from a byte-order mark or from strict UTF-8 validity.
 * ConvierteAUtf8 decodes a named code page through ICU: single-byte pages through a 256-entry
 * table, the others through UTF-16 in two passes, one to measure and one to write. CSV text
 * instead goes through TextoParaCsv, which decodes UTF-16 with a mark by hand and drops a UTF-8
 * mark. Reading failures throw Exception, while conversions report a Conversion value.
 */
#include "vardata/Codificacion.h"

#include "platform/Excepciones.h"
#include "platform/Memoria.h"
#include "texts/Textos.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace {

// The amount, 1 MiB, by which the read buffer grows when the file turns out longer than its size
// said.
constexpr std::size_t kBloqueLectura = 1 << 20;

// The one error for every read failure: not a regular file, open failure, read error and failed
// allocation.
[[noreturn]] void NoSePuedeAbrir() {
    throw Exception(TextoIdioma(96));
}

// A file larger than any list: the reason line says its size and the limit.
[[noreturn]] void DemasiadoGrande(qint64 bytes) {
    // The C locale keeps the number formats independent of the user's locale.
    const QLocale c = QLocale::c();
    throw Exception(
        TextoIdioma(96) +
        QStringLiteral("The file is %1 bytes (%2); a file may be at most %3 bytes (%4).")
            .arg(bytes)
            .arg(c.formattedDataSize(bytes, 1))
            .arg(kTamanoMaximoArchivo)
            .arg(c.formattedDataSize(kTamanoMaximoArchivo, 0)));
}

// Closes the ICU converter when a Conversor goes out of scope, so every early return in the
// callers closes it.
struct CierraConversor {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Conversor = std::unique_ptr<UConverter, CierraConversor>;

// Every byte sequence that does not map, or is not valid in the code page,
// becomes one U+FFFD (ICU's own substitute is U+001A for some tables).
void SustituyeConFFFD(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                      UConverterCallbackReason razon, UErrorCode* error) {
    // Only the unassigned, illegal and irregular reasons are substitutions; reset, close and clone
    // calls pass through untouched.
    if (razon > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    // The error is cleared first so that ICU goes on after the substitute instead of stopping the
    // conversion.
    static const UChar reemplazo = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &reemplazo, 1, 0, error);
}

// Null when the code page has no name in NombreConversor or ICU cannot open it; callers then
// return NoSeLee or an empty string.
Conversor AbreConversor(std::int32_t codePage) {
    const char* nombre = NombreConversor(codePage);
    if (!nombre)
        return nullptr;
    UErrorCode e = U_ZERO_ERROR;
    Conversor c(ucnv_open(nombre, &e));
    if (U_FAILURE(e))
        return nullptr;
    return c;
}

// Converts `bytes` to UTF-16 a piece of at most 64 Ki units at a time and hands
// each piece to `pieza` (false from it stops); a lead surrogate at the end of
// a piece waits for its pair in the next one. False when ICU fails or `pieza`
// stops.
template <typename Pieza>
bool RecorreUtf16(UConverter* conversor, std::string_view bytes, Pieza&& pieza) {
    constexpr int32_t kUnidades = 1 << 16;
    auto bufer = std::make_unique_for_overwrite<UChar[]>(std::size_t(kUnidades));
    UChar* const inicio = bufer.get();
    // The reset drops state left by an earlier pass; ConvierteAUtf8 runs this twice on one
    // converter.
    ucnv_resetToUnicode(conversor);
    const char* origen = bytes.data();
    const char* const fin = origen + bytes.size();
    int32_t guardadas = 0; // a lead surrogate kept from the last piece
    for (;;) {
        UChar* destino = inicio + guardadas;
        UErrorCode e = U_ZERO_ERROR;
        // Flush is true since all the input is given at once. U_BUFFER_OVERFLOW_ERROR only means
        // the buffer filled; origen then points at the bytes still to convert, so the next turn of
        // the loop resumes there.
        ucnv_toUnicode(conversor, &destino, inicio + kUnidades, &origen, fin, nullptr, true, &e);
        const bool lleno = e == U_BUFFER_OVERFLOW_ERROR;
        if (U_FAILURE(e) && !lleno)
            return false;
        auto n = int32_t(destino - inicio);
        guardadas = 0;
        // Keeps a surrogate pair in one piece. For example, when 65536 units fill the buffer and
        // the last is a lead, the piece gets 65535, the lead moves to inicio[0], and the next call
        // writes after it. Without this, the split halves would each become U+FFFD in UTF-8.
        if (lleno && n > 1 && U16_IS_LEAD(inicio[n - 1])) {
            guardadas = 1;
            --n;
        }
        if (!pieza(static_cast<const UChar*>(inicio), n))
            return false;
        if (!lleno)
            return true;
        if (guardadas)
            inicio[0] = inicio[n];
    }
}

// A single-byte code page turns each byte into one character whatever its
// neighbours: the 256 characters are converted once by ICU and the text is
// then written from that table, measured first so that it is made once at its
// exact size. False (nothing written) for other code pages.
bool ConvierteUnByte(UConverter* conversor, std::string_view bytes, std::string& utf8) {
    // A maximum of one byte per character is what makes a byte-to-character table valid.
    if (ucnv_getMaxCharSize(conversor) != 1)
        return false;
    struct Secuencia {
        char bytes[4];
        std::uint8_t largo;
    };
    Secuencia tabla[256];
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        UChar u[4];
        UErrorCode e = U_ZERO_ERROR;
        // Each byte is converted alone, with no state from the one before.
        ucnv_resetToUnicode(conversor);
        const int32_t n = ucnv_toUChars(conversor, u, 4, &byte, 1, &e);
        // A byte that does not give exactly one UTF-16 unit abandons the table; utf8 is untouched,
        // and the caller takes the UTF-16 path.
        if (U_FAILURE(e) || n != 1)
            return false;
        int32_t largo = 0;
        e = U_ZERO_ERROR;
        u_strToUTF8WithSub(tabla[b].bytes, 4, &largo, u, 1, 0xFFFD, nullptr, &e);
        // One BMP unit takes one to three UTF-8 bytes; an unmapped byte, already U+FFFD from the
        // callback, takes three.
        if (U_FAILURE(e) || largo < 1 || largo > 3)
            return false;
        tabla[b].largo = std::uint8_t(largo);
    }
    // First pass: the exact length. For example, in windows-1252 the bytes 41 E9 give 1 + 2 = 3
    // bytes ("A", then C3 A9).
    std::size_t largo = 0;
    for (const char c : bytes)
        largo += tabla[static_cast<unsigned char>(c)].largo;
    std::string r;
    r.reserve(largo);
    plataforma::PaginasGrandes(r.data(), r.capacity());
    r.resize(largo);
    char* d = r.data();
    for (const char c : bytes) {
        const Secuencia& q = tabla[static_cast<unsigned char>(c)];
        // The common one-byte case skips memcpy.
        if (q.largo == 1) {
            *d++ = q.bytes[0];
        } else {
            std::memcpy(d, q.bytes, q.largo);
            d += q.largo;
        }
    }
    utf8 = std::move(r);
    return true;
}

// One UTF-16 unit from two bytes in the given order; for example, 41 00 read little-endian gives
// 0x0041.
std::uint16_t Unidad(const unsigned char* p, bool littleEndian) {
    return littleEndian ? std::uint16_t(p[1] << 8 | p[0]) : std::uint16_t(p[0] << 8 | p[1]);
}

} // namespace

// Returns the file's bytes exactly as read; it never returns an empty string for a failure, since
// every failure throws.
std::string LeeArchivo(const QString& nombre) {
    // Only regular files: a pipe or a device would block or never end.
    const QFileInfo info(nombre);
    if (!info.isFile())
        NoSePuedeAbrir();
    QFile archivo(nombre);
    if (!archivo.open(QIODevice::ReadOnly))
        NoSePuedeAbrir();
    // Checked before allocating anything, so an oversized file costs no memory.
    if (archivo.size() > kTamanoMaximoArchivo)
        DemasiadoGrande(archivo.size());
    try {
        // The size the file says, plus one byte to see its end: read into
        // place, with no copy. Read on to the end whatever the size said,
        // since the file may have changed.
        std::string bytes;
        // For example, a 10-byte file gets an 11-byte buffer. The first read returns 10, the next
        // returns 0, and the buffer is cut to 10. If the file grew to 15, the first read fills all
        // 11, the buffer grows by kBloqueLectura, and reading goes on.
        bytes.reserve(std::size_t(archivo.size()) + 1);
        plataforma::PaginasGrandes(bytes.data(), bytes.capacity());
        bytes.resize(std::size_t(archivo.size()) + 1);
        std::size_t leidos = 0;
        for (;;) {
            // Checked on every turn, so a file that keeps growing stops being read once it passes
            // the limit.
            if (leidos > std::size_t(kTamanoMaximoArchivo))
                DemasiadoGrande(qint64(leidos));
            if (leidos == bytes.size())
                bytes.resize(leidos + kBloqueLectura);
            const qint64 n = archivo.read(bytes.data() + leidos, qint64(bytes.size() - leidos));
            if (n < 0)
                NoSePuedeAbrir();
            leidos += std::size_t(n);
            if (n == 0)
                break;
        }
        bytes.resize(leidos);
        return bytes;
    } catch (const std::bad_alloc&) {
        NoSePuedeAbrir();
    }
}

// True only for well-formed UTF-8: overlong forms (C0, C1, E0 with a second byte below A0, F0
// below 90), surrogates (ED above 9F) and code points above U+10FFFF (F4 above 8F, F5 to FF) are
// rejected. For example, E0 9F 80 fails, since 9F < A0. Empty text is valid.
bool EsUtf8Estricto(std::string_view texto) {
    const auto* b = reinterpret_cast<const unsigned char*>(texto.data());
    const std::size_t n = texto.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t ocho;
            std::memcpy(&ocho, b + i, 8);
            // Any byte with its high bit set ends the fast skip, and that byte is then checked one
            // at a time.
            if (ocho & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t mas;
        unsigned char minimo = 0x80, maximo = 0xBF; // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            mas = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            mas = 2;
            if (c == 0xE0)
                minimo = 0xA0;
            else if (c == 0xED)
                maximo = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            mas = 3;
            if (c == 0xF0)
                minimo = 0x90;
            else if (c == 0xF4)
                maximo = 0x8F;
        } else {
            return false;
        }
        // The sequence needs mas bytes after i. For example, with n = 2, a lead E2 at i = 0 needs
        // 2 more, and 2 >= 2 rejects it.
        if (mas >= n - i)
            return false; // the sequence would reach past the last byte
        if (b[i + 1] < minimo || b[i + 1] > maximo)
            return false;
        for (std::size_t k = 2; k <= mas; ++k)
            if (b[i + k] < 0x80 || b[i + k] > 0xBF)
                return false;
        i += mas + 1;
    }
    return true;
}

std::int32_t DetectaCodificacion(std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // Empty input counts as UTF-8.
    if (n == 0)
        return cdUtf8;
    // A UTF-8 mark wins even if the bytes after it are not valid UTF-8.
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return cdUtf8;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return cdUtf16LE;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return cdUtf16BE;
    return EsUtf8Estricto(bytes) ? cdUtf8 : cdOtra;
}

// cpAnsi and cpOem share their cases with 1252 and 850; any other number gives null, so
// AbreConversor fails.
const char* NombreConversor(std::int32_t codePage) {
    switch (codePage) {
    case cpAnsi:
    case 1252:
        return "windows-1252";
    case cpOem:
    case 850:
        return "ibm-850";
    case 866:
        return "ibm-866";
    case 28591:
        return "ISO-8859-1";
    case 28592:
        return "ISO-8859-2";
    case 28605:
        return "ISO-8859-15";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    // The plain aliases CP932, CP936, CP949 and CP950 open IBM tables that
    // decode differently from Windows.
    case 932:
        return "windows-31j";
    case 936:
        return "windows-936";
    case 949:
        return "windows-949";
    case 950:
        return "windows-950";
    default:
        return nullptr;
    }
}

Conversion ConvierteAUtf8(std::string_view bytes, std::int32_t codePage, std::string& utf8) {
    // The limit keeps the size within ICU's int32_t lengths. utf8 is assigned only when the result
    // is Correcta.
    if (bytes.empty() || bytes.size() >= std::size_t(std::numeric_limits<int32_t>::max()))
        return Conversion::NoSeLee;
    Conversor conversor = AbreConversor(codePage);
    if (!conversor)
        return Conversion::NoSeLee;
    UErrorCode e = U_ZERO_ERROR;
    // The callback is set before ConvierteUnByte, so that the table's entries for unmapped bytes
    // are also U+FFFD.
    ucnv_setToUCallBack(conversor.get(), SustituyeConFFFD, nullptr, nullptr, nullptr, &e);
    if (U_FAILURE(e))
        return Conversion::NoSeLee;

    try {
        if (ConvierteUnByte(conversor.get(), bytes, utf8))
            return Conversion::Correcta;
        // The text goes through UTF-16 a piece at a time and is measured
        // first, so that the UTF-8 text is made once at its exact size.
        std::size_t largo = 0;
        std::size_t unidades = 0;
        bool escrito = true;
        if (!RecorreUtf16(conversor.get(), bytes, [&](const UChar* u, int32_t n) {
                unidades += std::size_t(n);
                int32_t l = 0;
                UErrorCode e8 = U_ZERO_ERROR;
                // With no destination, ICU only measures, and U_BUFFER_OVERFLOW_ERROR is the
                // expected result, not a failure.
                u_strToUTF8WithSub(nullptr, 0, &l, u, n, 0xFFFD, nullptr, &e8);
                if (U_FAILURE(e8) && e8 != U_BUFFER_OVERFLOW_ERROR)
                    escrito = false;
                largo += std::size_t(l);
                return escrito;
            }))
            return escrito ? Conversion::NoSeLee : Conversion::NoSeEscribe;
        if (unidades < 1)
            return Conversion::NoSeLee;
        if (largo < 1)
            return Conversion::NoSeEscribe;
        std::string resultado;
        resultado.reserve(largo);
        plataforma::PaginasGrandes(resultado.data(), resultado.capacity());
        resultado.resize(largo);
        std::size_t hecho = 0;
        // Second pass: decodes again into the buffer of the measured size. cabe bounds each write,
        // and a total that differs from the first pass's length is NoSeEscribe.
        if (!RecorreUtf16(conversor.get(), bytes,
                          [&](const UChar* u, int32_t n) {
                              int32_t l = 0;
                              UErrorCode e8 = U_ZERO_ERROR;
                              const std::size_t cabe =
                                  std::min<std::size_t>(largo - hecho, INT32_MAX);
                              u_strToUTF8WithSub(resultado.data() + hecho, int32_t(cabe), &l, u, n,
                                                 0xFFFD, nullptr, &e8);
                              if ((U_FAILURE(e8) && e8 != U_STRING_NOT_TERMINATED_WARNING) ||
                                  std::size_t(l) > cabe)
                                  escrito = false;
                              hecho += std::size_t(l);
                              return escrito;
                          }) ||
            hecho != largo)
            return Conversion::NoSeEscribe;
        utf8 = std::move(resultado);
        return Conversion::Correcta;
    } catch (const std::bad_alloc&) {
        return Conversion::NoSeLee;
    }
}

// Encodes one code point with no check of its own; Utf16AUtf8 replaces surrogates before calling
// it. For example, U+00E9 gives C0|3 = C3, then 80|29 = A9.
void AgregaUtf8(char32_t c, std::string& destino) {
    if (c < 0x80) {
        destino += char(c);
    } else if (c < 0x800) {
        destino += char(0xC0 | (c >> 6));
        destino += char(0x80 | (c & 0x3F));
    } else if (c <= 0xFFFF) {
        destino += char(0xE0 | (c >> 12));
        destino += char(0x80 | ((c >> 6) & 0x3F));
        destino += char(0x80 | (c & 0x3F));
    } else {
        destino += char(0xF0 | ((c >> 18) & 0x07));
        destino += char(0x80 | ((c >> 12) & 0x3F));
        destino += char(0x80 | ((c >> 6) & 0x3F));
        destino += char(0x80 | (c & 0x3F));
    }
}

// Lone surrogates become U+FFFD. For example, the pair D83D DE00 gives (0x3D << 10) + 0x200 +
// 0x10000 = U+1F600.
std::string Utf16AUtf8(const char* buffer, std::size_t longitud, bool littleEndian) {
    const auto* b = reinterpret_cast<const unsigned char*>(buffer);
    std::string r;
    // The reserve of 1.5 times the input covers mostly-ASCII text without regrowth: two input
    // bytes per unit, one to three output bytes per unit.
    r.reserve(longitud + longitud / 2);
    std::size_t i = 0;
    while (i + 1 < longitud) {
        char32_t u = Unidad(b + i, littleEndian);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < longitud) {
            const char32_t baja = Unidad(b + i, littleEndian);
            if (baja >= 0xDC00 && baja <= 0xDFFF) {
                u = ((u - 0xD800) << 10) + (baja - 0xDC00) + 0x10000;
                i += 2;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD;
        AgregaUtf8(u, r);
    }
    if (i < longitud)
        r += "\xEF\xBF\xBD"; // an odd last byte
    return r;
}

// Returns a view either into convertido (for UTF-16 with a mark, FF FE read as little-endian) or
// into texto, so the caller must keep both alive while it uses the result.
std::string_view TextoParaCsv(std::string_view texto, std::string& convertido) {
    const auto* b = reinterpret_cast<const unsigned char*>(texto.data());
    if (texto.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        convertido = Utf16AUtf8(texto.data() + 2, texto.size() - 2, b[0] == 0xFF);
        return convertido;
    }
    if (texto.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        texto.remove_prefix(3);
    return texto;
}

std::string LeeCsv(std::istream& flujo) {
    // A stream that cannot seek reports -1 from tellg, which gives an empty result.
    flujo.seekg(0, std::ios::end);
    const std::streamoff largo = flujo.tellg();
    flujo.seekg(0, std::ios::beg);
    if (largo <= 0)
        return {};
    std::string todo(std::size_t(largo), '\0');
    flujo.read(todo.data(), largo);
    // gcount trims the buffer when fewer bytes were read than measured.
    todo.resize(std::size_t(flujo.gcount()));
    std::string convertido;
    const std::string_view texto = TextoParaCsv(todo, convertido);
    // Comparing data pointers tells which buffer the view points into.
    if (texto.data() == convertido.data())
        return convertido;
    return std::string(texto);
}

// Characters with no mapping become '?'; the result is empty when the converter cannot open, the
// text is empty or ICU fails, including when the output would not fit the buffer of twice the
// text's length plus one.
std::string AAnsi(const QString& texto) {
    Conversor conversor = AbreConversor(cpAnsi);
    if (!conversor || texto.isEmpty())
        return {};
    UErrorCode e = U_ZERO_ERROR;
    ucnv_setSubstChars(conversor.get(), "?", 1, &e);
    ucnv_setFallback(conversor.get(), true); // best fit, as Windows does
    std::string r(std::size_t(texto.size()) * 2 + 1, '\0');
    e = U_ZERO_ERROR;
    const int32_t n =
        ucnv_fromUChars(conversor.get(), r.data(), int32_t(r.size()),
                        reinterpret_cast<const UChar*>(texto.utf16()), int32_t(texto.size()), &e);
    if (U_FAILURE(e))
        return {};
    r.resize(std::size_t(n));
    return r;
}
