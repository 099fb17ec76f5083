// The Language menu, Qt's own texts in the interface language and the
// captions of the window without Windows mnemonics shown literally.
#include "app/Aplicacion.h"
#include "app/Mnemonicos.h"
#include "app/Preferencias.h"
#include "model/MyLabel.h"
#include "platform/ArchivoIni.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPageSize>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Numbers 1 and 2 pick the English and French tables. Every other value, including 0, 7 or a
// negative number, falls back to the Spanish table. This matches the Qt cases below, where 7 reads
// as Spanish.
const std::map<std::int32_t, QString>& Tabla(std::int32_t idioma) {
    return idioma == 1 ? TextosEN : idioma == 2 ? TextosFR : TextosES;
}

// Uses find rather than operator[], so an id missing from the table yields an empty QString
// instead of adding an entry to it.
QString TextoDe(std::int32_t idioma, std::int32_t id) {
    const auto& t = Tabla(idioma);
    const auto i = t.find(id);
    return i == t.end() ? QString() : i->second;
}

// ---------------------------------------------------------------------------
// Qt's own texts

struct CasoQt {
    // The number handed to FijaIdioma. It is not limited to 0–2, so that a value outside the
    // menu's range is covered too.
    std::int32_t idioma;
    // Expected texts of Qt's own buttons, in UTF-8. The Yes text keeps the ampersand that marks
    // its mnemonic letter.
    const char* aceptar;
    const char* cancelar;
    const char* si;
};

// Google Test finds this overload by argument-dependent lookup. Failure messages and listings then
// print only the language number instead of the struct's raw bytes.
void PrintTo(const CasoQt& c, std::ostream* os) {
    *os << "idioma " << c.idioma;
}

class TextosDeQt : public ::testing::TestWithParam<CasoQt> {
protected:
    // Sets language 0 again after each case, so the language a case sets is not what the next test
    // starts from.
    void TearDown() override { FijaIdioma(0); }
};

TEST_P(TextosDeQt, LosBotonesEstandarHablanElIdiomaDeLaInterfaz) {
    const CasoQt& c = GetParam();
    // Another language first, so that the switch itself is tested.
    FijaIdioma(c.idioma == 1 ? 2 : 1);
    // With the first call choosing 2 for English and 1 for every other case, this call always
    // changes the language.
    FijaIdioma(c.idioma);
    // The number is kept as given, even 7, while the texts fall back to Spanish.
    EXPECT_EQ(IdiomaActual, c.idioma);
    // Built after the switch, so its standard buttons take their texts from the language that is
    // set now.
    QDialogButtonBox botones(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(botones.button(QDialogButtonBox::Ok)->text(), QString::fromUtf8(c.aceptar));
    EXPECT_EQ(botones.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancelar));
    QMessageBox caja;
    caja.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(caja.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.si));
}

TEST_P(TextosDeQt, LosNombresDePapelNoSeTraducen) {
    // Papers are told apart by name: they keep Qt's own names in every language.
    FijaIdioma(GetParam().idioma);
    // The names are compared with Qt's English names as they stand, whatever language is set.
    EXPECT_EQ(QPageSize(QPageSize::Letter).name(), QStringLiteral("Letter / ANSI A"));
    EXPECT_EQ(QPageSize(QPageSize::ArchC).name(), QStringLiteral("Architect C"));
    EXPECT_EQ(QPageSize(QPageSize::ArchD).name(), QStringLiteral("Architect D"));
    EXPECT_EQ(QPageSize(QPageSize::LetterExtra).name(), QStringLiteral("Letter Extra"));
    // A custom size is named after its dimensions in millimetres.
    EXPECT_EQ(QPageSize(QSizeF(100, 150), QPageSize::Millimeter).name(),
              QStringLiteral("Custom (100mm x 150mm)"));
}

INSTANTIATE_TEST_SUITE_P(Idiomas, TextosDeQt,
                         ::testing::Values(CasoQt{0, "Aceptar", "Cancelar", "&Sí"},
                                           CasoQt{1, "OK", "Cancel", "&Yes"},
                                           CasoQt{2, "OK", "Annuler", "&Oui"},
                                           // Every other number is Spanish.
                                           CasoQt{7, "Aceptar", "Cancelar", "&Sí"}),
                         [](const ::testing::TestParamInfo<CasoQt>& i) {
                             // Test names may hold only letters, digits and underscores, so the
                             // number is appended to a fixed word, as in "Idioma7".
                             return "Idioma" + std::to_string(i.param.idioma);
                         });

// ---------------------------------------------------------------------------
// The Language menu

class MenuIdioma : public PruebaVentana {
protected:
    // Shorthand for EligeIdioma, so that each test reads as a choice made in the Language menu.
    void Elige(std::int32_t idioma) { EligeIdioma(idioma); }
    // The message boxes the test script recorded, filtered to the Caja kind. A successful change
    // is expected to leave this list empty.
    std::vector<DialogoMostrado> Cajas() { return guion().DeTipo(DialogoMostrado::Caja); }
};

TEST_F(MenuIdioma, LosTresElementosEstanActivosConSusNombres) {
    auto& v = ventana();
    const QList<QAction*> elementos = v.Idioma1->actions();
    // Asserted rather than expected, so that indexing items 0 to 2 below never runs past the list.
    ASSERT_EQ(elementos.size(), 3);
    EXPECT_EQ(elementos[0]->text(), QStringLiteral("Español"));
    EXPECT_EQ(elementos[1]->text(), QStringLiteral("English"));
    EXPECT_EQ(elementos[2]->text(), QStringLiteral("Français"));
    for (QAction* a : elementos)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(MenuIdioma, AlAbrirseMarcaElIdiomaActual) {
    auto& v = ventana();
    struct Caso {
        std::int32_t idioma;
        bool es, en, fr;
    };
    // The order 1, 2, 0 moves the tick on every case. Case 7 shows that any number other than 1
    // and 2 ticks the Spanish item.
    for (const Caso c : {Caso{1, false, true, false}, Caso{2, false, false, true},
                         Caso{0, true, false, false}, Caso{7, true, false, false}}) {
        // Set directly, without a menu choice, so that only the aboutToShow handler can be what
        // updates the ticks.
        IdiomaActual = c.idioma;
        // Emitting the signal runs the same slot that runs when the menu opens.
        emit v.Idioma1->aboutToShow();
        EXPECT_EQ(v.castellano1->isChecked(), c.es) << c.idioma;
        EXPECT_EQ(v.English1->isChecked(), c.en) << c.idioma;
        EXPECT_EQ(v.French1->isChecked(), c.fr) << c.idioma;
    }
}

class MenuIdiomaElemento : public MenuIdioma, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(MenuIdiomaElemento, CambiaLosTextosLosDeQtYGuardaSoloElIdioma) {
    const std::int32_t idioma = GetParam();
    auto& v = ventana();
    // Placement keys from an earlier close stay as they are.
    const QByteArray antes("[Pref]\nTop=12\nLeft=34\nInitMax=0\nWidth=900\nHeight=700\nlang=5\n");
    // The preferences folder may not exist yet in the test environment.
    ASSERT_TRUE(QDir().mkpath(CarpetaPreferencias()));
    {
        QFile f(RutaPreferencias());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antes);
    }
    // Start from another language, so that every text has to change.
    Elige(idioma == 1 ? 2 : 1);
    Elige(idioma);

    EXPECT_EQ(IdiomaActual, idioma);
    // The title is text 88 of the language, then " - ", then the project name.
    EXPECT_EQ(v.windowTitle(), TextoDe(idioma, 88) + QStringLiteral(" - ") + v.NombreProyecto());
    EXPECT_EQ(v.Archivo1->title(), TextoDe(idioma, 0));
    EXPECT_EQ(v.Edicin1->title(), TextoDe(idioma, 8));
    EXPECT_EQ(v.Idioma1->title(), TextoDe(idioma, 32));
    EXPECT_EQ(v.PageControl1->tabText(0), TextoDe(idioma, 39));
    EXPECT_EQ(v.PageControl1->tabText(2), TextoDe(idioma, 41));
    EXPECT_EQ(v.GroupBox1->title(), TextoDe(idioma, 43));
    // The label shows text 0 with its mnemonic removed, as the Mnemonics tests below describe.
    EXPECT_EQ(v.LblFile->text(), SinMnemonico(TextoDe(idioma, 0)));
    EXPECT_EQ(v.SaveDialog1.titulo, TextoDe(idioma, 38));
    // The language items keep their own names.
    EXPECT_EQ(v.castellano1->text(), QStringLiteral("Español"));

    // Qt's own buttons follow.
    QDialogButtonBox botones(QDialogButtonBox::Cancel);
    // Built after the change, so Cancel must already read in the new language.
    EXPECT_EQ(botones.button(QDialogButtonBox::Cancel)->text(),
              idioma == 1 ? QStringLiteral("Cancel")
                          : (idioma == 2 ? QStringLiteral("Annuler") : QStringLiteral("Cancelar")));

    // Only "lang" changed in the file.
    QByteArray despues = antes;
    // For language 2, "lang=5" becomes "lang=2". The other keys and their order stay byte for
    // byte.
    despues.replace("lang=5", "lang=" + QByteArray::number(idioma));
    QFile f(RutaPreferencias());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A byte comparison, so a reordered key, a change of spacing or an added key fails just as a
    // wrong value would.
    EXPECT_EQ(f.readAll(), despues);
    EXPECT_TRUE(Cajas().empty());
    // The menu ticks the new language the next time it opens.
    emit v.Idioma1->aboutToShow();
    EXPECT_EQ(v.English1->isChecked(), idioma == 1);
    EXPECT_EQ(v.French1->isChecked(), idioma == 2);
    EXPECT_EQ(v.castellano1->isChecked(), idioma == 0);
}

// Only 0–2 here, the three values the menu can choose.
INSTANTIATE_TEST_SUITE_P(Idiomas, MenuIdiomaElemento, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<std::int32_t>& i) {
                             return "Idioma" + std::to_string(i.param);
                         });

TEST_F(MenuIdioma, ConEtiquetaSeleccionadaMuestraSuAlineacionYSuNumeracion) {
    auto& v = ventana();
    auto* etiqueta = new MyLabel(0, v.Panel2, etNumero, true);
    // Pushed into label_vector as well, so the window holds it among its labels.
    v.label_vector.push_back(etiqueta);
    // Numeracion 3 is expected to come back as the list's index 3.
    etiqueta->Numeracion = 3;
    v.etiquetaSeleccionada = etiqueta;
    struct Caso {
        std::int32_t alineacion;
        QToolButton* boton;
    };
    // Alignment 5 shows the left button, so any value other than 1 and 2 counts as left.
    for (const Caso c : {Caso{2, v.AlignBtnRight}, Caso{1, v.AlignBtnCenter},
                         Caso{0, v.AlignBtnLeft}, Caso{5, v.AlignBtnLeft}}) {
        etiqueta->Alignment = c.alineacion;
        // The centre button starts in the opposite state to the one expected. It is unchecked for
        // the centre case and checked for the others, so the check below proves the language
        // change set it.
        v.AlignBtnCenter->setChecked(c.boton != v.AlignBtnCenter);
        Elige(2);
        EXPECT_TRUE(c.boton->isChecked()) << c.alineacion;
        EXPECT_EQ(v.ComboLang->currentIndex(), 3);
        // The list was filled again with French texts before the index was set.
        EXPECT_EQ(v.ComboLang->currentText(), TextosFR[85]);
        // Showing them changes nothing in the label, nor the project.
        EXPECT_EQ(etiqueta->Numeracion, 3);
        EXPECT_EQ(etiqueta->Alignment, c.alineacion);
        // Showing the properties again is not an edit, so the project stays unmodified.
        EXPECT_FALSE(v.Modificado());
    }
    // Without a selected label the list is left with nothing selected and
    // the alignment buttons as they were.
    v.etiquetaSeleccionada = nullptr;
    v.AlignBtnCenter->setChecked(true);
    Elige(1);
    // With no label selected the list is still refilled, holding its 4 items, but nothing is
    // selected in it.
    EXPECT_EQ(v.ComboLang->currentIndex(), -1);
    EXPECT_EQ(v.ComboLang->count(), 4);
    EXPECT_EQ(v.ComboLang->itemText(0), TextosEN[82]);
    EXPECT_TRUE(v.AlignBtnCenter->isChecked());
}

TEST_F(MenuIdioma, ElegirElIdiomaActualRepiteLosPasos) {
    auto& v = ventana();
    // Index 2 is chosen first, so the -1 below can only come from the list being refilled.
    v.ComboLang->setCurrentIndex(2);
    Elige(0);
    EXPECT_EQ(v.ComboLang->currentIndex(), -1); // the texts were set again
    // Read back through ArchivoIni, to show that the save ran even though the language did not
    // change.
    const plataforma::ArchivoIni ini(RutaPreferencias());
    EXPECT_EQ(ini.LeeTexto(QStringLiteral("Pref"), QStringLiteral("lang")), QStringLiteral("0"));
}

TEST_F(MenuIdioma, SiNoSePuedeGuardarSeAvisaYElIdiomaCambiaIgual) {
    auto& v = ventana();
    // A folder where the preferences file should be.
    QFile::remove(RutaPreferencias());
    ASSERT_TRUE(QDir().mkpath(RutaPreferencias()));
    Elige(1);
    // rmdir succeeds only on an empty folder. Its success shows nothing was written inside it, and
    // it frees the path for later tests.
    ASSERT_TRUE(QDir().rmdir(RutaPreferencias()));
    EXPECT_EQ(IdiomaActual, 1);
    EXPECT_EQ(v.Archivo1->title(), TextosEN[0]);
    const auto cajas = Cajas();
    ASSERT_EQ(cajas.size(), 1u);
    // The message is the fixed English phrase followed by the path, and it is shown with the Error
    // icon.
    EXPECT_EQ(cajas[0].texto, QStringLiteral("Unable to write to ") + RutaPreferencias());
    EXPECT_EQ(cajas[0].icono, plataforma::Icono::Error);
}

TEST_F(MenuIdioma, SinCarpetaPosibleNoSeGuardaNiSeAvisa) {
    auto& v = ventana();
    // The configuration folder's place holds a file: the folder cannot be made.
    const QByteArray previo = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir otra;
    ASSERT_TRUE(otra.isValid());
    // A plain file named config, standing where the configuration folder would have to be made.
    const QString archivo = QDir(otra.path()).filePath(QStringLiteral("config"));
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Any folder below a plain file cannot be created, so the save cannot even begin.
    qputenv("XDG_CONFIG_HOME", archivo.toLocal8Bit());
    Elige(2);
    // Set back at once, so later tests find their preferences where they expect them.
    qputenv("XDG_CONFIG_HOME", previo);
    EXPECT_EQ(IdiomaActual, 2);
    EXPECT_EQ(v.Archivo1->title(), TextosFR[0]);
    // Unlike a file that cannot be written, a folder that cannot be made produces no message.
    EXPECT_TRUE(Cajas().empty());
}

// ---------------------------------------------------------------------------
// Mnemonics

TEST(Mnemonicos, SinMnemonicoComoSeLeeEnPantalla) {
    struct Caso {
        const char* texto;
        const char* leido;
    };
    // Each "&&" reads as one literal ampersand. "&&&Ayuda" gives "&Ayuda": the pair becomes "&"
    // and the "&" before A is dropped. A trailing "&" disappears, and an empty text stays empty.
    for (const Caso c : {Caso{"&Archivo", "Archivo"}, Caso{"Guardar &como", "Guardar como"},
                         Caso{"A && B", "A & B"}, Caso{"&&&Ayuda", "&Ayuda"},
                         Caso{"Sin marca", "Sin marca"}, Caso{"Fin&", "Fin"}, Caso{"", ""}})
        EXPECT_EQ(SinMnemonico(QString::fromUtf8(c.texto)), QString::fromUtf8(c.leido)) << c.texto;
}

TEST(Mnemonicos, UnaEtiquetaConCompaneroConservaElMnemonico) {
    QWidget ventana;
    auto* sola = new QLabel(&ventana);
    auto* conCompanero = new QLabel(&ventana);
    // QLabel treats ampersands as mnemonics only when it has a buddy.
    conCompanero->setBuddy(new QPushButton(&ventana));
    // PonTextoEtiqueta removes the mnemonic only for the label without a buddy, as the two
    // expectations show.
    PonTextoEtiqueta(sola, QStringLiteral("&Archivo"));
    PonTextoEtiqueta(conCompanero, QStringLiteral("&Archivo"));
    EXPECT_EQ(sola->text(), QStringLiteral("Archivo"));
    EXPECT_EQ(conCompanero->text(), QStringLiteral("&Archivo"));
}

// What a control shows of its text: a label without a buddy shows every
// ampersand; buttons, group boxes, tabs and labels with a buddy read them as
// mnemonics.
QStringList TextosMostrados(QWidget& raiz) {
    QStringList textos;
    for (QLabel* l : raiz.findChildren<QLabel*>())
        textos << (l->buddy() ? SinMnemonico(l->text()) : l->text());
    for (QGroupBox* g : raiz.findChildren<QGroupBox*>())
        textos << SinMnemonico(g->title());
    // QAbstractButton covers push buttons, tool buttons and check boxes alike. findChildren
    // searches the whole tree below the root.
    for (QAbstractButton* b : raiz.findChildren<QAbstractButton*>())
        textos << SinMnemonico(b->text());
    for (QTabWidget* t : raiz.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            textos << SinMnemonico(t->tabText(i));
    // The list holds labels, then group boxes, then buttons, then tabs. The test uses only its
    // contents, not this order.
    return textos;
}

class CaptionsSinMnemonicos : public MenuIdioma,
                              public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(CaptionsSinMnemonicos, NingunaEtiquetaMuestraUnAmpersandDeWindows) {
    const std::int32_t idioma = GetParam();
    // A window that starts in the language, and one switched to it.
    ASSERT_TRUE(QDir().mkpath(CarpetaPreferencias()));
    {
        QFile f(RutaPreferencias());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file holding only the lang key, so the new window starts in that language.
        f.write("[Pref]\nlang=" + QByteArray::number(idioma) + "\n");
    }
    NuevaVentana();
    // Asserted, because checking the texts is pointless unless the window read the file.
    ASSERT_EQ(IdiomaActual, idioma);
    // A Windows mnemonic: an ampersand before a letter, shown as it is.
    static const QRegularExpression mnemonico(QStringLiteral("&\\S"));
    // The first round checks the window as it started; the second checks it after switching away
    // and back.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        const QStringList textos = TextosMostrados(ventana());
        // More than 20 texts ensures the search really reached the window's controls.
        EXPECT_GT(textos.size(), 20);
        for (const QString& t : textos)
            EXPECT_FALSE(mnemonico.match(t).hasMatch())
                << "idioma " << idioma << ": \"" << t.toStdString() << "\"";
        // Switching to another language and back means the second round sees the texts as a
        // language switch sets them.
        Elige(idioma == 0 ? 1 : 0);
        Elige(idioma);
    }
    // The label still shows text 0 without its mnemonic after the two switches.
    EXPECT_EQ(ventana().LblFile->text(), SinMnemonico(TextoDe(idioma, 0)));
}

INSTANTIATE_TEST_SUITE_P(Idiomas, CaptionsSinMnemonicos, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<std::int32_t>& i) {
                             return "Idioma" + std::to_string(i.param);
                         });

} // namespace
