// Paper codes, paper measures and the printable area, without a printer.
#include "print/ConfigurarPagina.h"
#include "print/UPapel.h"

#include <QLabel>
#include <QLocale>
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>

using plataforma::PapelImpresora;

namespace {

// Test names from the cases' own names.
template <typename T> std::string NombreCaso(const ::testing::TestParamInfo<T>& info) {
    // Copies the case name and turns every character that is not a letter or digit into '_',
    // because gtest accepts only those and '_' in parameter names; "repetido: el primero" becomes
    // "repetido__el_primero". The cast to unsigned char keeps std::isalnum defined for bytes above
    // 127.
    std::string n = info.param.nombre;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

// One lookup: the paper names and codes listed for the printer, the form name looked up, and the
// code expected back.
struct CasoCodigo {
    const char* nombre;
    std::vector<PapelImpresora> papeles;
    QString formulario;
    int esperado;
};

// Exactly 64 characters, with the last four distinct, so a cut at 63 or 64 characters changes
// whether two names match.
const QString Nombre64 = QString(60, QLatin1Char('x')) + QStringLiteral("ABCD");

class CodigoPapelTabla : public ::testing::TestWithParam<CasoCodigo> {};

TEST_P(CodigoPapelTabla, DaElCodigoDelPrimerNombreIgual) {
    const CasoCodigo& c = GetParam();
    // The case name is streamed so a failure shows which row of the table broke.
    EXPECT_EQ(CodigoPapel(c.papeles, c.formulario), c.esperado) << c.nombre;
}

// Read together, the rows show the rule: a case-insensitive whole-name match gives the first
// listed code, no match gives 256, and an empty list gives 0 whatever the name.
INSTANTIATE_TEST_SUITE_P(
    Casos, CodigoPapelTabla,
    ::testing::Values(
        CasoCodigo{"igual", {{"Letter", 1}, {"A4", 9}}, "A4", 9},
        CasoCodigo{"sin distinguir mayusculas", {{"Letter", 1}, {"a4", 9}}, "A4", 9},
        CasoCodigo{"sin distinguir mayusculas al reves", {{"LETTER", 1}}, "letter", 1},
        CasoCodigo{"repetido: el primero", {{"A4", 9}, {"a4", 300}, {"A4", 301}}, "A4", 9},
        CasoCodigo{"codigo propio del driver", {{"A4", 9}, {"Sobre", 262}}, "sobre", 262},
        CasoCodigo{"ninguno: 256", {{"Letter", 1}, {"A4", 9}}, "A3", 256},
        CasoCodigo{"prefijo no basta", {{"A4 Extra", 53}}, "A4", 256},
        CasoCodigo{"lista vacia: 0", {}, "A4", 0},
        CasoCodigo{"lista vacia con nombre vacio: 0", {}, "", 0},
        CasoCodigo{"nombre de 64 exacto", {{"A4", 9}, {Nombre64, 270}}, Nombre64, 270},
        // Only 64 characters of a name count.
        CasoCodigo{"mas de 64 en la lista", {{Nombre64 + "zz", 271}}, Nombre64, 271},
        CasoCodigo{"mas de 64 en el formulario", {{Nombre64, 272}}, Nombre64 + "yy", 272},
        CasoCodigo{"distinto dentro de 64", {{Nombre64, 273}}, Nombre64.left(63) + "E", 256}),
    NombreCaso<CasoCodigo>);

// MmFisicos turns pixels at a given dpi into millimetres: 4960 × 25.4 ÷ 600 = 209.973 and 7014 ×
// 25.4 ÷ 600 = 296.926.
TEST(MedidasPapel, A4A600PuntosComoElEjemplo) {
    const double x = MmFisicos(4960, 600);
    const double y = MmFisicos(7014, 600);
    EXPECT_DOUBLE_EQ(x, 4960 * 25.4 / 600);
    EXPECT_NEAR(x, 209.973, 0.001);
    EXPECT_NEAR(y, 296.926, 0.001);
    // The current default locale is saved before the test switches to C, and restored afterwards
    // so later tests keep it.
    const QLocale previo;
    QLocale::setDefault(QLocale::c()); // the caption follows the system's separator
    // Each side is rounded to tenths with a trailing ".0" dropped (209.97 to "210", 296.93 to
    // "296.9"), and two spaces come before "mm".
    EXPECT_EQ(TextoImprimible(x, y), QStringLiteral("210 × 296.9  mm"));
    QLocale::setDefault(previo);
}

TEST(MedidasPapel, MultiplicaAntesDeDividir) {
    // 1 × 25.4 ÷ 3 differs in the last bit from 1 ÷ 3 × 25.4.
    EXPECT_EQ(MmFisicos(1, 3), 1 * 25.4 / 3);
    EXPECT_NE(MmFisicos(1, 3), 1.0 / 3 * 25.4);
    // A resolution of zero gives 0 mm instead of a division by zero.
    EXPECT_EQ(MmFisicos(100, 0), 0.0);
}

// Rounding is to one decimal, and a negative value that rounds to zero prints "0" with no sign.
TEST(MedidasPapel, DecimasSinCerosYConPunto) {
    struct {
        double valor;
        const char* texto;
    } casos[] = {{209.973, "210"}, {296.926, "296.9"}, {297.0, "297"},      {0.04, "0"},
                 {0.05, "0.1"},    {-0.04, "0"},       {1234.56, "1234.6"}, {99.95, "100"},
                 {215.9, "215.9"}, {355.6, "355.6"},   {0.0, "0"}};
    for (const auto& c : casos)
        EXPECT_EQ(DecimasATexto(c.valor), QString::fromLatin1(c.texto)) << c.valor;
}

TEST(MargenesFisicos, DivideAntesDeMultiplicar) {
    const MargenesMm m = MargenesFisicos(100, 300, 600, 1200);
    EXPECT_EQ(m.x, 100.0 / 600 * 25.4);
    EXPECT_EQ(m.y, 300.0 / 1200 * 25.4);
    EXPECT_NEAR(m.x, 4.2333, 0.0001);
    EXPECT_NEAR(m.y, 6.35, 1e-9);
    // 1 ÷ 3 × 25.4 differs in the last bit from 1 × 25.4 ÷ 3.
    EXPECT_EQ(MargenesFisicos(1, 1, 3, 3).x, 1.0 / 3 * 25.4);
}

// Either resolution at zero or below makes both margins 0; here the two axes are 0 and -5.
TEST(MargenesFisicos, SinResolucionEsCero) {
    const MargenesMm m = MargenesFisicos(100, 300, 0, -5);
    EXPECT_EQ(m.x, 0.0);
    EXPECT_EQ(m.y, 0.0);
}

// The window's conversion: 1920 pixels over 527 mm, halves away from zero.
int AX(double mm) {
    // For example 4.2333 mm gives 1920 × 4.2333 ÷ 527 = 15.42, which rounds to 15, and 8.4667 mm
    // gives 30.85, which rounds to 31.
    return static_cast<int>(std::round(1920.0 * mm / 527));
}

TEST(AreaImprimible, PapelMenosLosDesplazamientosAAmbosLados) {
    // A4 at 600 dpi with offsets of 100 and 200 pixels (4.233 and 8.467 mm).
    MedidasFisicas m{4960, 100, 200, 600, 600};
    // The sheet's paper height is passed apart from the device measures; only the width comes from
    // the device.
    const double papermmy = MmFisicos(7014, 600);
    const QRect r = AreaImprimible(m, papermmy, AX, AX);
    const int izquierda = AX(100 * 25.4 / 600);
    const int arriba = AX(200 * 25.4 / 600);
    EXPECT_EQ(izquierda, 15);
    EXPECT_EQ(arriba, 31);
    EXPECT_EQ(r.left(), izquierda);
    EXPECT_EQ(r.top(), arriba);
    // The right edge is the paper width less the left offset a second time: AX(209.973 − 4.233) =
    // AX(205.74) = 750, so 750 − 15 = 735.
    EXPECT_EQ(r.width(), AX(4960 * 25.4 / 600 - 100 * 25.4 / 600) - izquierda);
    // The bottom likewise takes the top offset off once more: AX(296.926) = 1082, so 1082 − 31 −
    // 31 = 1020.
    EXPECT_EQ(r.height(), AX(papermmy) - arriba - arriba);
    EXPECT_EQ(r.width(), 735);
    EXPECT_EQ(r.height(), 1020);
}

TEST(AreaImprimible, SinDesplazamientosEsLaHojaEntera) {
    MedidasFisicas m{4960, 0, 0, 600, 600};
    const QRect r = AreaImprimible(m, MmFisicos(7014, 600), AX, AX);
    EXPECT_EQ(r, QRect(0, 0, AX(MmFisicos(4960, 600)), AX(MmFisicos(7014, 600))));
}

TEST(AreaImprimible, ElAltoSaleDelPapelDeLaHojaNoDelDispositivo) {
    // The bottom comes from the sheet's paper height, whatever the device says.
    MedidasFisicas m{4960, 0, 100, 600, 600};
    // The bottom is AX(100) − AX(4.233) = 364 − 15 = 349. QRect's bottom() is top + height − 1,
    // hence the + 1.
    const QRect r = AreaImprimible(m, 100.0, AX, AX);
    EXPECT_EQ(r.bottom() + 1, AX(100.0) - AX(100 * 25.4 / 600));
}

// A name becomes a hint only past 36 characters, and an empty name never does.
TEST(PistaImpresora, SoloNombresDeMasDe36) {
    EXPECT_FALSE(MuestraNombreComoPista(QString(36, QLatin1Char('p'))));
    EXPECT_TRUE(MuestraNombreComoPista(QString(37, QLatin1Char('p'))));
    EXPECT_FALSE(MuestraNombreComoPista(QString()));
}

TEST(ImpresoraNoEncontrada, ElRojoSePoneYSeQuita) {
    QLabel etiqueta;
    // The label's normal text colour is read before marking, so the test can check that unmarking
    // restores exactly it.
    const QColor normal = etiqueta.palette().color(QPalette::WindowText);
    EXPECT_FALSE(ImpresoraNoEncontrada(&etiqueta));
    MarcaImpresoraNoEncontrada(&etiqueta, true);
    EXPECT_TRUE(ImpresoraNoEncontrada(&etiqueta));
    EXPECT_EQ(etiqueta.palette().color(QPalette::WindowText), QColor(Qt::red));
    MarcaImpresoraNoEncontrada(&etiqueta, false);
    EXPECT_FALSE(ImpresoraNoEncontrada(&etiqueta));
    EXPECT_EQ(etiqueta.palette().color(QPalette::WindowText), normal);
}

// Only an optional sign and decimal digits are accepted, with leading spaces but no trailing ones.
// Decimals, hex, exponents, full-width digits and anything outside the 32-bit int range all yield
// the default.
TEST(StrToIntDef, EnterosDecimalesOElPredeterminado) {
    struct {
        const char* texto;
        int esperado;
    } casos[] = {{"210", 210},
                 {"-5", -5},
                 {"+7", 7},
                 {"  42", 42},
                 {"0", 0},
                 {"007", 7},
                 {"210.5", 0},
                 {"210,5", 0},
                 {"", 0},
                 {" ", 0},
                 {"-", 0},
                 {"42 ", 0},
                 {"abc", 0},
                 {"1e3", 0},
                 {"$10", 0},
                 {"0x10", 0},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"2147483648", 0},
                 {"99999999999999999999", 0},
                 {"２１０", 0}};
    for (const auto& c : casos)
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.texto), 0), c.esperado) << c.texto;
    // The default is whatever the caller passes, here -1.
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), -1), -1);
}

} // namespace
