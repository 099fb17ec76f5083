/*
 * Prepares pictures for printing and draws one into a margin box on a print job's page. Free
 * functions flatten a picture over white, pack a purely black-and-white picture into one bit per
 * pixel, and cut a picture whose rows or columns all repeat down to one row or column. The
 * ImpresorDIB constructor turns margins into device pixels from the job's page measurements, fixes
 * the box, and keeps an opaque copy of the source rows that fit it. Imprime then draws that copy
 * on the job's painter, which must be active.
 */
#include "print/ImpresorDIB.h"

#include "platform/Excepciones.h"
#include "print/MulDiv.h"
#include "print/TextoUltimoError.h"
#include "print/TrabajoImpresion.h"

#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

QImage ImagenOpaca(const QImage& imagen) {
    if (imagen.isNull() || !imagen.hasAlphaChannel())
        return imagen;
    // Transparent parts show the paper.
    QImage opaca(imagen.size(), QImage::Format_RGB32);
    if (opaca.isNull())
        return opaca;
    opaca.fill(Qt::white);
    QPainter p(&opaca);
    p.drawImage(0, 0, imagen);
    return opaca;
}

QImage ImagenBinaria(const QImage& imagen) {
    if (imagen.isNull() || imagen.format() == QImage::Format_Mono)
        return ImagenOpaca(imagen);
    const QImage rgb =
        imagen.format() == QImage::Format_RGB32 || imagen.format() == QImage::Format_ARGB32
            ? imagen
            : imagen.convertToFormat(QImage::Format_ARGB32);
    const int w = rgb.width(), h = rgb.height();
    QImage binaria(w, h, QImage::Format_Mono);
    if (rgb.isNull() || binaria.isNull())
        return ImagenOpaca(imagen);
    // Colour 0 black, colour 1 white: stored as a 1-bit grey picture.
    binaria.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // RGB32 pixels get their top byte forced to opaque before comparing; ARGB32 pixels keep their
    // alpha, so a partly transparent pixel matches neither black nor white.
    const QRgb opaco = rgb.format() == QImage::Format_ARGB32 ? 0u : 0xFF000000u;
    bool blancoYNegro = true;
    for (int y = 0; y < h && blancoYNegro; ++y) {
        const auto* origen = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* destino = binaria.scanLine(y);
        for (int x0 = 0; x0 < w; x0 += 8) {
            uchar byte = 0;
            const int fin = std::min(w, x0 + 8);
            for (int x = x0; x < fin; ++x) {
                const QRgb p = origen[x] | opaco;
                // Any pixel other than opaque white or opaque black clears the flag, which ends
                // the outer loop after the current row.
                blancoYNegro &= (p == 0xFFFFFFFFu) | (p == 0xFF000000u);
                // Bit 1 means white in the colour table, most significant bit first: a white pixel
                // at x0 alone gives 0x80.
                byte |= uchar((p == 0xFFFFFFFFu) << (7 - (x - x0)));
            }
            destino[x0 >> 3] = byte;
        }
    }
    // A colour, a grey or a transparency: not a black-and-white picture.
    return blancoYNegro ? binaria : ImagenOpaca(imagen);
}

QImage SinRepeticiones(const QImage& imagen) {
    const int w = imagen.width(), h = imagen.height();
    // Rows are compared as w*4 bytes and pixels are read as QRgb, so only 32-bit pictures qualify.
    // A 1×1 picture has nothing to cut.
    if (imagen.isNull() || imagen.depth() != 32 || (w < 2 && h < 2))
        return imagen;
    const qsizetype bytesFila = qsizetype(w) * 4;
    bool filasIguales = true;
    for (int y = 1; y < h && filasIguales; ++y)
        filasIguales =
            std::memcmp(imagen.constScanLine(y), imagen.constScanLine(0), bytesFila) == 0;
    // For example, a 200×50 picture whose 50 rows are identical becomes 200×1.
    if (filasIguales && h > 1)
        return imagen.copy(0, 0, w, 1);
    for (int y = 0; y < h; ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
        for (int x = 1; x < w; ++x)
            if (fila[x] != fila[0])
                return imagen;
    }
    return w > 1 ? imagen.copy(0, 0, 1, h) : imagen;
}

ImpresorDIB::ImpresorDIB(const QImage& bitmap, TrabajoImpresion& impresora, const std::int32_t* m,
                         bool keepRatio)
    : bmpOrigen(&bitmap), impresoraDestino(&impresora), margenes{m[0], m[1], m[2], m[3]} {
    anchoOrigen = bitmap.width();
    altoOrigen = bitmap.height();

    const MedidasPagina& medidas = impresora.Medidas();
    const int pixelesX = medidas.pixelesX;
    const int pixelesY = medidas.pixelesY;
    const int anchoFisico = medidas.anchoFisico;
    const int altoFisico = medidas.altoFisico;

    // Margins are in hundredths of a millimetre, with 2540 per inch. A 1000 margin at 600 pixels
    // per inch is about 236 pixels.
    yDestino = MulDiv(margenes[1], pixelesY, 2540);
    xDestino = MulDiv(margenes[0], pixelesX, 2540);
    const int derecha = MulDiv(margenes[2], pixelesX, 2540);
    anchoDestino = anchoFisico - (derecha + xDestino);

    const int abajo = MulDiv(margenes[3], pixelesY, 2540);
    if (keepRatio) {
        // For example, a 1000×500 source in a 4000-pixel-wide box gets a height of 2000.
        altoDestino = MulDiv(altoOrigen, anchoDestino, anchoOrigen);
        // A zero bottom margin leaves the height unlimited.
        if (abajo != 0 && altoDestino > altoFisico - (abajo + yDestino))
            altoDestino = altoFisico - (abajo + yDestino);
        // For example, if the height is capped to 1500, the source keeps 1500*1000/4000 = 375
        // rows.
        altoOrigen = MulDiv(altoDestino, anchoOrigen, anchoDestino);
    } else {
        altoDestino = altoFisico - (abajo + yDestino);
    }

    // The copy of the picture: only its first altoOrigen rows.
    if (bitmap.isNull() || anchoOrigen <= 0 || altoOrigen <= 0) {
        FijaUltimoError(EINVAL);
        throw Exception(QStringLiteral("createMemoryDC() ") + TextoUltimoError());
    }
    bits = ImagenOpaca(bitmap);
    // The copy is made only when fewer rows are kept than the picture has.
    if (!bits.isNull() && altoOrigen < bits.height())
        bits = bits.copy(0, 0, anchoOrigen, altoOrigen);
    if (bits.isNull()) {
        FijaUltimoError(ENOMEM);
        throw Exception(QStringLiteral("createBits() ") + TextoUltimoError());
    }

    // The box was measured from the paper's physical edge. The painter's origin is the printable
    // area's corner, so the offset is subtracted.
    xDestino -= medidas.desplazamientoX;
    yDestino -= medidas.desplazamientoY;
}

void ImpresorDIB::Imprime() {
    QPainter* lienzo = impresoraDestino->Canvas();
    if (!lienzo || !lienzo->isActive()) {
        FijaUltimoError(QStringLiteral("Printer is not currently printing"));
        throw Exception(QStringLiteral("StretchDIBits\n") + TextoUltimoError());
    }
    if (anchoDestino == 0 || altoDestino == 0)
        return;
    // altoOrigen rows fill the box; a rounding that asks for a row more than
    // the picture has leaves that row of the box unprinted.
    double alto = altoDestino;
    // For example, if altoOrigen is 376 but the copy has 375 rows, the drawn height becomes
    // altoDestino*375/376.
    if (altoOrigen > bits.height())
        alto = static_cast<double>(altoDestino) * bits.height() / altoOrigen;
    lienzo->save();
    // A negative width or height mirrors the picture, as a stretch does.
    lienzo->translate(xDestino, yDestino);
    // The rectangle uses absolute sizes, so the sign is applied here as a mirror.
    lienzo->scale(anchoDestino < 0 ? -1 : 1, altoDestino < 0 ? -1 : 1);
    lienzo->drawImage(QRectF(0, 0, std::abs(anchoDestino), std::abs(alto)), bits);
    lienzo->restore();
}
