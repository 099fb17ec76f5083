#pragma once
// A CUPS queue as its scheduler describes it: the destination and what it
// supports, looked up once and freed with the object.
#include <QString>
#include <cups/cups.h>

namespace plataforma {

class DestinoCups {
public:
    // The queue `nombre`, asked over `conexion` (the default connection when
    // it is CUPS_HTTP_DEFAULT); what it supports is asked over the same one.
    explicit DestinoCups(const QString& nombre, http_t* conexion = CUPS_HTTP_DEFAULT);
    ~DestinoCups();
    DestinoCups(const DestinoCups&) = delete;
    DestinoCups& operator=(const DestinoCups&) = delete;

    // True when the scheduler knows the queue and told what it supports.
    explicit operator bool() const { return destino && info; }
    cups_dest_t* Destino() const { return destino; }
    cups_dinfo_t* Info() const { return info; }
    http_t* Conexion() const { return conexion; }

private:
    http_t* conexion;
    cups_dest_t* destino = nullptr;
    cups_dinfo_t* info = nullptr;
};

} // namespace plataforma
