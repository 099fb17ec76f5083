// Pixels and millimetres, the rulers and the ruler timer.
#include "app/Controles.h"
#include "print/Detener.h"
#include "support/VentanaPrueba.h"

#include <QGuiApplication>
#include <QTimer>

namespace {

// Each test works on a fresh window from PruebaVentana, whose screen is 1920 pixels over 527 mm, a
// ratio of about 3.64 pixels to a millimetre.
class Reglas : public PruebaVentana {
protected:
    // The sheet given a size directly, as reading the paper does.
    void HojaDe(int ancho, int alto) {
        ventana().Panel2->resize(ancho, alto);
        // The old ruler images are emptied so that DibujaReglas has none to start from and draws
        // both rulers for the new sheet size.
        ventana().bmpReglaHor = QImage();
        ventana().bmpReglaVert = QImage();
        ventana().DibujaReglas();
    }
    // Tick marks are this silver and the rest of a ruler is white.
    static bool EsPlata(const QImage& img, int x, int y) {
        return img.pixelColor(x, y) == QColor(192, 192, 192);
    }
    static bool EsBlanco(const QImage& img, int x, int y) {
        return img.pixelColor(x, y) == QColor(Qt::white);
    }
};

TEST_F(Reglas, ConversionesDeUnaPantallaDe1920PxEn527Mm) {
    auto& v = ventana();
    EXPECT_EQ(v.escalaPxX, 1920);
    EXPECT_EQ(v.escalaMmX, 527);
    EXPECT_EQ(v.escalaPxY, 1920); // one ratio, the horizontal one, for both axes
    EXPECT_EQ(v.escalaMmY, 527);
    // 210 × 1920 / 527 = 765.08, rounded to 765; 1 mm gives 3.64, rounded up to 4, so the result
    // is rounded, not truncated.
    EXPECT_EQ(v.MmAPxX(210), 765);
    EXPECT_EQ(v.MmAPxY(297), 1082);
    // 765 × 527 / 1920 is exactly 209.9765625, with no rounding on the way back to millimetres.
    EXPECT_DOUBLE_EQ(v.PxAMmX(765), 209.9765625);
    EXPECT_DOUBLE_EQ(v.PxAMmY(765), 209.9765625);
    EXPECT_EQ(v.MmAPxX(10), 36);
    EXPECT_EQ(v.MmAPxX(1), 4);
    EXPECT_EQ(v.MmAPxX(209), 761);
}

// A pixel is less than a millimetre wide, so each pixel turned into exact millimetres and back
// lands on the same pixel, negatives included.
TEST_F(Reglas, PixelesIdaYVueltaSeConservan) {
    auto& v = ventana();
    for (int p = -3000; p <= 5000; ++p) {
        ASSERT_EQ(v.MmAPxX(v.PxAMmX(p)), p) << p;
        ASSERT_EQ(v.MmAPxY(v.PxAMmY(p)), p) << p;
    }
}

TEST_F(Reglas, MediosSeRedondeanLejosDeCero) {
    auto& v = ventana();
    // With 5 pixels to 2 mm, a millimetre is 2.5 px: 1 mm gives 2.5, rounded to 3; 0.2 mm gives
    // 0.5, rounded to 1; 0.19 mm gives 0.475, rounded to 0; 3 mm gives 7.5, rounded to 8.
    v.escalaPxX = v.escalaPxY = 5;
    v.escalaMmX = v.escalaMmY = 2;
    const struct {
        double mm;
        int px;
    } casos[] = {{1, 3}, {-1, -3}, {0.2, 1}, {-0.2, -1}, {0.19, 0}, {-0.19, 0}, {3, 8}, {-3, -8}};
    for (const auto& c : casos) {
        EXPECT_EQ(v.MmAPxX(c.mm), c.px) << c.mm;
        EXPECT_EQ(v.MmAPxY(c.mm), c.px) << c.mm;
    }
}

TEST_F(Reglas, ReglaHorizontalDeUnA4) {
    HojaDe(765, 1082);
    const auto& v = ventana();
    // The horizontal ruler is one pixel wider than the 765-pixel sheet.
    EXPECT_EQ(v.ReglaHor->width(), 766);
    EXPECT_EQ(v.ReglaHor->height(), 15);
    EXPECT_EQ(v.ReglaHor->x(), v.Panel2->x());
    EXPECT_EQ(v.ReglaHor->y(), 0);
    const QImage& img = v.bmpReglaHor;
    ASSERT_EQ(img.size(), QSize(766, 15));

    // Long ticks every 10 mm from pixel 3, middle every 5 mm from 8, short from 12;
    // all of them reach the bottom edge.
    const struct {
        int mm, inicio;
    } marcas[] = {{0, 3}, {1, 12}, {5, 8}, {10, 3}, {15, 8}, {100, 3}, {205, 8}, {209, 12}};
    for (const auto& m : marcas) {
        const int x = v.MmAPxX(m.mm);
        EXPECT_TRUE(EsBlanco(img, x, m.inicio - 1)) << m.mm;
        EXPECT_TRUE(EsPlata(img, x, m.inicio)) << m.mm;
        EXPECT_TRUE(EsPlata(img, x, 14)) << m.mm;
    }
    EXPECT_EQ(v.MmAPxX(209), 761);
    // No tick at the sheet's far edge (210 mm, pixel 765).
    for (int y = 0; y < 15; ++y)
        EXPECT_TRUE(EsBlanco(img, 765, y));
    // Between two ticks the ruler stays white.
    for (int y = 0; y < 15; ++y)
        EXPECT_TRUE(EsBlanco(img, 2, y));
}

TEST_F(Reglas, ReglaVerticalDeUnA4) {
    HojaDe(765, 1082);
    const auto& v = ventana();
    EXPECT_EQ(v.ReglaVert->height(), 1082); // exactly as high as the sheet
    EXPECT_EQ(v.ReglaVert->width(), 15);
    EXPECT_EQ(v.ReglaVert->x(), 0);
    EXPECT_EQ(v.ReglaVert->y(), v.Panel2->y());
    const QImage& img = v.bmpReglaVert;
    ASSERT_EQ(img.size(), QSize(15, 1082));
    // Ticks for 0 to 295 mm: 296.99 mm of ruler, truncated to 296 ticks.
    EXPECT_TRUE(EsPlata(img, 3, 0));
    EXPECT_TRUE(EsBlanco(img, 2, 0));
    // On the vertical ruler the ticks run sideways, starting at column 3, 8 or 12, like the
    // horizontal ticks start at those rows.
    EXPECT_TRUE(EsPlata(img, 8, v.MmAPxY(295)));
    EXPECT_TRUE(EsBlanco(img, 7, v.MmAPxY(295)));
    EXPECT_TRUE(EsPlata(img, 12, v.MmAPxY(294)));
    EXPECT_TRUE(EsBlanco(img, 11, v.MmAPxY(294)));
    EXPECT_TRUE(EsPlata(img, 3, v.MmAPxY(290)));
    EXPECT_TRUE(EsPlata(img, 14, v.MmAPxY(290)));
    for (int x = 0; x < 15; ++x)
        EXPECT_TRUE(EsBlanco(img, x, v.MmAPxY(296))) << x;
}

TEST_F(Reglas, UnaReglaDeMenosDeUnMilimetroNoTieneMarcas) {
    // A 2-pixel sheet is about 0.55 mm, so even the 0 mm tick is not drawn on the 3-pixel ruler.
    HojaDe(2, 2);
    const QImage& img = ventana().bmpReglaHor;
    ASSERT_EQ(img.size(), QSize(3, 15));
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 15; ++y)
            EXPECT_TRUE(EsBlanco(img, x, y));
}

TEST_F(Reglas, ElTemporizadorSeDetieneConDetener) {
    auto& v = ventana();
    EXPECT_TRUE(v.TimerReglas->isActive());
    EXPECT_EQ(v.TimerReglas->interval(), 500);
    v.TimerReglasTimer();
    EXPECT_TRUE(v.TimerReglas->isActive());
    // Once FijaDetener(1) is set, the next tick stops the ruler timer instead of keeping it
    // running.
    FijaDetener(1);
    v.TimerReglasTimer();
    EXPECT_FALSE(v.TimerReglas->isActive());
    // A busy state ends by running the timer again, whatever its state before.
    { CursorOcupado ocupado; }
    EXPECT_TRUE(v.TimerReglas->isActive());
}

TEST_F(Reglas, CursorOcupadoDetieneLasReglasYMuestraElRelojDeArena) {
    auto& v = ventana();
    {
        // While a CursorOcupado exists, the rulers are stopped and the wait cursor is shown; when
        // it goes, both are undone.
        CursorOcupado ocupado;
        EXPECT_FALSE(v.TimerReglas->isActive());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_TRUE(v.TimerReglas->isActive());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Reglas, CursorOcupadoSeRestauraAunqueSalteUnError) {
    auto& v = ventana();
    try {
        // The destructor also runs while the exception unwinds the stack, so the rulers restart
        // and the cursor is restored.
        CursorOcupado ocupado;
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(v.TimerReglas->isActive());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
