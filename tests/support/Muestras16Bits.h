#pragma once
// Pictures of 16 bits a sample as scanners write them, grey or colour, with
// or without alpha, written row by row (or tile by tile) straight from a
// pattern, so that a 600-dpi A3 scan never needs the picture in memory.
#include <QImage>
#include <QString>
#include <QtGlobal>

namespace muestras {

// The channels of a picture: the samples of each pixel, in this order.
enum class Canales { Gris = 1, GrisAlfa = 2, Rgb = 3, Rgba = 4 };

// Sample `c` of pixel (x, y) of the pictures below (0 grey or red, 1 green,
// 2 blue, 3 alpha, 4 and on channels past the alpha): each changes along
// both sides, its low byte taking every value, and the alpha is never 0.
// Rows change little from one to the next, so that large pictures compress
// well.
quint16 Muestra16(int x, int y, int c);

// The samples of a picture: Muestra16's, or noise, which no compression
// makes smaller (as a scan's fine grain), the alpha never 0.
enum class Patron { Suave, Ruido };
quint16 Muestra16(Patron patron, int x, int y, int c);

// The same picture as Qt holds it at 16 bits a sample (Format_Grayscale16,
// Format_RGBX64 for RGB, else Format_RGBA64), for small sizes.
QImage Imagen16(int ancho, int alto, Canales canales, Patron patron = Patron::Suave);

// A PNG of `ancho` × `alto` pixels of Muestra16, optionally interlaced.
// False, with the reason in `error`, when it cannot be written.
bool EscribePng16(const QString& ruta, int ancho, int alto, Canales canales, bool entrelazada,
                  QString* error);

// The same as a TIFF (deflate-compressed, the alpha not premultiplied), in
// strips or in tiles of 64 × 64 pixels, the samples of a pixel together or
// each in a plane of its own.
bool EscribeTiff16(const QString& ruta, int ancho, int alto, Canales canales, bool teselas,
                   bool planos, QString* error);

// How EscribeTiff16 below stores a picture. However it is stored, the
// picture the file shows is the same: its samples are Muestra16's.
struct OpcionesTiff {
    Patron patron = Patron::Suave;
    int compresion = 8;    // COMPRESSION_ADOBE_DEFLATE; also 1 none, 5 LZW, 32773 PackBits
    bool predictor = true; // horizontal differences (LZW and deflate)
    bool teselas = false;  // tiles of `lado` × `lado` pixels, else strips
    int lado = 64;
    int filasTira = 0;         // rows a strip; 0 for libtiff's choice of a few KB
    bool planos = false;       // each sample in a plane of its own
    int extras = 0;            // channels past the colour and its alpha
    bool blancoEsCero = false; // grey stored with 0 for white (65535 − the sample)
    bool conSigno = false;     // signed samples, from −32768 for 0 (the sample − 32768)
    bool granFinal = false;    // the file's bytes in big-endian order
};
bool EscribeTiff16(const QString& ruta, int ancho, int alto, Canales canales,
                   const OpcionesTiff& opciones, QString* error);

// A TIFF in one LZW strip (`lado` 0), as many scanners write it, or in
// tiles of `lado` × `lado` pixels, of Muestra16's samples: written
// straight, each byte a code of its own, as LZW codes noise, so that a
// file of hundreds of MB is written in about a second. `antiguo`: the LZW of
// the first TIFF writers (codes from their lowest bit).
bool EscribeTiff16Lzw(const QString& ruta, int ancho, int alto, Canales canales, int lado,
                      bool antiguo, QString* error);

} // namespace muestras
