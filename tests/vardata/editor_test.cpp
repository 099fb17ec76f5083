// The variable-data editor driven as a user drives it: the grid and its
// clipboard, rows inserted and deleted, folders of pictures, the problems of
// picture paths, thumbnails, the CSV import, OK and Cancel.
#include "vardata/CargaLista.h"

#include "model/MyLabel.h"
#include "support/DialogosGuionados.h"
#include "support/Escaner.h"
#include "texts/Textos.h"
#include "vardata/DatosVariables.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Gives "item1" to "itemN", in order; an n of 0 or less gives an empty list.
QStringList Numeradas(int n, const QString& prefijo = QStringLiteral("item")) {
    QStringList r;
    for (int i = 1; i <= n; ++i)
        r << prefijo + QString::number(i);
    return r;
}

// Each test runs in language 1 with an empty clipboard. The language that was current before is
// saved and restored afterwards.
class Editor : public ::testing::Test {
protected:
    // The clipboard is cleared so that no test sees text copied by an earlier one.
    void SetUp() override {
        idioma = IdiomaActual;
        IdiomaActual = 1;
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        // The form is destroyed before the label and the list, because it was built holding raw
        // pointers to both.
        forma.reset();
        etiqueta.reset();
        lista.reset();
        IdiomaActual = idioma;
    }

    // Opens a fresh editor of the given type over a new label and a new list holding the items.
    // The label's failed items and error map are preset, so the form starts with known problems.
    // The old form is reset first, so it never outlives the label and list it points to. The
    // window is shown and exposed before returning, because the clicks and the drawing checks need
    // real geometry.
    TFDatoVariable& Abre(TipoEtiqueta tipo, const QStringList& items = {},
                         std::vector<std::int32_t> fallidos = {},
                         std::map<QString, QString> errores = {}) {
        forma.reset();
        etiqueta = std::make_unique<MyLabel>(1, nullptr, tipo, false);
        etiqueta->ItemsConError = std::move(fallidos);
        etiqueta->ErroresItems = std::move(errores);
        lista = std::make_unique<QListWidget>();
        lista->addItems(items);
        forma = std::make_unique<TFDatoVariable>(nullptr, lista.get(), etiqueta.get());
        forma->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(forma.get()));
        return *forma;
    }

    // The grid with exactly these rows.
    void Filas(const QStringList& items) {
        // Replaces the grid rows with exactly these items and makes row 0 current. This lets a
        // test start from a known grid without going through a list.
        forma->modelo->Reemplaza(std::vector<QString>(items.begin(), items.end()),
                                 int(items.size()));
        forma->FijaFilaActual(0);
    }
    // Text of every grid row, including the empty rows at the end that ObtieneLista leaves out.
    QStringList Celdas() const {
        QStringList r;
        for (int i = 0; i < forma->FilasGrilla(); ++i)
            r << forma->Celda(i);
        return r;
    }
    // The display text of column 0, which holds the row numbers.
    QStringList Numeros() const {
        QStringList r;
        for (int i = 0; i < forma->FilasGrilla(); ++i)
            r << forma->modelo->data(forma->modelo->index(i, 0), Qt::DisplayRole).toString();
        return r;
    }
    // Turns UTF-8 literals into the vector type that ObtieneLista returns, so the two compare
    // directly.
    std::vector<QString> Lista(std::initializer_list<const char*> textos) const {
        std::vector<QString> r;
        for (const char* t : textos)
            r.push_back(QString::fromUtf8(t));
        return r;
    }

    // Sends the key to the grid itself, not to any open cell editor.
    void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(forma->gridImageList, tecla, mods);
    }
    // Scrolls first, because a row outside the viewport has no clickable rectangle. Column 1 is
    // the default because it holds the item text; column 0 holds the numbers.
    QPoint CentroDe(int fila, int columna = 1) const {
        forma->gridImageList->scrollTo(forma->modelo->index(fila, columna));
        return forma->gridImageList->visualRect(forma->modelo->index(fila, columna)).center();
    }
    void Clic(int fila, int columna = 1, Qt::MouseButton boton = Qt::LeftButton) {
        QTest::mouseClick(forma->gridImageList->viewport(), boton, {}, CentroDe(fila, columna));
    }
    // Finds the first visible line edit inside the grid's viewport, or returns nullptr when no
    // cell is being edited.
    QLineEdit* EditorAbierto() const {
        for (auto* e : forma->gridImageList->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // A double-click on a cell: its first click, then the double-click event
    // (QTest's own double-click does not reach an item view's viewport as one).
    void DobleClic(int fila) {
        Clic(fila);
        QWidget* vista = forma->gridImageList->viewport();
        const QPoint p = CentroDe(fila);
        QMouseEvent doble(QEvent::MouseButtonDblClick, p, vista->mapToGlobal(p), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vista, &doble);
        QMouseEvent suelta(QEvent::MouseButtonRelease, p, vista->mapToGlobal(p), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vista, &suelta);
    }
    // A click on a cell opens its editor (editing is on): the cell's editor.
    QLineEdit* EditaFila(int fila) {
        // A click on a row that is already current does not move the current row. So another row
        // is clicked first: row 1 when the target is row 0, otherwise row 0. The click on the
        // target then makes it current and opens its editor.
        if (forma->FilaActual() == fila)
            Clic(fila == 0 ? 1 : 0);
        Clic(fila);
        return EditorAbierto();
    }
    // The pixmap currently shown as the thumbnail. It is a null image when the thumbnail is
    // cleared.
    QImage Miniatura() const { return forma->ImgThumbnail->pixmap().toImage(); }

    // A picture file of one colour.
    QString Imagen(const QString& nombre, QSize tam, QColor color = Qt::red,
                   const char* formato = "PNG") {
        // Writes a picture of one solid colour into the temporary folder and returns its full
        // path.
        QImage img(tam, QImage::Format_RGB32);
        img.fill(color);
        const QString ruta = dir.filePath(nombre);
        EXPECT_TRUE(img.save(ruta, formato));
        return ruta;
    }
    // Writes raw bytes to a file in the temporary folder, so a test can build files that are not
    // valid pictures.
    QString Archivo(const QString& nombre, const QByteArray& bytes) {
        const QString ruta = dir.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return ruta;
    }
    // True when some pixel of the cell's text is red.
    bool CeldaEnRojo(int fila) {
        forma->gridImageList->viewport()->repaint();
        const QImage img = forma->gridImageList->viewport()->grab().toImage();
        const QRect r = forma->gridImageList->visualRect(forma->modelo->index(fila, 1));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    }

    // The scripted dialogs stay installed for the whole test. guion() exposes the files and
    // folders they return and the dialogs they record.
    DialogosInstalados dialogos;
    DialogosGuionados& guion() { return dialogos.guion(); }
    QTemporaryDir dir;
    std::unique_ptr<MyLabel> etiqueta;
    std::unique_ptr<QListWidget> lista;
    std::unique_ptr<TFDatoVariable> forma;
    std::int32_t idioma = 0;
};

// ---------------------------------------------------------------------------
// Opening, the list and closing

TEST_F(Editor, ListaVaciaDaOchentaYCuatroFilasNumeradas) {
    // An empty list still opens with 84 numbered rows. ObtieneLista then returns a single empty
    // string, not an empty vector.
    auto& f = Abre(etTextoVariable);
    EXPECT_EQ(f.FilasGrilla(), 84);
    EXPECT_EQ(Numeros().front(), QStringLiteral("1"));
    EXPECT_EQ(Numeros().back(), QStringLiteral("84"));
    EXPECT_EQ(f.ObtieneLista(), Lista({""}));
    EXPECT_EQ(f.gridImageList->columnWidth(0), 32);
}

// A list of 3 items gives 3 + 16 = 19 rows; the empty middle item stays an empty row.
TEST_F(Editor, UnaListaDeNItemsTieneNMasDieciseisFilas) {
    auto& f = Abre(etTextoVariable, {QStringLiteral("uno"), QString(), QStringLiteral("tres")});
    EXPECT_EQ(f.FilasGrilla(), 19);
    EXPECT_EQ(Celdas().mid(0, 4),
              (QStringList{QStringLiteral("uno"), QString(), QStringLiteral("tres"), QString()}));
    EXPECT_EQ(f.ObtieneLista(), Lista({"uno", "", "tres"}));
}

// Only trailing empty rows are dropped. A row holding only blanks counts as content, and a grid
// with nothing in it still yields one empty item.
TEST_F(Editor, ObtieneListaHastaElUltimoItemNoVacio) {
    Abre(etTextoVariable);
    const struct {
        QStringList filas;
        std::vector<QString> lista;
    } casos[] = {
        {{"a", "", "b", "", ""}, Lista({"a", "", "b"})},
        {{"", "", "", "", "", "x", "", ""}, Lista({"", "", "", "", "", "x"})},
        {{"a", " ", ""}, Lista({"a", " "})},
        {{" a\t", ""}, Lista({" a\t"})},
        {{"", "", ""}, Lista({""})},
    };
    for (const auto& c : casos) {
        Filas(c.filas);
        EXPECT_EQ(forma->ObtieneLista(), c.lista) << c.filas.join('|').toStdString();
    }
}

TEST_F(Editor, TextosYTituloSegunElTipo) {
    auto& t = Abre(etTextoVariable);
    EXPECT_EQ(t.LabelInfo->text(), TextoIdioma(23));
    EXPECT_EQ(t.LabelInfo->y(), 23);
    EXPECT_TRUE(t.BtnDir->isHidden());
    // Emitting aboutToShow lets the menu update what it enables without actually opening the menu.
    emit t.Edit1->aboutToShow();
    EXPECT_FALSE(t.ReadDirectory1->isEnabled());
    EXPECT_EQ(t.BtnLoadCSV->text(), QStringLiteral("Import CSV"));
    EXPECT_EQ(t.Paste1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(t.SelectAll2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(t.DeleteRow2->text(), QStringLiteral("Delete Row"));

    auto& i = Abre(etImagenVariable);
    EXPECT_EQ(i.LabelInfo->y(), 4);
    EXPECT_TRUE(i.LabelInfo->text().startsWith(QStringLiteral(" Variable image list.")));
    EXPECT_FALSE(i.BtnDir->isHidden());
    EXPECT_TRUE(i.LabelProblemas->isHidden());
    emit i.Edit1->aboutToShow();
    EXPECT_TRUE(i.ReadDirectory1->isEnabled());

    auto& q = Abre(etQRVariable);
    EXPECT_EQ(q.LabelInfo->text(), TextoIdioma(25));
    EXPECT_TRUE(q.BtnDir->isHidden());
}

TEST_F(Editor, CancelarNoTocaNiLaListaNiLaEtiqueta) {
    auto& f = Abre(etImagenVariable, {QStringLiteral("/no/existe.png")}, {0},
                   {{QStringLiteral("/no/existe.png"), QStringLiteral("viejo")}});
    // Row 2 is past the single item, so the typed path goes into a new row that Cancel must throw
    // away.
    QLineEdit* editor = EditaFila(2);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("/otra/ruta.png"));
    EXPECT_EQ(f.Celda(2), QStringLiteral("/otra/ruta.png"));
    QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    EXPECT_EQ(f.result(), TFDatoVariable::mrCancel);
    ASSERT_EQ(lista->count(), 1);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("/no/existe.png"));
    EXPECT_EQ(etiqueta->ErroresItems.size(), 1u);
    EXPECT_EQ(etiqueta->ErroresItems[QStringLiteral("/no/existe.png")], QStringLiteral("viejo"));
}

TEST_F(Editor, OkDevuelveLoEscritoYCopiaLosProblemasALaEtiqueta) {
    const QString rota = QStringLiteral("/no/existe.png");
    auto& f = Abre(etImagenVariable, {rota, QStringLiteral("/tampoco.jpg")}, {0},
                   {{rota, QStringLiteral("viejo")}});
    // The label's failed item is a known problem from the start.
    EXPECT_TRUE(f.conProblema.count(rota));
    EXPECT_EQ(f.problemas[rota], QStringLiteral("viejo"));
    EXPECT_FALSE(f.LabelProblemas->isHidden());

    // Row 3 is written while row 2 stays empty, so the returned list keeps an empty item between
    // them.
    ASSERT_NE(EditaFila(3), nullptr);
    QTest::keyClicks(EditorAbierto(), QStringLiteral("/nueva.gif"));
    // The repaint makes the drawing check each path, which is how /tampoco.jpg gets its
    // missing-file message before OK.
    f.gridImageList->viewport()->repaint();
    QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), TFDatoVariable::mrOk);
    EXPECT_EQ(f.ObtieneLista(), Lista({"/no/existe.png", "/tampoco.jpg", "", "/nueva.gif"}));
    // Every problem found while editing reaches the label; none is removed.
    EXPECT_EQ(etiqueta->ErroresItems[rota], QStringLiteral("viejo"));
    // The drawing found the second path missing.
    EXPECT_EQ(etiqueta->ErroresItems[QStringLiteral("/tampoco.jpg")], TextoIdioma(100));
}

TEST_F(Editor, CerrarLaVentanaEsCancelar) {
    auto& f = Abre(etTextoVariable, {QStringLiteral("a")});
    // Closing the window without a button must still leave a result, and that result is Cancel.
    f.close();
    EXPECT_EQ(f.result(), TFDatoVariable::mrCancel);
}

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(Editor, PegarEscribeUnItemPorLineaYAgregaFilas) {
    auto& f = Abre(etTextoVariable);
    // Each case pastes into 16 rows named old0 to old15, starting from filaInicial. It checks the
    // row count and the first rows after the paste.
    const struct {
        const char* nombre;
        QString texto;
        int filaInicial;
        int filas;          // rows after the paste
        QStringList inicio; // the first rows after it
    } casos[] = {
        {"dos lineas CR LF", QStringLiteral("x\r\ny\r\n"), 0, 16, {"x", "y", "old2"}},
        {"mezcla de finales", QStringLiteral("a\rb\nc\r\n\r\nd"), 0, 16, {"a", "b", "c", "", "d"}},
        {"tabuladores enteros", QStringLiteral("a\tb\nc"), 1, 16, {"old0", "a\tb", "c", "old3"}},
        {"desde la fila 14", QStringLiteral("p\nq\nr"), 14, 18, {}},
    };
    // The grid is rebuilt before every case, so the cases do not depend on one another.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QStringList viejas;
        for (int i = 0; i < 16; ++i)
            viejas << QStringLiteral("old%1").arg(i);
        Filas(viejas);
        f.FijaFilaActual(c.filaInicial);
        QGuiApplication::clipboard()->setText(c.texto);
        // Ctrl+V writes one item per line from the current row down and overwrites what was there.
        // "a\tb" stays one item, because only line breaks split the text.
        Tecla(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.FilasGrilla(), c.filas);
        EXPECT_EQ(Celdas().mid(0, int(c.inicio.size())), c.inicio);
    }
    // From row 14: rows 14 to 16 written; after row 15 the grid grew to 18 rows.
    EXPECT_EQ(Celdas().mid(13), (QStringList{"old13", "p", "q", "r", ""}));
    EXPECT_EQ(Numeros().back(), QStringLiteral("18"));
}

TEST_F(Editor, PegarVeinteLineasEnDieciseisFilasDejaVeintidos) {
    auto& f = Abre(etTextoVariable);
    // CargaCSV with nothing leaves 16 empty rows, unlike an empty list at opening, which gives 84.
    f.CargaCSV({});
    ASSERT_EQ(f.FilasGrilla(), 16);
    QGuiApplication::clipboard()->setText(Numeradas(20).join(QLatin1Char('\n')));
    // 20 lines written from row 0 overrun the 16 rows. The grid ends at 22 rows, so rows 20 and 21
    // are empty.
    emit f.Paste1->triggered();
    EXPECT_EQ(f.FilasGrilla(), 22);
    EXPECT_EQ(f.Celda(19), QStringLiteral("item20"));
    EXPECT_EQ(f.Celda(20), QString());
    EXPECT_EQ(f.Celda(21), QString());
}

TEST_F(Editor, PegarSinTextoNoCambiaNada) {
    auto& f = Abre(etTextoVariable, {QStringLiteral("a"), QStringLiteral("b")});
    // The clipboard holds only an image, so the paste finds no text. The grid keeps its 2 + 16 =
    // 18 rows.
    auto* datos = new QMimeData;
    datos->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(datos);
    Tecla(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.FilasGrilla(), 18);
    EXPECT_EQ(f.ObtieneLista(), Lista({"a", "b"}));
}

TEST_F(Editor, SeleccionarTodoYCopiar) {
    auto& f = Abre(etTextoVariable);
    Filas({QStringLiteral("a"), QString(), QStringLiteral("c")});
    // Select all covers rows 0 to 2, as set by Filas, and turns cell editing off.
    Tecla(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.Seleccion(), std::make_pair(0, 2));
    EXPECT_FALSE(f.EdicionActiva());
    Tecla(Qt::Key_C, Qt::ControlModifier);
    // The copy joins the rows with CR LF and keeps the empty middle row as an empty line.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\r\n\r\nc"));
    // A single cell copies alone.
    Clic(2);
    emit f.Copy2->triggered();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("c"));
}

TEST_F(Editor, CortarCopiaYVacia) {
    auto& f = Abre(etTextoVariable, {QStringLiteral("a"), QStringLiteral("b")});
    Clic(1);
    // Cut copies the cell and then empties it. The row stays, so the grid still has 18 rows.
    Tecla(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b"));
    EXPECT_EQ(f.ObtieneLista(), Lista({"a"}));
    EXPECT_EQ(f.FilasGrilla(), 18);
}

TEST_F(Editor, LasTeclasDelMenuDentroDelEditorDeCelda) {
    auto& f = Abre(etTextoVariable, {QStringLiteral("a"), QStringLiteral("b")});
    QLineEdit* editor = EditaFila(1);
    ASSERT_NE(editor, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
    // Ctrl+V pressed inside the cell editor still runs the grid's paste, so "x\ny" fills rows 1
    // and 2 instead of being typed into the editor.
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.ObtieneLista(), Lista({"a", "x", "y"}));
}

// ---------------------------------------------------------------------------
// Rows

TEST_F(Editor, EliminarFilas) {
    auto& f = Abre(etTextoVariable);
    Filas({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Select all followed by Delete Row removes every row and leaves a single empty row.
    emit f.SelectAll1->triggered();
    emit f.DeleteRow1->triggered();
    EXPECT_EQ(Celdas(), QStringList{QString()});

    Filas({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Clic(2);
    emit f.DeleteRow1->triggered();
    EXPECT_EQ(Celdas(), (QStringList{"a", "b"}));

    Filas({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The pop-up menu acts on the row under the pointer.
    Clic(1, 0, Qt::RightButton);
    EXPECT_EQ(f.FilaActual(), 1);
    emit f.DeleteRow2->triggered();
    EXPECT_EQ(Celdas(), (QStringList{"a", "c"}));
    EXPECT_EQ(Numeros(), (QStringList{"1", "2"}));
}

TEST_F(Editor, InsertarFilaArribaYAbajo) {
    auto& f = Abre(etTextoVariable);
    Filas({"a", "b", "c", "d"});
    Clic(2);
    // Insert above puts an empty row at the current position and keeps the current index at 2,
    // which is now the new row.
    emit f.InsertRowAbove1->triggered();
    EXPECT_EQ(Celdas(), (QStringList{"a", "b", "", "c", "d"}));
    EXPECT_EQ(Numeros(), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(f.FilaActual(), 2);

    Filas({"a", "b", "c"});
    Clic(1);
    // Insert below from row 1 adds the empty row at index 2 and leaves the current row at 1.
    emit f.InsertRowBelow2->triggered();
    EXPECT_EQ(Celdas(), (QStringList{"a", "b", "", "c"}));
    EXPECT_EQ(f.FilaActual(), 1);

    // Below the last row.
    Clic(3);
    emit f.InsertRowBelow1->triggered();
    EXPECT_EQ(Celdas(), (QStringList{"a", "b", "", "c", ""}));
}

TEST_F(Editor, TeclasDeLaGrilla) {
    auto& f = Abre(etTextoVariable);
    Filas({"a", "b", "c"});
    Clic(1);
    // Return moves down one row and does not grow the grid while there is a row below.
    Tecla(Qt::Key_Return);
    EXPECT_EQ(f.FilaActual(), 2);
    EXPECT_EQ(f.FilasGrilla(), 3);
    // Enter on the last row adds one.
    Tecla(Qt::Key_Enter);
    EXPECT_EQ(f.FilaActual(), 3);
    EXPECT_EQ(f.FilasGrilla(), 4);
    EXPECT_EQ(Numeros().back(), QStringLiteral("4"));

    // Delete empties the selection once select all has turned editing off.
    Tecla(Qt::Key_A, Qt::ControlModifier);
    // Delete empties the cells but keeps every row, so the grid stays at 4 rows.
    Tecla(Qt::Key_Delete);
    EXPECT_EQ(f.ObtieneLista(), Lista({""}));
    EXPECT_EQ(f.FilasGrilla(), 4);
    // F2 turns editing on again, and so does a double-click.
    Tecla(Qt::Key_F2);
    EXPECT_TRUE(f.EdicionActiva());
    // With editing back on, Ctrl+A must not open a cell editor.
    Tecla(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(EditorAbierto(), nullptr);
    // The double-click makes row 2 current, turns editing on and opens its editor.
    DobleClic(2);
    EXPECT_TRUE(f.EdicionActiva());
    EXPECT_EQ(f.FilaActual(), 2);
    EXPECT_NE(EditorAbierto(), nullptr);
}

TEST_F(Editor, EnterEnElEditorBajaUnaFila) {
    auto& f = Abre(etTextoVariable, {QStringLiteral("a")});
    ASSERT_NE(EditaFila(0), nullptr);
    // The editor opens with its text selected: typing replaces it.
    QTest::keyClicks(EditorAbierto(), QStringLiteral("bc"));
    QTest::keyClick(EditorAbierto(), Qt::Key_Return);
    EXPECT_EQ(f.FilaActual(), 1);
    EXPECT_EQ(f.Celda(0), QStringLiteral("bc"));
    // The Delete key in an open editor deletes in the editor, not the row.
    QLineEdit* editor = EditaFila(0);
    ASSERT_NE(editor, nullptr);
    // The cursor goes to the start so Delete removes the first character, turning "bc" into "c".
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(f.Celda(0), QStringLiteral("c"));
}

TEST_F(Editor, UnItemEnormeNoTraba) {
    auto& f = Abre(etTextoVariable);
    // A 5-million-character line pasted in must stay whole, and drawing it or opening its editor
    // must not cut it.
    const QString enorme(5'000'000, QLatin1Char('z'));
    QGuiApplication::clipboard()->setText(enorme + QStringLiteral("\nfin"));
    Tecla(Qt::Key_V, Qt::ControlModifier);
    f.gridImageList->viewport()->repaint();
    ASSERT_NE(EditaFila(0), nullptr);
    EXPECT_EQ(f.ObtieneLista().at(0).size(), enorme.size());
    EXPECT_EQ(f.ObtieneLista().at(1), QStringLiteral("fin"));
}

// ---------------------------------------------------------------------------
// Picture paths and their problems

TEST_F(Editor, RutaInexistenteEnRojoConSuMensaje) {
    // The path sits in the temporary folder but the file is made only later, in the middle of the
    // test.
    const QString ruta = dir.filePath(QStringLiteral("luego.png"));
    auto& f = Abre(etImagenVariable, {QStringLiteral("x"), ruta});
    EXPECT_TRUE(CeldaEnRojo(1));
    EXPECT_EQ(f.problemas[ruta], QStringLiteral("File not found."));
    EXPECT_FALSE(f.LabelProblemas->isHidden());
    // Selecting the row shows the message stored first.
    Clic(1);
    // The error line shows the message that was stored for the path, the same text held in
    // problemas.
    EXPECT_EQ(f.EditError->text(), QStringLiteral("File not found."));
    EXPECT_FALSE(Miniatura().isNull()); // the broken-image picture
    // Once the file exists the row is drawn normally again.
    Imagen(QStringLiteral("luego.png"), QSize(10, 10));
    // Clicking another row makes the grid redraw, which checks the now existing file again and
    // removes the problem.
    Clic(3);
    EXPECT_FALSE(CeldaEnRojo(1));
    EXPECT_FALSE(f.conProblema.count(ruta));
}

TEST_F(Editor, UnPdfEsUnProblemaEnEsteEditor) {
    const QString pdf = Archivo(QStringLiteral("doc.pdf"), "%PDF-1.4");
    const QString otro = Archivo(QStringLiteral("otro.pdf"), "%PDF-1.4");
    auto& f = Abre(etImagenVariable, {QString(), pdf});
    // Found by the drawing.
    EXPECT_TRUE(CeldaEnRojo(1));
    // The drawing stores the short message under the path.
    EXPECT_EQ(f.problemas[pdf], QStringLiteral("Unsupported image file format."));
    // Found first by the thumbnail.
    f.MuestraMiniatura(otro);
    EXPECT_EQ(f.problemas[otro], otro + QStringLiteral(" - Unsupported file format."));
    EXPECT_EQ(f.EditError->text(), otro + QStringLiteral(" - Unsupported file format."));
}

TEST_F(Editor, ExtensionesDeImagen) {
    // The match ignores case but needs the leading dot, and extensions that are only close, such
    // as .jpe or .pngx, fail.
    for (const char* e : {".png", ".JPG", ".jpeg", ".Bmp", ".tif", ".TIFF", ".wmf", ".emf", ".gif"})
        EXPECT_TRUE(EsExtensionImagen(QString::fromLatin1(e))) << e;
    for (const char* e : {".pdf", ".xps", ".txt", "", "png", ".pngx", ".jpe"})
        EXPECT_FALSE(EsExtensionImagen(QString::fromLatin1(e))) << e;
    // Only a dot after the last slash starts an extension, and only the text after the last dot
    // counts.
    EXPECT_EQ(ExtensionDe(QStringLiteral("/a.b/c")), QString());
    EXPECT_EQ(ExtensionDe(QStringLiteral("/a/FOTO.JPG")), QStringLiteral(".JPG"));
    EXPECT_EQ(ExtensionDe(QStringLiteral("/a/x.tar.gif")), QStringLiteral(".gif"));
}

TEST_F(Editor, MiniaturaDeUnaImagen) {
    const QString chica = Imagen(QStringLiteral("chica.png"), QSize(50, 30), Qt::red);
    const QString ancha = Imagen(QStringLiteral("ancha.jpg"), QSize(400, 200), Qt::blue, "JPG");
    auto& f = Abre(etImagenVariable, {chica, ancha});
    Clic(0);
    QImage m = Miniatura();
    // A 50x30 picture is smaller than the 114x114 box, so it keeps its size and is centred. It
    // starts at (114-50)/2 = 32 and (114-30)/2 = 42, so red covers x 32..81 and y 42..71.
    ASSERT_EQ(m.size(), QSize(114, 114));
    EXPECT_EQ(m.pixelColor(32, 42), QColor(Qt::red));
    EXPECT_EQ(m.pixelColor(81, 71), QColor(Qt::red));
    EXPECT_EQ(m.pixelColor(31, 42), QColor(Qt::white));
    EXPECT_EQ(m.pixelColor(82, 72), QColor(Qt::white));
    EXPECT_TRUE(f.EditError->text().isEmpty());

    Tecla(Qt::Key_Down);
    m = Miniatura();
    // The 400x200 picture is scaled down to 114x57 and placed at y 28, so it fills rows 28..84 and
    // leaves the rows above and below white.
    EXPECT_EQ(m.pixelColor(57, 27), QColor(Qt::white));
    EXPECT_EQ(m.pixelColor(57, 86), QColor(Qt::white));
    EXPECT_LT(m.pixelColor(1, 30).red(), 40);
    EXPECT_GT(m.pixelColor(1, 30).blue(), 200);
    EXPECT_GT(m.pixelColor(112, 83).blue(), 200);

    // An empty row clears the thumbnail.
    Tecla(Qt::Key_Down);
    // Moving onto an empty row clears the thumbnail completely.
    EXPECT_TRUE(f.ImgThumbnail->pixmap().isNull());
}

TEST_F(Editor, RectanguloDeLaMiniatura) {
    const struct {
        QSize fuente;
        QRect esperado;
    } casos[] = {
        {{50, 30}, {32, 42, 50, 30}},   {{400, 200}, {0, 28, 114, 57}},
        {{200, 400}, {28, 0, 57, 114}}, {{114, 114}, {0, 0, 114, 114}},
        {{300, 250}, {0, 9, 114, 95}},  {{120, 300}, {34, 0, 45, 114}},
        {{1000, 1}, {0, 57, 114, 0}},   {{115, 114}, {0, 0, 114, 113}},
    };
    // Larger sources are scaled down with their sides truncated: 300x250 gives 114 by 250*114/300
    // = 95, placed at y (114-95)/2 = 9. 1000x1 gives a height of 0, and 115x114 gives 114x113 at
    // 0,0 because the half-pixel offset truncates.
    for (const auto& c : casos)
        EXPECT_EQ(RectanguloMiniatura(c.fuente, QSize(114, 114)), c.esperado)
            << c.fuente.width() << "x" << c.fuente.height();
}

TEST_F(Editor, DobleClicEnLaMiniaturaAbreElArchivo) {
    const QString foto = Imagen(QStringLiteral("foto.png"), QSize(20, 20));
    auto& f = Abre(etImagenVariable, {foto});
    Clic(0);
    // The double-click opens the file through the desktop, which the script records as an
    // Escritorio entry holding the file URL.
    QTest::mouseDClick(f.ImgThumbnail, Qt::LeftButton);
    const auto abiertos = guion().DeTipo(DialogoMostrado::Escritorio);
    ASSERT_EQ(abiertos.size(), 1u);
    EXPECT_EQ(abiertos[0].texto, QUrl::fromLocalFile(foto).toString());

    auto& t = Abre(etTextoVariable, {foto});
    Clic(0);
    QTest::mouseDClick(t.ImgThumbnail, Qt::LeftButton);
    // In a text editor the same double-click opens nothing, so the count stays at 1.
    EXPECT_EQ(guion().DeTipo(DialogoMostrado::Escritorio).size(), 1u);
}

TEST_F(Editor, MiniaturaDeUnCodigoQR) {
    auto& f = Abre(etQRVariable, {QStringLiteral("HOLA Ñandú"), QString()});
    Clic(0);
    const QImage m = Miniatura();
    ASSERT_FALSE(m.isNull());
    // Reading the thumbnail back must give the item's exact UTF-8 bytes, accents included.
    EXPECT_EQ(LeeCodigo(m, true), QByteArray("HOLA Ñandú"));
    EXPECT_TRUE(f.conProblema.empty());
    Clic(1);
    // An empty row draws no code and clears the thumbnail.
    EXPECT_TRUE(f.ImgThumbnail->pixmap().isNull());
}

TEST_F(Editor, ImagenesMalasDeUnaCarpetaQuedanComoProblemas) {
    QDir(dir.path()).mkdir(QStringLiteral("fotos"));
    const QString carpeta = dir.filePath(QStringLiteral("fotos"));
    // A PNG cut in half, a text file named as a JPEG, and a BMP that claims
    // 40000 × 40000 pixels.
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        QImage img(64, 64, QImage::Format_RGB32);
        img.fill(Qt::green);
        img.save(&b, "PNG");
    }
    Archivo(QStringLiteral("fotos/cortada.png"), png.left(png.size() / 2));
    Archivo(QStringLiteral("fotos/texto.jpg"), "esto no es una imagen");
    QByteArray bmp("BM");
    // Appends each value in little-endian byte order, to build the picture header field by field.
    auto u32 = [&bmp](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        bmp.append(c, 4);
    };
    auto u16 = [&bmp](quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        bmp.append(c, 2);
    };
    u32(54);
    u32(0);
    u32(54);
    u32(40);
    u32(40000);
    u32(40000);
    u16(1);
    u16(24);
    for (int i = 0; i < 6; ++i)
        u32(0);
    Archivo(QStringLiteral("fotos/enorme.bmp"), bmp);
    Imagen(QStringLiteral("fotos/buena.png"), QSize(8, 8));

    auto& f = Abre(etImagenVariable);
    guion().carpetas = {carpeta};
    QTest::mouseClick(f.BtnDir, Qt::LeftButton);
    // All four files are read, the non-picture one named .jpg included, and four items fill 32
    // rows.
    ASSERT_EQ(f.ObtieneLista().size(), 4u);
    EXPECT_EQ(f.FilasGrilla(), 32);
    for (int fila = 0; fila < 4; ++fila) {
        const QString ruta = f.Celda(fila);
        SCOPED_TRACE(ruta.toStdString());
        Clic(fila);
        if (ruta.endsWith(QStringLiteral("buena.png"))) {
            EXPECT_TRUE(f.EditError->text().isEmpty());
            EXPECT_FALSE(f.conProblema.count(ruta));
            continue;
        }
        EXPECT_FALSE(f.EditError->text().isEmpty());
        EXPECT_EQ(f.problemas[ruta], f.EditError->text());
        EXPECT_FALSE(f.LabelProblemas->isHidden());
        // The failure stays once the row is drawn again, unselected.
        Clic(10);
        EXPECT_TRUE(CeldaEnRojo(fila));
        EXPECT_TRUE(f.conProblema.count(ruta));
        Clic(fila);
        EXPECT_EQ(f.EditError->text(), f.problemas[ruta]);
    }
    // A file mended on disk stops being a problem.
    const QString cortada = QDir(carpeta).filePath(QStringLiteral("cortada.png"));
    // Writing the whole PNG back mends the file, and TieneProblema checks the file again rather
    // than trusting the stored entry.
    Archivo(QStringLiteral("fotos/cortada.png"), png);
    EXPECT_FALSE(f.TieneProblema(cortada));
    QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    // Of the three bad files, only the two still broken reach the label.
    EXPECT_EQ(etiqueta->ErroresItems.size(), 2u);
    EXPECT_FALSE(etiqueta->ErroresItems.count(cortada));
}

TEST_F(Editor, CortarYEliminarOlvidanElProblema) {
    const QString falta = dir.filePath(QStringLiteral("falta.png"));
    auto& f = Abre(etImagenVariable, {falta, falta + QStringLiteral("2")});
    EXPECT_TRUE(f.HayProblemas());
    Clic(0);
    // Cutting the cell forgets that path's problem, because the path is no longer in the grid.
    Tecla(Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(f.problemas.count(falta));
    // The other path is still a problem.
    EXPECT_FALSE(f.LabelProblemas->isHidden());
    Clic(1);
    // Deleting the other row leaves no problem, so the problem label hides and the error line
    // empties.
    emit f.DeleteRow1->triggered();
    EXPECT_TRUE(f.conProblema.empty());
    EXPECT_TRUE(f.LabelProblemas->isHidden());
    EXPECT_TRUE(f.EditError->text().isEmpty());
}

// ---------------------------------------------------------------------------
// Folders of pictures

TEST_F(Editor, LeerUnaCarpeta) {
    QDir d(dir.path());
    d.mkdir(QStringLiteral("sub"));
    Imagen(QStringLiteral("a.png"), QSize(4, 4));
    Imagen(QStringLiteral("B.JPG"), QSize(4, 4), Qt::red, "JPG");
    Archivo(QStringLiteral("notas.txt"), "hola");
    Imagen(QStringLiteral("sub/dentro.png"), QSize(4, 4));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a.png")),
                            dir.filePath(QStringLiteral("enlace.png"))));
    // A link to a file that does not exist, which must not be listed. Its result is not checked,
    // since it only sets the stage.
    QFile::link(dir.filePath(QStringLiteral("falta.png")),
                dir.filePath(QStringLiteral("roto.png")));

    auto& f = Abre(etImagenVariable, {QStringLiteral("viejo")});
    guion().carpetas = {dir.path()};
    // The subfolder is not entered, the text file is skipped, and the link to a picture counts as
    // a picture.
    emit f.ReadDirectory1->triggered();
    // Two pictures and the link to one, in name order.
    const QStringList esperado = {dir.filePath(QStringLiteral("a.png")),
                                  dir.filePath(QStringLiteral("B.JPG")),
                                  dir.filePath(QStringLiteral("enlace.png"))};
    EXPECT_EQ(Celdas().mid(0, 4), esperado + QStringList{QString()});
    EXPECT_EQ(f.FilasGrilla(), 32);
    EXPECT_TRUE(f.LabelProblemas->isHidden());

    // Cancelled: nothing changes.
    QTest::mouseClick(f.BtnDir, Qt::LeftButton);
    EXPECT_EQ(f.FilasGrilla(), 32);
}

// Sheet n gets picture n: whatever order the file system keeps a folder in,
// its pictures come in the order of their names as Windows lists them, case
// left aside, and each folder chosen stays whole in the order chosen.
TEST_F(Editor, LasFotosDeCadaCarpetaEnOrdenDeNombre) {
    QDir(dir.path()).mkdir(QStringLiteral("uno"));
    QDir(dir.path()).mkdir(QStringLiteral("dos"));
    // Made in a scrambled order.
    const QStringList uno = {
        QStringLiteral("foto3.png"), QStringLiteral("_foto.png"),  QStringLiteral("ábaco.jpg"),
        QStringLiteral("Foto1.png"), QStringLiteral("foto10.png"), QStringLiteral("Zeta.png"),
        QStringLiteral("foto4.png"), QStringLiteral("foto2.PNG"),  QStringLiteral("Árbol.png"),
        QStringLiteral("FOTO4.png"), QStringLiteral("foto5.png")};
    for (const QString& n : uno)
        Imagen(QStringLiteral("uno/") + n, QSize(2, 2));
    for (const QString& n : {QStringLiteral("b.png"), QStringLiteral("A.png")})
        Imagen(QStringLiteral("dos/") + n, QSize(2, 2));

    auto& f = Abre(etImagenVariable);
    // Both folders are read in one call, in the order given.
    f.LeeCarpetas({dir.filePath(QStringLiteral("uno")), dir.filePath(QStringLiteral("dos"))});
    QStringList esperado;
    for (const QString& n : {QStringLiteral("uno/Foto1.png"), QStringLiteral("uno/foto10.png"),
                             QStringLiteral("uno/foto2.PNG"), QStringLiteral("uno/foto3.png"),
                             QStringLiteral("uno/FOTO4.png"), QStringLiteral("uno/foto4.png"),
                             QStringLiteral("uno/foto5.png"), QStringLiteral("uno/Zeta.png"),
                             QStringLiteral("uno/_foto.png"), QStringLiteral("uno/ábaco.jpg"),
                             QStringLiteral("uno/Árbol.png"), QStringLiteral("dos/A.png"),
                             QStringLiteral("dos/b.png")})
        esperado << dir.filePath(n);
    const std::vector<QString> leida = f.ObtieneLista();
    EXPECT_EQ(QStringList(leida.begin(), leida.end()).join(u'\n').toStdString(),
              esperado.join(u'\n').toStdString());
}

TEST_F(Editor, VeintePicturasDanTreintaYSeisFilas) {
    for (int i = 0; i < 20; ++i)
        Imagen(QStringLiteral("p%1.png").arg(i), QSize(2, 2));
    auto& f = Abre(etImagenVariable);
    // Twenty pictures give 20 + 16 = 36 rows.
    f.LeeCarpetas({dir.path()});
    EXPECT_EQ(f.FilasGrilla(), 36);
    EXPECT_EQ(f.ObtieneLista().size(), 20u);
}

TEST_F(Editor, VariasCarpetasEnElOrdenDelDialogo) {
    // Returns its own folder list in the order it was set, so the test controls what the dialog
    // answers.
    class DosCarpetas : public DialogosGuionados {
    public:
        QStringList Carpetas(QWidget*, const QString&, const QString&) override { return elegidas; }
        QStringList elegidas;
    };
    QDir(dir.path()).mkdir(QStringLiteral("uno"));
    QDir(dir.path()).mkdir(QStringLiteral("dos"));
    Imagen(QStringLiteral("uno/1.png"), QSize(2, 2));
    Imagen(QStringLiteral("dos/2.png"), QSize(2, 2));
    auto& f = Abre(etImagenVariable);
    auto propios = std::make_unique<DosCarpetas>();
    propios->elegidas = {dir.filePath(QStringLiteral("dos")), dir.filePath(QStringLiteral("uno"))};
    // These dialogs replace the fixture's scripted ones while otros is in scope.
    DialogosInstalados otros(std::move(propios));
    QTest::mouseClick(f.BtnDir, Qt::LeftButton);
    EXPECT_EQ(f.ObtieneLista(), (std::vector<QString>{dir.filePath(QStringLiteral("dos/2.png")),
                                                      dir.filePath(QStringLiteral("uno/1.png"))}));
}

TEST_F(Editor, UnaCarpetaQueNoSeLeeMuestraElError) {
    auto& f = Abre(etImagenVariable, {QStringLiteral("viejo")});
    // A folder that cannot be read shows one message box. It leaves grid updates turned on and the
    // grid with 16 rows.
    f.LeeCarpetas({dir.filePath(QStringLiteral("no-existe"))});
    const auto cajas = guion().DeTipo(DialogoMostrado::Caja);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_FALSE(cajas[0].texto.isEmpty());
    EXPECT_TRUE(f.gridImageList->updatesEnabled());
    EXPECT_EQ(f.FilasGrilla(), 16);
}

// ---------------------------------------------------------------------------
// CSV import

TEST_F(Editor, ImportarUnaColumnaCsv) {
    const QString csv = dir.filePath(QStringLiteral("lista.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("n;nombre\n1;Ana\n2;Bea\n3;Carla\n");
    }
    auto& f = Abre(etTextoVariable, {QStringLiteral("viejo")});
    guion().archivosAbrir = {csv};
    // The scripted answer works the import dialog's controls as a user would, presses OK, and
    // returns the dialog's result as the modal result.
    guion().respuestasModal.push_back([](QDialog& d) {
        auto& importa = dynamic_cast<TFImportCSV&>(d);
        EXPECT_EQ(importa.windowTitle(), QStringLiteral("Text Import - lista.csv"));
        importa.RadioGroup1Click(2);
        importa.chkHeader->setChecked(true);
        importa.chkHeaderClick();
        importa.gridPreviewClick(2);
        importa.ButtonOKClick();
        return importa.result();
    });
    QTest::mouseClick(f.BtnLoadCSV, Qt::LeftButton);
    EXPECT_EQ(f.ObtieneLista(), Lista({"Ana", "Bea", "Carla"}));
    EXPECT_EQ(f.FilasGrilla(), 16);

    // The file dialog is asked once, with its title, its pair of file types and csv as the default
    // extension.
    const auto opciones = guion().opcionesArchivo;
    ASSERT_EQ(opciones.size(), 1u);
    EXPECT_EQ(opciones[0].titulo, QStringLiteral("Seleccionar archivo CSV"));
    EXPECT_EQ(opciones[0].filtro, QStringLiteral("Archivos CSV|*.csv|Todos los archivos|*.*"));
    EXPECT_EQ(opciones[0].extensionPredeterminada, QStringLiteral("csv"));

    // A second time, cancelled: the same two file types, nothing changes.
    QTest::mouseClick(f.BtnLoadCSV, Qt::LeftButton);
    ASSERT_EQ(guion().opcionesArchivo.size(), 2u);
    EXPECT_EQ(guion().opcionesArchivo[1].filtro, opciones[0].filtro);
    EXPECT_EQ(f.ObtieneLista(), Lista({"Ana", "Bea", "Carla"}));
}

TEST_F(Editor, CargaCsvReemplazaLaGrilla) {
    auto& f = Abre(etTextoVariable, Numeradas(30));
    std::vector<std::string> cuarenta;
    for (int i = 1; i <= 40; ++i)
        cuarenta.push_back("v" + std::to_string(i));
    // 40 items fill exactly 40 rows, with no 16 empty rows added after them.
    f.CargaCSV(cuarenta);
    EXPECT_EQ(f.FilasGrilla(), 40);
    EXPECT_EQ(f.Celda(39), QStringLiteral("v40"));
    // The embedded NUL cuts the second item to "a", the trailing empty item is dropped, and a
    // short list falls back to 16 rows.
    f.CargaCSV({"é", std::string("a\0b", 3), ""});
    EXPECT_EQ(f.FilasGrilla(), 16);
    EXPECT_EQ(f.ObtieneLista(), Lista({"é", "a"}));
}

TEST_F(Editor, ImportarCancelado) {
    auto& f = Abre(etTextoVariable, {QStringLiteral("viejo")});
    // An empty file name means the file dialog was cancelled, so the import dialog never opens.
    guion().archivosAbrir = {QString()};
    QTest::mouseClick(f.BtnLoadCSV, Qt::LeftButton);
    EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Modal).empty());
    EXPECT_EQ(f.ObtieneLista(), Lista({"viejo"}));
}

// ---------------------------------------------------------------------------
// Large lists

TEST_F(Editor, CienMilFilas) {
    // 100000 items give 100016 rows, one more digit than the 32-pixel number column fits.
    auto& f = Abre(etTextoVariable, Numeradas(100000));
    EXPECT_EQ(f.FilasGrilla(), 100016);
    // The number column widens to show six digits.
    EXPECT_GT(f.gridImageList->columnWidth(0), 32);
    f.gridImageList->scrollToBottom();
    f.gridImageList->viewport()->repaint();
    // Select all and copy must handle every row. The copied text starts with the first items
    // joined by CR LF.
    Tecla(Qt::Key_A, Qt::ControlModifier);
    Tecla(Qt::Key_C, Qt::ControlModifier);
    const QString copiado = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copiado.startsWith(QStringLiteral("item1\r\nitem2\r\n")));
    f.CargaCSV({});
    // After clearing the grid, pasting the copied text back gives all 100000 items again.
    Tecla(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.ObtieneLista().size(), 100000u);
}

} // namespace
