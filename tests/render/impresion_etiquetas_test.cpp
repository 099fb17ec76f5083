// The arithmetic of the sheet renderer: angles, where rotated text starts,
// pictures fitted into their labels and the printer font's height.
#include "render/ImpresionEtiquetas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>

namespace {

TEST(AnguloNormalizado, LlevaElAnguloAlIntervaloDe0A3599) {
    const std::pair<int, int> casos[] = {{0, 0},        {-900, 2700}, {3700, 100},
                                         {3600, 0},     {6300, 2700}, {-3600, 0},
                                         {-4500, 2700}, {3599, 3599}, {-1, 3599}};
    for (auto [angulo, esperado] : casos)
        EXPECT_EQ(AnguloNormalizado(angulo), esperado) << angulo;
}

TEST(InicioTexto, CadaCuadranteDesdeSuEsquina) {
    const int w = 100, h = 20;
    EXPECT_EQ(InicioTexto(0, w, h), QPoint(0, 0));
    EXPECT_EQ(InicioTexto(900, w, h), QPoint(0, 100));
    EXPECT_EQ(InicioTexto(1800, w, h), QPoint(100, 20));
    EXPECT_EQ(InicioTexto(2700, w, h), QPoint(20, 0));
    // 30 degrees: w sin 30 = 50.
    EXPECT_EQ(InicioTexto(300, w, h), QPoint(0, 49)); // 49.99…, truncated
    // 120 degrees: −w cos = 49.99…, w sin − h cos = 86.6 + 10.
    EXPECT_EQ(InicioTexto(1200, w, h), QPoint(49, 96));
    // 210 degrees: −w cos − h sin = 86.6 + 10, −h cos = 17.3.
    EXPECT_EQ(InicioTexto(2100, w, h), QPoint(96, 17));
    // 300 degrees: −h sin = 17.3.
    EXPECT_EQ(InicioTexto(3000, w, h), QPoint(17, 0));
}

struct CasoCaja {
    int w, h, W, H;
    QRect caja;
};
class CajaImagenTabla : public ::testing::TestWithParam<CasoCaja> {};

TEST_P(CajaImagenTabla, EncogeSinAgrandarYCentra) {
    const CasoCaja& c = GetParam();
    EXPECT_EQ(CajaImagen(c.w, c.h, c.W, c.H), c.caja)
        << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
}

INSTANTIATE_TEST_SUITE_P(Casos, CajaImagenTabla,
                         ::testing::Values(CasoCaja{400, 200, 100, 100, QRect(0, 25, 100, 50)},
                                           CasoCaja{50, 40, 100, 100,
                                                    QRect(25, 30, 50, 40)}, // never enlarged
                                           CasoCaja{400, 100, 200, 200, QRect(0, 75, 200, 50)},
                                           CasoCaja{100, 400, 200, 200, QRect(75, 0, 50, 200)},
                                           CasoCaja{300, 250, 200, 200, QRect(0, 17, 200, 166)},
                                           // Equal excesses fit the height first.
                                           CasoCaja{300, 300, 200, 200, QRect(0, 0, 200, 200)},
                                           // The width fitted first still leaves it too tall: the
                                           // height-bound size is taken.
                                           CasoCaja{300, 290, 100, 50, QRect(24, 0, 51, 50)},
                                           CasoCaja{100, 100, 100, 100, QRect(0, 0, 100, 100)}));

// The rule as it reads: one pixel at a time.
int PasoAPaso(int inicial, int objetivo, const std::function<int(int)>& ancho) {
    int p = inicial;
    while (p > 1 && ancho(p) > objetivo)
        --p;
    while (p < 16384 && ancho(p) < objetivo)
        ++p;
    return p;
}

TEST(AlturaAjustada, DaLoMismoQueElPasoAPasoConAnchosCrecientes) {
    std::mt19937 azar(12345);
    for (int caso = 0; caso < 400; ++caso) {
        // A width that grows with the height, with steps and plateaus.
        const double pendiente = std::uniform_real_distribution<double>(0.5, 12.0)(azar);
        const int escalon = std::uniform_int_distribution<int>(1, 4)(azar);
        auto ancho = [=](int p) { return static_cast<int>(pendiente * (p / escalon) * escalon); };
        const int inicial = std::uniform_int_distribution<int>(1, 800)(azar);
        const int objetivo = std::uniform_int_distribution<int>(0, 6000)(azar);
        const int pista = std::uniform_int_distribution<int>(0, 900)(azar);
        EXPECT_EQ(AlturaAjustada(inicial, objetivo, ancho, pista),
                  PasoAPaso(inicial, objetivo, ancho))
            << "slope " << pendiente << " step " << escalon << " from " << inicial << " to "
            << objetivo << " hint " << pista;
        // The height of the sheet before as the hint, or one near it.
        const int esperado = PasoAPaso(inicial, objetivo, ancho);
        for (int cerca = esperado - 2; cerca <= esperado + 2; ++cerca)
            EXPECT_EQ(AlturaAjustada(inicial, objetivo, ancho, cerca), esperado)
                << "slope " << pendiente << " step " << escalon << " from " << inicial << " to "
                << objetivo << " hint " << cerca;
    }
}

TEST(AlturaAjustada, ConUnaFuenteRealYMenosMedidas) {
    QImage dispositivo(1, 1, QImage::Format_RGB32);
    dispositivo.setDotsPerMeterX(47244); // 1200 dpi
    dispositivo.setDotsPerMeterY(47244);
    QFont fuente(QStringLiteral("Arial"));
    for (const QString texto : {QStringLiteral("0042"), QStringLiteral("City: Madrid")}) {
        int medidas = 0;
        auto ancho = [&](int p) {
            ++medidas;
            QFont f = fuente;
            f.setPixelSize(p);
            return QFontMetrics(f, &dispositivo).horizontalAdvance(texto);
        };
        for (int objetivo : {900, 2600}) {
            for (int inicial : {150, 333}) {
                const int esperado = PasoAPaso(inicial, objetivo, ancho);
                medidas = 0;
                EXPECT_EQ(AlturaAjustada(inicial, objetivo, ancho, 0), esperado)
                    << texto.toStdString() << " " << objetivo << " " << inicial;
                EXPECT_LE(medidas, 32);
                // With the last height as a hint it takes a few measures only.
                medidas = 0;
                EXPECT_EQ(AlturaAjustada(inicial, objetivo, ancho, esperado), esperado);
                EXPECT_LE(medidas, 6);
                // The text ends at least as wide as the target.
                EXPECT_GE(ancho(esperado), objetivo);
            }
        }
    }
}

// Sheet after sheet the height of the sheet before is given as the hint; when
// it is still the answer, the hint and its neighbour are all that is measured,
// from above and from below the first height alike.
TEST(AlturaAjustada, LaPistaAcertadaSeConfirmaConDosMedidas) {
    QImage dispositivo(1, 1, QImage::Format_RGB32);
    dispositivo.setDotsPerMeterX(47244); // 1200 dpi
    dispositivo.setDotsPerMeterY(47244);
    QFont fuente(QStringLiteral("Arial"));
    const QString texto = QStringLiteral("Nº 000042");
    std::set<int> medidas;
    auto ancho = [&](int p) {
        medidas.insert(p);
        QFont f = fuente;
        f.setPixelSize(p);
        return QFontMetrics(f, &dispositivo).horizontalAdvance(texto);
    };
    for (int objetivo : {900, 1417, 2600}) {
        for (int inicial : {40, 150, 333, 1000}) {
            SCOPED_TRACE(std::to_string(objetivo) + " from " + std::to_string(inicial));
            const int esperado = PasoAPaso(inicial, objetivo, ancho);
            medidas.clear();
            EXPECT_EQ(AlturaAjustada(inicial, objetivo, ancho, esperado), esperado);
            EXPECT_LE(medidas.size(), 2u);
            EXPECT_TRUE(medidas.count(esperado));
        }
    }
}

TEST(AlturaAjustada, CasosLimite) {
    auto nada = [](int) { return 0; };
    EXPECT_EQ(AlturaAjustada(333, 0, nada), 333); // an empty text stays as it is
    auto lineal = [](int p) { return 3 * p; };
    EXPECT_EQ(AlturaAjustada(333, 999, lineal), 333);  // exactly the target
    EXPECT_EQ(AlturaAjustada(333, 1000, lineal), 334); // one step above
    EXPECT_EQ(AlturaAjustada(400, 1000, lineal), 334); // from above: the same
    EXPECT_EQ(AlturaAjustada(50, 1, lineal), 1);       // the smallest height
    EXPECT_EQ(AlturaAjustada(50, 1 << 30, lineal), 16384);
}

} // namespace
