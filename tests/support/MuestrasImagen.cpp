/*
 * Builds the sample files in memory: PDFs through QPdfWriter or from hand-written objects, WMF and
 * EMF metafiles record by record through Bytes, and raster pictures through QImageWriter. The
 * malformed variants patch the bytes of a good file. Each oversize sample takes a good file and
 * overwrites its width and height fields at their fixed offsets; for PNG the header chunk's CRC is
 * then recomputed, so the file stays well-formed up to the size. Todas gathers every sample with
 * the extension it is loaded by.
 */
#include "support/MuestrasImagen.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>

namespace muestras {
namespace {

constexpr quint32 kRojoGdi = 0x000000FF; // COLORREF: red in the low byte

// A PDF from its objects (numbered from 1), with a cross-reference table
// whose entries are `offsets` as written (the real ones when empty).
QByteArray PdfDeObjetos(const std::vector<QByteArray>& objetos,
                        const std::vector<QByteArray>& offsets = {}) {
    // The 9-byte header puts object 1 at offset 9, which the table writes as "0000000009". Each
    // entry is 20 bytes, so an override must be 10 characters long, as "-000000010" is.
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> reales;
    for (size_t i = 0; i < objetos.size(); ++i) {
        reales.push_back(pdf.size());
        pdf += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    // startxref must hold the offset of the "xref" keyword, so that offset is taken before the
    // table is appended.
    const qsizetype xref = pdf.size();
    // The table covers objects 0 to n, object 0 being the head of the free list, so three objects
    // give "0 4".
    pdf +=
        "xref\n0 " + QByteArray::number(qulonglong(objetos.size() + 1)) + "\n0000000000 65535 f \n";
    for (size_t i = 0; i < objetos.size(); ++i) {
        const QByteArray offset =
            i < offsets.size() && !offsets[i].isEmpty()
                ? offsets[i]
                : QByteArray::number(qlonglong(reales[i])).rightJustified(10, '0');
        pdf += offset + " 00000 n \n";
    }
    // /Size counts object 0 too, and the trailer names object 1 as the catalogue.
    pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(objetos.size() + 1)) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    return pdf;
}

// Bitwise reflected CRC-32, the check PNG chunks carry, computed without a table since it runs
// over a few bytes.
quint32 Crc32(const QByteArray& datos) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : datos) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

QByteArray Pdf(QSizeF puntos) {
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    {
        // At 72 dpi one device unit is one point, so the square lands at (100, 100) points. The
        // painter and the writer are destroyed at the closing brace, which ends the page and
        // finishes the document into datos before it is returned.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(puntos, QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        p.fillRect(QRectF(100, 100, 100, 100), Qt::black);
    }
    return datos;
}

QByteArray Wmf(int ancho, int alto) {
    Bytes regs;
    // A record's size is in 16-bit words: 3 for the size and function fields plus the parameters,
    // so SETWINDOWORG's 4 bytes make 5.
    auto reg = [&](quint16 funcion, const Bytes& params) {
        regs.u32(3 + quint32(params.b.size()) / 2).u16(funcion);
        regs.b.append(params.b);
    };
    reg(0x020B, Bytes().i16(0).i16(0));                                          // SETWINDOWORG
    // WMF parameters go last first, so the extent is written y then x, and RECTANGLE as bottom,
    // right, top, left: alto, ancho / 2, 0, 0 is the left half.
    reg(0x020C, Bytes().i16(qint16(alto)).i16(qint16(ancho)));                   // SETWINDOWEXT
    reg(0x02FC, Bytes().u16(0).u32(kRojoGdi).u16(0));                            // solid red brush
    // The brush is object 0 and the pen object 1, in order of creation.
    reg(0x012D, Bytes().u16(0));                                                 // SELECTOBJECT
    reg(0x02FA, Bytes().u16(5).i16(0).i16(0).u32(0));                            // null pen
    reg(0x012D, Bytes().u16(1));                                                 // SELECTOBJECT
    reg(0x041B, Bytes().i16(qint16(alto)).i16(qint16(ancho / 2)).i16(0).i16(0)); // RECTANGLE
    reg(0x0000, Bytes());                                                        // EOF
    Bytes cab;
    // The header is 9 words long and gives the file size in words (its own 9 plus the records'), 2
    // objects, and 8 words as the largest record, the pen's 3 + 5.
    cab.u16(1).u16(9).u16(0x0300).u32(9 + quint32(regs.b.size()) / 2).u16(2).u32(8).u16(0);
    Bytes colocable;
    colocable.u32(0x9AC6CDD7)
        .u16(0)
        .i16(0)
        .i16(0)
        .i16(qint16(ancho))
        .i16(qint16(alto))
        .u16(96)
        .u32(0);
    // The checksum is the XOR of the ten 16-bit words written so far.
    quint16 suma = 0;
    for (int i = 0; i < colocable.b.size(); i += 2)
        suma ^= qFromLittleEndian<quint16>(colocable.b.constData() + i);
    colocable.u16(suma);
    return colocable.b + cab.b + regs.b;
}

// The EMF header of 108 bytes for a frame of `ancho` × `alto` pixels at 96
// dpi, with `registros` bytes of records making `n` records in all.
static Bytes CabeceraEmf(int ancho, int alto, quint32 bytesRegistros, quint32 n,
                         quint32 nDescripcion = 0, quint32 offDescripcion = 0) {
    Bytes cab;
    cab.u32(1).u32(108);
    // Bounds are inclusive, hence the − 1. The frame is in hundredths of a millimetre, so 60
    // pixels give qRound(60 × 2540 / 96) = 1588.
    cab.i32(0).i32(0).i32(ancho - 1).i32(alto - 1); // bounds, device pixels
    cab.i32(0).i32(0).i32(qRound(ancho * 2540.0 / 96)).i32(qRound(alto * 2540.0 / 96));
    // The total size counts the header's 108 bytes plus the records, and n counts the header as
    // one record.
    cab.u32(0x464D4520).u32(0x10000).u32(108 + bytesRegistros).u32(n);
    cab.u16(2).u16(0).u32(nDescripcion).u32(offDescripcion).u32(0);
    cab.i32(1920).i32(1080).i32(508).i32(286);        // device in pixels and millimetres
    cab.u32(0).u32(0).u32(0).i32(508000).i32(285750); // pixel format, OpenGL, micrometres
    return cab;
}

QByteArray Emf(int ancho, int alto, QRect rojo) {
    Bytes regs;
    // n starts at 1 to count the header record.
    quint32 n = 1;
    auto reg = [&](quint32 tipo, const Bytes& cuerpo) {
        regs.u32(tipo).u32(8 + quint32(cuerpo.b.size()));
        regs.b.append(cuerpo.b);
        ++n;
    };
    reg(39, Bytes().u32(1).u32(0).u32(kRojoGdi).u32(0)); // CREATEBRUSHINDIRECT
    reg(37, Bytes().u32(1));                             // SELECTOBJECT
    reg(37, Bytes().u32(0x80000008));                    // NULL_PEN
    // QRect's right() and bottom() are inclusive while RECTANGLE's far edges are not, so Emf(60,
    // 40)'s QRect(0, 0, 30, 40) is written as 0, 0, 30, 40.
    reg(43, Bytes()
                .i32(rojo.left())
                .i32(rojo.top())
                .i32(rojo.right() + 1)
                .i32(rojo.bottom() + 1));    // RECTANGLE
    // The EOF body holds no palette entries, their offset 16, and the record's own size, 8 + 12 =
    // 20.
    reg(14, Bytes().u32(0).u32(16).u32(20)); // EOF
    return CabeceraEmf(ancho, alto, quint32(regs.b.size()), n).b + regs.b;
}

QByteArray Emf(int ancho, int alto) {
    return Emf(ancho, alto, QRect(0, 0, ancho / 2, alto));
}

QByteArray Trama(const char* formato) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // The temporary QPainter ends its painting at the end of this statement, before the image is
    // written.
    QPainter(&img).fillRect(0, 0, 20, 30, Qt::red);
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, formato).write(img);
    return datos;
}

QByteArray Trama16(const char* formato) {
    QImage img(40, 30, QImage::Format_RGBA64);
    // The two colours differ in every channel, alpha included, so all four vary at 16 bits.
    img.fill(QColor::fromRgba64(60000, 1000, 30000, 50000));
    QPainter(&img).fillRect(0, 0, 20, 30, QColor::fromRgba64(300, 65000, 7000, 65535));
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, formato).write(img);
    return datos;
}

QByteArray Gif() {
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                      35);
}

QByteArray PdfConXrefNegativa() {
    // Object 1's table entry becomes "-000000010", while objects 2 and 3 keep their real offsets.
    return PdfDeObjetos({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"},
                        {"-000000010"});
}

QByteArray PdfArbolCircular() {
    // Object 2, the root of the page tree, lists itself in /Kids, and no page object exists.
    return PdfDeObjetos(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"});
}

QByteArray WmfBiSize13() {
    Bytes regs;
    auto reg = [&](quint16 funcion, const Bytes& params) {
        regs.u32(3 + quint32(params.b.size()) / 2).u16(funcion);
        regs.b.append(params.b);
    };
    reg(0x020B, Bytes().i16(0).i16(0));     // SETWINDOWORG
    reg(0x020C, Bytes().i16(100).i16(100)); // SETWINDOWEXT
    // STRETCHDIB: raster operation, colour usage, source and destination
    // rectangles, then a bitmap whose header claims to be 13 bytes long.
    Bytes dib;
    // The raster operation and colour usage come first, then eight values last first: a 4 × 4
    // source at (0, 0) and a 100 × 100 destination at (0, 0).
    dib.u32(0x00CC0020).u16(0);
    for (qint16 v : {4, 4, 0, 0, 100, 100, 0, 0})
        dib.i16(v);
    // The fields of a 40-byte bitmap info header for 4 × 4 pixels at 24 bits, with 13 in its size
    // field.
    dib.u32(13).i32(4).i32(4).u16(1).u16(24).u32(0).u32(0).i32(0).i32(0).u32(0).u32(0);
    // 4 rows of 4 × 3 = 12 bytes, already a multiple of 4, make 48 bytes of pixels.
    dib.b.append(QByteArray(48, '\0'));
    reg(0x0F43, dib);
    reg(0x0000, Bytes());
    Bytes cab;
    // Unlike Wmf's header, this one counts no objects and gives 100 words as the largest record.
    cab.u16(1).u16(9).u16(0x0300).u32(9 + quint32(regs.b.size()) / 2).u16(0).u32(100).u16(0);
    Bytes colocable;
    colocable.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(100).i16(100).u16(96).u32(0);
    quint16 suma = 0;
    for (int i = 0; i < colocable.b.size(); i += 2)
        suma ^= qFromLittleEndian<quint16>(colocable.b.constData() + i);
    colocable.u16(suma);
    return colocable.b + cab.b + regs.b;
}

QByteArray EmfDescripcionAlFinal() {
    Bytes fin;
    fin.u32(14).u32(20).u32(0).u32(16).u32(20); // EOF
    // The file is 108 + 20 = 128 bytes, so the description starts at byte 127, and its 16 UTF-16
    // characters (32 bytes) run 31 bytes past the end.
    const quint32 total = 108 + quint32(fin.b.size());
    // 16 characters of description said to start at the file's last byte.
    return CabeceraEmf(100, 100, quint32(fin.b.size()), 1, 16, total - 1).b + fin.b;
}

QByteArray PngEnorme() {
    // Patching a good PNG keeps every other chunk valid, so only the size is wrong.
    QByteArray png = Trama("png");
    // The header chunk follows the 8-byte signature: length, "IHDR", width, height.
    qToBigEndian<quint32>(60000, png.data() + 16);
    qToBigEndian<quint32>(60000, png.data() + 20);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // at offset 29. With a stale CRC the decoder would reject the chunk before it acted on the
    // size.
    qToBigEndian<quint32>(Crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

QByteArray BmpEnorme() {
    QByteArray bmp = Trama("bmp");
    // After the 14-byte file header and the 4-byte info-header size, the width sits at offset 18
    // and the height at 22, both signed as BMP stores them.
    qToLittleEndian<qint32>(60000, bmp.data() + 18);
    qToLittleEndian<qint32>(60000, bmp.data() + 22);
    return bmp;
}

QByteArray GifEnorme() {
    QByteArray gif = Gif();
    // Logical screen and the image's own size.
    qToLittleEndian<quint16>(65535, gif.data() + 6);
    qToLittleEndian<quint16>(65535, gif.data() + 8);
    qToLittleEndian<quint16>(65535, gif.data() + 23);
    qToLittleEndian<quint16>(65535, gif.data() + 25);
    return gif;
}

QByteArray JpegEnorme() {
    QByteArray jpg = Trama("jpeg");
    // The frame header (SOF0): marker, length, precision, height, width.
    const qsizetype sof = jpg.indexOf(QByteArray("\xFF\xC0", 2));
    // A file with no baseline frame marker is returned unchanged.
    if (sof >= 0) {
        qToBigEndian<quint16>(65000, jpg.data() + sof + 5);
        qToBigEndian<quint16>(65000, jpg.data() + sof + 7);
    }
    return jpg;
}

namespace {

// A TIFF of one strip whose declared size is far beyond its data.
QByteArray TiffDeclarado(quint32 ancho, quint32 alto, quint16 bits, quint16 muestras) {
    // A little-endian TIFF whose first directory is at offset 8.
    Bytes t;
    t.u8('I').u8('I').u16(42).u32(8);
    const quint16 entradas = 9;
    t.u16(entradas);
    // Each entry holds one value in its 4-byte field; a SHORT lands in the first two bytes, where
    // a little-endian reader looks for it.
    auto entrada = [&](quint16 etiqueta, quint16 tipo, quint32 valor) {
        t.u16(etiqueta).u16(tipo).u32(1).u32(valor);
    };
    // The data follow the 8-byte header, the 2-byte count, 9 entries of 12 bytes and the 4-byte
    // next-directory offset: 8 + 2 + 108 + 4 = 122.
    const quint32 datos = 8 + 2 + entradas * 12 + 4;
    // The entries go in ascending tag order, as TIFF requires.
    entrada(256, 4, ancho);                 // ImageWidth
    entrada(257, 4, alto);                  // ImageLength
    entrada(258, 3, bits);                  // BitsPerSample (the same for every sample)
    entrada(259, 3, 1);                     // no compression
    entrada(262, 3, muestras >= 3 ? 2 : 1); // RGB or BlackIsZero
    entrada(273, 4, datos);                 // StripOffsets
    entrada(277, 3, muestras);              // SamplesPerPixel
    // RowsPerStrip equal to the height makes a single strip, which declares 16 bytes against the
    // ancho × alto × muestras × bits / 8 that the size implies.
    entrada(278, 4, alto);                  // RowsPerStrip
    entrada(279, 4, 16);                    // StripByteCounts
    // Zero ends the chain of directories.
    t.u32(0);
    t.b.append(QByteArray(16, '\x7f'));
    return t.b;
}

} // namespace

QByteArray TiffEnorme() {
    // Eight-bit grey.
    return TiffDeclarado(100000, 100000, 8, 1);
}

QByteArray Png16Enorme(quint32 ancho, quint32 alto) {
    QByteArray png = Trama16("png");
    // The offsets are the same as in PngEnorme, since the IHDR chunk always comes first.
    qToBigEndian<quint32>(ancho, png.data() + 16);
    qToBigEndian<quint32>(alto, png.data() + 20);
    qToBigEndian<quint32>(Crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

QByteArray Tiff16Enorme(quint32 ancho, quint32 alto) {
    // RGB at 16 bits, so 60000 × 60000 implies 2.16 × 10^10 bytes.
    return TiffDeclarado(ancho, alto, 16, 3);
}

std::vector<Muestra> Todas() {
    // The good samples come first, then the malformed ones, and an extension may appear more than
    // once.
    return {
        {".pdf", Pdf(QSizeF(200, 150))},
        {".wmf", Wmf(60, 40)},
        {".emf", Emf(60, 40)},
        {".png", Trama("png")},
        {".jpg", Trama("jpeg")},
        {".bmp", Trama("bmp")},
        {".tif", Trama("tiff")},
        {".gif", Gif()},
        {".pdf", PdfConXrefNegativa()},
        {".pdf", PdfArbolCircular()},
        {".wmf", WmfBiSize13()},
        {".emf", EmfDescripcionAlFinal()},
        {".png", PngEnorme()},
        {".bmp", BmpEnorme()},
        {".gif", GifEnorme()},
        {".jpg", JpegEnorme()},
        {".tif", TiffEnorme()},
        {".png", Trama16("png")},
        {".tif", Trama16("tiff")},
        {".png", Png16Enorme(60000, 60000)},
        {".tif", Tiff16Enorme(60000, 60000)},
    };
}

} // namespace muestras
