// The main window's printer and paper: reading the printer's paper into the
// sheet, writing a project's paper into the printer and the printer set-up
// command, against the CUPS queue PDF (the default printer, A4).
#include "ColaCups.h"
#include "ImpresionPrueba.h"
#include "app/Controles.h"
#include "platform/Excepciones.h"
#include "platform/Impresora.h"
#include "print/ConfigurarPagina.h"
#include "print/DialogoImpresora.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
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
    // The printer's papers, then the size of one's own.
    EXPECT_EQ(d.ComboPapel->count(), static_cast<int>(Printer().Papeles().size()) + 1);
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

// ---------------------------------------------------------------------------
// A size of the user's own

TEST_F(PapelVentana, LaColaPdfOfreceUnaMedidaPropiaEnSusLimites) {
    const auto limites = Impresora::MedidasPropiasDe(QStringLiteral("PDF"));
    ASSERT_TRUE(limites.has_value());
    // The PPD takes 36 to 100000 points; a paper of code 256 holds 3276.7 mm.
    EXPECT_DOUBLE_EQ(limites->anchoMin, 12.7);
    EXPECT_DOUBLE_EQ(limites->altoMin, 12.7);
    EXPECT_DOUBLE_EQ(limites->anchoMax, MaximoMedidaPropiaMm);
    EXPECT_DOUBLE_EQ(limites->altoMax, MaximoMedidaPropiaMm);
    EXPECT_FALSE(Impresora::MedidasPropiasDe(QStringLiteral("folimatic-no-existe")));

    TPrinterSetupDialog d;
    const int listados = static_cast<int>(Printer().Papeles().size());
    ASSERT_EQ(d.ComboPapel->count(), listados + 1);
    EXPECT_EQ(d.ComboPapel->itemText(listados), TPrinterSetupDialog::TextoMedidaPropia());
    EXPECT_EQ(d.ComboPapel->currentText(), QStringLiteral("A4"));
    EXPECT_FALSE(d.MedidaPropia());
    // The paper form's captions.
    EXPECT_FALSE(d.GrupoMedida->isHidden());
    EXPECT_EQ(d.GrupoMedida->title(), TextoIdioma(138));
    EXPECT_EQ(d.LabelAncho->text(), TextoIdioma(141));
    EXPECT_EQ(d.LabelAlto->text(), TextoIdioma(142));
    EXPECT_TRUE(d.LabelUnidadAncho->text().startsWith(TextoIdioma(143)));
    EXPECT_TRUE(d.LabelUnidadAlto->text().startsWith(TextoIdioma(143)));
    EXPECT_DOUBLE_EQ(d.EditAncho->minimum(), 12.7);
    EXPECT_DOUBLE_EQ(d.EditAncho->maximum(), 3276.7);
    EXPECT_EQ(d.EditAncho->decimals(), 1);
    // The boxes follow the listed paper and are used for the size of one's own only.
    EXPECT_FALSE(d.GrupoMedida->isEnabled());
    EXPECT_DOUBLE_EQ(d.EditAncho->value(), 210);
    EXPECT_DOUBLE_EQ(d.EditAlto->value(), 297);
    d.ComboPapel->setCurrentIndex(d.ComboPapel->findText(QStringLiteral("A5")));
    EXPECT_DOUBLE_EQ(d.EditAncho->value(), 148);
    EXPECT_DOUBLE_EQ(d.EditAlto->value(), 210);
    d.ComboPapel->setCurrentIndex(listados);
    EXPECT_TRUE(d.MedidaPropia());
    EXPECT_TRUE(d.GrupoMedida->isEnabled());
    EXPECT_DOUBLE_EQ(d.EditAncho->value(), 148);
}

TEST_F(PapelVentana, UnaMedidaPropiaElegidaQuedaEnElProyectoYVuelveAlAbrirlo) {
    TFFolimatic& v = ventana();
    guion().respuestasModal.push_back(
        EligeMedidaPropia(QStringLiteral("PDF"), QStringLiteral("100"), QStringLiteral("150")));

    v.ConfiguraImpresora();

    // Qt's CUPS printer lays a size of its own out in whole points: the
    // sheet is within half a point (0.18 mm) of what was typed.
    EXPECT_EQ(v.dmPaperSize, 256);
    EXPECT_NEAR(PapelImpresoraMm().width(), 100, 0.01);
    EXPECT_NEAR(PapelImpresoraMm().height(), 150, 0.01);
    EXPECT_NEAR(v.papermmx, 100, 0.18);
    EXPECT_NEAR(v.papermmy, 150, 0.18);
    EXPECT_EQ(v.LabelPapel->text(), PapelImpresora());
    EXPECT_EQ(v.Panel2->size(), QSize(Px(v.papermmx), Px(v.papermmy)));
    EXPECT_EQ(v.LabelImprimible->text(), TextoImprimible(v.papermmx, v.papermmy));
    EXPECT_TRUE(v.Modificado());
    const QSize puntos = Printer().qprinter().pageLayout().pageSize().sizePoints();

    // Saved as code 256 with its measures; opened again on a printer left at A4.
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    v.rutaProyecto = carpeta.filePath(QStringLiteral("boletos.fmc"));
    v.GuardaProyecto();
    QFile archivo(v.rutaProyecto);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = archivo.readAll();
    EXPECT_TRUE(bytes.contains("\ndmPaperSize=256\n")) << bytes.left(300).toStdString();
    EXPECT_TRUE(bytes.contains("\nPaperSize=" + PapelImpresora().toUtf8() + "\n"));
    Printer().Reinicia();
    v.NuevoProyecto();
    ASSERT_EQ(PapelImpresora(), QStringLiteral("A4"));

    v.AbreProyecto(carpeta.filePath(QStringLiteral("boletos.fmc")));

    EXPECT_EQ(v.dmPaperSize, 256);
    EXPECT_EQ(Printer().qprinter().pageLayout().pageSize().sizePoints(), puntos);
    // The dialog shows the size of one's own again, as the file keeps it
    // (the sheet's measures, cut to tenths).
    TPrinterSetupDialog d;
    EXPECT_TRUE(d.MedidaPropia());
    EXPECT_NEAR(d.EditAncho->value(), 100, 0.25);
    EXPECT_NEAR(d.EditAlto->value(), 150, 0.25);
}

TEST_F(PapelVentana, LosLimitesDeLaColaAcotanLaMedidaPropia) {
    QTemporaryDir carpeta;
    // 72 to 612 points wide (25.4 to 215.9 mm), 144 to 1008 high (50.8 to 355.6 mm).
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-tickets-")),
                  ColaCups::PpdConMedidasPropias(carpeta, 72, 612, 144, 1008));
    ASSERT_TRUE(cola.creada());
    const auto limites = Impresora::MedidasPropiasDe(cola.nombre());
    ASSERT_TRUE(limites.has_value());
    EXPECT_DOUBLE_EQ(limites->anchoMin, 25.4);
    EXPECT_DOUBLE_EQ(limites->anchoMax, 215.9);
    EXPECT_DOUBLE_EQ(limites->altoMin, 50.8);
    EXPECT_DOUBLE_EQ(limites->altoMax, 355.6);

    TFFolimatic& v = ventana();
    // Too wide and too low: the boxes keep within the limits.
    guion().respuestasModal.push_back([&](QDialog& dialogo) {
        auto& d = static_cast<TPrinterSetupDialog&>(dialogo);
        const int r =
            EligeMedidaPropia(cola.nombre(), QStringLiteral("300"), QStringLiteral("20"))(d);
        EXPECT_DOUBLE_EQ(d.EditAncho->minimum(), 25.4);
        EXPECT_DOUBLE_EQ(d.EditAncho->maximum(), 215.9);
        EXPECT_DOUBLE_EQ(d.EditAlto->minimum(), 50.8);
        EXPECT_DOUBLE_EQ(d.EditAlto->maximum(), 355.6);
        return r;
    });
    v.ConfiguraImpresora();
    EXPECT_EQ(v.PrinterName, cola.nombre());
    EXPECT_EQ(v.dmPaperSize, 256);
    const QSizeF mm = PapelImpresoraMm();
    EXPECT_TRUE(limites->Admite(mm.width(), mm.height())) << mm.width() << " × " << mm.height();

    // Within the limits the typed size is taken as it is.
    guion().respuestasModal.push_back(
        EligeMedidaPropia(cola.nombre(), QStringLiteral("80"), QStringLiteral("200")));
    v.ConfiguraImpresora();
    EXPECT_NEAR(PapelImpresoraMm().width(), 80, 0.18);
    EXPECT_NEAR(PapelImpresoraMm().height(), 200, 0.18);
    EXPECT_NEAR(v.papermmx, 80, 0.18);
    Printer().Reinicia();
}

TEST_F(PapelVentana, UnaColaSinMedidasPropiasNoLaOfrece) {
    QTemporaryDir carpeta;
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-fijas-")),
                  ColaCups::PpdSinMedidasPropias(carpeta));
    ASSERT_TRUE(cola.creada());
    EXPECT_FALSE(Impresora::MedidasPropiasDe(cola.nombre()).has_value());

    TPrinterSetupDialog d;
    ASSERT_EQ(d.ComboImpresora->currentText(), QStringLiteral("PDF"));
    ASSERT_GE(d.ComboPapel->findText(TPrinterSetupDialog::TextoMedidaPropia()), 0);
    // Choosing the queue drops the entry and the boxes; choosing PDF again brings them back.
    d.ComboImpresora->setCurrentIndex(d.ComboImpresora->findText(cola.nombre()));
    EXPECT_EQ(d.ComboPapel->findText(TPrinterSetupDialog::TextoMedidaPropia()), -1);
    EXPECT_EQ(d.ComboPapel->count(), static_cast<int>(Impresora::PapelesDe(cola.nombre()).size()));
    EXPECT_TRUE(d.GrupoMedida->isHidden());
    EXPECT_FALSE(d.MedidaPropia());
    EXPECT_EQ(d.ComboPapel->currentText(), QStringLiteral("A4"));
    d.ComboImpresora->setCurrentIndex(d.ComboImpresora->findText(QStringLiteral("PDF")));
    EXPECT_GE(d.ComboPapel->findText(TPrinterSetupDialog::TextoMedidaPropia()), 0);
    EXPECT_FALSE(d.GrupoMedida->isHidden());
}

// ---------------------------------------------------------------------------
// Papers that share a code, told apart by the stored name

struct CasoMismoCodigo {
    const char* nombre; // the stored paper name
    int codigo;
    const char* papel; // the printer's paper after opening
};

void PrintTo(const CasoMismoCodigo& c, std::ostream* os) {
    *os << c.codigo << " \"" << c.nombre << "\"";
}

class MismoCodigoTabla : public PapelVentana,
                         public ::testing::WithParamInterface<CasoMismoCodigo> {};

TEST_P(MismoCodigoTabla, ElNombreGuardadoEligeEntreLosPapelesDelCodigo) {
    const CasoMismoCodigo& c = GetParam();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString ruta = carpeta.filePath(QStringLiteral("papel.fmc"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBFmajor_minor_version=1002\n[Impresora]\nPrinterName=PDF\n"
            "dmOrientation=1\ndmPaperSize=" +
            QByteArray::number(c.codigo) + "\nPaperSize=" + QByteArray(c.nombre) +
            "\npapermmx=279.4\npapermmy=431.8\nn_pliegos=1\n\r\n");
    f.close();
    TFFolimatic& v = ventana();

    v.AbreProyecto(ruta);

    EXPECT_EQ(PapelImpresora(), QString::fromUtf8(c.papel)) << c.nombre;
    EXPECT_EQ(v.LabelPapel->text(), QString::fromUtf8(c.nombre));
    EXPECT_EQ(v.dmPaperSize, c.codigo);
    EXPECT_FALSE(ImpresoraNoEncontrada(v.LabelImpresora));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, MismoCodigoTabla,
    ::testing::Values(CasoMismoCodigo{"US Letter", 1, "US Letter"},
                      CasoMismoCodigo{"ANSI A", 1, "ANSI A"},
                      CasoMismoCodigo{"Tabloid", 3, "Tabloid"},
                      CasoMismoCodigo{"11x17", 3, "11x17"}, CasoMismoCodigo{"ANSI B", 3, "ANSI B"},
                      CasoMismoCodigo{"C5", 28, "C5"},
                      CasoMismoCodigo{"Envelope C5", 28, "Envelope C5"},
                      CasoMismoCodigo{"Tabloid Extra", 52, "Tabloid Extra"},
                      CasoMismoCodigo{"Arch B", 52, "Arch B"},
                      // Names are compared without regard to case.
                      CasoMismoCodigo{"tabloid extra", 52, "Tabloid Extra"},
                      // A name that no paper of the code has: the code decides,
                      // with the driver's first paper of it.
                      CasoMismoCodigo{"Letter", 1, "ANSI A"}, CasoMismoCodigo{"Tabloid", 9, "A4"}),
    [](const ::testing::TestParamInfo<CasoMismoCodigo>& info) {
        std::string n = std::string(info.param.nombre) + "_" + std::to_string(info.param.codigo);
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

} // namespace
