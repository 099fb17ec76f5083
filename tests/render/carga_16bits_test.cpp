// Pictures of 16 bits a sample (scans): decoded to 8 bits a sample, as the
// same picture in 8 bits, a 600-dpi A3 scan within the bound on a picture's
// memory, and a larger one refused for its size.
#include "platform/Excepciones.h"
#include "render/CargaImagen.h"
#include "render/LimiteImagen.h"
#include "support/Muestras16Bits.h"
#include "support/MuestrasImagen.h"
#include "support/ResidenteProceso.h"
#include "support/Sanitizadores.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

namespace {

using muestras::Canales;
using muestras::OpcionesTiff;
using muestras::Patron;

// TIFF compressions, as libtiff numbers them.
constexpr int kSinCompresion = 1, kLzw = 5, kDeflate = 8, kPackBits = 32773;

// A 16-bit sample to the nearest 8-bit value.
int A8Bits(quint16 v) {
    return qRound(v / 257.0);
}

// Pixel (x, y) of the Muestra16 pattern at 8 bits, as `formato` holds it.
QRgb Esperado(int x, int y, Canales canales, Patron patron = Patron::Suave) {
    const int r = A8Bits(muestras::Muestra16(patron, x, y, 0));
    const bool color = canales == Canales::Rgb || canales == Canales::Rgba;
    const bool alfa = canales == Canales::GrisAlfa || canales == Canales::Rgba;
    return qRgba(r, color ? A8Bits(muestras::Muestra16(patron, x, y, 1)) : r,
                 color ? A8Bits(muestras::Muestra16(patron, x, y, 2)) : r,
                 alfa ? A8Bits(muestras::Muestra16(patron, x, y, 3)) : 255);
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
// (interlaced, in tiles, in planes, in every compression of scans, in either
// byte order, in strips and tiles of a few KB or of MB), and every kind of
// 16-bit sample (grey with alpha, grey with 0 for white, signed): the
// picture comes in 8 bits a sample, each pixel as the same picture in 8
// bits, also when it is reduced. A TIFF with 0 for white shows its samples
// the other way round (0 white), a grey one with alpha keeps its alpha, and
// signed samples count from their lowest value (−32768 black, 32767 white),
// as the files here hold the samples of the same picture in each of these
// ways.
TEST_F(Carga16Bits, CadaDisposicionLlegaEnOchoBitsComoSuVersionDeOchoBits) {
    enum class Escritor {
        Qt,
        Libreria,
        Entrelazada,
        Teselas,
        Planos,
        TeselasYPlanos,
        Tiff,       // libtiff, as `opciones` say
        Lzw,        // EscribeTiff16Lzw, one strip
        LzwAntiguo, // the same in the LZW of the first TIFF writers
    };
    // Large enough that each strip or tile of noise takes MB.
    constexpr QSize kGrande(1000, 900);
    struct Caso {
        const char* formato;
        Canales canales;
        Escritor escritor;
        OpcionesTiff opciones = {};
        QSize tam = QSize(300, 200);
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
        // Kinds of samples.
        {"tiff", Canales::GrisAlfa, Escritor::Tiff},
        {"tiff", Canales::GrisAlfa, Escritor::Tiff, {.planos = true}},
        {"tiff", Canales::Gris, Escritor::Tiff, {.blancoEsCero = true}},
        {"tiff", Canales::GrisAlfa, Escritor::Tiff, {.compresion = kLzw, .blancoEsCero = true}},
        {"tiff", Canales::Gris, Escritor::Tiff, {.conSigno = true}},
        {"tiff", Canales::Rgba, Escritor::Tiff, {.conSigno = true, .granFinal = true}},
        // Strips and tiles of MB, in each compression.
        {"tiff",
         Canales::Rgb,
         Escritor::Tiff,
         {.patron = Patron::Ruido, .compresion = kLzw, .filasTira = kGrande.height()},
         kGrande},
        {"tiff",
         Canales::Gris,
         Escritor::Tiff,
         {.patron = Patron::Ruido,
          .compresion = kLzw,
          .predictor = false,
          .filasTira = kGrande.height(),
          .granFinal = true},
         kGrande},
        {"tiff",
         Canales::Rgba,
         Escritor::Tiff,
         {.patron = Patron::Ruido, .filasTira = kGrande.height(), .granFinal = true},
         kGrande},
        {"tiff",
         Canales::GrisAlfa,
         Escritor::Tiff,
         {.patron = Patron::Ruido, .compresion = kPackBits, .filasTira = 400},
         kGrande},
        {"tiff",
         Canales::Gris,
         Escritor::Tiff,
         {.patron = Patron::Ruido,
          .compresion = kPackBits,
          .filasTira = kGrande.height(),
          .blancoEsCero = true},
         kGrande},
        {"tiff",
         Canales::Rgb,
         Escritor::Tiff,
         {.patron = Patron::Ruido,
          .compresion = kSinCompresion,
          .filasTira = kGrande.height(),
          .planos = true,
          .granFinal = true},
         kGrande},
        {"tiff",
         Canales::Rgba,
         Escritor::Tiff,
         {.patron = Patron::Ruido, .compresion = kLzw, .teselas = true, .lado = 512},
         kGrande},
        {"tiff",
         Canales::GrisAlfa,
         Escritor::Tiff,
         {.patron = Patron::Ruido, .teselas = true, .lado = 768, .planos = true, .conSigno = true},
         kGrande},
        {"tiff", Canales::Rgb, Escritor::Lzw, {}, kGrande},
        {"tiff", Canales::Gris, Escritor::LzwAntiguo, {}, kGrande},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.formato) + " " + Nombre(c.canales) + " written by #" +
                     std::to_string(int(c.escritor)) + " (case " + std::to_string(n) + ")");
        const int ancho = c.tam.width(), alto = c.tam.height();
        const Patron patron = c.escritor == Escritor::Tiff ? c.opciones.patron : Patron::Suave;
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
        case Escritor::Tiff:
            ASSERT_TRUE(muestras::EscribeTiff16(ruta, ancho, alto, c.canales, c.opciones, &error))
                << error.toStdString();
            break;
        case Escritor::Lzw:
        case Escritor::LzwAntiguo:
            ASSERT_TRUE(muestras::EscribeTiff16Lzw(ruta, ancho, alto, c.canales, 0,
                                                   c.escritor == Escritor::LzwAntiguo, &error))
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
        const QImage ocho = muestras::Imagen16(ancho, alto, c.canales, patron)
                                .convertToFormat(FormatoOchoBits(c.canales));
        int distintos = 0;
        for (int y = 0; y < alto; ++y)
            for (int x = 0; x < ancho; ++x) {
                const QRgb p = bitmap.pixel(x, y);
                EXPECT_EQ(p, Esperado(x, y, c.canales, patron)) << x << "," << y;
                if (p != ocho.pixel(x, y) && ++distintos < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << p
                                  << " where the 8-bit picture has " << ocho.pixel(x, y);
                if (testing::Test::HasFailure())
                    return;
            }

        // Reduced to be printed smaller: 8 bits, grey still grey.
        QSize propio;
        const ResultadoCarga reducida = CargaImagenReducida(
            ruta, bitmap, kCalidadImpresion, [&](QSize) { return QSize(ancho / 2, alto / 2); },
            propio);
        ASSERT_TRUE(reducida.ok) << reducida.mensaje.toStdString();
        EXPECT_EQ(propio, QSize(ancho, alto));
        EXPECT_EQ(bitmap.size(), QSize(ancho / 2, alto / 2));
        EXPECT_EQ(bitmap.depth(), c.canales == Canales::Gris ? 8 : 32);
    }
}

// A 600-dpi A3 scan at 16 bits a sample (7016 × 9921) loads within the bound
// on a picture's memory: its 8-bit picture (278 MB) and a few rows of the
// file are all that is held, never the 557 MB of the 16-bit picture, nor,
// for a scan kept in one LZW strip as many scanners write it, the 470 MB of
// that strip (nor the 96 MB of a picture's one tile). A larger one is
// refused for its size before any pixel is read, and a broken one fails as
// broken.
TEST_F(Carga16Bits, EscaneoA3A600pppYMasAllaDelLimite) {
    constexpr QSize kA3(7016, 9921);
    enum class Tipo { Png, Tiff, TiffUnaTira, TiffUnaTesela, PngEnorme, TiffEnorme, PngCortada };
    struct Caso {
        const char* nombre;
        Tipo tipo;
        Canales canales;
        QSize tam = kA3;
    } casos[] = {
        {"A3 RGBA PNG", Tipo::Png, Canales::Rgba},
        {"A3 RGB TIFF", Tipo::Tiff, Canales::Rgb},
        {"A3 grey PNG", Tipo::Png, Canales::Gris},
        {"A3 RGB TIFF in one LZW strip", Tipo::TiffUnaTira, Canales::Rgb},
        {"4000 x 3000 RGB TIFF in one LZW tile", Tipo::TiffUnaTesela, Canales::Rgb,
         QSize(4000, 3000)},
        {"11586 x 11586 RGBA PNG", Tipo::PngEnorme, Canales::Rgba},
        {"11586 x 11586 RGB TIFF", Tipo::TiffEnorme, Canales::Rgb},
        {"A3 RGBA PNG cut in half", Tipo::PngCortada, Canales::Rgba},
    };
    QString escaneoRgba; // the first case's file, cut by the last one
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const int ancho = c.tam.width(), alto = c.tam.height();
        const bool tiff =
            c.tipo != Tipo::Png && c.tipo != Tipo::PngEnorme && c.tipo != Tipo::PngCortada;
        const QString ruta =
            Ruta(QStringLiteral("escaneo%1.%2").arg(n++).arg(tiff ? "tif" : "png"));
        // Each file goes once read: a few of them take hundreds of MB.
        const auto borra = qScopeGuard([&] {
            if (ruta != escaneoRgba)
                QFile::remove(ruta);
        });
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
        case Tipo::TiffUnaTira:
        case Tipo::TiffUnaTesela:
            ASSERT_TRUE(muestras::EscribeTiff16Lzw(ruta, ancho, alto, c.canales,
                                                   c.tipo == Tipo::TiffUnaTesela ? ancho : 0, false,
                                                   &error))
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
              QPoint(ancho / 2, alto / 2), QPoint(1234, 8765 % alto), QPoint(6001 % ancho, 333),
              QPoint(77, 5000 % alto)})
            EXPECT_EQ(bitmap.pixel(p), Esperado(p.x(), p.y(), c.canales)) << p.x() << "," << p.y();
        // The 8-bit picture and a few rows besides: far from the 16-bit
        // picture's size, and within the bound. Under AddressSanitizer the
        // picture's shadow (an eighth of it) is resident too.
        const double ochoBits = double(bitmap.sizeInBytes()) / (1024 * 1024);
        const double sombra = kConSanitizadores ? ochoBits / 8 : 0;
        EXPECT_LT(pico, ochoBits + sombra + 32) << "MiB taken while decoding";
        EXPECT_LT(pico, double(kBytesMaximosImagen) / (1024 * 1024));
        bitmap = QImage();
    }
}

// The place of value of the entry of `etiqueta` in the first directory of the
// little-endian TIFF `datos`, or -1.
qsizetype LugarDeEtiqueta(const QByteArray& datos, quint16 etiqueta) {
    const auto* b = reinterpret_cast<const uchar*>(datos.constData());
    const quint32 directorio = qFromLittleEndian<quint32>(b + 4);
    const quint16 entradas = qFromLittleEndian<quint16>(b + directorio);
    for (quint16 i = 0; i < entradas; ++i) {
        const qsizetype lugar = qsizetype(directorio) + 2 + 12 * i;
        if (qFromLittleEndian<quint16>(b + lugar) == etiqueta)
            return lugar + 8;
    }
    return -1;
}

// A strip of MB decoded a few rows at a time that ends before its rows, is
// broken in its middle or lies past the end of the file fails as broken,
// as libtiff's reading of a small one does, and leaves the bitmap as it was.
TEST_F(Carga16Bits, TiraGrandeRotaFallaComoRota) {
    constexpr int ancho = 1000, alto = 900;
    enum class Dano { Cortada, Basura, FueraDelArchivo };
    struct Caso {
        const char* nombre;
        int compresion;
        Dano dano;
    } casos[] = {
        {"LZW cut short", kLzw, Dano::Cortada},
        {"deflate cut short", kDeflate, Dano::Cortada},
        {"PackBits cut short", kPackBits, Dano::Cortada},
        {"LZW with bytes of 0xFF in its middle", kLzw, Dano::Basura},
        {"deflate with bytes of 0xFF in its middle", kDeflate, Dano::Basura},
        {"LZW past the end of the file", kLzw, Dano::FueraDelArchivo},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = Ruta(QStringLiteral("rota%1.tif").arg(n++));
        QString error;
        ASSERT_TRUE(muestras::EscribeTiff16(
            ruta, ancho, alto, Canales::Rgb,
            {.patron = Patron::Ruido, .compresion = c.compresion, .filasTira = alto}, &error))
            << error.toStdString();
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray datos = f.readAll();
        const qsizetype lugarInicio = LugarDeEtiqueta(datos, 273); // StripOffsets
        const qsizetype lugarBytes = LugarDeEtiqueta(datos, 279);  // StripByteCounts
        ASSERT_GE(lugarInicio, 0);
        ASSERT_GE(lugarBytes, 0);
        const auto* b = reinterpret_cast<const uchar*>(datos.constData());
        const quint32 inicio = qFromLittleEndian<quint32>(b + lugarInicio);
        const quint32 bytes = qFromLittleEndian<quint32>(b + lugarBytes);
        ASSERT_GT(bytes, 1024u * 1024u) << "a strip of MB";
        switch (c.dano) {
        case Dano::Cortada:
            qToLittleEndian<quint32>(bytes / 2, datos.data() + lugarBytes);
            break;
        case Dano::Basura:
            datos.replace(inicio + bytes / 2, 65536, QByteArray(65536, '\xFF'));
            break;
        case Dano::FueraDelArchivo:
            qToLittleEndian<quint32>(quint32(datos.size()) + 4096, datos.data() + lugarInicio);
            break;
        }
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(datos), datos.size());
        f.close();

        QImage bitmap(2, 2, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        const QImage antes = bitmap;
        ResultadoCarga r;
        try {
            r = CargaImagen(ruta, bitmap, kCalidadImpresion);
        } catch (const Exception& e) {
            r = ResultadoCarga(false, QString(e.Message)); // TIFF errors come as exceptions
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.mensaje, QStringLiteral("Unable to read image data"));
        EXPECT_EQ(bitmap, antes);
    }
}

// Samples past the colour and its alpha are not drawn. A TIFF that keeps
// them in planes of their own (each would be read through on its own, up to
// 65535 of them) is refused as a picture the program does not read, before
// any plane is read. Kept together with the drawn ones, a few are read along
// (the alpha is the first past the colour) and more are refused.
TEST_F(Carga16Bits, MuestrasQueNoSeDibujan) {
    constexpr int ancho = 40, alto = 30;
    struct Caso {
        const char* nombre;
        Canales canales;
        OpcionesTiff opciones;
        bool leida;
    } casos[] = {
        {"RGB, alpha and one more, in planes", Canales::Rgba, {.planos = true, .extras = 1}, false},
        {"grey, alpha and two more, in planes",
         Canales::GrisAlfa,
         {.compresion = kLzw, .teselas = true, .planos = true, .extras = 2},
         false},
        {"grey and 65534 more, in planes",
         Canales::Gris,
         {.compresion = kSinCompresion, .planos = true, .extras = 65534},
         false},
        {"grey and 8 more, together", Canales::Gris, {.extras = 8}, false},
        {"RGB, alpha and two more, together", Canales::Rgba, {.extras = 2}, true},
        {"grey, alpha and six more, together", Canales::GrisAlfa, {.extras = 6}, true},
        {"RGB and alpha in planes", Canales::Rgba, {.planos = true}, true},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = Ruta(QStringLiteral("muestras%1.tif").arg(n++));
        QString error;
        ASSERT_TRUE(muestras::EscribeTiff16(ruta, ancho, alto, c.canales, c.opciones, &error))
            << error.toStdString();
        QImage bitmap(2, 2, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        const QImage antes = bitmap;
        ResultadoCarga r;
        try {
            r = CargaImagen(ruta, bitmap, kCalidadImpresion);
        } catch (const Exception& e) {
            r = ResultadoCarga(false, QString(e.Message)); // TIFF errors come as exceptions
        }
        if (!c.leida) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.mensaje, QStringLiteral("Unsupported image format"));
            EXPECT_EQ(bitmap, antes);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
        ASSERT_EQ(bitmap.size(), QSize(ancho, alto));
        EXPECT_EQ(bitmap.format(), FormatoOchoBits(c.canales));
        for (int y = 0; y < alto; ++y)
            for (int x = 0; x < ancho; ++x)
                ASSERT_EQ(bitmap.pixel(x, y), Esperado(x, y, c.canales)) << x << "," << y;
    }
}

} // namespace
