// Screen pixels and millimetres, the two rulers and the mouse wheel.
#include "app/Controles.h"
#include "app/Main.h"
#include "print/Detener.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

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

void TFFolimatic::FormMouseWheel(int wheelDelta, QPoint pos, bool& handled) {
    const QRect marco = frameGeometry();
    const int L = marco.left(), T = marco.top();
    const int izquierdaScroll = ScrollBox1->mapTo(this, QPoint(0, 0)).x();
    const int arribaHoja = Panel2->mapTo(ScrollBox1, QPoint(0, 0)).y();
    if (!(pos.x() > L + izquierdaScroll + 3 &&
          pos.x() < L + izquierdaScroll + ScrollBox1->width() + 3))
        return;
    if (!(pos.y() > T + arribaHoja + 15 && pos.y() < T + marco.height()))
        return;

    QScrollBar* barra = ScrollBox1->verticalScrollBar();
    const int lineas = QApplication::wheelScrollLines();
    for (int i = 0; i < lineas; ++i)
        barra->triggerAction(wheelDelta <= 0 ? QAbstractSlider::SliderSingleStepAdd
                                             : QAbstractSlider::SliderSingleStepSub);
    if (barra->value() == 0)
        DibujaReglaHor();
    handled = true;
}
