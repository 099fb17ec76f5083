// The same machine seen without any printer (the scheduler cannot be
// reached): the printer object's errors, the printer-not-found state and the
// paper-size form that takes the place of the printer set-up.
#include "app/Controles.h"
#include "platform/Excepciones.h"
#include "platform/Impresora.h"
#include "print/ConfigurarPagina.h"
#include "print/DialogoImpresora.h"
#include "print/UPapel.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <cmath>

using namespace plataforma;

namespace {

// Runs f and returns the message of the EPrinter it throws; other exception types pass through. If
// nothing is thrown, the marker text makes the EXPECT_EQ fail with a readable value.
template <typename F> QString MensajeDe(F&& f) {
    try {
        f();
    } catch (const EPrinter& e) {
        return e.Message;
    }
    return QStringLiteral("(no exception)");
}

const QString SinPredeterminada = QStringLiteral("There is no default printer currently selected");
const QString NoValida = QStringLiteral("Printer selected is not valid");

// The run needs CUPS_SERVER set; without it the assertion stops the test before Qt is asked for
// printers.
TEST(SinImpresora, QtNoVeNingunaImpresora) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("CUPS_SERVER"));
    EXPECT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty());
    EXPECT_TRUE(QPrinterInfo::availablePrinters().isEmpty());
    EXPECT_TRUE(QPrinterInfo::defaultPrinterName().isEmpty());
    EXPECT_TRUE(QPrinterInfo::defaultPrinter().isNull());
    EXPECT_TRUE(QPrinterInfo::printerInfo(QStringLiteral("PDF")).isNull());
    // The shared printer object is reset before its list is read, as each fixture here does before
    // using it.
    Printer().Reinicia();
    EXPECT_TRUE(Printer().Printers().isEmpty());
    EXPECT_EQ(ImpresoraPredeterminada(), std::nullopt);
}

TEST(SinImpresora, ElObjetoImpresoraLevantaEPrinter) {
    Impresora& imp = Printer();
    imp.Reinicia();
    // Index -1 asks for the default printer, and index 0 is out of an empty list; the two cases
    // give different messages.
    EXPECT_EQ(MensajeDe([&] { imp.SetPrinterIndex(-1); }), SinPredeterminada);
    EXPECT_EQ(MensajeDe([&] { imp.SetPrinterIndex(0); }), NoValida);
    // Neither failed set changes the index, which stays at -1.
    EXPECT_EQ(imp.PrinterIndex(), -1);
    EXPECT_EQ(imp.IndiceDe(QStringLiteral("PDF")), -1);
    // Anything that needs the chosen printer tries the default one.
    EXPECT_EQ(MensajeDe([&] { imp.NombreActual(); }), SinPredeterminada);
    EXPECT_EQ(MensajeDe([&] { imp.GetPrinter(); }), SinPredeterminada);
    EXPECT_EQ(MensajeDe([&] { imp.SetPrinter(ModoDispositivo{}); }), SinPredeterminada);
    EXPECT_EQ(MensajeDe([&] { imp.Papeles(); }), SinPredeterminada);
    EXPECT_EQ(MensajeDe([&] { imp.GetDeviceCaps(Capacidad::LOGPIXELSX); }), SinPredeterminada);
    EXPECT_EQ(MensajeDe([&] { AnchoFisicoImpresora(); }), SinPredeterminada);
    EXPECT_EQ(MensajeDe([&] { MargenesFisicos(); }), SinPredeterminada);
    EXPECT_EQ(MensajeDe([&] { TPrinterSetupDialog d; }), SinPredeterminada);
    EXPECT_FALSE(imp.Printing());
    imp.Abort(); // nothing to abort
    // Without a list of papers the code is 0.
    ModoDispositivo m;
    // The form name A4 would match in a list, but with no printer there are no papers, so the code
    // is 0, as with an empty list.
    m.dmFormName = QStringLiteral("A4");
    EXPECT_EQ(CodigoPapel(QStringLiteral("PDF"), QString(), m), 0);
}

class VentanaSinImpresora : public PruebaVentana {
protected:
    void SetUp() override {
        // The printer object is reset before the window is built, so the window starts without any
        // printer.
        Printer().Reinicia();
        PruebaVentana::SetUp();
    }
    // Same mm-to-pixel rule as the window's: 300 mm gives 1092.98, which rounds to 1093, and 400
    // mm gives 1457.3, which rounds to 1457.
    static int Px(double mm) { return static_cast<int>(std::round(1920.0 * mm / 527)); }

    // Answers the paper-size form: types the two sizes and presses a button.
    static std::function<int(QDialog&)> Papel(const QString& ancho, const QString& alto,
                                              bool aceptar) {
        // The controls are found by object name: Button1 accepts and Button2 cancels. The dialog's
        // own result is returned as the script's answer; 0 is returned when a control is missing.
        return [=](QDialog& d) {
            auto* e1 = d.findChild<QLineEdit*>(QStringLiteral("Edit1"));
            auto* e2 = d.findChild<QLineEdit*>(QStringLiteral("Edit2"));
            auto* b = d.findChild<QPushButton*>(aceptar ? QStringLiteral("Button1")
                                                        : QStringLiteral("Button2"));
            if (!e1 || !e2 || !b) {
                ADD_FAILURE() << "the paper-size form lacks its controls";
                return 0;
            }
            e1->setText(ancho);
            e2->setText(alto);
            b->click();
            return d.result();
        };
    }
};

TEST_F(VentanaSinImpresora, ElProyectoNuevoNoTienePapel) {
    TFFolimatic& v = ventana();
    EXPECT_EQ(v.LabelImpresora->text(), TextoIdioma(121));
    EXPECT_TRUE(v.PrinterName.isEmpty());
    EXPECT_EQ(v.papermmx, 0.0);
    // Reading the paper lets the printer object's error through, changing nothing.
    v.papermmx = 123;
    v.nombrePapel = QStringLiteral("antes");
    EXPECT_EQ(MensajeDe([&] { v.LeePapelImpresora(); }), SinPredeterminada);
    EXPECT_EQ(MensajeDe([&] { v.AreaImprimible(); }), SinPredeterminada);
    EXPECT_EQ(v.papermmx, 123.0);
    EXPECT_EQ(v.nombrePapel, QStringLiteral("antes"));
}

TEST_F(VentanaSinImpresora, ConfiguraPapelPoneElNombreEnRojo) {
    // Each language is tried in turn; in every one the label text is string 121 of that language.
    for (int idioma : {0, 1, 2}) {
        IdiomaActual = idioma;
        TFFolimatic& v = ventana();
        v.LabelImpresora->setText(QStringLiteral("otra cosa"));
        MarcaImpresoraNoEncontrada(v.LabelImpresora, false);
        v.PrinterName = QStringLiteral("Impresora del proyecto");
        v.ConfiguraPapel(9, 2100, 2970, 1);
        EXPECT_TRUE(ImpresoraNoEncontrada(v.LabelImpresora)) << idioma;
        EXPECT_EQ(v.LabelImpresora->text(), TextoIdioma(121)) << idioma;
        // The project's printer name survives the failed set-up.
        EXPECT_EQ(v.PrinterName, QStringLiteral("Impresora del proyecto"));
        // A printer error is not a message.
        EXPECT_TRUE(guion().mostrados.empty());
    }
    IdiomaActual = 1;
    // Language 1 is English, whose string 121 is checked literally here.
    EXPECT_EQ(TextoIdioma(121), QStringLiteral("No default printer."));
}

TEST_F(VentanaSinImpresora, ConfiguraImpresoraAcabaEnElFormularioDePapel) {
    TFFolimatic& v = ventana();
    const double x = v.papermmx, y = v.papermmy;
    const QString impresora = v.PrinterName, nombre = v.nombrePapel;
    MarcaImpresoraNoEncontrada(v.LabelImpresora, true);
    // The answer runs when the form opens. It first checks the defaults 210 and 297, the title and
    // the 451 × 184 size, and then types 300 × 400 and accepts.
    guion().respuestasModal.push_back([](QDialog& d) {
        // The form as it shows, before the user types.
        auto* e1 = d.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* e2 = d.findChild<QLineEdit*>(QStringLiteral("Edit2"));
        EXPECT_EQ(e1->text(), QStringLiteral("210"));
        EXPECT_EQ(e2->text(), QStringLiteral("297"));
        EXPECT_EQ(d.windowTitle(), TextoIdioma(138));
        EXPECT_EQ(d.size(), QSize(451, 184));
        return Papel(QStringLiteral("300"), QStringLiteral("400"), true)(d);
    });

    v.ConfiguraImpresora();

    // Both set-up attempts failed before showing anything; only the form showed.
    const auto modales = guion().DeTipo(DialogoMostrado::Modal);
    // Exactly one modal dialog, the paper form, was shown.
    ASSERT_EQ(modales.size(), 1u);
    EXPECT_EQ(modales[0].clase, QStringLiteral("TFPapel"));
    EXPECT_EQ(v.Panel2->size(), QSize(Px(300), Px(400)));
    EXPECT_EQ(v.Panel2->size(), QSize(1093, 1457));
    // The caption shows the two sizes as typed, joined by " × ".
    EXPECT_EQ(v.LabelPapel->text(), QStringLiteral("300 × 400"));
    // The sheet settings stay as they were.
    EXPECT_EQ(v.papermmx, x);
    EXPECT_EQ(v.papermmy, y);
    EXPECT_EQ(v.PrinterName, impresora);
    EXPECT_EQ(v.nombrePapel, nombre);
    // Resizing the sheet through the form does not mark the project as modified, and the red
    // printer mark stays.
    EXPECT_FALSE(v.Modificado());
    EXPECT_TRUE(ImpresoraNoEncontrada(v.LabelImpresora));
}

struct CasoPapel {
    const char* ancho;
    const char* alto;
    QSize hoja;
};

TEST_F(VentanaSinImpresora, MedidasQueNoSonEnterosDanCero) {
    // A side that is not a whole number gives 0, as does a negative one. Leading spaces and a plus
    // sign are accepted, and sizes past TFPapel::MaximoMm are cut to it on both sides.
    const CasoPapel casos[] = {
        {"210.5", "", QSize(0, 0)},
        {"210", "297,5", QSize(Px(210), 0)},
        {" 148", "+210", QSize(Px(148), Px(210))},
        {"-50", "abc", QSize(0, 0)},
        // A size past any paper is cut to what the sheet can hold.
        {"99999999", "2147483647", QSize(Px(TFPapel::MaximoMm), Px(TFPapel::MaximoMm))},
    };
    for (const auto& c : casos) {
        // Each case queues one answer and runs one set-up, so every answer is used by its own
        // call.
        TFFolimatic& v = ventana();
        guion().respuestasModal.push_back(
            Papel(QString::fromUtf8(c.ancho), QString::fromUtf8(c.alto), true));
        v.ConfiguraImpresora();
        EXPECT_EQ(v.Panel2->size(), c.hoja) << c.ancho << " " << c.alto;
        // The caption repeats the typed text verbatim, even when the size it gives is 0.
        EXPECT_EQ(v.LabelPapel->text(),
                  QString::fromUtf8(c.ancho) + QStringLiteral(" × ") + QString::fromUtf8(c.alto));
    }
}

TEST_F(VentanaSinImpresora, CancelarElFormularioNoCambiaNada) {
    TFFolimatic& v = ventana();
    v.Panel2->resize(100, 200);
    v.LabelPapel->setText(QStringLiteral("antes"));
    // With the Cancel button, and with the form closed (no script answer).
    guion().respuestasModal.push_back(Papel(QStringLiteral("300"), QStringLiteral("400"), false));
    // The first call uses the Cancel answer. The second finds no scripted answer, so the form just
    // closes; both still count as shown.
    v.ConfiguraImpresora();
    v.ConfiguraImpresora();
    EXPECT_EQ(guion().DeTipo(DialogoMostrado::Modal).size(), 2u);
    EXPECT_EQ(v.Panel2->size(), QSize(100, 200));
    EXPECT_EQ(v.LabelPapel->text(), QStringLiteral("antes"));
    EXPECT_FALSE(v.Modificado());
}

TEST(FormularioPapel, ControlesYTextos) {
    for (int idioma : {0, 1, 2}) {
        const int previo = IdiomaActual;
        // The language is set only while the form is built, then restored. It is set again when
        // comparing, so TextoIdioma reads the same language the form was built with.
        IdiomaActual = idioma;
        TFPapel f;
        IdiomaActual = previo;
        auto texto = [&](const char* nombre) -> QString {
            const QString n = QString::fromLatin1(nombre);
            if (auto* l = f.findChild<QLabel*>(n))
                return l->text();
            if (auto* b = f.findChild<QPushButton*>(n))
                return b->text();
            if (auto* g = f.findChild<QGroupBox*>(n))
                return g->title();
            if (auto* e = f.findChild<QLineEdit*>(n))
                return e->text();
            ADD_FAILURE() << "no control " << nombre;
            return QString();
        };
        IdiomaActual = idioma;
        EXPECT_EQ(f.windowTitle(), TextoIdioma(138));
        EXPECT_EQ(texto("Label5"), TextoIdioma(139));
        EXPECT_EQ(texto("GroupBox1"), TextoIdioma(140));
        EXPECT_EQ(texto("Label1"), TextoIdioma(141));
        EXPECT_EQ(texto("Label2"), TextoIdioma(142));
        EXPECT_EQ(texto("Label3"), TextoIdioma(143));
        // Label3 and Label4 share string 143.
        EXPECT_EQ(texto("Label4"), TextoIdioma(143));
        EXPECT_EQ(texto("Button1"), TextoIdioma(135));
        EXPECT_EQ(texto("Button2"), TextoIdioma(63));
        EXPECT_EQ(texto("Edit1"), QStringLiteral("210"));
        EXPECT_EQ(texto("Edit2"), QStringLiteral("297"));
        IdiomaActual = previo;
        EXPECT_TRUE(f.Button1->isDefault());
        EXPECT_EQ(f.font().pixelSize(), 11);
        EXPECT_EQ(f.Label5->font().pixelSize(), 12);
    }
}

// Button1 and Button2 close the form with the results 1 and 2.
TEST(FormularioPapel, BotonesDanSusResultados) {
    TFPapel f;
    f.Button1->click();
    EXPECT_EQ(f.result(), TFPapel::mrOk);
    EXPECT_EQ(TFPapel::mrOk, 1);
    f.Button2->click();
    EXPECT_EQ(f.result(), TFPapel::mrCancel);
    EXPECT_EQ(TFPapel::mrCancel, 2);
    f.Edit1->setText(QStringLiteral("210.5"));
    f.Edit2->setText(QStringLiteral("-12"));
    // Ancho gives 0 for a decimal, but Alto keeps -12: the form itself does not turn negatives
    // into 0.
    EXPECT_EQ(f.Ancho(), 0);
    EXPECT_EQ(f.Alto(), -12);
}

} // namespace
