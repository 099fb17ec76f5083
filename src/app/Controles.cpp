/*
 * Paints a box through an optional callback and the printable-area outline, and gives a control
 * one hint for its tool tip and status bar.
 */
#include "app/Controles.h"

#include <QPainter>

void CajaPintura::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (alPintar)
        alPintar(p);
}

MarcoImprimible::MarcoImprimible(QWidget* padre) : QWidget(padre) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void MarcoImprimible::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPen pluma(Qt::gray);
    pluma.setStyle(Qt::DashDotDotLine);
    pluma.setWidth(1);
    p.setPen(pluma);
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the right and bottom lines of the pen stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PonHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}
