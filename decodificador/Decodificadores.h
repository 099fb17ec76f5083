#pragma once
// The decoders of the picture formats whose libraries cannot be trusted with
// files from outside: PDF pages (Qt PDF) and Windows metafiles (libwmf and
// libemf2svg, drawn as SVG). The program runs them only inside its decoder
// process (folimatic-decode); benchmarks call them directly to compare.
#include "render/ProtocoloDecodificador.h"

#include <QByteArray>
#include <QImage>
#include <functional>

namespace decodificador {

// Gives the picture that the decoded pixels are written to: 32-bit RGB of the
// size asked, or a null picture when it cannot be had. Without one, the
// decoders make their own pictures.
using Lienzo = std::function<QImage(QSize)>;

// Renders the first page of the PDF document `datos` onto opaque white at 220
// dots per inch, or 600 when `calidad` is 1: the page size in points × dpi /
// 72, rounded up; a page that would not fit the bound on a picture at that
// resolution is rendered at the resolution that makes its longest side the
// widest picture (kLadoMaximoImagen). A page larger than `bytesMaximos` is
// refused (PdfSinBitmap).
Estado DecodificaPdf(const QByteArray& datos, int calidad, qint64 bytesMaximos,
                     const Lienzo& lienzo, QImage& salida);

// Draws a WMF or EMF onto white at its own size (its frame at 96 dots per
// inch). A metafile of no size gives Correcto with a null picture. For a
// metafile larger than the bound (MetarchivoEnorme), `tamano`, when given,
// receives the size it asked for.
Estado DecodificaMetarchivo(const QByteArray& datos, Formato formato, qint64 bytesMaximos,
                            const Lienzo& lienzo, QImage& salida, QSize* tamano = nullptr);

} // namespace decodificador
