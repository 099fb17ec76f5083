// Printing a picture inside four margins, MulDiv and the last error's text.
#include "ImpresionPrueba.h"
#include "platform/Excepciones.h"
#include "print/ImpresorDIB.h"
#include "print/MulDiv.h"
#include "print/TextoUltimoError.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct CasoMulDiv {
    std::int32_t a, b, c, r;
};
class MulDivTabla : public ::testing::TestWithParam<CasoMulDiv> {};

TEST_P(MulDivTabla, RedondeaAlMasCercanoYDaMenosUnoSinDivisor) {
    const CasoMulDiv& k = GetParam();
    EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.r) << k.a << "*" << k.b << "/" << k.c;
}

INSTANTIATE_TEST_SUITE_P(Casos, MulDivTabla,
                         ::testing::Values(CasoMulDiv{1000, 600, 2540, 236},
                                           CasoMulDiv{5, 1, 2, 3},   // half away from zero
                                           CasoMulDiv{-5, 1, 2, -3}, // likewise below zero
                                           CasoMulDiv{5, -1, 2, -3}, CasoMulDiv{7, 1, -2, -4},
                                           CasoMulDiv{4, 1, 3, 1}, CasoMulDiv{1, 1, 0, -1},
                                           // 64-bit product, 32-bit result
                                           CasoMulDiv{2000000000, 3, 4, 1500000000},
                                           CasoMulDiv{2000000000, 2, 1, -1}));

TEST(TextoUltimoError, SinErrorEsVacioYConCodigoEsElTextoDelSistema) {
    FijaUltimoError(0);
    EXPECT_EQ(TextoUltimoError(), QString());
    // A message made of a prefix and the last error ends with the prefix.
    EXPECT_EQ(QStringLiteral("createBits() ") + TextoUltimoError(),
              QStringLiteral("createBits() "));
    FijaUltimoError(ENOENT);
    EXPECT_EQ(TextoUltimoError(), QString::fromLocal8Bit(std::strerror(ENOENT)));
    FijaUltimoError(QStringLiteral("The printer or class does not exist."));
    EXPECT_EQ(TextoUltimoError(), QStringLiteral("The printer or class does not exist."));
    FijaUltimoError(0);
}

// A picture whose top half is red and bottom half blue.
QImage DosMitades(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QPainter p(&img);
    p.fillRect(0, h / 2, w, h - h / 2, Qt::blue);
    return img;
}

TEST(ImpresorDIB, LosMargenesSeMidenDesdeElBordeFisico) {
    // A 600-dpi page with unprintable strips of 5 mm.
    TrabajoPrueba trabajo(600, 5);
    const std::int32_t m[4] = {1000, 1000, 1000, 1000};
    const QImage imagen = DosMitades(100, 100);
    ImpresorDIB dib(imagen, trabajo, m, true);
    const int tira = trabajo.Medidas().desplazamientoX; // 5 mm at 600 dpi
    EXPECT_NEAR(tira, 118, 1);
    EXPECT_EQ(trabajo.Medidas().desplazamientoY, tira);
    EXPECT_EQ(dib.xDestino, 236 - tira);
    EXPECT_EQ(dib.yDestino, 236 - tira);
    EXPECT_EQ(dib.anchoDestino, trabajo.Medidas().anchoFisico - 2 * 236);
    EXPECT_EQ(dib.altoDestino, dib.anchoDestino); // a square picture
}

TEST(ImpresorDIB, ProporcionalSinMargenInferiorPasaDeLaPagina) {
    TrabajoPrueba trabajo(100);
    trabajo.BeginDoc(QStringLiteral("t"));
    const std::int32_t m[4] = {0, 0, 0, 0};
    const QImage alta = DosMitades(100, 300); // three times as tall as wide
    ImpresorDIB dib(alta, trabajo, m, true);
    const MedidasPagina& pm = trabajo.Medidas();
    EXPECT_EQ(dib.anchoDestino, pm.anchoFisico);
    EXPECT_EQ(dib.altoDestino, 3 * pm.anchoFisico);
    EXPECT_GT(dib.altoDestino, pm.altoFisico);
    EXPECT_EQ(dib.altoOrigen, 300);
    EXPECT_EQ(dib.bits.height(), 300);
    dib.Imprime();
    // The page shows only red: the picture's upper third reaches the page's foot.
    const QImage& pagina = trabajo.paginas.back();
    EXPECT_EQ(pagina.pixelColor(pm.anchoFisico / 2, pm.altoFisico - 2), QColor(Qt::red));
}

TEST(ImpresorDIB, ProporcionalConMargenInferiorCortaLaParteDeAbajo) {
    TrabajoPrueba trabajo(100);
    trabajo.BeginDoc(QStringLiteral("t"));
    const MedidasPagina& pm = trabajo.Medidas();
    // A margin of 1 hundredth of a millimetre is 0 pixels at 100 dpi: no cap.
    {
        const std::int32_t m[4] = {0, 0, 0, 1};
        ImpresorDIB dib(DosMitades(100, 300), trabajo, m, true);
        EXPECT_EQ(dib.altoDestino, 3 * pm.anchoFisico);
    }
    // 1 mm caps the height at the margin; the rows kept come from the top.
    const std::int32_t m[4] = {0, 0, 0, 100};
    const QImage alta = DosMitades(100, 300);
    ImpresorDIB dib(alta, trabajo, m, true);
    const int abajo = MulDiv(100, 100, 2540);
    EXPECT_EQ(dib.altoDestino, pm.altoFisico - abajo);
    EXPECT_EQ(dib.altoOrigen, MulDiv(dib.altoDestino, 100, dib.anchoDestino));
    EXPECT_LT(dib.altoOrigen, 150); // less than the red half
    ASSERT_EQ(dib.bits.height(), dib.altoOrigen);
    EXPECT_EQ(dib.bits.pixelColor(50, dib.bits.height() - 1), QColor(Qt::red));
    dib.Imprime();
    const QImage& pagina = trabajo.paginas.back();
    EXPECT_EQ(pagina.pixelColor(pm.anchoFisico / 2, pm.altoFisico - abajo - 2), QColor(Qt::red));
    EXPECT_EQ(pagina.pixelColor(pm.anchoFisico / 2, pm.altoFisico - 1), QColor(Qt::white));
}

TEST(ImpresorDIB, RellenarEstiraLaImagenHastaLaCaja) {
    TrabajoPrueba trabajo(100);
    trabajo.BeginDoc(QStringLiteral("t"));
    const MedidasPagina& pm = trabajo.Medidas();
    // A square picture in a wide box: 20 mm high, the whole width.
    const std::int32_t m[4] = {0, 1000, 0, 29700 - 3000};
    QImage cuadrada(50, 50, QImage::Format_RGB32);
    cuadrada.fill(Qt::green);
    ImpresorDIB dib(cuadrada, trabajo, m, false);
    EXPECT_EQ(dib.anchoDestino, pm.anchoFisico);
    EXPECT_EQ(dib.altoDestino, pm.altoFisico - MulDiv(26700, 100, 2540) - MulDiv(1000, 100, 2540));
    EXPECT_EQ(dib.altoOrigen, 50);
    dib.Imprime();
    const QImage& pagina = trabajo.paginas.back();
    const int y = dib.yDestino + dib.altoDestino / 2;
    EXPECT_EQ(pagina.pixelColor(2, y), QColor(Qt::green));
    EXPECT_EQ(pagina.pixelColor(pm.anchoFisico - 3, y), QColor(Qt::green));
    EXPECT_EQ(pagina.pixelColor(pm.anchoFisico / 2, dib.yDestino - 3), QColor(Qt::white));
}

TEST(ImpresorDIB, LosFallosDanSusTextos) {
    TrabajoPrueba trabajo(100);
    const std::int32_t m[4] = {0, 0, 0, 0};
    FijaUltimoError(0);
    try {
        ImpresorDIB dib(QImage(), trabajo, m, true);
        ADD_FAILURE() << "an empty picture cannot be printed";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.startsWith(QStringLiteral("createMemoryDC() ")))
            << e.Message.toStdString();
        EXPECT_GT(e.Message.size(), 17);
    }
    // Without an open job there is no page to draw on.
    const QImage imagen = DosMitades(10, 10);
    ImpresorDIB dib(imagen, trabajo, m, true);
    try {
        dib.Imprime();
        ADD_FAILURE() << "printed without a page";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.startsWith(QStringLiteral("StretchDIBits\n")))
            << e.Message.toStdString();
    }
}

TEST(ImpresorDIB, UnaImagenConTransparenciaSaleSobreBlanco) {
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixelColor(0, 0, Qt::black);
    const QImage opaca = ImagenOpaca(img);
    EXPECT_FALSE(opaca.hasAlphaChannel());
    EXPECT_EQ(opaca.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(opaca.pixelColor(3, 3), QColor(Qt::white));
    // An opaque picture is the same picture.
    const QImage rgb = DosMitades(4, 4);
    EXPECT_EQ(ImagenOpaca(rgb).cacheKey(), rgb.cacheKey());
}

TEST(ImpresorDIB, UnaImagenEnBlancoYNegroPasaAUnBitSinCambiar) {
    QImage bn(13, 5, QImage::Format_RGB32);
    bn.fill(Qt::white);
    for (int x = 0; x < 13; x += 3)
        for (int y = 0; y < 5; ++y)
            bn.setPixel(x, y, qRgb(0, 0, 0));
    const QImage binaria = ImagenBinaria(bn);
    EXPECT_EQ(binaria.format(), QImage::Format_Mono);
    EXPECT_EQ(binaria.convertToFormat(QImage::Format_RGB32), bn);
    // A grey pixel, a colour or a transparency keep the picture as it is.
    QImage gris = bn;
    gris.setPixel(12, 4, qRgb(128, 128, 128));
    EXPECT_EQ(ImagenBinaria(gris).format(), QImage::Format_RGB32);
    EXPECT_EQ(ImagenBinaria(gris), gris);
    QImage alfa = bn.convertToFormat(QImage::Format_ARGB32);
    alfa.setPixel(1, 1, qRgba(255, 255, 255, 0));
    EXPECT_FALSE(ImagenBinaria(alfa).hasAlphaChannel());
    EXPECT_NE(ImagenBinaria(alfa).format(), QImage::Format_Mono);
}

TEST(ImpresorDIB, UnaImagenDeFilasOColumnasRepetidasSeQuedaEnUna) {
    QImage barras(9, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            barras.setPixel(x, y, x % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const QImage fila = SinRepeticiones(barras);
    ASSERT_EQ(fila.size(), QSize(9, 1));
    EXPECT_EQ(fila, barras.copy(0, 0, 9, 1));
    const QImage tumbadas = barras.transformed(QTransform().rotate(90));
    const QImage columna = SinRepeticiones(tumbadas);
    ASSERT_EQ(columna.size(), QSize(1, 9));
    EXPECT_EQ(columna, tumbadas.copy(0, 0, 1, 9));
    QImage mezcla = barras;
    mezcla.setPixel(0, 3, qRgb(0, 0, 0));
    EXPECT_EQ(SinRepeticiones(mezcla).size(), mezcla.size());
}

// The images of a PDF file, as pdfimages lists them: one line per image drawn.
QStringList ImagenesDelPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!p.waitForFinished(30000))
        return {};
    QStringList lineas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    QStringList imagenes;
    for (const QString& l : lineas.mid(2))
        if (!l.trimmed().isEmpty())
            imagenes << l.simplified();
    return imagenes;
}

TEST(ImpresorDIB, LaMismaImagenEnCadaPaginaSeGuardaUnaVezEnElPdf) {
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("fondo.pdf"));
    TrabajoPdf trabajo(ruta, PaginaA4(), 300);
    trabajo.BeginDoc(QStringLiteral("fondo"));
    ASSERT_TRUE(trabajo.Printing());
    QImage fondo(400, 560, QImage::Format_RGB32);
    for (int y = 0; y < fondo.height(); ++y)
        for (int x = 0; x < fondo.width(); ++x)
            fondo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    // Capped at the bottom, so that only the top rows are printed.
    const std::int32_t m[4] = {1000, 1000, 1000, 15000};
    ImpresorDIB dib(fondo, trabajo, m, true);
    for (int pagina = 0; pagina < 3; ++pagina) {
        if (pagina > 0)
            trabajo.NewPage();
        dib.Imprime();
    }
    trabajo.EndDoc();
    const QStringList imagenes = ImagenesDelPdf(ruta);
    ASSERT_EQ(imagenes.size(), 3) << imagenes.join('\n').toStdString();
    // page num type width height color comp bpc enc interp object ID ...
    const QStringList primera = imagenes[0].split(' ');
    for (const QString& l : imagenes) {
        const QStringList campos = l.split(' ');
        EXPECT_EQ(campos[10], primera[10]) << "every page shows the same image object";
        EXPECT_EQ(campos[3].toInt(), 400);
        EXPECT_EQ(campos[4].toInt(), dib.altoOrigen);
    }
}

} // namespace
