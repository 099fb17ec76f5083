// Resizing picture labels by dragging their handles: which edges each handle
// moves, the 14-pixel minimum, the millimetres shown meanwhile, and the timer
// that rebuilds the picture after a step.
#include "app/Controles.h"
#include "app/Pirulos.h"
#include "model/MyLabel.h"
#include "support/Escaner.h"
#include "support/VentanaPrueba.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

class Redimension : public PruebaVentana {
protected:
    // A selected label of `tipo` with the bounds `r`, its handles around it.
    MyLabel* Etiqueta(int tipo, QRect r) {
        MyLabel* e = Coloca(tipo, r.topLeft());
        e->setGeometry(r);
        if (!e->imagenEnBlanco)
            e->DibujaImagen();
        else
            e->DibujaImagenEnBlanco();
        e->Selecciona();
        return e;
    }
    // Gives an image label a picture of its own.
    static void ConImagen(MyLabel* e, QSize tam) {
        e->pBitmap = std::make_unique<QImage>(tam, QImage::Format_RGB32);
        e->pBitmap->fill(Qt::black);
        e->DibujaImagen();
    }

    // Runs the event loop until the rebuild timer has ticked (it stops itself).
    bool EsperaTimerQR() {
        return QTest::qWaitFor([this] { return !ventana().TimerQR->isActive(); }, 5000);
    }

    Pirulo* Manija(int tag) {
        for (Pirulo* h : ventana().pirulos->handles)
            if (h->Tag == tag)
                return h;
        return nullptr;
    }

    // A drag as the mouse makes it: the press in the middle of the handle,
    // then the cursor at each offset from there (screen positions, the
    // handle having moved meanwhile), then the release.
    QPoint inicio;
    Pirulo* arrastrada = nullptr;
    void Pulsa(int tag) {
        arrastrada = Manija(tag);
        ASSERT_NE(arrastrada, nullptr);
        inicio = arrastrada->mapToGlobal(QPoint(3, 3));
        QTest::mousePress(arrastrada, Qt::LeftButton, {}, QPoint(3, 3));
    }
    void Mueve(QPoint desplazamiento) {
        QTest::mouseMove(arrastrada, arrastrada->mapFromGlobal(inicio + desplazamiento));
    }
    void Suelta() {
        QTest::mouseRelease(arrastrada, Qt::LeftButton, {},
                            arrastrada->mapFromGlobal(QCursor::pos()));
    }
    void Arrastra(int tag, std::initializer_list<QPoint> pasos) {
        Pulsa(tag);
        for (QPoint p : pasos)
            Mueve(p);
        Suelta();
    }
};

TEST_F(Redimension, CadaManijaMueveSusBordes) {
    const struct {
        int tag;
        QRect esperado; // from (100, 100, 40 x 30), dragged by (+5, +7)
    } casos[] = {
        {10, {105, 107, 35, 23}}, {11, {100, 107, 40, 23}}, {12, {100, 107, 45, 23}},
        {13, {105, 100, 35, 30}}, {14, {105, 100, 35, 37}}, {15, {100, 100, 40, 37}},
        {16, {100, 100, 45, 37}}, {17, {100, 100, 45, 30}},
    };
    auto& v = ventana();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tag);
        MyLabel* e = Etiqueta(etImagenVariable, {100, 100, 40, 30});
        v.Guardar1->setEnabled(false);
        Pulsa(c.tag);
        EXPECT_EQ(v.Tag, c.tag);
        EXPECT_EQ(v.arrastrandoPirulo, 1);
        Mueve({5, 7});
        Suelta();
        EXPECT_EQ(v.arrastrandoPirulo, 0);
        EXPECT_EQ(e->geometry(), c.esperado);
        // The handles follow the label.
        EXPECT_EQ(v.pirulos->handles[0]->pos(), c.esperado.topLeft() - QPoint(3, 3));
        EXPECT_EQ(v.pirulos->handles[6]->pos(),
                  c.esperado.topLeft() + QPoint(c.esperado.width(), c.esperado.height()) -
                      QPoint(3, 3));
        EXPECT_TRUE(v.Modificado());
        v.Eliminar_etiquetaExecute();
    }
}

TEST_F(Redimension, UnBordeSeDetieneA14PixelesYVuelveDesdeDondeQuedo) {
    const struct {
        int tag;
        std::initializer_list<QPoint> pasos;
        QRect esperado; // from (100, 100, 40 x 30)
    } casos[] = {
        // The left edge stops at the old right edge minus 14 and does not flip.
        {13, {{50, 0}}, {126, 100, 14, 30}},
        // Back 30 pixels to the left of the cursor's furthest point: 6 beyond the edge.
        {13, {{50, 0}, {20, 0}}, {120, 100, 20, 30}},
        {17, {{-50, 0}}, {100, 100, 14, 30}},
        {17, {{-50, 0}, {-20, 0}}, {100, 100, 20, 30}},
        {11, {{0, 40}}, {100, 116, 40, 14}},
        {11, {{0, 40}, {0, 10}}, {100, 110, 40, 20}},
        {15, {{0, -40}, {0, -10}}, {100, 100, 40, 20}},
        // A corner clamps one axis and follows the cursor on the other.
        {16, {{-50, 10}}, {100, 100, 14, 40}},
        // Not held inside the sheet.
        {10, {{-130, -120}}, {-30, -20, 170, 150}},
    };
    auto& v = ventana();
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.pasos.size());
        MyLabel* e = Etiqueta(etQRVariable, {100, 100, 40, 30});
        Arrastra(c.tag, c.pasos);
        EXPECT_EQ(e->geometry(), c.esperado);
        v.Eliminar_etiquetaExecute();
    }
}

TEST_F(Redimension, UnaEtiquetaMenorQue14TomaElMinimoAlPrimerPaso) {
    const struct {
        int tag;
        QPoint paso;
        QRect esperado; // from (100, 100, 10 x 8)
    } casos[] = {
        {13, {-1, 0}, {96, 100, 14, 8}},  // grows by one, still below 14
        {17, {2, 0}, {100, 100, 14, 8}},  //
        {13, {3, 0}, {96, 100, 14, 8}},   // shrinking
        {15, {0, 1}, {100, 100, 10, 14}}, //
        {10, {0, 0}, {96, 94, 14, 14}},   // even without moving
    };
    auto& v = ventana();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tag);
        MyLabel* e = Etiqueta(etImagenVariable, {100, 100, 10, 8});
        Arrastra(c.tag, {c.paso});
        EXPECT_EQ(e->geometry(), c.esperado);
        v.Eliminar_etiquetaExecute();
    }
}

TEST_F(Redimension, ElPanelMuestraMilimetrosEnterosMientrasSeRedimensiona) {
    auto& v = ventana();
    // 1920 pixels over 527 mm: 36 px = 9.88 mm, 42 px = 11.53 mm, 30 px = 8.23 mm.
    MyLabel* e = Etiqueta(etImagenVariable, {36, 36, 40, 30});
    ConImagen(e, {20, 20});
    Arrastra(17, {{2, 0}});
    EXPECT_EQ(e->width(), 42);
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("9")); // rounded down
    EXPECT_EQ(v.Edit2->text(), QStringLiteral("9"));
    EXPECT_EQ(v.Edit8->text(), QStringLiteral("12")); // rounded
    EXPECT_EQ(v.Edit7->text(), QStringLiteral("8"));
    // Selecting the label again shows the panel's own texts.
    v.MuestraPropiedades(e);
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("9.9"));

    // A label pulled past the sheet's left edge shows negative millimetres.
    Arrastra(13, {{-40, 0}});
    EXPECT_EQ(e->x(), -4);
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("-2"));

    ASSERT_TRUE(EsperaTimerQR());

    // A barcode label's size is not shown in the panel.
    MyLabel* b = Etiqueta(etCode39, {200, 200, 80, 30});
    v.Edit1->setText(QStringLiteral("sin tocar"));
    const QImage codigo = *b->pBitmap;
    Arrastra(16, {{10, 10}});
    EXPECT_EQ(b->size(), QSize(90, 40));
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("sin tocar"));
    EXPECT_EQ(*b->pBitmap, codigo); // stretched as it is
    EXPECT_FALSE(v.TimerQR->isActive());
}

TEST_F(Redimension, LaImagenSeAjustaAlTicDelTemporizador) {
    auto& v = ventana();
    MyLabel* e = Etiqueta(etImagenVariable, {100, 100, 100, 100});
    ConImagen(e, {50, 50});
    EXPECT_FALSE(v.TimerQR->isActive());
    Pulsa(16);
    Mueve({-60, -60});
    // The step shows at once; the picture waits for the timer.
    EXPECT_EQ(e->size(), QSize(40, 40));
    EXPECT_TRUE(v.TimerQR->isActive());
    EXPECT_EQ(v.TimerQR->interval(), 5);
    EXPECT_EQ(e->Picture.size(), QSize(100, 100));

    // A step while the timer runs does not start it again.
    QThread::msleep(3);
    Mueve({-61, -61});
    EXPECT_LE(v.TimerQR->remainingTime(), 3);
    Suelta();
    ASSERT_TRUE(EsperaTimerQR());
    EXPECT_FALSE(v.TimerQR->isActive());
    EXPECT_EQ(e->Picture.size(), QSize(39, 39));
    EXPECT_EQ(e->Picture.pixelColor(19, 19), QColor(Qt::black));
    EXPECT_EQ(e->Picture.pixelColor(1, 19), QColor(Qt::black)); // shrunk to the box
    EXPECT_FALSE(e->imagenEnBlanco);
}

TEST_F(Redimension, ElHuecoEnBlancoSeRedibujaEnCadaPaso) {
    auto& v = ventana();
    MyLabel* e = Etiqueta(etQRVariable, {100, 100, 60, 60});
    ASSERT_TRUE(e->imagenEnBlanco);
    Pulsa(17);
    Mueve({20, 0});
    EXPECT_EQ(e->Picture.size(), QSize(81, 61));
    EXPECT_FALSE(v.TimerQR->isActive());
    Suelta();
}

TEST_F(Redimension, UnQRSeRehaceParaElNuevoAncho) {
    auto& v = ventana();
    MyLabel* e = Etiqueta(etQRVariable, {100, 100, 40, 40});
    e->vData = {QStringLiteral("QR-7")};
    v.MuestraPropiedades(e);
    v.ListBox3->setCurrentRow(0);
    v.ListBox3Click();
    ASSERT_FALSE(e->imagenEnBlanco);
    const int antes = e->pBitmap->width();
    ASSERT_LT(antes, 200);
    Arrastra(16, {{160, 160}});
    ASSERT_TRUE(EsperaTimerQR());
    EXPECT_GE(e->pBitmap->width(), 200); // modules as large as the new width needs
    EXPECT_EQ(LeeCodigo(*e->pBitmap), QByteArray("QR-7"));
    EXPECT_EQ(e->Picture.size(), QSize(200, 200));

    // With no current text only the picture is fitted again.
    e->ItemActual.clear();
    const qint64 clave = e->pBitmap->cacheKey();
    Arrastra(16, {{-100, -100}});
    ASSERT_TRUE(EsperaTimerQR());
    EXPECT_EQ(e->pBitmap->cacheKey(), clave);
    EXPECT_EQ(e->Picture.size(), QSize(100, 100));
}

TEST_F(Redimension, UnQRQueNoSePuedeHacerMuestraLaImagenRotaSinAvisos) {
    auto& v = ventana();
    MyLabel* e = Etiqueta(etQRVariable, {100, 100, 60, 60});
    e->vData = {QStringLiteral("bien"), QString(8000, QLatin1Char('x'))};
    v.MuestraPropiedades(e);
    v.ListBox3->setCurrentRow(0);
    v.ListBox3Click();
    v.ListBox3->setCurrentRow(1);
    v.ListBox3Click(); // too long for a QR code: the old picture stays
    ASSERT_FALSE(e->imagenEnBlanco);
    Arrastra(16, {{10, 10}, {20, 20}, {30, 30}});
    ASSERT_TRUE(EsperaTimerQR());
    EXPECT_TRUE(guion().mostrados.empty());
    EXPECT_EQ(e->pBitmap->size(), QSize(28, 32));
}

TEST_F(Redimension, SinBotonIzquierdoOFueraDeUnArrastreNoPasaNada) {
    auto& v = ventana();
    MyLabel* e = Etiqueta(etImagenVariable, {100, 100, 40, 30});
    const QRect antes = e->geometry();
    Pirulo* h = Manija(17);
    const QPoint lejos = h->mapToGlobal(QPoint(50, 3));
    // A move without a press.
    v.PiruloMouseMove(h, Qt::LeftButton, lejos);
    EXPECT_EQ(e->geometry(), antes);
    // A press, then moves without the left button.
    v.PiruloMouseDown(h, h->mapToGlobal(QPoint(3, 3)));
    v.PiruloMouseMove(h, Qt::RightButton, lejos);
    EXPECT_EQ(e->geometry(), antes);
    v.PiruloMouseUp(h);
    v.PiruloMouseMove(h, Qt::LeftButton, lejos);
    EXPECT_EQ(e->geometry(), antes);
    // Controls that are not handles.
    Pirulo otro(v.Panel2);
    otro.Tag = 9;
    v.PiruloMouseDown(&otro, QPoint());
    EXPECT_EQ(v.arrastrandoPirulo, 0);
    v.PiruloMouseDown(v.Edit1, QPoint());
    EXPECT_EQ(v.arrastrandoPirulo, 0);
    v.PiruloMouseDown(h, h->mapToGlobal(QPoint(3, 3)));
    v.PiruloMouseMove(v.Edit1, Qt::LeftButton, lejos);
    EXPECT_EQ(e->geometry(), antes);
    v.PiruloMouseUp(h);
}

} // namespace
