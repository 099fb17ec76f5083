// The paper size in the printer tab is a caption for the user: it takes the
// system's decimal separator, whatever the project file keeps.
#include "print/ConfigurarPagina.h"
#include "support/VentanaPrueba.h"

#include <QLabel>
#include <QLocale>

namespace {

// Sets the default locale (the system's, for the program) for one test.
class ConLocale {
public:
    explicit ConLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ConLocale() { QLocale::setDefault(previo_); }

private:
    QLocale previo_;
};

struct CasoSeparador {
    const char* nombre;
    QLocale::Language idioma;
    QLocale::Territory territorio;
    const char* texto;
};

void PrintTo(const CasoSeparador& c, std::ostream* os) {
    *os << c.nombre;
}

class SeparadorDecimal : public ::testing::TestWithParam<CasoSeparador> {};

TEST_P(SeparadorDecimal, ElTamanoDelPapelUsaElDelSistema) {
    const CasoSeparador& c = GetParam();
    const ConLocale locale(QLocale(c.idioma, c.territorio));
    EXPECT_EQ(TextoImprimible(MmFisicos(4960, 600), MmFisicos(7014, 600)),
              QString::fromUtf8(c.texto));
    // Thousands are never grouped; whole values have no decimals.
    EXPECT_EQ(TextoImprimible(1234.56, 297.0),
              QStringLiteral("1234") + QLocale().decimalPoint() + QStringLiteral("6 × 297  mm"));
    // The helper for files keeps its point.
    EXPECT_EQ(DecimasATexto(296.926), QStringLiteral("296.9"));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, SeparadorDecimal,
    ::testing::Values(CasoSeparador{"Espanol", QLocale::Spanish, QLocale::Spain, "210 × 296,9  mm"},
                      CasoSeparador{"Frances", QLocale::French, QLocale::France, "210 × 296,9  mm"},
                      CasoSeparador{"Aleman", QLocale::German, QLocale::Germany, "210 × 296,9  mm"},
                      CasoSeparador{"Ingles", QLocale::English, QLocale::UnitedStates,
                                    "210 × 296.9  mm"},
                      CasoSeparador{"C", QLocale::C, QLocale::AnyTerritory, "210 × 296.9  mm"}),
    [](const ::testing::TestParamInfo<CasoSeparador>& i) { return std::string(i.param.nombre); });

class SeparadorEnLaVentana : public PruebaVentana {
protected:
    void SetUp() override {
        plataforma::Printer().Reinicia();
        PruebaVentana::SetUp();
    }
    void TearDown() override {
        PruebaVentana::TearDown();
        plataforma::Printer().Reinicia();
    }
};

TEST_F(SeparadorEnLaVentana, LaPestanaDeImpresoraMuestraLaComa) {
    const ConLocale locale(QLocale(QLocale::Spanish, QLocale::Spain));
    auto& v = ventana();
    ASSERT_EQ(v.PrinterName, QStringLiteral("PDF"));
    v.ConfiguraPapel(1, 0, 0, 1); // Letter: 215.9 × 279.4 mm
    v.LeePapelImpresora();
    EXPECT_EQ(v.LabelImprimible->text(), QStringLiteral("215,9 × 279,4  mm"));
}

} // namespace
