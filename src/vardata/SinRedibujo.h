#pragma once
// Redrawing of a widget suspended while this guard lives; on leaving (also
// when an error passes) it is restored and the widget repainted.
#include <QWidget>

class SinRedibujo {
public:
    explicit SinRedibujo(QWidget* w) : widget(w), antes(w->updatesEnabled()) {
        widget->setUpdatesEnabled(false);
    }
    ~SinRedibujo() {
        widget->setUpdatesEnabled(antes);
        widget->update();
    }
    SinRedibujo(const SinRedibujo&) = delete;
    SinRedibujo& operator=(const SinRedibujo&) = delete;

private:
    QWidget* widget;
    bool antes;
};
