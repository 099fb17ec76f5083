#include "vardata/Codificacion.h"

#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

namespace {

constexpr std::size_t kBloqueLectura = 1 << 20;

[[noreturn]] void NoSePuedeAbrir() {
    throw Exception(TextoIdioma(96));
}

// A file larger than any list: the reason line says its size and the limit.
[[noreturn]] void DemasiadoGrande(qint64 bytes) {
    const QLocale c = QLocale::c();
    throw Exception(
        TextoIdioma(96) +
        QStringLiteral("The file is %1 bytes (%2); a file may be at most %3 bytes (%4).")
            .arg(bytes)
            .arg(c.formattedDataSize(bytes, 1))
            .arg(kTamanoMaximoArchivo)
            .arg(c.formattedDataSize(kTamanoMaximoArchivo, 0)));
}

struct CierraConversor {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Conversor = std::unique_ptr<UConverter, CierraConversor>;

// Every byte sequence that does not map, or is not valid in the code page,
// becomes one U+FFFD (ICU's own substitute is U+001A for some tables).
void SustituyeConFFFD(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                      UConverterCallbackReason razon, UErrorCode* error) {
    if (razon > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    static const UChar reemplazo = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &reemplazo, 1, 0, error);
}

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

std::uint16_t Unidad(const unsigned char* p, bool littleEndian) {
    return littleEndian ? std::uint16_t(p[1] << 8 | p[0]) : std::uint16_t(p[0] << 8 | p[1]);
}

} // namespace

std::string LeeArchivo(const QString& nombre) {
    // Only regular files: a pipe or a device would block or never end.
    const QFileInfo info(nombre);
    if (!info.isFile())
        NoSePuedeAbrir();
    QFile archivo(nombre);
    if (!archivo.open(QIODevice::ReadOnly))
        NoSePuedeAbrir();
    if (archivo.size() > kTamanoMaximoArchivo)
        DemasiadoGrande(archivo.size());
    try {
        std::string bytes;
        bytes.reserve(std::size_t(archivo.size()));
        // Read to the end whatever the size said: the file may have changed.
        std::size_t leidos = 0;
        for (;;) {
            if (leidos > std::size_t(kTamanoMaximoArchivo))
                DemasiadoGrande(qint64(leidos));
            bytes.resize(leidos + kBloqueLectura);
            const qint64 n = archivo.read(bytes.data() + leidos, qint64(kBloqueLectura));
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

bool EsUtf8Estricto(std::string_view texto) {
    const auto* b = reinterpret_cast<const unsigned char*>(texto.data());
    const std::size_t n = texto.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t ocho;
            std::memcpy(&ocho, b + i, 8);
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
    if (n == 0)
        return cdUtf8;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return cdUtf8;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return cdUtf16LE;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return cdUtf16BE;
    return EsUtf8Estricto(bytes) ? cdUtf8 : cdOtra;
}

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
    if (bytes.empty() || bytes.size() >= std::size_t(std::numeric_limits<int32_t>::max()))
        return Conversion::NoSeLee;
    Conversor conversor = AbreConversor(codePage);
    if (!conversor)
        return Conversion::NoSeLee;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_setToUCallBack(conversor.get(), SustituyeConFFFD, nullptr, nullptr, nullptr, &e);
    if (U_FAILURE(e))
        return Conversion::NoSeLee;

    try {
        // 1-2. The UTF-16 text. The code pages of the list never give more
        // units than bytes; should one do so, ask for the size and go again.
        const auto nBytes = int32_t(bytes.size());
        int32_t capacidad = nBytes + 1;
        auto utf16 = std::make_unique_for_overwrite<UChar[]>(std::size_t(capacidad));
        e = U_ZERO_ERROR;
        int32_t unidades =
            ucnv_toUChars(conversor.get(), utf16.get(), capacidad, bytes.data(), nBytes, &e);
        if (e == U_BUFFER_OVERFLOW_ERROR && unidades > 0 &&
            unidades < std::numeric_limits<int32_t>::max()) {
            capacidad = unidades + 1;
            utf16 = std::make_unique_for_overwrite<UChar[]>(std::size_t(capacidad));
            e = U_ZERO_ERROR;
            unidades =
                ucnv_toUChars(conversor.get(), utf16.get(), capacidad, bytes.data(), nBytes, &e);
        }
        if (U_FAILURE(e) || unidades < 1)
            return Conversion::NoSeLee;

        // 3-4. Its UTF-8 length, then the UTF-8 bytes.
        int32_t largo = 0;
        e = U_ZERO_ERROR;
        u_strToUTF8WithSub(nullptr, 0, &largo, utf16.get(), unidades, 0xFFFD, nullptr, &e);
        if ((U_FAILURE(e) && e != U_BUFFER_OVERFLOW_ERROR) || largo < 1)
            return Conversion::NoSeEscribe;
        std::string resultado(std::size_t(largo), '\0');
        e = U_ZERO_ERROR;
        u_strToUTF8WithSub(resultado.data(), largo, &largo, utf16.get(), unidades, 0xFFFD, nullptr,
                           &e);
        if (U_FAILURE(e) && e != U_STRING_NOT_TERMINATED_WARNING)
            return Conversion::NoSeEscribe;
        utf8 = std::move(resultado);
        return Conversion::Correcta;
    } catch (const std::bad_alloc&) {
        return Conversion::NoSeLee;
    }
}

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

std::string Utf16AUtf8(const char* buffer, std::size_t longitud, bool littleEndian) {
    const auto* b = reinterpret_cast<const unsigned char*>(buffer);
    std::string r;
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
    flujo.seekg(0, std::ios::end);
    const std::streamoff largo = flujo.tellg();
    flujo.seekg(0, std::ios::beg);
    if (largo <= 0)
        return {};
    std::string todo(std::size_t(largo), '\0');
    flujo.read(todo.data(), largo);
    todo.resize(std::size_t(flujo.gcount()));
    std::string convertido;
    const std::string_view texto = TextoParaCsv(todo, convertido);
    if (texto.data() == convertido.data())
        return convertido;
    return std::string(texto);
}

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
