// Chinese, Japanese and Roman numerals.
#include "platform/Excepciones.h"
#include "render/Numerales.h"
#include "texts/Textos.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace {

// Builds a QString from a UTF-16 literal, so the expected numerals below compare character for
// character with what the functions return.
QString T(const char16_t* s) {
    return QString::fromUtf16(s);
}

// One row per value; a null column is not checked for that value.
struct CasoNumeral {
    std::int64_t valor;
    const char16_t* chino;
    const char16_t* japones;
    const char16_t* romano; // null with romanoFalla: NumeroRomano must raise
    // Defaults to false, so rows that give three strings need no fourth value; when true,
    // TablaDeCasos calls NumeroRomano and checks the message of the Exception it raises.
    bool romanoFalla = false;
};

// kMin's magnitude is one more than kMax's, which is why the two table rows below differ only in
// their last digit: 柒 (…807) against 捌 (…808).
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// 10^16, the value of the 京 group, the largest group either reader knows.
constexpr std::int64_t k1e16 = 10'000'000'000'000'000LL;

// The Roman column uses overlines: U+0305 after a letter multiplies it by a thousand and U+033F by
// a million, so 4,000 is IV with each letter marked once and 4,000,000 is IV with each letter
// marked with U+033F. From 4,000,000,000 up, and for every negative value, NumeroRomano must
// raise.
const CasoNumeral kCasos[] = {
    {1, u"壹", u"壱", u"I"},
    {10, u"壹拾", u"拾", u"X"},
    {11, u"壹拾壹", u"拾壱", u"XI"},
    {20, nullptr, u"弐拾", u"XX"},
    {76, nullptr, u"七拾六", nullptr},
    {86, nullptr, u"八拾六", nullptr},
    {96, nullptr, u"九拾六", nullptr},
    {99, nullptr, u"九拾九", u"XCIX"},
    {100, u"壹佰", u"百", u"C"},
    {101, u"壹佰零壹", u"百壱", u"CI"},
    {110, u"壹佰壹拾", u"百拾", u"CX"},
    {200, nullptr, u"弐百", nullptr},
    {300, nullptr, u"参百", nullptr},
    {1'000, u"壹仟", u"千", u"M"},
    {1'001, u"壹仟零壹", u"千壱", nullptr},
    {1'010, u"壹仟零壹拾", u"千拾", nullptr},
    {1'100, u"壹仟壹佰", u"千百", nullptr},
    {2'000, u"貳仟", u"弐千", u"MM"},
    {3'999, nullptr, nullptr, u"MMMCMXCIX"},
    {4'000, nullptr, nullptr, u"I\u0305V\u0305"},
    {5'000, nullptr, nullptr, u"V\u0305"},
    {9'999, u"玖仟玖佰玖拾玖", u"九千九百九拾九", nullptr},
    {10'000, u"壹萬", u"壱万", u"X\u0305"},
    {10'005, u"壹萬零伍", u"壱万五", nullptr},
    {10'010, u"壹萬零壹拾", nullptr, nullptr},
    {100'000, u"壹拾萬", u"拾万", nullptr},
    {1'000'000, nullptr, nullptr, u"M\u0305"},
    {1'000'010, u"壹佰萬零壹拾", nullptr, nullptr},
    {1'234'567, nullptr, nullptr,
     u"M\u0305C\u0305C\u0305X\u0305X\u0305X\u0305I\u0305V\u0305DLXVII"},
    {4'000'000, nullptr, nullptr, u"I\u033FV\u033F"},
    {4'001'000, nullptr, nullptr, u"I\u033FV\u033FI\u0305"},
    {5'000'001, nullptr, nullptr, u"V\u033FI"},
    {10'000'005, u"壹仟萬零伍", nullptr, nullptr},
    {100'000'005, u"壹億伍", u"壱億五", nullptr},
    {123'456'789, u"壹億貳仟叄佰肆拾伍萬陸仟柒佰捌拾玖", u"壱億弐千参百四拾五万六千七百八拾九",
     nullptr},
    {1'000'500'000'000, u"壹兆伍億", nullptr, nullptr},
    {3'999'999'999, nullptr, nullptr,
     u"M\u033FM\u033FM\u033FC\u033FM\u033FX\u033FC\u033FI\u033FX\u033F"
     u"C\u0305M\u0305X\u0305C\u0305I\u0305X\u0305CMXCIX"},
    {4'000'000'000, nullptr, nullptr, nullptr, true},
    {-1, nullptr, nullptr, nullptr, true},
    {-5, u"負伍", u"マイナス五", nullptr, true},
    {-10'000, u"負壹萬", u"マイナス壱万", nullptr, true},
    // 10^16 and more: the 京 group above 兆, joined like 兆 (no 零).
    {k1e16, u"壹京", u"壱京", nullptr, true},
    {k1e16 + 5, u"壹京伍", u"壱京五", nullptr, true},
    {k1e16 + 1'000'000'000'000, u"壹京壹兆", u"壱京壱兆", nullptr, true},
    {kMax, u"玖佰貳拾貳京叄仟叄佰柒拾貳兆叄佰陸拾捌億伍仟肆佰柒拾柒萬伍仟捌佰零柒",
     u"九百弐拾弐京参千参百七拾弐兆参百六拾八億五千四百七拾七万五千八百七", nullptr, true},
    {kMin, u"負玖佰貳拾貳京叄仟叄佰柒拾貳兆叄佰陸拾捌億伍仟肆佰柒拾柒萬伍仟捌佰零捌",
     u"マイナス九百弐拾弐京参千参百七拾弐兆参百六拾八億五千四百七拾七万五千八百八", nullptr, true},
};

// Restores IdiomaActual when the test's scope ends, including when an ASSERT returns early, so a
// test that switches language leaves it as it found it for the next test.
class IdiomaGuardado {
public:
    IdiomaGuardado() : previo(IdiomaActual) {}
    ~IdiomaGuardado() { IdiomaActual = previo; }

private:
    std::int32_t previo;
};

} // namespace

TEST(Numerales, TablaDeCasos) {
    IdiomaGuardado guardado;
    // The exact message checked below is the one given under language 1.
    IdiomaActual = 1;
    for (const CasoNumeral& c : kCasos) {
        SCOPED_TRACE(c.valor);
        if (c.chino) {
            EXPECT_EQ(NumeroChino(c.valor), T(c.chino));
        }
        if (c.japones) {
            EXPECT_EQ(NumeroJapones(c.valor), T(c.japones));
        }
        if (c.romano) {
            EXPECT_EQ(NumeroRomano(c.valor), T(c.romano));
        }
        if (c.romanoFalla) {
            // try and catch rather than EXPECT_THROW, so the message can be compared and, if
            // nothing is thrown, the returned numeral is shown in the failure.
            try {
                const QString r = NumeroRomano(c.valor);
                ADD_FAILURE() << "no exception, got " << r.toStdString();
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message, QStringLiteral("Roman numeral out of range."));
            }
        }
    }
}

TEST(Numerales, RomanoFueraDeRangoEnElIdiomaActual) {
    IdiomaGuardado guardado;
    for (std::int32_t idioma : {0, 1, 2}) {
        IdiomaActual = idioma;
        SCOPED_TRACE(idioma);
        // Guards the check below, so that it compares the exception against a real text in each of
        // the three languages.
        ASSERT_FALSE(TextoIdioma(106).isEmpty());
        try {
            NumeroRomano(4'000'000'000);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, TextoIdioma(106));
        }
    }
}

TEST(Numerales, RomanoDeCeroYSinSignos) {
    // Zero has no Roman form and gives the empty string rather than an exception.
    EXPECT_EQ(NumeroRomano(0), QString());
    EXPECT_EQ(RomanoConVinculo(QStringLiteral("MMXXIV")), QStringLiteral("MMXXIV"));
    // The letters before ")" each get U+0305 and the ")" itself is dropped; a text without ")"
    // comes back unchanged.
    EXPECT_EQ(RomanoConVinculo(QStringLiteral("IV)")), T(u"I\u0305V\u0305"));
}

// GrupoCJK writes one group below 1000. Language 2 gives Japanese forms without 壱 before 拾 or 百,
// language 1 Chinese financial forms with 零 for an inner zero. Zero, 1000 and negatives give the
// empty string.
TEST(Numerales, GrupoCJK) {
    struct Caso {
        std::int32_t idioma, n;
        const char16_t* texto;
    };
    const Caso casos[] = {
        {2, 0, u""},           {2, 10, u"拾"},          {2, 11, u"拾壱"}, {2, 20, u"弐拾"},
        {2, 76, u"七拾六"},    {2, 99, u"九拾九"},      {2, 100, u"百"},  {2, 200, u"弐百"},
        {2, 305, u"参百五"},   {2, 999, u"九百九拾九"}, {1, 0, u""},      {1, 7, u"柒"},
        {1, 101, u"壹佰零壹"}, {2, 1000, u""},          {2, -3, u""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(GrupoCJK(c.idioma, c.n), T(c.texto));
    }
    // Below 1000 a Japanese numeral is its written form.
    for (std::int32_t n = 1; n < 1000; ++n)
        ASSERT_EQ(NumeroJapones(n), GrupoCJK(2, n)) << n;
}

namespace {

// Reads a myriad-grouped numeral back; -1 marks a character that does not belong.
struct Lector {
    // Each digit character maps to 1 to 9. unidades multiply the pending digit within a group of
    // four, and grupos multiply a whole finished group.
    std::map<char16_t, int> digitos;
    std::map<char16_t, std::uint64_t> unidades; // ten, hundred, thousand
    std::map<char16_t, std::uint64_t> grupos;
    // The sign prefix, stripped before parsing and reported through negativo.
    QString menos;
    // The zero character to skip, or 0 where a numeral writes none, as in Japanese.
    char16_t cero = 0;

    // Walks the characters left to right. Take 壹佰零壹: the digit 1 and then 佰 make seccion 100, 零 is
    // skipped and the final digit 1 is still pending, so magnitud is 101. A unit with no digit
    // before it counts once, so 拾壱 reads 10 plus 1.
    bool Lee(const QString& texto, std::uint64_t& magnitud, bool& negativo) const {
        QString resto = texto;
        negativo = resto.startsWith(menos);
        if (negativo)
            resto.remove(0, menos.size());
        std::uint64_t total = 0, seccion = 0, digito = 0;
        for (QChar q : resto) {
            const char16_t ch = q.unicode();
            // Zero carries no value; it is skipped only where the reader has a zero character.
            if (cero && ch == cero)
                continue;
            if (auto d = digitos.find(ch); d != digitos.end()) {
                digito = d->second;
            } else if (auto u = unidades.find(ch); u != unidades.end()) {
                seccion += (digito ? digito : 1) * u->second;
                digito = 0;
            } else if (auto g = grupos.find(ch); g != grupos.end()) {
                // A group closes everything read since the last group. In 壱万五, 壱万 puts 10,000 into
                // total and 五 stays pending, so the result is 10,005. The unsigned sums hold
                // kMin's magnitude, which is above kMax.
                total += (seccion + digito) * g->second;
                seccion = digito = 0;
            } else {
                // Any character outside the maps makes Lee fail, so a stray character in a numeral
                // fails its ASSERT_TRUE.
                return false;
            }
        }
        magnitud = total + seccion + digito;
        return true;
    }
};

// Returns every value from 1 to 20,000, then 20,000 random magnitudes of 1 to 19 digits, each with
// its negation, plus both extremes.
std::vector<std::int64_t> MuestraDeValores() {
    std::vector<std::int64_t> v;
    for (std::int64_t n = 1; n <= 20'000; ++n)
        v.push_back(n);
    std::mt19937_64 azar(20240601);
    for (int i = 0; i < 20'000; ++i) {
        const int digitos = 1 + static_cast<int>(azar() % 19);
        std::int64_t tope = 1;
        for (int k = 0; k < digitos - 1; ++k)
            tope *= 10;
        // Values with many zero digits exercise the zero rules.
        std::int64_t x = static_cast<std::int64_t>(azar() % static_cast<std::uint64_t>(tope)) + 1;
        // Half the time each decimal digit survives with a one-in-three chance. If none survives,
        // the highest power of ten in the original is kept instead: for 4072, escala ends at
        // 10,000 and x becomes 1,000.
        if (azar() % 2) {
            std::int64_t y = x, escala = 1;
            x = 0;
            while (y) {
                if (azar() % 3 == 0)
                    x += (y % 10) * escala;
                y /= 10;
                escala *= 10;
            }
            if (x == 0)
                x = escala / 10;
        }
        v.push_back(x);
        v.push_back(-x);
    }
    v.push_back(kMax);
    v.push_back(kMin);
    return v;
}

} // namespace

// Every numeral reads back as its value, and the zero rules hold throughout.
TEST(Numerales, ChinoYJaponesSeLeenDeVuelta) {
    // The Chinese reader uses the financial digits, 零 as zero and 負 as the minus sign.
    Lector chino{{{u'壹', 1},
                  {u'貳', 2},
                  {u'叄', 3},
                  {u'肆', 4},
                  {u'伍', 5},
                  {u'陸', 6},
                  {u'柒', 7},
                  {u'捌', 8},
                  {u'玖', 9}},
                 {{u'拾', 10}, {u'佰', 100}, {u'仟', 1000}},
                 {{u'萬', 10'000ULL},
                  {u'億', 100'000'000ULL},
                  {u'兆', 1'000'000'000'000ULL},
                  {u'京', 10'000'000'000'000'000ULL}},
                 T(u"負"),
                 u'零'};
    // The Japanese reader writes no zero character, so 0 disables skipping.
    Lector japones{{{u'壱', 1},
                    {u'弐', 2},
                    {u'参', 3},
                    {u'四', 4},
                    {u'五', 5},
                    {u'六', 6},
                    {u'七', 7},
                    {u'八', 8},
                    {u'九', 9}},
                   {{u'拾', 10}, {u'百', 100}, {u'千', 1000}},
                   {{u'万', 10'000ULL},
                    {u'億', 100'000'000ULL},
                    {u'兆', 1'000'000'000'000ULL},
                    {u'京', 10'000'000'000'000'000ULL}},
                   T(u"マイナス"),
                   0};
    // No two consecutive zeros may appear in a Chinese numeral.
    const QString ceros = T(u"零零");
    for (std::int64_t valor : MuestraDeValores()) {
        const std::uint64_t esperado =
            valor < 0 ? 0 - static_cast<std::uint64_t>(valor) : static_cast<std::uint64_t>(valor);
        std::uint64_t leido = 0;
        bool negativo = false;

        const QString c = NumeroChino(valor);
        ASSERT_TRUE(chino.Lee(c, leido, negativo)) << valor << " " << c.toStdString();
        ASSERT_EQ(leido, esperado) << c.toStdString();
        ASSERT_EQ(negativo, valor < 0) << c.toStdString();
        ASSERT_FALSE(c.contains(ceros)) << c.toStdString();
        ASSERT_FALSE(c.endsWith(u'零')) << c.toStdString();
        for (qsizetype i = 0; i < c.size(); ++i) {
            // Chinese always writes a digit before 拾, 佰 and 仟, even for one: 壹拾, never a bare 拾.
            if (chino.unidades.count(c[i].unicode())) {
                ASSERT_TRUE(i > 0 && chino.digitos.count(c[i - 1].unicode())) << c.toStdString();
            }
        }
        // A zero never stands right before a group character; groups are joined without 零.
        for (char16_t g : {u'萬', u'億', u'兆', u'京'})
            ASSERT_FALSE(c.contains(QString(u'零') + QChar(g))) << c.toStdString();

        const QString j = NumeroJapones(valor);
        ASSERT_TRUE(japones.Lee(j, leido, negativo)) << valor << " " << j.toStdString();
        ASSERT_EQ(leido, esperado) << j.toStdString();
        ASSERT_EQ(negativo, valor < 0) << j.toStdString();
        // Japanese drops 壱 before 拾, 百 and 千, though 壱万 keeps it before a group.
        for (char16_t u : {u'拾', u'百', u'千'})
            ASSERT_FALSE(j.contains(QString(u'壱') + QChar(u))) << j.toStdString();
    }
}

namespace {

// Reads a Roman numeral with overlines back: U+0305 counts a thousand times,
// U+033F a million times; a smaller letter before a larger one subtracts.
std::int64_t LeeRomano(const QString& texto) {
    // Returns -1 for any character that is not a letter, so a stray ")" fails the comparison.
    const std::map<QChar, std::int64_t> letras = {{u'I', 1},   {u'V', 5},   {u'X', 10},  {u'L', 50},
                                                  {u'C', 100}, {u'D', 500}, {u'M', 1000}};
    std::vector<std::int64_t> valores;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        auto l = letras.find(texto[i]);
        if (l == letras.end())
            return -1;
        std::int64_t v = l->second;
        // Only one mark is read per letter, U+0305 before U+033F.
        if (i + 1 < texto.size() && texto[i + 1] == QChar(0x0305)) {
            v *= 1000;
            ++i;
        } else if (i + 1 < texto.size() && texto[i + 1] == QChar(0x033F)) {
            v *= 1'000'000;
            ++i;
        }
        valores.push_back(v);
    }
    std::int64_t total = 0;
    for (std::size_t k = 0; k < valores.size(); ++k)
        total += (k + 1 < valores.size() && valores[k] < valores[k + 1]) ? -valores[k] : valores[k];
    return total;
}

} // namespace

// Covers every value up to 12,000, 20,000 random values up to the maximum and 3,999,999,999
// itself.
TEST(Numerales, RomanoSeLeeDeVuelta) {
    std::vector<std::int64_t> valores;
    for (std::int64_t n = 1; n <= 12'000; ++n)
        valores.push_back(n);
    std::mt19937_64 azar(7);
    for (int i = 0; i < 20'000; ++i)
        valores.push_back(static_cast<std::int64_t>(azar() % 3'999'999'999ULL) + 1);
    valores.push_back(3'999'999'999);
    for (std::int64_t v : valores) {
        const QString r = NumeroRomano(v);
        ASSERT_EQ(LeeRomano(r), v) << r.toStdString();
        // Below 4,000 no overline; no ")" ever reaches the result.
        ASSERT_EQ(v < 4000, !r.contains(QChar(0x0305)) && !r.contains(QChar(0x033F)))
            << r.toStdString();
        ASSERT_FALSE(r.contains(u')'));
    }
}
