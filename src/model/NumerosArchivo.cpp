/*
 * Reads and writes the project file's numbers in fixed forms that do not depend on the user's
 * locale. LeeDigitos turns an optional sign and decimal digits into an unsigned magnitude with an
 * overflow flag. EnRango, Satura and Completo then turn that into a signed value by refusing it,
 * clamping it to a limit, or also requiring that nothing follows it. The public readers differ in
 * which of these they use and in whether they report text that holds only blanks. Decimals are
 * read by strtod in the "C" locale and written with six significant digits.
 */
#include "model/ArchivoProyecto.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>
#include <stdexcept>

// The file's numbers, read and written as the Windows version does.

namespace archivo {

namespace {

// ---------------------------------------------------------------------------
// Numbers

bool EsBlanco(QChar c) {
    const char16_t u = c.unicode();
    // Only the six ASCII blanks that C's isspace knows; other Unicode spaces stop the skip.
    return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f' || u == u'\r' || u == u'\n';
}

qsizetype SaltaBlancos(QStringView v) {
    qsizetype i = 0;
    while (i < v.size() && EsBlanco(v[i]))
        ++i;
    return i;
}

bool EsDigito(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// A sign and the decimal digits that follow, from `i`.
struct Digitos {
    bool hay = false;
    bool negativo = false;
    bool desborda = false; // beyond 64 unsigned bits
    std::uint64_t magnitud = 0;
    qsizetype fin = 0;
};

// A sign with no digits leaves hay false, and fin then points past the sign. For example, "-12x"
// gives negativo, magnitud 12 and fin 3.
Digitos LeeDigitos(QStringView v, qsizetype i) {
    Digitos d;
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-')) {
        d.negativo = v[i] == u'-';
        ++i;
    }
    constexpr std::uint64_t maximo = std::numeric_limits<std::uint64_t>::max();
    for (; i < v.size() && EsDigito(v[i]); ++i) {
        d.hay = true;
        const unsigned cifra = v[i].unicode() - u'0';
        // magnitud*10+cifra stays within 64 bits exactly when magnitud <= (max-cifra)/10. Digits
        // after an overflow are still consumed, so fin lies past all of them.
        if (d.desborda || d.magnitud > (maximo - cifra) / 10)
            d.desborda = true;
        else
            d.magnitud = d.magnitud * 10 + cifra;
    }
    d.fin = i;
    return d;
}

// The digits as a signed number of the given range, or nullopt out of it.
template <typename T> std::optional<T> EnRango(const Digitos& d) {
    constexpr std::uint64_t positivo = std::uint64_t(std::numeric_limits<T>::max());
    if (d.desborda)
        return std::nullopt;
    if (d.negativo) {
        if (d.magnitud > positivo + 1)
            return std::nullopt;
        // The negative range holds one more value. For int32, magnitud 2147483648 maps straight to
        // min, because -T(2147483648) would itself overflow.
        return d.magnitud == positivo + 1 ? std::numeric_limits<T>::min() : -T(d.magnitud);
    }
    if (d.magnitud > positivo)
        return std::nullopt;
    return T(d.magnitud);
}

// The digits as a signed number, out of range going to the nearest limit.
template <typename T> T Satura(const Digitos& d) {
    // Text with no digits gives 0, not a limit.
    if (!d.hay)
        return 0;
    if (auto v = EnRango<T>(d))
        return *v;
    return d.negativo ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

template <typename T> std::optional<T> Completo(QStringView v) {
    const Digitos d = LeeDigitos(v, SaltaBlancos(v));
    // Blanks may lead but nothing may trail, blanks included: " 12" gives 12, while "12 " gives
    // nullopt.
    if (!d.hay || d.fin != v.size())
        return std::nullopt;
    return EnRango<T>(d);
}

} // namespace

// ---------------------------------------------------------------------------
// Number forms

QString FormaDecimal(double valor) {
    char texto[32];
    // The general form with precision 6, like printf's %g: 0.1 gives "0.1" and 1234567 gives
    // "1.23457e+06", well within 32 characters.
    const auto r = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::general, 6);
    return QString::fromLatin1(texto, r.ptr - texto);
}

double DecimalEnC(const QByteArray& ascii, bool* fueraDeRango) {
    // Created once and kept for the life of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    double valor = 0;
    // Cleared first so that ERANGE reflects only this conversion.
    errno = 0;
    if (c) {
        valor = strtod_l(ascii.constData(), nullptr, c);
    } else {
        // Without the "C" locale (no memory for it), the process's own reads
        // the number with its own decimal point.
        QByteArray propio = ascii;
        propio.replace('.', localeconv()->decimal_point);
        valor = std::strtod(propio.constData(), nullptr);
    }
    if (fueraDeRango)
        *fueraDeRango = errno == ERANGE;
    return valor;
}

std::int32_t EnteroCompleto(QStringView valor, std::int32_t defecto) {
    return Completo<std::int32_t>(valor).value_or(defecto);
}

std::int64_t EnteroCompleto64(QStringView valor, std::int64_t defecto) {
    return Completo<std::int64_t>(valor).value_or(defecto);
}

std::int32_t NumeroInicial(QStringView valor, bool* blanco) {
    const qsizetype i = SaltaBlancos(valor);
    if (blanco)
        *blanco = i == valor.size();
    // Empty or all-blank text gives 0 with *blanco true.
    return Satura<std::int32_t>(LeeDigitos(valor, i));
}

std::int64_t NumeroInicial64(QStringView valor) {
    return Satura<std::int64_t>(LeeDigitos(valor, SaltaBlancos(valor)));
}

std::uint64_t NumeroInicialSinSigno(QStringView valor, bool* blanco) {
    const qsizetype i = SaltaBlancos(valor);
    if (blanco)
        *blanco = i == valor.size();
    const Digitos d = LeeDigitos(valor, i);
    if (!d.hay)
        return 0;
    if (d.desborda)
        return std::numeric_limits<std::uint64_t>::max();
    // A negative value wraps modulo 2^64, so "-1" gives the largest uint64.
    return d.negativo ? std::uint64_t(0) - d.magnitud : d.magnitud;
}

double NumeroInicialDecimal(QStringView valor, bool* blanco) {
    qsizetype i = SaltaBlancos(valor);
    if (blanco)
        *blanco = i == valor.size();
    const qsizetype inicio = i;
    const qsizetype n = valor.size();
    if (i < n && (valor[i] == u'+' || valor[i] == u'-'))
        ++i;
    bool cifras = false;
    while (i < n && EsDigito(valor[i])) {
        ++i;
        cifras = true;
    }
    // "5." and ".5" are accepted, but "." alone has no digits and gives 0.
    if (i < n && valor[i] == u'.') {
        ++i;
        while (i < n && EsDigito(valor[i])) {
            ++i;
            cifras = true;
        }
    }
    if (!cifras)
        return 0;
    if (i < n && (valor[i] == u'e' || valor[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (valor[j] == u'+' || valor[j] == u'-'))
            ++j;
        // An exponent counts only when digits follow it: in "1e+" the scan stops before the e and
        // strtod gets "1".
        if (j < n && EsDigito(valor[j])) {
            while (j < n && EsDigito(valor[j]))
                ++j;
            i = j;
        }
    }
    // A number too large for a double gives the largest one, which the
    // writer's form can hold and read back.
    const double d = DecimalEnC(valor.mid(inicio, i - inicio).toLatin1());
    if (std::isinf(d))
        return std::copysign(std::numeric_limits<double>::max(), d);
    return d;
}

std::int32_t EnteroEstricto(QStringView valor) {
    const Digitos d = LeeDigitos(valor, SaltaBlancos(valor));
    // Text may follow the digits: "12abc" gives 12. Only a missing number or an out-of-range one
    // throws.
    if (!d.hay)
        throw ErrorConversion{QStringLiteral("'%1' is not a valid integer value").arg(valor)};
    const auto n = EnRango<std::int32_t>(d);
    if (!n)
        throw ErrorConversion{QStringLiteral("'%1' is out of range").arg(valor)};
    return *n;
}

void LeeEnteroLargo(const QString& linea, qsizetype posicion, std::int32_t& destino) {
    // A position equal to the size is allowed; it yields an empty view, so destino keeps its
    // value.
    if (posicion < 0 || posicion > linea.size())
        throw std::out_of_range("LeeEnteroLargo: position past the end of the line");
    bool blanco = false;
    const std::int32_t n = NumeroInicial(QStringView(linea).mid(posicion), &blanco);
    // All-blank text leaves destino as it was, while other text without digits sets it to 0.
    if (!blanco)
        destino = n;
}

void LeeEntero(const QString& linea, qsizetype posicion, std::int32_t& destino) {
    LeeEnteroLargo(linea, posicion, destino);
}

} // namespace archivo
