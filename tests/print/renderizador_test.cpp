// The sheet renderer: every label of the current sheet on the job's page.
#include "ImpresionPrueba.h"
#include "print/Detener.h"
#include "print/ImpresorDIB.h"
#include "print/MulDiv.h"
#include "render/ImpresionEtiquetas.h"
#include "render/ZintWrapper.h"
#include "support/VentanaPrueba.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Renderizador : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        ASSERT_GT(ventana().papermmx, 0) << "the test scheduler's default printer gives the paper";
    }
    void TearDown() override {
        ventana().trabajoImpresion = nullptr;
        PruebaVentana::TearDown();
    }
    // Prints the current sheet on a new page of `trabajo` and returns it.
    const QImage& Imprime(TrabajoPrueba& trabajo) {
        if (!trabajo.Printing())
            trabajo.BeginDoc(QStringLiteral("prueba"));
        else
            trabajo.NewPage();
        ventana().trabajoImpresion = &trabajo;
        ventana().ImprimeEtiquetas();
        return trabajo.paginas.back();
    }
    // Screen pixels of the sheet to device pixels of a 100-dpi page.
    double Escala() { return 100.0 / 25.4 * ventana().PxAMmX(1); }
};

TEST_F(Renderizador, UnNumeroSaleEnSuSitioYDelAnchoDeLaPantallaEscalado) {
    auto& v = ventana();
    MyLabel* e = Numero(v, 41, 1, 100, 50, QStringLiteral("N° "));
    e->ValorActual = 42;
    TrabajoPrueba trabajo(100);
    const QImage& pagina = Imprime(trabajo);

    const QRect tinta = Tinta(pagina);
    ASSERT_FALSE(tinta.isNull());
    const int anchoPapel = v.MmAPxX(v.papermmx);
    const int X = MulDiv(100, trabajo.medidas.anchoFisico, anchoPapel);
    EXPECT_NEAR(tinta.left(), X, 4);
    EXPECT_GE(tinta.top(), MulDiv(50, trabajo.medidas.anchoFisico, anchoPapel));
    // As wide as the text on screen, scaled to the page.
    QImage medida(1, 1, QImage::Format_RGB32);
    const int w = QFontMetrics(FuenteEnPixeles(e->CanvasFont), &medida)
                      .horizontalAdvance(QStringLiteral("N° 0042"));
    EXPECT_NEAR(tinta.width(), MulDiv(w, trabajo.medidas.anchoFisico, anchoPapel),
                0.06 * tinta.width());
    EXPECT_EQ(e->Texto, QStringLiteral("N° 0042"));
}

TEST_F(Renderizador, ElTextoSaleEnElColorDeSuFuente) {
    auto& v = ventana();
    MyLabel* e = Numero(v, 8, 1, 100, 50);
    e->CanvasFontColor = QColor(200, 0, 0);
    TrabajoPrueba trabajo(100);
    const QImage& pagina = Imprime(trabajo);
    const QRect tinta = Tinta(pagina);
    ASSERT_FALSE(tinta.isNull());
    // The glyphs are the font's red, their edges blends of it with the paper:
    // no grey or black pixel.
    int rojos = 0, otros = 0;
    for (int y = tinta.top(); y <= tinta.bottom(); ++y)
        for (int x = tinta.left(); x <= tinta.right(); ++x) {
            const QColor c = pagina.pixelColor(x, y);
            if (c == QColor(200, 0, 0))
                ++rojos;
            else if (c != QColor(Qt::white) && c.red() <= c.green())
                ++otros;
        }
    EXPECT_GT(rojos, 20);
    EXPECT_EQ(otros, 0);
}

TEST_F(Renderizador, TrasLaPaginaLaEtiquetaConservaSuSitioYMuestraLoImpreso) {
    auto& v = ventana();
    MyLabel* e = Numero(v, 1, 1, 300, 200);
    e->Alignment = 2; // right: a longer text would move the label
    const QRect antes = e->geometry();
    e->ValorActual = 123456789;
    TrabajoPrueba trabajo(100);
    Imprime(trabajo);
    EXPECT_EQ(e->geometry(), antes);
    EXPECT_EQ(e->Texto, QStringLiteral("123456789"));
    EXPECT_EQ(e->LimitesGuardados,
              (std::array<std::int32_t, 4>{antes.x(), antes.y(), antes.width(), antes.height()}));
    // The label's own picture shows the printed text, wider than "0001".
    EXPECT_GT(Tinta(e->Picture.copy(0, 0, e->Picture.width() - 100, e->Picture.height())).width(),
              antes.width());
}

// Within a run a text printed again (copies, a list's last item repeated) is
// not measured again; another text or another font is, and prints as itself.
TEST_F(Renderizador, UnTextoRepetidoNoSeMideOtraVezYOtroTextoOOtraFuenteSi) {
    auto& v = ventana();
    MyLabel* e = Numero(v, 42, 1, 100, 50, QStringLiteral("N° "));
    CacheImpresion cache;
    v.cacheImpresion = &cache;
    struct Quita {
        TFFolimatic& v;
        ~Quita() { v.cacheImpresion = nullptr; }
    } quita{v};
    TrabajoPrueba trabajo(100);
    const QImage primera = Imprime(trabajo);
    const std::uint64_t medidas = cache.textosMedidos;
    ASSERT_GT(medidas, 0u);
    for (int copia = 2; copia <= 3; ++copia) {
        SCOPED_TRACE(copia);
        const QImage pagina = Imprime(trabajo);
        EXPECT_EQ(pagina, primera);
        EXPECT_EQ(cache.textosMedidos, medidas);
    }

    // The same text in a font twice as large: measured anew, printed larger.
    QFont grande = e->CanvasFont;
    if (grande.pointSizeF() > 0)
        grande.setPointSizeF(grande.pointSizeF() * 2);
    else
        grande.setPixelSize(grande.pixelSize() * 2);
    e->GeneraTexto(42);
    // The label kept where it was and as large: only the font tells.
    const QRect sitio = e->geometry();
    e->DibujaTextoRotado(e->Texto, grande, e->Inclinacion, false);
    e->setGeometry(sitio);
    const std::uint64_t antes = cache.textosMedidos;
    const QImage mayor = Imprime(trabajo);
    EXPECT_GT(cache.textosMedidos, antes);
    EXPECT_GT(Tinta(mayor).width(), 1.5 * Tinta(primera).width());
    // Exactly as a run that never measured it before prints it.
    CacheImpresion nueva;
    v.cacheImpresion = &nueva;
    EXPECT_EQ(Imprime(trabajo), mayor);

    // The next sheet's text.
    v.cacheImpresion = &cache;
    const std::uint64_t conFuente = cache.textosMedidos;
    e->ValorActual = 43;
    const QImage siguiente = Imprime(trabajo);
    EXPECT_GT(cache.textosMedidos, conFuente);
    EXPECT_NE(siguiente, mayor);
    EXPECT_EQ(e->Texto, QStringLiteral("N° 0043"));
}

// A job of one page drawn again and again on the same picture: the device
// stays the same from page to page, as a printer's or a PDF file's does.
class TrabajoDeUnaHoja : public TrabajoImpresion {
public:
    TrabajoDeUnaHoja() : medidas(MedidasDe(PaginaA4(), 100)) {
        hoja = QImage(medidas.anchoFisico, medidas.altoFisico, QImage::Format_RGB32);
        hoja.fill(Qt::white);
        pintor = std::make_unique<QPainter>(&hoja);
    }
    void BeginDoc(const QString&) override {}
    void NewPage() override { hoja.fill(Qt::white); }
    void EndDoc() override {}
    void Abort() override {}
    bool Printing() override { return true; }
    QPainter* Canvas() override { return pintor.get(); }
    const MedidasPagina& Medidas() const override { return medidas; }
    int Paginas() const override { return 1; }

    MedidasPagina medidas;
    QImage hoja;
    std::unique_ptr<QPainter> pintor;
};

// On the same device, a label whose font becomes another family or weight
// prints as a run that never measured it before prints it, whatever was kept
// for its former font.
TEST_F(Renderizador, OtraFuenteEnElMismoDispositivoSaleComoEnUnaCorridaNueva) {
    auto& v = ventana();
    MyLabel* e = Numero(v, 42, 1, 100, 50, QStringLiteral("N° "));
    TrabajoDeUnaHoja trabajo;
    v.trabajoImpresion = &trabajo;
    CacheImpresion cache;
    struct Quita {
        TFFolimatic& v;
        ~Quita() { v.cacheImpresion = nullptr; }
    } quita{v};
    auto imprime = [&](CacheImpresion& c) {
        v.cacheImpresion = &c;
        trabajo.NewPage();
        v.ImprimeEtiquetas();
        return trabajo.hoja.copy();
    };
    const QFont original = e->CanvasFont;
    const QImage primera = imprime(cache);
    ASSERT_FALSE(Tinta(primera).isNull());

    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPointSizeF(original.pointSizeF() > 0 ? original.pointSizeF() : 12);
    QFont negrita = original;
    negrita.setBold(true);
    for (const QFont& otra : {mono, negrita}) {
        SCOPED_TRACE(otra.key().toStdString());
        const QRect sitio = e->geometry();
        e->DibujaTextoRotado(e->Texto, otra, e->Inclinacion, false);
        e->setGeometry(sitio);
        const QImage conservada = imprime(cache);
        CacheImpresion nueva;
        EXPECT_EQ(conservada, imprime(nueva));
        EXPECT_NE(conservada, primera);
        // And back to the first font.
        e->DibujaTextoRotado(e->Texto, original, e->Inclinacion, false);
        e->setGeometry(sitio);
        EXPECT_EQ(imprime(cache), primera);
    }
}

TEST_F(Renderizador, UnAnguloNegativoSaleComoSuEquivalente) {
    auto& v = ventana();
    MyLabel* e = Numero(v, 7, 1, 300, 300);
    TrabajoPrueba trabajo(100);
    QImage paginas[3];
    const int angulos[3] = {-900, 2700, 0};
    for (int i = 0; i < 3; ++i) {
        e->Inclinacion = angulos[i];
        e->DibujaTextoRotado(e->Texto, e->CanvasFont, e->Inclinacion, false);
        paginas[i] = Imprime(trabajo);
    }
    EXPECT_EQ(paginas[0], paginas[1]);
    EXPECT_NE(paginas[0], paginas[2]);
    // At 2700 the text runs downward: taller than wide.
    const QRect tinta = Tinta(paginas[1]);
    EXPECT_GT(tinta.height(), tinta.width());
}

TEST_F(Renderizador, UnaImagenSeEncogeYSeCentraEnSuCaja) {
    auto& v = ventana();
    QTemporaryDir carpeta;
    QImage roja(400, 200, QImage::Format_RGB32);
    roja.fill(Qt::red);
    const QString ruta = carpeta.filePath(QStringLiteral("roja.png"));
    ASSERT_TRUE(roja.save(ruta));
    MyLabel* e = Variable(v, etImagenVariable, {ruta}, 200, 300);
    e->resize(100, 100);
    TrabajoPrueba trabajo(100);
    const QImage& pagina = Imprime(trabajo);
    const QRect tinta = Tinta(pagina);
    const double k = Escala();
    // 100 × 50 screen pixels, 25 down from the label's top.
    EXPECT_NEAR(tinta.left(), 200 * k, 2);
    EXPECT_NEAR(tinta.right(), 300 * k, 2);
    EXPECT_NEAR(tinta.top(), 325 * k, 2);
    EXPECT_NEAR(tinta.bottom(), 375 * k, 2);
    EXPECT_EQ(pagina.pixelColor(tinta.center()), QColor(Qt::red));
}

TEST_F(Renderizador, UnaImagenPequenaNoSeAgranda) {
    auto& v = ventana();
    QTemporaryDir carpeta;
    QImage azul(50, 40, QImage::Format_RGB32);
    azul.fill(Qt::blue);
    const QString ruta = carpeta.filePath(QStringLiteral("azul.png"));
    ASSERT_TRUE(azul.save(ruta));
    MyLabel* e = Variable(v, etImagenVariable, {ruta}, 200, 300);
    e->resize(100, 100);
    TrabajoPrueba trabajo(100);
    const QRect tinta = Tinta(Imprime(trabajo));
    const double k = Escala();
    EXPECT_NEAR(tinta.left(), 225 * k, 2);
    EXPECT_NEAR(tinta.width(), 50 * k, 2);
    EXPECT_NEAR(tinta.top(), 330 * k, 2);
    EXPECT_NEAR(tinta.height(), 40 * k, 2);
}

TEST_F(Renderizador, UnCodigoDeBarrasLlenaSuCaja) {
    auto& v = ventana();
    MyLabel* e = Barras(v, etCode128, 5, 100, 500);
    e->resize(300, 40); // far wider than the barcode's own proportions
    TrabajoPrueba trabajo(100);
    const QRect tinta = Tinta(Imprime(trabajo));
    const double k = Escala();
    EXPECT_NEAR(tinta.left(), 100 * k, 2);
    EXPECT_NEAR(tinta.right(), 400 * k, 3);
    EXPECT_NEAR(tinta.top(), 500 * k, 2);
    EXPECT_NEAR(tinta.bottom(), 540 * k, 3);
}

TEST_F(Renderizador, ElCodigoDeBarrasSaleComoSuImagenEnteraEnCadaGiro) {
    auto& v = ventana();
    MyLabel* e = Barras(v, etCode39, 42, 100, 300, QStringLiteral("K"));
    e->resize(300, 120);
    const double k = Escala();
    for (int angulo : {0, 900, 1800, 2700}) {
        e->Inclinacion = angulo;
        TrabajoPrueba trabajo(100);
        const QImage pagina = Imprime(trabajo);
        // The whole picture of the barcode, as the wrapper gives it, in the same box.
        ZintWrapper zint;
        ZintOptions o;
        o.symbology = SimbologiaZint(e->Tipo);
        o.rotate_angle = angulo / 10;
        zint.SetOptions(o);
        zint.CreateSymbol();
        zint.Encode("K0042");
        zint.Buffer();
        std::unique_ptr<QImage> entera(zint.ToBitmap());
        ASSERT_TRUE(entera);
        TrabajoPrueba referencia(100);
        referencia.BeginDoc(QStringLiteral("referencia"));
        const std::int32_t m[4] = {std::int32_t(v.PxAMmX(100) * 100),
                                   std::int32_t(v.PxAMmY(300) * 100),
                                   std::int32_t(v.PxAMmX(v.Panel2->width() - 400) * 100),
                                   std::int32_t(v.PxAMmY(v.Panel2->height() - 420) * 100)};
        ImpresorDIB dib(*entera, referencia, m, false);
        dib.Imprime();
        EXPECT_EQ(pagina, referencia.paginas.back()) << angulo;
        EXPECT_FALSE(Tinta(pagina).isNull());
        // Bars stand up at 0 and 180 degrees and lie at 90 and 270.
        const QRect tinta = Tinta(pagina);
        EXPECT_NEAR(tinta.width(), 300 * k, 3) << angulo;
        EXPECT_NEAR(tinta.height(), 120 * k, 3) << angulo;
    }
}

// A picture label whose picture cannot be made (its file missing, a format
// that raises while it is loaded) stops the page before any label is drawn,
// with the loader's reason; nothing to print (an empty item, an empty list of
// pictures) leaves its place empty and the other labels print.
TEST_F(Renderizador, UnaImagenQueNoCargaNoDejaDibujarNingunaEtiqueta) {
    auto& v = ventana();
    QTemporaryDir carpeta;
    Numero(v, 1, 1, 400, 100);
    Variable(v, etQRVariable, {QStringLiteral("QR-1")}, 400, 400);
    QFile xps(carpeta.filePath(QStringLiteral("doc.xps")));
    ASSERT_TRUE(xps.open(QIODevice::WriteOnly));
    xps.write("PK");
    xps.close();
    for (const QString& ruta : {carpeta.filePath(QStringLiteral("falta.png")), xps.fileName()}) {
        SCOPED_TRACE(ruta.toStdString());
        MyLabel* imagen = Variable(v, etImagenVariable, {ruta}, 10, 10);
        imagen->resize(100, 100);
        TrabajoPrueba trabajo(100);
        trabajo.BeginDoc(QStringLiteral("prueba"));
        v.trabajoImpresion = &trabajo;
        try {
            v.ImprimeEtiquetas();
            ADD_FAILURE() << "the page was drawn";
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message.isEmpty());
        }
        EXPECT_TRUE(Tinta(trabajo.paginas.back()).isNull()) << "a label was drawn";
        v.label_vector.pop_back();
        delete imagen;
    }
    Variable(v, etImagenVariable, {QString()}, 10, 10)->resize(100, 100);
    Variable(v, etImagenVariable, {}, 10, 150)->resize(100, 100);
    TrabajoPrueba trabajo(100);
    const QImage& pagina = Imprime(trabajo);
    const double k = Escala();
    EXPECT_TRUE(Tinta(pagina, QRect(0, 0, int(300 * k), int(300 * k))).isNull());
    EXPECT_FALSE(Tinta(pagina, QRect(int(390 * k), int(90 * k), 100, 100)).isNull());
    EXPECT_FALSE(Tinta(pagina, QRect(int(390 * k), int(390 * k), 400, 400)).isNull());
}

TEST_F(Renderizador, UnaPaginaEmpezadaSeAcabaYSinImpresoraNoSeDibujaNada) {
    auto& v = ventana();
    Numero(v, 1, 1, 100, 100);
    Barras(v, etCode39, 1, 100, 300);
    TrabajoPrueba trabajo(100);
    // A stop asked for while the page is drawn waits for the page's end: the
    // page gets all its labels, as it does without one.
    FijaDetener(1);
    const QImage conDetener = Imprime(trabajo);
    FijaDetener(0);
    const QImage sinDetener = Imprime(trabajo);
    EXPECT_FALSE(Tinta(sinDetener).isNull());
    EXPECT_EQ(conDetener, sinDetener);
    // The printer gone: nothing either, and no failure.
    trabajo.pierdeTrasPaginas = 0;
    ASSERT_FALSE(trabajo.Printing());
    ventana().ImprimeEtiquetas();
}

TEST_F(Renderizador, UnTextoQueNoSePuedeEscribirDetieneLaPagina) {
    auto& v = ventana();
    MyLabel* e = Numero(v, 1, 1, 100, 100);
    e->Numeracion = 3;
    e->ValorActual = -1; // no Roman numeral for it
    TrabajoPrueba trabajo(100);
    trabajo.BeginDoc(QStringLiteral("prueba"));
    v.trabajoImpresion = &trabajo;
    EXPECT_THROW(v.ImprimeEtiquetas(), Exception);
}

} // namespace
