#pragma once
// The most memory that any single picture of the program may take: decoded
// picture files, PDF pages and metafiles, QR codes, barcodes, label texts and
// the pictures of labels on screen. 512 MiB holds a 600-dpi A3 scan in 32-bit
// colour (7016 × 9921 pixels, 278 MB) and an A3 PDF page at print quality,
// with room to spare; a larger request fails the way the picture's own
// loader or renderer fails, instead of exhausting the memory.
#include <QSize>
#include <QtGlobal>

inline constexpr qint64 kBytesMaximosImagen = qint64(512) * 1024 * 1024;

// The same bound in megabytes, as QImageReader::setAllocationLimit takes it.
inline constexpr int kMegasMaximosImagen = int(kBytesMaximosImagen / (1024 * 1024));

// The widest square picture within the bound: 11585 × 11585 pixels of 4 bytes.
inline constexpr int kLadoMaximoImagen = 11585;
static_assert(qint64(kLadoMaximoImagen) * kLadoMaximoImagen * 4 <= kBytesMaximosImagen &&
              qint64(kLadoMaximoImagen + 1) * (kLadoMaximoImagen + 1) * 4 > kBytesMaximosImagen);

// The longest text a label draws. A label's picture is at most
// kLadoMaximoImagen pixels across, so a longer text could not be drawn at any
// legible size, and only laying it out would already cost much memory.
inline constexpr int kCaracteresMaximosTexto = 100000;

// True when a picture of `ancho` × `alto` pixels of `bytesPorPixel` bytes is
// not empty and stays within the bound. Doubles, so that sizes computed from
// points or scales are checked before they are turned into whole numbers.
constexpr bool ImagenAdmisible(double ancho, double alto, int bytesPorPixel = 4) {
    // Comparisons written so that NaN fails them.
    if (!(ancho >= 1 && alto >= 1))
        return false;
    if (!(ancho <= double(kBytesMaximosImagen) && alto <= double(kBytesMaximosImagen)))
        return false;
    return ancho * alto * bytesPorPixel <= double(kBytesMaximosImagen);
}

inline bool ImagenAdmisible(QSize tam, int bytesPorPixel = 4) {
    return ImagenAdmisible(double(tam.width()), double(tam.height()), bytesPorPixel);
}
