#include "model/Archivos.h"

#include "VersionPrograma.h"
#include "platform/Dialogos.h"
#include "platform/Sistema.h"

#include <QFileInfo>
#include <type_traits>

namespace {

// Longest path that a version record keeps, and longest file name of a path.
constexpr qsizetype MaxRuta = 259;
constexpr qsizetype MaxNombre = 255;

bool EsSeparador(QChar c) {
    return c == u'\\' || c == u'/';
}

// Cuts a text to `maximo` UTF-16 units without leaving half a surrogate pair.
QString Recorta(const QString& texto, qsizetype maximo) {
    if (texto.size() <= maximo)
        return texto;
    if (maximo > 0 && texto.at(maximo - 1).isHighSurrogate())
        --maximo;
    return texto.left(maximo);
}

// Appends one code point; false when it is not a Unicode scalar value.
bool AnadeUtf8(std::string& destino, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    if (c < 0x80) {
        destino += char(c);
    } else if (c < 0x800) {
        destino += char(0xC0 | (c >> 6));
        destino += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        destino += char(0xE0 | (c >> 12));
        destino += char(0x80 | ((c >> 6) & 0x3F));
        destino += char(0x80 | (c & 0x3F));
    } else {
        destino += char(0xF0 | (c >> 18));
        destino += char(0x80 | ((c >> 12) & 0x3F));
        destino += char(0x80 | ((c >> 6) & 0x3F));
        destino += char(0x80 | (c & 0x3F));
    }
    return true;
}

// UTF-8 of a sequence of code units: 32-bit code points, or UTF-16 units
// (a high surrogate directly followed by a low one counts as one character).
// A lone surrogate or a value beyond U+10FFFF rejects the whole text.
template <typename Unidad> std::string CodificaUtf8(const Unidad* datos, std::size_t n) {
    std::string r;
    r.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = char32_t(std::make_unsigned_t<Unidad>(datos[i]));
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            const char32_t baja = char32_t(std::make_unsigned_t<Unidad>(datos[i + 1]));
            if (baja >= 0xDC00 && baja <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (baja - 0xDC00);
                ++i;
            }
        }
        if (!AnadeUtf8(r, c))
            return {};
    }
    return r;
}

} // namespace

VersionArchivo::VersionArchivo(const QString& ruta_) : ruta(Recorta(ruta_, MaxRuta)) {
    // Only our own executable carries a version: the one it was built with.
    if (ruta.isEmpty())
        return;
    const QString archivo = QFileInfo(ruta).canonicalFilePath();
    const QString programa = QFileInfo(plataforma::RutaPrograma()).canonicalFilePath();
    if (archivo.isEmpty() || archivo != programa)
        return;
    major = FOLIMATIC_VERSION_MAJOR;
    minor = FOLIMATIC_VERSION_MINOR;
    release = FOLIMATIC_VERSION_RELEASE;
    build = FOLIMATIC_VERSION_BUILD;
}

QString VersionArchivo::ComoTexto() const {
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

QString NombreSinExtension(const QString& ruta) {
    // Drive ("C:"), folder up to the last separator, then name and extension;
    // the extension starts at the last point of what follows the folder.
    qsizetype inicio = (ruta.size() >= 2 && ruta.at(1) == u':') ? 2 : 0;
    for (qsizetype i = ruta.size(); i > inicio; --i) {
        if (EsSeparador(ruta.at(i - 1))) {
            inicio = i;
            break;
        }
    }
    qsizetype fin = ruta.lastIndexOf(u'.');
    if (fin < inicio)
        fin = ruta.size();
    return Recorta(ruta.mid(inicio, fin - inicio), MaxNombre);
}

bool HayLectorPdf() {
    return !plataforma::dialogos()
                .AplicacionPredeterminada(QStringLiteral("application/pdf"))
                .isEmpty();
}

std::wistream& LeeLinea(std::wistream& flujo, std::wstring& linea) {
    using Rasgos = std::wistream::traits_type;
    linea.clear();
    // The sentry flushes a tied stream and refuses a stream in a bad state.
    const std::wistream::sentry centinela(flujo, true);
    if (!centinela)
        return flujo;
    std::wstreambuf* buffer = flujo.rdbuf();
    for (;;) {
        const Rasgos::int_type c = buffer->sbumpc();
        if (Rasgos::eq_int_type(c, Rasgos::eof())) {
            if (linea.empty())
                flujo.setstate(std::ios::eofbit);
            return flujo;
        }
        const wchar_t caracter = Rasgos::to_char_type(c);
        if (caracter == L'\n')
            return flujo;
        if (caracter == L'\r') {
            if (Rasgos::eq_int_type(buffer->sgetc(), Rasgos::to_int_type(L'\n')))
                buffer->sbumpc();
            return flujo;
        }
        linea += caracter;
    }
}

std::string AUtf8(const std::wstring& texto) {
    return CodificaUtf8(texto.data(), texto.size());
}

std::string AUtf8(const QString& texto) {
    return CodificaUtf8(texto.utf16(), std::size_t(texto.size()));
}

std::string ExpandeSaltos(std::string texto) {
    // One pass, writing over the text itself. A line feed put in place of a pair
    // never forms a new pair with its neighbours, so this gives what searching
    // again from the start after every replacement gives.
    std::size_t escrito = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\\' && i + 1 < texto.size() && texto[i + 1] == 'n') {
            texto[escrito++] = '\n';
            ++i;
        } else {
            texto[escrito++] = texto[i];
        }
    }
    texto.resize(escrito);
    return texto;
}
