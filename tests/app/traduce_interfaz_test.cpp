// The window's texts in each language: every caption, hint, dialog title and
// filter that the language change sets, compared with the text tables; the
// forms made after a change come up in the new language; and no text of the
// window is cut at the window's smallest size.
#include "app/ABOUT.h"
#include "app/Aplicacion.h"
#include "app/Controles.h"
#include "app/Mnemonicos.h"
#include "app/Preferencias.h"
#include "model/MyLabel.h"
#include "print/Margenes.h"
#include "print/TFPrint.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"
#include "vardata/CargaLista.h"
#include "vardata/DatosVariables.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <map>

namespace {

// Chooses the table by the language number: 1 reads TextosEN, 2 reads TextosFR and any other value
// reads TextosES. An id missing from the chosen table gives an empty QString, which the main test
// stops on before comparing.
QString TextoDe(std::int32_t idioma, std::int32_t id) {
    const auto& tabla = idioma == 1 ? TextosEN : idioma == 2 ? TextosFR : TextosES;
    const auto i = tabla.find(id);
    return i == tabla.end() ? QString() : i->second;
}

// One text the language change sets: what it reads from the window, and the
// number of its text in the tables.
struct Fila {
    // Printed in failure messages, and also read by ComoSeMuestra to decide whether the mnemonic
    // is stripped. A label row therefore needs a name starting with "Label", or exactly "LblFile".
    const char* control;
    // Reads the current text off the live window, so one row serves all three languages.
    std::function<QString(TFFolimatic&)> lee;
    // Key looked up through TextoDe. Several rows share a key, as 52 for Eliminar1, Label4 and
    // Label18, or 21 for the three SpeedButtons.
    std::int32_t texto;
};

// In the order in which the window sets them.
std::vector<Fila> Filas() {
    using V = TFFolimatic;
    // Tab rows read PageControl1 and PageControl2 by index, so they depend on the tab order. The
    // dialog rows read the plain titulo and filtro fields, not widgets.
    return {
        {"Archivo1", [](V& v) { return v.Archivo1->title(); }, 0},
        {"Nuevo1", [](V& v) { return v.Nuevo1->text(); }, 1},
        {"Abrir1", [](V& v) { return v.Abrir1->text(); }, 2},
        {"Guardar1", [](V& v) { return v.Guardar1->text(); }, 3},
        {"Guardarcomo1", [](V& v) { return v.Guardarcomo1->text(); }, 4},
        {"Cerrar1", [](V& v) { return v.Cerrar1->text(); }, 5},
        {"Imprimir1", [](V& v) { return v.Imprimir1->text(); }, 6},
        {"Salir1", [](V& v) { return v.Salir1->text(); }, 7},
        {"Edicin1", [](V& v) { return v.Edicin1->title(); }, 8},
        {"Cortar1", [](V& v) { return v.Cortar1->text(); }, 9},
        {"Copiar1", [](V& v) { return v.Copiar1->text(); }, 10},
        {"Pegar1", [](V& v) { return v.Pegar1->text(); }, 12},
        {"Eliminar1", [](V& v) { return v.Eliminar1->text(); }, 52},
        {"Ayuda1", [](V& v) { return v.Ayuda1->title(); }, 28},
        {"AyudadeFolimatic1", [](V& v) { return v.AyudadeFolimatic1->text(); }, 29},
        {"AcercadeFolimatic1", [](V& v) { return v.AcercadeFolimatic1->text(); }, 31},
        {"Idioma1", [](V& v) { return v.Idioma1->title(); }, 32},
        {"TabSheet1", [](V& v) { return v.PageControl1->tabText(0); }, 39},
        {"TabSheet2", [](V& v) { return v.PageControl1->tabText(1); }, 40},
        {"TabSheet3", [](V& v) { return v.PageControl1->tabText(2); }, 41},
        {"GroupBox1", [](V& v) { return v.GroupBox1->title(); }, 43},
        {"BtnConfigurarImpresora", [](V& v) { return v.BtnConfigurarImpresora->text(); }, 44},
        {"Label20", [](V& v) { return v.Label20->text(); }, 45},
        {"Label21", [](V& v) { return v.Label21->text(); }, 46},
        {"Label15", [](V& v) { return v.Label15->text(); }, 47},
        {"BitBtn1", [](V& v) { return v.BitBtn1->text(); }, 6},
        {"GroupBox2", [](V& v) { return v.GroupBox2->title(); }, 48},
        {"BtnAbrirImagen", [](V& v) { return v.BtnAbrirImagen->text(); }, 49},
        {"LblFile", [](V& v) { return v.LblFile->text(); }, 0},
        {"SpeedButton4", [](V& v) { return v.SpeedButton4->text(); }, 50},
        {"IncluirImagen", [](V& v) { return v.IncluirImagen->text(); }, 51},
        {"Label4", [](V& v) { return v.Label4->text(); }, 52},
        {"OpenPictureDialog1 title", [](V& v) { return v.OpenPictureDialog1.titulo; }, 49},
        {"OpenPictureDialog1 filter", [](V& v) { return v.OpenPictureDialog1.filtro; }, 92},
        {"SaveDialog1 filter", [](V& v) { return v.SaveDialog1.filtro; }, 37},
        {"SaveDialog1 title", [](V& v) { return v.SaveDialog1.titulo; }, 38},
        {"LabelCopy", [](V& v) { return v.LabelCopy->text(); }, 33},
        {"EliminarImagendeFondo1", [](V& v) { return v.EliminarImagendeFondo1->text(); }, 36},
        {"Pegar2", [](V& v) { return v.Pegar2->text(); }, 35},
        {"LabelEliminar", [](V& v) { return v.LabelEliminar->text(); }, 34},
        {"Etiqueta", [](V& v) { return v.Etiqueta->text(); }, 53},
        {"BCancelar", [](V& v) { return v.BCancelar->text(); }, 63},
        {"GroupBox4", [](V& v) { return v.GroupBox4->title(); }, 64},
        {"Label1", [](V& v) { return v.Label1->text(); }, 65},
        {"Label2", [](V& v) { return v.Label2->text(); }, 66},
        {"Label14", [](V& v) { return v.Label14->text(); }, 67},
        {"Label12", [](V& v) { return v.Label12->text(); }, 68},
        {"Label13", [](V& v) { return v.Label13->text(); }, 69},
        {"Label6", [](V& v) { return v.Label6->text(); }, 70},
        {"Label7", [](V& v) { return v.Label7->text(); }, 71},
        {"Label3", [](V& v) { return v.Label3->text(); }, 72},
        {"Label16", [](V& v) { return v.Label16->text(); }, 73},
        {"AlignBtnLeft hint", [](V& v) { return v.AlignBtnLeft->toolTip(); }, 75},
        {"AlignBtnCenter hint", [](V& v) { return v.AlignBtnCenter->toolTip(); }, 76},
        {"AlignBtnRight hint", [](V& v) { return v.AlignBtnRight->toolTip(); }, 77},
        {"Label19", [](V& v) { return v.Label19->text(); }, 74},
        {"Label5", [](V& v) { return v.Label5->text(); }, 78},
        {"Label8", [](V& v) { return v.Label8->text(); }, 81},
        {"ComboLang 0", [](V& v) { return v.ComboLang->itemText(0); }, 82},
        {"ComboLang 1", [](V& v) { return v.ComboLang->itemText(1); }, 83},
        {"ComboLang 2", [](V& v) { return v.ComboLang->itemText(2); }, 84},
        {"ComboLang 3", [](V& v) { return v.ComboLang->itemText(3); }, 85},
        {"Label18", [](V& v) { return v.Label18->text(); }, 52},
        {"Sequential1", [](V& v) { return v.Sequential1->text(); }, 54},
        {"SequentialCode391", [](V& v) { return v.SequentialCode391->title(); }, 55},
        {"Variabledata1", [](V& v) { return v.Variabledata1->text(); }, 60},
        {"EImagenMenuOption", [](V& v) { return v.EImagenMenuOption->text(); }, 61},
        {"VariableQR1", [](V& v) { return v.VariableQR1->text(); }, 62},
        {"TabSheet4", [](V& v) { return v.PageControl2->tabText(0); }, 54},
        {"TabSheet5", [](V& v) { return v.PageControl2->tabText(1); }, 60},
        {"TabSheet6", [](V& v) { return v.PageControl2->tabText(2); }, 61},
        {"TabSheet7", [](V& v) { return v.PageControl2->tabText(3); }, 62},
        {"SpeedButton5", [](V& v) { return v.SpeedButton5->text(); }, 21},
        {"SpeedButton6", [](V& v) { return v.SpeedButton6->text(); }, 21},
        {"SpeedButton7", [](V& v) { return v.SpeedButton7->text(); }, 21},
    };
}

// Parameterised by the language number given by INSTANTIATE_TEST_SUITE_P below (0, 1, 2). The
// window, EligeIdioma and Coloca come from PruebaVentana.
class TextosDeLaVentana : public PruebaVentana, public ::testing::WithParamInterface<std::int32_t> {
protected:
    // Short name for EligeIdioma, so the tests read as a choice of language.
    void Elige(std::int32_t idioma) { EligeIdioma(idioma); }
};

// A text of a label reads as the table's text without its Windows mnemonic;
// menus, buttons, tabs and group boxes show the mnemonic as such.
QString ComoSeMuestra(const char* control, const QString& texto) {
    // Only the control's name decides how it is shown, not its type. "Label20", "LabelCopy" and
    // "LabelEliminar" all count as labels through startsWith, while "BtnAbrirImagen" is compared
    // with the table text as it stands.
    const QString nombre = QString::fromLatin1(control);
    const bool etiqueta =
        nombre.startsWith(QLatin1String("Label")) || nombre == QLatin1String("LblFile");
    return etiqueta ? SinMnemonico(texto) : texto;
}

TEST_P(TextosDeLaVentana, CadaTextoDeLaTablaCambiaConElIdioma) {
    const std::int32_t idioma = GetParam();
    auto& v = ventana();
    // Start from another language, so that every text has to change.
    Elige(idioma == 2 ? 1 : 2);
    Elige(idioma);

    // The expected title is text 88, then " - ", then the project name the window reports.
    EXPECT_EQ(v.windowTitle(), TextoDe(idioma, 88) + QStringLiteral(" - ") + v.NombreProyecto());
    for (const Fila& f : Filas()) {
        const QString esperado = ComoSeMuestra(f.control, TextoDe(idioma, f.texto));
        // A missing key stops the test here, so it is reported as missing instead of as a mismatch
        // against empty text.
        ASSERT_FALSE(esperado.isEmpty()) << f.control;
        // The message carries the control name and the key, because many rows compare
        // equal-looking texts.
        EXPECT_EQ(f.lee(v), esperado) << f.control << " (text " << f.texto << ")";
    }
    // The texts that stay the same in every language.
    EXPECT_EQ(v.OpenDialog1.titulo, QStringLiteral("Abrir archivo de Folimatic"));
    EXPECT_EQ(v.OpenDialog1.filtro, QStringLiteral("Archivo de Folimatic (*.fmc)|*.FMC"));
    EXPECT_EQ(v.WebSite1->text(), QStringLiteral("Web Site"));
    EXPECT_EQ(v.Code39->text(), QStringLiteral("Code 39"));
    EXPECT_EQ(v.Code128->text(), QStringLiteral("Code 128"));
    EXPECT_EQ(v.Label9->text(), QStringLiteral("X [mm]"));
    EXPECT_EQ(v.Label10->text(), QStringLiteral("Y [mm]"));
    EXPECT_EQ(v.SpeedButton3->toolTip(), QStringLiteral("Cancelar"));
}

// A variable-picture label is placed before the language change, so the change runs while that
// kind of label is present. Label6 and Label7 must then differ from their usual texts 70 and 71
// and begin with 142 and 141 instead.
TEST_P(TextosDeLaVentana, ConUnaPaginaDeImagenLasFilasDePrefijoYSufijoMuestranAltoYAncho) {
    const std::int32_t idioma = GetParam();
    auto& v = ventana();
    Coloca(etImagenVariable);
    Elige(idioma == 2 ? 1 : 2);
    Elige(idioma);
    EXPECT_NE(v.Label6->text(), SinMnemonico(TextoDe(idioma, 70)));
    EXPECT_NE(v.Label7->text(), SinMnemonico(TextoDe(idioma, 71)));
    // Only the start is compared; whatever follows the table text is not checked.
    EXPECT_TRUE(v.Label6->text().startsWith(TextoDe(idioma, 142)))
        << v.Label6->text().toStdString();
    EXPECT_TRUE(v.Label7->text().startsWith(TextoDe(idioma, 141)))
        << v.Label7->text().toStdString();
}

// Each form is built after the change, so these checks pass only if each constructor reads the
// language chosen at that moment.
TEST_P(TextosDeLaVentana, LasFormasHechasDespuesHablanElIdiomaElegido) {
    const std::int32_t idioma = GetParam();
    auto& v = ventana();
    Elige(idioma == 2 ? 1 : 2);
    Elige(idioma);

    TFPrint impresion(&v);
    EXPECT_EQ(impresion.windowTitle(), TextoDe(idioma, 6));

    // A blank 40 by 60 picture, zero margins and an adjustment of 1 give TFMargenes the data it
    // needs. The array and ajuste are passed by address and are declared before the form, so they
    // outlive it.
    QImage imagen(40, 60, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    std::int32_t margenes[4] = {0, 0, 0, 0};
    std::int32_t ajuste = 1;
    TFMargenes margenesForma(&v, &imagen, margenes, &ajuste);
    EXPECT_EQ(margenesForma.windowTitle(), TextoDe(idioma, 125));

    // Coloca returns the placed label, which TFDatoVariable receives together with the window's
    // list box.
    MyLabel* etiqueta = Coloca(etTextoVariable);
    TFDatoVariable lista(nullptr, v.ListBox1, etiqueta);
    EXPECT_EQ(lista.BtnLoadCSV->text(), TextoDe(idioma, 19));
    EXPECT_EQ(lista.BtnOK->text(), TextoDe(idioma, 135));

    QTemporaryDir carpeta;
    const QString csv = carpeta.filePath(QStringLiteral("datos.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a;b\n1;2\n");
    }
    // The path is passed by address; csv is declared earlier in this scope, so it outlives
    // importa.
    TFImportCSV importa(&lista, &csv);
    // startsWith is used because only the beginning of the title is checked against text 171.
    EXPECT_TRUE(importa.windowTitle().startsWith(TextoDe(idioma, 171)))
        << importa.windowTitle().toStdString();

    TAboutBox acerca(nullptr);
    EXPECT_EQ(acerca.windowTitle(), TextoDe(idioma, 31));
}

INSTANTIATE_TEST_SUITE_P(Idiomas, TextosDeLaVentana, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<std::int32_t>& i) {
                             // Names the instances Idioma0, Idioma1 and Idioma2, so a failure
                             // shows the language by number.
                             return "Idioma" + std::to_string(i.param);
                         });

// ---------------------------------------------------------------------------
// No text cut at the smallest window

// The texts of the window's visible controls that do not fit their control.
QStringList TextosCortados(QWidget& raiz) {
    QStringList cortados;
    // Records an entry only when the needed width exceeds the available width, for example
    // "Label20 \"text\": needs 120 px, has 100".
    auto anota = [&](QWidget* w, const QString& texto, int necesita, int tiene) {
        if (necesita > tiene)
            cortados << QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                            .arg(w->objectName(), texto)
                            .arg(necesita)
                            .arg(tiene);
    };
    for (QLabel* l : raiz.findChildren<QLabel*>()) {
        // Skips labels that are hidden relative to raiz, wrap their words, are empty or show a
        // pixmap. None of these has a single-line width that horizontalAdvance could measure.
        if (!l->isVisibleTo(&raiz) || l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        if (l->text().contains(QLatin1Char('\n')) || Qt::mightBeRichText(l->text()))
            continue;
        // The available width is the contents width minus the label's margin on both sides.
        anota(l, l->text(), l->fontMetrics().horizontalAdvance(l->text()),
              l->contentsRect().width() - 2 * l->margin());
    }
    for (QAbstractButton* b : raiz.findChildren<QAbstractButton*>()) {
        // Buttons whose parent is a QTabBar are skipped; tabs are measured by the last loop.
        if (!b->isVisibleTo(&raiz) || b->text().isEmpty() || qobject_cast<QTabBar*>(b->parent()))
            continue;
        // minimumSizeHint gives the style's own width for the text, including any icon and
        // padding.
        anota(b, b->text(), b->minimumSizeHint().width(), b->width());
    }
    for (QGroupBox* g : raiz.findChildren<QGroupBox*>()) {
        if (!g->isVisibleTo(&raiz) || g->title().isEmpty())
            continue;
        QStyleOptionGroupBox opcion;
        opcion.initFrom(g);
        opcion.text = g->title();
        opcion.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opcion.lineWidth = 1;
        // The style places the title for a box given that title. QRect::right() is inclusive, so a
        // label starting at x 8 and 50 wide has right 57 and needs 58 px.
        const QRect titulo =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opcion, QStyle::SC_GroupBoxLabel, g);
        anota(g, g->title(), titulo.right() + 1, g->width());
    }
    for (QTabBar* t : raiz.findChildren<QTabBar*>()) {
        if (!t->isVisibleTo(&raiz))
            continue;
        // Each visible tab is checked twice: its text without the mnemonic against the tab's own
        // width, and the tab's right edge against the bar's width. The second check catches tabs
        // pushed past the end of the bar.
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i))
                continue;
            anota(t, t->tabText(i), t->fontMetrics().horizontalAdvance(SinMnemonico(t->tabText(i))),
                  t->tabRect(i).width());
            anota(t, t->tabText(i), t->tabRect(i).right() + 1, t->width());
        }
    }
    return cortados;
}

// Runs at the smallest window size for each label kind from etNumero to etQRVariable and for each
// of PageControl1's three tabs. The failure message lists every cut text, with the language, kind
// and tab.
TEST_P(TextosDeLaVentana, NingunTextoSeCortaEnLaVentanaMasPequena) {
    const std::int32_t idioma = GetParam();
    auto& v = ventana();
    Elige(idioma);
    // The window is resized before show, so its first layout already happens at the minimum size.
    v.resize(v.minimumSize());
    v.show();
    for (int tipo = etNumero; tipo <= etQRVariable; ++tipo) {
        Coloca(tipo);
        for (int pestana : {0, 1, 2}) {
            v.PageControl1->setCurrentIndex(pestana);
            // Twenty passes of the event loop let pending layout work run; there is no wait on a
            // condition.
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents();
            const QStringList cortados = TextosCortados(v);
            EXPECT_TRUE(cortados.isEmpty())
                << "language " << idioma << ", kind " << tipo << ", tab " << pestana << ":\n"
                << cortados.join(QLatin1Char('\n')).toStdString();
        }
    }
}

} // namespace

namespace {

// The side panel keeps one width whatever its tab and the selected label, so
// that the sheet does not move sideways while the user works.
TEST_P(TextosDeLaVentana, ElPanelLateralNoCambiaDeAncho) {
    const std::int32_t idioma = GetParam();
    auto& v = ventana();
    Elige(idioma);
    v.resize(v.minimumSize());
    v.show();
    // Runs a fixed twenty passes of the event loop so that layout changes from the last step take
    // effect before the width is read.
    auto asienta = [] {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    };
    asienta();
    // The reference width is taken after the first settling, on the starting tab with no label
    // placed.
    const int ancho = v.Panel1->width();
    for (int pestana : {0, 1, 2}) {
        v.PageControl1->setCurrentIndex(pestana);
        asienta();
        EXPECT_EQ(v.Panel1->width(), ancho) << "tab " << pestana << " without labels";
    }
    for (int tipo = etNumero; tipo <= etQRVariable; ++tipo) {
        Coloca(tipo);
        // Each kind starts on tab 2, where the previous kind ended. The width is therefore checked
        // right after placing the label, and tab 2 is then reached again from tabs 0 and 1.
        for (int pestana : {2, 0, 1, 2}) {
            v.PageControl1->setCurrentIndex(pestana);
            asienta();
            EXPECT_EQ(v.Panel1->width(), ancho) << "kind " << tipo << ", tab " << pestana;
        }
    }
}

} // namespace
