// The mouse wheel scrolls the sheet only over the sheet area.
#include "support/VentanaPrueba.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <vector>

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

// One event as a device sends it to the sheet.
struct Giro {
    QPoint angulo;  // angleDelta: eighths of a degree, 120 a notch
    QPoint pixeles; // pixelDelta, for touchpads that give one
    Qt::ScrollPhase fase = Qt::NoScrollPhase;
};

struct CasoRueda {
    const char* nombre;
    std::vector<Giro> giros;
    // Expected scroll positions, in notches (lines per notch × the bar's step)
    // plus plain pixels.
    int muescasDerecha;
    int muescasAbajo;
    int pixelesDerecha = 0;
    int pixelesAbajo = 0;
};

void PrintTo(const CasoRueda& c, std::ostream* os) {
    *os << c.nombre;
}

class RuedaEventos : public Rueda, public ::testing::WithParamInterface<CasoRueda> {
protected:
    void SetUp() override {
        Rueda::SetUp();
        auto& v = ventana();
        // A sheet wider than the view, so that it also scrolls sideways.
        v.Panel2->resize(2000, 1082);
        v.DibujaReglas();
        QApplication::processEvents();
        ASSERT_GT(v.ScrollBox1->horizontalScrollBar()->maximum(), 1000);
        v.ScrollBox1->horizontalScrollBar()->setValue(0);
        barra->setValue(0);
    }
    // Sends the event to the sheet's view, with the pointer over the sheet.
    bool Envia(const Giro& g) {
        auto& v = ventana();
        const QPoint global(L + izq + 100, T + arriba + 100);
        QWidget* vista = v.ScrollBox1->viewport();
        QWheelEvent e(QPointF(vista->mapFromGlobal(global)), QPointF(global), g.pixeles, g.angulo,
                      Qt::NoButton, Qt::NoModifier, g.fase, false);
        QApplication::sendEvent(vista, &e);
        return e.isAccepted();
    }
};

TEST_P(RuedaEventos, DesplazaLoQueElDispositivoPide) {
    const CasoRueda& c = GetParam();
    auto& v = ventana();
    QScrollBar* lateral = v.ScrollBox1->horizontalScrollBar();
    for (const Giro& g : c.giros)
        EXPECT_TRUE(Envia(g));
    const int lineas = QApplication::wheelScrollLines();
    EXPECT_EQ(lateral->value(),
              c.muescasDerecha * lineas * lateral->singleStep() + c.pixelesDerecha);
    EXPECT_EQ(barra->value(), c.muescasAbajo * lineas * barra->singleStep() + c.pixelesAbajo);
}

INSTANTIATE_TEST_SUITE_P(
    Rueda, RuedaEventos,
    ::testing::Values(
        CasoRueda{"MuescaAbajo", {{{0, -120}, {}}}, 0, 1},
        CasoRueda{"MuescaAbajoYArriba", {{{0, -120}, {}}, {{0, -120}, {}}, {{0, 120}, {}}}, 0, 1},
        CasoRueda{"DosMuescasEnUnEvento", {{{0, -240}, {}}}, 0, 2},
        // Sideways: a tilt wheel or a sideways swipe does not move the sheet down.
        CasoRueda{"HaciaLaDerecha", {{{-120, 0}, {}}}, 1, 0},
        CasoRueda{"DerechaEIzquierda", {{{-120, 0}, {}}, {{-120, 0}, {}}, {{120, 0}, {}}}, 1, 0},
        // Small steps add up to one notch; what is left waits for the next.
        CasoRueda{"PasosPequenosHacenUnaMuesca",
                  {{{0, -30}, {}}, {{0, -30}, {}}, {{0, -30}, {}}, {{0, -30}, {}}, {{0, -30}, {}}},
                  0,
                  1},
        CasoRueda{"PasosPorDebajoDeUnaMuescaNoDesplazan", {{{0, -40}, {}}, {{0, -40}, {}}}, 0, 0},
        // Turning back starts again: 90 down then 60 up is no notch either way.
        CasoRueda{
            "CambioDeSentidoEmpiezaDeNuevo", {{{0, -90}, {}}, {{0, 60}, {}}, {{0, -60}, {}}}, 0, 0},
        CasoRueda{"PasosLateralesPequenos", {{{-60, 0}, {}}, {{-60, 0}, {}}, {{-60, 0}, {}}}, 1, 0},
        // A touchpad gesture that reports pixels moves by those pixels.
        CasoRueda{
            "PixelesDelPanelTactil",
            {{{-24, -48}, {-20, -37}, Qt::ScrollBegin}, {{0, -24}, {0, -5}, Qt::ScrollUpdate}},
            0,
            0,
            20,
            42}),
    [](const ::testing::TestParamInfo<CasoRueda>& i) { return std::string(i.param.nombre); });

TEST_F(Rueda, FueraDeLaHojaElEventoNoSeAtiendeNiAcumula) {
    auto& v = ventana();
    const QPoint fuera(L + izq + 3, T + arriba + 100);
    for (int i = 0; i < 4; ++i) {
        QWheelEvent e(QPointF(10, 10), QPointF(fuera), QPoint(), QPoint(0, -60), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        bool handled = false;
        v.RuedaHoja(&e, handled);
        EXPECT_FALSE(handled);
    }
    EXPECT_EQ(barra->value(), 0);
    // Half a notch inside after the events outside: still no scrolling.
    QWheelEvent e(QPointF(10, 10), QPointF(L + izq + 100, T + arriba + 100), QPoint(),
                  QPoint(0, -60), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    bool handled = false;
    v.RuedaHoja(&e, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(barra->value(), 0);
}

} // namespace
