// The real font dialog on a label's font: it opens on the label's face, style
// and size in every interface language, OK gives the font back as it was, and
// only what the user changes changes.
#include "model/ArchivoProyecto.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "support/VentanaPrueba.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Fixture whose helpers open Qt's real font dialog from the panel's font button, find the dialog's
// lists by their items, place labels with a known font and colour, and serialise the project so a
// test can compare its bytes before and after the dialog.
class DialogoFuente : public PruebaVentana {
protected:
    // Clicks the panel's font button with Qt's own dialogs installed; once the
    // font dialog shows, `enDialogo` acts on it as the user would and OK is
    // pressed. False when no font dialog showed.
    bool AceptaDialogo(const std::function<void(QFontDialog&)>& enDialogo) {
        return AtiendeDialogoReal<QFontDialog>(
            [this] { QTest::mouseClick(ventana().BitBtn11, Qt::LeftButton); },
            [&enDialogo](QFontDialog& d) {
                // The user's actions run before OK is pressed, so the font the dialog returns
                // already holds them.
                enDialogo(d);
                // OK is clicked as the user would click it, found as the default push button; if
                // several report default, the last one found is used, and `accept()` is the
                // fallback when none does.
                QPushButton* ok = nullptr;
                for (auto* b : d.findChildren<QPushButton*>())
                    if (b->isDefault())
                        ok = b;
                if (ok)
                    QTest::mouseClick(ok, Qt::LeftButton);
                else
                    d.accept();
            });
    }

    // The style list and the size list of the dialog, found by their items.
    static QListView* ListaCon(QFontDialog& d, const QString& item) {
        // Each list's model is searched from row 0 for one exact DisplayRole match, so the first
        // list holding `item` is returned.
        for (auto* lista : d.findChildren<QListView*>())
            if (!lista->model()
                     ->match(lista->model()->index(0, 0), Qt::DisplayRole, item, 1,
                             Qt::MatchExactly)
                     .isEmpty())
                return lista;
        // A null result makes `ClicEn` fail the test.
        return nullptr;
    }

    // An ASSERT here only leaves this helper; the calling lambda goes on, but the failure is
    // already recorded.
    static void ClicEn(QListView* lista, const QString& item) {
        ASSERT_NE(lista, nullptr) << item.toStdString();
        const QModelIndexList i = lista->model()->match(lista->model()->index(0, 0),
                                                        Qt::DisplayRole, item, 1, Qt::MatchExactly);
        ASSERT_EQ(i.size(), 1) << item.toStdString();
        // Without scrolling, an item below the fold has a rect outside the viewport and the click
        // would select nothing.
        lista->scrollTo(i[0]);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(i[0]).center());
    }

    // A variable-text label in `fuente`, in the colour `color`.
    MyLabel* Etiqueta(const QFont& fuente, const QColor& color = QColor(10, 20, 30)) {
        // Both colour fields get the same value, so a test can check the dialog left the colour
        // alone.
        MyLabel* e = Coloca(etTextoVariable, QPoint(100, 100));
        e->CanvasFontColor = color;
        e->ColorFuente = color;
        e->CambiaFuente(fuente);
        return e;
    }

    // Byte-for-byte comparison of this text shows whether OK changed anything that is saved.
    QByteArray Guardado() { return archivo::EscribeDescripcion(ventana().DescribeProyecto()); }
};

QFont Fuente(const char* familia, int puntos, bool negrita, bool cursiva) {
    QFont f(QString::fromLatin1(familia));
    f.setPointSize(puntos);
    f.setBold(negrita);
    f.setItalic(cursiva);
    // Every font built here gets the same strategy, so fonts from this helper compare equal to
    // each other.
    f.setStyleStrategy(QFont::PreferQuality);
    return f;
}

struct Caso {
    const char* nombre;
    QFont fuente;
    // May differ from the requested family when that family is substituted.
    QString cara; // the installed face the dialog selects
};

TEST_F(DialogoFuente, AbreEnLaFuenteDeLaEtiquetaYOkNoLaCambia) {
    const QFont tahoma = Fuente("Tahoma", 11, false, false);
    // Tahoma must be missing for its case to test a substituted family; its expected face is
    // whatever `QFontInfo` resolves it to.
    ASSERT_FALSE(QFontDatabase::families().contains(QStringLiteral("Tahoma")));
    const Caso casos[] = {
        {"Arial bold", Fuente("Arial", 20, true, false), QStringLiteral("Liberation Sans")},
        {"DejaVu Serif bold", Fuente("DejaVu Serif", 14, true, false),
         QStringLiteral("DejaVu Serif")},
        {"Liberation Serif italic", Fuente("Liberation Serif", 16, false, true),
         QStringLiteral("Liberation Serif")},
        // An oblique face stands for italic.
        {"DejaVu Sans bold italic", Fuente("DejaVu Sans", 12, true, true),
         QStringLiteral("DejaVu Sans")},
        {"Tahoma, not installed", tahoma, QFontInfo(tahoma).family()},
    };
    for (std::int32_t idioma : {0, 1, 2}) {
        EligeIdioma(idioma);
        // In language 0 the style names the dialog lists are translated, so the dialog must still
        // find the right style from localised names.
        if (idioma == 0) { // Qt's own texts are translated: its style names too
            ASSERT_EQ(QCoreApplication::translate("QFontDatabase", "Bold"),
                      QStringLiteral("Negrita"));
        }
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + ", language " + std::to_string(idioma));
            MyLabel* e = Etiqueta(c.fuente);
            // Font, size and saved bytes are taken before the dialog so OK can be shown to leave
            // all three unchanged.
            const QFont antes = e->CanvasFont;
            const QSize tamano = e->size();
            const QByteArray guardado = Guardado();
            ASSERT_TRUE(AceptaDialogo([&](QFontDialog& d) {
                const QFont mostrada = d.currentFont();
                EXPECT_EQ(mostrada.family().toStdString(), c.cara.toStdString());
                EXPECT_EQ(mostrada.bold(), c.fuente.bold()) << mostrada.styleName().toStdString();
                // Any non-normal style counts as italic, so an oblique face passes.
                EXPECT_EQ(mostrada.style() != QFont::StyleNormal, c.fuente.italic())
                    << mostrada.styleName().toStdString();
                EXPECT_EQ(mostrada.pointSize(), c.fuente.pointSize());
            }));
            EXPECT_EQ(e->CanvasFont, antes);
            // The label keeps the requested family name, not the installed face the dialog showed.
            EXPECT_EQ(e->CanvasFont.family().toStdString(), c.fuente.family().toStdString());
            EXPECT_EQ(e->CanvasFontColor, QColor(10, 20, 30));
            EXPECT_EQ(e->size(), tamano);
            EXPECT_EQ(Guardado(), guardado);
        }
    }
}

// A label whose size is in pixels (a negative size in the file) keeps it.
TEST_F(DialogoFuente, UnTamanoEnPixelesSeConserva) {
    QFont f = Fuente("Arial", 20, false, false);
    // Setting a pixel size leaves the point size unset, so the check is on the pixel size and the
    // saved bytes.
    f.setPixelSize(31);
    MyLabel* e = Etiqueta(f);
    const QByteArray guardado = Guardado();
    ASSERT_TRUE(AceptaDialogo([](QFontDialog&) {}));
    EXPECT_EQ(e->CanvasFont.pixelSize(), 31);
    EXPECT_EQ(Guardado(), guardado);
}

// Each case starts from Arial 20 bold and makes one change; every other attribute must come back
// as it was.
TEST_F(DialogoFuente, SoloCambiaLoQueElUsuarioCambia) {
    EligeIdioma(0);
    struct Cambio {
        const char* nombre;
        std::function<void(QFontDialog&)> haz;
        QFont esperada;
    } cambios[] = {
        {"style",
         [](QFontDialog& d) {
             ClicEn(ListaCon(d, QStringLiteral("Bold Italic")), QStringLiteral("Bold Italic"));
         },
         Fuente("Arial", 20, true, true)},
        {"size",
         [](QFontDialog& d) { ClicEn(ListaCon(d, QStringLiteral("28")), QStringLiteral("28")); },
         Fuente("Arial", 28, true, false)},
        {"family",
         [](QFontDialog& d) {
             ClicEn(ListaCon(d, QStringLiteral("DejaVu Serif")), QStringLiteral("DejaVu Serif"));
         },
         Fuente("DejaVu Serif", 20, true, false)},
        {"underline",
         [](QFontDialog& d) {
             // The underline box is found by part of its text in the language chosen at the test's
             // start.
             for (auto* caja : d.findChildren<QCheckBox*>())
                 if (caja->text().contains(QStringLiteral("ubrayado")))
                     caja->click();
         },
         [] {
             QFont f = Fuente("Arial", 20, true, false);
             f.setUnderline(true);
             return f;
         }()},
    };
    for (const Cambio& c : cambios) {
        SCOPED_TRACE(c.nombre);
        MyLabel* e = Etiqueta(Fuente("Arial", 20, true, false));
        ASSERT_TRUE(AceptaDialogo(c.haz));
        EXPECT_EQ(e->CanvasFont.family().toStdString(), c.esperada.family().toStdString());
        EXPECT_EQ(e->CanvasFont.bold(), c.esperada.bold());
        EXPECT_EQ(e->CanvasFont.italic(), c.esperada.italic());
        EXPECT_EQ(e->CanvasFont.pointSize(), c.esperada.pointSize());
        EXPECT_EQ(e->CanvasFont.underline(), c.esperada.underline());
        // An empty style name means the weight and italic flags alone decide the face.
        EXPECT_TRUE(e->CanvasFont.styleName().isEmpty());
    }
}

} // namespace
