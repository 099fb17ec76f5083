// The bound on a picture's memory where labels are rendered: huge digit
// counts, texts, font sizes and label sizes (from a project file or the
// property panel) fail through the label's error path instead of exhausting
// the memory.
#include "model/MyLabel.h"
#include "platform/Excepciones.h"
#include "render/LimiteImagen.h"
#include "render/QR.h"
#include "render/ZintWrapper.h"
#include "support/VentanaPrueba.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <zint.h>

namespace {

TEST(LimiteImagen, CabeUnEscaneoA3A600ppp) {
    struct Caso {
        double ancho, alto;
        bool cabe;
    } casos[] = {
        {7016, 9921, true}, // A3 scanned at 600 dpi
        {7017, 9925, true}, // an A3 PDF page at print quality
        {kLadoMaximoImagen, kLadoMaximoImagen, true},
        {kLadoMaximoImagen + 1, kLadoMaximoImagen + 1, false},
        {1, double(kBytesMaximosImagen) / 4, true},
        {1, double(kBytesMaximosImagen) / 4 + 1, false},
        {60000, 60000, false},
        {0, 100, false},
        {100, -1, false},
        {std::numeric_limits<double>::quiet_NaN(), 10, false},
        {std::numeric_limits<double>::infinity(), 1, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ImagenAdmisible(c.ancho, c.alto), c.cabe) << c.ancho << " x " << c.alto;
    EXPECT_EQ(kBytesMaximosImagen, 512 * 1024 * 1024);
}

class Limites : public PruebaVentana {
protected:
    MyLabel* Nueva(TipoEtiqueta tipo) {
        auto* e = new MyLabel(0, ventana().Panel2, tipo, true);
        ventana().label_vector.push_back(e);
        return e;
    }
    // The most memory this process has held, in kilobytes.
    static long Pico() {
        rusage uso{};
        ::getrusage(RUSAGE_SELF, &uso);
        return uso.ru_maxrss;
    }
};

TEST_F(Limites, GeneraTextoConMillonesDeDigitos) {
    MyLabel* e = Nueva(etNumero);
    e->GeneraTexto(7);
    const long antes = Pico();
    for (std::int32_t digitos :
         {2000000000, std::numeric_limits<std::int32_t>::max(), kCaracteresMaximosTexto + 1}) {
        SCOPED_TRACE(digitos);
        e->Digitos = digitos;
        EXPECT_THROW(e->GeneraTexto(42), EOutOfResources);
        EXPECT_EQ(e->Texto, QStringLiteral("0007")); // kept
    }
    // The longest text: the field itself, then with texts around it.
    e->Digitos = kCaracteresMaximosTexto;
    EXPECT_EQ(e->GeneraTexto(42).size(), kCaracteresMaximosTexto);
    e->TextoPrevio = QStringLiteral("N");
    EXPECT_THROW(e->GeneraTexto(42), EOutOfResources);
    EXPECT_LT(Pico() - antes, 100 * 1024);
}

TEST_F(Limites, GeneraTextoVariableConUnElementoEnorme) {
    MyLabel* e = Nueva(etTextoVariable);
    e->TextoPrevio = QStringLiteral("<");
    e->TextoSig = QStringLiteral(">");
    e->GeneraTextoVariable(QStringLiteral("a"));
    EXPECT_THROW(e->GeneraTextoVariable(QString(kCaracteresMaximosTexto - 1, QLatin1Char('x'))),
                 EOutOfResources);
    EXPECT_EQ(e->Texto, QStringLiteral("<a>"));
    EXPECT_EQ(e->GeneraTextoVariable(QString(kCaracteresMaximosTexto - 2, QLatin1Char('x'))).size(),
              kCaracteresMaximosTexto);
}

// Texts longer than a label draws and fonts larger than any picture: the
// label keeps its size and shows its colour only.
TEST_F(Limites, TextoRotadoDemasiadoGrande) {
    auto enPixeles = [](int px) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(px);
        return f;
    };
    auto enPuntos = [](double pt) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(pt);
        return f;
    };
    struct Caso {
        const char* nombre;
        QString texto;
        QFont fuente;
        std::int32_t angulo;
    } casos[] = {
        {"font of a million pixels", QStringLiteral("0001"), enPixeles(1000000), 0},
        {"font of ten million points", QStringLiteral("0001"), enPuntos(1e7), 900},
        {"font just above the widest picture", QStringLiteral("1"),
         enPixeles(kLadoMaximoImagen + 1), 0},
        {"text too long to lay out", QString(kCaracteresMaximosTexto + 1, QLatin1Char('8')),
         enPixeles(10), 0},
    };
    const long antes = Pico();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        MyLabel* e = Nueva(etNumero);
        const QRect limites = e->geometry();
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_THROW(e->DibujaTextoRotado(c.texto, c.fuente, c.angulo, true), EOutOfResources);
        EXPECT_LT(reloj.elapsed(), 5000);
        EXPECT_EQ(e->geometry(), limites);
        ASSERT_FALSE(e->Picture.isNull());
        EXPECT_EQ(e->Picture.pixelColor(0, 0), ColorEtiqueta);
    }
    EXPECT_LT(Pico() - antes, 300 * 1024);

    // Large but within the bound: drawn.
    MyLabel* e = Nueva(etNumero);
    e->DibujaTextoRotado(QStringLiteral("8"), enPixeles(2000), 0, true);
    EXPECT_GT(e->height(), 2000);
}

// A text of any length up to the longest a label draws is drawn: its label
// takes the text's whole box, and the picture covers as much of it as a
// picture may, the text clipped beyond that.
TEST_F(Limites, TextoMasAnchoQueCualquierImagenSeDibujaRecortado) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(27);
    f.setBold(true);
    struct Caso {
        const char* nombre;
        QString texto;
        std::int32_t angulo;
    } casos[] = {
        {"600 capitals", QString(600, QLatin1Char('W')), 0},
        {"600 capitals upwards", QString(600, QLatin1Char('W')), 900},
        {"300 capitals at 30 degrees", QString(300, QLatin1Char('W')), 300},
        {"the longest text", QString(kCaracteresMaximosTexto, QLatin1Char('W')), 0},
    };
    QImage medida(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(FuenteEnPixeles(f), &medida);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        MyLabel* e = Nueva(etTextoVariable);
        const long antes = Pico();
        QElapsedTimer reloj;
        reloj.start();
        ASSERT_NO_THROW(e->DibujaTextoRotado(c.texto, f, c.angulo, true));
        EXPECT_LT(reloj.elapsed(), 10000);
        const int W = fm.horizontalAdvance(c.texto);
        const int largo = c.angulo == 900 ? e->height() : e->width();
        EXPECT_GE(largo, std::min(W * 0.85, 16777215.0)); // the label spans the text
        ASSERT_FALSE(e->Picture.isNull());
        EXPECT_TRUE(ImagenAdmisible(e->Picture.size()));
        // Not a square: a line of text takes the memory of its own box.
        if (c.angulo == 0) {
            EXPECT_LT(e->Picture.height(), 200);
        }
        EXPECT_LT(Pico() - antes, 600 * 1024);
        // The text's ink in the picture, up to its right edge when clipped.
        const QImage& p = e->Picture;
        int tinta = 0, derecha = 0;
        for (int y = 0; y < p.height(); y += 2) {
            const auto* fila = reinterpret_cast<const QRgb*>(p.constScanLine(y));
            for (int x = 0; x < p.width(); x += 2)
                if (qGray(fila[x]) < 100) {
                    ++tinta;
                    derecha = std::max(derecha, x);
                }
        }
        EXPECT_GT(tinta, 50);
        if (e->width() > p.width()) {
            EXPECT_GE(derecha, p.width() - 40);
        }
    }
}

// A label sized far beyond the bound (read from a file or typed in the
// property panel) gets no placeholder picture instead of a huge one.
TEST_F(Limites, EtiquetaDeTextoEnormeSeDibujaAlTamanoDeSuTexto) {
    MyLabel* e = Nueva(etNumero);
    e->resize(40000, 40000);
    e->DibujaTextoRotado(QStringLiteral("0042"), e->CanvasFont, 0, true);
    EXPECT_LT(e->width(), 1000);
    EXPECT_FALSE(e->Picture.isNull());
}

TEST_F(Limites, QRDeDecenasDeMilesDePixeles) {
    QImage destino(3, 3, QImage::Format_RGB32);
    destino.fill(Qt::green);
    const QImage antes = destino;
    const long pico = Pico();
    for (int ancho : {50000, 1000000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(ancho);
        EXPECT_FALSE(GeneraQR(QStringLiteral("SN000001"), destino, ancho));
        EXPECT_EQ(destino, antes);
    }
    EXPECT_LT(Pico() - pico, 100 * 1024);
    // A text no symbol can hold.
    EXPECT_FALSE(GeneraQR(QString(200000, QLatin1Char('7')), destino, 100));
    EXPECT_EQ(destino, antes);
    // Within the bound: 21 modules + border at 230 pixels each.
    ASSERT_TRUE(GeneraQR(QStringLiteral("SN000001"), destino, 5290));
    EXPECT_EQ(destino.size(), QSize(5290, 5290));
}

TEST_F(Limites, EtiquetaDeImagenEnorme) {
    MyLabel* e = Nueva(etImagenVariable);
    e->pBitmap = std::make_unique<QImage>(50, 30, QImage::Format_RGB32);
    e->pBitmap->fill(Qt::red);
    e->resize(30000, 30000);
    const long antes = Pico();
    EXPECT_THROW(e->DibujaImagen(), EOutOfResources);
    EXPECT_TRUE(e->Picture.isNull());
    // The blank placeholder of a resized picture label is not made either.
    e->imagenEnBlanco = true;
    e->DibujaImagenEnBlanco();
    EXPECT_TRUE(e->Picture.isNull());
    EXPECT_LT(Pico() - antes, 100 * 1024);

    e->resize(200, 100);
    e->DibujaImagen();
    EXPECT_EQ(e->Picture.size(), QSize(200, 100));
}

// A barcode stretched over a huge label fails as when the system has no
// memory for the stretched picture.
TEST_F(Limites, CodigoDeBarrasSobreUnaEtiquetaEnorme) {
    MyLabel* e = Nueva(etCode128);
    ASSERT_TRUE(e->pBitmap);
    const QImage previa = e->Picture;
    guion().mostrados.clear();
    e->resize(16000000, 200);
    e->EstiraImagen();
    const auto cajas = guion().DeTipo(DialogoMostrado::Caja);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto, QStringLiteral("StretchBlt falló. Error 8 (0x00000008)"));
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("ERROR"));
    EXPECT_EQ(e->Picture, previa);
}

// zint's bitmap is read only within the bound: a symbol claiming a larger
// bitmap than it has gives no picture (instead of reading past zint's buffer).
TEST_F(Limites, MapaDeZintMayorQueElLimite) {
    ZintWrapper zint;
    ZintOptions o;
    zint.SetOptions(o);
    ASSERT_TRUE(zint.CreateSymbol());
    zint.Encode("123");
    ASSERT_TRUE(zint.Buffer());
    const int ancho = zint.m_sym->bitmap_width, alto = zint.m_sym->bitmap_height;
    zint.m_sym->bitmap_width = 20000;
    zint.m_sym->bitmap_height = 20000;
    std::unique_ptr<QImage> imagen(zint.ToBitmap());
    EXPECT_EQ(imagen, nullptr);
    zint.m_sym->bitmap_width = ancho;
    zint.m_sym->bitmap_height = alto;
    imagen.reset(zint.ToBitmap());
    ASSERT_TRUE(imagen);
    EXPECT_EQ(imagen->size(), QSize(ancho, alto));
}

} // namespace
