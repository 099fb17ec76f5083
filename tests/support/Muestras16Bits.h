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
// 2 blue, 3 alpha): each changes along both sides, its low byte taking every
// value, and the alpha is never 0. Rows change little from one to the next,
// so that large pictures compress well.
quint16 Muestra16(int x, int y, int c);

// The same picture as Qt holds it at 16 bits a sample (Format_Grayscale16,
// Format_RGBX64 for RGB, else Format_RGBA64), for small sizes.
QImage Imagen16(int ancho, int alto, Canales canales);

// A PNG of `ancho` × `alto` pixels of Muestra16, optionally interlaced.
// False, with the reason in `error`, when it cannot be written.
bool EscribePng16(const QString& ruta, int ancho, int alto, Canales canales, bool entrelazada,
                  QString* error);

// The same as a TIFF (deflate-compressed, the alpha not premultiplied), in
// strips or in tiles of 64 × 64 pixels, the samples of a pixel together or
// each in a plane of its own.
bool EscribeTiff16(const QString& ruta, int ancho, int alto, Canales canales, bool teselas,
                   bool planos, QString* error);

} // namespace muestras
