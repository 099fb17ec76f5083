/*
 * Sorts names by comparing upper-cased UTF-16 units as numbers, shorter name first on a shared
 * prefix, and exact code units last to break case-only ties.
 */
#include "platform/OrdenNombres.h"

#include <QChar>
#include <algorithm>

namespace plataforma {

namespace {

// A code unit upper-cased alone; the halves of a surrogate pair stay as they are.
char16_t Mayuscula(char16_t unidad) {
    if (QChar::isSurrogate(unidad))
        return unidad;
    const char32_t mayuscula = QChar::toUpper(char32_t(unidad));
    // An upper case outside the basic plane cannot fit one unit, so the unit keeps its own value.
    return mayuscula <= 0xFFFF ? char16_t(mayuscula) : unidad;
}

} // namespace

bool NombreAntesQue(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = Mayuscula(a.at(i).unicode());
        const char16_t y = Mayuscula(b.at(i).unicode());
        if (x != y)
            return x < y;
    }
    // Equal upper-cased prefixes put the shorter name first: "ab" before "ABC".
    if (a.size() != b.size())
        return a.size() < b.size();
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
}

void OrdenaNombres(std::vector<QString>& nombres) {
    std::sort(nombres.begin(), nombres.end(), NombreAntesQue);
}

} // namespace plataforma
