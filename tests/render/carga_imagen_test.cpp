// Loading pictures: early results, every decoder, PDF pages and their
// messages, and the busy state around the decoding.
#include "render/CargaImagen.h"
#include "support/MuestrasImagen.h"

#include "platform/Excepciones.h"
#include "support/DialogosGuionados.h"
#include "support/VentanaPrueba.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------
// Files made by the tests

using muestras::Bytes;
using muestras::Emf;

constexpr quint32 kRojoGdi = 0x000000FF; // COLORREF: red in the low byte

// A placeable WMF: frame (l, t, r, b) at `pulgada` units per inch, the window
// at `origen` with extent r − l by b − t, and one rectangle filled red (no outline).
QByteArray Wmf(qint16 l, qint16 t, qint16 r, qint16 b, quint16 pulgada, QPoint origen, QRect rojo) {
    Bytes regs;
    auto reg = [&](quint16 funcion, const Bytes& params) {
        regs.u32(3 + quint32(params.b.size()) / 2).u16(funcion);
        regs.b.append(params.b);
    };
    // Parameters are written last first: y before x here, and height before width in the extent,
    // so the window origin is `origen` and its extent is the frame size.
    reg(0x020B, Bytes().i16(qint16(origen.y())).i16(qint16(origen.x()))); // SETWINDOWORG
    reg(0x020C, Bytes().i16(qint16(b - t)).i16(qint16(r - l)));           // SETWINDOWEXT
    reg(0x02FC, Bytes().u16(0).u32(kRojoGdi).u16(0));                     // solid red brush
    reg(0x012D, Bytes().u16(0));                                          // SELECTOBJECT
    reg(0x02FA, Bytes().u16(5).i16(0).i16(0).u32(0));                     // null pen
    reg(0x012D, Bytes().u16(1));
    // QRect's right() and bottom() are inclusive, so 1 is added to give the exclusive edge:
    // QRect(0, 0, 100, 100) is written as left 0, top 0, right 100, bottom 100, in the order
    // bottom, right, top, left.
    reg(0x041B, Bytes()
                    .i16(qint16(rojo.bottom() + 1))
                    .i16(qint16(rojo.right() + 1))
                    .i16(qint16(rojo.top()))
                    .i16(qint16(rojo.left()))); // RECTANGLE
    reg(0x0000, Bytes());                       // EOF
    Bytes cab;
    // Standard header: the total size is 9 words of header (18 bytes) plus the records, then 2
    // objects (the brush and the pen) and 8 as the largest record. The pen record is 3 + 10/2 = 8
    // words and the brush record is 3 + 8/2 = 7.
    cab.u16(1).u16(9).u16(0x0300).u32(9 + quint32(regs.b.size()) / 2).u16(2).u32(8).u16(0);
    Bytes colocable;
    // Placeable header of 20 bytes: key, handle, frame, units per inch and reserved. With the
    // checksum it makes the 22 bytes that the test without this header strips off.
    colocable.u32(0x9AC6CDD7).u16(0).i16(l).i16(t).i16(r).i16(b).u16(pulgada).u32(0);
    // The checksum is the XOR of the ten little-endian 16-bit words written so far. It is appended
    // last so that it covers none of itself.
    quint16 suma = 0;
    for (int i = 0; i < colocable.b.size(); i += 2)
        suma ^= qFromLittleEndian<quint16>(colocable.b.constData() + i);
    colocable.u16(suma);
    return colocable.b + cab.b + regs.b;
}

// A 1 × 1 GIF whose one pixel is red (Qt writes no GIF).
const QByteArray kGifRojo("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          35);

// 40 × 30: red on the left half, blue on the right.
QImage Muestra() {
    // Columns 0 to 19 are red and 20 to 39 are blue. The tests sample x = 5 and x = 35 at
    // mid-height, well away from the seam that JPEG blurs.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter(&img).fillRect(0, 0, 20, 30, Qt::red);
    return img;
}

// Colours within a small distance (lossy JPEG).
bool Cerca(QRgb a, QRgb b, int tolerancia = 40) {
    // Each channel is compared on its own. With a tolerance of 0 this is an exact match on RGB,
    // and alpha is ignored.
    return std::abs(qRed(a) - qRed(b)) <= tolerancia &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerancia &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerancia;
}

// A PDF page of `puntos` points with a black square of 100 points at (100, 100).
bool EscribePdf(const QString& ruta, QSizeF puntos) {
    QPdfWriter pdf(ruta);
    // At 72 dpi one painter unit is one point, and with zero margins (100, 100) is measured from
    // the page corner. The pixel checks in the PDF tests depend on this.
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(puntos, QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    p.fillRect(QRectF(100, 100, 100, 100), Qt::black);
    p.end();
    pdf.newPage(); // a second page that is never read
    return true;
}

// A hand-written PDF document (the reader repairs the missing cross-reference table).
QByteArray PdfMinimo(const QByteArray& paginas, const QByteArray& otros) {
    // `paginas` goes inside the Pages dictionary and `otros` holds extra objects placed before the
    // trailer. No object 3 or later exists unless `otros` supplies it.
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages " +
           paginas + " >> endobj\n" + otros + "trailer << /Root 1 0 R >>\n%%EOF\n";
}

// ---------------------------------------------------------------------------
// Fixtures

// No main window; dialogs answered by script.
class CargaImagenPrueba : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test before any case runs if no temporary directory could be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Ruta(const QString& nombre) const { return QDir(dir.path()).filePath(nombre); }
    // Returns the path even when opening fails; the EXPECT records that failure, and the decoder
    // then sees a missing or empty file.
    QString Escribe(const QString& nombre, const QByteArray& datos) const {
        QFile f(Ruta(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return f.fileName();
    }
    // Writes the 40 × 30 red-and-blue sample in the given Qt format under `nombre` and returns its
    // full path.
    QString Guarda(const QString& nombre, const char* formato) const {
        QImageWriter w(Ruta(nombre), formato);
        EXPECT_TRUE(w.write(Muestra())) << w.errorString().toStdString();
        return Ruta(nombre);
    }
    // Collects the texts of the message boxes the script answered. On the way it checks that every
    // one had an empty title, only an OK button and no icon, so a box with any other form fails
    // the test.
    QStringList MensajesMostrados() const {
        QStringList t;
        for (const auto& d : guion->DeTipo(DialogoMostrado::Caja)) {
            EXPECT_EQ(d.titulo, QString());
            EXPECT_EQ(d.botones, plataforma::Botones::OK);
            EXPECT_EQ(d.icono, plataforma::Icono::Ninguno);
            t << d.texto;
        }
        return t;
    }

    QTemporaryDir dir;
    // Scripted dialogs are installed for as long as the fixture lives. `guion` is declared after
    // `dialogos` so that it is initialised from an object that already exists.
    DialogosInstalados dialogos;
    DialogosGuionados* guion = &dialogos.guion();
};

// ---------------------------------------------------------------------------
// Early results

TEST(EsFormatoImagen, OnceExtensionesSinImportarMayusculas) {
    // The eleven supported extensions, including the leading dot, and mixed-case spellings of
    // three of them.
    for (const char* e : {".png", ".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".wmf", ".emf", ".gif",
                          ".pdf", ".xps", ".PNG", ".Jpeg", ".XPS"})
        EXPECT_TRUE(EsFormatoImagen(QString::fromLatin1(e))) << e;
    // Rejected: empty, a dot alone, a name without a dot, unknown formats, and strings that are
    // only near a supported extension (longer or shorter).
    for (const char* e : {"", ".", "png", ".txt", ".svg", ".webp", ".pngx", ".jp", ".fmc"})
        EXPECT_FALSE(EsFormatoImagen(QString::fromLatin1(e))) << e;
}

TEST_F(CargaImagenPrueba, ResultadosTempranosNoTocanElBitmap) {
    Escribe(QStringLiteral("x.txt"), "hello");
    Escribe(QStringLiteral("sinpunto"), "hello");
    // A directory named like a PNG exists but is not a file, so it is reported just as a missing
    // file is.
    QDir(dir.path()).mkdir(QStringLiteral("carpeta.png"));
    const QString falta = Ruta(QStringLiteral("falta.png"));
    struct Caso {
        QString ruta;
        QString mensaje;
    } casos[] = {
        {QString(), QStringLiteral("No filename")},
        {falta, QStringLiteral("!FileExists(") + falta + QStringLiteral(")")},
        {Ruta(QStringLiteral("carpeta.png")), QStringLiteral("!FileExists(") +
                                                  Ruta(QStringLiteral("carpeta.png")) +
                                                  QStringLiteral(")")},
        {Ruta(QStringLiteral("x.txt")), QStringLiteral("Image type not supported")},
        {Ruta(QStringLiteral("sinpunto")), QStringLiteral("Image type not supported")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        // The bitmap is filled and copied beforehand so that any write on an early failure would
        // show as a difference.
        QImage bitmap(3, 2, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        const QImage antes = bitmap;
        const ResultadoCarga r = CargaImagen(c.ruta, bitmap, kCalidadPantalla);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.mensaje, c.mensaje);
        EXPECT_EQ(bitmap, antes);
    }
    // Early results report only through the returned message, never through a dialog.
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(CargaImagenPrueba, CargaPngTieneSusPropiosTextos) {
    QImage bitmap;
    ResultadoCarga r = CargaPNG(QString(), bitmap);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensaje, QStringLiteral("No fileName")); // capital N, unlike CargaImagen
    const QString falta = Ruta(QStringLiteral("no.png"));
    r = CargaPNG(falta, bitmap);
    EXPECT_EQ(r.mensaje, QStringLiteral("!FileExists(%1)").arg(falta));
    // Unlike the cases above, this call succeeds and fills the bitmap with the 40 × 30 sample.
    r = CargaPNG(Guarda(QStringLiteral("a.png"), "png"), bitmap);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(bitmap.size(), QSize(40, 30));
}

// ---------------------------------------------------------------------------
// Raster decoders

TEST_F(CargaImagenPrueba, FormatosDeMapaDeBits) {
    struct Caso {
        QString ruta;
        bool exacto; // lossless
    } casos[] = {
        {Guarda(QStringLiteral("a.png"), "png"), true},
        {Guarda(QStringLiteral("a.bmp"), "bmp"), true},
        {Guarda(QStringLiteral("a.tif"), "tiff"), true},
        {Guarda(QStringLiteral("a.tiff"), "tiff"), true},
        {Guarda(QStringLiteral("a.jpg"), "jpeg"), false},
        {Guarda(QStringLiteral("a.jpeg"), "jpeg"), false},
        // The extension is compared in lower case.
        {Guarda(QStringLiteral("PHOTO.JPG"), "jpeg"), false},
        {Guarda(QStringLiteral("B.PnG"), "png"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        QImage bitmap;
        const ResultadoCarga r = CargaImagen(c.ruta, bitmap, kCalidadPantalla);
        ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
        EXPECT_TRUE(r.mensaje.isEmpty());
        ASSERT_EQ(bitmap.size(), QSize(40, 30));
        // Lossless formats must give back exactly red and blue. JPEG may drift by up to 40 per
        // channel.
        const int tol = c.exacto ? 0 : 40;
        EXPECT_TRUE(Cerca(bitmap.pixel(5, 15), qRgb(255, 0, 0), tol));
        EXPECT_TRUE(Cerca(bitmap.pixel(35, 15), qRgb(0, 0, 255), tol));
    }
}

TEST_F(CargaImagenPrueba, GifHechoAMano) {
    QImage bitmap;
    // Quality 0 is passed, and for a raster file it makes no difference to the result.
    const ResultadoCarga r = CargaImagen(Escribe(QStringLiteral("a.gif"), kGifRojo), bitmap, 0);
    ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
    ASSERT_EQ(bitmap.size(), QSize(1, 1));
    // Only the RGB channels are compared, so any alpha the GIF decoder gives the pixel does not
    // count.
    EXPECT_EQ(qRgb(qRed(bitmap.pixel(0, 0)), qGreen(bitmap.pixel(0, 0)), qBlue(bitmap.pixel(0, 0))),
              qRgb(255, 0, 0));
}

// The decoder follows the extension for GIF, JPEG and PNG; bitmaps and TIFF
// are decoded by their contents.
TEST_F(CargaImagenPrueba, DecodificadorSegunLaExtension) {
    // The same PNG bytes are given a JPEG name and a BMP name.
    QFile::copy(Guarda(QStringLiteral("a.png"), "png"), Ruta(QStringLiteral("png.jpg")));
    QFile::copy(Ruta(QStringLiteral("a.png")), Ruta(QStringLiteral("png.bmp")));
    QImage bitmap;
    // The .jpg name selects the JPEG decoder, which rejects PNG data and returns a non-empty
    // reason.
    ResultadoCarga r = CargaImagen(Ruta(QStringLiteral("png.jpg")), bitmap, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.mensaje.isEmpty());
    // For .bmp the contents decide, so the PNG inside is decoded at its full size.
    r = CargaImagen(Ruta(QStringLiteral("png.bmp")), bitmap, 0);
    EXPECT_TRUE(r.ok) << r.mensaje.toStdString();
    EXPECT_EQ(bitmap.size(), QSize(40, 30));
}

TEST_F(CargaImagenPrueba, ErroresDeDecodificacionDanOkFalsoConMotivo) {
    QFile f(Guarda(QStringLiteral("entera.png"), "png"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray png = f.readAll();
    // Truncated, empty and garbage contents for each decoder that reports failure through the
    // result. TIFF and XPS are left out because they throw instead.
    const QString casos[] = {
        Escribe(QStringLiteral("cortada.png"), png.left(png.size() / 2)),
        Escribe(QStringLiteral("vacia.png"), QByteArray()),
        Escribe(QStringLiteral("basura.gif"), QByteArray(100, 'x')),
        Escribe(QStringLiteral("basura.jpg"), QByteArray(100, 'x')),
        Escribe(QStringLiteral("basura.bmp"), "BM" + QByteArray(100, 'x')),
        Escribe(QStringLiteral("basura.wmf"), QByteArray(100, 'x')),
        Escribe(QStringLiteral("basura.emf"), QByteArray(100, 'x')),
        Escribe(QStringLiteral("cero.bmp"), QByteArray()),
    };
    for (const auto& ruta : casos) {
        SCOPED_TRACE(ruta.toStdString());
        QImage bitmap(2, 2, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        const QImage antes = bitmap;
        const ResultadoCarga r = CargaImagen(ruta, bitmap, 0);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.mensaje.isEmpty());
        // A failed decode leaves the caller's bitmap exactly as it was.
        EXPECT_EQ(bitmap, antes);
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(CargaImagenPrueba, ErrorDeTiffPasaComoExcepcion) {
    for (const char* nombre : {"mala.tif", "mala.TIFF"}) {
        // The content starts like a little-endian TIFF and is filler after that. Both the short
        // and the long extension, in either case, reach the TIFF decoder, which throws.
        const QString ruta = Escribe(QString::fromLatin1(nombre), "II*\0" + QByteArray(60, '\x7f'));
        QImage bitmap;
        try {
            // The return value is ignored; only the throw is expected, and reaching the next line
            // is a failure.
            CargaImagen(ruta, bitmap, 0);
            ADD_FAILURE() << "no exception for " << nombre;
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message.isEmpty());
        }
    }
}

TEST_F(CargaImagenPrueba, XpsLanzaImageFormatException) {
    // Any .xps file is refused, whatever it contains.
    const QString ruta = Escribe(QStringLiteral("x.xps"), "PK\x03\x04");
    QImage bitmap;
    try {
        CargaImagen(ruta, bitmap, 0);
        ADD_FAILURE() << "no exception";
    } catch (const ImageFormatException& e) {
        // The overridden what() gives a fixed text, while the message passed in is kept in the
        // runtime_error base.
        EXPECT_STREQ(e.what(), "Image Format Exception");
        // The message stays in the base class.
        EXPECT_STREQ(e.std::runtime_error::what(), "Unsupported image file format.");
    }
    // Even when constructed with any other text and reached through a std::exception reference,
    // what() still gives the fixed text.
    const ImageFormatException otra("anything");
    const std::exception& base = otra;
    EXPECT_STREQ(base.what(), "Image Format Exception");
}

// ---------------------------------------------------------------------------
// Metafiles

TEST_F(CargaImagenPrueba, MetarchivosAlTamanoDeSuMarcoSobreBlanco) {
    // Every case expects a 200 × 100 white bitmap whose left half is red. For b.wmf the twip frame
    // of 3000 × 1500 is 3000 / 1440 × 96 = 200 by 1500 / 1440 × 96 = 100 pixels, and the red x
    // range from 1000 to 2500 is the left half of the frame from 1000 to 4000.
    struct Caso {
        const char* nombre;
        QByteArray datos;
    } casos[] = {
        // 96 units per inch: one unit is one pixel.
        {"a.wmf", Wmf(0, 0, 200, 100, 96, {0, 0}, QRect(0, 0, 100, 100))},
        // Twips, and a frame that does not start at 0.
        {"b.wmf", Wmf(1000, 500, 4000, 2000, 1440, {1000, 500}, QRect(1000, 500, 1500, 1500))},
        {"c.WMF", Wmf(0, 0, 200, 100, 96, {0, 0}, QRect(0, 0, 100, 100))},
        {"a.emf", Emf(200, 100, QRect(0, 0, 100, 100))},
        {"b.EMF", Emf(200, 100, QRect(0, 0, 100, 100))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QImage bitmap;
        const ResultadoCarga r =
            CargaImagen(Escribe(QString::fromLatin1(c.nombre), c.datos), bitmap, 0);
        ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
        ASSERT_EQ(bitmap.size(), QSize(200, 100));
        // The metafile is drawn onto opaque white, so the result has no alpha channel. (125, 50)
        // and (190, 90) are checked to be that white background.
        EXPECT_FALSE(bitmap.hasAlphaChannel());
        EXPECT_EQ(bitmap.pixel(25, 50), qRgb(255, 0, 0));
        EXPECT_EQ(bitmap.pixel(75, 10), qRgb(255, 0, 0));
        EXPECT_EQ(bitmap.pixel(125, 50), qRgb(255, 255, 255));
        EXPECT_EQ(bitmap.pixel(190, 90), qRgb(255, 255, 255));
    }
}

// Without the placeable header the size is libwmf's estimate of the drawing.
TEST_F(CargaImagenPrueba, WmfSinCabeceraColocable) {
    // Dropping the first 22 bytes removes the placeable header and its checksum, leaving the
    // standard header and the records.
    const QByteArray wmf = Wmf(0, 0, 200, 100, 96, {0, 0}, QRect(0, 0, 100, 100)).mid(22);
    QImage bitmap;
    const ResultadoCarga r = CargaImagen(Escribe(QStringLiteral("plano.wmf"), wmf), bitmap, 0);
    ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
    ASSERT_FALSE(bitmap.isNull());
    // A quarter of the width at half the height lies inside the red left half, whatever size the
    // estimate gives.
    EXPECT_EQ(bitmap.pixel(bitmap.width() / 4, bitmap.height() / 2), qRgb(255, 0, 0));
}

TEST_F(CargaImagenPrueba, MetarchivoDeTamanoCeroDaBitmapVacio) {
    struct Caso {
        const char* nombre;
        QByteArray datos;
    } casos[] = {
        {"cero.wmf", Wmf(0, 0, 0, 100, 96, {0, 0}, QRect(0, 0, 10, 10))},
        {"cero.emf", Emf(0, 0, QRect(0, 0, 10, 10))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QImage bitmap(5, 5, QImage::Format_RGB32);
        const ResultadoCarga r =
            CargaImagen(Escribe(QString::fromLatin1(c.nombre), c.datos), bitmap, 0);
        EXPECT_TRUE(r.ok) << r.mensaje.toStdString();
        EXPECT_TRUE(bitmap.isNull());
    }
}

// ---------------------------------------------------------------------------
// PDF pages

TEST_F(CargaImagenPrueba, PaginaA4APantallaEImpresion) {
    const QString ruta = Ruta(QStringLiteral("a4.pdf"));
    // A4 in points. At 220 dpi, 595 × 220 / 72 = 1818.06 and 842 × 220 / 72 = 2572.8, which round
    // up to 1819 × 2573. At 600 dpi, 4958.33 × 7016.67 rounds up to 4959 × 7017.
    ASSERT_TRUE(EscribePdf(ruta, QSizeF(595, 842)));
    struct Caso {
        int calidad;
        QSize tam;
        double escala; // pixels per point
    } casos[] = {
        {kCalidadPantalla, QSize(1819, 2573), 220.0 / 72},
        {kCalidadImpresion, QSize(4959, 7017), 600.0 / 72},
        {7, QSize(1819, 2573), 220.0 / 72}, // anything but 1 is screen quality
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.calidad);
        QImage bitmap;
        const ResultadoCarga r = CargaImagen(ruta, bitmap, c.calidad);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.mensaje.isEmpty());
        EXPECT_EQ(bitmap.size(), c.tam);
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
        // Opaque white around the square, black inside it.
        EXPECT_EQ(bitmap.pixel(10, 10), qRgba(255, 255, 255, 255));
        EXPECT_EQ(bitmap.pixel(c.tam.width() - 1, c.tam.height() - 1), qRgba(255, 255, 255, 255));
        // 150 points is the centre of the square (100 to 200) and 250 points lies right of it. At
        // screen quality these are pixels 458 and 763.
        const int dentro = int(150 * c.escala), fuera = int(250 * c.escala);
        EXPECT_EQ(bitmap.pixel(dentro, dentro), qRgba(0, 0, 0, 255));
        EXPECT_EQ(bitmap.pixel(fuera, dentro), qRgba(255, 255, 255, 255));
    }
    // A successful page shows no message box.
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(CargaImagenPrueba, TamanoDePaginaRedondeadoHaciaArriba) {
    // 72 points are exactly 220 and 600 pixels: no rounding up of an exact product.
    const QString ruta = Ruta(QStringLiteral("p.pdf"));
    ASSERT_TRUE(EscribePdf(ruta, QSizeF(72, 73)));
    QImage bitmap;
    // CargaPaginaPdf is called directly; it returns only a bool and refills the same bitmap at
    // each quality.
    ASSERT_TRUE(CargaPaginaPdf(bitmap, ruta, kCalidadPantalla));
    EXPECT_EQ(bitmap.size(), QSize(220, 224)); // 73 × 220 / 72 = 223.06
    ASSERT_TRUE(CargaPaginaPdf(bitmap, ruta, kCalidadImpresion));
    EXPECT_EQ(bitmap.size(), QSize(600, 609)); // 73 × 600 / 72 = 608.33
}

TEST_F(CargaImagenPrueba, FallosDePdfMuestranSuMensajeYDejanElBitmap) {
    struct Caso {
        const char* nombre;
        QByteArray datos;
        const char* mensaje;
    } casos[] = {
        {"corrupto.pdf", QByteArray("%PDF-1.4\nnothing here\n") + QByteArray(200, '#'),
         "Error cargando PDF"},
        {"vacio.pdf", QByteArray(), "Error cargando PDF"},
        {"sinpaginas.pdf", PdfMinimo("/Kids [] /Count 0", ""), "Error cargando PDF"},
        // The first page is missing from the file.
        {"sinpagina1.pdf", PdfMinimo("/Kids [9 0 R] /Count 1", ""), "Error cargando página"},
        // (A page too large for its resolution is not a failure: it is
        // rendered at a lower one; see decodificador_test.cpp.)
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The record is cleared for each case, so MensajesMostrados sees only the boxes this case
        // produced.
        guion->mostrados.clear();
        QImage bitmap(4, 4, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        const QImage antes = bitmap;
        const ResultadoCarga r =
            CargaImagen(Escribe(QString::fromLatin1(c.nombre), c.datos), bitmap, kCalidadImpresion);
        EXPECT_FALSE(r.ok);
        // PDF failures are reported in a message box, not in the result text.
        EXPECT_TRUE(r.mensaje.isEmpty());
        // Joining with '|' makes two boxes fail the comparison as well, so exactly one box with
        // this text is expected.
        EXPECT_EQ(MensajesMostrados().join(u'|').toStdString(), c.mensaje);
        EXPECT_EQ(bitmap, antes);
    }
}

TEST_F(CargaImagenPrueba, PdfQueNoSePuedeAbrir) {
    // Removing the permissions does not stop root from reading the file, so the case could not
    // fail to open.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    const QString ruta = Ruta(QStringLiteral("cerrado.pdf"));
    ASSERT_TRUE(EscribePdf(ruta, QSizeF(100, 100)));
    // With no permissions at all, opening fails before any parsing happens. This gives a different
    // text from a corrupt file, and the bitmap stays null.
    QFile::setPermissions(ruta, QFileDevice::Permissions());
    QImage bitmap;
    EXPECT_FALSE(CargaPaginaPdf(bitmap, ruta, 0));
    EXPECT_EQ(MensajesMostrados().join(u'|').toStdString(), "Error: No se pudo abrir el PDF");
    EXPECT_TRUE(bitmap.isNull());
}

// ---------------------------------------------------------------------------
// The busy state with the main window

// Notes the busy state when the PDF loader shows its message.
class DialogosQueObservan : public DialogosGuionados {
public:
    // Samples the cursor, the tabs and the rule timer at the moment the loader shows its box,
    // while it is still busy. It then forwards to the base so that the box is still recorded and
    // answered.
    int CajaMensaje(QWidget* padre, const QString& texto, const QString& titulo,
                    plataforma::Botones botones, plataforma::Icono icono) override {
        cursorOcupado = QGuiApplication::overrideCursor() &&
                        QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        pestanasHabilitadas = FFolimatic->PageControl1->isEnabled();
        reglasActivas = FFolimatic->TimerReglas->isActive();
        return DialogosGuionados::CajaMensaje(padre, texto, titulo, botones, icono);
    }
    // Each default is the opposite of the busy state, so if no box is ever shown, the busy
    // expectations fail.
    bool cursorOcupado = false, pestanasHabilitadas = true, reglasActivas = true;
};

class CargaImagenVentana : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    QString Escribe(const QString& nombre, const QByteArray& datos) const {
        QFile f(QDir(dir.path()).filePath(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return f.fileName();
    }
    // After a load, the tabs are back to the state they had before, the rule timer is running and
    // no override cursor is left.
    void EsperaEstadoRestaurado(bool pestanas) {
        EXPECT_EQ(ventana().PageControl1->isEnabled(), pestanas);
        EXPECT_TRUE(ventana().TimerReglas->isActive());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    QTemporaryDir dir;
};

TEST_F(CargaImagenVentana, OcupadoMientrasDecodificaYRestauradoDespues) {
    auto propios = std::make_unique<DialogosQueObservan>();
    auto* observa = propios.get();
    // The observer stays reachable through `observa` while `instalados` holds it for this test's
    // scope.
    const DialogosInstalados instalados(std::move(propios));
    ventana().TimerReglas->stop(); // enabled afterwards whatever its state before
    QImage bitmap;
    const ResultadoCarga r =
        CargaImagen(Escribe(QStringLiteral("roto.pdf"), "%PDF-1.4 broken"), bitmap, 0);
    EXPECT_FALSE(r.ok);
    // Exactly one box must be shown; otherwise the sampled flags could come from a different
    // moment.
    ASSERT_EQ(observa->mostrados.size(), 1u);
    EXPECT_TRUE(observa->cursorOcupado);
    EXPECT_FALSE(observa->pestanasHabilitadas);
    EXPECT_FALSE(observa->reglasActivas);
    EsperaEstadoRestaurado(true);
}

TEST_F(CargaImagenVentana, EstadoRestauradoTrasUnaExcepcion) {
    const QString xps = Escribe(QStringLiteral("x.xps"), "PK");
    const QString tif = Escribe(QStringLiteral("x.tif"), "II*\0garbage");
    // Both exception paths are run with the tabs enabled and disabled. This checks that the state
    // is restored on unwind and that tabs disabled beforehand are not re-enabled.
    for (bool pestanas : {true, false}) {
        for (const QString& ruta : {xps, tif}) {
            SCOPED_TRACE(ruta.toStdString() + (pestanas ? " enabled" : " disabled"));
            // A print run may have disabled the tabs: they stay so.
            ventana().PageControl1->setEnabled(pestanas);
            QImage bitmap;
            EXPECT_ANY_THROW(CargaImagen(ruta, bitmap, 0));
            EsperaEstadoRestaurado(pestanas);
        }
    }
}

TEST_F(CargaImagenVentana, LaCargaCorrectaTambienRestaura) {
    for (bool pestanas : {true, false}) {
        ventana().PageControl1->setEnabled(pestanas);
        QImage bitmap;
        // A small valid WMF goes through the same busy state, and after success it is undone in
        // the same way.
        const ResultadoCarga r = CargaImagen(
            Escribe(QStringLiteral("a.wmf"), Wmf(0, 0, 20, 10, 96, {0, 0}, QRect(0, 0, 5, 5))),
            bitmap, 0);
        EXPECT_TRUE(r.ok);
        EsperaEstadoRestaurado(pestanas);
    }
}

// The early results do not enter the busy state.
TEST_F(CargaImagenVentana, ResultadosTempranosNoTocanLaVentana) {
    // The timer is stopped first: had the busy state been entered and left, it would be running
    // again afterwards.
    ventana().TimerReglas->stop();
    QImage bitmap;
    EXPECT_FALSE(CargaImagen(QString(), bitmap, 0).ok);
    EXPECT_FALSE(CargaImagen(Escribe(QStringLiteral("x.txt"), "x"), bitmap, 0).ok);
    EXPECT_FALSE(ventana().TimerReglas->isActive());
    EXPECT_TRUE(ventana().PageControl1->isEnabled());
}

} // namespace

// ---------------------------------------------------------------------------
// Pictures made at the size they print at

// Every format is made no larger than asked, never larger than it is, keeps
// its proportions as asked and gives its own size; grey stays grey.
TEST_F(CargaImagenPrueba, ReducidaAlTamanoPedidoYGrisSigueGris) {
    // Each row has one grey level, y × 255 / 299, which runs from 0 on the top row to 255 on the
    // bottom row.
    QImage gris(400, 300, QImage::Format_Grayscale8);
    for (int y = 0; y < 300; ++y)
        std::memset(gris.scanLine(y), y * 255 / 299, 400);
    const QString jpegGris = Ruta(QStringLiteral("gris.jpg"));
    // Saved as a one-channel JPEG, so grey decoding can be checked.
    ASSERT_TRUE(QImageWriter(jpegGris, "jpeg").write(gris));
    struct Caso {
        QString ruta;
        QSize propio;
        QSize pedido;
        QSize esperado;
        bool grisEsperado;
    } casos[] = {
        // Decoded straight at a fraction of its size (and one third: not a power of two).
        {jpegGris, {400, 300}, {100, 75}, {100, 75}, true},
        {jpegGris, {400, 300}, {133, 100}, {133, 100}, true},
        {Guarda(QStringLiteral("color.jpg"), "jpeg"), {40, 30}, {20, 15}, {20, 15}, false},
        {Guarda(QStringLiteral("color.png"), "png"), {40, 30}, {20, 15}, {20, 15}, false},
        {Guarda(QStringLiteral("color.bmp"), "bmp"), {40, 30}, {10, 8}, {10, 8}, false},
        {Guarda(QStringLiteral("color.tif"), "tiff"), {40, 30}, {20, 15}, {20, 15}, false},
        // Never enlarged, on either side.
        {Guarda(QStringLiteral("poco.png"), "png"), {40, 30}, {400, 300}, {40, 30}, false},
        {Guarda(QStringLiteral("ancho.png"), "png"), {40, 30}, {400, 15}, {40, 15}, false},
        // Decoded whole in the decoder, then scaled.
        {Escribe(QStringLiteral("a.pdf"), muestras::Pdf({300, 200})),
         {2500, 1667},
         {250, 167},
         {250, 167},
         false},
        {Escribe(QStringLiteral("m.wmf"), muestras::Wmf(60, 40)),
         {60, 40},
         {30, 20},
         {30, 20},
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        std::vector<QSize> preguntados;
        // Records every native size the loader asks about and answers with the requested size. It
        // must be asked exactly once, with the native size, which also comes back in `propio`.
        const auto maximo = [&](QSize propio) {
            preguntados.push_back(propio);
            return c.pedido;
        };
        QImage bitmap;
        QSize propio;
        const ResultadoCarga r =
            CargaImagenReducida(c.ruta, bitmap, kCalidadImpresion, maximo, propio);
        ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
        EXPECT_EQ(propio, c.propio);
        // Each side is capped on its own: asking 400 × 15 of a 40 × 30 PNG gives 40 × 15, with the
        // width not enlarged and the height reduced.
        EXPECT_EQ(preguntados, std::vector<QSize>{c.propio});
        EXPECT_EQ(bitmap.size(), c.esperado);
        EXPECT_EQ(bitmap.format() == QImage::Format_Grayscale8, c.grisEsperado);
        // After the reduction the top stays near black and the bottom near white, with rows close
        // to each edge sampled.
        if (c.grisEsperado) // the top dark, the bottom light
            EXPECT_LT(qGray(bitmap.pixel(5, 2)), 20);
        if (c.grisEsperado)
            EXPECT_GT(qGray(bitmap.pixel(5, bitmap.height() - 3)), 235);
    }
    // Failures are the loader's own, and leave the bitmap as it was.
    QImage bitmap(2, 2, QImage::Format_RGB32);
    QSize propio;
    // The file is missing, so the size callback is never reached and its answer does not matter.
    const auto maximo = [](QSize) { return QSize(1, 1); };
    const ResultadoCarga r =
        CargaImagenReducida(Ruta(QStringLiteral("falta.png")), bitmap, 1, maximo, propio);
    EXPECT_FALSE(r.ok);
    // The failure is the same early result that CargaImagen gives for a missing file.
    EXPECT_EQ(r.mensaje, QStringLiteral("!FileExists(") + Ruta(QStringLiteral("falta.png")) + ')');
    EXPECT_EQ(bitmap.size(), QSize(2, 2));
}
