#pragma once
// Small controls of the main window: a paint box that draws through a
// callback, and the dash-dot-dot frame of the printable area.
#include <QString>
#include <QWidget>
#include <functional>

// A control's hint: shown as its tool tip and in the status bar.
void PonHint(QWidget* w, const QString& hint);

class CajaPintura : public QWidget {
    Q_OBJECT
public:
    explicit CajaPintura(QWidget* padre) : QWidget(padre) {}
    std::function<void(QPainter&)> alPintar;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The printable area on the sheet: a grey dash-dot-dot rectangle, no fill,
// transparent for the mouse.
class MarcoImprimible : public QWidget {
    Q_OBJECT
public:
    explicit MarcoImprimible(QWidget* padre);

protected:
    void paintEvent(QPaintEvent*) override;
};
