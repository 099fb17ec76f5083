// Placing, dragging, copying, cutting, pasting and deleting labels with the
// mouse, the keyboard and the Edit menu; the font and colour dialogs.
#include "app/Controles.h"
#include "app/NumerosPanel.h"
#include "app/Pirulos.h"
#include "model/MyLabel.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Window fixture for the editing tests, plus helpers to drag a label, get the sheet size, activate
// the window for shortcuts and look for a colour in a picture.
class Edicion : public PruebaVentana {
protected:
    void TearDown() override {
        // Each test may leave the new-label menu, the label menu or the sheet menu open, so all
        // three are hidden before the base fixture tears the window down.
        for (QMenu* m : {ventana().PopupMenu1, ventana().LabelPopupMenu, ventana().PanelPopupMenu})
            m->hide();
        PruebaVentana::TearDown();
    }

    // Presses the label at `desde` (its own coordinates), moves the mouse by
    // `recorrido` and releases it.
    static void Arrastra(MyLabel* e, QPoint desde, QPoint recorrido) {
        // All three events use the label's own coordinates, so the label moves by exactly
        // `recorrido` unless the sheet edges clamp it.
        QTest::mousePress(e, Qt::LeftButton, {}, desde);
        QTest::mouseMove(e, desde + recorrido);
        QTest::mouseRelease(e, Qt::LeftButton, {}, desde + recorrido);
    }

    // Sheet size in program pixels, from the paper's millimetre size converted by the window's own
    // MmAPxX and MmAPxY.
    QSize Hoja() {
        auto& v = ventana();
        return {v.MmAPxX(v.papermmx), v.MmAPxY(v.papermmy)};
    }

    // Shortcuts need the window to be the active one.
    void Activa() {
        // Both calls are made, then the wait; in a void helper a failed ASSERT ends only this
        // helper, and the calling test carries on.
        ventana().activateWindow();
        QApplication::setActiveWindow(&ventana());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana()));
    }

    // Row-by-row scan that stops at the first pixel exactly equal to `color`; an empty image has
    // no pixels and gives false.
    static bool TieneColor(const QImage& imagen, const QColor& color) {
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                if (imagen.pixelColor(x, y) == color)
                    return true;
        return false;
    }
};

// ---------------------------------------------------------------------------
// Choosing the kind and placing

TEST_F(Edicion, ElBotonNuevaEtiquetaAbreSuMenuJustoDebajo) {
    auto& v = ventana();
    // Tab 2 is the one that shows the label box, GroupBox4; processing events lets the tab change
    // settle before the button is clicked.
    v.PageControl1->setCurrentIndex(2);
    QApplication::processEvents();
    QTest::mouseClick(v.Etiqueta, Qt::LeftButton);
    ASSERT_TRUE(v.PopupMenu1->isVisible());
    // The menu's top-left corner must be at the button's bottom-left corner, in global
    // coordinates.
    EXPECT_EQ(v.PopupMenu1->pos(), v.Etiqueta->mapToGlobal(QPoint(0, v.Etiqueta->height())));
    const QList<QAction*> items = v.PopupMenu1->actions();
    // Six entries: the Sequential1 action, then the submenu holding exactly Code39 and Code128,
    // then a separator, then the rest.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0], v.Sequential1);
    EXPECT_EQ(items[1]->menu(), v.SequentialCode391);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(v.SequentialCode391->actions(), (QList<QAction*>{v.Code39, v.Code128}));
}

TEST_F(Edicion, CadaOpcionColocaSuTipoDondeSeHaceClic) {
    auto& v = ventana();
    // Expected PageControl2 tab for each kind: kinds 0, 1 and 2 share tab 0, and kinds 3, 4 and 5
    // get tabs 1, 2 and 3.
    const int paginas[] = {0, 0, 0, 1, 2, 3};
    for (int tipo = 0; tipo < 6; ++tipo) {
        v.PageControl1->setCurrentIndex(2);
        // Choosing a kind enters placing mode: colocandoEtiqueta is 1, a drag-move override cursor
        // is set and the cancel button appears.
        OpcionDe(tipo)->trigger();
        EXPECT_EQ(v.colocandoEtiqueta, 1);
        EXPECT_EQ(v.tipoNuevaEtiqueta, tipo);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
        EXPECT_TRUE(v.BCancelar->isVisible());

        // Each kind lands at its own point, so labels do not overlap; kind 2, for example, goes to
        // (160, 140).
        const QPoint lugar(40 + 60 * tipo, 80 + 30 * tipo);
        // Disabling Guardar1 clears the modified state, so the later Modificado() check shows that
        // placing the label set it.
        v.Guardar1->setEnabled(false);
        // The click is given in Shape1's coordinates, so `lugar` minus Shape1's position is where
        // the cursor must be for `lugar` to be the point on Panel2.
        QTest::mouseClick(v.Shape1, Qt::LeftButton, {}, lugar - v.Shape1->pos());

        ASSERT_EQ(v.label_vector.size(), static_cast<std::size_t>(tipo + 1));
        MyLabel* e = v.label_vector.back();
        EXPECT_EQ(e->Tipo, tipo);
        EXPECT_EQ(e->pos(), lugar) << tipo; // top-left corner under the cursor
        EXPECT_EQ(e->parentWidget(), v.Panel2);
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(v.etiquetaSeleccionada, e);
        EXPECT_EQ(v.controlActivo, e);
        EXPECT_TRUE(v.Modificado());
        EXPECT_EQ(v.colocandoEtiqueta, 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(v.BCancelar->isVisible());
        EXPECT_TRUE(v.GroupBox4->isVisible());
        EXPECT_EQ(v.PageControl2->currentIndex(), paginas[tipo]);
        // Edit1 shows the new left edge in millimetres with one decimal, the same conversion and
        // format the panel uses.
        EXPECT_EQ(v.Edit1->text(), panel::FormatoUnDecimal(v.PxAMmX(lugar.x())));
    }
    // Only the last label has the selected look.
    EXPECT_TRUE(v.label_vector[0]->Transparent);
    // Only the newest label has visible handles; the earlier ones keep the transparent, unselected
    // look.
    EXPECT_TRUE(v.pirulos->handles[0]->isVisible());
}

TEST_F(Edicion, Code39ClickDistingueSusOpcionesPorElNombre) {
    auto& v = ventana();
    // A real Code128 action sets its kind.
    v.Code128->trigger();
    EXPECT_EQ(v.tipoNuevaEtiqueta, etCode128);
    QObject otro;
    otro.setObjectName(QStringLiteral("code39")); // the comparison is exact
    // The kind is set to something else first, so a kind chosen by the click would show.
    v.tipoNuevaEtiqueta = etTextoVariable;
    // The sender's object name is compared exactly, so a lowercase "code39" matches neither
    // barcode option: placing mode starts but the kind stays as it was.
    v.Code39Click(&otro);
    EXPECT_EQ(v.colocandoEtiqueta, 1);
    EXPECT_EQ(v.tipoNuevaEtiqueta, etTextoVariable);
    // Ends placing mode so that no override cursor is left behind.
    v.BCancelarClick();
}

TEST_F(Edicion, EscapeYCancelarDejanDeColocar) {
    auto& v = ventana();
    // The Escape shortcut only reaches the window while it is the active one.
    Activa();
    v.PageControl1->setCurrentIndex(2);
    v.Sequential1->trigger();
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_EQ(v.colocandoEtiqueta, 0);
    EXPECT_FALSE(v.BCancelar->isVisible());
    // Cancelling makes the cancel button the active control, even though it is hidden at that
    // point.
    EXPECT_EQ(v.controlActivo, v.BCancelar);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // After cancelling, a click on the frame places nothing.
    QTest::mouseClick(v.Shape1, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(v.label_vector.empty());

    v.Variabledata1->trigger();
    // While already placing, a second choice only swaps the kind; Sequential1's kind is etNumero.
    v.Sequential1->trigger(); // another kind only changes the kind
    EXPECT_EQ(v.tipoNuevaEtiqueta, etNumero);
    QTest::mouseClick(v.BCancelar, Qt::LeftButton);
    EXPECT_EQ(v.colocandoEtiqueta, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Edicion, ElBotonDerechoEnElMarcoNoColoca) {
    auto& v = ventana();
    v.Sequential1->trigger();
    // A right click neither places a label nor leaves placing mode; the left click that follows
    // still places one.
    QTest::mouseClick(v.Shape1, Qt::RightButton, {}, QPoint(30, 30));
    EXPECT_TRUE(v.label_vector.empty());
    EXPECT_EQ(v.colocandoEtiqueta, 1);
    QTest::mouseClick(v.Shape1, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(v.label_vector.size(), 1u);
}

TEST_F(Edicion, UnClicFueraDelAreaImprimibleTambienColoca) {
    auto& v = ventana();
    // The frame is shrunk to leave a 20-pixel margin, and Image1 is put in the left strip, so both
    // the bare panel and the image lie outside the frame.
    v.Shape1->setGeometry(20, 20, v.Panel2->width() - 40, v.Panel2->height() - 40);
    v.Image1->setGeometry(0, 200, 15, 100);
    const struct {
        QWidget* donde;
        QPoint punto; // in `donde`
    } casos[] = {{v.Panel2, {5, 6}}, {v.Image1, {4, 10}}};
    for (const auto& c : casos) {
        v.Sequential1->trigger();
        QTest::mouseClick(c.donde, Qt::LeftButton, {}, c.punto);
        ASSERT_NE(v.etiquetaSeleccionada, nullptr);
        EXPECT_EQ(v.etiquetaSeleccionada->pos(), c.donde->mapTo(v.Panel2, c.punto));
        EXPECT_EQ(v.colocandoEtiqueta, 0);
    }
    EXPECT_EQ(v.label_vector.size(), 2u);
}

TEST_F(Edicion, UnClicCercaDelBordeColocaSinRecortarYArrastrarLaDevuelve) {
    const QSize hoja = Hoja();
    // Placing keeps the clicked point even when the label then reaches past the sheet's right and
    // bottom edges.
    MyLabel* e = Coloca(etNumero, QPoint(hoja.width() - 5, hoja.height() - 3));
    EXPECT_EQ(e->pos(), QPoint(hoja.width() - 5, hoja.height() - 3));
    // A one-pixel drag runs the edge rules, which pull the label back so that its right and bottom
    // edges meet the sheet's edges.
    Arrastra(e, QPoint(1, 1), QPoint(1, 0));
    EXPECT_EQ(e->pos(), QPoint(hoja.width() - e->width(), hoja.height() - e->height()));
}

TEST_F(Edicion, PulsarUnaEtiquetaMientrasSeColocaLaSeleccionaYSigueColocando) {
    auto& v = ventana();
    MyLabel* a = Coloca(etNumero, QPoint(50, 50));
    MyLabel* b = Coloca(etCode39, QPoint(300, 300));
    // Placing mode is entered with the variable-text kind before a is clicked.
    v.Variabledata1->trigger();
    // Pressing an existing label selects it and stays in placing mode; the next click on the frame
    // still places a new label.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(v.etiquetaSeleccionada, a);
    EXPECT_EQ(v.colocandoEtiqueta, 1);
    EXPECT_FALSE(v.pirulos->handles[0]->isVisible()); // b lost its handles
    QTest::mouseClick(v.Shape1, Qt::LeftButton, {}, QPoint(400, 100));
    EXPECT_EQ(v.label_vector.size(), 3u);
    // The new label has the kind chosen before the click on a, and it is a new object, not b.
    EXPECT_EQ(v.label_vector.back()->Tipo, etTextoVariable);
    EXPECT_NE(v.label_vector.back(), b);
}

// ---------------------------------------------------------------------------
// Selecting and dragging

TEST_F(Edicion, ArrastrarMueveLaEtiquetaYMuestraSuPosicion) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero, QPoint(100, 100));
    v.Guardar1->setEnabled(false);
    // The press at (5, 5) and the move to (45, 30) give an offset of (40, 25), taking the label
    // from (100, 100) to (140, 125).
    QTest::mousePress(e, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(e, QPoint(45, 30));
    EXPECT_EQ(e->pos(), QPoint(140, 125));
    EXPECT_EQ(e->MarcoVisible, 1); // the dotted frame while dragging
    EXPECT_EQ(v.Edit1->text(), panel::FormatoUnDecimal(v.PxAMmX(140)));
    EXPECT_EQ(v.Edit2->text(), panel::FormatoUnDecimal(v.PxAMmY(125)));
    // At the fixture's fixed screen scale, 140 program pixels show as 38.4 mm.
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("38.4"));
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(v.controlActivo, e);
    // Releasing the button removes the dotted frame and keeps the selected look.
    QTest::mouseRelease(e, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(e->MarcoVisible, 0);
    EXPECT_FALSE(e->Transparent);
}

TEST_F(Edicion, ArrastrarMasAllaDeCadaBordeLaDejaEnElBorde) {
    auto& v = ventana();
    const QSize hoja = Hoja();
    MyLabel* e = Coloca(etCode128, QPoint(200, 200));
    const QSize t = e->size();
    // Each case drags from (200, 200) far past one or two edges; the label should end flush with
    // those edges and unchanged along the other axis.
    const struct {
        QPoint recorrido;
        QPoint esperado;
    } casos[] = {
        {{-1000, 0}, {0, 200}},   {{5000, 0}, {hoja.width() - t.width(), 200}},
        {{0, -1000}, {200, 0}},   {{0, 5000}, {200, hoja.height() - t.height()}},
        {{-1000, -1000}, {0, 0}},
    };
    for (const auto& c : casos) {
        // Every case starts again from (200, 200), so the cases do not depend on one another.
        e->move(200, 200);
        Arrastra(e, QPoint(3, 3), c.recorrido);
        EXPECT_EQ(e->pos(), c.esperado) << c.recorrido.x() << "," << c.recorrido.y();
        // The handles follow at the release.
        EXPECT_EQ(v.pirulos->handles[0]->pos(), c.esperado - QPoint(3, 3));
        EXPECT_TRUE(v.pirulos->handles[0]->isVisible());
    }
}

TEST_F(Edicion, UnaEtiquetaMasAnchaQueLaHojaSeArrimaAlBordeDerechoONoSale) {
    auto& v = ventana();
    const QSize hoja = Hoja();
    MyLabel* e = Coloca(etNumero, QPoint(0, 50));
    // The label is made 40 pixels wider than the sheet, so no left edge fits both the left and the
    // right sheet edge.
    e->resize(hoja.width() + 40, e->height());
    // From x = 0, a drag of 3 asks for Left 3; the right-edge rule sets Left to sheet width minus
    // label width, which is -40.
    Arrastra(e, QPoint(5, 5), QPoint(3, 0)); // wanted Left 3: the right-edge rule
    EXPECT_EQ(e->x(), -40);
    // From -40, a drag of -20 asks for Left -60; the left-edge rule clamps it to 0.
    Arrastra(e, QPoint(50, 5), QPoint(-20, 0)); // wanted Left -60: the left-edge rule
    EXPECT_EQ(e->x(), 0);
    // EncuadraEtiquetas checks the right edge last, so the label ends at -40 again.
    v.EncuadraEtiquetas(); // the right-edge rule wins
    EXPECT_EQ(e->x(), -40);
}

TEST_F(Edicion, SoloArrastraElBotonIzquierdo) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero, QPoint(100, 100));
    // A right-button press selects the label, but the move that follows does not drag it.
    QTest::mousePress(e, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseMove(e, QPoint(60, 60));
    QTest::mouseRelease(e, Qt::RightButton, {}, QPoint(60, 60));
    EXPECT_EQ(e->pos(), QPoint(100, 100));
    EXPECT_EQ(v.etiquetaSeleccionada, e);
}

TEST_F(Edicion, PulsarUnaEtiquetaLaMuestraEnLaPestanaDeEtiquetas) {
    auto& v = ventana();
    MyLabel* a = Coloca(etNumero, QPoint(100, 100));
    MyLabel* b = Coloca(etTextoVariable, QPoint(100, 300));
    // Tab 0 hides the label box, so the test can see that the click brings it back.
    v.PageControl1->setCurrentIndex(0);
    EXPECT_FALSE(v.GroupBox4->isVisible());
    // Pressing a label switches to tab 2, shows the label box and picks the PageControl2 tab for
    // its kind.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(v.PageControl1->currentIndex(), 2);
    EXPECT_TRUE(v.GroupBox4->isVisible());
    EXPECT_EQ(v.PageControl2->currentIndex(), 0);
    EXPECT_TRUE(b->Transparent);
    EXPECT_FALSE(a->Transparent);
    // The variable-text label uses PageControl2 tab 1 and hides tab 0.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(v.PageControl2->currentIndex(), 1);
    EXPECT_FALSE(v.PageControl2->isTabVisible(0));
}

TEST_F(Edicion, EncuadraEtiquetasDevuelveCadaEtiquetaALaHoja) {
    auto& v = ventana();
    const QSize hoja = Hoja();
    MyLabel* e = Coloca(etCode39, QPoint(10, 10));
    const QSize t = e->size();
    // Each case is a position before framing and the position after; the (40, 40) case is already
    // inside and must not move.
    const struct {
        QPoint antes, despues;
    } casos[] = {
        {{hoja.width() - 10, 30}, {hoja.width() - t.width(), 30}},
        {{-7, 30}, {0, 30}},
        {{30, hoja.height()}, {30, hoja.height() - t.height()}},
        {{30, -1}, {30, 0}},
        {{-5, -5}, {0, 0}},
        {{40, 40}, {40, 40}},
    };
    for (const auto& c : casos) {
        e->move(c.antes);
        // Modified is cleared before each pass; framing the labels never marks the project as
        // modified, not even when a label moves.
        v.Guardar1->setEnabled(false);
        v.EncuadraEtiquetas();
        EXPECT_EQ(e->pos(), c.despues);
        EXPECT_FALSE(v.Modificado());
    }
}

// ---------------------------------------------------------------------------
// The sheet and the printable-area frame

TEST_F(Edicion, ClicEnLaHojaQuitaElResalteYAplicaLoEscrito) {
    auto& v = ventana();
    // The frame is 300 by 300 at (20, 20), so Panel2's point (5, 5) is on the sheet but outside
    // the frame.
    v.Shape1->setGeometry(20, 20, 300, 300);
    MyLabel* e = Coloca(etNumero, QPoint(100, 100));
    QTest::mouseClick(v.Edit1, Qt::LeftButton);
    v.Edit1->selectAll();
    QTest::keyClicks(v.Edit1, QStringLiteral("50"));
    // Typing only records Edit1 as the pending edit; the label moves when that edit is applied.
    EXPECT_EQ(v.editPendiente, v.Edit1);
    EXPECT_EQ(e->x(), 100); // typing alone changes nothing
    // A click on the bare sheet applies the pending edit (50 mm becomes MmAPxX(50) pixels), clears
    // it and unselects the label, which keeps a dotted frame.
    QTest::mouseClick(v.Panel2, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(e->x(), v.MmAPxX(50));
    EXPECT_EQ(v.editPendiente, nullptr);
    EXPECT_TRUE(e->Transparent);
    EXPECT_EQ(e->MarcoVisible, 1);
}

TEST_F(Edicion, PulsarElMarcoAplicaLoEscritoYLoDejaPendiente) {
    auto& v = ventana();
    MyLabel* e = Coloca(etImagenVariable, QPoint(100, 100));
    QTest::mouseClick(v.Edit2, Qt::LeftButton);
    v.Edit2->selectAll();
    QTest::keyClicks(v.Edit2, QStringLiteral("20"));
    // A press on the frame applies the typed 20 mm as the top edge, but Edit2 stays pending.
    QTest::mousePress(v.Shape1, Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_EQ(e->y(), v.MmAPxY(20));
    EXPECT_EQ(v.editPendiente, v.Edit2);
    EXPECT_EQ(e->MarcoVisible, 0); // image and QR labels get no frame
    // The press on the frame also hides the handles.
    EXPECT_FALSE(v.pirulos->handles[0]->isVisible());
}

// ---------------------------------------------------------------------------
// The label clipboard

TEST_F(Edicion, TresPegadosTrasUnaCopiaQuedanA10A20YA30) {
    auto& v = ventana();
    MyLabel* original = Coloca(etCode39, QPoint(100, 60));
    // Copying keeps a hidden copy outside label_vector; the vector still holds only the original.
    v.Copiar1->trigger();
    ASSERT_NE(v.etiquetaCopiada, nullptr);
    EXPECT_FALSE(v.etiquetaCopiada->isVisible());
    EXPECT_EQ(v.label_vector.size(), 1u);
    for (int i = 1; i <= 3; ++i) {
        MyLabel* copia = v.etiquetaCopiada;
        v.Guardar1->setEnabled(false);
        // Each paste inserts the copy object itself and makes a new hidden copy for the next
        // paste, each one 10 pixels further down and to the right: paste 1 at (110, 70), paste 3
        // at (130, 90).
        v.Pegar1->trigger();
        ASSERT_EQ(v.label_vector.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(v.label_vector.back(), copia);
        EXPECT_EQ(copia->pos(), QPoint(100 + 10 * i, 60 + 10 * i));
        EXPECT_TRUE(copia->isVisible());
        EXPECT_EQ(v.etiquetaSeleccionada, copia);
        EXPECT_NE(v.etiquetaCopiada, copia); // a fresh copy for the next paste
        EXPECT_TRUE(v.Modificado());
        EXPECT_EQ(v.controlActivo, original); // left as it was
        EXPECT_EQ(copia->size(), original->size());
    }
}

TEST_F(Edicion, UnaSegundaCopiaLiberaLaPrimera) {
    auto& v = ventana();
    Coloca(etNumero, QPoint(100, 60));
    v.Copiar1->trigger();
    // QPointer becomes null once the object is deleted, which shows whether the second copy freed
    // the first.
    QPointer<MyLabel> primera = v.etiquetaCopiada;
    v.Copiar1->trigger();
    EXPECT_TRUE(primera.isNull());
    ASSERT_NE(v.etiquetaCopiada, nullptr);
    v.Pegar1->trigger();
    QPointer<MyLabel> pegada = v.label_vector.back();
    // Making the pasted label active lets the next copy start from it.
    v.controlActivo = pegada.data();
    v.Copiar1->trigger(); // the pasted label is not freed by the next copy
    EXPECT_FALSE(pegada.isNull());
}

TEST_F(Edicion, CortarLaSeleccionadaEntreOtrasYPegarLaDevuelve) {
    auto& v = ventana();
    MyLabel* a = Coloca(etNumero, QPoint(50, 50));
    QPointer<MyLabel> b = Coloca(etTextoVariable, QPoint(200, 120));
    MyLabel* c = Coloca(etCode128, QPoint(300, 300));
    // Clicking b makes it both the selected label and the active control, which Cut needs.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(2, 2));
    v.Cortar1->trigger();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(v.label_vector, (std::vector<MyLabel*>{a, c}));
    // After the cut, the selection goes to the last label in label_vector (c), not to a neighbour
    // of b.
    EXPECT_EQ(v.etiquetaSeleccionada, c); // the last one, not a neighbour
    EXPECT_EQ(v.controlActivo, c);
    v.Pegar1->trigger();
    ASSERT_EQ(v.label_vector.size(), 3u);
    MyLabel* pegada = v.label_vector.back();
    EXPECT_EQ(pegada->Tipo, etTextoVariable);
    // The cut is kept as a copy: the paste restores b's kind at b's position plus (10, 10), that
    // is (210, 130).
    EXPECT_EQ(pegada->pos(), QPoint(210, 130));
}

TEST_F(Edicion, CortarOtraEtiquetaQueLaSeleccionadaNoHaceNada) {
    auto& v = ventana();
    MyLabel* a = Coloca(etNumero, QPoint(50, 50));
    Coloca(etNumero, QPoint(200, 200));
    // The second label is the selected one, so with a as the active control both Cut and Delete do
    // nothing, and nothing is copied.
    v.controlActivo = a;
    v.Cortar1->trigger();
    v.Eliminar1->trigger();
    EXPECT_EQ(v.label_vector.size(), 2u);
    EXPECT_EQ(v.etiquetaCopiada, nullptr);
}

TEST_F(Edicion, BorrarLaUnicaEtiquetaOcultaLaCaja) {
    auto& v = ventana();
    QPointer<MyLabel> e = Coloca(etQRVariable, QPoint(50, 50));
    v.Guardar1->setEnabled(false);
    // Button2 deletes the selected label; with none left, the selection, the active control, the
    // label box and the handles all go.
    QTest::mouseClick(v.Button2, Qt::LeftButton);
    EXPECT_TRUE(e.isNull());
    EXPECT_TRUE(v.label_vector.empty());
    EXPECT_EQ(v.etiquetaSeleccionada, nullptr);
    EXPECT_EQ(v.controlActivo, nullptr);
    EXPECT_FALSE(v.GroupBox4->isVisible());
    EXPECT_FALSE(v.pirulos->handles[0]->isVisible());
    EXPECT_TRUE(v.Modificado());
    v.Pegar1->trigger(); // nothing to act on: only marks the project modified
    EXPECT_TRUE(v.label_vector.empty());
}

TEST_F(Edicion, BorrarUnaDeVariasSeleccionaLaUltima) {
    auto& v = ventana();
    MyLabel* a = Coloca(etNumero, QPoint(50, 50));
    QPointer<MyLabel> b = Coloca(etNumero, QPoint(50, 150));
    MyLabel* c = Coloca(etNumero, QPoint(50, 250));
    MyLabel* d = Coloca(etCode39, QPoint(50, 350));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(2, 2));
    Activa();
    // Ctrl+Delete reaches the Edit menu's Delete only while the window is active, hence Activa()
    // first.
    QTest::keyClick(&v, Qt::Key_Delete, Qt::ControlModifier); // Edit menu, Delete
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(v.label_vector, (std::vector<MyLabel*>{a, c, d}));
    EXPECT_EQ(v.etiquetaSeleccionada, d);
    EXPECT_EQ(v.controlActivo, d);
    EXPECT_TRUE(v.pirulos->handles[0]->isVisible());
    // The new selection, d, fills the position edits: its left edge of 50 pixels shows in
    // millimetres.
    EXPECT_EQ(v.Edit1->text(), panel::FormatoUnDecimal(v.PxAMmX(50)));
}

TEST_F(Edicion, LoCopiadoSePuedePegarTrasBorrarElOriginal) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero, QPoint(70, 80));
    // A prefix text is set, so the paste can be checked for keeping label properties.
    e->TextoPrevio = QStringLiteral("N.º ");
    v.Copiar1->trigger();
    v.Eliminar_etiqueta->trigger();
    ASSERT_TRUE(v.label_vector.empty());
    // Clicking the new-label button makes a non-label the active control; its menu is hidden again
    // straight after.
    QTest::mouseClick(v.Etiqueta, Qt::LeftButton); // anything but a label as active control
    v.PopupMenu1->hide();
    Coloca(etNumero, QPoint(300, 300));
    v.Pegar1->trigger();
    ASSERT_EQ(v.label_vector.size(), 2u);
    // The paste still uses the deleted original's position plus (10, 10), that is (80, 90),
    // wherever the other label stands.
    EXPECT_EQ(v.label_vector.back()->pos(), QPoint(80, 90));
    EXPECT_EQ(v.label_vector.back()->TextoPrevio, QStringLiteral("N.º "));
}

TEST_F(Edicion, CerrarElProyectoVaciaElPortapapeles) {
    auto& v = ventana();
    QPointer<MyLabel> e = Coloca(etNumero, QPoint(70, 80));
    v.Copiar1->trigger();
    QPointer<MyLabel> copia = v.etiquetaCopiada;
    // With nothing to save, Close asks no question, so the test does not block.
    v.Guardar1->setEnabled(false); // nothing to save: no question
    v.Cerrar1->trigger();
    EXPECT_TRUE(e.isNull());
    EXPECT_TRUE(copia.isNull());
    EXPECT_EQ(v.etiquetaCopiada, nullptr);
    EXPECT_EQ(v.controlActivo, nullptr);
    v.Pegar1->trigger();
    EXPECT_TRUE(v.label_vector.empty());
}

TEST_F(Edicion, MenuContextualDeLaEtiquetaCopiaYBorra) {
    auto& v = ventana();
    MyLabel* a = Coloca(etNumero, QPoint(50, 50));
    QPointer<MyLabel> b = Coloca(etNumero, QPoint(50, 200));
    // The right press selects the label; the context-menu event is sent by hand, and then the menu
    // must be open.
    QTest::mousePress(a, Qt::RightButton, {}, QPoint(3, 3)); // the right press selects
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 3), a->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(a, &menu);
    QTest::mouseRelease(a, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_TRUE(v.LabelPopupMenu->isVisible());
    EXPECT_EQ(v.controlActivo, a);
    EXPECT_EQ(v.etiquetaSeleccionada, a);
    v.LabelCopy->trigger();
    EXPECT_NE(v.etiquetaCopiada, nullptr);
    v.LabelPopupMenu->hide();
    // The menu is hidden before the delete action is triggered; only b is left afterwards.
    v.LabelEliminar->trigger();
    EXPECT_EQ(v.label_vector, (std::vector<MyLabel*>{b.data()}));
}

TEST_F(Edicion, MenuContextualDeLaHojaHabilitaPegarSoloConAlgoCopiado) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero, QPoint(50, 50));
    // Sends a context-menu event at (400, 400) on the sheet, which opens the sheet's menu.
    const auto abre = [&] {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(400, 400),
                               v.Panel2->mapToGlobal(QPoint(400, 400)));
        QApplication::sendEvent(v.Panel2, &menu);
    };
    abre();
    EXPECT_TRUE(v.PanelPopupMenu->isVisible());
    // Without a copied label, the sheet menu's Paste is disabled.
    EXPECT_FALSE(v.Pegar2->isEnabled());
    v.PanelPopupMenu->hide();
    v.controlActivo = e;
    v.Copiar1->trigger();
    abre();
    EXPECT_TRUE(v.Pegar2->isEnabled());
    // Pasting from the sheet menu adds the copied label next to the original.
    v.Pegar2->trigger();
    v.PanelPopupMenu->hide();
    EXPECT_EQ(v.label_vector.size(), 2u);
}

TEST_F(Edicion, PegarDesdeLaHojaConUnEditActivoPegaElTextoEnElEdit) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero, QPoint(50, 50));
    // The copy is only there to enable Paste in the sheet menu.
    v.Copiar1->trigger(); // a label copied: Paste is enabled in the menu
    QTest::mouseClick(v.Edit1, Qt::LeftButton);
    EXPECT_EQ(v.controlActivo, v.Edit1);
    v.Edit1->selectAll();
    // The system clipboard holds the text that should go into the active edit.
    QGuiApplication::clipboard()->setText(QStringLiteral("12.5"));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(400, 400),
                           v.Panel2->mapToGlobal(QPoint(400, 400)));
    QApplication::sendEvent(v.Panel2, &menu);
    // With Edit1 as the active control, Paste puts the clipboard text into the edit, and the
    // label's left edge moves to 12.5 mm; Edit1 stays pending.
    v.Pegar2->trigger();
    v.PanelPopupMenu->hide();
    EXPECT_EQ(v.label_vector.size(), 1u); // no label pasted
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("12.5"));
    EXPECT_EQ(e->x(), v.MmAPxX(12.5));
    EXPECT_EQ(v.editPendiente, v.Edit1);
}

TEST_F(Edicion, CopiarConUnEditActivoCopiaTextoNuncaLaEtiqueta) {
    auto& v = ventana();
    Coloca(etNumero, QPoint(100, 100));
    Activa();
    QTest::mouseClick(v.Edit2, Qt::LeftButton);
    v.Edit2->setFocus();
    v.Edit2->selectAll();
    // The clipboard is emptied first, so a match afterwards shows that Ctrl+C copied the edit's
    // text.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(v.Edit2, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), v.Edit2->text());
    EXPECT_EQ(v.etiquetaCopiada, nullptr);
}

TEST_F(Edicion, CortarYSuprimirEnUnEditAplicanElTexto) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero, QPoint(100, 100));
    Activa();
    v.Edit3->setFocus();
    QTest::mouseClick(v.Edit3, Qt::LeftButton);
    v.Edit3->setText(QStringLiteral("1234"));
    // Selection from index 2, length 2, picks "34"; cutting it leaves "12", which is applied to
    // the label's Desde and shown as "0012".
    v.Edit3->setSelection(2, 2);
    QTest::keyClick(v.Edit3, Qt::Key_X, Qt::ControlModifier); // Edit menu, Cut
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("34"));
    EXPECT_EQ(e->Desde, 12);
    EXPECT_EQ(e->Texto, QStringLiteral("0012"));
    // Deleting the first character leaves "2"; the label stays, and Desde becomes 2.
    v.Edit3->setSelection(0, 1);
    QTest::keyClick(v.Edit3, Qt::Key_Delete, Qt::ControlModifier); // Edit menu, Delete
    EXPECT_EQ(v.Edit3->text(), QStringLiteral("2"));
    EXPECT_EQ(e->Desde, 2);
    EXPECT_EQ(v.label_vector.size(), 1u); // the label is not deleted
    QGuiApplication::clipboard()->setText(QStringLiteral("77"));
    v.Edit3->selectAll();
    // The paste replaces the whole text with the clipboard's "77", which is applied at once.
    QTest::keyClick(v.Edit3, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->Desde, 77);
}

// ---------------------------------------------------------------------------
// Ctrl+arrows

TEST_F(Edicion, CtrlFlechasMuevenUnPixelDentroDeLaHoja) {
    auto& v = ventana();
    const QSize hoja = Hoja();
    MyLabel* e = Coloca(etNumero, QPoint(100, 100));
    Activa();
    // Each case gives an arrow, a start position and the expected result: a move of one pixel, or
    // none at a sheet edge; the last case shows one pixel from the right edge still moves onto it.
    const struct {
        Qt::Key tecla;
        QPoint antes, despues;
    } casos[] = {
        {Qt::Key_Left, {100, 100}, {99, 100}},
        {Qt::Key_Right, {100, 100}, {101, 100}},
        {Qt::Key_Up, {100, 100}, {100, 99}},
        {Qt::Key_Down, {100, 100}, {100, 101}},
        {Qt::Key_Left, {0, 100}, {0, 100}},
        {Qt::Key_Up, {100, 0}, {100, 0}},
        {Qt::Key_Right, {hoja.width() - e->width(), 5}, {hoja.width() - e->width(), 5}},
        {Qt::Key_Down, {5, hoja.height() - e->height()}, {5, hoja.height() - e->height()}},
        {Qt::Key_Right, {hoja.width() - e->width() - 1, 5}, {hoja.width() - e->width(), 5}},
    };
    for (const auto& c : casos) {
        e->move(c.antes);
        v.Guardar1->setEnabled(false);
        QTest::keyClick(&v, c.tecla, Qt::ControlModifier);
        EXPECT_EQ(e->pos(), c.despues) << c.tecla;
        // The project is marked modified only when the label actually moves.
        EXPECT_EQ(v.Modificado(), c.antes != c.despues);
        if (c.antes != c.despues) {
            EXPECT_EQ(v.Edit1->text(), panel::FormatoUnDecimal(v.PxAMmX(e->x())));
            EXPECT_EQ(v.Edit2->text(), panel::FormatoUnDecimal(v.PxAMmY(e->y())));
        }
    }
    // In an edit the keys still move the label.
    v.Edit7->setFocus();
    // With an edit focused, Ctrl+Right still moves the label one pixel, from (50, 50) to (51, 50).
    e->move(50, 50);
    QTest::keyClick(v.Edit7, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(e->pos(), QPoint(51, 50));
    // Not while another tab is shown.
    v.PageControl1->setCurrentIndex(0);
    // On tab 0 the keys do nothing.
    QTest::keyClick(&v, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(e->pos(), QPoint(51, 50));
}

// ---------------------------------------------------------------------------
// Font and colour

TEST_F(Edicion, ElDialogoDeFuenteCambiaFuenteYColorDelTexto) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero, QPoint(100, 100));
    const QSize antes = e->size();
    QFont grande(QStringLiteral("Arial"));
    grande.setPointSize(40);
    grande.setBold(true);
    // The scripted dialog ignores the font and colour it is opened with and answers bold 40-point
    // Arial in red.
    guion().respuestasFuente.push_back([&](const QFont&, const QColor&) {
        return plataforma::FuenteElegida{grande, Qt::red};
    });
    v.Guardar1->setEnabled(false);
    QTest::mouseClick(v.BitBtn11, Qt::LeftButton);
    ASSERT_EQ(guion().fuentesIniciales.size(), 1u);
    // The dialog opens on the label's current font of 20 points in black.
    EXPECT_EQ(guion().fuentesIniciales[0].fuente.pointSize(), 20);
    EXPECT_EQ(guion().fuentesIniciales[0].color, QColor(Qt::black));
    EXPECT_TRUE(e->CanvasFont.bold());
    EXPECT_EQ(e->CanvasFont.pointSize(), 40);
    // The bigger font makes the label grow in both directions.
    EXPECT_GT(e->width(), antes.width());
    EXPECT_GT(e->height(), antes.height());
    EXPECT_EQ(e->ColorFuente, QColor(Qt::red));
    EXPECT_EQ(e->CanvasFontColor, QColor(Qt::red));
    // The new colour shows in the label's picture and on the Panel4 swatch.
    EXPECT_TRUE(TieneColor(e->Picture, Qt::red));
    EXPECT_EQ(v.Panel4->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(v.controlActivo, v.BitBtn11);
    EXPECT_FALSE(e->Transparent);

    // Cancel changes nothing.
    const QSize ahora = e->size();
    // Modified is cleared, so Modificado() shows whether the cancelled dialog changed anything.
    v.Guardar1->setEnabled(false);
    QTest::mouseClick(v.BitBtn11, Qt::LeftButton);
    EXPECT_EQ(e->size(), ahora);
    EXPECT_FALSE(v.Modificado());
}

TEST_F(Edicion, UnDialogoDeFuenteQueFallaSigueComoSiSeAceptara) {
    auto& v = ventana();
    MyLabel* e = Coloca(etTextoVariable, QPoint(100, 100));
    // The scripted dialog throws instead of answering.
    guion().respuestasFuente.push_back(
        [](const QFont&, const QColor&) -> std::optional<plataforma::FuenteElegida> {
            throw std::runtime_error("no fonts");
        });
    v.Guardar1->setEnabled(false);
    v.BitBtn11Click();
    // After the failure the font stays at 20 points, yet the project is marked modified, and no
    // message box is shown.
    EXPECT_EQ(e->CanvasFont.pointSize(), 20);
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(v.controlActivo, v.BitBtn11);
    EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Caja).empty());
}

TEST_F(Edicion, ElDialogoDeColorAbreEnElUltimoColorMostrado) {
    auto& v = ventana();
    MyLabel* a = Coloca(etNumero, QPoint(100, 100));
    const QColor azul(0, 0, 200);
    // Two queued answers: blue for the first colour dialog, std::nullopt (cancel) for the second.
    guion().respuestasColor = {azul, std::nullopt};
    const int ancho = a->width();
    v.Guardar1->setEnabled(false);
    QTest::mouseClick(v.BitBtn6, Qt::LeftButton);
    // The colour dialog sets the drawing colour and the swatch, but not ColorFuente, and leaves
    // the width as it was.
    EXPECT_EQ(a->CanvasFontColor, azul);
    EXPECT_TRUE(TieneColor(a->Picture, azul));
    EXPECT_EQ(a->ColorFuente, QColor(Qt::black)); // only the font dialog sets it
    EXPECT_EQ(a->width(), ancho);
    EXPECT_EQ(v.Panel4->palette().color(QPalette::Window), azul);
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(v.controlActivo, v.BitBtn6);

    // Another label: the dialog opens on blue, not on the label's black; a
    // click on the colour swatch opens it too. Cancel leaves the label black.
    MyLabel* b = Coloca(etNumero, QPoint(100, 300));
    // A click on the Panel4 swatch opens the colour dialog as well; the queued cancel leaves b
    // black.
    QTest::mouseClick(v.Panel4, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(guion().coloresIniciales.size(), 2u);
    // The first dialog started on the label's black; the second starts on the last colour shown,
    // blue, not on b's colour.
    EXPECT_EQ(guion().coloresIniciales[0], QColor(Qt::black));
    EXPECT_EQ(guion().coloresIniciales[1], azul);
    EXPECT_EQ(b->CanvasFontColor, QColor(Qt::black));

    // Copies keep the colour.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(2, 2));
    // Copying a and pasting it keeps the blue, and the swatch shows blue for the pasted label.
    v.Copiar1->trigger();
    v.Pegar1->trigger();
    EXPECT_EQ(v.label_vector.back()->CanvasFontColor, azul);
    EXPECT_EQ(v.Panel4->palette().color(QPalette::Window), azul);
}

} // namespace
