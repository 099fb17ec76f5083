// The property panel: its number texts, how it shows each kind of label, the
// key filters of its edits, applying a typed value, the number of sheets, the
// side-panel tabs, removing the background picture and the panel's width.
#include "app/Controles.h"
#include "app/Mnemonicos.h"
#include "app/NumerosPanel.h"
#include "app/Pirulos.h"
#include "app/Puntero.h"
#include "model/ArchivoProyecto.h"
#include "model/MyLabel.h"
#include "platform/Excepciones.h"
#include "platform/Pantalla.h"
#include "support/Escaner.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// ---------------------------------------------------------------------------
// Number texts (no window)

TEST(TextosDelPanel, NumeroDecimalTomaElNumeroDelPrincipio) {
    // Each case pairs a text with the number NumeroDecimal reads from its start. Reading stops at
    // the first character that cannot continue a decimal, so "12,5" gives 12 and "9..9" gives 9.
    // "1e" and "1e+" give 1 because an exponent with no digits is left out. A text with no leading
    // number ("abc", "", "-", "e5", "i") reads as 0, "0x10" stops at the 'x', and "1e-400"
    // underflows to 0 and still counts as a value.
    const struct {
        const char* texto;
        double valor;
    } casos[] = {
        {"12.5", 12.5},     {"12.5mm", 12.5}, {"abc", 0},    {"12,5", 12},    {"  -3e1x", -30},
        {"1e308", 1e308},   {".", 0},         {"-.5", -0.5}, {"5.", 5},       {"1e", 1},
        {"1e+", 1},         {"+7", 7},        {"", 0},       {"0x10", 0},     {"-", 0},
        {"2.5E-1mm", 0.25}, {"\t 8", 8},      {"1e-400", 0}, {"007.10", 7.1}, {"9..9", 9},
        {"i", 0},           {"-na", 0},       {"e5", 0},
    };
    // Every case must yield a value, even the ones with no digits at all. Only a non-finite
    // reading yields none, as the next test checks.
    for (const auto& c : casos) {
        const std::optional<double> v = panel::NumeroDecimal(QString::fromUtf8(c.texto));
        ASSERT_TRUE(v) << c.texto;
        EXPECT_DOUBLE_EQ(*v, c.valor) << c.texto;
    }
}

// A reading that is no finite number has no value: neither 0 nor the largest
// double, so that a field refuses it as out of its range.
TEST(TextosDelPanel, UnaLecturaNoFinitaNoEsUnNumero) {
    // A 1 followed by 400 zeros is about 1e400. That is beyond the largest double (about 1.8e308),
    // so it overflows just as "1e999" does.
    const QString cuatrocientas = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    // "nanometros" is refused too, because its leading "nan" reads as a NaN. In the previous test,
    // "-na" is not a complete NaN and reads as 0.
    for (const QString& texto :
         {QStringLiteral("1e999"), QStringLiteral("-1e999"), QStringLiteral(" +1.5E+309mm"),
          QStringLiteral("1e99999999999999999999"), cuatrocientas,
          QStringLiteral("-") + cuatrocientas, QStringLiteral("inf"), QStringLiteral("-INF"),
          QStringLiteral("Infinity"), QStringLiteral("+infinity5"), QStringLiteral("nan"),
          QStringLiteral(" -NaN(0x1)"), QStringLiteral("nanometros")}) {
        EXPECT_FALSE(panel::NumeroDecimal(texto)) << texto.toStdString();
    }
}

// Entero32 accepts leading blanks and a plus sign but nothing after the digits, so "42 " and "12a"
// have no value. "$" and "0x" start hexadecimal: "$FFFFFFFF" fits 32 bits and comes back as -1,
// while "$100000000" needs 33 bits and is refused. Decimal text must lie in the signed 32-bit
// range, and 2147483648 is one past its largest.
TEST(TextosDelPanel, EnterosComoLosLeeElPanel) {
    const struct {
        const char* texto;
        std::optional<std::int32_t> valor;
    } casos32[] = {
        {"42", 42},
        {"  42", 42},
        {"42 ", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"+5", 5},
        {"1.5", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", std::nullopt},
        {"$FF", 255},
        {"0x10", 16},
        {"$FFFFFFFF", -1},
        {"$100000000", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& c : casos32)
        EXPECT_EQ(panel::Entero32(QString::fromUtf8(c.texto)), c.valor) << c.texto;

    // Entero64 takes values beyond 32 bits and the whole signed 64-bit range. One past its largest
    // (9223372036854775808) has no value.
    EXPECT_EQ(panel::Entero64(QStringLiteral("4000000000")), 4000000000LL);
    EXPECT_EQ(panel::Entero64(QStringLiteral("9223372036854775807")),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(panel::Entero64(QStringLiteral("9223372036854775808")), std::nullopt);
    EXPECT_EQ(panel::Entero64(QStringLiteral("-9223372036854775808")),
              std::numeric_limits<std::int64_t>::min());
    // The second argument is what Entero64 returns when the text cannot be read.
    EXPECT_EQ(panel::Entero64(QStringLiteral("x"), 7), 7);
}

TEST(TextosDelPanel, FormatosDeMilimetros) {
    const struct {
        double valor;
        const char* unDecimal;
        const char* entero;
    } casos[] = {
        {12.44, "12.4", "12"},
        {12.0, "12", "12"},
        {12.96, "13", "13"},
        {-0.274, "-0.3", ""},
        {0, "0", ""},
        {209.9765625, "210", "210"},
        {0.4, "0.4", ""},
        {29.95, "29.9", "30"},
        {-5.5, "-5.5", "-6"},
        {2.5, "2.5", "3"},
        {1234.56, "1234.6", "1235"},
    };
    // The point is '.', whatever the locale.
    const QLocale previo;
    // The default locale is saved, and a German one, whose decimal separator is a comma, is set
    // for the loop. EXPECT does not stop the test, so the restore after the loop always runs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& c : casos) {
        EXPECT_EQ(panel::FormatoUnDecimal(c.valor), QString::fromLatin1(c.unDecimal)) << c.valor;
        EXPECT_EQ(panel::FormatoEntero(c.valor), QString::fromLatin1(c.entero)) << c.valor;
    }
    // Restoring the saved default keeps the tests that follow from running under German number
    // formatting.
    QLocale::setDefault(previo);
}

// DiezVeces multiplies by ten in 32-bit arithmetic that wraps. 214748365 × 10 = 2147483650, which
// is past the largest int32, so it comes back as 2147483650 − 4294967296 = -2147483646.
TEST(TextosDelPanel, DiezVecesEnvuelveA32Bits) {
    EXPECT_EQ(panel::DiezVeces(45), 450);
    EXPECT_EQ(panel::DiezVeces(-90), -900);
    EXPECT_EQ(panel::DiezVeces(214748365), -2147483646);
}

// ---------------------------------------------------------------------------
// The panel in the window

class Panel : public PruebaVentana {
protected:
    // Replaces the text of an edit by typing, then presses Enter.
    static void Escribe(QLineEdit* edit, const QString& texto, bool enter = true) {
        // The text is cleared with a Backspace key rather than setText, so the deletion goes
        // through the edit's key handling. Each character after it is then typed and filtered as a
        // user's key would be.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, texto);
        // Without Enter the text stays unconfirmed. Several tests use this to check which actions
        // apply a pending value.
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }

    // Pastes a text into an edit through the Edit menu.
    void Pega(QLineEdit* edit, const QString& texto) {
        auto& v = ventana();
        // The click gives the edit the focus that the Edit menu's Paste acts on. Selecting all
        // makes the paste replace the whole text.
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QGuiApplication::clipboard()->setText(texto);
        // Pegar1 is the Edit menu's Paste action, so the text takes the window's paste path rather
        // than QLineEdit::paste.
        v.Pegar1->trigger();
    }

    // The message form's texts, recorded as it is shown.
    struct Mensaje {
        // The text of Label1 and the window title of each message form shown.
        QString texto, titulo;
    };
    // Filled by the responders that EsperaMensajes queues. A test that reuses it clears it first.
    std::vector<Mensaje> mensajes;
    // Queues n responses for the script's next modal dialogs. Each dialog must be a TFPuntero,
    // since a dynamic_cast on a reference throws std::bad_cast otherwise. The response records the
    // dialog's two texts and ends it with result 1.
    void EsperaMensajes(int n) {
        for (int i = 0; i < n; ++i)
            guion().respuestasModal.push_back([this](QDialog& d) {
                auto& f = dynamic_cast<TFPuntero&>(d);
                mensajes.push_back({f.Label1->text(), f.windowTitle()});
                return 1;
            });
    }

    // isHidden reports whether the widget itself was hidden. The check therefore holds while an
    // ancestor page or the window is not shown, where isVisible would report false.
    static bool Visible(QWidget* w) { return !w->isHidden(); }
};

// Each case gives a label kind, the page of PageControl2 that kind uses and which groups of
// controls it shows. It also says whether the prefix and suffix edits take only digits, which text
// index captions Label6 and Label7 (70 or 142), and the text index of the slant edit's tool tip,
// where -1 means the tool tip is not checked.
TEST_F(Panel, CadaTipoMuestraSuPaginaYSusControles) {
    auto& v = ventana();
    const struct {
        int tipo, pagina;
        bool numeracion, fuente, inclinacion, soloDigitos;
        int textoAnterior, hint;
    } casos[] = {
        {etNumero, 0, true, true, true, false, 70, 86},
        {etCode39, 0, false, false, true, false, 70, 87},
        {etCode128, 0, false, false, true, false, 70, 87},
        {etTextoVariable, 1, false, true, true, false, 70, -1},
        {etImagenVariable, 2, false, false, false, true, 142, -1},
        {etQRVariable, 3, false, false, false, true, 142, -1},
    };
    for (const auto& c : casos) {
        Coloca(c.tipo);
        // Another page is made visible beforehand, so the check below proves that
        // MuestraPropiedades leaves only the kind's own page shown.
        v.PageControl2->setTabVisible(c.pagina == 0 ? 1 : 0,
                                      true); // MuestraPropiedades hides it again
        // Save is disabled first, so Modificado afterwards shows whether showing the properties
        // marked the project modified. It must not.
        v.Guardar1->setEnabled(false);
        v.MuestraPropiedades(v.etiquetaSeleccionada);
        EXPECT_FALSE(v.Modificado());
        EXPECT_EQ(v.PageControl2->currentIndex(), c.pagina) << c.tipo;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v.PageControl2->isTabVisible(i), i == c.pagina) << c.tipo;
        // The numeral-system caption and combo are checked only on page 0, the page where they are
        // laid out.
        if (c.pagina == 0) {
            EXPECT_EQ(Visible(v.Label8), c.numeracion) << c.tipo;
            EXPECT_EQ(Visible(v.ComboLang), c.numeracion) << c.tipo;
        }
        // The font, colour and alignment controls are shown together, and only for the kinds whose
        // fuente flag is set: number and variable text.
        for (QWidget* w :
             {static_cast<QWidget*>(v.Label3), static_cast<QWidget*>(v.BitBtn11),
              static_cast<QWidget*>(v.Label16), static_cast<QWidget*>(v.BitBtn6),
              static_cast<QWidget*>(v.Panel4), static_cast<QWidget*>(v.Label19),
              static_cast<QWidget*>(v.AlignBtnLeft), static_cast<QWidget*>(v.AlignBtnRight)})
            EXPECT_EQ(Visible(w), c.fuente) << c.tipo << " " << w->objectName().toStdString();
        EXPECT_EQ(Visible(v.Edit11), c.inclinacion) << c.tipo;
        EXPECT_EQ(Visible(v.Label5), c.inclinacion) << c.tipo;
        // For the picture and QR kinds, Edit7 and Edit8 hold height and width, so their
        // soloDigitos property is set.
        EXPECT_EQ(v.Edit7->property("soloDigitos").toBool(), c.soloDigitos);
        EXPECT_EQ(v.Edit8->property("soloDigitos").toBool(), c.soloDigitos);
        // Kinds that use text 70 caption the two edits with texts 70 and 71. The others use texts
        // 142 and 141, each followed by " [mm]".
        if (c.textoAnterior == 70) {
            EXPECT_EQ(v.Label6->text(), TextoIdioma(70));
            EXPECT_EQ(v.Label7->text(), TextoIdioma(71));
        } else {
            EXPECT_EQ(v.Label6->text(), TextoIdioma(142) + QStringLiteral(" [mm]"));
            EXPECT_EQ(v.Label7->text(), TextoIdioma(141) + QStringLiteral(" [mm]"));
        }
        if (c.hint >= 0) {
            EXPECT_EQ(v.Edit11->toolTip(), TextoIdioma(c.hint));
        }
    }
}

// A label with a value in every field is shown on the panel, and each edit must be filled from its
// field.
TEST_F(Panel, LosValoresDeUnaEtiquetaSecuencial) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero, QPoint(100, 200));
    e->Desde = -5;
    // A Hasta beyond 32 bits checks that Edit4 shows the 64-bit value whole.
    e->Hasta = 4000000000LL;
    e->Incremento = -2;
    e->Digitos = 6;
    e->CompletarCon = u'*';
    e->Numeracion = 3;
    e->TextoPrevio = QStringLiteral("N.º ");
    e->TextoSig = QStringLiteral("/A");
    e->Alignment = 1;
    // Inclinacion is held in tenths of a degree, so -455 tenths is shown as "-45" degrees.
    e->Inclinacion = -455;
    e->CanvasFontColor = QColor(0, 128, 0);
    v.MuestraPropiedades(e);
    // The label's position of (100, 200) pixels is shown in millimetres with one decimal.
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("27.4"));
    EXPECT_EQ(v.Edit2->text(), QStringLiteral("54.9"));
    EXPECT_EQ(v.Edit3->text(), QStringLiteral("-5"));
    EXPECT_EQ(v.Edit4->text(), QStringLiteral("4000000000"));
    EXPECT_EQ(v.Edit9->text(), QStringLiteral("-2"));
    EXPECT_EQ(v.Edit5->text(), QStringLiteral("6"));
    EXPECT_EQ(v.Edit6->text(), QStringLiteral("*"));
    EXPECT_EQ(v.ComboLang->currentIndex(), 3);
    EXPECT_EQ(v.Edit7->text(), QStringLiteral("N.º "));
    EXPECT_EQ(v.Edit8->text(), QStringLiteral("/A"));
    EXPECT_EQ(v.Edit11->text(), QStringLiteral("-45")); // truncated toward zero
    // Alignment 1 selects the centre button, and only one alignment button is checked at a time.
    EXPECT_TRUE(v.AlignBtnCenter->isChecked());
    EXPECT_FALSE(v.AlignBtnLeft->isChecked());
    // The font colour is shown as the Window colour of Panel4's palette.
    EXPECT_EQ(v.Panel4->palette().color(QPalette::Window), QColor(0, 128, 0));
    // This call shows the same label again with Numeracion set to 9, so the combo has no index to
    // select.
    e->Numeracion = 9; // no such numeral system: nothing chosen
    v.MuestraPropiedades(e);
    EXPECT_EQ(v.ComboLang->currentIndex(), -1);
    // Showing a label's properties leaves no edit pending.
    EXPECT_EQ(v.editPendiente, nullptr);
}

// A new QR label starts at 30 mm by 30 mm, shown in Edit7 and Edit8.
TEST_F(Panel, UnaEtiquetaDeImagenMuestraAltoYAnchoEnMilimetros) {
    auto& v = ventana();
    MyLabel* e = Coloca(etQRVariable);
    EXPECT_EQ(v.Edit7->text(), QStringLiteral("30"));
    EXPECT_EQ(v.Edit8->text(), QStringLiteral("30"));
    e->vData = {QStringLiteral("uno"), QStringLiteral("dos")};
    // A width of 0 pixels and a height of 200 pixels give an empty width edit and a height of 55
    // mm.
    e->resize(0, 200);
    v.MuestraPropiedades(e);
    EXPECT_EQ(v.Edit8->text(), QString()); // "#" writes no digits for zero
    EXPECT_EQ(v.Edit7->text(), QStringLiteral("55"));
    // ListBox3 lists the label's vData, one item for each entry, in order.
    ASSERT_EQ(v.ListBox3->count(), 2);
    EXPECT_EQ(v.ListBox3->item(1)->text(), QStringLiteral("dos"));
}

// ---------------------------------------------------------------------------
// X and Y

TEST_F(Panel, XEscritaMueveLaEtiquetaSinRedibujarla) {
    auto& v = ventana();
    // The new label is placed with its top at pixel 100, so typing X must leave y at 100.
    MyLabel* e = Coloca(etNumero);
    const qint64 dibujo = e->Picture.cacheKey();
    v.Guardar1->setEnabled(false);
    Escribe(v.Edit1, QStringLiteral("12.5"));
    EXPECT_EQ(e->x(), v.MmAPxX(12.5));
    EXPECT_EQ(e->y(), 100);
    EXPECT_EQ(e->Picture.cacheKey(), dibujo); // the label only moves
    // Enter selects the whole text, so a new value can be typed straight over it.
    EXPECT_EQ(v.Edit1->selectedText(), QStringLiteral("12.5"));
    EXPECT_EQ(v.editPendiente, v.Edit1); // X stays pending
    EXPECT_TRUE(v.Modificado());
    // controlActivo records the panel control the user last worked in.
    EXPECT_EQ(v.controlActivo, v.Edit1);

    // The typed keys pass through the edit's filter: the 'a' is dropped and "40" is left and
    // applied.
    Escribe(v.Edit2, QStringLiteral("4a0"));
    EXPECT_EQ(v.Edit2->text(), QStringLiteral("40")); // letters are swallowed
    EXPECT_EQ(e->y(), v.MmAPxY(40));
}

// X and Y take what a project file reads back: every position that the panel
// takes, up to its largest either way, is saved and reopened at the same
// pixel and shown the same, on the program's own screen measures (a pixel of
// 1/96 inch) and on the test screen. A position beyond it is refused, typed
// or pasted, as other numbers beyond their field's range are.
TEST_F(Panel, UnaPosicionQueElPanelTomaSeGuardaYSeReabreIgual) {
    // The largest position is written with no decimals, as the panel would show it.
    const QString maximo = QString::number(archivo::kMaximoPosicionMm, 'f', 0);
    // The list covers both extremes, values just inside them, ordinary values and zero. Y takes
    // the next entry, wrapping round to the first, so each value is used once as X and once as Y.
    const QString posiciones[] = {
        maximo,
        QStringLiteral("-") + maximo,
        QString::number(archivo::kMaximoPosicionMm - 0.05, 'f', 2),
        QString::number(0.45 - archivo::kMaximoPosicionMm, 'f', 2),
        QStringLiteral("1234.56"),
        QStringLiteral("-321.05"),
        QStringLiteral("0.1"),
        QStringLiteral("0"),
    };
    const std::size_t n = std::size(posiciones);
    // The first screen is 1920 pixels across 1920 × 25.4 / 96 = 508 mm, which is a pixel of 1/96
    // inch. The second uses the test screen's own measures.
    const plataforma::MedidasPantalla pantallas[] = {
        {1920 * 25.4 / 96, 1920, 480, 127}, // the program's own
        {mmPantalla, pxPantalla, 0, 0},
    };
    QTemporaryDir carpeta;
    for (const auto& pantalla : pantallas) {
        SCOPED_TRACE(pantalla.pxRazon);
        plataforma::FijaMedidasPantalla(pantalla);
        // A new window is made after each screen's measures are set, and all of its labels are
        // placed under those measures.
        NuevaVentana();
        auto& v = ventana();
        std::vector<QPoint> lugares;
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(posiciones[i].toStdString());
            MyLabel* e = Coloca(etNumero);
            // Each label gets its own X and Y through the edits, confirmed with Enter. Both edits
            // must keep exactly what was typed, so none of these values is refused or rewritten.
            Escribe(v.Edit1, posiciones[i]);
            Escribe(v.Edit2, posiciones[(i + 1) % n]);
            ASSERT_EQ(v.Edit1->text(), posiciones[i]);
            ASSERT_EQ(v.Edit2->text(), posiciones[(i + 1) % n]);
            EXPECT_EQ(e->x(), v.MmAPxX(posiciones[i].toDouble()));
            EXPECT_EQ(e->y(), v.MmAPxY(posiciones[(i + 1) % n].toDouble()));
            lugares.push_back(e->pos());
        }
        // The texts shown for each label before saving, to be compared with those shown after
        // reopening.
        std::vector<QString> mostrados;
        for (MyLabel* e : v.label_vector) {
            v.MuestraPropiedades(e);
            mostrados.push_back(v.Edit1->text() + QStringLiteral(" ") + v.Edit2->text());
        }

        v.rutaProyecto = carpeta.filePath(QStringLiteral("lejos.fmc"));
        // MarcaModificado makes sure that Save writes the file. After the save the project must be
        // unmodified.
        v.MarcaModificado();
        v.Guardar1->trigger();
        ASSERT_FALSE(v.Modificado());
        // Cleared so that any dialog shown while the project opens is caught by the check below.
        guion().mostrados.clear();
        v.AbreProyecto(v.rutaProyecto);
        EXPECT_TRUE(guion().mostrados.empty());
        // Reopening must bring back every label in the same order, at the same pixel and showing
        // the same texts.
        ASSERT_EQ(v.label_vector.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(posiciones[i].toStdString());
            EXPECT_EQ(v.label_vector[i]->pos(), lugares[i]);
            v.MuestraPropiedades(v.label_vector[i]);
            EXPECT_EQ(v.Edit1->text() + QStringLiteral(" ") + v.Edit2->text(), mostrados[i]);
        }
    }

    // Beyond the largest: a key that would go there is refused...
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero);
    // Each case types keys without Enter and gives the text left once the refused key is dropped.
    // A digit after the decimal point of the largest value would pass it, so ".1" leaves only the
    // point. "50000" stops at "5000" because the fifth digit would go beyond the largest.
    const struct {
        QString teclas, queda;
    } escritas[] = {
        {maximo + QStringLiteral(".1"), maximo + QStringLiteral(".")},
        {maximo + QStringLiteral(".01"), maximo + QStringLiteral(".0")},
        {QStringLiteral("-") + maximo + QStringLiteral(".5"),
         QStringLiteral("-") + maximo + QStringLiteral(".")},
        {QStringLiteral("50000"), QStringLiteral("5000")},
    };
    // X and Y keep the same limit, so each case runs in both edits.
    for (QLineEdit* edit : {v.Edit1, v.Edit2})
        for (const auto& c : escritas) {
            SCOPED_TRACE(c.teclas.toStdString());
            Escribe(edit, c.teclas, false);
            EXPECT_EQ(edit->text(), c.queda);
        }
    // ...and a paste that would, whole.
    for (const QString& pegado :
         {QStringLiteral("50000"), maximo + QStringLiteral(".01"), QStringLiteral("-1e5")}) {
        SCOPED_TRACE(pegado.toStdString());
        // Each paste starts from X set to 5 mm with Enter. The refused paste leaves "5" in the
        // edit, and Enter then keeps the label at 5 mm. "-1e5" is -100000 mm, beyond the largest
        // the other way.
        Escribe(v.Edit1, QStringLiteral("5"));
        Pega(v.Edit1, pegado);
        EXPECT_EQ(v.Edit1->text(), QStringLiteral("5"));
        v.Edit1->setFocus();
        QTest::keyClick(v.Edit1, Qt::Key_Return);
        EXPECT_EQ(e->x(), v.MmAPxX(5));
    }
}

// A paste into X is read only up to where a number ends, as NumeroDecimal reads it. "12.5mm" gives
// 12.5, "12,5" gives 12, and a text with no number, or one that underflows like "1e-999", puts the
// label at 0 mm.
TEST_F(Panel, XPegadaSeLeeHastaDondeHayNumero) {
    auto& v = ventana();
    MyLabel* e = Coloca(etCode39);
    const struct {
        const char* texto;
        double mm;
    } casos[] = {{"12.5mm", 12.5}, {"abc", 0}, {"12,5", 12}, {"-3", -3}, {"1e-999", 0}};
    for (const auto& c : casos) {
        // The label is moved back to (100, 100) before each paste, so each case shows only its own
        // effect.
        e->move(100, 100);
        Pega(v.Edit1, QString::fromLatin1(c.texto));
        EXPECT_EQ(e->x(), v.MmAPxX(c.mm)) << c.texto;
        // handles[0] of pirulos sits 3 pixels up and to the left of the label's top-left corner,
        // and must follow the label when it moves.
        EXPECT_EQ(v.pirulos->handles[0]->pos(), e->pos() - QPoint(3, 3)); // handles follow
    }
}

TEST_F(Panel, UnaPosicionMostradaSeLeeIgualConComaDecimal) {
    auto& v = ventana();
    const QLocale previo;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    MyLabel* e = Coloca(etNumero, QPoint(45, 45));
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("12.4"));
    v.Edit1->setFocus();
    QTest::keyClick(v.Edit1, Qt::Key_Return); // unchanged: the label stays
    EXPECT_EQ(e->x(), 45);
    QLocale::setDefault(previo);
}

TEST_F(Panel, SalirDelEditOAbrirUnMenuAplicaLoEscrito) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero);
    // The window is made active so that focus changes, and the focus-out handling that follows
    // them, take place under the test.
    QApplication::setActiveWindow(&v);
    Escribe(v.Edit1, QStringLiteral("30"), false);
    // The value typed without Enter has not been applied yet: the label is still at 100.
    EXPECT_EQ(e->x(), 100);
    QTest::keyClick(v.Edit1, Qt::Key_Tab); // the focus leaves the edit
    EXPECT_EQ(e->x(), v.MmAPxX(30));
    // After the value is applied on focus loss, X stays pending just as it does after Enter.
    EXPECT_EQ(v.editPendiente, v.Edit1);

    Escribe(v.Edit2, QStringLiteral("60"), false);
    // Archivo1Click is called as the opening of the main menu's File menu, and it must apply the Y
    // typed without Enter.
    v.Archivo1Click(); // opening a menu of the main menu
    EXPECT_EQ(e->y(), v.MmAPxY(60));
}

// A value typed in an edit of the panel and not confirmed with Enter or Tab.
struct EditSinConfirmar {
    const char* nombre;
    // A pointer to the edit member of TFFolimatic, so one table serves each new window that the
    // loops create.
    QLineEdit* TFFolimatic::*edit;
    const char* escrito;
    // Checks the label as the project describes it.
    std::function<void(const archivo::EtiquetaArchivo&)> comprueba;
};

// Each edit of a number label's panel, with a value that differs from the new
// label's.
std::vector<EditSinConfirmar> EditsSinConfirmar() {
    // mm converts a saved position to millimetres. A value saved in tenths is divided by 10, so
    // 600 gives 60.0, and a missing position gives -1, which fails every check near a positive
    // value.
    auto mm = [](const std::optional<archivo::Posicion>& p) {
        return p ? p->valor / (p->enDecimas ? 10.0 : 1.0) : -1.0;
    };
    // Each typed value differs from the new label's, so the saved project shows whether it was
    // applied. X and Y are compared to within half a millimetre.
    return {
        {"X", &TFFolimatic::Edit1, "60", [=](auto& d) { EXPECT_NEAR(mm(d.x), 60, 0.5); }},
        {"Y", &TFFolimatic::Edit2, "70", [=](auto& d) { EXPECT_NEAR(mm(d.y), 70, 0.5); }},
        {"Desde", &TFFolimatic::Edit3, "7",
         [](auto& d) {
             // Desde 7 also changes the label's text to "0007", padded to the new label's four
             // digits.
             EXPECT_EQ(d.desde, 7);
             EXPECT_EQ(d.texto, QStringLiteral("0007"));
         }},
        {"Hasta", &TFFolimatic::Edit4, "9", [](auto& d) { EXPECT_EQ(d.hasta, 9); }},
        {"Incremento", &TFFolimatic::Edit9, "3", [](auto& d) { EXPECT_EQ(d.incremento, 3); }},
        {"Digitos", &TFFolimatic::Edit5, "6", [](auto& d) { EXPECT_EQ(d.digitos, 6); }},
        {"Completar", &TFFolimatic::Edit6, "x", [](auto& d) { EXPECT_EQ(d.completarCon, u'x'); }},
        {"TextoPrevio", &TFFolimatic::Edit7, "N-",
         [](auto& d) { EXPECT_EQ(d.textoPrevio, QStringLiteral("N-")); }},
        {"TextoSig", &TFFolimatic::Edit8, "/A",
         [](auto& d) { EXPECT_EQ(d.textoSig, QStringLiteral("/A")); }},
        {"Inclinacion", &TFFolimatic::Edit11, "90", [](auto& d) { EXPECT_EQ(d.inclinacion, 900); }},
    };
}

// The only label of a saved project.
archivo::EtiquetaArchivo EtiquetaGuardada(const QString& ruta) {
    // An empty label is returned when the file cannot be opened or holds no label, so the checks
    // that follow fail rather than read past the end.
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const archivo::LecturaProyecto l = archivo::LeeDescripcion(f.readAll());
    // The saved project must hold exactly one label, the one the test placed.
    EXPECT_EQ(l.proyecto.etiquetas.size(), 1u) << ruta.toStdString();
    return l.proyecto.etiquetas.empty() ? archivo::EtiquetaArchivo{} : l.proyecto.etiquetas[0];
}

// Every command of the File menu, by its shortcut (typed in the edit) and by
// its menu item, and the window's close, applies a value typed in any edit of
// the panel before it runs, as Enter does: what is saved, asked about and
// printed is what the edit shows.
TEST_F(Panel, CadaOrdenAplicaLoEscritoSinConfirmar) {
    // The project that Open loads when the script is asked for a file to open.
    const QString ejemplo = QStringLiteral(FOLIMATIC_TEST_DATA "/proyecto/ejemplo.fmc");
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("proyecto.fmc"));
    const QString otra = carpeta.filePath(QStringLiteral("otro.fmc"));
    // atajo makes a command that types a shortcut into the edit itself, so the key arrives while
    // the edit's text is pending. menu makes one that triggers a window action through a pointer
    // to its member.
    auto atajo = [](Qt::Key tecla, Qt::KeyboardModifier mod) {
        return [tecla, mod](TFFolimatic&, QLineEdit* edit) { QTest::keyClick(edit, tecla, mod); };
    };
    auto menu = [](QAction* TFFolimatic::*accion) {
        return [accion](TFFolimatic& v, QLineEdit*) { (v.*accion)->trigger(); };
    };
    // Each command is listed with the file its save lands in. Save As writes to the other file,
    // and the print commands save nothing.
    const struct {
        const char* nombre;
        std::function<void(TFFolimatic&, QLineEdit*)> orden;
        const QString* guardadoEn; // nullptr: nothing is saved (Print)
    } ordenes[] = {
        {"Ctrl+S", atajo(Qt::Key_S, Qt::ControlModifier), &ruta},
        {"Guardar", menu(&TFFolimatic::Guardar1), &ruta},
        {"Guardar como", menu(&TFFolimatic::Guardarcomo1), &otra},
        {"Ctrl+N", atajo(Qt::Key_N, Qt::ControlModifier), &ruta},
        {"Nuevo", menu(&TFFolimatic::Nuevo1), &ruta},
        {"Abrir", menu(&TFFolimatic::Abrir1), &ruta},
        {"Cerrar", menu(&TFFolimatic::Cerrar1), &ruta},
        {"Alt+F4", atajo(Qt::Key_F4, Qt::AltModifier), &ruta},
        {"Salir", menu(&TFFolimatic::Salir1), &ruta},
        {"cierre de la ventana", [](TFFolimatic& v, QLineEdit*) { v.close(); }, &ruta},
        {"Ctrl+P", atajo(Qt::Key_P, Qt::ControlModifier), nullptr},
        {"Imprimir", menu(&TFFolimatic::Imprimir1), nullptr},
    };
    // Every command is tried with every edit, and each pair runs in a fresh window with one number
    // label.
    for (const auto& o : ordenes) {
        for (const EditSinConfirmar& c : EditsSinConfirmar()) {
            SCOPED_TRACE(std::string(o.nombre) + " / " + c.nombre);
            NuevaVentana();
            auto& v = ventana();
            Coloca(etNumero);
            // Old files are removed so that a check cannot read the save of an earlier pair.
            QFile::remove(ruta);
            QFile::remove(otra);
            v.rutaProyecto = ruta;
            // Saving first leaves the project unmodified, so only the pending text can make it
            // modified.
            ASSERT_EQ(v.GuardaProyecto(), plataforma::idYes);
            ASSERT_FALSE(v.Modificado());
            // The window is made active so that the shortcut keys typed into the edit reach its
            // actions.
            QApplication::setActiveWindow(&v);
            QLineEdit* edit = v.*c.edit;
            Escribe(edit, QString::fromLatin1(c.escrito), false);
            ASSERT_EQ(edit->text(), QString::fromLatin1(c.escrito));
            // Yes to the question to save, the Save As name, the project to
            // open; the print dialog is cancelled.
            guion().respuestaPredeterminada = plataforma::idYes;
            guion().archivosGuardar = {otra};
            guion().archivosAbrir = {ejemplo};
            // The number of message boxes shown before the command, used to tell whether the
            // command asked a question.
            const std::size_t cajas = guion().DeTipo(DialogoMostrado::Caja).size();
            o.orden(v, edit);
            if (o.guardadoEn) {
                // The label is read from the file the command wrote, whether it saved directly or
                // after a yes to the question to save. The count check that follows compares the
                // pointer with &ruta, so it leaves out Save As, which saves to otra. It also
                // leaves out Ctrl+S and Guardar, which save without asking.
                c.comprueba(EtiquetaGuardada(*o.guardadoEn));
                // A command that leaves the project asked first.
                if (o.guardadoEn == &ruta && std::string(o.nombre) != "Ctrl+S" &&
                    std::string(o.nombre) != "Guardar")
                    EXPECT_EQ(guion().DeTipo(DialogoMostrado::Caja).size(), cajas + 1);
            } else {
                // Print saves nothing. The label is read from the window's own description of the
                // project, which must hold the typed value, and the project stays modified.
                ASSERT_EQ(v.label_vector.size(), 1u);
                c.comprueba(v.DescribeProyecto().etiquetas.at(0));
                EXPECT_TRUE(v.Modificado());
            }
        }
    }
}

// A key that changes an edit's text without typing a character (Backspace,
// Delete) makes the project modified: Save is enabled and closing the window
// asks, and saves what the edit shows.
TEST_F(Panel, BorrarEnUnEditMarcaElProyectoModificado) {
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("proyecto.fmc"));
    // Each case types a text and confirms it with Enter, saves, and then presses one key with the
    // cursor at one end of the text. Delete at the start of "-4" removes the minus sign, leaving
    // 4, and Backspace at the end of "AB" leaves "A".
    const struct {
        const char* nombre;
        QLineEdit* TFFolimatic::*edit;
        const char* antes;
        Qt::Key tecla;
        bool alFinal; // the cursor at the end of the text, else at its start
        std::function<void(const archivo::EtiquetaArchivo&)> comprueba;
    } casos[] = {
        {"Desde, Retroceso", &TFFolimatic::Edit3, "75", Qt::Key_Backspace, true,
         [](auto& d) { EXPECT_EQ(d.desde, 7); }},
        {"Desde, Suprimir", &TFFolimatic::Edit3, "75", Qt::Key_Delete, false,
         [](auto& d) { EXPECT_EQ(d.desde, 5); }},
        {"Hasta, Suprimir", &TFFolimatic::Edit4, "123", Qt::Key_Delete, false,
         [](auto& d) { EXPECT_EQ(d.hasta, 23); }},
        {"TextoPrevio, Retroceso", &TFFolimatic::Edit7, "AB", Qt::Key_Backspace, true,
         [](auto& d) { EXPECT_EQ(d.textoPrevio, QStringLiteral("A")); }},
        {"Incremento, Suprimir", &TFFolimatic::Edit9, "-4", Qt::Key_Delete, false,
         [](auto& d) { EXPECT_EQ(d.incremento, 4); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        NuevaVentana();
        auto& v = ventana();
        Coloca(etNumero);
        QApplication::setActiveWindow(&v);
        QLineEdit* edit = v.*c.edit;
        Escribe(edit, QString::fromLatin1(c.antes)); // confirmed with Enter
        QFile::remove(ruta);
        v.rutaProyecto = ruta;
        // The save leaves the project unmodified, so only the key pressed below can mark it
        // modified.
        ASSERT_EQ(v.GuardaProyecto(), plataforma::idYes);
        ASSERT_FALSE(v.Modificado());
        edit->setFocus();
        // Deselecting keeps the key from removing the whole text that Enter selected.
        edit->deselect();
        edit->setCursorPosition(c.alFinal ? static_cast<int>(edit->text().size()) : 0);
        QTest::keyClick(edit, c.tecla);
        EXPECT_TRUE(v.Modificado());
        EXPECT_TRUE(v.Guardar1->isEnabled());
        // Yes answers the question to save that closing the window asks.
        guion().respuestaPredeterminada = plataforma::idYes;
        const std::size_t cajas = guion().DeTipo(DialogoMostrado::Caja).size();
        EXPECT_TRUE(v.close());
        // Closing must ask exactly once, and after the yes the saved label must hold what the edit
        // shows.
        EXPECT_EQ(guion().DeTipo(DialogoMostrado::Caja).size(), cajas + 1);
        c.comprueba(EtiquetaGuardada(ruta));
    }
}

// ---------------------------------------------------------------------------
// The fields of a sequential label

TEST_F(Panel, CadaCampoCambiaElTextoYElDibujo) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero);
    // The cases run in order and build on each other. Desde 42 with the new label's four digits
    // gives "0042", six digits give "000042", and an empty fill character pads with spaces. The
    // prefix and suffix wrap the number, and zero digits drop the padding. The minus of "-7" is
    // refused, so Desde becomes 7. With zero digits a fill of "x" changes neither the text nor the
    // picture.
    const struct {
        QLineEdit* edit;
        const char* escrito;
        const char* texto;
    } casos[] = {
        {v.Edit3, "42", "0042"},     {v.Edit5, "6", "000042"},      {v.Edit6, "", "    42"},
        {v.Edit7, "N-", "N-    42"}, {v.Edit8, "/A", "N-    42/A"}, {v.Edit5, "0", "N-42/A"},
        {v.Edit3, "-7", "N-7/A"},    {v.Edit6, "x", "N-7/A"}, // no minus sign in Edit3
    };
    for (const auto& c : casos) {
        // Copies of the picture and text before the edit, to tell whether the picture was redrawn.
        const QImage antes = e->Picture;
        const QString textoAntes = e->Texto;
        Escribe(c.edit, QString::fromUtf8(c.escrito));
        EXPECT_EQ(e->Texto, QString::fromUtf8(c.texto)) << c.escrito;
        // The picture is drawn again whenever the text changes.
        EXPECT_EQ(antes != e->Picture, textoAntes != e->Texto) << c.escrito;
    }
    EXPECT_EQ(e->Desde, 7);
    // ValorActual follows Desde when Desde is applied.
    EXPECT_EQ(e->ValorActual, 7);
    EXPECT_EQ(e->CompletarCon, u'x');

    Escribe(v.Edit4, QStringLiteral("99"));
    EXPECT_EQ(e->Hasta, 99);
    Escribe(v.Edit9, QStringLiteral("-3"));
    EXPECT_EQ(e->Incremento, -3);
    // setText puts 250 in the sheet count edit without typing. After another edit is applied, the
    // label carries 250.
    v.Edit10->setText(QStringLiteral("250"));
    Escribe(v.Edit4, QStringLiteral("100"));
    EXPECT_EQ(e->n_pliegos, 250u);
}

TEST_F(Panel, LaInclinacionDeUnTextoGiraLaEtiqueta) {
    auto& v = ventana();
    MyLabel* e = Coloca(etTextoVariable);
    const QSize recta = e->size();
    Escribe(v.Edit11, QStringLiteral("45"));
    EXPECT_EQ(e->Inclinacion, 450);
    EXPECT_EQ(v.editPendiente, nullptr);
    // A rectangle turned 45° fits in a box (w + h) × sin 45° wide, so the new width is (w + h) ×
    // √0.5, within one pixel for rounding.
    const int lado = static_cast<int>((recta.width() + recta.height()) * std::sqrt(0.5));
    EXPECT_NEAR(e->width(), lado, 1);
    // At -90° the box is the straight one with width and height swapped.
    Escribe(v.Edit11, QStringLiteral("-90"));
    EXPECT_EQ(e->Inclinacion, -900);
    EXPECT_EQ(e->size(), recta.transposed());
}

TEST_F(Panel, RomanoFueraDeRangoSeInformaYGuardaLoEscrito) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero);
    // Three Down keys in the combo select item 3 as a user would, and the label takes it as its
    // numeral system. The label's current value, 0, is then written "Nulla".
    v.ComboLang->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(v.ComboLang, Qt::Key_Down); // a user's choice
    ASSERT_EQ(e->Numeracion, 3);
    EXPECT_EQ(e->Texto, QStringLiteral("Nulla"));
    EXPECT_EQ(v.controlActivo, v.ComboLang);
    Escribe(v.Edit3, QStringLiteral("14"));
    EXPECT_EQ(e->Texto, QStringLiteral("XIV"));

    // One message is expected. 4000000000 cannot be written in that numeral system, so the update
    // reports an Exception under the ActualizaLabel() title.
    EsperaMensajes(1);
    Escribe(v.Edit3, QStringLiteral("4000000000"));
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].titulo, QStringLiteral("ActualizaLabel()"));
    EXPECT_EQ(mensajes[0].texto,
              TextoIdioma(99) + QStringLiteral("\nException\n") + TextoIdioma(106));
    // The typed value is kept in Desde and ValorActual even though no text could be formed for it.
    // The label keeps its previous text, and Edit3 stays pending.
    EXPECT_EQ(e->Desde, 4000000000LL);
    EXPECT_EQ(e->ValorActual, 4000000000LL);
    EXPECT_EQ(e->Texto, QStringLiteral("XIV"));
    EXPECT_EQ(v.editPendiente, v.Edit3);
}

TEST_F(Panel, ElIncrementoYLaInclinacionSoloAdmitenEnteros) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero);
    // Edit9 and Edit11 accept one leading minus sign and digits. They refuse any key that would
    // take the number past 32 bits, so "2147483648" stops at "214748364" and "-2147483649" at
    // "-214748364". The point in "1.5" is dropped.
    for (QLineEdit* edit : {v.Edit9, v.Edit11}) {
        const struct {
            const char* teclas;
            const char* queda;
        } casos[] = {
            {"-", "-"},
            {"--", "-"},
            {"-5-", "-5"},
            {"12a3", "123"},
            {"2147483648", "214748364"},
            {"2147483647", "2147483647"},
            {"-2147483649", "-214748364"},
            {"1.5", "15"},
        };
        for (const auto& c : casos) {
            Escribe(edit, QString::fromLatin1(c.teclas), false);
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.queda)) << c.teclas;
        }
        // A digit typed over a selection is checked against the text it leaves.
        edit->setText(QStringLiteral("2147483647"));
        // With the first digit selected, the '1' replaces it. The result, 1147483647, fits,
        // whereas adding a digit to the full text would not.
        edit->setSelection(0, 1);
        QTest::keyClick(edit, Qt::Key_1);
        EXPECT_EQ(edit->text(), QStringLiteral("1147483647"));
        // A minus sign typed at the start still fits, since -1147483647 is within range.
        edit->setCursorPosition(0);
        QTest::keyClick(edit, Qt::Key_Minus);
        EXPECT_EQ(edit->text(), QStringLiteral("-1147483647"));
    }
    // A lone minus sign confirmed with Enter.
    Escribe(v.Edit9, QStringLiteral("-"));
    EXPECT_EQ(e->Incremento, 0); // a lone minus sign reads as 0
}

// The number edits refuse a key that would take their number beyond the range
// of the field it sets, so that the label uses what the edit shows.
TEST_F(Panel, UnNumeroDemasiadoGrandeNoSeEscribe) {
    auto& v = ventana();
    // Each case gives a label kind, an edit, keys typed without Enter and the text left. It also
    // gives a check to run after Enter, where nullptr means the value is not applied.
    const struct {
        const char* nombre;
        int tipo;
        QLineEdit* TFFolimatic::*edit;
        const char* teclas;
        const char* queda;
        // The field once the edit is applied (Enter); none when not applied.
        std::function<void(TFFolimatic&, MyLabel*)> comprueba;
    } casos[] = {
        {"Desde", etNumero, &TFFolimatic::Edit3, "99999999999999999999999", "999999999999999999",
         [](TFFolimatic&, MyLabel* e) {
             // Eighteen nines are kept. A nineteenth would give 9999999999999999999, above the
             // largest int64 (9223372036854775807), so each further nine is refused.
             EXPECT_EQ(e->Desde, 999999999999999999LL);
             EXPECT_EQ(e->Texto, QStringLiteral("999999999999999999"));
         }},
        {"Desde, el mayor", etNumero, &TFFolimatic::Edit3, "92233720368547758079",
         "9223372036854775807",
         [](TFFolimatic&, MyLabel* e) {
             // The largest int64 is typed digit by digit and accepted. The trailing 9 would pass
             // it and is refused.
             EXPECT_EQ(e->Desde, std::numeric_limits<std::int64_t>::max());
         }},
        {"Hasta", etCode128, &TFFolimatic::Edit4, "9223372036854775808", "922337203685477580",
         [](TFFolimatic&, MyLabel* e) { EXPECT_EQ(e->Hasta, 922337203685477580LL); }},
        {"Digitos", etNumero, &TFFolimatic::Edit5, "2147483648", "214748364", nullptr},
        {"Pliegos", etNumero, &TFFolimatic::Edit10, "99999999999999999999", "999999999",
         [](TFFolimatic& v, MyLabel* e) {
             EXPECT_EQ(v.n_pliegos, 999999999u);
             EXPECT_EQ(e->n_pliegos, 999999999u);
         }},
        {"Alto de una imagen", etImagenVariable, &TFFolimatic::Edit7, "99999999", "999999",
         [](TFFolimatic& v, MyLabel* e) { EXPECT_EQ(e->height(), v.MmAPxY(999999)); }},
        {"X", etNumero, &TFFolimatic::Edit1, "99999999", "9999",
         [](TFFolimatic& v, MyLabel* e) { EXPECT_EQ(e->x(), v.MmAPxX(9999)); }},
    };
    // Each case places a new label at (100, 100), types the keys and checks the kept text. It
    // applies the text when the case has a check, then deletes the label so the next case starts
    // alone. For Hasta, 9223372036854775808 is one past the largest, so its last digit is refused.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        MyLabel* e = Coloca(c.tipo, QPoint(100, 100));
        QLineEdit* edit = v.*c.edit;
        Escribe(edit, QString::fromLatin1(c.teclas), false);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.queda));
        if (c.comprueba) {
            QTest::keyClick(edit, Qt::Key_Return);
            c.comprueba(v, e);
        }
        v.Eliminar_etiqueta->trigger();
    }
    // A number beyond the range that a file brought can still be shortened.
    v.Edit10->setText(QStringLiteral("99999999999999999999"));
    v.Edit10->setFocus();
    // end(false) moves the cursor to the end without selecting. Backspace then removes one digit:
    // a key that shortens the number passes even though what remains is still beyond the range.
    v.Edit10->end(false);
    QTest::keyClick(v.Edit10, Qt::Key_Backspace);
    EXPECT_EQ(v.Edit10->text(), QStringLiteral("9999999999999999999"));
}

// A paste is held to the same rule, whichever way it comes: the Edit menu's
// Paste (Ctrl+V) or the edit's own (its context menu, Shift+Insert). A text
// that the edit could not be typed into is refused whole.
TEST_F(Panel, UnNumeroPegadoFueraDeRangoSeRechaza) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero);
    // Each case gives an edit, a text it could not take and how to read its field back. "12abc"
    // holds letters that could not be typed, 4294967296 is 2^32, and -2147483649 is one below the
    // smallest int32.
    const struct {
        const char* nombre;
        QLineEdit* TFFolimatic::*edit;
        const char* pegado;
        std::function<std::int64_t()> campo;
    } casos[] = {
        {"Desde", &TFFolimatic::Edit3, "99999999999999999999999", [e] { return e->Desde; }},
        {"Hasta", &TFFolimatic::Edit4, "12abc", [e] { return e->Hasta; }},
        {"Digitos", &TFFolimatic::Edit5, "4294967296", [e] { return e->Digitos; }},
        {"Incremento", &TFFolimatic::Edit9, "-2147483649", [e] { return e->Incremento; }},
        {"Pliegos", &TFFolimatic::Edit10, "99999999999999999999",
         [&v] { return static_cast<std::int64_t>(v.n_pliegos); }},
    };
    // The two paste routes: the Edit menu's Paste, and QLineEdit::paste after selecting all.
    const struct {
        const char* nombre;
        std::function<void(TFFolimatic&, QLineEdit*, const QString&)> pega;
    } vias[] = {
        {"menú Pegar", [this](TFFolimatic&, QLineEdit* edit, const QString& t) { Pega(edit, t); }},
        {"el del edit",
         [](TFFolimatic&, QLineEdit* edit, const QString& t) {
             edit->setFocus();
             edit->selectAll();
             QGuiApplication::clipboard()->setText(t);
             edit->paste();
         }},
    };
    for (const auto& via : vias) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(via.nombre) + " / " + c.nombre);
            QLineEdit* edit = v.*c.edit;
            // Each case starts with 5 applied by Enter. After the refused paste and another Enter,
            // the edit and the field must both still hold 5.
            Escribe(edit, QStringLiteral("5"));
            ASSERT_EQ(c.campo(), 5);
            via.pega(v, edit, QString::fromLatin1(c.pegado));
            EXPECT_EQ(edit->text(), QStringLiteral("5"));
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(c.campo(), 5);
        }
    }
}

// A pasted number too large for a double, or a text that reads as an infinity
// or NaN, is refused in X and Y as any number out of their range, whichever
// way it is pasted (Ctrl+V, the Edit menu, the edit's own context menu):
// the edit keeps its text, Enter leaves the label where it was, and the
// project saves the same position. Pasted over a longer text, which the edit
// takes as a text being shortened, it still leaves the label where it was.
TEST_F(Panel, UnNumeroQueNoCabeEnUnDobleNoMueveLaEtiqueta) {
    auto& v = ventana();
    // The window is made active so that Ctrl+V and the context menu act on the focused edit.
    QApplication::setActiveWindow(&v);
    QTemporaryDir carpeta;
    const QString cuatrocientas = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    // Each text overflows a double or reads as an infinity or a NaN.
    const QString pegados[] = {
        QStringLiteral("1e999"),
        QStringLiteral("-1e999"),
        QStringLiteral("1E+400mm"),
        cuatrocientas,
        QStringLiteral("-") + cuatrocientas,
        QStringLiteral("inf"),
        QStringLiteral("-Infinity"),
        QStringLiteral("nan"),
    };
    const struct {
        const char* nombre;
        std::function<void(QLineEdit*)> pega;
    } vias[] = {
        {"Ctrl+V", [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); }},
        {"menú Edición", [&v](QLineEdit*) { v.Pegar1->trigger(); }},
        {"menú del edit",
         [](QLineEdit* edit) {
             // The context menu is opened with a synthetic mouse event, and the menu it opens is
             // the active popup.
             QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    edit->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(edit, &menu);
             auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(popup, nullptr);
             // The edit's own Paste item, by its text in the language of the window.
             const QString texto = QCoreApplication::translate("QLineEdit", "&Paste");
             QAction* pegar = nullptr;
             // startsWith allows for text after the caption, such as a shortcut. The last matching
             // item is kept.
             for (QAction* a : popup->actions())
                 if (a->text().startsWith(texto))
                     pegar = a;
             ASSERT_NE(pegar, nullptr);
             ASSERT_TRUE(pegar->isEnabled());
             pegar->trigger();
             // The menu is closed so the next case opens a new one.
             popup->close();
         }},
    };
    // A number label, a barcode label and a picture label are each placed at (120, 140). The saved
    // file's bytes are kept for comparison after all the pastes.
    for (const int tipo : {etNumero, etCode39, etImagenVariable}) {
        MyLabel* e = Coloca(tipo, QPoint(120, 140));
        const QPoint donde = e->pos();
        v.rutaProyecto = carpeta.filePath(QStringLiteral("posicion.fmc"));
        ASSERT_EQ(v.GuardaProyecto(), plataforma::idYes);
        QFile guardado(v.rutaProyecto);
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
        const QByteArray antes = guardado.readAll();
        guardado.close();
        for (QLineEdit* edit : {v.Edit1, v.Edit2}) {
            for (const auto& via : vias) {
                for (const QString& pegado : pegados) {
                    SCOPED_TRACE(std::to_string(tipo) + " " + edit->objectName().toStdString() +
                                 " " + via.nombre + " " + pegado.left(20).toStdString());
                    // The click gives the edit the focus. The remembered text must not be empty,
                    // so an edit emptied by the paste would be noticed.
                    QTest::mouseClick(edit, Qt::LeftButton);
                    edit->selectAll();
                    const QString previo = edit->text();
                    ASSERT_FALSE(previo.isEmpty());
                    QGuiApplication::clipboard()->setText(pegado);
                    via.pega(edit);
                    EXPECT_EQ(edit->text(), previo);
                    EXPECT_EQ(e->pos(), donde);
                    QTest::keyClick(edit, Qt::Key_Return);
                    EXPECT_EQ(e->pos(), donde);
                }
                // Over a longer text.
                SCOPED_TRACE(std::string("sobre un texto largo, ") + via.nombre);
                // setText puts a long text in the edit without the key filter. The pasted "1e999"
                // is shorter than the selected text it replaces.
                edit->setText(QStringLiteral("1234567890123"));
                QTest::mouseClick(edit, Qt::LeftButton);
                edit->selectAll();
                QGuiApplication::clipboard()->setText(QStringLiteral("1e999"));
                via.pega(edit);
                QTest::keyClick(edit, Qt::Key_Return);
                EXPECT_EQ(e->pos(), donde);
                // MuestraPosicion refills X and Y from the label, so the next route starts from
                // the shown position rather than the long text.
                v.MuestraPosicion(e);
            }
        }
        // The project is marked modified so the save writes the file again, and the bytes must
        // equal those saved before.
        v.MarcaModificado();
        ASSERT_EQ(v.GuardaProyecto(), plataforma::idYes);
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
        EXPECT_EQ(guardado.readAll(), antes);
        guardado.close();
        // The label is deleted so the next kind starts alone.
        v.Eliminar_etiqueta->trigger();
    }
}

// Edit6 keeps only the first character typed, so the 'b' is refused, and typing marks the project
// modified before Enter. With fill 'a' and four digits, the value 0 gives "aaa0", and an empty
// fill applied gives a space.
TEST_F(Panel, ElCaracterDeRellenoGuardaUnoSolo) {
    auto& v = ventana();
    MyLabel* e = Coloca(etCode128);
    v.Guardar1->setEnabled(false);
    Escribe(v.Edit6, QStringLiteral("ab"), false);
    EXPECT_EQ(v.Edit6->text(), QStringLiteral("a"));
    EXPECT_TRUE(v.Modificado());
    QTest::keyClick(v.Edit6, Qt::Key_Return);
    EXPECT_EQ(e->CompletarCon, u'a');
    EXPECT_EQ(e->Texto, QStringLiteral("aaa0"));
    Escribe(v.Edit6, QString());
    EXPECT_EQ(e->CompletarCon, u' ');
    EXPECT_EQ(e->Texto, QStringLiteral("   0"));
}

TEST_F(Panel, UnaEtiquetaDeBarrasSeGeneraDeNuevo) {
    auto& v = ventana();
    MyLabel* e = Coloca(etCode128);
    Escribe(v.Edit3, QStringLiteral("42"));
    EXPECT_EQ(e->Texto, QStringLiteral("0042"));
    // LeeCodigo decodes the bars in the grabbed picture, so the check is on what is drawn and not
    // only on Texto. The prefix "A-" must appear in the bars too.
    EXPECT_EQ(LeeCodigo(e->grab().toImage(), false, 2), QByteArray("0042"));
    EXPECT_EQ(v.editPendiente, nullptr);
    Escribe(v.Edit7, QStringLiteral("A-"));
    EXPECT_EQ(LeeCodigo(e->grab().toImage(), false, 2), QByteArray("A-0042"));
    // handles[6] is shown at the label's bottom-right corner plus one pixel, moved 3 up and left
    // like the other handles.
    EXPECT_TRUE(v.pirulos->handles[6]->isVisible());
    EXPECT_EQ(v.pirulos->handles[6]->pos(),
              e->geometry().bottomRight() + QPoint(1, 1) - QPoint(3, 3));
}

TEST_F(Panel, LaInclinacionDeUnaEtiquetaDeBarras) {
    auto& v = ventana();
    MyLabel* e = Coloca(etCode39);
    const QSize recta = e->size();
    // Angles are typed in degrees and stored in tenths, and the barcode kind takes multiples of
    // 90. 450 gives 900, since 450 − 360 = 90, and 360 gives 0. -90 and 45 are refused with a
    // message.
    const struct {
        int antes;
        const char* escrito;
        int despues;
        bool girada; // width and height swapped against `recta`
        bool rechazada;
    } casos[] = {
        {0, "90", 900, true, false},    {900, "180", 1800, false, false},
        {0, "180", 1800, false, false}, {0, "450", 900, true, false},
        {0, "360", 0, false, false},    {1800, "270", 2700, true, false},
        {0, "-90", 0, false, true},     {0, "45", 0, false, true},
    };
    for (const auto& c : casos) {
        // Each case sets the starting angle and the size that matches it. An angle whose tenths
        // are not a multiple of 1800 (90°, 270°) has the box transposed.
        e->Inclinacion = c.antes;
        e->resize(c.antes % 1800 ? recta.transposed() : recta);
        mensajes.clear();
        if (c.rechazada)
            EsperaMensajes(1);
        const qint64 dibujo = e->Picture.cacheKey();
        Escribe(v.Edit11, QString::fromLatin1(c.escrito));
        EXPECT_EQ(e->Inclinacion, c.despues) << c.escrito;
        EXPECT_EQ(e->size(), c.girada ? recta.transposed() : recta) << c.escrito;
        if (c.rechazada) {
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_EQ(mensajes[0].texto, TextoIdioma(79));
            EXPECT_EQ(mensajes[0].titulo, TextoIdioma(78));
            // On refusal, Edit11 stays pending with its text selected, ready to be typed over.
            EXPECT_EQ(v.editPendiente, v.Edit11);
            EXPECT_EQ(v.Edit11->selectedText(), v.Edit11->text());
        } else {
            EXPECT_TRUE(mensajes.empty());
            EXPECT_EQ(v.editPendiente, nullptr);
        }
        // Only where the angle does not change: 360 from 0 and the refused cases.
        if (c.antes == c.despues) {
            EXPECT_EQ(e->Picture.cacheKey(), dibujo) << c.escrito; // nothing redrawn
        }
    }
}

// ---------------------------------------------------------------------------
// Picture labels

TEST_F(Panel, AltoYAnchoDeUnaEtiquetaDeImagen) {
    auto& v = ventana();
    MyLabel* e = Coloca(etImagenVariable);
    // Edit7 sets the height of a picture label: 40 mm here.
    Escribe(v.Edit7, QStringLiteral("40"));
    EXPECT_EQ(e->height(), v.MmAPxY(40));
    EXPECT_EQ(e->Picture.size(), e->size() + QSize(1, 1)); // the placeholder again
    EXPECT_EQ(v.editPendiente, nullptr);
    // handles[4] sits at x 97, 3 pixels left of the label's left edge at 100, and at the label's
    // bottom edge moved 3 up.
    EXPECT_EQ(v.pirulos->handles[4]->pos(), QPoint(97, 100 + v.MmAPxY(40) - 3));
    Escribe(v.Edit8, QStringLiteral("2.5"));
    // The point of "2.5" is refused, leaving 25 mm.
    EXPECT_EQ(v.Edit8->text(), QStringLiteral("25")); // only digits can be typed
    EXPECT_EQ(e->width(), v.MmAPxX(25));
    // A paste is held to what can be typed: not a whole number, refused.
    Pega(v.Edit7, QStringLiteral("25.5"));
    EXPECT_EQ(v.Edit7->text(), QStringLiteral("40"));
    EXPECT_EQ(e->height(), v.MmAPxY(40));

    // A QR label with its picture shows it fitted into the new box.
    MyLabel* q = Coloca(etQRVariable, QPoint(300, 300));
    // A 50 by 50 black bitmap with imagenEnBlanco false. A black centre pixel shows the bitmap
    // drawn scaled into the new box.
    q->pBitmap = std::make_unique<QImage>(50, 50, QImage::Format_RGB32);
    q->pBitmap->fill(Qt::black);
    q->imagenEnBlanco = false;
    Escribe(v.Edit8, QStringLiteral("10"));
    EXPECT_EQ(q->width(), v.MmAPxX(10));
    EXPECT_EQ(q->Picture.size(), q->size());
    EXPECT_EQ(q->Picture.pixelColor(q->width() / 2, q->height() / 2), QColor(Qt::black));
}

// ---------------------------------------------------------------------------
// Number of sheets

TEST_F(Panel, ElNumeroDePliegosLlegaATodasLasEtiquetas) {
    auto& v = ventana();
    MyLabel* a = Coloca(etNumero);
    MyLabel* b = Coloca(etQRVariable, QPoint(300, 300));
    // Copying makes etiquetaCopiada, which must receive the sheet count as well.
    v.Copiar1->trigger();
    // PageControl1 page 0 holds Edit10.
    v.PageControl1->setCurrentIndex(0);
    v.Guardar1->setEnabled(false);
    v.Edit10->setFocus();
    // Keys without Enter: each change of the text is applied at once to the window, every label
    // and the copied label.
    QTest::keyClicks(v.Edit10, QStringLiteral("1x2"));
    EXPECT_EQ(v.Edit10->text(), QStringLiteral("12")); // digits only
    EXPECT_EQ(v.n_pliegos, 12u);
    EXPECT_EQ(a->n_pliegos, 12u);
    EXPECT_EQ(b->n_pliegos, 12u);
    EXPECT_EQ(v.etiquetaCopiada->n_pliegos, 12u);
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(v.controlActivo, v.Edit10);

    Pega(v.Edit10, QStringLiteral("-3")); // pasting is not filtered
    // -3 read into the unsigned 64-bit count comes back modulo 2^64, that is the largest uint64
    // minus 2.
    const std::uint64_t menosTres = std::numeric_limits<std::uint64_t>::max() - 2;
    EXPECT_EQ(v.n_pliegos, menosTres);
    EXPECT_EQ(a->n_pliegos, menosTres);
    EXPECT_EQ(v.etiquetaCopiada->n_pliegos, menosTres);
    // A text with no number sets the count to 0.
    v.Edit10->setText(QStringLiteral("abc"));
    EXPECT_EQ(v.n_pliegos, 0u);
}

// ---------------------------------------------------------------------------
// Alignment

TEST_F(Panel, UnBotonDeAlineacionAplicaLoEscritoYFijaElBorde) {
    auto& v = ventana();
    MyLabel* e = Coloca(etNumero, QPoint(200, 100));
    // "5" is typed in Desde without Enter. Clicking the right-alignment button applies it first,
    // giving "0005", and sets Alignment 2.
    Escribe(v.Edit3, QStringLiteral("5"), false);
    v.Guardar1->setEnabled(false);
    QTest::mouseClick(v.AlignBtnRight, Qt::LeftButton);
    EXPECT_EQ(e->Texto, QStringLiteral("0005"));
    EXPECT_EQ(v.editPendiente, nullptr);
    EXPECT_EQ(e->Alignment, 2);
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(v.controlActivo, v.AlignBtnRight);
    // The right edge is remembered. The wider text "123456" must then grow the label leftward.
    const int derecha = e->x() + e->width();
    Escribe(v.Edit3, QStringLiteral("123456"));
    EXPECT_GT(e->width(), 0);
    EXPECT_EQ(e->x() + e->width(), derecha); // the right edge stays
    // The centre button sets Alignment 1, and only one alignment button stays checked.
    QTest::mouseClick(v.AlignBtnCenter, Qt::LeftButton);
    EXPECT_EQ(e->Alignment, 1);
    EXPECT_TRUE(v.AlignBtnCenter->isChecked());
    EXPECT_FALSE(v.AlignBtnRight->isChecked());
}

// ---------------------------------------------------------------------------
// Side-panel tabs

TEST_F(Panel, CambiarDePestanaOcultaOMuestraLaCaja) {
    auto& v = ventana();
    QTabBar* pestanas = v.PageControl1->tabBar();
    // pulsa clicks the centre of tab i and checks that it became the current tab.
    const auto pulsa = [&](int i) {
        QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(i).center());
        EXPECT_EQ(v.PageControl1->currentIndex(), i);
    };
    // Tab 2 holds GroupBox4, which is hidden while no label exists.
    pulsa(2);
    EXPECT_FALSE(v.GroupBox4->isVisible()); // no label: no box
    MyLabel* e = Coloca(etNumero);
    Escribe(v.Edit3, QStringLiteral("8"), false);
    pulsa(0); // leaving the tab applies what was typed
    EXPECT_EQ(e->Desde, 8);
    EXPECT_EQ(v.editPendiente, v.Edit3);
    // These fields are changed behind the panel. Returning to tab 2 shows them again from the
    // label and clears Transparent.
    e->Hasta = 31;
    e->Transparent = true;
    pulsa(2);
    EXPECT_EQ(v.Edit4->text(), QStringLiteral("31")); // shown again from the label
    EXPECT_FALSE(e->Transparent);
    EXPECT_TRUE(v.GroupBox4->isVisible());
    // Once the label is deleted, going round the tabs leaves the box hidden again.
    v.Eliminar_etiqueta->trigger();
    pulsa(1);
    pulsa(2);
    EXPECT_FALSE(v.GroupBox4->isVisible());
}

// ---------------------------------------------------------------------------
// Background picture

TEST_F(Panel, EliminarLaImagenDeFondo) {
    auto& v = ventana();
    // PageControl1 page 1 holds the background-picture controls.
    v.PageControl1->setCurrentIndex(1);
    QTest::mouseClick(v.BtnEliminarImagen, Qt::LeftButton); // nothing loaded: nothing happens
    EXPECT_FALSE(v.Modificado());
    EXPECT_TRUE(v.IncluirImagen->isChecked());

    // A loaded background is set up by hand: its path, a 20 by 20 image, its captions and its
    // preview.
    v.fondoCargado = 1;
    v.rutaFondo = QStringLiteral("/fondos/hoja.png");
    v.bmpFondo = std::make_unique<QImage>(20, 20, QImage::Format_RGB32);
    v.LblFile->setText(v.rutaFondo);
    v.Label17->setText(QStringLiteral("20 × 20 [px]"));
    v.Image1->setPixmap(QPixmap(20, 20));
    QTest::mouseClick(v.BtnEliminarImagen, Qt::LeftButton);
    EXPECT_FALSE(v.IncluirImagen->isChecked());
    EXPECT_TRUE(v.rutaFondo.isEmpty());
    // bmpFondo is kept as a null image rather than released.
    EXPECT_TRUE(v.bmpFondo && v.bmpFondo->isNull());
    // The label shows the caption without the menu's mnemonic mark, as a new
    // project and a language change put it.
    EXPECT_EQ(v.LblFile->text(), SinMnemonico(TextoIdioma(0)));
    EXPECT_FALSE(v.LblFile->text().contains(u'&'));
    // The size caption keeps only its unit.
    EXPECT_EQ(v.Label17->text(), QStringLiteral("[px]"));
    EXPECT_TRUE(v.Image1->pixmap().isNull());
    EXPECT_EQ(v.fondoCargado, 0);
    EXPECT_TRUE(v.Modificado());
}

// The button that removes the background picture shows the wastebasket of the
// label's delete button, at the size of its icon rather than as a blank bar.
TEST_F(Panel, ElBotonQueEliminaElFondoLlevaLaPapeleraDeLaEtiqueta) {
    auto& v = ventana();
    Coloca(etNumero);
    v.PageControl1->setCurrentIndex(1);
    // The icons are read after Espera(20) and compared as images at the removal button's icon
    // size.
    Espera(20);
    const QIcon fondo = v.BtnEliminarImagen->icon();
    const QIcon etiqueta = v.Button2->icon();
    ASSERT_FALSE(etiqueta.isNull());
    ASSERT_FALSE(fondo.isNull());
    const QSize lado = v.BtnEliminarImagen->iconSize();
    EXPECT_EQ(fondo.pixmap(lado).toImage(), etiqueta.pixmap(lado).toImage());
    // The button is as wide as its size hint and narrower than half of GroupBox2.
    EXPECT_EQ(v.BtnEliminarImagen->width(), v.BtnEliminarImagen->sizeHint().width());
    EXPECT_LT(v.BtnEliminarImagen->width(), v.GroupBox2->width() / 2);
}

TEST_F(Panel, ElBotonDeImagenPideElArchivoDeFondo) {
    auto& v = ventana();
    v.PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(v.BtnAbrirImagen->isEnabled());
    // The script cancels the open dialog. Exactly one open dialog is shown, with text 49, and no
    // background path is set.
    QTest::mouseClick(v.BtnAbrirImagen, Qt::LeftButton); // cancelled in the dialog
    const auto abiertos = guion().DeTipo(DialogoMostrado::Abrir);
    ASSERT_EQ(abiertos.size(), 1u);
    EXPECT_EQ(abiertos[0].texto, TextoIdioma(49));
    EXPECT_TRUE(v.rutaFondo.isEmpty());
}

TEST_F(Panel, LosBotonesDeImpresoraYMargenesMuestranSusErrores) {
    auto& v = ventana();
    const auto cajas = [&] { return guion().DeTipo(DialogoMostrado::Caja); };

    // An error that the printer set-up does not handle itself.
    guion().respuestasModal.push_back(
        [](QDialog&) -> int { throw std::runtime_error("cola rota"); });
    QTest::mouseClick(v.BtnConfigurarImpresora, Qt::LeftButton);
    ASSERT_EQ(cajas().size(), 1u);
    EXPECT_EQ(cajas()[0].texto, QStringLiteral("cola rota"));
    EXPECT_EQ(cajas()[0].titulo, QStringLiteral("Printer Error"));
    EXPECT_EQ(cajas()[0].icono, plataforma::Icono::Error);

    // The margins of a loaded picture: the errors of the margins dialog.
    v.bmpFondo = std::make_unique<QImage>(40, 30, QImage::Format_RGB32);
    v.bmpFondo->fill(Qt::gray);
    // Three kinds of throw are tried. An Exception and a std::runtime_error are shown after
    // "Error:\n", and any other thrown value, such as an int, shows text 93.
    const std::pair<std::function<int(QDialog&)>, QString> casos[] = {
        {[](QDialog&) -> int { throw Exception(QStringLiteral("sin margen")); },
         QStringLiteral("Error:\nsin margen")},
        {[](QDialog&) -> int { throw std::runtime_error("sin memoria"); },
         QStringLiteral("Error:\nsin memoria")},
        {[](QDialog&) -> int { throw 5; }, TextoIdioma(93)},
    };
    for (const auto& [respuesta, texto] : casos) {
        // The script's record is cleared each time, so the one box counted is this case's own.
        guion().mostrados.clear();
        guion().respuestasModal.push_back(respuesta);
        QTest::mouseClick(v.SpeedButton4, Qt::LeftButton);
        ASSERT_EQ(cajas().size(), 1u);
        EXPECT_EQ(cajas()[0].texto, texto);
    }
}

// ---------------------------------------------------------------------------
// Captions and width of the side panel

TEST_F(Panel, LosTextosDelPanelEnIngles) {
    auto& v = ventana();
    // IdiomaActual 1 followed by TraduceInterfaz gives the English captions.
    IdiomaActual = 1;
    v.TraduceInterfaz();
    const std::pair<QString, QString> casos[] = {
        {v.Label1->text(), QStringLiteral("From")},
        {v.Label2->text(), QStringLiteral("To")},
        {v.Label14->text(), QStringLiteral("Increment")},
        {v.Label12->text(), QStringLiteral("No. of digits")},
        {v.Label13->text(), QStringLiteral("Fill with")},
        {v.Label6->text(), QStringLiteral("Prefix")},
        {v.Label7->text(), QStringLiteral("Suffix")},
        {v.Label3->text(), QStringLiteral("Font")},
        {v.Label16->text(), QStringLiteral("Custom colour")},
        {v.Label19->text(), QStringLiteral("Alignment")},
        {v.Label5->text(), QStringLiteral("Slant")},
        {v.Label8->text(), QStringLiteral("Numerals")},
        {v.Label18->text(), QStringLiteral("Delete")},
        {v.Label9->text(), QStringLiteral("X [mm]")},
        {v.AlignBtnCenter->toolTip(), QStringLiteral("Center")},
        {v.LabelCopy->text(), QStringLiteral("Copy Label")},
        {v.LabelEliminar->text(), QStringLiteral("Delete Label")},
        {v.Pegar2->text(), QStringLiteral("Paste Label")},
        {v.EliminarImagendeFondo1->text(), QStringLiteral("Delete Image")},
        {v.Sequential1->text(), QStringLiteral("Sequential")},
        {v.SequentialCode391->title(), QStringLiteral("Sequential BARCODE")},
        {v.Code128->text(), QStringLiteral("Code 128")},
        {v.VariableQR1->text(), QStringLiteral("Variable QR")},
        {v.SpeedButton6->text(), QStringLiteral("Edit")},
        {v.Etiqueta->text(), QStringLiteral("New Label")},
        {v.BCancelar->text(), QStringLiteral("Cancel")},
        {v.Cortar1->text(), QStringLiteral("Cut")},
        {v.Eliminar1->text(), QStringLiteral("Delete")},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(texto, esperado);
    // The translation must leave Cut and New Label enabled.
    EXPECT_TRUE(v.Cortar1->isEnabled());
    EXPECT_TRUE(v.Etiqueta->isEnabled());
    EXPECT_EQ(v.ComboLang->itemText(0), TextoIdioma(82));

    // The picture pages keep their height and width captions.
    Coloca(etImagenVariable);
    IdiomaActual = 2;
    v.TraduceInterfaz();
    EXPECT_EQ(v.Label6->text(), QStringLiteral("Hauteur [mm]"));
    EXPECT_EQ(v.Label7->text(), QStringLiteral("Largeur [mm]"));
}

TEST_F(Panel, ElPanelLateralMuestraPestanasYCajaEnterasEnCadaIdioma) {
    auto& v = ventana();
    Coloca(etNumero);
    // The window is shrunk to its minimum, and the panel is checked in each of the three
    // languages.
    v.resize(v.minimumSize()); // the smallest window
    for (int idioma : {0, 1, 2}) {
        IdiomaActual = idioma;
        v.TraduceInterfaz();
        v.MuestraPropiedades(v.etiquetaSeleccionada);
        // Events are processed repeatedly so the layouts settle before their sizes are read.
        for (int i = 0; i < 30; ++i)
            QApplication::processEvents();
        QTabBar* pestanas = v.PageControl1->tabBar();
        // Every tab must be wide enough for its text and must end inside the tab bar.
        for (int i = 0; i < pestanas->count(); ++i) {
            const QString texto = pestanas->tabText(i);
            EXPECT_GE(pestanas->tabRect(i).width(),
                      pestanas->fontMetrics().horizontalAdvance(texto))
                << idioma << " " << texto.toStdString();
            EXPECT_LE(pestanas->tabRect(i).right(), pestanas->width());
        }
        EXPECT_LE(pestanas->width(), v.PageControl1->width());
        // The box must be no narrower than its minimum size hint and must end within TabSheet3.
        EXPECT_GE(v.GroupBox4->width(), v.GroupBox4->minimumSizeHint().width()) << idioma;
        EXPECT_LE(v.GroupBox4->geometry().bottom(), v.TabSheet3->height()) << idioma;
        // Every visible label must be at least as wide as its size hint, and every visible edit
        // must end inside the box.
        for (QLabel* l : v.GroupBox4->findChildren<QLabel*>()) {
            if (l->isVisible()) {
                EXPECT_GE(l->width(), l->sizeHint().width())
                    << idioma << " " << l->text().toStdString();
            }
        }
        for (QLineEdit* e : v.GroupBox4->findChildren<QLineEdit*>()) {
            if (e->isVisible()) {
                EXPECT_LE(e->mapTo(v.GroupBox4, QPoint(e->width(), 0)).x(), v.GroupBox4->width());
            }
        }
        EXPECT_GT(v.ScrollBox1->width(), 400) << idioma; // the sheet keeps most of the window
    }
}

} // namespace
