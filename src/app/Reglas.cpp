// Screen pixels and millimetres, the two rulers and the mouse wheel.
#include "app/Controles.h"
#include "app/Main.h"
#include "print/Detener.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>

double TFFolimatic::PxAMmX(int px) const {
    return static_cast<double>(escalaMmX) * px / escalaPxX;
}

double TFFolimatic::PxAMmY(int px) const {
    return static_cast<double>(escalaMmY) * px / escalaPxY;
}

// std::round rounds halves away from zero.
int TFFolimatic::MmAPxX(double mm) const {
    return static_cast<int>(std::round(static_cast<double>(escalaPxX) * mm / escalaMmX));
}

int TFFolimatic::MmAPxY(double mm) const {
    return static_cast<int>(std::round(static_cast<double>(escalaPxY) * mm / escalaMmY));
}

namespace {
// A ruler picture keeps what it held when it changes size; new parts are white.
void CambiaTamano(QImage& imagen, QSize tamano) {
    if (imagen.size() == tamano)
        return;
    QImage nueva(tamano, QImage::Format_RGB32);
    nueva.fill(Qt::white);
    if (!imagen.isNull()) {
        QPainter p(&nueva);
        p.drawImage(0, 0, imagen);
    }
    imagen = nueva;
}

// Tick start: long for every 10 mm, middle for every 5 mm, short otherwise.
int InicioMarca(int mm) {
    return mm % 10 == 0 ? 3 : (mm % 5 == 0 ? 8 : 12);
}
} // namespace

void TFFolimatic::DibujaReglas() {
    AjustaHoja();
    DibujaReglaHor();
    DibujaReglaVert();
}

void TFFolimatic::DibujaReglaHor() {
    ReglaHor->setGeometry(Panel2->x(), 0, Panel2->width() + 1, ReglaHor->height());
    CambiaTamano(bmpReglaHor, ReglaHor->size());
    if (bmpReglaHor.isNull())
        return;
    QPainter p(&bmpReglaHor);
    p.setPen(QPen(QColor(192, 192, 192), 1));
    const int n = static_cast<int>(PxAMmX(ReglaHor->width()));
    const int alto = bmpReglaHor.height();
    for (int i = 0; i < n; ++i) {
        const int x = MmAPxX(i);
        // A line from the tick's start down to the bottom edge (last pixel excluded).
        p.drawLine(x, InicioMarca(i), x, alto - 1);
    }
    ReglaHor->update();
}

void TFFolimatic::DibujaReglaVert() {
    ReglaVert->setGeometry(0, Panel2->y(), ReglaVert->width(), Panel2->height());
    CambiaTamano(bmpReglaVert, ReglaVert->size());
    if (bmpReglaVert.isNull())
        return;
    QPainter p(&bmpReglaVert);
    p.setPen(QPen(QColor(192, 192, 192), 1));
    const int n = static_cast<int>(PxAMmY(ReglaVert->height()));
    const int ancho = bmpReglaVert.width();
    for (int i = 0; i < n; ++i) {
        const int y = MmAPxY(i);
        p.drawLine(InicioMarca(i), y, ancho - 1, y);
    }
    ReglaVert->update();
}

void TFFolimatic::AjustaHoja() {
    // The scrolled area reaches past the sheet by the sheet's own offsets.
    HojaScroll->resize(2 * Panel2->x() + Panel2->width(), 2 * Panel2->y() + Panel2->height());
}

void TFFolimatic::TimerReglasTimer() {
    if (DetenerActivo()) {
        TimerReglas->stop();
        return;
    }
    ReglaHor->update();
    ReglaVert->update();
}

void TFFolimatic::ScrollBox1MouseWheel(int, QPoint, bool&) {
    ReglaVert->update();
}

namespace {
// The wheel is taken only while the pointer (screen coordinates) lies strictly
// inside the sheet area: right of the scroll box's left edge plus 3, below the
// sheet's top plus 15, measured from the window's frame.
bool PunteroEnLaHoja(const TFFolimatic& v, QPoint pos) {
    const QRect marco = v.frameGeometry();
    const int L = marco.left(), T = marco.top();
    const int izquierdaScroll = v.ScrollBox1->mapTo(&v, QPoint(0, 0)).x();
    const int arribaHoja = v.Panel2->mapTo(v.ScrollBox1, QPoint(0, 0)).y();
    return pos.x() > L + izquierdaScroll + 3 &&
           pos.x() < L + izquierdaScroll + v.ScrollBox1->width() + 3 &&
           pos.y() > T + arribaHoja + 15 && pos.y() < T + marco.height();
}

// A mouse wheel notch, in eighths of a degree.
constexpr int Muesca = 120;

// Adds a delta to what is kept of the earlier ones and takes the whole notches
// out: positive notches turn away from the user (up, or left sideways). A
// turn the other way starts again from nothing.
int MuescasCompletas(int& acumulado, int delta) {
    if (delta == 0)
        return 0;
    if ((acumulado > 0) != (delta > 0))
        acumulado = 0;
    acumulado += delta;
    const int muescas = acumulado / Muesca; // whole notches, toward zero
    acumulado -= muescas * Muesca;
    return muescas;
}

// One notch on a scroll bar: the system's lines per notch, one step each.
void DesplazaMuesca(QScrollBar* barra, bool haciaAtras) {
    const int lineas = QApplication::wheelScrollLines();
    for (int i = 0; i < lineas; ++i)
        barra->triggerAction(haciaAtras ? QAbstractSlider::SliderSingleStepAdd
                                        : QAbstractSlider::SliderSingleStepSub);
}
} // namespace

void TFFolimatic::FormMouseWheel(int wheelDelta, QPoint pos, bool& handled) {
    if (!PunteroEnLaHoja(*this, pos))
        return;
    QScrollBar* barra = ScrollBox1->verticalScrollBar();
    DesplazaMuesca(barra, wheelDelta <= 0); // towards the user: down
    if (barra->value() == 0)
        DibujaReglaHor();
    handled = true;
}

void TFFolimatic::RuedaHoja(const QWheelEvent* evento, bool& handled) {
    const QPoint pos = evento->globalPosition().toPoint();
    if (!PunteroEnLaHoja(*this, pos))
        return;
    QScrollBar* vertical = ScrollBox1->verticalScrollBar();
    QScrollBar* horizontal = ScrollBox1->horizontalScrollBar();

    // A touchpad in the middle of a gesture gives the pixels to move by.
    const QPoint pixeles = evento->pixelDelta();
    if (!pixeles.isNull() && evento->phase() != Qt::NoScrollPhase) {
        horizontal->setValue(horizontal->value() - pixeles.x());
        vertical->setValue(vertical->value() - pixeles.y());
        if (pixeles.y() != 0 && vertical->value() == 0)
            DibujaReglaHor();
        handled = true;
        return;
    }

    // Sideways (a tilt wheel, a sideways swipe): whole notches scroll the
    // sheet left or right by the same number of steps.
    const QPoint angulo = evento->angleDelta();
    const int lateral = MuescasCompletas(ruedaAcumulada.rx(), angulo.x());
    for (int i = 0; i < std::abs(lateral); ++i)
        DesplazaMuesca(horizontal, lateral < 0);

    // Up and down: each whole notch runs the form's wheel rule once.
    const int muescas = MuescasCompletas(ruedaAcumulada.ry(), angulo.y());
    for (int i = 0; i < std::abs(muescas); ++i)
        FormMouseWheel(muescas > 0 ? Muesca : -Muesca, pos, handled);
    handled = true;
}
