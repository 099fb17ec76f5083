// The eight resize handles around a picture label.
#include "app/Pirulos.h"
#include "support/VentanaPrueba.h"

#include <QBitmap>

namespace {

// Adds nothing to PruebaVentana: each test reaches the handles through the window that
// PruebaVentana builds, where they sit on Panel2.
class Manijas : public PruebaVentana {};

TEST_F(Manijas, LugaresEtiquetasYCursores) {
    Pirulos& p = *ventana().pirulos;
    // Each handle is 7 × 7 and sits 3 pixels back from its point. With x = 100 and w = 30, the
    // columns are 97, 100 + 15 − 3 = 112 and 127. With y = 50 and h = 20, the rows are 47, 57 and
    // 67.
    p.Muestra(100, 50, 30, 20);
    // The table follows the order of handles[]: top-left, top, top-right, left, bottom-left,
    // bottom, bottom-right, right. They are tagged 10 to 17 in that order.
    const struct {
        int tag;
        QPoint lugar;
        Qt::CursorShape cursor;
    } esperado[] = {
        {10, {97, 47}, Qt::SizeFDiagCursor},  {11, {112, 47}, Qt::SizeVerCursor},
        {12, {127, 47}, Qt::SizeBDiagCursor}, {13, {97, 57}, Qt::SizeHorCursor},
        {14, {97, 67}, Qt::SizeBDiagCursor},  {15, {112, 67}, Qt::SizeVerCursor},
        {16, {127, 67}, Qt::SizeFDiagCursor}, {17, {127, 57}, Qt::SizeHorCursor},
    };
    for (std::size_t i = 0; i < 8; ++i) {
        const Pirulo* h = p.handles[i];
        EXPECT_EQ(h->Tag, esperado[i].tag);
        EXPECT_EQ(h->pos(), esperado[i].lugar) << i;
        EXPECT_EQ(h->size(), QSize(7, 7));
        EXPECT_EQ(h->cursor().shape(), esperado[i].cursor);
        EXPECT_TRUE(h->isVisible());
        EXPECT_EQ(h->parentWidget(), ventana().Panel2);
    }
    // The bottom-left handle stands in the column of the top-left and left ones.
    EXPECT_EQ(p.handles[4]->x(), p.handles[0]->x());
    EXPECT_EQ(p.handles[4]->x(), p.handles[3]->x());
}

TEST_F(Manijas, MitadesRedondeadasHaciaCero) {
    Pirulos& p = *ventana().pirulos;
    // Halves are integer divisions. Width 7 puts the top handle at 0 + 3 − 3 = 0, and height 5
    // puts the left handle at 0 + 2 − 3 = −1.
    p.Muestra(0, 0, 7, 5);
    EXPECT_EQ(p.handles[1]->pos(), QPoint(0, -3));  // 7/2 = 3
    EXPECT_EQ(p.handles[3]->pos(), QPoint(-3, -1)); // 5/2 = 2
}

TEST_F(Manijas, OcultarYMostrar) {
    Pirulos& p = *ventana().pirulos;
    p.Muestra(10, 10, 40, 40);
    p.SetVisible(false);
    for (auto* h : p.handles)
        EXPECT_FALSE(h->isVisible());
    // The handles are shown again first, so Oculta is checked on visible handles rather than on
    // ones that SetVisible already hid.
    p.Muestra(10, 10, 40, 40);
    p.Oculta();
    for (auto* h : p.handles)
        EXPECT_FALSE(h->isVisible());
}

TEST_F(Manijas, ElPirulitoEsUnPuntoAzulDeEsquinasTransparentes) {
    // The picture is read from the resource, and its mask from the pixmap that Pirulos keeps in
    // bitmap.
    const QImage img(QStringLiteral(":/Pirulito.bmp"));
    ASSERT_EQ(img.size(), QSize(7, 7));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white));
    const QColor centro = img.pixelColor(3, 3);
    EXPECT_GT(centro.blue(), 150);
    EXPECT_LT(centro.red(), 100);
    const QPixmap& pm = ventana().pirulos->bitmap;
    const QImage mascara = pm.mask().toImage();
    ASSERT_FALSE(mascara.isNull());
    // Corners are cut away by the mask, the centre is kept.
    EXPECT_NE(mascara.pixelColor(0, 6), mascara.pixelColor(3, 3));
    // Two opposite corners fall on the same side of the mask.
    EXPECT_EQ(mascara.pixelColor(0, 0), mascara.pixelColor(6, 6));
}

} // namespace
