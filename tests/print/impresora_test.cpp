// The printer object against a real CUPS scheduler whose default printer is
// the cups-pdf queue PDF (A4 by default, no unprintable strips).
#include "ColaCups.h"
#include "platform/Excepciones.h"
#include "platform/Impresora.h"
#include "print/ConfigurarPagina.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <cctype>
#include <gtest/gtest.h>

using namespace plataforma;

namespace {

// Each test starts and ends with Printer().Reinicia(). Tests such as the one expecting
// PrinterIndex() to be -1 rely on that call in SetUp. SetUp also stops a test at once when the
// scheduler lists no queue named PDF, since most expectations below name that queue.
class ImpresoraCups : public ::testing::Test {
protected:
    void SetUp() override {
        Printer().Reinicia();
        ASSERT_TRUE(Printer().Printers().contains(QStringLiteral("PDF")))
            << "the test scheduler has no queue PDF";
    }
    void TearDown() override { Printer().Reinicia(); }

    // The full paper rectangle in millimetres as laid out, so width and height swap in landscape:
    // A4 landscape reads 297 × 210.
    static QSizeF PapelMm() {
        return Printer().qprinter().pageLayout().fullRect(QPageLayout::Millimeter).size();
    }
    static QString NombrePapel() { return Printer().qprinter().pageLayout().pageSize().name(); }
    static bool Apaisado() {
        return Printer().qprinter().pageLayout().orientation() == QPageLayout::Landscape;
    }

    // Runs f and returns the Message of an EPrinter it throws, or the fixed text "(no exception)"
    // when it returns normally, so a missing throw shows up as a text mismatch in the expectation.
    // Exceptions of other types pass out of MensajeDe.
    template <typename F> static QString MensajeDe(F&& f) {
        try {
            f();
        } catch (const EPrinter& e) {
            return e.Message;
        }
        return QStringLiteral("(no exception)");
    }
};

// The system's printers and the printer object's list, read at a moment when
// nothing adds or removes a queue (a program that does not take the queues
// lock may still do so).
std::pair<QStringList, QStringList> ListasEstables() {
    // Up to 100 tries, 50 ms apart, until the system list read before the refresh equals the one
    // read after it. If the lists never settle, the last pair is returned anyway and the caller's
    // comparison decides.
    QStringList lista, sistema;
    for (int intento = 0; intento < 100; ++intento) {
        const QStringList antes = QPrinterInfo::availablePrinterNames();
        Printer().Refresca();
        lista = Printer().Printers();
        sistema = QPrinterInfo::availablePrinterNames();
        if (antes == sistema)
            break;
        QThread::msleep(50);
    }
    return {lista, sistema};
}

TEST_F(ImpresoraCups, ListaLasImpresorasYLaPredeterminada) {
    const CerrojoColas cerrojo; // no test adds or removes a queue meanwhile
    // The first use reads the list.
    EXPECT_TRUE(Printer().Printers().contains(QStringLiteral("PDF")));
    const auto [lista, sistema] = ListasEstables();
    EXPECT_EQ(lista, sistema);
    EXPECT_EQ(ImpresoraPredeterminada(), std::optional<QString>(QStringLiteral("PDF")));
    // IndiceDe gives a name's position in Printers(), and -1 for an unknown or empty name.
    EXPECT_EQ(Printer().IndiceDe(QStringLiteral("PDF")), lista.indexOf(QStringLiteral("PDF")));
    EXPECT_EQ(Printer().IndiceDe(QStringLiteral("no-such-printer")), -1);
    EXPECT_EQ(Printer().IndiceDe(QString()), -1);
    EXPECT_EQ(Printer().PrinterIndex(), -1); // nothing chosen yet
}

// -1 selects the scheduler's default queue, PDF. The index is then PDF's position, and the
// QPrinter gets that name with native output rather than PDF-file output.
TEST_F(ImpresoraCups, MenosUnoEligeLaPredeterminada) {
    Printer().SetPrinterIndex(-1);
    EXPECT_EQ(Printer().PrinterIndex(), Printer().IndiceDe(QStringLiteral("PDF")));
    EXPECT_EQ(Printer().NombreActual(), QStringLiteral("PDF"));
    EXPECT_EQ(Printer().qprinter().printerName(), QStringLiteral("PDF"));
    EXPECT_EQ(Printer().qprinter().outputFormat(), QPrinter::NativeFormat);
}

TEST_F(ImpresoraCups, SinElegirSeUsaLaPredeterminada) {
    // Reading the paper chooses the default printer, as the class library does.
    EXPECT_EQ(Printer().GetPrinter().dmFormName, QStringLiteral("A4"));
    EXPECT_EQ(Printer().NombreActual(), QStringLiteral("PDF"));
}

// The indices include Printers().size() itself, one past the last valid one. Each must throw with
// this text and leave the index that -1 chose untouched.
TEST_F(ImpresoraCups, IndiceFueraDeLaListaNoEsValido) {
    Printer().SetPrinterIndex(-1);
    const int antes = Printer().PrinterIndex();
    for (int indice : {-2, -100, static_cast<int>(Printer().Printers().size()), 1000}) {
        EXPECT_EQ(MensajeDe([&] { Printer().SetPrinterIndex(indice); }),
                  QStringLiteral("Printer selected is not valid"))
            << indice;
        EXPECT_EQ(Printer().PrinterIndex(), antes);
    }
}

// Papeles() must list the same papers as QPrinterInfo in the same order. A Windows id in 1..118 is
// kept as the code. Any other paper gets 257 plus its position, so a paper at position 5 without
// an id gets 262.
TEST_F(ImpresoraCups, PapelesDelDriverEnSuOrdenConSusCodigos) {
    const auto papeles = Printer().Papeles();
    const QList<QPageSize> tamanos =
        QPrinterInfo::printerInfo(QStringLiteral("PDF")).supportedPageSizes();
    ASSERT_EQ(papeles.size(), static_cast<size_t>(tamanos.size()));
    ASSERT_FALSE(papeles.empty());
    for (int i = 0; i < tamanos.size(); ++i) {
        EXPECT_EQ(papeles[i].nombre, tamanos[i].name());
        const int w = tamanos[i].windowsId();
        if (w >= 1 && w <= 118)
            EXPECT_EQ(papeles[i].codigo, w) << i;
        else // a code of the driver's own, never DMPAPER_USER
            EXPECT_EQ(papeles[i].codigo, 257 + i) << i;
    }
    // Name lookups ignore case ("a5" gives 11), the custom-size name gives 256, and an unknown
    // printer has an empty paper list.
    EXPECT_EQ(CodigoPapel(papeles, QStringLiteral("A4")), 9);
    EXPECT_EQ(CodigoPapel(papeles, QStringLiteral("a5")), 11);
    EXPECT_EQ(CodigoPapel(papeles, QStringLiteral("US Letter")), 1);
    EXPECT_EQ(CodigoPapel(papeles, QStringLiteral("Custom (100mm x 150mm)")), 256);
    EXPECT_EQ(Impresora::PapelesDe(QStringLiteral("no-such-printer")).size(), 0u);
}

// Sizes are in tenths of a millimetre, 2100 × 2970 for A4. Only the orientation and paper-size
// flags are set, so the width and length fields are informational.
TEST_F(ImpresoraCups, ElPapelDeLaColaEsA4Vertical) {
    const ModoDispositivo m = Printer().GetPrinter();
    EXPECT_EQ(m.dmFormName, QStringLiteral("A4"));
    EXPECT_EQ(m.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(m.dmPaperSize, 9);
    EXPECT_EQ(m.dmPaperWidth, 2100);
    EXPECT_EQ(m.dmPaperLength, 2970);
    EXPECT_EQ(m.dmFields, DM_ORIENTATION | DM_PAPERSIZE);
}

// Test names from the cases' own names.
template <typename T> std::string NombreCaso(const ::testing::TestParamInfo<T>& info) {
    std::string n = info.param.nombre;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

// One SetPrinter case: the mode passed in, and the paper name, size in millimetres and orientation
// expected afterwards.
struct CasoSetPrinter {
    const char* nombre;
    ModoDispositivo modo;
    QString papel; // the printer's paper afterwards
    QSizeF mm;     // its size as laid out (width, height)
    bool apaisado;
};

class SetPrinterTabla : public ImpresoraCups,
                        public ::testing::WithParamInterface<CasoSetPrinter> {};

TEST_P(SetPrinterTabla, ElPapelQueQuedaEnLaImpresora) {
    const CasoSetPrinter& c = GetParam();
    // Start from Letter, so that "unchanged" shows.
    ModoDispositivo carta = Printer().GetPrinter();
    carta.dmFormName = QStringLiteral("US Letter");
    carta.dmPaperSize = 1;
    Printer().SetPrinter(carta);
    ASSERT_EQ(NombrePapel(), QStringLiteral("US Letter"));

    Printer().SetPrinter(c.modo);
    EXPECT_EQ(NombrePapel(), c.papel) << c.nombre;
    EXPECT_NEAR(PapelMm().width(), c.mm.width(), 0.5) << c.nombre;
    EXPECT_NEAR(PapelMm().height(), c.mm.height(), 0.5) << c.nombre;
    EXPECT_EQ(Apaisado(), c.apaisado) << c.nombre;
    const ModoDispositivo leido = Printer().GetPrinter();
    // The form name read back is the paper name cut to its first 32 characters.
    EXPECT_EQ(leido.dmFormName, c.papel.left(32));
    // GetPrinter reports orientation 2 for landscape and 1 for portrait.
    EXPECT_EQ(leido.dmOrientation, c.apaisado ? 2 : 1);
}

// Sizes are tenths of a millimetre, so 1000 and 1500 mean 100 × 150 mm. The code, orientation and
// sizes are narrowed to short.
ModoDispositivo Modo(unsigned campos, int codigo, int orientacion, int ancho = 0, int largo = 0,
                     const char* forma = "") {
    ModoDispositivo m;
    m.dmFields = campos;
    m.dmPaperSize = static_cast<short>(codigo);
    m.dmOrientation = static_cast<short>(orientacion);
    m.dmPaperWidth = static_cast<short>(ancho);
    m.dmPaperLength = static_cast<short>(largo);
    m.dmFormName = QString::fromLatin1(forma);
    return m;
}

// kCodigo chooses the paper by its code, kMedidas by width and length; both carry the orientation
// flag.
const unsigned kCodigo = DM_ORIENTATION | DM_PAPERSIZE;
const unsigned kMedidas = DM_ORIENTATION | DM_PAPERWIDTH | DM_PAPERLENGTH;

// "A4 vertical" passes sizes without the size flags, and they are ignored. Code 1 with form name
// "US Letter" picks that paper; with a name not among the code-1 papers, the first one, "ANSI A".
// A 1480 × 2100 size matches the driver's A5 rather than a custom size. A negative or unknown
// code, or a zero width, leaves Letter in place, yet orientation still applies. Without
// DM_ORIENTATION, an orientation of 2 is ignored.
INSTANTIATE_TEST_SUITE_P(
    Casos, SetPrinterTabla,
    ::testing::Values(
        CasoSetPrinter{"A4 vertical", Modo(kCodigo, 9, 1, 1000, 1500), "A4", {210, 297}, false},
        CasoSetPrinter{"A4 apaisado", Modo(kCodigo, 9, 2), "A4", {297, 210}, true},
        CasoSetPrinter{"A5", Modo(kCodigo, 11, 1), "A5", {148, 210}, false},
        // Two papers share code 1: the form name tells which.
        CasoSetPrinter{"carta por nombre",
                       Modo(kCodigo, 1, 1, 0, 0, "US Letter"),
                       "US Letter",
                       {215.9, 279.4},
                       false},
        CasoSetPrinter{"codigo 1 sin nombre: el primero",
                       Modo(kCodigo, 1, 1, 0, 0, "A4"),
                       "ANSI A",
                       {215.9, 279.4},
                       false},
        CasoSetPrinter{"medida propia",
                       Modo(kCodigo | kMedidas, 256, 1, 1000, 1500),
                       "Custom (100mm x 150mm)",
                       {100, 150},
                       false},
        CasoSetPrinter{"medida propia apaisada",
                       Modo(kCodigo | kMedidas, 256, 2, 1000, 1500),
                       "Custom (100mm x 150mm)",
                       {150, 100},
                       true},
        CasoSetPrinter{"las medidas mandan sin DM_PAPERSIZE",
                       Modo(kMedidas, 9, 1, 1200, 1300),
                       "Custom (120mm x 130mm)",
                       {120, 130},
                       false},
        CasoSetPrinter{"medida de un papel del driver",
                       Modo(kCodigo | kMedidas, 256, 1, 1480, 2100),
                       "A5",
                       {148, 210},
                       false},
        CasoSetPrinter{"codigo negativo: el papel no cambia",
                       Modo(kCodigo, -3, 2),
                       "US Letter",
                       {279.4, 215.9},
                       true},
        CasoSetPrinter{"codigo desconocido: el papel no cambia",
                       Modo(kCodigo, 48, 1),
                       "US Letter",
                       {215.9, 279.4},
                       false},
        CasoSetPrinter{"medida cero: el papel no cambia",
                       Modo(kCodigo | kMedidas, 256, 1, 0, 1500),
                       "US Letter",
                       {215.9, 279.4},
                       false},
        CasoSetPrinter{"sin DM_ORIENTATION la orientacion se queda",
                       Modo(DM_PAPERSIZE, 9, 2),
                       "A4",
                       {210, 297},
                       false}),
    NombreCaso<CasoSetPrinter>);

// Takes the first paper whose code is above 256, one of the driver's own codes, and checks that
// setting that code selects the paper and reads back the same code.
TEST_F(ImpresoraCups, CodigoPropioDelDriver) {
    const auto papeles = Printer().Papeles();
    const QList<QPageSize> tamanos =
        QPrinterInfo::printerInfo(QStringLiteral("PDF")).supportedPageSizes();
    int propio = -1;
    for (int i = 0; i < tamanos.size(); ++i)
        if (papeles[i].codigo > 256) {
            propio = i;
            break;
        }
    ASSERT_GE(propio, 0) << "the PDF queue has no paper without a Windows code";
    Printer().SetPrinter(Modo(kCodigo, papeles[propio].codigo, 1));
    EXPECT_EQ(NombrePapel(), tamanos[propio].name());
    EXPECT_EQ(Printer().GetPrinter().dmPaperSize, papeles[propio].codigo);
}

// The default PDF queue reports 1200 dpi on both axes.
TEST_F(ImpresoraCups, MedidasDelA4ALaResolucionDeQt) {
    Impresora& imp = Printer();
    const int ppp = imp.GetDeviceCaps(Capacidad::LOGPIXELSX);
    EXPECT_EQ(ppp, imp.qprinter().resolution());
    EXPECT_EQ(ppp, 1200);
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::LOGPIXELSY), ppp);
    const QRectF hoja = imp.qprinter().paperRect(QPrinter::DevicePixel);
    // At 1200 dpi, 595 pt is 595 / 72 × 1200 ≈ 9916.7, rounded to 9917 pixels; 842 pt gives ≈
    // 14033.3, rounded to 14033.
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALWIDTH), qRound(hoja.width()));
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALHEIGHT), qRound(hoja.height()));
    // A4 is 595 × 842 points in the queue's PPD.
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALWIDTH), 9917);
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALHEIGHT), 14033);
    // cups-pdf prints to the edges.
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALOFFSETX), 0);
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALOFFSETY), 0);
    EXPECT_EQ(AnchoFisicoImpresora(), 9917);
    const MargenesMm m = MargenesFisicos();
    EXPECT_EQ(m.x, 0.0);
    EXPECT_EQ(m.y, 0.0);
    // The page's margins are the printer's, not Qt's default ones.
    EXPECT_EQ(imp.qprinter().pageRect(QPrinter::DevicePixel), hoja);

    // Setting A4 landscape swaps the physical width and height.
    Printer().SetPrinter(Modo(kCodigo, 9, 2));
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALWIDTH), 14033);
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALHEIGHT), 9917);
}

// Builds a temporary queue from a PPD with unprintable strips, to check the physical offsets, and
// how paper changes affect them, against nonzero values.
TEST_F(ImpresoraCups, DesplazamientosDeUnaImpresoraConMargenes) {
    QTemporaryDir carpeta;
    const QString ppd = ColaCups::PpdConMargenes(carpeta);
    ASSERT_FALSE(ppd.isEmpty());
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-margenes-")), ppd);
    ASSERT_TRUE(cola.creada());

    Impresora& imp = Printer();
    imp.SetPrinterIndex(imp.IndiceDe(cola.nombre()));
    ASSERT_EQ(imp.GetPrinter().dmFormName, QStringLiteral("A4"));
    // 12 pt and 36 pt at 1200 dpi.
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALOFFSETX), 200);
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALOFFSETY), 600);
    EXPECT_EQ(imp.qprinter().pageRect(QPrinter::DevicePixel).topLeft(), QPointF(200, 600));
    const MargenesMm m = MargenesFisicos();
    // In millimetres the strips are 12 × 25.4 / 72 ≈ 4.23 and 36 × 25.4 / 72 = 12.7.
    EXPECT_NEAR(m.x, 12 * 25.4 / 72, 1e-9);
    EXPECT_NEAR(m.y, 36 * 25.4 / 72, 1e-9);

    // Margins that someone sets on the page do not change the physical offsets.
    imp.qprinter().setPageMargins(QMarginsF(30, 30, 30, 30), QPageLayout::Millimeter);
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALOFFSETX), 200);
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALOFFSETY), 600);

    // A5 prints to the edges on this printer; going back to A4 brings its strips back.
    imp.SetPrinter(Modo(kCodigo, 11, 1));
    // Both offsets follow the chosen paper, so they are read again after each SetPrinter.
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALOFFSETX), 0);
    EXPECT_EQ(imp.qprinter().pageRect(QPrinter::DevicePixel).topLeft(), QPointF(0, 0));
    imp.SetPrinter(Modo(kCodigo, 9, 1));
    EXPECT_EQ(imp.GetDeviceCaps(Capacidad::PHYSICALOFFSETY), 600);
    // Back to the default queue before the test's temporary queue goes out of scope.
    imp.SetPrinterIndex(-1);
}

TEST_F(ImpresoraCups, OtraImpresoraEmpiezaConSuPapelLaMismaConservaElSuyo) {
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-otra-")));
    ASSERT_TRUE(cola.creada());
    Impresora& imp = Printer();
    // PDF gets A5 landscape, to see whether choosing it again keeps that paper.
    imp.SetPrinterIndex(imp.IndiceDe(QStringLiteral("PDF")));
    imp.SetPrinter(Modo(kCodigo, 11, 2));
    // Choosing the same printer again keeps its paper.
    imp.SetPrinterIndex(imp.IndiceDe(QStringLiteral("PDF")));
    imp.SetPrinterIndex(-1);
    EXPECT_EQ(imp.GetPrinter().dmFormName, QStringLiteral("A5"));
    EXPECT_EQ(imp.GetPrinter().dmOrientation, 2);
    // Another printer starts with its default paper, upright.
    imp.SetPrinterIndex(imp.IndiceDe(cola.nombre()));
    EXPECT_EQ(imp.NombreActual(), cola.nombre());
    EXPECT_EQ(imp.GetPrinter().dmFormName, QStringLiteral("A4"));
    EXPECT_EQ(imp.GetPrinter().dmOrientation, 1);
}

// Once the chosen queue has been deleted, both reading the paper and asking for the physical width
// must throw the invalid-printer text. Choosing -1 afterwards still works and lands on PDF.
TEST_F(ImpresoraCups, UnaImpresoraQueDesapareceYaNoEsValida) {
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-efimera-")));
    ASSERT_TRUE(cola.creada());
    Impresora& imp = Printer();
    imp.SetPrinterIndex(imp.IndiceDe(cola.nombre()));
    cola.Borra();
    EXPECT_EQ(MensajeDe([&] { imp.GetPrinter(); }),
              QStringLiteral("Printer selected is not valid"));
    EXPECT_EQ(MensajeDe([&] { AnchoFisicoImpresora(); }),
              QStringLiteral("Printer selected is not valid"));
    imp.SetPrinterIndex(-1);
    EXPECT_EQ(imp.NombreActual(), QStringLiteral("PDF"));
}

// Beginning a QPainter on the printer's QPrinter opens a job, and Printing() reports it. While it
// is open, changing printer throws and leaves the name as it was. Abort() ends the job and the
// painter, after which -1 can select PDF again.
TEST_F(ImpresoraCups, TrabajoAbiertoYAbortado) {
    // A stopped queue: the job is never printed and goes with the queue.
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-trabajo-")), QString(), true);
    ASSERT_TRUE(cola.creada());
    Impresora& imp = Printer();
    imp.SetPrinterIndex(imp.IndiceDe(cola.nombre()));
    EXPECT_FALSE(imp.Printing());
    QPainter pintor;
    ASSERT_TRUE(pintor.begin(&imp.qprinter()));
    EXPECT_TRUE(imp.Printing());
    // The printer cannot change while a job is open.
    EXPECT_EQ(MensajeDe([&] { imp.SetPrinterIndex(-1); }), QStringLiteral("Printing in progress"));
    EXPECT_EQ(imp.NombreActual(), cola.nombre());
    imp.Abort();
    EXPECT_FALSE(imp.Printing());
    EXPECT_FALSE(pintor.isActive());
    imp.SetPrinterIndex(-1);
    EXPECT_EQ(imp.NombreActual(), QStringLiteral("PDF"));
}

} // namespace
