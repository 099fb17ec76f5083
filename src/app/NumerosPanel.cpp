// Number texts of the property panel: positions and sizes shown with one
// decimal, and the typed texts read back as numbers.
#include "app/NumerosPanel.h"

#include "model/ArchivoProyecto.h"

#include <QLocale>
#include <QStringView>
#include <cmath>
#include <limits>

namespace panel {

namespace {
// Whether `texto` holds, from `i` on, `palabra` in any case.
bool EmpiezaPor(const QString& texto, int i, QLatin1StringView palabra) {
    return QStringView(texto).mid(i).startsWith(palabra, Qt::CaseInsensitive);
}

} // namespace

std::optional<double> NumeroDecimal(const QString& texto) {
    int i = 0;
    const int n = static_cast<int>(texto.size());
    while (i < n && texto[i].isSpace())
        ++i;
    const int inicio = i;
    const auto digito = [&](int k) { return k < n && texto[k] >= u'0' && texto[k] <= u'9'; };
    if (i < n && (texto[i] == u'+' || texto[i] == u'-'))
        ++i;
    // What the C library reads as an infinity or not a number.
    if (EmpiezaPor(texto, i, QLatin1StringView("inf")) ||
        EmpiezaPor(texto, i, QLatin1StringView("nan")))
        return std::nullopt;
    int cifras = 0;
    while (digito(i)) {
        ++i;
        ++cifras;
    }
    if (i < n && texto[i] == u'.') {
        ++i;
        while (digito(i)) {
            ++i;
            ++cifras;
        }
    }
    if (cifras == 0)
        return 0.0;
    int fin = i;
    if (i < n && (texto[i] == u'e' || texto[i] == u'E')) {
        int j = i + 1;
        if (j < n && (texto[j] == u'+' || texto[j] == u'-'))
            ++j;
        if (digito(j)) {
            while (digito(j))
                ++j;
            fin = j;
        }
    }
    // Too large for a double: no number; too small: 0.
    bool fueraDeRango = false;
    const double v = archivo::DecimalEnC(texto.mid(inicio, fin - inicio).toLatin1(), &fueraDeRango);
    if (!std::isfinite(v))
        return std::nullopt;
    return fueraDeRango ? 0.0 : v;
}

namespace {
// The integer reading that the edits use: blanks, a sign, then decimal digits,
// or hexadecimal ones after "$", "x" or "0x". A hexadecimal value may use every
// bit of the type; a decimal one must lie inside its range.
template <typename T> std::optional<T> Entero(const QString& texto) {
    using Sin = std::make_unsigned_t<T>;
    int i = 0;
    const int n = static_cast<int>(texto.size());
    while (i < n && (texto[i] == u' ' || texto[i] == u'\t'))
        ++i;
    bool negativo = false;
    if (i < n && (texto[i] == u'+' || texto[i] == u'-')) {
        negativo = texto[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && texto[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (texto[i] == u'x' || texto[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && texto[i] == u'0' && (texto[i + 1] == u'x' || texto[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    Sin valor = 0;
    const Sin tope = base == 16 ? std::numeric_limits<Sin>::max()
                                : static_cast<Sin>(std::numeric_limits<T>::max()) + 1;
    for (; i < n; ++i) {
        const char16_t c = texto[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            return std::nullopt;
        if (valor > (tope - static_cast<Sin>(d)) / static_cast<Sin>(base))
            return std::nullopt;
        valor = valor * static_cast<Sin>(base) + static_cast<Sin>(d);
    }
    if (base == 10 && !negativo && valor > static_cast<Sin>(std::numeric_limits<T>::max()))
        return std::nullopt;
    const Sin resultado = negativo ? static_cast<Sin>(Sin{0} - valor) : valor;
    return static_cast<T>(resultado);
}
} // namespace

std::optional<std::int32_t> Entero32(const QString& texto) {
    return Entero<std::int32_t>(texto);
}

std::optional<std::int64_t> Entero64(const QString& texto) {
    return Entero<std::int64_t>(texto);
}

QString FormatoUnDecimal(double valor) {
    QString texto = QLocale::c().toString(valor, 'f', 1);
    if (texto.endsWith(QLatin1String(".0")))
        texto.chop(2);
    if (texto == QLatin1String("-0"))
        texto = QStringLiteral("0");
    return texto;
}

QString FormatoEntero(double valor) {
    const double r = std::round(valor);
    if (r == 0 || !std::isfinite(r))
        return {};
    return QString::number(r, 'f', 0);
}

std::int32_t DiezVeces(std::int32_t valor) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(valor) * 10));
}

} // namespace panel
