// The CSV import form driven as a user drives it: character sets, separators,
// text delimiter, header row, the column choice, and files that are empty,
// unreadable, binary or huge.
#include "vardata/DatosVariables.h"

#include "app/Puntero.h"
#include "support/DialogosGuionados.h"
#include "texts/Textos.h"
#include "vardata/Codificacion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

// Scripted dialogs that also keep the texts of the message forms.
class DialogosConMensajes : public DialogosGuionados {
public:
    // Records the label text of each modal that is a TFPuntero, then hands the form to the
    // scripted base, so tests can check message texts in the order they were shown. Any other
    // dialog is passed on without being recorded.
    int EjecutaModal(QDialog& forma) override {
        if (auto* m = qobject_cast<TFPuntero*>(&forma))
            mensajes.push_back(m->Label1->text());
        return DialogosGuionados::EjecutaModal(forma);
    }
    // Texts of the TFPuntero forms shown so far, in order. A test that expects it empty is
    // checking that no message appeared at all.
    std::vector<QString> mensajes;
};

// Each test gets a new temporary directory and the recording dialogs, and runs with IdiomaActual
// set to 1. The English strings in the expectations are checked against that language.
class ImportaCsv : public ::testing::Test {
protected:
    void SetUp() override {
        // Saves the global language so TearDown can put it back. The test that loops over
        // languages relies on this to leave nothing changed.
        idioma = IdiomaActual;
        IdiomaActual = 1;
        auto propios = std::make_unique<DialogosConMensajes>();
        // Keeps a raw pointer before ownership moves into DialogosInstalados. It stays valid for
        // as long as instalados lives.
        dialogos = propios.get();
        instalados = std::make_unique<DialogosInstalados>(std::move(propios));
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the form first, then the installed dialogs, then the
        // language.
        forma.reset();
        instalados.reset();
        IdiomaActual = idioma;
    }

    // Writes the bytes unchanged into a file in the temporary directory and returns its path. A
    // failed open is reported, but the path is still returned. The QFile closes at scope end,
    // before any form reads the file.
    QString Archivo(const QString& nombre, const std::string& bytes) {
        const QString ruta = dir.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return ruta;
    }

    // nombre is a member so the address given to the form stays valid for the fixture's lifetime.
    // Assigning forma destroys any earlier form. The wait for exposure makes later mouse clicks
    // land on laid-out widgets.
    TFImportCSV& Abre(const QString& ruta) {
        nombre = ruta;
        forma = std::make_unique<TFImportCSV>(nullptr, &nombre);
        forma->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(forma.get()));
        return *forma;
    }
    // Writes every content to datos.csv, so each call overwrites the last file. The window-title
    // checks expect that name.
    TFImportCSV& Abre(const std::string& bytes) {
        return Abre(Archivo(QStringLiteral("datos.csv"), bytes));
    }

    // A cell of the preview: `fila` and `columna` count the data cells from 0.
    QString Celda(int fila, int columna) const {
        // Reads the model, not the painted grid. An index past the last cell of a shorter row is
        // invalid, and its data converts to an empty QString.
        return forma->gridPreview->model()->index(fila, columna).data().toString();
    }
    // Counts of data columns and rows only, taken from the model.
    int ColumnasDatos() const { return forma->gridPreview->model()->columnCount(); }
    int FilasDatos() const { return forma->gridPreview->model()->rowCount(); }
    // Horizontal header label of a data column, e.g. "Col 1" for columna 0.
    QString Cabecera(int columna) const {
        return forma->gridPreview->model()->headerData(columna, Qt::Horizontal).toString();
    }

    // The user picks a character set from the list.
    void EligeJuego(int indice) {
        // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction.
        // Emitting it by hand makes the form react as if the user had picked the item.
        forma->ComboCharSet->setCurrentIndex(indice);
        emit forma->ComboCharSet->activated(indice);
    }
    // Scrolls the cell into view first, so its visualRect lies inside the viewport before the
    // click. Far columns such as 1500 or 2,000,000 need this. The click goes to the cell's center
    // in viewport coordinates.
    void ClicEnCelda(int fila, int columna) {
        auto* g = forma->gridPreview;
        g->scrollTo(g->model()->index(fila, columna));
        const QRect r = g->visualRect(g->model()->index(fila, columna));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Scrolls the column into view through row 0, then clicks the middle of its header section.
    // sectionViewportPosition is relative to the header's viewport, which is why the click is sent
    // there.
    void ClicEnCabecera(int columna) {
        forma->gridPreview->scrollTo(forma->gridPreview->model()->index(0, columna));
        auto* h = forma->gridPreview->horizontalHeader();
        const int x = h->sectionViewportPosition(columna) + h->sectionSize(columna) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }
    // Clicks a separator button by group id. Per the tests: 0 is Tab, 2 is Semicolon, 1 is checked
    // on opening and splits on commas, 3 splits on spaces, and 4 uses the typed character.
    void ClicEnRadio(int item) {
        QTest::mouseClick(forma->RadioItems->button(item), Qt::LeftButton);
    }
    // Message boxes of type Caja that the scripted dialogs have shown, in order.
    std::vector<DialogoMostrado> Cajas() const { return dialogos->DeTipo(DialogoMostrado::Caja); }

    // Created per fixture. It is removed together with its files when the fixture is destroyed.
    QTemporaryDir dir;
    QString nombre;
    std::unique_ptr<TFImportCSV> forma;
    // Not owned: it points at the object held inside instalados.
    DialogosConMensajes* dialogos = nullptr;
    std::unique_ptr<DialogosInstalados> instalados;
    // Language in force on entry, restored in TearDown.
    std::int32_t idioma = 0;
};

// ---------------------------------------------------------------------------
// Character sets

struct CasoJuego {
    // Label passed to SCOPED_TRACE, so a failure names its case.
    const char* nombre;
    // Exact file content written to disk.
    std::string bytes;
    int detectado;  // item chosen on opening
    int elegido;    // item the user then picks (-1: none)
    QString celda0; // first cell of the first row
    QString celda1; // second cell
};

// For each case: open the bytes, check the set detected on opening, switch to the semicolon
// separator, optionally pick a set by hand, then check the first two cells. The label reads "--
// Automatic --" until a pick, then shows the picked set's name from JuegosCaracteres.
TEST_F(ImportaCsv, CadaJuegoDeCaracteres) {
    // The same bytes, with a CRLF line end, serve both the automatic case (item 20) and the
    // hand-picked case (item 9).
    const std::string lineaLatina = "Jos" + B({0xE9}) + ";M" + B({0xE1}) + "laga\r\nx;y";
    const CasoJuego casos[] = {
        {"UTF-8 sin marca", "José;Málaga\nx;y", 0, -1, "José", "Málaga"},
        {"UTF-8 con marca", B({0xEF, 0xBB, 0xBF}) + "José;Málaga\nx;y", 0, -1, "José", "Málaga"},
        {"UTF-16 LE",
         B({0xFF, 0xFE, 'J', 0, 0xE9, 0, ';', 0, 0xE5, 0x65, '\n', 0, 'x', 0, ';', 0, 'y', 0}), 1,
         -1, "Jé", "日"},
        {"UTF-16 BE", B({0xFE, 0xFF, 0, 'J', 0, 0xE9, 0, ';', 0x65, 0xE5, 0, '\n', 0, 'x'}), 2, -1,
         "Jé", "日"},
        {"Windows-1252 como ANSI", lineaLatina, 20, -1, "José", "Málaga"},
        {"Windows-1252 elegido", lineaLatina, 20, 9, "José", "Málaga"},
        {"DOS 850", "Caf" + B({0x82, ';', 0xA4}) + "o", 20, 4, "Café", "ño"},
        {"DOS 866", B({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2, ';', 0x8C, 0xA8, 0xE0}), 20, 11,
         "Привет", "Мир"},
        {"Windows-1251", B({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, ';', 'x'}), 20, 8, "Привет", "x"},
        {"Shift-JIS", B({0x93, 0xFA, 0x96, 0x7B, ';', 0x83, 0x65, 0x83, 0x58, 0x83, 0x67}), 20, 16,
         "日本", "テスト"},
        {"GBK", B({0xD6, 0xD0, 0xCE, 0xC4, ';', 'x'}), 20, 17, "中文", "x"},
        {"Big5", B({0xA4, 0xA4, 0xA4, 0xE5, ';', 'x'}), 20, 18, "中文", "x"},
        {"EUC-KR", B({0xC7, 0xD1, 0xB1, 0xB9, ';', 'x'}), 20, 19, "한국", "x"},
    };
    // Each Abre replaces the form, so cases share nothing but the recorded messages, which must
    // stay empty across all of them.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto& f = Abre(c.bytes);
        // In this table, UTF-8 with or without a mark opens as item 0, the two UTF-16 cases as
        // items 1 and 2, and every other case as item 20.
        EXPECT_EQ(f.ComboCharSet->currentIndex(), c.detectado);
        EXPECT_EQ(f.LabelEncoding->text(), QStringLiteral("-- Automatic --"));
        // The separator is chosen after opening, so every case splits on ';'.
        ClicEnRadio(2); // semicolon
        if (c.elegido >= 0) {
            EligeJuego(c.elegido);
            EXPECT_EQ(f.LabelEncoding->text(),
                      QString::fromLatin1(JuegosCaracteres[c.elegido].nombre));
        }
        EXPECT_EQ(Celda(0, 0), c.celda0);
        EXPECT_EQ(Celda(0, 1), c.celda1);
        EXPECT_TRUE(dialogos->mensajes.empty());
    }
}

// Pins the list: 22 entries, including indices the other tests use (9, 16, 20, 21), plus the title
// format and the separator checked on opening.
TEST_F(ImportaCsv, LaListaDeJuegosEsFija) {
    auto& f = Abre(std::string("a"));
    // ASSERT, because the checks below index into the list up to 21.
    ASSERT_EQ(f.ComboCharSet->count(), 22);
    EXPECT_EQ(f.ComboCharSet->itemText(0), QStringLiteral("UTF-8"));
    EXPECT_EQ(f.ComboCharSet->itemData(16).toInt(), 932);
    EXPECT_EQ(f.ComboCharSet->itemText(20), QStringLiteral("System ANSI (CP_ACP)"));
    EXPECT_EQ(f.ComboCharSet->itemData(21).toInt(), 1);
    EXPECT_EQ(f.ComboCharSet->maxVisibleItems(), 15);
    // The title carries the file name without its directory.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Text Import - datos.csv"));
    EXPECT_EQ(f.RadioItems->button(0)->text(), QStringLiteral("Tab"));
    EXPECT_EQ(f.RadioItems->button(2)->text(), QStringLiteral("Semicolon"));
    EXPECT_TRUE(f.RadioItems->button(1)->isChecked());
}

// The character-set list is as wide as its longest entry, and the row keeps
// room for it beside the chosen set's name and the header box: the arrow
// never covers a name, in any language and at the form's smallest size too.
TEST_F(ImportaCsv, LaListaDeJuegosCabeSuNombreMasLargo) {
    // Every language is checked; TearDown restores the original afterwards.
    for (const int idioma : {0, 1, 2}) {
        IdiomaActual = idioma;
        auto& f = Abre(std::string("a"));
        auto* combo = f.ComboCharSet;
        // Finds the widest item text in the combo's own font; on a tie the first item is kept.
        int masLargo = 0, elMasLargo = 0;
        for (int i = 0; i < combo->count(); ++i) {
            const int ancho = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
            if (ancho > masLargo) {
                masLargo = ancho;
                elMasLargo = i;
            }
        }
        // Picking that item also puts the longest name into LabelEncoding, the worst case for the
        // space in the row.
        EligeJuego(elMasLargo); // its name also goes to the label beside the list
        ASSERT_EQ(f.LabelEncoding->text(), combo->itemText(elMasLargo));
        // Checked at 732x525 and again at the form's minimum size.
        for (const QSize tamano : {QSize(732, 525), f.minimumSize()}) {
            SCOPED_TRACE(testing::Message() << idioma << " " << tamano.width());
            f.resize(tamano);
            QApplication::processEvents();
            // Builds the style option by hand as a framed, non-editable combo. The style then
            // gives the edit-field rectangle, the text area left beside the arrow, which must be
            // at least as wide as the widest text.
            QStyleOptionComboBox opcion;
            opcion.initFrom(combo);
            opcion.editable = false;
            opcion.frame = true;
            const QRect campo = combo->style()->subControlRect(QStyle::CC_ComboBox, &opcion,
                                                               QStyle::SC_ComboBoxEditField, combo);
            EXPECT_GE(campo.width(), masLargo);
            // The list must not overlap either label, nor the encoding label the header box. Both
            // widgets must be at least as wide as their size hints, and the box's right edge,
            // mapped into the form, must not pass the form's width.
            const QRect lista = combo->geometry();
            EXPECT_FALSE(lista.intersects(f.LabelCharSet->geometry()));
            EXPECT_FALSE(lista.intersects(f.LabelEncoding->geometry()));
            EXPECT_FALSE(f.LabelEncoding->geometry().intersects(f.chkHeader->geometry()));
            EXPECT_GE(f.LabelEncoding->width(), f.LabelEncoding->sizeHint().width());
            EXPECT_GE(f.chkHeader->width(), f.chkHeader->sizeHint().width());
            EXPECT_LE(f.chkHeader->mapTo(&f, QPoint(f.chkHeader->width(), 0)).x(), f.width());
        }
    }
}

// A UTF-8 file read with a single-byte set: each byte of a two-byte UTF-8 character becomes a
// character of its own, so é and ñ each show as two.
TEST_F(ImportaCsv, UnJuegoDeUnByteParaUnArchivoUtf8) {
    Abre(std::string("José,ñ"));
    EligeJuego(9); // Windows-1252
    EXPECT_EQ(Celda(0, 0), QStringLiteral("JosÃ©"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("Ã±"));
}

// An empty file opens on item 0 with no rows. Picking item 9 then shows one message, text 185.
// Picking UTF-16 afterwards adds none.
TEST_F(ImportaCsv, ArchivoVacioConUnJuegoQueNoEsUnicode) {
    auto& f = Abre(std::string());
    EXPECT_EQ(f.ComboCharSet->currentIndex(), 0);
    EXPECT_EQ(FilasDatos(), 0);
    EligeJuego(9);
    ASSERT_EQ(dialogos->mensajes.size(), 1u);
    EXPECT_EQ(dialogos->mensajes[0], TextoIdioma(185));
    // The base records that message as a single Modal entry, and its texto holds the caption.
    const auto modales = dialogos->DeTipo(DialogoMostrado::Modal);
    ASSERT_EQ(modales.size(), 1u);
    EXPECT_EQ(modales[0].texto, QStringLiteral("Import CSV")); // caption: text 19
    EligeJuego(1);                                             // UTF-16: nothing to convert
    EXPECT_EQ(dialogos->mensajes.size(), 1u);
}

TEST_F(ImportaCsv, Utf16ElegidoConLaMarcaContraria) {
    // A big-endian file with its mark stays big-endian when UTF-16 LE is chosen.
    Abre(B({0xFE, 0xFF, 0, 'a', 0, ',', 0, 'b'}));
    // Item 1 is UTF-16 LE, but the file's big-endian mark decides the order, so 'a' and 'b' come
    // out whole.
    EligeJuego(1);
    EXPECT_EQ(Celda(0, 0), QStringLiteral("a"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("b"));
}

// Without a mark, picking item 2 leaves the text decoded as UTF-8, so é stays one character.
TEST_F(ImportaCsv, Utf16ElegidoSinMarcaLeeLosBytesComoUtf8) {
    Abre(std::string("José,b"));
    EligeJuego(2);
    EXPECT_EQ(Celda(0, 0), QStringLiteral("José"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("b"));
}

// ---------------------------------------------------------------------------
// The preview

TEST_F(ImportaCsv, FilasDeDistintoLargo) {
    // Rows of 2 and 3 cells give 3 columns, the count of the widest row; the shorter row's third
    // cell is empty. Vertical headers count from 1, horizontal ones read "Col n".
    auto& f = Abre(std::string("a,b\nc,d,e\n"));
    EXPECT_EQ(ColumnasDatos() + 1, 4);
    EXPECT_EQ(FilasDatos() + 1, 3);
    EXPECT_EQ(Cabecera(0), QStringLiteral("Col 1"));
    EXPECT_EQ(Cabecera(2), QStringLiteral("Col 3"));
    EXPECT_EQ(f.gridPreview->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("b"));
    EXPECT_EQ(Celda(0, 2), QString());
    EXPECT_EQ(Celda(1, 2), QStringLiteral("e"));
    // The second number is the total row count, 2 here.
    EXPECT_EQ(f.Lbl20deX->text(), QStringLiteral("Preview: showing 20 of 2 rows"));
}

// Checking the box sets columnNameIdx to 0 and drops the first line from the preview and from the
// import. Headers keep their "Col n" labels. Unchecking sets -1 and brings the line back.
TEST_F(ImportaCsv, EncabezadoOmitido) {
    auto& f = Abre(std::string("nombre,edad\nAna,30\nLuis,41"));
    QTest::mouseClick(f.chkHeader, Qt::LeftButton);
    ASSERT_TRUE(f.chkHeader->isChecked());
    EXPECT_EQ(f.columnNameIdx, 0);
    EXPECT_EQ(FilasDatos(), 2);
    EXPECT_EQ(Celda(0, 0), QStringLiteral("Ana"));
    EXPECT_EQ(Cabecera(0), QStringLiteral("Col 1"));
    ClicEnCelda(0, 0);
    EXPECT_EQ(f.ColumnaSeleccionada(), (std::vector<std::string>{"Ana", "Luis"}));
    QTest::mouseClick(f.chkHeader, Qt::LeftButton);
    EXPECT_EQ(f.columnNameIdx, -1);
    EXPECT_EQ(Celda(0, 0), QStringLiteral("nombre"));
}

// The preview stops at 20 rows, while the import reads all 50 lines. The final newline adds no
// empty 51st row.
TEST_F(ImportaCsv, CincuentaLineasMuestranVeinteEImportanCincuenta) {
    std::string texto;
    for (int i = 1; i <= 50; ++i)
        texto += "v" + std::to_string(i) + "\n";
    auto& f = Abre(texto);
    EXPECT_EQ(FilasDatos(), 20);
    EXPECT_EQ(f.Lbl20deX->text(), QStringLiteral("Preview: showing 20 of 50 rows"));
    // Any cell of the column selects it; the row clicked does not matter.
    ClicEnCelda(3, 0);
    const auto columna = f.ColumnaSeleccionada();
    ASSERT_EQ(columna.size(), 50u);
    EXPECT_EQ(columna.front(), "v1");
    EXPECT_EQ(columna.back(), "v50");
}

// The same text is parsed again on each choice. Comma (the default) gives "a". Semicolon gives
// "a,b" and "c\td e". Tab gives "a,b;c" and "d e". Item 3 splits at the space.
TEST_F(ImportaCsv, SeparadoresDelGrupo) {
    auto& f = Abre(std::string("a,b;c\td e"));
    EXPECT_EQ(Celda(0, 0), QStringLiteral("a"));
    ClicEnRadio(2);
    EXPECT_EQ(f.separator, ';');
    EXPECT_EQ(Celda(0, 0), QStringLiteral("a,b"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("c\td e"));
    ClicEnRadio(0);
    EXPECT_EQ(Celda(0, 0), QStringLiteral("a,b;c"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("d e"));
    ClicEnRadio(3);
    EXPECT_EQ(Celda(0, 0), QStringLiteral("a,b;c\td"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("e"));
}

// Choosing Other with an empty box keeps the previous separator ',' and moves the focus to Edit1.
TEST_F(ImportaCsv, OtroSeparadorSoloConUnCaracterEscrito) {
    auto& f = Abre(std::string("a|b,c"));
    ClicEnRadio(4);
    EXPECT_EQ(f.separator, ',');
    EXPECT_EQ(Celda(0, 0), QStringLiteral("a|b"));
    EXPECT_EQ(f.focusWidget(), f.Edit1);
    // Typing chooses Other and parses again.
    ClicEnRadio(1);
    QTest::keyClicks(f.Edit1, QStringLiteral("|"));
    // Typing into the box checks Other by itself, takes the character as the separator and parses
    // again.
    EXPECT_TRUE(f.RadioItems->button(4)->isChecked());
    EXPECT_EQ(f.separator, '|');
    EXPECT_EQ(Celda(0, 0), QStringLiteral("a"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("b,c"));
    // Emptying the box changes nothing.
    QTest::keyClick(f.Edit1, Qt::Key_Backspace);
    EXPECT_EQ(f.separator, '|');
    EXPECT_EQ(Celda(0, 1), QStringLiteral("b,c"));
}

// With the default '"' as delimiter, apostrophes are plain text: "'a,b'" splits into "'a" and
// "b'". The quoted "c,d" stays whole, without its quotes, as the third cell.
TEST_F(ImportaCsv, DelimitadorDeTexto) {
    auto& f = Abre(std::string("'a,b',\"c,d\""));
    EXPECT_EQ(Celda(0, 0), QStringLiteral("'a"));
    EXPECT_EQ(Celda(0, 2), QStringLiteral("c,d"));
    f.CbDelimiter->setFocus();
    // Down selects the next entry, the apostrophe. That reverses the roles: "a,b" stays whole and
    // "\"c" splits.
    QTest::keyClick(f.CbDelimiter, Qt::Key_Down); // the apostrophe
    EXPECT_EQ(f.quoteChar, '\'');
    EXPECT_EQ(Celda(0, 0), QStringLiteral("a,b"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("\"c"));
    QTest::keyClick(f.CbDelimiter, Qt::Key_Up);
    EXPECT_EQ(f.quoteChar, '"');
    // Typed text other than the double quote is the apostrophe.
    f.CbDelimiter->lineEdit()->selectAll();
    QTest::keyClicks(f.CbDelimiter->lineEdit(), QStringLiteral("~"));
    EXPECT_EQ(f.quoteChar, '\'');
}

// A quote that closes a cell early leaves the next separator in place: the
// later columns do not shift.
TEST_F(ImportaCsv, UnaComillaQueCierraAntesNoCorreLasColumnas) {
    // In row 0 the quote closes after a. The rest of the cell is kept as written, quotes included,
    // and the commas after it still split. Both rows therefore have 3 columns, and column 3 is "d"
    // then "w".
    auto& f = Abre(std::string("\"a\"b,c,d\nx,\"y,z\",w\n"));
    ASSERT_EQ(ColumnasDatos(), 3);
    EXPECT_EQ(Celda(0, 0), QStringLiteral("\"a\"b"));
    EXPECT_EQ(Celda(0, 1), QStringLiteral("c"));
    EXPECT_EQ(Celda(1, 1), QStringLiteral("y,z"));
    ClicEnCelda(0, 2);
    EXPECT_EQ(f.ColumnaSeleccionada(), (std::vector<std::string>{"d", "w"}));
}

// ---------------------------------------------------------------------------
// Choosing the column

TEST_F(ImportaCsv, OkSinColumnaAvisaYNoCierra) {
    // OK with no column shows one message and the form stays open. ColumnaSeleccionada then
    // returns one empty string for the file's single row.
    auto& f = Abre(std::string("a,b"));
    QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    ASSERT_EQ(dialogos->mensajes.size(), 1u);
    EXPECT_EQ(dialogos->mensajes[0], QStringLiteral("Select the column to import."));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.ColumnaSeleccionada(), (std::vector<std::string>{""}));

    ClicEnCelda(0, 1);
    // columnaSel counts from 1 while model columns count from 0: model column 1 gives 2 and "Col
    // 2".
    EXPECT_EQ(f.columnaSel, 2);
    EXPECT_EQ(f.LabelCol->text(), QStringLiteral("Col 2"));
    QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), TFImportCSV::mrOk);
    EXPECT_EQ(f.ColumnaSeleccionada(), (std::vector<std::string>{"b"}));
}

// A click on header section 2 gives columnaSel 3. The QAbstractButton found inside the grid is
// taken as the corner, and clicking it sets the choice back to -1 and empties the label.
TEST_F(ImportaCsv, CabeceraEligeYLaEsquinaQuitaLaEleccion) {
    auto& f = Abre(std::string("a,b,c"));
    ClicEnCabecera(2);
    EXPECT_EQ(f.columnaSel, 3);
    EXPECT_EQ(f.LabelCol->text(), QStringLiteral("Col 3"));
    auto* esquina = f.gridPreview->findChild<QAbstractButton*>();
    ASSERT_NE(esquina, nullptr);
    QTest::mouseClick(esquina, Qt::LeftButton);
    EXPECT_EQ(f.columnaSel, -1);
    EXPECT_EQ(f.LabelCol->text(), QString());
}

// The choice is a column number that survives parsing again. With semicolon, row 0 is "a", "b,c",
// "d,e,f" and row 1 is only "x,y", so column 3 gives "d,e,f" and "".
TEST_F(ImportaCsv, LaColumnaElegidaQuedaConMenosColumnas) {
    auto& f = Abre(std::string("a;b,c;d,e,f\nx,y"));
    ClicEnCelda(0, 2);
    ASSERT_EQ(f.columnaSel, 3);
    ClicEnRadio(2); // semicolon: at most three cells, the second row one
    EXPECT_EQ(f.columnaSel, 3);
    EXPECT_EQ(f.ColumnaSeleccionada(), (std::vector<std::string>{"d,e,f", ""}));
    ClicEnRadio(1);
    // With commas again, row 0 is "a;b", "c;d", "e", "f" and row 1 has only two cells, so column 3
    // gives "e" and "".
    EXPECT_EQ(f.ColumnaSeleccionada(), (std::vector<std::string>{"e", ""}));
}

// Escape closes the form with mrCancel.
TEST_F(ImportaCsv, EscEsCancelar) {
    auto& f = Abre(std::string("a"));
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.result(), TFImportCSV::mrCancel);
    EXPECT_FALSE(f.isVisible());
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F(ImportaCsv, ArchivoQueNoSeLeeAbreVacio) {
    // A missing file shows one Error box with text 96. The form still opens with the title from
    // the name, the full list, an empty preview and zero counts.
    auto& f = Abre(dir.filePath(QStringLiteral("falta.csv")));
    const auto cajas = Cajas();
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto, TextoIdioma(96));
    EXPECT_EQ(cajas[0].icono, plataforma::Icono::Error);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Text Import - falta.csv"));
    EXPECT_EQ(f.ComboCharSet->count(), 22);
    EXPECT_EQ(FilasDatos(), 0);
    EXPECT_EQ(ColumnasDatos(), 0);
    EXPECT_EQ(f.Lbl20deX->text(), QStringLiteral("Preview: showing 20 of 0 rows"));
    // The options then parse an empty text.
    ClicEnRadio(2);
    EXPECT_EQ(FilasDatos(), 0);
    EXPECT_TRUE(dialogos->mensajes.empty());
}

TEST_F(ImportaCsv, CarpetaYArchivoEnormeDanElTexto96) {
    // A directory gives one box as well. The dialogs persist across both Abre calls, so the large
    // file's box is the second entry.
    Abre(dir.path());
    ASSERT_EQ(Cajas().size(), 1u);
    const QString enorme = dir.filePath(QStringLiteral("enorme.csv"));
    {
        QFile f(enorme);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize sets the size without writing any content. The limit 268435456 plus 1024 is
        // 268436480, which the message shows as 256.0 MiB.
        ASSERT_TRUE(f.resize(kTamanoMaximoArchivo + 1024));
    }
    Abre(enorme);
    ASSERT_EQ(Cajas().size(), 2u);
    EXPECT_EQ(Cajas()[1].texto,
              TextoIdioma(96) + QStringLiteral("The file is 268436480 bytes "
                                               "(256.0 MiB); a file may be at "
                                               "most 268435456 bytes (256 MiB)."));
    // The oversized file is not parsed.
    EXPECT_EQ(FilasDatos(), 0);
}

// 1 MiB of random bytes, different on each run, so only bounds are checked. It opens as item 20,
// the preview stays within kFilasVista rows, the columns match the widest parsed row, and more
// than 20 rows are parsed.
TEST_F(ImportaCsv, ArchivoBinarioDaUnaVistaLimpia) {
    std::string basura(1 << 20, '\0');
    auto* azar = QRandomGenerator::global();
    for (char& c : basura)
        c = char(azar->bounded(256));
    auto& f = Abre(basura);
    EXPECT_EQ(f.ComboCharSet->currentIndex(), 20);
    EXPECT_LE(FilasDatos(), TFImportCSV::kFilasVista);
    EXPECT_EQ(std::size_t(ColumnasDatos()), f.filas.MaximoCeldas());
    EXPECT_GT(f.filas.Filas(), 20u);
    // Switching through UTF-16 and multibyte sets must keep the preview within bounds and show no
    // message.
    for (int juego : {0, 1, 2, 16, 17, 18, 19, 21})
        EligeJuego(juego);
    EXPECT_LE(FilasDatos(), TFImportCSV::kFilasVista);
    EXPECT_TRUE(dialogos->mensajes.empty());
}

TEST_F(ImportaCsv, ByteCeroCortaLaCeldaEnLaVistaPeroNoEnLaColumna) {
    // The length 7 keeps the zero byte in the string. The preview cell stops at it, but the
    // imported value keeps all 5 bytes.
    auto& f = Abre(std::string("ab\0cd,e", 7));
    EXPECT_EQ(Celda(0, 0), QStringLiteral("ab"));
    ClicEnCelda(0, 0);
    EXPECT_EQ(f.ColumnaSeleccionada(), (std::vector<std::string>{std::string("ab\0cd", 5)}));
}

// A 10 MiB cell is cut to kCaracteresVista + 1 characters in the preview, and its column stays
// under 4000 px wide. The import keeps all 10485760 bytes and the second row.
TEST_F(ImportaCsv, UnaLineaDeDiezMegas) {
    std::string texto(10 * 1024 * 1024, 'x');
    texto += ",fin\nsegunda";
    auto& f = Abre(texto);
    EXPECT_EQ(Celda(0, 1), QStringLiteral("fin"));
    EXPECT_EQ(Celda(0, 0).size(), TFImportCSV::kCaracteresVista + 1);
    EXPECT_LT(f.gridPreview->columnWidth(0), 4000);
    ClicEnCelda(1, 0);
    const auto columna = f.ColumnaSeleccionada();
    ASSERT_EQ(columna.size(), 2u);
    EXPECT_EQ(columna[0].size(), 10u * 1024 * 1024);
    EXPECT_EQ(columna[1], "segunda");
}

// 2,000,000 commas make 2,000,001 empty cells in row 0; row 1 has only "a". Column 1 imports as ""
// and "a".
TEST_F(ImportaCsv, MillonesDeSeparadores) {
    std::string texto(2'000'000, ',');
    texto += "\na";
    auto& f = Abre(texto);
    EXPECT_EQ(ColumnasDatos(), 2'000'001);
    EXPECT_EQ(f.filas.MaximoCeldas(), 2'000'001u);
    EXPECT_EQ(FilasDatos(), 2);
    ClicEnCelda(1, 0);
    EXPECT_EQ(f.ColumnaSeleccionada(), (std::vector<std::string>{"", "a"}));
    // The last model column, 2,000,000, gives columnaSel 2,000,001.
    ClicEnCelda(0, 2'000'000);
    EXPECT_EQ(f.columnaSel, 2'000'001);
    EXPECT_EQ(f.LabelCol->text(), QStringLiteral("Col 2000001"));
}

// Every column the data has is drawn when it comes into sight, and chosen and
// imported with a click, the 1500th of a file of 1500 as well as the first.
TEST_F(ImportaCsv, LaColumnaMilQuinientosSeEligeYSeImporta) {
    // Three rows of 1500 cells, each reading "row-column", e.g. "2-1025".
    std::string texto;
    for (int fila = 1; fila <= 3; ++fila) {
        for (int c = 1; c <= 1500; ++c)
            texto += (c > 1 ? "," : "") + std::to_string(fila) + "-" + std::to_string(c);
        texto += "\n";
    }
    auto& f = Abre(texto);
    ASSERT_EQ(ColumnasDatos(), 1500);
    for (const int columna : {1025, 1500}) {
        SCOPED_TRACE(columna);
        ClicEnCelda(1, columna - 1);
        EXPECT_EQ(f.columnaSel, columna);
        EXPECT_EQ(f.LabelCol->text(), QStringLiteral("Col %1").arg(columna));
        EXPECT_EQ(Celda(2, columna - 1), QStringLiteral("3-%1").arg(columna));
        // The column came into sight sized to its texts.
        const int ancho =
            f.gridPreview->fontMetrics().horizontalAdvance(QStringLiteral("Col %1").arg(columna)) +
            15;
        // A column scrolled into sight is sized to the width of its header text plus 15 px.
        EXPECT_EQ(f.gridPreview->columnWidth(columna - 1), ancho);
        const auto importada = f.ColumnaSeleccionada();
        const auto c = std::to_string(columna);
        EXPECT_EQ(importada, (std::vector<std::string>{"1-" + c, "2-" + c, "3-" + c}));
    }
    // Scrolled to the far right, the parse shrinks to one column and grows
    // back; the choice stays a column number.
    ClicEnRadio(2);
    EXPECT_EQ(ColumnasDatos(), 1);
    EXPECT_EQ(f.columnaSel, 1500);
    ClicEnRadio(1);
    ASSERT_EQ(ColumnasDatos(), 1500);
    ClicEnCabecera(1498);
    EXPECT_EQ(f.columnaSel, 1499);
    ClicEnCabecera(1499);
    EXPECT_EQ(f.columnaSel, 1500);
    QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), TFImportCSV::mrOk);
    EXPECT_EQ(f.ColumnaSeleccionada().back(), "3-1500");
}

} // namespace
