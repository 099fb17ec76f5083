#include "render/Numerales.h"

#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <array>

namespace {

constexpr char16_t kCero = u'零';

// Vocabulary of one language; digitos[0] is unused.
struct Vocabulario {
    std::array<char16_t, 10> digitos;
    char16_t diez, cien, mil;
    // Group words from the top group down: 10^16, 10^12, 10^8, 10^4, units.
    std::array<const char16_t*, 5> grupos;
    const char16_t* menos;
};

const Vocabulario kChino = {
    {0, u'壹', u'貳', u'叄', u'肆', u'伍', u'陸', u'柒', u'捌', u'玖'},
    u'拾',
    u'佰',
    u'仟',
    {u"京", u"兆", u"億", u"萬", u""},
    u"負",
};

const Vocabulario kJapones = {
    {0, u'壱', u'弐', u'参', u'四', u'五', u'六', u'七', u'八', u'九'},
    u'拾',
    u'百',
    u'千',
    {u"京", u"兆", u"億", u"万", u""},
    u"マイナス",
};

constexpr std::uint64_t kMiriada = 10000;

// A unit character, written alone for the digit 1 and after the digit otherwise.
QString UnidadJaponesa(std::uint32_t digito, char16_t unidad) {
    QString s;
    if (digito > 1)
        s += QChar(kJapones.digitos[digito]);
    if (digito > 0)
        s += QChar(unidad);
    return s;
}

// Japanese written forms below 1000: one text per number from 1 to 99 and one
// per hundreds digit from 1 to 9, made once from the rules.
struct TablasJaponesas {
    std::array<QString, 100> menoresDeCien;
    std::array<QString, 10> centenas;
    TablasJaponesas() {
        for (std::uint32_t n = 1; n < 100; ++n) {
            QString s = UnidadJaponesa(n / 10, kJapones.diez);
            if (n % 10 != 0)
                s += QChar(kJapones.digitos[n % 10]);
            menoresDeCien[n] = s;
        }
        for (std::uint32_t h = 1; h < 10; ++h)
            centenas[h] = UnidadJaponesa(h, kJapones.cien);
    }
};

const TablasJaponesas& Tablas() {
    static const TablasJaponesas tablas;
    return tablas;
}

// Reduces the first pair of equal neighbouring characters of the whole text to
// one, then removes every 零 at its end.
void ReduceCeros(QString& texto) {
    for (qsizetype i = 0; i + 1 < texto.size(); ++i) {
        if (texto[i] == texto[i + 1]) {
            texto.remove(i, 1);
            break;
        }
    }
    while (texto.endsWith(QChar(kCero)))
        texto.chop(1);
}

// Appends one Chinese group (1..9999) to the text built so far.
void GrupoChino(QString& texto, std::uint32_t c, bool ceroDeUnion) {
    const std::uint32_t t = c / 1000, h = c / 100 % 10, d = c / 10 % 10, u = c % 10;
    if (t == 0 && ceroDeUnion)
        texto += QChar(kCero);
    if (t != 0) {
        texto += QChar(kChino.digitos[t]);
        texto += QChar(kChino.mil);
        if (h == 0)
            texto += QChar(kCero);
    }
    if (h != 0) {
        texto += QChar(kChino.digitos[h]);
        texto += QChar(kChino.cien);
    }
    if (d != 0) {
        texto += QChar(kChino.digitos[d]);
        texto += QChar(kChino.diez);
    } else if (t != 0 || h != 0) {
        texto += QChar(kCero);
    }
    if (u != 0)
        texto += QChar(kChino.digitos[u]);
    ReduceCeros(texto);
}

// Appends one Japanese group (1..9999); no zero is ever written.
void GrupoJapones(QString& texto, std::uint32_t c) {
    texto += UnidadJaponesa(c / 1000, kJapones.mil);
    texto += GrupoCJK(2, static_cast<std::int32_t>(c % 1000));
}

// Letters of the Roman pairs, tried in this order.
struct ParRomano {
    std::uint32_t valor;
    const char* letras;
};
constexpr std::array<ParRomano, 13> kPares = {{{1000, "M"},
                                               {900, "CM"},
                                               {500, "D"},
                                               {400, "CD"},
                                               {100, "C"},
                                               {90, "XC"},
                                               {50, "L"},
                                               {40, "XL"},
                                               {10, "X"},
                                               {9, "IX"},
                                               {5, "V"},
                                               {4, "IV"},
                                               {1, "I"}}};

constexpr QChar kSignoGrupo = u')';

// Raw Roman text: thousands of values of 4,000 and more are followed by ")".
void RomanoCrudo(std::uint64_t valor, QString& texto) {
    while (valor != 0) {
        if (valor >= 4000) {
            RomanoCrudo(valor / 1000, texto);
            texto += kSignoGrupo;
            valor %= 1000;
        } else {
            for (const ParRomano& par : kPares) {
                while (valor >= par.valor) {
                    texto += QLatin1StringView(par.letras);
                    valor -= par.valor;
                }
            }
        }
    }
}

} // namespace

QString GrupoCJK(std::int32_t idioma, std::int32_t n) {
    if (n <= 0 || n >= 1000)
        return {};
    if (idioma == 1) {
        QString texto;
        GrupoChino(texto, static_cast<std::uint32_t>(n), false);
        return texto;
    }
    const TablasJaponesas& tablas = Tablas();
    QString texto;
    if (n >= 100)
        texto = tablas.centenas[n / 100];
    if (n % 100 != 0)
        texto += tablas.menoresDeCien[n % 100];
    return texto;
}

QString NumeroCJK(std::int32_t idioma, std::int64_t valor) {
    const bool chino = idioma == 1;
    const Vocabulario& voc = chino ? kChino : kJapones;
    QString texto;
    // Negated as unsigned, so INT64_MIN gives 9,223,372,036,854,775,808.
    std::uint64_t magnitud = static_cast<std::uint64_t>(valor);
    if (valor < 0) {
        texto += QString::fromUtf16(voc.menos);
        magnitud = 0 - magnitud;
    }
    // Groups of 10^16 (at most 1844), 10^12, 10^8, 10^4 and units.
    std::array<std::uint32_t, 5> grupos{};
    for (int k = 4; k >= 1; --k) {
        grupos[k] = static_cast<std::uint32_t>(magnitud % kMiriada);
        magnitud /= kMiriada;
    }
    grupos[0] = static_cast<std::uint32_t>(magnitud);

    for (int k = 0; k < 5; ++k) {
        if (grupos[k] == 0)
            continue;
        if (chino) {
            // Only the 10^4 and the units group join a non-zero group above with 零.
            GrupoChino(texto, grupos[k], k >= 3 && grupos[k - 1] != 0);
        } else {
            GrupoJapones(texto, grupos[k]);
        }
        texto += QString::fromUtf16(voc.grupos[k]);
    }
    return texto;
}

QString NumeroChino(std::int64_t valor) {
    return NumeroCJK(1, valor);
}

QString NumeroJapones(std::int64_t valor) {
    return NumeroCJK(2, valor);
}

QString RomanoConVinculo(const QString& romano) {
    qsizetype signos = romano.count(kSignoGrupo);
    if (signos == 0)
        return romano;
    QString resultado;
    QString resto = romano;
    qsizetype pos;
    while ((pos = resto.indexOf(kSignoGrupo)) >= 0) {
        const QChar raya = signos >= 2 ? QChar(0x033F) : QChar(0x0305);
        for (qsizetype i = 0; i < pos; ++i) {
            resultado += resto[i];
            resultado += raya;
        }
        resto.remove(0, pos + 1);
        --signos;
    }
    return resultado + resto;
}

QString NumeroRomano(std::int64_t valor) {
    const std::uint64_t v = static_cast<std::uint64_t>(valor);
    if (v >= 4'000'000'000ULL)
        throw Exception(TextoIdioma(106));
    QString crudo;
    RomanoCrudo(v, crudo);
    return RomanoConVinculo(crudo);
}
