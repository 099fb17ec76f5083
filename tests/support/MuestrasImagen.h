#pragma once
// Small picture files made in memory for the tests and the fuzz runner: good
// ones of every format the loader reads, and malformed ones that crash, hang
// or overrun the decoding libraries when they run in the program's process.
#include <QByteArray>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QtEndian>
#include <vector>

namespace muestras {

// Little-endian records, for the hand-made metafiles and other binary samples.
struct Bytes {
    QByteArray b;
    Bytes& u8(quint8 v) {
        b.append(char(v));
        return *this;
    }
    Bytes& u16(quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
        return *this;
    }
    Bytes& i16(qint16 v) { return u16(quint16(v)); }
    Bytes& u32(quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
        return *this;
    }
    Bytes& i32(qint32 v) { return u32(quint32(v)); }
};

// A PDF document whose first page is `puntos` points, black square of 100
// points at (100, 100) on white.
QByteArray Pdf(QSizeF puntos);
// A placeable WMF of `ancho` × `alto` pixels (96 units per inch) with its left
// half filled red.
QByteArray Wmf(int ancho, int alto);
// An EMF whose frame is `ancho` × `alto` pixels at 96 dpi (in hundredths of a
// millimetre), with one rectangle filled red in device pixels.
QByteArray Emf(int ancho, int alto, QRect rojo);
// An EMF of `ancho` × `alto` pixels with its left half filled red.
QByteArray Emf(int ancho, int alto);
// A 40 × 30 picture (red left half, blue right half) in a Qt format ("png",
// "jpeg", "bmp", "tiff").
QByteArray Trama(const char* formato);
// The same at 16 bits a sample with alpha (Qt's Format_RGBA64), in "png" or "tiff".
QByteArray Trama16(const char* formato);
// A 1 × 1 red GIF (Qt writes no GIF).
QByteArray Gif();

// A PDF whose cross-reference table holds a negative offset (PDFium stops
// the process on a failed check).
QByteArray PdfConXrefNegativa();
// A PDF whose page tree lists itself as its own kid (PDFium loops for ever).
QByteArray PdfArbolCircular();
// A WMF whose embedded bitmap header says biSize = 13 (libwmf busy for minutes).
QByteArray WmfBiSize13();
// An EMF whose description offset points at its last byte (libemf2svg reads
// past its buffer).
QByteArray EmfDescripcionAlFinal();

// Headers that declare pictures far larger than any picture may be, in files
// of a few dozen bytes.
QByteArray PngEnorme();  // 60000 × 60000
QByteArray BmpEnorme();  // 60000 × 60000, 24 bits
QByteArray GifEnorme();  // 65535 × 65535
QByteArray JpegEnorme(); // 65000 × 65000
QByteArray TiffEnorme(); // 100000 × 100000
// At 16 bits a sample, of the size given: RGBA PNG, RGB TIFF.
QByteArray Png16Enorme(quint32 ancho, quint32 alto);
QByteArray Tiff16Enorme(quint32 ancho, quint32 alto);

struct Muestra {
    const char* extension; // with its point
    QByteArray datos;
};
// Every good and malformed sample above, with the extension it is loaded by.
std::vector<Muestra> Todas();

} // namespace muestras
