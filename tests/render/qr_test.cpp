// QR code pictures: size by the label's width, exact modules, readable bytes.
#include "print/ImpresorDIB.h"
#include "render/QR.h"
#include "support/Escaner.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qrencode.h>

#include <memory>
#include <string>

namespace {

struct LiberaQR {
    void operator()(QRcode* q) const { QRcode_free(q); }
};

// The symbol libqrencode makes for these bytes, as the picture must show it.
std::unique_ptr<QRcode, LiberaQR> Simbolo(const std::string& utf8) {
    return std::unique_ptr<QRcode, LiberaQR>(
        QRcode_encodeString(utf8.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
}

bool EsNegro(const QImage& img, int x, int y) {
    return img.pixel(x, y) == qRgb(0, 0, 0);
}
bool EsBlanco(const QImage& img, int x, int y) {
    return img.pixel(x, y) == qRgb(255, 255, 255);
}

// "SN000001" is a version 1 symbol: 21 modules per side.
const QString kTexto21 = QStringLiteral("SN000001");

TEST(GeneraQR, TamanoSegunAnchoDeLaEtiqueta) {
    ASSERT_EQ(Simbolo("SN000001")->width, 21);
    struct Caso {
        int anchoEtiqueta;
        int lado; // (21 + 2) × scale
    } casos[] = {
        {100, 115}, // scale 5: 105 of symbol, 5 white on each side
        {115, 115}, // exactly reached
        {116, 138}, // one pixel more: next scale
        {23, 23},   {24, 46},
        {46, 46},   {1, 23}, // narrower than N + 2: scale 1, wider than the label
        {0, 23},    {-50, 23},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.anchoEtiqueta);
        QImage img;
        ASSERT_TRUE(GeneraQR(kTexto21, img, c.anchoEtiqueta));
        EXPECT_EQ(img.width(), c.lado);
        EXPECT_EQ(img.height(), c.lado);
        EXPECT_EQ(img.format(), QImage::Format_RGB32);
    }
}

// Every pixel is the module it stands in: s × s blocks, black for a dark
// module, white otherwise, with one module of white all round.
TEST(GeneraQR, CadaPixelEsSuModulo) {
    for (int anchoEtiqueta : {1, 70, 100}) {
        SCOPED_TRACE(anchoEtiqueta);
        QImage img;
        ASSERT_TRUE(GeneraQR(QStringLiteral("Folimatic 0042"), img, anchoEtiqueta));
        auto qr = Simbolo("Folimatic 0042");
        ASSERT_TRUE(qr);
        const int n = qr->width;
        const int s = img.width() / (n + 2);
        ASSERT_EQ(img.width(), (n + 2) * s);
        ASSERT_GE(s * (n + 2), anchoEtiqueta);
        ASSERT_TRUE(s == 1 || (s - 1) * (n + 2) < anchoEtiqueta); // the smallest scale
        int diferentes = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const int mx = x / s - 1, my = y / s - 1;
                const bool dentro = mx >= 0 && my >= 0 && mx < n && my < n;
                const bool oscuro = dentro && (qr->data[my * n + mx] & 1);
                if (oscuro ? !EsNegro(img, x, y) : !EsBlanco(img, x, y))
                    ++diferentes;
            }
        }
        EXPECT_EQ(diferentes, 0);
    }
}

TEST(GeneraQR, SeLeenLosBytesUtf8Exactos) {
    struct Caso {
        QString texto;
        QByteArray bytes;
    } casos[] = {
        {kTexto21, "SN000001"},
        // Backslash-n typed in one line is a line feed...
        {QStringLiteral("Line1\\nLine2"), "Line1\nLine2"},
        // ...any other backslash stays as typed.
        {QStringLiteral("a\\tb"), "a\\tb"},
        {QStringLiteral("A\\"), "A\\"},
        {QStringLiteral("Año ñ 日本"), "A\xC3\xB1o \xC3\xB1 \xE6\x97\xA5\xE6\x9C\xAC"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        QImage img;
        ASSERT_TRUE(GeneraQR(c.texto, img, 200));
        // The picture as it is: its white border is the quiet zone.
        const QByteArray salida = LeeCodigo(img, true, 1, 0);
        ASSERT_FALSE(salida.isEmpty()) << "zbarimg found no code";
        EXPECT_EQ(salida, c.bytes);
    }
}

TEST(GeneraQR, TextoVacioODemasiadoLargoNoTocaElDestino) {
    // More bytes than the largest symbol holds at level M in 8-bit mode (2331),
    // mixed so that no cheaper mode helps.
    QString largo;
    for (int i = 0; i < 3000; ++i)
        largo += QChar(u'!' + (i * 37) % 90);
    // The same kind of text, shorter, fits: the length is what fails.
    QImage cabe;
    ASSERT_TRUE(GeneraQR(largo.left(2000), cabe, 100));
    const QString casos[] = {QString(), largo};
    for (const auto& texto : casos) {
        QImage destino(7, 5, QImage::Format_RGB32);
        destino.fill(Qt::red);
        const QImage antes = destino;
        EXPECT_FALSE(GeneraQR(texto, destino, 100));
        EXPECT_EQ(destino, antes);
    }
}

TEST(GeneraQR, ElDestinoConservaSuFormato) {
    QImage destino(3, 3, QImage::Format_ARGB32);
    ASSERT_TRUE(GeneraQR(kTexto21, destino, 46));
    EXPECT_EQ(destino.format(), QImage::Format_ARGB32);
    EXPECT_EQ(destino.size(), QSize(46, 46));
    EXPECT_EQ(destino.pixel(0, 0), qRgba(255, 255, 255, 255)); // border, opaque
    // The finder pattern's corner module, opaque black.
    EXPECT_EQ(destino.pixel(2, 2), qRgba(0, 0, 0, 255));
}

// The bytes of a one-bit picture as a document stores them: each row's
// (width + 7) / 8 bytes, bits past the last pixel included.
QByteArray BytesDeFilas(const QImage& img) {
    QByteArray bytes;
    const int porFila = (img.width() + 7) / 8;
    for (int y = 0; y < img.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(img.constScanLine(y)), porFila);
    return bytes;
}

// The printed form is made straight in one bit per pixel, and it is the
// picture GeneraQR gives turned into one bit per pixel: the same modules,
// the same size, the same bytes, at widths that end a row inside a byte.
TEST(GeneraQRBinario, LosMismosBytesQueElDibujoEnColorHechoBinario) {
    const std::pair<QString, int> casos[] = {
        {kTexto21, 1},  // 23 pixels: one module each
        {kTexto21, 46}, // 46: the row ends inside its sixth byte
        {kTexto21, 64}, // 69
        {QStringLiteral("https://example.org/v?id=000001&k=AB"), 113}, // 124, as printed
        {QStringLiteral("Línea 1\\nLínea 2 日本"), 250},
    };
    for (const auto& [texto, ancho] : casos) {
        SCOPED_TRACE(texto.toStdString() + " " + std::to_string(ancho));
        QImage color;
        ASSERT_TRUE(GeneraQR(texto, color, ancho));
        const QImage esperado = ImagenBinaria(color);
        ASSERT_EQ(esperado.format(), QImage::Format_Mono);
        // Whatever the destination held before.
        QImage binaria(5, 5, QImage::Format_ARGB32);
        binaria.fill(Qt::red);
        ASSERT_TRUE(GeneraQRBinario(texto, binaria, ancho));
        EXPECT_EQ(binaria.format(), QImage::Format_Mono);
        EXPECT_EQ(binaria.size(), esperado.size());
        EXPECT_EQ(binaria.colorTable(), esperado.colorTable());
        EXPECT_EQ(BytesDeFilas(binaria), BytesDeFilas(esperado));
        EXPECT_EQ(binaria.convertToFormat(QImage::Format_RGB32), color);
    }
}

TEST(GeneraQRBinario, TextoQueNoSeCodificaNoTocaElDestino) {
    for (const QString& texto : {QString(), QString(3000, QLatin1Char('~'))}) {
        QImage destino(7, 5, QImage::Format_RGB32);
        destino.fill(Qt::red);
        const QImage antes = destino;
        EXPECT_FALSE(GeneraQRBinario(texto, destino, 100));
        EXPECT_EQ(destino, antes);
    }
}

} // namespace
