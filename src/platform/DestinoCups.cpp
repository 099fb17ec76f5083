/*
 * Looks up a named CUPS queue and its supported options over one connection, and frees both when
 * the object ends.
 */
#include "platform/DestinoCups.h"

#include <QByteArray>

namespace plataforma {

DestinoCups::DestinoCups(const QString& nombre, http_t* conexion_) : conexion(conexion_) {
    // With an empty name nothing is looked up, so the object tests false.
    if (nombre.isEmpty())
        return;
    const QByteArray cola = nombre.toUtf8();
    destino = cupsGetNamedDest(conexion, cola.constData(), nullptr);
    if (destino)
        info = cupsCopyDestInfo(conexion, destino);
}

DestinoCups::~DestinoCups() {
    if (info)
        cupsFreeDestInfo(info);
    if (destino)
        cupsFreeDests(1, destino);
}

} // namespace plataforma
