// The labels' values from sheet to sheet during a print, and the guard that
// brings them back afterwards.
#include "ImpresionPrueba.h"
#include "print/ValoresPliego.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

struct CasoValor {
    std::int64_t desde;
    std::int32_t incremento;
    std::int32_t pliego;
    std::int64_t valor;
};

class ValorEnPliegoTabla : public ::testing::TestWithParam<CasoValor> {};

TEST_P(ValorEnPliegoTabla, DesdeMasPliegosAnterioresPorIncremento) {
    const CasoValor& c = GetParam();
    EXPECT_EQ(ValorEnPliego(c.desde, c.incremento, c.pliego), c.valor)
        << c.desde << " " << c.incremento << " " << c.pliego;
}

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Casos, ValorEnPliegoTabla,
    ::testing::Values(CasoValor{1, 1, 1, 1}, CasoValor{1, 1, 10, 10},
                      CasoValor{100, -5, 3, 90},                   // counting down
                      CasoValor{100, 7, 0, 93},                    // sheet 0: one step before
                      CasoValor{0, 3, -2, -9},                     // before the first sheet
                      CasoValor{5000000000LL, 1, 2, 5000000001LL}, // beyond 32 bits
                      // (n − 1) × Incremento is a 64-bit product of 32-bit values.
                      CasoValor{0, kMax32, kMax32, std::int64_t(kMax32 - 1) * kMax32},
                      // n − 1 of the smallest sheet number wraps in 32 bits.
                      CasoValor{0, 1, kMin32, kMax32},
                      // The sum wraps instead of overflowing.
                      CasoValor{kMax64, 1, 2, std::numeric_limits<std::int64_t>::min()}));

class ValoresPliegoVentana : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        auto& v = ventana();
        numero = Numero(v, 10, 5, 10, 10);
        barras = Barras(v, etCode128, 100, 10, 100);
        texto = Variable(v, etTextoVariable, {"uno", "dos", "tres"}, 10, 200);
        imagen = Variable(v, etImagenVariable, {"/a.png", "/b.png"}, 10, 300);
        qr = Variable(v, etQRVariable, {"Q1", "Q2", "Q3", "Q4"}, 200, 300);
        vacia = Variable(v, etTextoVariable, {}, 200, 10);
    }
    MyLabel *numero, *barras, *texto, *imagen, *qr, *vacia;
};

TEST_F(ValoresPliegoVentana, IrAPliegoDaACadaEtiquetaSuValorOSuElemento) {
    ValoresPliego valores(&ventana().label_vector);
    valores.IrAPliego(3);
    EXPECT_EQ(numero->ValorActual, 20);
    EXPECT_EQ(barras->ValorActual, 102);
    EXPECT_EQ(texto->ItemActual, QStringLiteral("tres"));
    EXPECT_EQ(texto->IndiceItem, 2);
    // A list shorter than the sheet number gives its last item.
    EXPECT_EQ(imagen->ItemActual, QStringLiteral("/b.png"));
    EXPECT_EQ(imagen->IndiceItem, 1);
    EXPECT_EQ(qr->ItemActual, QStringLiteral("Q3"));
    EXPECT_EQ(vacia->ItemActual, TextoIdioma(80));
    EXPECT_EQ(vacia->IndiceItem, 0);

    valores.IrAPliego(1);
    EXPECT_EQ(numero->ValorActual, 10);
    EXPECT_EQ(barras->ValorActual, 100);
    EXPECT_EQ(texto->ItemActual, QStringLiteral("uno"));
    EXPECT_EQ(qr->ItemActual, QStringLiteral("Q1"));

    // Sheet 0: one step before the first value; a negative index is past the end.
    valores.IrAPliego(0);
    EXPECT_EQ(numero->ValorActual, 5);
    EXPECT_EQ(barras->ValorActual, 99);
    EXPECT_EQ(texto->ItemActual, QStringLiteral("tres"));
    EXPECT_EQ(qr->ItemActual, QStringLiteral("Q4"));
    EXPECT_EQ(vacia->ItemActual, TextoIdioma(80));
}

TEST_F(ValoresPliegoVentana, SiguientePliegoAvanzaYRepiteElUltimoElemento) {
    auto& v = ventana();
    ValoresPliego valores(&v.label_vector);
    std::vector<QString> textos, qrs;
    for (int i = 0; i < 5; ++i) {
        textos.push_back(texto->ItemActual);
        qrs.push_back(qr->ItemActual);
        v.SiguientePliego();
    }
    EXPECT_EQ(numero->ValorActual, 35);
    EXPECT_EQ(barras->ValorActual, 105);
    EXPECT_EQ(textos, (std::vector<QString>{"uno", "dos", "tres", "tres", "tres"}));
    EXPECT_EQ(qrs, (std::vector<QString>{"Q1", "Q2", "Q3", "Q4", "Q4"}));
    EXPECT_EQ(vacia->ItemActual, TextoIdioma(80));
}

TEST_F(ValoresPliegoVentana, ReiniciarSoloTocaNumerosYTextosVariables) {
    auto& v = ventana();
    ValoresPliego valores(&v.label_vector);
    valores.IrAPliego(4);
    ReiniciaValores(v.label_vector);
    EXPECT_EQ(numero->ValorActual, 10);
    EXPECT_EQ(texto->ItemActual, QStringLiteral("uno"));
    // Barcodes, pictures and QR codes keep the sheet they were on.
    EXPECT_EQ(barras->ValorActual, 103);
    EXPECT_EQ(imagen->ItemActual, QStringLiteral("/b.png"));
    EXPECT_EQ(qr->ItemActual, QStringLiteral("Q4"));
    // Nothing is redrawn: the number still shows what it showed.
    EXPECT_EQ(numero->Texto, QStringLiteral("0010"));
}

TEST_F(ValoresPliegoVentana, AlAcabarVuelvenLosPrimerosValoresRedibujados) {
    auto& v = ventana();
    const QImage barrasAntes = barras->Picture;
    {
        ValoresPliego valores(&v.label_vector);
        valores.IrAPliego(7);
        // As the sheet renderer leaves them: the printed sheet's text shown.
        numero->GeneraTexto(numero->ValorActual);
        numero->Redibuja();
        barras->GeneraTexto(barras->ValorActual);
        barras->GeneraCodigoBarras(barras->Texto, barras->Tipo);
        texto->GeneraTextoVariable(texto->ItemActual);
        EXPECT_EQ(numero->Texto, QStringLiteral("0040"));
    }
    EXPECT_EQ(numero->ValorActual, 10);
    EXPECT_EQ(numero->Texto, QStringLiteral("0010"));
    EXPECT_EQ(barras->ValorActual, 100);
    EXPECT_EQ(barras->Texto, QStringLiteral("0100"));
    EXPECT_EQ(barras->ItemActual, QStringLiteral("0100")); // the barcode made again
    EXPECT_EQ(barras->Picture, barrasAntes);
    EXPECT_EQ(texto->ItemActual, QStringLiteral("uno"));
    EXPECT_EQ(texto->Texto, QStringLiteral("uno"));
    // Pictures and QR codes stay on the last sheet printed.
    EXPECT_EQ(imagen->ItemActual, QStringLiteral("/b.png"));
    EXPECT_EQ(qr->ItemActual, QStringLiteral("Q4"));
}

TEST_F(ValoresPliegoVentana, UnaExcepcionQuePasaTambienRestaura) {
    auto& v = ventana();
    EXPECT_THROW(
        {
            ValoresPliego valores(&v.label_vector);
            valores.IrAPliego(9);
            throw std::runtime_error("failure inside the print");
        },
        std::runtime_error);
    EXPECT_EQ(numero->ValorActual, 10);
    EXPECT_EQ(barras->ValorActual, 100);
    EXPECT_EQ(texto->ItemActual, QStringLiteral("uno"));
}

TEST_F(ValoresPliegoVentana, UnaEtiquetaQueNoSePuedeRedibujarNoDetieneALasDemas) {
    auto& v = ventana();
    // A Roman numeral of a negative first value cannot be written.
    MyLabel* romano = Numero(v, 1, 1, 300, 400);
    romano->Numeracion = 3;
    romano->Desde = -4;
    // First in the list, so that the others come after its failure.
    v.label_vector.pop_back();
    v.label_vector.insert(v.label_vector.begin(), romano);
    {
        ValoresPliego valores(&v.label_vector);
        valores.IrAPliego(2);
    }
    EXPECT_EQ(romano->ValorActual, -4);
    EXPECT_EQ(numero->ValorActual, 10);
    EXPECT_EQ(texto->ItemActual, QStringLiteral("uno"));
}

class SinEtiquetas : public PruebaVentana {};

TEST_F(SinEtiquetas, NingunaOperacionHaceNada) {
    auto& v = ventana();
    ASSERT_TRUE(v.label_vector.empty());
    ValoresPliego valores(&v.label_vector);
    valores.IrAPliego(5);
    v.SiguientePliego();
    EXPECT_TRUE(v.label_vector.empty());
}

} // namespace
