// The mouse wheel scrolls the sheet only over the sheet area.
#include "support/VentanaPrueba.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class Rueda : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        auto& v = ventana();
        v.Panel2->resize(765, 1082);
        v.DibujaReglas();
        QApplication::processEvents();
        barra = v.ScrollBox1->verticalScrollBar();
        ASSERT_GT(barra->maximum(), 100);
        barra->setValue(0);
        const QRect marco = v.frameGeometry();
        L = marco.left();
        T = marco.top();
        izq = v.ScrollBox1->mapTo(&v, QPoint(0, 0)).x();
        arriba = v.Panel2->mapTo(v.ScrollBox1, QPoint(0, 0)).y();
        alto = marco.height();
    }
    QScrollBar* barra = nullptr;
    int L = 0, T = 0, izq = 0, arriba = 0, alto = 0;
};

TEST_F(Rueda, DentroDeLaHojaBajaYSubeLineasPorMuesca) {
    auto& v = ventana();
    const int lineas = QApplication::wheelScrollLines();
    const QPoint dentro(L + izq + 4, T + arriba + 16);
    bool handled = false;
    v.FormMouseWheel(-120, dentro, handled); // towards the user: down
    EXPECT_TRUE(handled);
    EXPECT_EQ(barra->value(), lineas * barra->singleStep());
    handled = false;
    v.FormMouseWheel(120, dentro, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(barra->value(), 0);
}

TEST_F(Rueda, FueraDeLosLimitesNoDesplazaNiSeAtiende) {
    auto& v = ventana();
    const QPoint fuera[] = {
        {L + izq + 3, T + arriba + 100},                         // not right of the left bound
        {L + izq + v.ScrollBox1->width() + 3, T + arriba + 100}, // right bound
        {L + izq + 100, T + arriba + 15},                        // not below the top bound
        {L + izq + 100, T + alto},                               // bottom bound
    };
    for (const QPoint& p : fuera) {
        bool handled = false;
        v.FormMouseWheel(-120, p, handled);
        EXPECT_FALSE(handled) << p.x() << "," << p.y();
        EXPECT_EQ(barra->value(), 0);
    }
}

} // namespace
