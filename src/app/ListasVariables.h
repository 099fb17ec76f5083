#pragma once
// The item lists of the variable labels in the property box: texts, picture
// paths and QR texts. Each list tells the main window of presses, moves,
// clicks (by the mouse or by a key that moves the selection) and
// double-clicks; the picture and QR lists draw their own items.
#include <QListWidget>
#include <QStyledItemDelegate>

class ListaItems : public QListWidget {
    Q_OBJECT
public:
    explicit ListaItems(QWidget* padre = nullptr);

signals:
    // A key moved the selection to another item.
    void seleccionConTeclado();
    // A double-click of the left button anywhere in the list, items or not.
    void dobleClic();

protected:
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool viewportEvent(QEvent* evento) override;
};

// The items of the picture and QR lists, 15 pixels high: the text two pixels
// from the left on the list's colour, or on the selection colour in the
// selection's text colour. With `marcaErrores` an item whose picture failed
// is written in red unless it is selected. While a print run is being
// stopped no item is drawn.
class DelegadoItems : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kAltoItem = 15;

    DelegadoItems(bool marcaErrores, QObject* padre);
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcion,
               const QModelIndex& indice) const override;
    QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override;

private:
    bool marcaErrores_;
};
