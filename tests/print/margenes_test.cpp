// The background picture's placement rules (sheet, page miniature, fit modes),
// the number texts of the margins dialog, and the dialog itself driven with
// real key and mouse events.
#include "print/Margenes.h"
#include "texts/Textos.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace fondo;

namespace {

// The test screen of the window tests: 1920 pixels over 527 millimetres.
const Escala kPantalla{1920, 527, 1920, 527};
constexpr int kMax = std::numeric_limits<std::int32_t>::max();
constexpr int kMin = std::numeric_limits<std::int32_t>::min();

// A picture whose upper half is red and lower half blue.
QImage DosMitades(int ancho, int alto) {
    QImage img(ancho, alto, QImage::Format_RGB32);
    img.fill(Qt::red);
    QPainter p(&img);
    p.fillRect(0, alto / 2, ancho, alto - alto / 2, Qt::blue);
    return img;
}

// Sets the default locale for one test and puts the previous one back.
class LocalePrueba {
public:
    explicit LocalePrueba(const QLocale& l) : previo_(QLocale()) { QLocale::setDefault(l); }
    ~LocalePrueba() { QLocale::setDefault(previo_); }

private:
    QLocale previo_;
};

// ---------------------------------------------------------------------------
// Arithmetic

TEST(MulDiv, RedondeaComoElSistema) {
    struct Caso {
        std::int64_t a, b, c;
        int r;
    } casos[] = {
        {10, 3, 4, 8},
        {-10, 3, 4, -8},
        {10, -3, 4, -8},
        {-10, -3, -4, -8},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {7, 1, 3, 2},
        {1082, 2000, 3000, 721},
        {1, 1, 0, -1},       // no divisor
        {kMax, kMax, 1, -1}, // beyond 32 bits
        {kMax, kMax, kMax, kMax},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << " " << c.b << " " << c.c;
}

TEST(Escala, ConvierteComoLaVentana) {
    EXPECT_EQ(kPantalla.MmAPxX(210), 765);
    EXPECT_EQ(kPantalla.MmAPxY(297), 1082);
    EXPECT_DOUBLE_EQ(kPantalla.PxAMmX(765), 209.9765625);
    // Halves away from zero: 2.5 pixels on a screen of 1 px per 1 mm... per 2 mm.
    EXPECT_EQ((Escala{1, 2, 1, 2}).MmAPxX(-5), -3);
    EXPECT_EQ((Escala{1, 2, 1, 2}).MmAPxY(5), 3);
    // Values beyond 32 bits are held; no ratio gives 0.
    EXPECT_EQ(kPantalla.MmAPxX(1e12), kMax);
    EXPECT_EQ(kPantalla.MmAPxY(-1e12), kMin);
    EXPECT_EQ(Escala{}.MmAPxX(10), 0);
    EXPECT_EQ(Escala{}.PxAMmX(10), 0);
}

// ---------------------------------------------------------------------------
// The picture on the sheet

struct CasoHoja {
    const char* nombre;
    QSize imagen;
    Margenes m;
    QRect destino;
    int filas;
};

void PrintTo(const CasoHoja& c, std::ostream* os) {
    *os << c.nombre;
}

class ColocaEnHojaTabla : public ::testing::TestWithParam<CasoHoja> {};

TEST_P(ColocaEnHojaTabla, ColocaLaImagen) {
    const CasoHoja& c = GetParam();
    const Colocacion r = ColocaEnHoja(c.imagen, c.m, 210, 297, kPantalla);
    EXPECT_EQ(r.destino, c.destino) << c.nombre;
    EXPECT_EQ(r.filas, c.filas) << c.nombre;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ColocaEnHojaTabla,
    ::testing::Values(
        // A 300-dpi A4 scan fills the A4 sheet.
        CasoHoja{"escaneo A4", {2480, 3508}, {}, {0, 0, 765, 1082}, 3508},
        // A tall picture runs past the lower edge when the bottom margin is 0 pixels.
        CasoHoja{"alta sin margen", {1000, 2000}, {}, {0, 0, 765, 1530}, 2000},
        CasoHoja{"alta con 0.01 mm", {1000, 2000}, {0, 0, 0, 1}, {0, 0, 765, 1530}, 2000},
        // 1 mm is 4 pixels: the picture stops there and its lower rows are cut.
        CasoHoja{"alta con 1 mm", {1000, 2000}, {0, 0, 0, 100}, {0, 0, 765, 1078}, 1409},
        CasoHoja{"margenes", {1000, 2000}, {1000, 500, 1000, 0}, {36, 18, 693, 1386}, 2000},
        CasoHoja{"margen negativo", {1000, 1000}, {-1000, 0, 0, 0}, {-36, 0, 801, 801}, 1000},
        CasoHoja{"ancha", {3000, 1000}, {0, 0, 0, 100}, {0, 0, 765, 255}, 1000}),
    [](const auto& info) {
        std::string n = info.param.nombre;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(ColocaEnHoja, SinSitioNoDibujaNada) {
    // Left and right margins wider than the paper, and an empty picture.
    EXPECT_TRUE(ColocaEnHoja({1000, 1000}, {20000, 0, 20000, 0}, 210, 297, kPantalla).Vacia());
    EXPECT_TRUE(ColocaEnHoja({0, 0}, {}, 210, 297, kPantalla).Vacia());
    EXPECT_TRUE(ColocaEnHoja({1000, 1000}, {kMax, kMax, kMax, kMax}, 210, 297, kPantalla).Vacia());
    // A top margin below the paper with a bottom margin caps to nothing.
    EXPECT_TRUE(ColocaEnHoja({1000, 1000}, {0, 40000, 0, 100}, 210, 297, kPantalla).Vacia());
}

TEST(ColocaEnMiniatura, SiempreTopaEnElMargenInferior) {
    // The A4 miniature of the dialog is 189 × 267 pixels.
    Colocacion c = ColocaEnMiniatura({2000, 3000}, {}, 210, 297, {189, 267}, kPantalla);
    EXPECT_EQ(c.destino, QRect(0, 0, 189, 267));
    EXPECT_EQ(c.filas, 2825);
    // A left margin of 10 mm: 3643 "pixels" for 1000 hundredths, 900 in the
    // miniature, 9 after the division by 100.
    c = ColocaEnMiniatura({2000, 3000}, {1000, 0, 0, 0}, 210, 297, {189, 267}, kPantalla);
    EXPECT_EQ(c.destino, QRect(9, 0, 180, 267));
    c = ColocaEnMiniatura({2000, 1000}, {0, 1000, 0, 0}, 210, 297, {189, 267}, kPantalla);
    EXPECT_EQ(c.destino, QRect(0, 9, 189, 95));
    EXPECT_EQ(c.filas, 1000);
}

TEST(MiniaturaPagina, CentraLaPaginaEnSuGrupo) {
    EXPECT_EQ(MiniaturaPagina({234, 297}, 210, 297), QRect(22, 15, 189, 267));
    EXPECT_EQ(MiniaturaPagina({234, 297}, 297, 210), QRect(10, 73, 214, 151));
    EXPECT_EQ(MiniaturaPagina({234, 297}, 0, 0).size(), QSize(0, 0));
}

// ---------------------------------------------------------------------------
// Drawing

QRgb Pixel(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

TEST(PintaHoja, ReduceMezclandoLosPixeles) {
    // Black and white columns of one pixel, made four times narrower: grey.
    QImage rayas(1000, 40, QImage::Format_RGB32);
    for (int x = 0; x < rayas.width(); ++x)
        for (int y = 0; y < rayas.height(); ++y)
            rayas.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage hoja = PintaHoja({300, 20}, rayas, {QRect(0, 0, 250, 10), 40});
    ASSERT_EQ(hoja.size(), QSize(300, 20));
    const int gris = qGray(hoja.pixel(100, 5));
    EXPECT_GT(gris, 90);
    EXPECT_LT(gris, 165);
    // Outside the picture the sheet is white.
    EXPECT_EQ(Pixel(hoja, 280, 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(hoja, 100, 15), 0xFFFFFFu);
}

TEST(PintaHoja, SoloLasPrimerasFilasSeEstiran) {
    // The first half of the rows (red) fills the whole box: blue never shows.
    const QImage img = DosMitades(100, 100);
    const QImage hoja = PintaHoja({200, 200}, img, {QRect(10, 10, 150, 150), 50});
    EXPECT_EQ(Pixel(hoja, 80, 12), 0xFF0000u);
    EXPECT_EQ(Pixel(hoja, 80, 155), 0xFF0000u);
    EXPECT_EQ(Pixel(hoja, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(hoja, 170, 170), 0xFFFFFFu);
}

TEST(PintaHoja, AmpliaSuaveYRecortaLoQueSale) {
    // Two pixels made 100 wide: the middle is blended, not a hard edge.
    QImage dos(2, 1, QImage::Format_RGB32);
    dos.setPixel(0, 0, qRgb(0, 0, 0));
    dos.setPixel(1, 0, qRgb(255, 255, 255));
    QImage hoja = PintaHoja({100, 10}, dos, {QRect(0, 0, 100, 10), 1});
    const int medio = qGray(hoja.pixel(50, 5));
    EXPECT_GT(medio, 40);
    EXPECT_LT(medio, 215);
    // A box far taller than the sheet: only the sheet's part is drawn.
    const QImage alta = DosMitades(1, 1000);
    hoja = PintaHoja({765, 1082}, alta, {QRect(0, 0, 765, 765000), 1000});
    ASSERT_FALSE(hoja.isNull());
    EXPECT_EQ(Pixel(hoja, 400, 1000), 0xFF0000u);
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in MB.
double EstadoMb(const char* clave) {
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linea : estado.readAll().split('\n'))
        if (linea.startsWith(clave))
            return linea.mid(int(qstrlen(clave))).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// A picture whose rows are capped is drawn from its own rows, not from a
// copy of them: for a page at print quality that copy is hundreds of MB.
TEST(PintaHoja, LasFilasRecortadasNoSeCopian) {
    // 122 MB, red above and blue below; the first 6000 rows are drawn.
    const QImage img = DosMitades(4000, 8000);
    {
        QFile picos(QStringLiteral("/proc/self/clear_refs"));
        ASSERT_TRUE(picos.open(QIODevice::WriteOnly)) << "the peak cannot be reset";
        ASSERT_EQ(picos.write("5"), 1);
    }
    const double antes = EstadoMb("VmRSS:");
    const QImage hoja = PintaHoja({500, 600}, img, {QRect(0, 0, 400, 600), 6000});
    const double pico = EstadoMb("VmHWM:") - antes;
    EXPECT_LT(pico, 20) << "MB taken while drawing";
    ASSERT_EQ(hoja.size(), QSize(500, 600));
    // 4000 red rows and 2000 blue ones over 600 pixels.
    EXPECT_EQ(Pixel(hoja, 200, 100), 0xFF0000u);
    EXPECT_EQ(Pixel(hoja, 200, 390), 0xFF0000u);
    EXPECT_EQ(Pixel(hoja, 200, 410), 0x0000FFu);
    EXPECT_EQ(Pixel(hoja, 200, 595), 0x0000FFu);
    EXPECT_EQ(Pixel(hoja, 450, 300), 0xFFFFFFu);
}

TEST(PintaHoja, EscalaDelDispositivoYHojasImposibles) {
    const QImage img = DosMitades(400, 400);
    const QImage hoja = PintaHoja({100, 50}, img, {QRect(0, 0, 100, 100), 400}, 2);
    EXPECT_EQ(hoja.size(), QSize(200, 100));
    EXPECT_EQ(hoja.devicePixelRatio(), 2);
    EXPECT_TRUE(PintaHoja({0, 100}, img, {QRect(0, 0, 10, 10), 400}).isNull());
    EXPECT_TRUE(PintaHoja({100000, 100000}, img, {QRect(0, 0, 10, 10), 400}).isNull());
}

// ---------------------------------------------------------------------------
// Fit modes

TEST(MargenesDeAjuste, AltoDePagina) {
    // A4 portrait on the test screen: the right margin makes the height fit.
    auto m = MargenesDeAjuste(AltoPagina, {2000, 3000}, 210, 297, {}, kPantalla);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (Margenes{0, 0, 1210, 0}));
    // A wide picture runs past the right edge.
    m = MargenesDeAjuste(AltoPagina, {3000, 2000}, 210, 297, {}, kPantalla);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (Margenes{0, 0, -23548, 0}));
}

TEST(MargenesDeAjuste, ModosConLosMargenesFisicos) {
    const MargenesMm fisicos{200 * 25.4 / 1200, 600 * 25.4 / 1200}; // 4.2333 and 12.7 mm
    auto m = MargenesDeAjuste(AnchoPagina, {2000, 3000}, 210, 297, fisicos, kPantalla);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, Margenes{});
    m = MargenesDeAjuste(AnchoImprimible, {}, 210, 297, fisicos, kPantalla);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (Margenes{423, 1270, 423, 1270}));
    // 1082 − 2 × 46 pixels high gives 660 pixels, 181.15625 mm wide.
    m = MargenesDeAjuste(AltoImprimible, {2000, 3000}, 210, 297, fisicos, kPantalla);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (Margenes{423, 1270, 2461, 1270}));
    // The height fits need a picture; there are no other modes.
    EXPECT_FALSE(MargenesDeAjuste(AltoImprimible, {}, 210, 297, fisicos, kPantalla));
    EXPECT_FALSE(MargenesDeAjuste(AltoPagina, {0, 10}, 210, 297, fisicos, kPantalla));
    EXPECT_FALSE(MargenesDeAjuste(0, {10, 10}, 210, 297, fisicos, kPantalla));
    EXPECT_FALSE(MargenesDeAjuste(5, {10, 10}, 210, 297, fisicos, kPantalla));
}

// ---------------------------------------------------------------------------
// Number texts

TEST(TextosNumericos, FormatoGeneral) {
    const LocalePrueba c(QLocale::c());
    EXPECT_EQ(Centesimas(209.9733), QStringLiteral("209.97"));
    EXPECT_EQ(Centesimas(296.926), QStringLiteral("296.93"));
    EXPECT_EQ(Centesimas(210), QStringLiteral("210"));
    EXPECT_EQ(Decimas(12.25), QStringLiteral("12.3"));
    EXPECT_EQ(Decimas(-0.04), QStringLiteral("0"));
    EXPECT_EQ(NumeroGeneral(-1), QStringLiteral("-1"));
    EXPECT_EQ(NumeroGeneral(0.01), QStringLiteral("0.01"));
    EXPECT_EQ(NumeroGeneral(-0.0), QStringLiteral("0"));
    EXPECT_EQ(NumeroGeneral(21474836.47), QStringLiteral("21474836.47"));
    EXPECT_EQ(NumeroGeneral(12345.5), QStringLiteral("12345.5")); // no group separator
}

TEST(TextosNumericos, SeparadorDelSistema) {
    const LocalePrueba es(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(SeparadorDecimal(), QLatin1Char(','));
    EXPECT_EQ(NumeroGeneral(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(NumeroGeneral(12345.5), QStringLiteral("12345,5"));
    EXPECT_EQ(Centesimas(296.926), QStringLiteral("296,93"));
    double v = 0;
    EXPECT_TRUE(TextoANumero(QStringLiteral("2,5"), &v));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(TextoANumero(QStringLiteral("2.5"), &v));
    EXPECT_TRUE(TeclaAdmitida(QLatin1Char(','), QStringLiteral("2")));
    EXPECT_FALSE(TeclaAdmitida(QLatin1Char('.'), QStringLiteral("2")));
}

TEST(TextosNumericos, LecturaDeNumeros) {
    const LocalePrueba c(QLocale::c());
    struct Caso {
        const char* texto;
        bool ok;
        double valor;
    } casos[] = {
        {"12", true, 12},  {"12.5", true, 12.5}, {" 12 ", true, 12},   {"-3", true, -3},
        {"+3", true, 3},   {"1e3", true, 1000},  {"1E-2", true, 0.01}, {".5", true, 0.5},
        {"5.", true, 5},   {"", false, 0},       {"-", false, 0},      {".", false, 0},
        {"1e", false, 0},  {"12a", false, 0},    {"1,5", false, 0},    {"1 2", false, 0},
        {"--1", false, 0}, {"1e999", false, 0},
    };
    for (const Caso& c : casos) {
        double v = -99;
        EXPECT_EQ(TextoANumero(QString::fromLatin1(c.texto), &v), c.ok) << c.texto;
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.valor) << c.texto;
    }
}

TEST(TextosNumericos, CentesimasTecleadas) {
    struct Caso {
        double mm;
        std::int32_t centesimas;
    } casos[] = {
        {0.29, 29},   {1.15, 115}, {12.345, 1234}, {-0.29, -29},  {-12.345, -1234},
        {12.3, 1230}, {0, 0},      {1e12, kMax},   {-1e12, kMin},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MmACentesimas(c.mm), c.centesimas) << c.mm;
}

TEST(TextosNumericos, TeclasDeLosMargenes) {
    const LocalePrueba c(QLocale::c());
    struct Caso {
        char tecla;
        const char* texto;
        bool pasa;
    } casos[] = {
        {'a', "", false},  {'5', "", true},   {'.', "12", true},   {',', "12", false},
        {'-', "", true},   {'-', "12", true}, {'-', "abc", false}, {'-', "-", false},
        {'\b', "x", true}, {'\r', "x", true}, {'e', "", false},    {'+', "", false},
        {' ', "", true}, // "100 " is a number: blanks at the end are allowed
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TeclaAdmitida(QLatin1Char(c.tecla), QString::fromLatin1(c.texto)), c.pasa)
            << "'" << c.tecla << "' en \"" << c.texto << "\"";
}

// ---------------------------------------------------------------------------
// The dialog

class DialogoMargenes : public ::testing::Test {
protected:
    void SetUp() override {
        idiomaPrevio_ = IdiomaActual;
        IdiomaActual = 0;
    }
    void TearDown() override { IdiomaActual = idiomaPrevio_; }

    // The dialog for an A4 sheet on the test screen, a printer with 4.23 and
    // 12.7 mm of physical offsets, and the margins and fit mode given.
    std::unique_ptr<TFMargenes> Abre(Margenes m, std::int32_t modo) {
        margenes_[0] = m.izquierdo;
        margenes_[1] = m.superior;
        margenes_[2] = m.derecho;
        margenes_[3] = m.inferior;
        ajuste_ = modo;
        TFMargenes::Hoja hoja;
        hoja.papermmx = 210;
        hoja.papermmy = 297;
        hoja.fisicos = {200 * 25.4 / 1200, 600 * 25.4 / 1200};
        hoja.escala = kPantalla;
        auto d = std::make_unique<TFMargenes>(nullptr, &imagen_, margenes_, &ajuste_, hoja);
        d->Pitido = [this] { ++pitidos_; };
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    static Margenes De(const TFMargenes& d) { return d.margenes; }
    static std::vector<bool> Cajas(const TFMargenes& d) {
        return {d.CheckBox1->isChecked(), d.CheckBox2->isChecked(), d.CheckBox3->isChecked(),
                d.CheckBox4->isChecked()};
    }
    static void Clic(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Replaces an edit's text by typing, as a user does.
    static void Teclea(QLineEdit* e, const QString& texto) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }

    QImage imagen_ = DosMitades(2000, 3000);
    std::int32_t margenes_[4] = {};
    std::int32_t ajuste_ = 0;
    int pitidos_ = 0;
    int idiomaPrevio_ = 0;
};

TEST_F(DialogoMargenes, MuestraLaHojaYLosMargenes) {
    const LocalePrueba c(QLocale::c());
    auto d = Abre({150, -200, 1210, 0}, AltoPagina);
    EXPECT_EQ(d->windowTitle(), TextoIdioma(125));
    EXPECT_EQ(d->GroupBox3->title(), QStringLiteral("Área del pliego: 210 × 297 mm"));
    // The paper less the physical offsets on both sides.
    EXPECT_EQ(d->GroupBox4->title(), QStringLiteral("Área imprimible: 201.53 × 271.6 mm"));
    EXPECT_EQ(d->GroupBox1->title(), TextoIdioma(134));
    EXPECT_EQ(d->CheckBox3->text(), TextoIdioma(128));
    EXPECT_EQ(d->Label2->text(), TextoIdioma(132));
    EXPECT_EQ(d->Button1->text(), TextoIdioma(135));
    EXPECT_EQ(d->Button2->text(), TextoIdioma(63));
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("1.5"));
    EXPECT_EQ(d->Edit2->text(), QStringLiteral("12.1"));
    EXPECT_EQ(d->Edit3->text(), QStringLiteral("-2"));
    EXPECT_EQ(d->Edit4->text(), QStringLiteral("0"));
    EXPECT_EQ(Cajas(*d), (std::vector<bool>{false, true, false, false}));
    // The box between the margins, not the picture's drawn height.
    EXPECT_EQ(d->GroupBox2->title(), QStringLiteral("Dimensiones de la imagen: 196.4 × 299 mm "));
    EXPECT_EQ(d->GroupBox2->height(), 297);
    EXPECT_GE(d->GroupBox2->width(), 234);
    EXPECT_EQ(d->Panel1->geometry(), MiniaturaPagina(d->GroupBox2->size(), 210, 297));
    EXPECT_EQ(d->Image1->geometry(), QRect(QPoint(0, 0), d->Panel1->size()));
    EXPECT_GE(d->width(), 457);
    EXPECT_GE(d->height(), 351);
    EXPECT_FALSE(d->isSizeGripEnabled());
    // Every caption fits its control.
    for (QCheckBox* caja : {d->CheckBox1, d->CheckBox2, d->CheckBox3, d->CheckBox4})
        EXPECT_GE(caja->width(), caja->sizeHint().width()) << caja->text().toStdString();
    for (QGroupBox* grupo : {d->GroupBox1, d->GroupBox2, d->GroupBox3, d->GroupBox4})
        EXPECT_LE(grupo->fontMetrics().horizontalAdvance(grupo->title()), grupo->width() - 10)
            << grupo->title().toStdString();
}

TEST_F(DialogoMargenes, MiniaturaDeLaPagina) {
    IdiomaActual = 1; // the English caption fits the box's design size
    auto d = Abre({}, AnchoPagina);
    EXPECT_EQ(d->GroupBox2->size(), QSize(234, 297));
    EXPECT_EQ(d->Panel1->geometry(), QRect(22, 15, 189, 267));
    EXPECT_EQ(d->Image1->geometry(), QRect(0, 0, 189, 267));
    TFMargenes::Hoja apaisada;
    apaisada.papermmx = 297;
    apaisada.papermmy = 210;
    apaisada.escala = kPantalla;
    TFMargenes e(nullptr, &imagen_, margenes_, &ajuste_, apaisada);
    EXPECT_EQ(e.Panel1->geometry(), QRect(10, 73, 214, 151));
}

TEST_F(DialogoMargenes, LaVistaPreviaMuestraLaImagenEnSuMarco) {
    auto d = Abre({}, AnchoPagina);
    EXPECT_EQ(d->Bevel1->geometry(), QRect(0, 0, 189, 267));
    QImage vista = d->Image1->pixmap().toImage();
    ASSERT_FALSE(vista.isNull());
    vista.setDevicePixelRatio(1);
    // The capped miniature shows 2825 of 3000 rows: red above, blue below.
    EXPECT_EQ(Pixel(vista, 90, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(vista, 90, 255), 0x0000FFu);

    // A left margin of 10 mm moves the picture and its frame right.
    Teclea(d->Edit1, QStringLiteral("10"));
    EXPECT_EQ(d->Bevel1->geometry(), QRect(9, 0, 180, 267));
    vista = d->Image1->pixmap().toImage();
    vista.setDevicePixelRatio(1);
    EXPECT_EQ(Pixel(vista, 4, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(vista, 20, 10), 0xFF0000u);
    EXPECT_EQ(d->GroupBox2->title(), QStringLiteral("Dimensiones de la imagen: 200 × 297 mm "));
}

TEST_F(DialogoMargenes, ModosDeAjuste) {
    auto d = Abre({500, 500, 500, 500}, SinAjuste);
    EXPECT_EQ(Cajas(*d), (std::vector<bool>{false, false, false, false}));

    Clic(d->CheckBox3);
    EXPECT_EQ(De(*d), (Margenes{423, 1270, 423, 1270}));
    EXPECT_EQ(d->ajuste, AnchoImprimible);
    EXPECT_EQ(d->Edit1->text(), NumeroGeneral(4.23));
    EXPECT_EQ(d->Edit3->text(), NumeroGeneral(12.7));

    // Unticking a box changes nothing.
    Clic(d->CheckBox3);
    EXPECT_FALSE(d->CheckBox3->isChecked());
    EXPECT_EQ(De(*d), (Margenes{423, 1270, 423, 1270}));
    EXPECT_EQ(d->ajuste, AnchoImprimible);

    Clic(d->CheckBox2);
    EXPECT_EQ(De(*d), (Margenes{0, 0, 1210, 0}));
    EXPECT_EQ(d->ajuste, AltoPagina);
    EXPECT_EQ(d->Edit2->text(), NumeroGeneral(12.1));

    Clic(d->CheckBox4);
    EXPECT_EQ(De(*d), (Margenes{423, 1270, 2461, 1270}));
    EXPECT_EQ(d->ajuste, AltoImprimible);
    EXPECT_EQ(Cajas(*d), (std::vector<bool>{false, false, false, true}));

    Clic(d->CheckBox1);
    EXPECT_EQ(De(*d), Margenes{});
    EXPECT_EQ(d->ajuste, AnchoPagina);
    EXPECT_EQ(Cajas(*d), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(d->Edit2->text(), QStringLiteral("0"));
    // Rewriting the edits did not count as typing.
    EXPECT_EQ(d->ajuste, AnchoPagina);
}

TEST_F(DialogoMargenes, FlechasMuevenUnMilimetro) {
    struct Caso {
        QPushButton* TFMargenes::*boton;
        Margenes esperado;
    } casos[] = {
        {&TFMargenes::BitBtn1, {-100, 0, 100, 0}},
        {&TFMargenes::BitBtn2, {100, 0, -100, 0}},
        {&TFMargenes::BitBtn3, {0, -100, 0, 100}},
        {&TFMargenes::BitBtn4, {0, 100, 0, -100}},
    };
    for (const Caso& c : casos) {
        auto d = Abre({}, AnchoPagina);
        Clic((*d).*c.boton);
        EXPECT_EQ(De(*d), c.esperado);
        EXPECT_EQ(d->ajuste, SinAjuste);
        EXPECT_EQ(Cajas(*d), (std::vector<bool>{false, false, false, false}));
        EXPECT_EQ(d->Edit1->text(), NumeroGeneral(c.esperado.izquierdo / 100.0));
        EXPECT_EQ(d->Edit2->text(), NumeroGeneral(c.esperado.derecho / 100.0));
        EXPECT_EQ(d->Edit3->text(), NumeroGeneral(c.esperado.superior / 100.0));
        EXPECT_EQ(d->Edit4->text(), NumeroGeneral(c.esperado.inferior / 100.0));
    }
    // No limits, and no overflow at the ends of the range.
    auto d = Abre({kMax, 0, kMin, 0}, SinAjuste);
    Clic(d->BitBtn2);
    EXPECT_EQ(De(*d), (Margenes{kMax, 0, kMin, 0}));
}

TEST_F(DialogoMargenes, TecleoDeMargenes) {
    const LocalePrueba c(QLocale::c());
    auto d = Abre({}, AnchoPagina);
    Teclea(d->Edit1, QStringLiteral("12.5"));
    EXPECT_EQ(De(*d).izquierdo, 1250);
    EXPECT_EQ(d->ajuste, SinAjuste);
    EXPECT_FALSE(d->CheckBox1->isChecked());
    EXPECT_EQ(pitidos_, 0);

    // A letter is refused with a beep; the edit keeps its text.
    QTest::keyClicks(d->Edit1, QStringLiteral("x"));
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("12.5"));
    EXPECT_EQ(pitidos_, 1);

    // A minus sign in an empty edit, and hundredths typed exactly.
    Teclea(d->Edit3, QStringLiteral("-0.29"));
    EXPECT_EQ(d->Edit3->text(), QStringLiteral("-0.29"));
    EXPECT_EQ(De(*d).superior, -29);
    Teclea(d->Edit2, QStringLiteral("1.15"));
    EXPECT_EQ(De(*d).derecho, 115);
    EXPECT_EQ(pitidos_, 1);

    // A minus after a number passes (the text then is no number and changes
    // nothing); one after a lone minus does not.
    Teclea(d->Edit4, QStringLiteral("5"));
    QTest::keyClicks(d->Edit4, QStringLiteral("-"));
    EXPECT_EQ(d->Edit4->text(), QStringLiteral("5-"));
    EXPECT_EQ(De(*d).inferior, 500);
    Teclea(d->Edit4, QStringLiteral("--"));
    EXPECT_EQ(d->Edit4->text(), QStringLiteral("-"));
    EXPECT_EQ(pitidos_, 2);

    // An emptied edit changes no margin.
    d->Edit1->setFocus();
    QTest::keyClick(d->Edit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d->Edit1, Qt::Key_Backspace);
    EXPECT_TRUE(d->Edit1->text().isEmpty());
    EXPECT_EQ(De(*d).izquierdo, 1250);
    // Shortcuts are no typed characters: no beep.
    EXPECT_EQ(pitidos_, 2);
}

TEST_F(DialogoMargenes, TecleoConComaDecimal) {
    const LocalePrueba es(QLocale(QLocale::Spanish, QLocale::Spain));
    auto d = Abre({1250, 0, 0, 0}, SinAjuste);
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("12,5"));
    Teclea(d->Edit2, QStringLiteral("2,5"));
    EXPECT_EQ(De(*d).derecho, 250);
    QTest::keyClicks(d->Edit2, QStringLiteral("."));
    EXPECT_EQ(d->Edit2->text(), QStringLiteral("2,5"));
    EXPECT_EQ(pitidos_, 1);
}

TEST_F(DialogoMargenes, AceptarDevuelveLosMargenes) {
    auto d = Abre({}, AnchoPagina);
    Clic(d->BitBtn4);
    Clic(d->BitBtn4);
    Clic(d->Button1);
    EXPECT_EQ(d->result(), TFMargenes::mrOk);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(margenes_[0], 0);
    EXPECT_EQ(margenes_[1], 200);
    EXPECT_EQ(margenes_[2], 0);
    EXPECT_EQ(margenes_[3], -200);
    EXPECT_EQ(ajuste_, SinAjuste);
}

TEST_F(DialogoMargenes, CancelarYEscapeNoEscribenNada) {
    for (bool escape : {false, true}) {
        auto d = Abre({100, 200, 300, 400}, AnchoImprimible);
        Clic(d->CheckBox1);
        Clic(d->BitBtn1);
        if (escape)
            QTest::keyClick(d.get(), Qt::Key_Escape);
        else
            Clic(d->Button2);
        EXPECT_EQ(d->result(), TFMargenes::mrCancel);
        EXPECT_EQ(margenes_[0], 100);
        EXPECT_EQ(margenes_[1], 200);
        EXPECT_EQ(margenes_[2], 300);
        EXPECT_EQ(margenes_[3], 400);
        EXPECT_EQ(ajuste_, AnchoImprimible);
    }
}

TEST_F(DialogoMargenes, SinImagenNoDibujaNiAjustaAlAlto) {
    imagen_ = QImage();
    auto d = Abre({0, 0, 0, 0}, AnchoPagina);
    EXPECT_TRUE(d->Image1->pixmap().isNull());
    Clic(d->CheckBox4);
    EXPECT_EQ(De(*d), Margenes{});
    EXPECT_EQ(d->ajuste, AnchoPagina);
    Clic(d->CheckBox3);
    EXPECT_EQ(De(*d), (Margenes{423, 1270, 423, 1270}));
}

} // namespace
