// The label object: its kinds, defaults, copies, items and selection looks,
// its text in the four numeral systems, the rotated text and the pictures.
#include "app/Pirulos.h"
#include "model/MyLabel.h"
#include "platform/Excepciones.h"
#include "support/Escaner.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QListWidget>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>

namespace {

// The fixture builds on PruebaVentana, whose ventana() gives the window, its Panel2 and
// label_vector that these labels live in.
class Etiqueta : public PruebaVentana {
protected:
    // Each new label is placed on Panel2 and appended to label_vector, so calls that act on every
    // label, such as DeseleccionaTodas, reach it.
    MyLabel* Nueva(TipoEtiqueta tipo) {
        auto* e = new MyLabel(0, ventana().Panel2, tipo, true);
        ventana().label_vector.push_back(e);
        return e;
    }
    // W and H as the label measures a text with its canvas font.
    static QSize Medida(const MyLabel& e, const QString& texto) {
        const QFont f = FuenteEnPixeles(e.CanvasFont);
        QImage img(1, 1, QImage::Format_RGB32);
        QFontMetrics fm(f, &img);
        int w = fm.horizontalAdvance(texto);
        if (f.italic())
            w += fm.horizontalAdvance(QStringLiteral("i"));
        return {w, fm.height()};
    }
};

// Number labels start as "0000", counting by 1 with four digits padded with '0'. Barcodes are 50 ×
// 15 mm, which the window converts to 182 × 55 pixels. Picture and QR labels start blank at 109 ×
// 109, with a 110 × 110 white picture framed in grey.
TEST_F(Etiqueta, ValoresInicialesPorTipo) {
    auto& v = ventana();
    MyLabel* n = Nueva(etNumero);
    EXPECT_EQ(n->Texto, QStringLiteral("0000"));
    EXPECT_EQ(n->Incremento, 1);
    EXPECT_EQ(n->Digitos, 4);
    EXPECT_EQ(n->CompletarCon, QLatin1Char('0'));
    EXPECT_EQ(n->toolTip(), TextoIdioma(54));
    EXPECT_EQ(n->parentWidget(), v.Panel2);
    EXPECT_EQ(n->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(n->font().pointSize(), 20);

    MyLabel* t = Nueva(etTextoVariable);
    EXPECT_EQ(t->Texto, TextoIdioma(80));
    EXPECT_EQ(t->toolTip(), TextoIdioma(60));

    for (TipoEtiqueta k : {etCode39, etCode128}) {
        MyLabel* b = Nueva(k);
        EXPECT_EQ(b->size(), QSize(v.MmAPxX(50), v.MmAPxY(15))) << k;
        EXPECT_EQ(b->size(), QSize(182, 55));
        EXPECT_EQ(b->Texto, QStringLiteral("0000"));
        EXPECT_EQ(b->ItemActual, QStringLiteral("0000"));
        EXPECT_TRUE(b->Stretch);
        ASSERT_TRUE(b->pBitmap);
        EXPECT_FALSE(b->pBitmap->isNull());
        EXPECT_EQ(b->toolTip(), TextoIdioma(k == etCode39 ? 56 : 57));
    }
    for (TipoEtiqueta k : {etImagenVariable, etQRVariable}) {
        MyLabel* i = Nueva(k);
        EXPECT_EQ(i->size(), QSize(109, 109));
        EXPECT_TRUE(i->imagenEnBlanco);
        EXPECT_TRUE(i->Texto.isEmpty());
        EXPECT_EQ(i->Picture.size(), QSize(110, 110));
        EXPECT_EQ(i->Picture.pixelColor(50, 50), QColor(Qt::white));
        EXPECT_EQ(i->Picture.pixelColor(2, 0), QColor(128, 128, 128)); // the dash-dot frame
        EXPECT_EQ(i->toolTip(), TextoIdioma(k == etImagenVariable ? 61 : 62));
    }
}

// Only etCode128 maps to its own symbology. Every other kind tried, including the out-of-range 99,
// gets the same fallback value.
TEST_F(Etiqueta, SimbologiaZintPorTipo) {
    EXPECT_EQ(SimbologiaZint(etCode128), 20);
    for (int k : {0, 1, 3, 4, 5, 99})
        EXPECT_EQ(SimbologiaZint(k), 8);
}

// With no data, SeleccionaItem returns the default text and leaves the index at 0. With three
// items, any n past the last is clamped to index 2, even 2^64−1.
TEST_F(Etiqueta, SeleccionaItem) {
    MyLabel* e = Nueva(etTextoVariable);
    EXPECT_EQ(e->SeleccionaItem(3), TextoIdioma(80));
    EXPECT_EQ(e->IndiceItem, 0);
    e->vData = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const struct {
        std::uint64_t n;
        const char* item;
        int indice;
    } casos[] = {{0, "a", 0}, {2, "c", 2}, {3, "c", 2}, {5, "c", 2}, {std::uint64_t(-1), "c", 2}};
    for (const auto& c : casos) {
        EXPECT_EQ(e->SeleccionaItem(c.n), QString::fromLatin1(c.item));
        EXPECT_EQ(e->ItemActual, QString::fromLatin1(c.item));
        EXPECT_EQ(e->IndiceItem, c.indice);
    }
}

// A copy is hidden and starts with no frame, no current item and no error texts. It keeps the
// data, index, error indices, prefix, geometry and parent.
TEST_F(Etiqueta, LaCopiaNoLlevaMarcoNiItemNiErroresYEstaOculta) {
    MyLabel* e = Nueva(etTextoVariable);
    e->vData = {QStringLiteral("x"), QStringLiteral("y")};
    e->SeleccionaItem(1);
    e->ItemsConError = {1};
    e->ErroresItems[QStringLiteral("y")] = QStringLiteral("mal");
    e->TextoPrevio = QStringLiteral("N° ");
    e->DibujaMarco();
    ASSERT_EQ(e->MarcoVisible, 1);
    MyLabel copia(*e);
    EXPECT_FALSE(copia.isVisible());
    EXPECT_EQ(copia.MarcoVisible, 0);
    EXPECT_TRUE(copia.ItemActual.isEmpty());
    EXPECT_TRUE(copia.ErroresItems.empty());
    EXPECT_EQ(copia.ItemsConError, std::vector<std::int32_t>{1});
    EXPECT_EQ(copia.vData, e->vData);
    EXPECT_EQ(copia.IndiceItem, 1);
    EXPECT_EQ(copia.TextoPrevio, QStringLiteral("N° "));
    EXPECT_EQ(copia.geometry(), e->geometry());
    EXPECT_EQ(copia.parentWidget(), ventana().Panel2);
}

// Copying a barcode regenerates its bitmap from the text. The size stays 300 × 80, ItemActual
// becomes the text, and the bitmap matches the original pixel for pixel.
TEST_F(Etiqueta, LaCopiaDeUnCodigoDeBarrasLoRegenera) {
    MyLabel* b = Nueva(etCode128);
    b->Texto = QStringLiteral("SN-7");
    b->GeneraCodigoBarras(b->Texto, b->Tipo);
    b->resize(300, 80);
    MyLabel copia(*b);
    EXPECT_EQ(copia.size(), QSize(300, 80));
    EXPECT_EQ(copia.ItemActual, QStringLiteral("SN-7"));
    ASSERT_TRUE(copia.pBitmap && b->pBitmap);
    EXPECT_EQ(*copia.pBitmap, *b->pBitmap);
}

// Drawing the frame twice leaves MarcoVisible at 1, erasing with no frame leaves 0, and a picture
// label never gets a frame.
TEST_F(Etiqueta, MarcoUnaSolaVezYBorrarSinMarcoNoHaceNada) {
    MyLabel* e = Nueva(etNumero);
    e->BorraMarco();
    EXPECT_EQ(e->MarcoVisible, 0);
    e->DibujaMarco();
    e->DibujaMarco();
    EXPECT_EQ(e->MarcoVisible, 1);
    e->BorraMarco();
    EXPECT_EQ(e->MarcoVisible, 0);
    MyLabel* i = Nueva(etImagenVariable);
    i->DibujaMarco();
    EXPECT_EQ(i->MarcoVisible, 0);
}

// Selecting a text label makes it opaque, and deselecting restores transparency and removes its
// frame. For a barcode at (100,50), the first handle sits 3 pixels up and left at (97,47). Drawing
// the frame hides the handles, and DeseleccionaTodas hides them and deselects the text label too.
TEST_F(Etiqueta, AspectoSeleccionado) {
    auto& v = ventana();
    MyLabel* t = Nueva(etNumero);
    t->Selecciona();
    EXPECT_FALSE(t->Transparent);
    t->DibujaMarco();
    t->Deselecciona();
    EXPECT_TRUE(t->Transparent);
    EXPECT_EQ(t->MarcoVisible, 0);

    MyLabel* b = Nueva(etCode39);
    b->move(100, 50);
    b->resize(30, 20);
    b->Selecciona();
    EXPECT_EQ(v.pirulos->handles[0]->pos(), QPoint(97, 47));
    EXPECT_TRUE(v.pirulos->handles[0]->isVisible());
    b->DibujaMarco(); // a barcode hides the handles under its frame
    EXPECT_FALSE(v.pirulos->handles[0]->isVisible());
    b->Selecciona();
    DeseleccionaTodas(v.label_vector);
    EXPECT_FALSE(v.pirulos->handles[0]->isVisible());
    EXPECT_TRUE(t->Transparent);
}

// The bottom-left pixel of the grabbed label is taken to be free of text.
TEST_F(Etiqueta, UnaEtiquetaDeTextoTransparenteDejaVerLaHoja) {
    MyLabel* t = Nueva(etNumero);
    t->Transparent = true;
    const QImage vista = t->grab().toImage();
    // Where there is no text the white sheet shows, not the label colour.
    EXPECT_EQ(vista.pixelColor(0, vista.height() - 1), QColor(Qt::white));
    t->Transparent = false;
    EXPECT_EQ(t->grab().toImage().pixelColor(0, vista.height() - 1), ColorEtiqueta);
}

// CargaItems copies the list rows into vData. A text label's text becomes the prefix plus the
// first row, or the prefix plus the default text for an empty list. A picture label's picture
// stays untouched. LlenaListaItems then adds nothing for the text label and both rows for the
// picture label.
TEST_F(Etiqueta, CargaItems) {
    QListWidget lista;
    lista.addItems({QStringLiteral("uno"), QStringLiteral("dos")});
    MyLabel* t = Nueva(etTextoVariable);
    t->TextoPrevio = QStringLiteral("<");
    t->CargaItems(&lista);
    EXPECT_EQ(t->vData.size(), 2u);
    EXPECT_EQ(t->Texto, QStringLiteral("<uno"));
    QListWidget vacia;
    t->CargaItems(&vacia);
    EXPECT_EQ(t->Texto, QStringLiteral("<") + TextoIdioma(80));

    MyLabel* i = Nueva(etImagenVariable);
    const QImage antes = i->Picture;
    i->CargaItems(&lista);
    EXPECT_EQ(i->vData.size(), 2u);
    EXPECT_EQ(i->Picture, antes);

    QListWidget destino;
    LlenaListaItems(&destino, t);
    EXPECT_EQ(destino.count(), 0);
    LlenaListaItems(&destino, i);
    ASSERT_EQ(destino.count(), 2);
    EXPECT_EQ(destino.item(1)->text(), QStringLiteral("dos"));
}

// ---------------------------------------------------------------------------
// Text

TEST_F(Etiqueta, GeneraTextoArabigo) {
    MyLabel* e = Nueva(etNumero);
    // Padding goes to the left up to Digitos characters, counting the minus sign, so -5 with 4
    // digits gives "00-5". A longer number is never cut, and Digitos of zero or below means no
    // padding, so INT64_MIN prints in full.
    const struct {
        std::int64_t valor;
        int digitos;
        char relleno;
        const char* texto;
    } casos[] = {
        {7, 4, '0', "0007"},    {12345, 4, '0', "12345"},
        {-5, 4, '0', "00-5"},   {0, 4, '0', "0000"},
        {7, 4, ' ', "   7"},    {7, 0, '0', "7"},
        {7, -3, '0', "7"},      {-12, 2, '*', "-12"},
        {42, 6, '#', "####42"}, {INT64_MIN, 4, '0', "-9223372036854775808"},
    };
    for (const auto& c : casos) {
        e->Digitos = c.digitos;
        e->CompletarCon = QLatin1Char(c.relleno);
        EXPECT_EQ(e->GeneraTexto(c.valor), QString::fromLatin1(c.texto)) << c.valor;
        EXPECT_EQ(e->Texto, QString::fromLatin1(c.texto));
    }
    e->TextoPrevio = QStringLiteral("N° ");
    e->TextoSig = QStringLiteral("/A");
    e->Digitos = 4;
    e->CompletarCon = QLatin1Char('0');
    // The prefix and suffix wrap the already padded number.
    EXPECT_EQ(e->GeneraTexto(42), QStringLiteral("N° 0042/A"));
    e->Numeracion = 7; // any other system counts as Arabic
    EXPECT_EQ(e->GeneraTexto(42), QStringLiteral("N° 0042/A"));
}

// System 1 and system 2 give two different ideographic forms, and system 3 gives Roman. Zero is
// "Nulla", and a combining overline (U+0305) multiplies by 1000, so 4000 is I̅V̅.
TEST_F(Etiqueta, GeneraTextoEnOtrosSistemas) {
    MyLabel* e = Nueva(etNumero);
    e->TextoPrevio = QStringLiteral("[");
    e->TextoSig = QStringLiteral("]");
    e->Digitos = 8; // plays no part outside Arabic
    const struct {
        int sistema;
        std::int64_t valor;
        QString texto;
    } casos[] = {
        {1, 0, QStringLiteral("[零]")},
        {2, 0, QStringLiteral("[〇]")},
        {3, 0, QStringLiteral("[Nulla]")},
        {1, 11, QStringLiteral("[壹拾壹]")},
        {2, 11, QStringLiteral("[拾壱]")},
        {3, 1994, QStringLiteral("[MCMXCIV]")},
        {3, 4000, QStringLiteral("[I\u0305V\u0305]")},
    };
    for (const auto& c : casos) {
        e->Numeracion = c.sistema;
        EXPECT_EQ(e->GeneraTexto(c.valor), c.texto);
    }
}

// Roman accepts neither -1 nor 4000000000. Each throws an Exception with TextoIdioma(106), and
// Texto keeps what the earlier call for 12 set.
TEST_F(Etiqueta, UnRomanoFueraDeRangoConservaElTexto) {
    MyLabel* e = Nueva(etNumero);
    e->Numeracion = 3;
    e->GeneraTexto(12);
    const QString antes = e->Texto;
    for (std::int64_t malo : {std::int64_t(-1), std::int64_t(4000000000LL)}) {
        try {
            e->GeneraTexto(malo);
            ADD_FAILURE() << "no exception for " << malo;
        } catch (const Exception& ex) {
            EXPECT_EQ(ex.Message, TextoIdioma(106));
        }
        EXPECT_EQ(e->Texto, antes);
    }
}

TEST_F(Etiqueta, GeneraTextoVariable) {
    MyLabel* e = Nueva(etTextoVariable);
    e->TextoPrevio = QStringLiteral("a-");
    e->TextoSig = QStringLiteral("-z");
    EXPECT_EQ(e->GeneraTextoVariable(QStringLiteral("m")), QStringLiteral("a-m-z"));
    EXPECT_EQ(e->Texto, QStringLiteral("a-m-z"));
}

// ---------------------------------------------------------------------------
// Rotated text

struct CasoGiro {
    // angulo is in tenths of a degree, and efectivo is the same angle brought into 0–3599. So -900
    // and 6300 become 2700, 7650 becomes 450, and -450 becomes 3150.
    int angulo;
    int efectivo;
};

TEST_F(Etiqueta, TamanoDelTextoGiradoSegunElAngulo) {
    MyLabel* e = Nueva(etNumero);
    const QString texto = QStringLiteral("N° 000123");
    const QSize m = Medida(*e, texto);
    const double W = m.width(), H = m.height();
    ASSERT_GT(W, H);
    // The expected size is the bounding box of a W × H box turned by the effective angle. At 450
    // both sides are (W+H)·cos 45°, and at right angles W and H are swapped or kept exactly.
    const CasoGiro casos[] = {{0, 0},       {450, 450},   {900, 900},   {1350, 1350}, {1800, 1800},
                              {2250, 2250}, {2700, 2700}, {3150, 3150}, {-900, 2700}, {6300, 2700},
                              {3600, 0},    {-3600, 0},   {7650, 450},  {-450, 3150}};
    for (const auto& c : casos) {
        e->move(10, 10);
        e->DibujaTextoRotado(texto, e->CanvasFont, c.angulo, false);
        const double t = c.efectivo / 10.0 * M_PI / 180.0;
        const double co = std::cos(t), si = std::sin(t);
        int ancho = 0, alto = 0;
        const int ef = c.efectivo;
        // Each quadrant flips the signs so both sides come out positive. For example, at 1350 the
        // cosine is negative, so the width uses −W·cos + H·sin.
        if (ef < 900) {
            ancho = int(W * co + H * si);
            alto = int(W * si + H * co);
        } else if (ef == 900 || ef == 2700) {
            ancho = int(H);
            alto = int(W);
        } else if (ef < 1800) {
            ancho = int(-W * co + H * si);
            alto = int(W * si - H * co);
        } else if (ef == 1800) {
            ancho = int(W);
            alto = int(H);
        } else if (ef < 2700) {
            ancho = int(-W * co - H * si);
            alto = int(-W * si - H * co);
        } else {
            ancho = int(W * co - H * si);
            alto = int(H * co - W * si);
        }
        EXPECT_EQ(e->size(), QSize(ancho, alto)) << c.angulo;
        EXPECT_EQ(e->pos(), QPoint(10, 10)) << c.angulo; // no realignment asked
        // The picture covers the label's box and a margin of 100 pixels.
        EXPECT_GE(e->Picture.width(), ancho + 100) << c.angulo;
        EXPECT_GE(e->Picture.height(), alto + 100) << c.angulo;
        EXPECT_LE(e->Picture.width(), ancho + 101) << c.angulo;
        EXPECT_LE(e->Picture.height(), alto + 101) << c.angulo;
    }
    e->DibujaTextoRotado(texto, e->CanvasFont, 0, false);
    EXPECT_EQ(e->size(), m);
    e->DibujaTextoRotado(texto, e->CanvasFont, 450, false);
    EXPECT_EQ(e->width(), int((W + H) * std::cos(M_PI / 4)));
}

// Pixels with gray below 60 count as text. At each of the eight angles some must exist, and,
// allowing one pixel past the box, none may fall outside it.
TEST_F(Etiqueta, ElTextoGiradoQuedaDentroDeLaEtiqueta) {
    MyLabel* e = Nueva(etNumero);
    for (int angulo : {0, 450, 900, 1350, 1800, 2250, 2700, 3150}) {
        e->DibujaTextoRotado(QStringLiteral("HHHH"), e->CanvasFont, angulo, false);
        // Black text pixels exist only inside the label's box.
        int dentro = 0, fuera = 0;
        for (int y = 0; y < e->Picture.height(); ++y)
            for (int x = 0; x < e->Picture.width(); ++x)
                if (qGray(e->Picture.pixel(x, y)) < 60)
                    (x < e->width() + 1 && y < e->height() + 1 ? dentro : fuera)++;
        EXPECT_GT(dentro, 20) << angulo;
        EXPECT_EQ(fuera, 0) << angulo;
    }
}

// Realigning keeps one edge of the old 200 × 300 box at (400,500). At 900 with alignment 0 the
// bottom stays, so the new top is 500 + 300 − W, where W is the text width now standing upright.
// 2700 swaps top and bottom, and 0 degrees keeps left, centre or right instead.
TEST_F(Etiqueta, RealineacionSegunLaAlineacion) {
    MyLabel* e = Nueva(etNumero);
    const QString texto = QStringLiteral("12345678");
    const QSize m = Medida(*e, texto);
    struct Caso {
        int angulo, alineacion;
        const char* conserva;
    } casos[] = {{900, 0, "abajo"},   {900, 1, "centroV"},  {900, 2, "arriba"},
                 {2700, 0, "arriba"}, {2700, 1, "centroV"}, {2700, 2, "abajo"},
                 {0, 0, "izquierda"}, {0, 1, "centroH"},    {0, 2, "derecha"}};
    for (const auto& c : casos) {
        e->Alignment = 0;
        e->DibujaTextoRotado(texto, e->CanvasFont, 0, false);
        e->resize(200, 300);
        e->move(400, 500);
        const QRect antes = e->geometry();
        e->Alignment = c.alineacion;
        e->DibujaTextoRotado(texto, e->CanvasFont, c.angulo, true);
        const QRect g = e->geometry();
        const std::string que = c.conserva;
        const std::string caso = std::to_string(c.angulo) + "/" + std::to_string(c.alineacion);
        if (que == "abajo") {
            EXPECT_EQ(g.y(), antes.y() + antes.height() - m.width()) << caso;
        } else if (que == "arriba") {
            EXPECT_EQ(g.y(), antes.y()) << caso;
        } else if (que == "centroV") {
            EXPECT_EQ(g.y(), antes.y() + (antes.height() - m.width()) / 2) << caso;
        } else if (que == "izquierda") {
            EXPECT_EQ(g.topLeft(), antes.topLeft()) << caso;
        } else if (que == "centroH") {
            EXPECT_EQ(g.x(), antes.x() + (antes.width() - g.width()) / 2) << caso;
        } else {
            EXPECT_EQ(g.x() + g.width(), antes.x() + antes.width()) << caso;
        }
    }
}

// An italic font adds one "i" advance to the width, matching Medida.
TEST_F(Etiqueta, UnTextoCursivaMideUnaIMas) {
    MyLabel* e = Nueva(etNumero);
    QFont f = e->CanvasFont;
    e->DibujaTextoRotado(QStringLiteral("Texto"), f, 0, false);
    f.setItalic(true);
    e->DibujaTextoRotado(QStringLiteral("Texto"), f, 0, false);
    QImage img(1, 1, QImage::Format_RGB32);
    const int i = QFontMetrics(FuenteEnPixeles(f), &img).horizontalAdvance(QStringLiteral("i"));
    EXPECT_EQ(e->width(),
              QFontMetrics(FuenteEnPixeles(f), &img).horizontalAdvance(QStringLiteral("Texto")) +
                  i);
}

// The label asks for Arial, and on the test system the resolved family must be Liberation Sans.
TEST_F(Etiqueta, ArialEsLiberationSans) {
    MyLabel* e = Nueva(etNumero);
    QFontInfo info(FuenteEnPixeles(e->CanvasFont));
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
}

// Glyph index 0 is the missing-glyph box. Up to three fewer glyphs than UTF-16 units are allowed.
TEST_F(Etiqueta, LosNumeralesTienenGlifosEnLaFuenteDeLaEtiqueta) {
    MyLabel* e = Nueva(etNumero);
    const QFont f = FuenteEnPixeles(e->CanvasFont);
    // Chinese, Japanese and the Roman overlines all find a glyph (no empty boxes).
    for (const QString& texto : {QStringLiteral("壹貳叄肆伍陸柒捌玖拾佰仟萬億兆零負"),
                                 QStringLiteral("壱弐参四五六七八九千百万〇マイナス"),
                                 QStringLiteral("I\u0305V\u0305M\u033F")}) {
        QTextLayout layout(texto, f);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glifos = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 g : run.glyphIndexes()) {
                EXPECT_NE(g, 0u) << run.rawFont().familyName().toStdString();
                ++glifos;
            }
        }
        EXPECT_GE(glifos, texto.size() - 3);
    }
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(Etiqueta, DibujaImagenReduceCentraYNuncaAgranda) {
    MyLabel* e = Nueva(etImagenVariable);
    e->resize(200, 200);
    // The image shrinks to fit, keeps its ratio and is centred. For example, 400 × 100 becomes 200
    // × 50 at y=75, and 300 × 250 becomes 200 × 166 at y=(200−166)/2=17. A 50 × 30 image is never
    // enlarged and sits at (75,85).
    const struct {
        QSize imagen;
        QRect destino;
    } casos[] = {
        {{400, 100}, {0, 75, 200, 50}}, {{100, 400}, {75, 0, 50, 200}},
        {{50, 30}, {75, 85, 50, 30}},   {{300, 250}, {0, 17, 200, 166}},
        {{200, 200}, {0, 0, 200, 200}},
    };
    for (const auto& c : casos) {
        e->pBitmap = std::make_unique<QImage>(c.imagen, QImage::Format_RGB32);
        e->pBitmap->fill(Qt::red);
        e->imagenEnBlanco = true;
        e->DibujaImagen();
        EXPECT_FALSE(e->imagenEnBlanco);
        const QImage& p = e->Picture;
        ASSERT_EQ(p.size(), QSize(200, 200));
        const QRect d = c.destino;
        // Inside the drawn rectangle red; just outside it white (the frame aside).
        EXPECT_EQ(p.pixelColor(d.center()), QColor(Qt::red)) << c.imagen.width();
        EXPECT_EQ(p.pixelColor(d.left() + 1, d.top() + 1), QColor(Qt::red));
        EXPECT_EQ(p.pixelColor(d.right() - 1, d.bottom() - 1), QColor(Qt::red));
        if (d.top() > 1)
            EXPECT_EQ(p.pixelColor(d.center().x(), d.top() - 1), QColor(Qt::white));
        if (d.bottom() < 198)
            EXPECT_EQ(p.pixelColor(d.center().x(), d.bottom() + 1), QColor(Qt::white));
        if (d.left() > 1)
            EXPECT_EQ(p.pixelColor(d.left() - 1, d.center().y()), QColor(Qt::white));
    }
}

// An empty image throws "Invalid image.", and having no bitmap at all also throws.
TEST_F(Etiqueta, UnaImagenVaciaEsInvalida) {
    MyLabel* e = Nueva(etQRVariable);
    e->pBitmap = std::make_unique<QImage>();
    try {
        e->DibujaImagen();
        ADD_FAILURE();
    } catch (const Exception& ex) {
        EXPECT_EQ(ex.Message, QStringLiteral("Invalid image."));
    }
    e->pBitmap.reset();
    EXPECT_THROW(e->DibujaImagen(), Exception);
}

// A barcode's picture is stretched to the full 400 × 30 label, and no dialog is shown.
TEST_F(Etiqueta, UnCodigoDeBarrasSeEstiraSobreTodaLaEtiqueta) {
    MyLabel* b = Nueva(etCode128);
    b->resize(400, 30);
    b->DibujaImagen();
    EXPECT_EQ(b->Picture.size(), QSize(400, 30));
    EXPECT_FALSE(b->imagenEnBlanco);
    EXPECT_TRUE(guion().mostrados.empty());
}

// EstiraImagen reports failures in message boxes instead of throwing. A zero width gives "Tamaño
// inválido" titled ERROR, then a missing bitmap gives "pBitmap NULL".
TEST_F(Etiqueta, EstiraImagenInformaSusFallos) {
    MyLabel* b = Nueva(etCode39);
    b->resize(0, 30);
    b->EstiraImagen();
    b->resize(100, 30);
    b->pBitmap.reset();
    b->EstiraImagen();
    const auto cajas = guion().DeTipo(DialogoMostrado::Caja);
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_EQ(cajas[0].texto, QStringLiteral("Tamaño inválido"));
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("ERROR"));
    EXPECT_EQ(cajas[1].texto, QStringLiteral("pBitmap NULL"));
}

// MuestraImagenRota puts a 28 × 32 picture into pBitmap and draws it at that size in the middle,
// covering x 86–113 and y 84–115 of the 200 × 200 label.
TEST_F(Etiqueta, LaImagenRotaSeMuestraASuTamanoEnElCentro) {
    MyLabel* e = Nueva(etImagenVariable);
    e->resize(200, 200);
    e->MuestraImagenRota();
    ASSERT_TRUE(e->pBitmap);
    EXPECT_EQ(e->pBitmap->size(), QSize(28, 32));
    // Outside the 28 x 32 box in the middle the label is white.
    EXPECT_EQ(e->Picture.pixelColor(85, 100), QColor(Qt::white));
    EXPECT_EQ(e->Picture.pixelColor(100, 83), QColor(Qt::white));
    int colores = 0;
    for (int y = 84; y < 116; ++y)
        for (int x = 86; x < 114; ++x)
            if (e->Picture.pixelColor(x, y) != QColor(Qt::white))
                ++colores;
    EXPECT_GT(colores, 50);
}

// At about 90 degrees the barcode bitmap is taller than wide, and at 0 it is wider than tall.
TEST_F(Etiqueta, ElCodigoDeBarrasSigueLaInclinacion) {
    MyLabel* b = Nueva(etCode128);
    b->Inclinacion = 905; // 90 degrees
    b->GeneraCodigoBarras(QStringLiteral("SN-000001"), etCode128);
    ASSERT_TRUE(b->pBitmap);
    EXPECT_GT(b->pBitmap->height(), b->pBitmap->width());
    EXPECT_EQ(b->ItemActual, QStringLiteral("SN-000001"));
    b->Inclinacion = 0;
    b->GeneraCodigoBarras(QStringLiteral("SN-000001"), etCode128);
    EXPECT_GT(b->pBitmap->width(), b->pBitmap->height());
}

// Scanning the bitmap, Code 39 gives upper case and drops '_', and Code 128 drops 'ñ' and '°'. The
// grabbed label, read with other LeeCodigo arguments, must give the same text.
TEST_F(Etiqueta, LasEtiquetasDeCodigoDeBarrasSeLeen) {
    const struct {
        TipoEtiqueta tipo;
        QString texto;
        QByteArray leido;
    } casos[] = {
        {etCode39, QStringLiteral("abc-12"), "ABC-12"},
        {etCode39, QStringLiteral("a_b"), "AB"},
        {etCode128, QStringLiteral("Año 5"), "Ao 5"},
        {etCode128, QStringLiteral("N° 000123"), "N 000123"},
    };
    for (const auto& c : casos) {
        MyLabel* b = Nueva(c.tipo);
        b->GeneraCodigoBarras(c.texto, c.tipo);
        ASSERT_TRUE(b->pBitmap);
        EXPECT_EQ(LeeCodigo(*b->pBitmap), c.leido) << c.texto.toStdString();
        // What the label shows on the sheet reads the same.
        EXPECT_EQ(LeeCodigo(b->grab().toImage(), false, 2), c.leido);
    }
}

} // namespace
