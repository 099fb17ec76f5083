#pragma once
// A connection to a CUPS scheduler for a thread of the program's own (never
// the window's). A request on it waits for the scheduler as long as `sigue`
// says so, asked every tenth of a second; then it gives up, and `Cortada`
// tells so. The connection itself is waited for the same way, a second at a
// time, and never once the program ends (platform/TareasFondo.h): a
// scheduler whose packets are lost holds nobody. Closed with the object.
#include "platform/TareasFondo.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <chrono>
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
    // waiting at most `esperaMs` for the connection itself, and while `sigue`.
    // A wait given up so is `Cortada`.
    bool Abre(const QByteArray& servidor, int puerto, http_encryption_t cifrado, int esperaMs) {
        cortada = false;
        // The address first; the connection then, as long as it may take.
        http =
            httpConnect2(servidor.constData(), puerto, nullptr, AF_UNSPEC, cifrado, 1, 0, nullptr);
        if (!http)
            return false;
        httpSetTimeout(http, 0.1, &ConexionHilo::Espera, this);
        if (Conecta(esperaMs, true))
            return true;
        httpClose(http);
        http = nullptr;
        return false;
    }
    // A fresh connection for the next request, after one that got no answer.
    void Reconecta() {
        if (http)
            Conecta(5000, false);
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

    // Connects `http` afresh: a second at most each attempt, for at most
    // `esperaMs` in all, while `sigue` and the program goes on. A scheduler
    // that refuses the connection (or whose socket is gone) is not asked again.
    bool Conecta(int esperaMs, bool cortaAlRendirse) {
        const auto inicio = std::chrono::steady_clock::now();
        for (;;) {
            const auto pasado = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - inicio)
                                    .count();
            const int resto = static_cast<int>(std::max<long long>(1, esperaMs - pasado));
            if (httpReconnect2(http, std::min(resto, 1000), plataforma::tareas::BanderaParar()) ==
                0)
                return true;
            if (plataforma::tareas::Parar() || httpError(http) != ETIMEDOUT)
                return false;
            if (pasado + std::min(resto, 1000) >= esperaMs || !sigue()) {
                cortada = cortada || cortaAlRendirse;
                return false;
            }
        }
    }

    std::function<bool()> sigue;
    http_t* http = nullptr;
    bool cortada = false;
};
