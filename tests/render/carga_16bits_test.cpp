// Pictures of 16 bits a sample (scans): decoded to 8 bits a sample, as the
// same picture in 8 bits, a 600-dpi A3 scan within the bound on a picture's
// memory, and a larger one refused for its size.
#include "platform/Excepciones.h"
#include "render/CargaImagen.h"
#include "render/LimiteImagen.h"
#include "support/Muestras16Bits.h"
#include "support/MuestrasImagen.h"
#include "support/ResidenteProceso.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

namespace {

using muestras::Canales;

// A 16-bit sample to the nearest 8-bit value.
int A8Bits(quint16 v) {
    return qRound(v / 257.0);
}

// Pixel (x, y) of the Muestra16 pattern at 8 bits, as `formato` holds it.
QRgb Esperado(int x, int y, Canales canales) {
    const int r = A8Bits(muestras::Muestra16(x, y, 0));
    const bool color = canales == Canales::Rgb || canales == Canales::Rgba;
    const bool alfa = canales == Canales::GrisAlfa || canales == Canales::Rgba;
    return qRgba(r, color ? A8Bits(muestras::Muestra16(x, y, 1)) : r,
                 color ? A8Bits(muestras::Muestra16(x, y, 2)) : r,
                 alfa ? A8Bits(muestras::Muestra16(x, y, 3)) : 255);
}

QImage::Format FormatoOchoBits(Canales canales) {
    switch (canales) {
    case Canales::Gris:
        return QImage::Format_Grayscale8;
    case Canales::Rgb:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_ARGB32;
    }
}

const char* Nombre(Canales canales) {
    switch (canales) {
    case Canales::Gris:
        return "grey";
    case Canales::GrisAlfa:
        return "grey and alpha";
    case Canales::Rgb:
        return "RGB";
    default:
        return "RGBA";
    }
}

class Carga16Bits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Ruta(const QString& nombre) const { return QDir(dir.path()).filePath(nombre); }
    QTemporaryDir dir;
};

// Every layout of a scan, written by Qt and by libpng and libtiff themselves
// (interlaced, in tiles, in planes): the picture comes in 8 bits a sample,
// each pixel as the same picture in 8 bits, also when it is reduced.
TEST_F(Carga16Bits, CadaDisposicionLlegaEnOchoBitsComoSuVersionDeOchoBits) {
    constexpr int ancho = 300, alto = 200;
    enum class Escritor { Qt, Libreria, Entrelazada, Teselas, Planos, TeselasYPlanos };
    struct Caso {
        const char* formato;
        Canales canales;
        Escritor escritor;
    } casos[] = {
        {"png", Canales::Gris, Escritor::Qt},
        {"png", Canales::Rgb, Escritor::Qt},
        {"png", Canales::Rgba, Escritor::Qt},
        {"png", Canales::GrisAlfa, Escritor::Libreria},
        {"png", Canales::Rgba, Escritor::Entrelazada},
        {"png", Canales::Gris, Escritor::Entrelazada},
        {"tiff", Canales::Gris, Escritor::Qt},
        {"tiff", Canales::Rgb, Escritor::Qt},
        {"tiff", Canales::Rgba, Escritor::Qt},
        {"tiff", Canales::Rgb, Escritor::Libreria},
        {"tiff", Canales::Rgba, Escritor::Teselas},
        {"tiff", Canales::Rgb, Escritor::Planos},
        {"tiff", Canales::Rgba, Escritor::TeselasYPlanos},
        {"tiff", Canales::Gris, Escritor::Teselas},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.formato) + " " + Nombre(c.canales) + " written by #" +
                     std::to_string(int(c.escritor)));
        const QString ruta = Ruta(QStringLiteral("escaneo%1.%2").arg(n++).arg(c.formato));
        QString error;
        switch (c.escritor) {
        case Escritor::Qt: {
            QImageWriter w(ruta, c.formato);
            ASSERT_TRUE(w.write(muestras::Imagen16(ancho, alto, c.canales)))
                << w.errorString().toStdString();
            break;
        }
        case Escritor::Libreria:
        case Escritor::Entrelazada:
            if (QByteArray(c.formato) == "png")
                ASSERT_TRUE(muestras::EscribePng16(ruta, ancho, alto, c.canales,
                                                   c.escritor == Escritor::Entrelazada, &error))
                    << error.toStdString();
            else
                ASSERT_TRUE(
                    muestras::EscribeTiff16(ruta, ancho, alto, c.canales, false, false, &error))
                    << error.toStdString();
            break;
        default:
            ASSERT_TRUE(muestras::EscribeTiff16(
                ruta, ancho, alto, c.canales,
                c.escritor == Escritor::Teselas || c.escritor == Escritor::TeselasYPlanos,
                c.escritor == Escritor::Planos || c.escritor == Escritor::TeselasYPlanos, &error))
                << error.toStdString();
            break;
        }

        QImage bitmap;
        const ResultadoCarga r = CargaImagen(ruta, bitmap, kCalidadImpresion);
        ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
        ASSERT_EQ(bitmap.size(), QSize(ancho, alto));
        EXPECT_EQ(bitmap.format(), FormatoOchoBits(c.canales));
        // The same picture in 8 bits, as Qt converts it.
        const QImage ocho =
            muestras::Imagen16(ancho, alto, c.canales).convertToFormat(FormatoOchoBits(c.canales));
        int distintos = 0;
        for (int y = 0; y < alto; ++y)
            for (int x = 0; x < ancho; ++x) {
                const QRgb p = bitmap.pixel(x, y);
                EXPECT_EQ(p, Esperado(x, y, c.canales)) << x << "," << y;
                if (p != ocho.pixel(x, y) && ++distintos < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << p
                                  << " where the 8-bit picture has " << ocho.pixel(x, y);
                if (testing::Test::HasFailure())
                    return;
            }

        // Reduced to be printed smaller: 8 bits, grey still grey.
        QSize propio;
        const ResultadoCarga reducida = CargaImagenReducida(
            ruta, bitmap, kCalidadImpresion, [](QSize) { return QSize(ancho / 2, alto / 2); },
            propio);
        ASSERT_TRUE(reducida.ok) << reducida.mensaje.toStdString();
        EXPECT_EQ(propio, QSize(ancho, alto));
        EXPECT_EQ(bitmap.size(), QSize(ancho / 2, alto / 2));
        EXPECT_EQ(bitmap.depth(), c.canales == Canales::Gris ? 8 : 32);
    }
}

// A 600-dpi A3 scan at 16 bits a sample (7016 × 9921) loads within the bound
// on a picture's memory: its 8-bit picture (278 MB) and a few rows of the
// file are all that is held, never the 557 MB of the 16-bit picture. A
// larger one is refused for its size before any pixel is read, and a broken
// one fails as broken.
TEST_F(Carga16Bits, EscaneoA3A600pppYMasAllaDelLimite) {
    constexpr int ancho = 7016, alto = 9921;
    enum class Tipo { Png, Tiff, PngEnorme, TiffEnorme, PngCortada };
    struct Caso {
        const char* nombre;
        Tipo tipo;
        Canales canales;
    } casos[] = {
        {"A3 RGBA PNG", Tipo::Png, Canales::Rgba},
        {"A3 RGB TIFF", Tipo::Tiff, Canales::Rgb},
        {"A3 grey PNG", Tipo::Png, Canales::Gris},
        {"11586 x 11586 RGBA PNG", Tipo::PngEnorme, Canales::Rgba},
        {"11586 x 11586 RGB TIFF", Tipo::TiffEnorme, Canales::Rgb},
        {"A3 RGBA PNG cut in half", Tipo::PngCortada, Canales::Rgba},
    };
    QString escaneoRgba; // the first case's file, cut by the last one
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const bool tiff = c.tipo == Tipo::Tiff || c.tipo == Tipo::TiffEnorme;
        const QString ruta =
            Ruta(QStringLiteral("escaneo%1.%2").arg(n++).arg(tiff ? "tif" : "png"));
        QString error;
        switch (c.tipo) {
        case Tipo::Png:
            ASSERT_TRUE(muestras::EscribePng16(ruta, ancho, alto, c.canales, false, &error))
                << error.toStdString();
            if (escaneoRgba.isEmpty())
                escaneoRgba = ruta;
            break;
        case Tipo::PngCortada:
            ASSERT_TRUE(QFile::copy(escaneoRgba, ruta));
            ASSERT_TRUE(QFile::resize(ruta, QFileInfo(ruta).size() / 2));
            break;
        case Tipo::Tiff:
            ASSERT_TRUE(muestras::EscribeTiff16(ruta, ancho, alto, c.canales, false, false, &error))
                << error.toStdString();
            break;
        case Tipo::PngEnorme:
        case Tipo::TiffEnorme: {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.tipo == Tipo::PngEnorme ? muestras::Png16Enorme(11586, 11586)
                                              : muestras::Tiff16Enorme(11586, 11586));
            break;
        }
        }

        QImage bitmap(2, 2, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        const QImage antes = bitmap;
        // What an earlier picture left free in the heap goes back to the
        // system, so that the peak counts every page this one takes.
        ::malloc_trim(0);
        ASSERT_TRUE(ReiniciaPicoResidente(::getpid()))
            << "the peak of the resident memory cannot be reset";
        const double residente = ResidenteMb(::getpid());
        QElapsedTimer reloj;
        reloj.start();
        ResultadoCarga r;
        try {
            r = CargaImagen(ruta, bitmap, kCalidadImpresion);
        } catch (const Exception& e) {
            r = ResultadoCarga(false, QString(e.Message)); // TIFF errors come as exceptions
        }
        const double pico = PicoResidenteMb(::getpid()) - residente;
        std::printf("%s: %.0f ms, peak %.1f MiB over %.1f MiB\n", c.nombre, double(reloj.elapsed()),
                    pico, residente);

        if (c.tipo == Tipo::PngEnorme || c.tipo == Tipo::TiffEnorme) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.mensaje, QStringLiteral("The picture is 11586 × 11586 pixels (512.1 MiB in "
                                                "memory); a picture may take at most 512 MiB."));
            EXPECT_EQ(r.mensaje, MotivoImagenEnorme(11586, 11586));
            EXPECT_EQ(bitmap, antes);
            EXPECT_LT(pico, 16) << "MiB taken to refuse it";
            continue;
        }
        if (c.tipo == Tipo::PngCortada) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.mensaje, QStringLiteral("Unable to read image data"));
            EXPECT_EQ(bitmap, antes);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
        ASSERT_EQ(bitmap.size(), QSize(ancho, alto));
        EXPECT_EQ(bitmap.format(), FormatoOchoBits(c.canales));
        for (const QPoint p :
             {QPoint(0, 0), QPoint(ancho - 1, 0), QPoint(0, alto - 1), QPoint(ancho - 1, alto - 1),
              QPoint(ancho / 2, alto / 2), QPoint(1234, 8765), QPoint(6001, 333), QPoint(77, 5000)})
            EXPECT_EQ(bitmap.pixel(p), Esperado(p.x(), p.y(), c.canales)) << p.x() << "," << p.y();
        // The 8-bit picture and a few rows besides: far from the 16-bit
        // picture's size, and within the bound.
        const double ochoBits = double(bitmap.sizeInBytes()) / (1024 * 1024);
        EXPECT_LT(pico, ochoBits + 32) << "MiB taken while decoding";
        EXPECT_LT(pico, double(kBytesMaximosImagen) / (1024 * 1024));
        bitmap = QImage();
    }
}

} // namespace
