#pragma once
// The one set of eight resize handles of the sheet, shown around the selected
// picture label. Each handle is 7 x 7 pixels, centred on a corner or on the
// middle of a side; its tag tells which edges it moves.
#include <QLabel>
#include <QPixmap>
#include <array>

class Pirulo : public QLabel {
    Q_OBJECT
public:
    explicit Pirulo(QWidget* padre) : QLabel(padre) {}
    int Tag = 0;

protected:
    // The mouse goes to the main window's handle drag.
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
};

class Pirulos {
public:
    explicit Pirulos(QWidget* owner);
    ~Pirulos();
    Pirulos(const Pirulos&) = delete;
    Pirulos& operator=(const Pirulos&) = delete;

    void Muestra(int left, int top, int width, int height);
    void SetVisible(bool visible);
    void Oculta();
    void SetParent(QWidget* padre);

    QWidget* owner;
    QPixmap bitmap;
    std::array<Pirulo*, 8> handles{};
};
