// The main window's printer and paper: reading the printer's paper into the
// sheet, writing a project's paper into the printer and the printer set-up
// command, against the CUPS queue PDF (the default printer, A4).
#include "ColaCups.h"
#include "app/Controles.h"
#include "platform/Excepciones.h"
#include "platform/Impresora.h"
#include "print/ConfigurarPagina.h"
#include "print/DialogoImpresora.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <cctype>
#include <cmath>

using namespace plataforma;

namespace {

class PapelVentana : public PruebaVentana {
protected:
    void SetUp() override {
        // Every test starts from the default printer with its default paper.
        Printer().Reinicia();
        PruebaVentana::SetUp();
    }
    void TearDown() override {
        PruebaVentana::TearDown();
        Printer().Reinicia();
    }

    // The window's conversion with the test screen (1920 px over 527 mm).
    static int Px(double mm) { return static_cast<int>(std::round(1920.0 * mm / 527)); }

    static QString PapelImpresora() { return Printer().qprinter().pageLayout().pageSize().name(); }
    static QSizeF PapelImpresoraMm() {
        return Printer().qprinter().pageLayout().fullRect(QPageLayout::Millimeter).size();
    }
    static bool Apaisado() {
        return Printer().qprinter().pageLayout().orientation() == QPageLayout::Landscape;
    }

    // A scripted answer for the printer set-up dialog: choose a printer, a
    // paper and an orientation, and press OK.
    static std::function<int(QDialog&)> Elige(const QString& impresora, const QString& papel,
                                              bool apaisado) {
        return [=](QDialog& d) {
            auto* combo = d.findChild<QComboBox*>(QStringLiteral("ComboImpresora"));
            auto* papeles = d.findChild<QComboBox*>(QStringLiteral("ComboPapel"));
            auto* horizontal = d.findChild<QRadioButton*>(QStringLiteral("Horizontal"));
            auto* vertical = d.findChild<QRadioButton*>(QStringLiteral("Vertical"));
            if (!combo || !papeles || !horizontal || !vertical) {
                ADD_FAILURE() << "the printer set-up dialog lacks its controls";
                return static_cast<int>(QDialog::Rejected);
            }
            const int i = combo->findText(impresora);
            EXPECT_GE(i, 0) << impresora.toStdString();
            combo->setCurrentIndex(i);
            if (!papel.isEmpty()) {
                const int p = papeles->findText(papel);
                EXPECT_GE(p, 0) << papel.toStdString();
                papeles->setCurrentIndex(p);
            }
            (apaisado ? horizontal : vertical)->setChecked(true);
            return static_cast<int>(QDialog::Accepted);
        };
    }
};

TEST_F(PapelVentana, LeePapelDeLaColaPdf) {
    TFFolimatic& v = ventana();
    v.LeePapelImpresora();
    EXPECT_EQ(v.nombrePapel, QStringLiteral("A4"));
    EXPECT_EQ(v.dmPaperSize, 9);
    EXPECT_EQ(v.dmOrientation, 1);
    const int ancho = Printer().GetDeviceCaps(Capacidad::PHYSICALWIDTH);
    const int alto = Printer().GetDeviceCaps(Capacidad::PHYSICALHEIGHT);
    const int ppp = Printer().GetDeviceCaps(Capacidad::LOGPIXELSX);
    EXPECT_EQ(v.papermmx, ancho * 25.4 / ppp);
    EXPECT_EQ(v.papermmy, alto * 25.4 / ppp);
    EXPECT_NEAR(v.papermmx, 210, 0.2);
    EXPECT_NEAR(v.papermmy, 297, 0.2);
    EXPECT_EQ(v.Panel2->size(), QSize(765, 1082));
    // cups-pdf prints to the edges: the printable area is the whole sheet.
    EXPECT_EQ(v.Shape1->geometry(), QRect(0, 0, 765, 1082));
    EXPECT_EQ(v.LabelPapel->text(), QStringLiteral("A4"));
    EXPECT_EQ(v.PaperSize, QStringLiteral("A4"));
    // 9917 × 14033 pixels at 1200 dpi.
    EXPECT_EQ(v.LabelImprimible->text(), TextoImprimible(v.papermmx, v.papermmy));
    EXPECT_EQ(v.LabelImprimible->text(), QStringLiteral("209.9 × 297  mm"));
}

TEST_F(PapelVentana, LeePapelApaisado) {
    TFFolimatic& v = ventana();
    ModoDispositivo m = Printer().GetPrinter();
    m.dmFormName = QStringLiteral("US Letter");
    m.dmPaperSize = 1;
    m.dmOrientation = 2;
    Printer().SetPrinter(m);
    v.LeePapelImpresora();
    EXPECT_EQ(v.nombrePapel, QStringLiteral("US Letter"));
    EXPECT_EQ(v.dmPaperSize, 1);
    EXPECT_EQ(v.dmOrientation, 2);
    EXPECT_NEAR(v.papermmx, 279.4, 0.1);
    EXPECT_NEAR(v.papermmy, 215.9, 0.1);
    EXPECT_EQ(v.Panel2->size(), QSize(Px(v.papermmx), Px(v.papermmy)));
    EXPECT_EQ(v.LabelImprimible->text(), QStringLiteral("279.4 × 215.9  mm"));
}

TEST_F(PapelVentana, ElMarcoImprimibleDejaLasFranjasDeLaImpresora) {
    QTemporaryDir carpeta;
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-margenes-")),
                  ColaCups::PpdConMargenes(carpeta));
    ASSERT_TRUE(cola.creada());
    TFFolimatic& v = ventana();
    v.PrinterName = cola.nombre();
    Printer().SetPrinterIndex(Printer().IndiceDe(cola.nombre()));
    v.LeePapelImpresora();
    // 12 pt at the left and 36 pt at the top, the same again at the right and bottom.
    const double ox = 200 * 25.4 / 1200, oy = 600 * 25.4 / 1200;
    const QRect esperado(Px(ox), Px(oy), Px(v.papermmx - ox) - Px(ox),
                         Px(v.papermmy) - Px(oy) - Px(oy));
    EXPECT_EQ(v.Shape1->geometry(), esperado);
    EXPECT_EQ(v.AreaImprimible(), esperado);
    EXPECT_EQ(esperado, QRect(15, 46, 734, 990));
}

// Test names from the cases' own names.
template <typename T> std::string NombreCaso(const ::testing::TestParamInfo<T>& info) {
    std::string n = info.param.nombre;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

struct CasoConfiguraPapel {
    const char* nombre;
    int codigo, ancho, largo, orientacion;
    QString papel; // the printer's paper afterwards
    QSizeF mm;     // as laid out
};

class ConfiguraPapelTabla : public PapelVentana,
                            public ::testing::WithParamInterface<CasoConfiguraPapel> {};

TEST_P(ConfiguraPapelTabla, EscribeElPapelEnLaImpresora) {
    const CasoConfiguraPapel& c = GetParam();
    TFFolimatic& v = ventana();
    ASSERT_EQ(v.PrinterName, QStringLiteral("PDF"));
    // Start from A5, so that "unchanged" shows.
    v.ConfiguraPapel(11, 0, 0, 1);
    ASSERT_EQ(PapelImpresora(), QStringLiteral("A5"));

    v.ConfiguraPapel(c.codigo, c.ancho, c.largo, c.orientacion);
    EXPECT_EQ(PapelImpresora(), c.papel) << c.nombre;
    EXPECT_NEAR(PapelImpresoraMm().width(), c.mm.width(), 0.5) << c.nombre;
    EXPECT_NEAR(PapelImpresoraMm().height(), c.mm.height(), 0.5) << c.nombre;
    EXPECT_EQ(Apaisado(), c.orientacion == 2) << c.nombre;
    EXPECT_EQ(Printer().NombreActual(), QStringLiteral("PDF"));
    EXPECT_FALSE(ImpresoraNoEncontrada(v.LabelImpresora));
    EXPECT_TRUE(guion().mostrados.empty());
    // Writing the paper does not touch the sheet settings.
    EXPECT_EQ(v.nombrePapel, QStringLiteral("A4"));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ConfiguraPapelTabla,
    ::testing::Values(
        // A standard code: width and length are not used.
        CasoConfiguraPapel{"codigo 9", 9, 1000, 1500, 1, "A4", {210, 297}},
        CasoConfiguraPapel{"codigo 9 apaisado", 9, 0, 0, 2, "A4", {297, 210}},
        // Qt knows code 118 (324 × 458 mm); the queue takes it as its C3.
        CasoConfiguraPapel{"codigo 118", 118, 1000, 1500, 1, "C3", {324, 458}},
        // 0, 119 and 256 write the size itself.
        CasoConfiguraPapel{"codigo 0", 0, 1000, 1500, 1, "Custom (100mm x 150mm)", {100, 150}},
        CasoConfiguraPapel{"codigo 119", 119, 1000, 1500, 1, "Custom (100mm x 150mm)", {100, 150}},
        CasoConfiguraPapel{"codigo 256", 256, 1000, 1500, 2, "Custom (100mm x 150mm)", {150, 100}},
        CasoConfiguraPapel{"codigo 256 con medidas de A4", 256, 2100, 2970, 1, "A4", {210, 297}},
        CasoConfiguraPapel{
            "codigo de driver", 300, 1200, 1300, 1, "Custom (120mm x 130mm)", {120, 130}},
        // A damaged file's negative code passes the code test: the printer
        // does not know it and keeps its paper.
        CasoConfiguraPapel{"codigo negativo", -7, 1000, 1500, 2, "A5", {210, 148}}),
    NombreCaso<CasoConfiguraPapel>);

TEST_F(PapelVentana, ImpresoraNoInstaladaUsaLaPredeterminada) {
    TFFolimatic& v = ventana();
    v.PrinterName = QStringLiteral("Impresora de otra oficina");
    v.ConfiguraPapel(11, 0, 0, 2);
    EXPECT_EQ(Printer().NombreActual(), QStringLiteral("PDF"));
    EXPECT_EQ(PapelImpresora(), QStringLiteral("A5"));
    EXPECT_TRUE(Apaisado());
    EXPECT_FALSE(ImpresoraNoEncontrada(v.LabelImpresora));
    EXPECT_EQ(v.PrinterName, QStringLiteral("Impresora de otra oficina"));
}

TEST_F(PapelVentana, ConfiguraImpresoraConOtroPapel) {
    TFFolimatic& v = ventana();
    MarcaImpresoraNoEncontrada(v.LabelImpresora, true);
    v.colocandoEtiqueta = 1;
    ASSERT_FALSE(v.Modificado());
    guion().respuestasModal.push_back(Elige(QStringLiteral("PDF"), QStringLiteral("A5"), true));

    v.ConfiguraImpresora();

    ASSERT_EQ(guion().DeTipo(DialogoMostrado::Modal).size(), 1u);
    EXPECT_EQ(guion().mostrados[0].clase, QStringLiteral("TPrinterSetupDialog"));
    EXPECT_EQ(v.PrinterName, QStringLiteral("PDF"));
    EXPECT_EQ(v.LabelImpresora->text(), QStringLiteral("PDF"));
    EXPECT_TRUE(v.LabelImpresora->toolTip().isEmpty());
    EXPECT_EQ(v.colocandoEtiqueta, 0);
    EXPECT_EQ(v.nombrePapel, QStringLiteral("A5"));
    EXPECT_EQ(v.dmPaperSize, 11);
    EXPECT_EQ(v.dmOrientation, 2);
    EXPECT_NEAR(v.papermmx, 210, 0.2);
    EXPECT_NEAR(v.papermmy, 148, 0.2);
    EXPECT_EQ(v.Panel2->size(), QSize(Px(v.papermmx), Px(v.papermmy)));
    EXPECT_EQ(v.LabelPapel->text(), QStringLiteral("A5"));
    EXPECT_EQ(v.LabelImprimible->text(), TextoImprimible(v.papermmx, v.papermmy));
    EXPECT_TRUE(v.Modificado());
    EXPECT_FALSE(ImpresoraNoEncontrada(v.LabelImpresora));
    EXPECT_EQ(PapelImpresora(), QStringLiteral("A5"));
}

TEST_F(PapelVentana, ElDialogoMuestraLaImpresoraYSuPapel) {
    Printer().SetPrinterIndex(-1);
    ModoDispositivo m = Printer().GetPrinter();
    m.dmFormName = QStringLiteral("B5 (JIS)");
    m.dmPaperSize = 13;
    m.dmOrientation = 2;
    Printer().SetPrinter(m);
    TPrinterSetupDialog d;
    for (const QString& nombre : Printer().Printers())
        EXPECT_GE(d.ComboImpresora->findText(nombre), 0) << nombre.toStdString();
    EXPECT_EQ(d.ComboImpresora->currentText(), QStringLiteral("PDF"));
    EXPECT_EQ(d.ComboPapel->count(), static_cast<int>(Printer().Papeles().size()));
    EXPECT_EQ(d.ComboPapel->currentText(), QStringLiteral("B5 (JIS)"));
    EXPECT_TRUE(d.Horizontal->isChecked());
    EXPECT_FALSE(d.Vertical->isChecked());
    EXPECT_EQ(d.BotonAceptar->text(), TextoIdioma(135));
    EXPECT_EQ(d.BotonCancelar->text(), TextoIdioma(63));
    EXPECT_EQ(d.LabelImpresora->text(), TextoIdioma(39));
    EXPECT_EQ(d.LabelPapel->text(), TextoIdioma(140));
}

TEST_F(PapelVentana, CancelarNoCambiaNada) {
    TFFolimatic& v = ventana();
    MarcaImpresoraNoEncontrada(v.LabelImpresora, true);
    v.colocandoEtiqueta = 1;
    const QSize hoja = v.Panel2->size();
    const QString papel = v.LabelPapel->text(), imprimible = v.LabelImprimible->text();
    // The user changes everything in the dialog, then cancels.
    guion().respuestasModal.push_back([](QDialog& d) {
        auto* papeles = d.findChild<QComboBox*>(QStringLiteral("ComboPapel"));
        papeles->setCurrentIndex(papeles->findText(QStringLiteral("A3")));
        d.findChild<QRadioButton*>(QStringLiteral("Horizontal"))->setChecked(true);
        return static_cast<int>(QDialog::Rejected);
    });

    v.ConfiguraImpresora();

    EXPECT_EQ(guion().DeTipo(DialogoMostrado::Modal).size(), 1u);
    EXPECT_FALSE(v.Modificado());
    EXPECT_TRUE(ImpresoraNoEncontrada(v.LabelImpresora));
    EXPECT_EQ(v.colocandoEtiqueta, 1);
    EXPECT_EQ(v.Panel2->size(), hoja);
    EXPECT_EQ(v.LabelPapel->text(), papel);
    EXPECT_EQ(v.LabelImprimible->text(), imprimible);
    EXPECT_EQ(v.nombrePapel, QStringLiteral("A4"));
    EXPECT_EQ(PapelImpresora(), QStringLiteral("A4"));
    EXPECT_FALSE(Apaisado());
}

TEST_F(PapelVentana, PistaSoloParaNombresDeMasDe36) {
    ColaCups larga(ColaCups::NombreUnico(QStringLiteral("folimatic-larga-"), 37));
    ColaCups justa(ColaCups::NombreUnico(QStringLiteral("folimatic-justa-"), 36));
    ASSERT_EQ(larga.nombre().size(), 37);
    ASSERT_EQ(justa.nombre().size(), 36);
    ASSERT_TRUE(larga.creada());
    ASSERT_TRUE(justa.creada());
    TFFolimatic& v = ventana();

    guion().respuestasModal.push_back(Elige(larga.nombre(), QString(), false));
    v.ConfiguraImpresora();
    EXPECT_EQ(v.PrinterName, larga.nombre());
    EXPECT_EQ(v.LabelImpresora->text(), larga.nombre());
    EXPECT_EQ(v.LabelImpresora->toolTip(), larga.nombre());
    EXPECT_EQ(Printer().NombreActual(), larga.nombre());
    EXPECT_EQ(v.nombrePapel, QStringLiteral("A4"));

    // A shorter name switches the hint off.
    guion().respuestasModal.push_back(Elige(justa.nombre(), QString(), false));
    v.ConfiguraImpresora();
    EXPECT_EQ(v.PrinterName, justa.nombre());
    EXPECT_TRUE(v.LabelImpresora->toolTip().isEmpty());

    guion().respuestasModal.push_back(Elige(QStringLiteral("PDF"), QString(), false));
    v.ConfiguraImpresora();
    EXPECT_EQ(v.PrinterName, QStringLiteral("PDF"));
    EXPECT_TRUE(v.LabelImpresora->toolTip().isEmpty());
}

TEST_F(PapelVentana, UnFalloTrasElDialogoLoMuestraOtraVezSinUsarlo) {
    // The second showing starts from the first printer of the list: no other
    // test's queue may come or go meanwhile.
    const CerrojoColas cerrojo;
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-fugaz-")));
    ASSERT_TRUE(cola.creada());
    TFFolimatic& v = ventana();
    const QSize hoja = v.Panel2->size();
    // The chosen printer disappears while the dialog is open.
    guion().respuestasModal.push_back([&](QDialog& d) {
        const int r = Elige(cola.nombre(), QString(), true)(d);
        cola.Borra();
        return r;
    });
    // The second showing chooses A3 and says OK: its answer is not used further.
    guion().respuestasModal.push_back(Elige(QStringLiteral("PDF"), QStringLiteral("A3"), false));

    v.ConfiguraImpresora();

    const auto modales = guion().DeTipo(DialogoMostrado::Modal);
    ASSERT_EQ(modales.size(), 2u);
    EXPECT_EQ(modales[1].clase, QStringLiteral("TPrinterSetupDialog"));
    EXPECT_EQ(v.PrinterName, QStringLiteral("PDF"));
    EXPECT_EQ(v.LabelImpresora->text(), QStringLiteral("PDF"));
    EXPECT_EQ(v.nombrePapel, QStringLiteral("A4"));
    EXPECT_EQ(v.Panel2->size(), hoja);
    EXPECT_FALSE(v.Modificado());
    // The dialog itself wrote its choice into the printer.
    EXPECT_EQ(PapelImpresora(), QStringLiteral("A3"));
}

} // namespace
