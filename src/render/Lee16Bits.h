#pragma once
// Pictures of 16 bits a sample (PNG and TIFF scans, grey or colour, with or
// without alpha) decoded straight to 8 bits a sample. Qt's own decoders give
// such a picture at 16 bits a sample, 64 bits a pixel for colour: a 600-dpi
// A3 scan would take 557 MB, beyond the bound on a picture's memory, and be
// refused although the program keeps it at 8 bits in 278 MB. These read the
// file a few rows (or one tile) at a time into the 8-bit picture, so that
// nothing but that picture and those rows is ever held.
#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

// Whether Qt's reader gives pictures of this format (QImageReader::imageFormat)
// at 16 bits a sample: they are read with Lee16Bits instead.
bool Es16Bits(QImage::Format formato);

enum class Lectura16 {
    Leida,
    Fallida, // the file is broken or its picture too large: `error` says why
    Ajena,   // not a picture these decoders read; nothing was read
};

// Reads the PNG or TIFF picture (`formato` as QImageReader names it: "png",
// "tiff") of `archivo`, from its start, into `destino`: Format_Grayscale8
// for grey, Format_RGB32 for colour, Format_ARGB32 with alpha, or
// Format_ARGB32_Premultiplied for a TIFF whose colours are premultiplied by
// their alpha. Each sample is rounded to the nearest of the 8-bit values, as
// Qt converts. A grey TIFF that keeps 0 for white shows it white; signed
// samples go from −32768 (black) to 32767 (white). A picture larger than the
// bound on a picture's memory (render/LimiteImagen.h) fails with
// MotivoImagenEnorme before its pixels are read, and so does a TIFF whose
// strips or tiles would take more than a few MB of working memory (a strip
// of MB in a compression that FlujoTiff does not decode). A TIFF with
// samples past its colour and alpha in planes of their own, or with more
// than 8 samples a pixel, fails as a picture that Qt's reader does not read.
// Any TIFF may be given: one that is not of 16 bits a sample is Ajena. The
// rows are taken as stored (no orientation is applied); the resolution and
// an ICC profile are kept as Qt's decoders keep them.
Lectura16 Lee16Bits(QIODevice& archivo, const QByteArray& formato, QImage& destino, QString& error);
