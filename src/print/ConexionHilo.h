#pragma once
// A connection to a CUPS scheduler for a thread of the program's own (never
// the window's). A request on it waits for the scheduler as long as `sigue`
// says so, asked every tenth of a second; then it gives up, and `Cortada`
// tells so. Closed with the object.
#include <QByteArray>
#include <cups/cups.h>
#include <functional>

class ConexionHilo {
public:
    explicit ConexionHilo(std::function<bool()> sigue) : sigue(std::move(sigue)) {}
    ~ConexionHilo() {
        if (http)
            httpClose(http);
    }
    ConexionHilo(const ConexionHilo&) = delete;
    ConexionHilo& operator=(const ConexionHilo&) = delete;

    // Connects to `servidor` (a host name or a socket's path) at `puerto`,
    // waiting at most `esperaMs` for the connection itself.
    bool Abre(const QByteArray& servidor, int puerto, http_encryption_t cifrado, int esperaMs) {
        cancelar = 0;
        http = httpConnect2(servidor.constData(), puerto, nullptr, AF_UNSPEC, cifrado, 1, esperaMs,
                            &cancelar);
        if (http)
            httpSetTimeout(http, 0.1, &ConexionHilo::Espera, this);
        return http != nullptr;
    }
    // A fresh connection for the next request, after one that got no answer.
    void Reconecta() {
        if (http)
            httpReconnect2(http, 5000, &cancelar);
    }
    http_t* Http() const { return http; }
    // The last wait was given up.
    bool Cortada() const { return cortada; }
    void Reinicia() { cortada = false; }

private:
    static int Espera(http_t*, void* datos) {
        auto* c = static_cast<ConexionHilo*>(datos);
        if (c->sigue())
            return 1;
        c->cortada = true;
        return 0;
    }

    std::function<bool()> sigue;
    http_t* http = nullptr;
    int cancelar = 0;
    bool cortada = false;
};
