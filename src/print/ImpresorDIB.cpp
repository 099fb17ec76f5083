#include "print/ImpresorDIB.h"

#include "platform/Excepciones.h"
#include "print/MulDiv.h"
#include "print/TextoUltimoError.h"
#include "print/TrabajoImpresion.h"

#include <QPainter>
#include <cerrno>
#include <cstdlib>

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

    yDestino = MulDiv(margenes[1], pixelesY, 2540);
    xDestino = MulDiv(margenes[0], pixelesX, 2540);
    const int derecha = MulDiv(margenes[2], pixelesX, 2540);
    anchoDestino = anchoFisico - (derecha + xDestino);

    const int abajo = MulDiv(margenes[3], pixelesY, 2540);
    if (keepRatio) {
        altoDestino = MulDiv(altoOrigen, anchoDestino, anchoOrigen);
        // A zero bottom margin leaves the height unlimited.
        if (abajo != 0 && altoDestino > altoFisico - (abajo + yDestino))
            altoDestino = altoFisico - (abajo + yDestino);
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
    if (!bits.isNull() && altoOrigen < bits.height())
        bits = bits.copy(0, 0, anchoOrigen, altoOrigen);
    if (bits.isNull()) {
        FijaUltimoError(ENOMEM);
        throw Exception(QStringLiteral("createBits() ") + TextoUltimoError());
    }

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
    if (altoOrigen > bits.height())
        alto = static_cast<double>(altoDestino) * bits.height() / altoOrigen;
    lienzo->save();
    // A negative width or height mirrors the picture, as a stretch does.
    lienzo->translate(xDestino, yDestino);
    lienzo->scale(anchoDestino < 0 ? -1 : 1, altoDestino < 0 ? -1 : 1);
    lienzo->drawImage(QRectF(0, 0, std::abs(anchoDestino), std::abs(alto)), bits);
    lienzo->restore();
}
