/*
 * Builds the sheet's eight 7 x 7 resize handles, gives them a bitmap whose bottom-left pixel
 * colour is masked out, and places them around a rectangle. The constructor creates each handle
 * hidden as a child of the owner. Muestra then moves, paints, shows and raises each handle. Each
 * handle passes its mouse press, move and release to FFolimatic when that pointer is set.
 */
#include "app/Pirulos.h"

#include "app/Main.h"

#include <QBitmap>
#include <QImage>
#include <QMouseEvent>

namespace {
struct DatosHandle {
    int tag;
    Qt::CursorShape cursor;
};
// Top-left, top, top-right, left, bottom-left, bottom, bottom-right, right.
constexpr std::array<DatosHandle, 8> datos{{
    {10, Qt::SizeFDiagCursor},
    {11, Qt::SizeVerCursor},
    {12, Qt::SizeBDiagCursor},
    {13, Qt::SizeHorCursor},
    {14, Qt::SizeBDiagCursor},
    {15, Qt::SizeVerCursor},
    {16, Qt::SizeFDiagCursor},
    {17, Qt::SizeHorCursor},
}};
} // namespace

Pirulos::Pirulos(QWidget* owner_) : owner(owner_) {
    QImage imagen(QStringLiteral(":/Pirulito.bmp"));
    // If the resource fails to load, bitmap stays empty and the handles still appear, with no
    // picture.
    if (!imagen.isNull()) {
        bitmap = QPixmap::fromImage(imagen);
        // Transparent colour: the bottom-left pixel's, so the white corners do not show.
        const QColor transparente = imagen.pixelColor(0, imagen.height() - 1);
        bitmap.setMask(
            QBitmap::fromImage(imagen.createMaskFromColor(transparente.rgb(), Qt::MaskInColor)));
    }
    // handles[i] takes datos[i], so the order of datos must match the order of lugares in Muestra.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        auto* h = new Pirulo(owner);
        h->setCursor(datos[i].cursor);
        h->resize(7, 7);
        h->Tag = datos[i].tag;
        h->setObjectName(QStringLiteral("Pirulo%1").arg(datos[i].tag));
        h->hide();
        handles[i] = h;
    }
}

Pirulos::~Pirulos() {
    // The handles are deleted in the reverse order of their creation.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it)
        delete *it;
}

void Pirulos::Muestra(int L, int T, int W, int H) {
    // Integer division: W = 51 gives medioW = 25.
    const int medioW = W / 2, medioH = H / 2;
    // The -3 centres each 7-pixel handle on its point. With L = 100 and W = 50, the top-right
    // handle starts at x = 147 and covers 147 to 153, centred on 150.
    const std::array<QPoint, 8> lugares{{
        {L - 3, T - 3},
        {L + medioW - 3, T - 3},
        {L + W - 3, T - 3},
        {L - 3, T + medioH - 3},
        {L - 3, T + H - 3},
        {L + medioW - 3, T + H - 3},
        {L + W - 3, T + H - 3},
        {L + W - 3, T + medioH - 3},
    }};
    for (std::size_t i = 0; i < handles.size(); ++i) {
        handles[i]->move(lugares[i]);
        handles[i]->setPixmap(bitmap);
        handles[i]->setVisible(true);
        // raise stacks each handle above its sibling widgets, such as the label it surrounds.
        handles[i]->raise();
    }
    for (auto* h : handles)
        h->setVisible(true);
}

void Pirulos::SetVisible(bool visible) {
    for (auto* h : handles)
        h->setVisible(visible);
}

void Pirulos::Oculta() {
    for (auto* h : handles)
        h->hide();
}

void Pirulos::SetParent(QWidget* padre) {
    for (auto* h : handles)
        h->setParent(padre);
}

void Pirulo::mousePressEvent(QMouseEvent* evento) {
    if (FFolimatic)
        FFolimatic->PiruloMouseDown(this, evento->globalPosition().toPoint());
}

void Pirulo::mouseMoveEvent(QMouseEvent* evento) {
    if (FFolimatic)
        FFolimatic->PiruloMouseMove(this, evento->buttons(), evento->globalPosition().toPoint());
}

void Pirulo::mouseReleaseEvent(QMouseEvent*) {
    if (FFolimatic)
        FFolimatic->PiruloMouseUp(this);
}
