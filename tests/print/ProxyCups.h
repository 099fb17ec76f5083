#pragma once
// A go-between for a scheduler of the test's own: the program's requests pass
// through it, on a socket of its own, and it can answer a request of one kind
// with an error status of the scheduler's, leave every request of one kind
// unanswered, or pass it on and hold the scheduler's answer back, to see what
// the program makes of it. Requests with a length are
// looked at one by one; a document sent in chunks passes untouched.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

class ProxyCups {
public:
    // Listens on `socket` and passes everything to the scheduler on `destino`.
    ProxyCups(const QString& destino_, const QString& socket_)
        : destino(destino_.toUtf8()), socket(socket_.toUtf8()) {
        escucha = Escucha(socket.constData());
        if (escucha < 0 || ::pipe(aviso) != 0)
            return;
        hilo = std::thread([this] { Corre(); });
    }
    ~ProxyCups() {
        if (hilo.joinable()) {
            fin = true;
            const char c = 0;
            (void)!::write(aviso[1], &c, 1);
            hilo.join();
        }
        for (int fd : {escucha, aviso[0], aviso[1]})
            if (fd >= 0)
                ::close(fd);
        ::unlink(socket.constData());
    }
    ProxyCups(const ProxyCups&) = delete;
    ProxyCups& operator=(const ProxyCups&) = delete;

    bool Activo() const { return hilo.joinable(); }
    QString Socket() const { return QString::fromUtf8(socket); }

    // The request of operation `op` that comes after `tras` others of its kind
    // is answered with `estado` (an IPP status) and never reaches the scheduler.
    void Falla(int op, int estado, int tras) {
        std::lock_guard<std::mutex> g(m);
        opFalla = op, estadoFalla = estado, trasFalla = tras;
    }
    // Requests of operation `op` are left unanswered from now on.
    void Retiene(int op) {
        std::lock_guard<std::mutex> g(m);
        opRetenida = op;
    }
    // Requests of operation `op` reach the scheduler from now on, but its
    // answer reaches the program `ms` milliseconds later; never, with `ms` < 0.
    void RetrasaRespuesta(int op, int ms) {
        std::lock_guard<std::mutex> g(m);
        opRetrasada = op, retraso = ms;
    }
    // Requests of operation `op` that carry no credentials are answered, as a
    // scheduler that wants to know who asks does, with HTTP 401 and the
    // scheme `esquema` ("PeerCred", "Basic realm=\"CUPS\""); with
    // credentials they pass.
    void ExigeAutenticacion(int op, const QByteArray& esquema) {
        std::lock_guard<std::mutex> g(m);
        opAutenticada = op, esquemaAutenticacion = esquema;
    }
    // Every answer of the scheduler's from now on comes in two parts: its
    // status line and fields, then, `ms` later, what follows them.
    void Entrecorta(int ms) {
        std::lock_guard<std::mutex> g(m);
        pausa = ms;
    }
    // How many requests were refused for want of credentials.
    int SinCredenciales() const {
        std::lock_guard<std::mutex> g(m);
        return sinCredenciales;
    }
    // How many requests of operation `op` came; how many got the error.
    int Vistas(int op) const {
        std::lock_guard<std::mutex> g(m);
        return op >= 0 && op < 64 ? vistas[op] : 0;
    }
    int Falladas() const {
        std::lock_guard<std::mutex> g(m);
        return falladas;
    }

private:
    struct Conexion {
        int cliente = -1, servidor = -1;
        QByteArray pendiente;  // what the client sent that was not looked at yet
        bool paso = false;     // a document in chunks: everything passes
        bool retenida = false; // a request left unanswered: nothing more passes
        bool continuado = false;
        QByteArray cabeceraServidor; // an answer's fields not passed yet
        qint64 restoCuerpo = 0;      // what is left of the answer's body
        // What the scheduler sends is held back until then (steady clock, ms;
        // 0: nothing held back), and the scheduler's close with it.
        std::int64_t entrega = 0;
        QByteArray diferido;
        bool servidorCerrado = false;
    };
    static std::int64_t AhoraMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    static int Escucha(const char* ruta) {
        ::unlink(ruta);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un d{};
        d.sun_family = AF_UNIX;
        std::strncpy(d.sun_path, ruta, sizeof(d.sun_path) - 1);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&d), sizeof(d)) != 0 ||
            ::listen(fd, 16) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        ::chmod(ruta, 0777);
        return fd;
    }
    int Conecta() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un d{};
        d.sun_family = AF_UNIX;
        std::strncpy(d.sun_path, destino.constData(), sizeof(d.sun_path) - 1);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&d), sizeof(d)) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    static bool Escribe(int fd, const char* datos, qsizetype n) {
        while (n > 0) {
            const ssize_t w = ::send(fd, datos, static_cast<size_t>(n), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            datos += w, n -= w;
        }
        return true;
    }
    // An answer of the scheduler's form with status `estado` to request `id`.
    static QByteArray Respuesta(int estado, const QByteArray& id) {
        QByteArray ipp("\x02\x00", 2);
        ipp += char((estado >> 8) & 0xff);
        ipp += char(estado & 0xff);
        ipp += id;
        const auto atributo = [&ipp](char etiqueta, const QByteArray& nombre,
                                     const QByteArray& valor) {
            ipp += etiqueta;
            ipp += char(nombre.size() >> 8), ipp += char(nombre.size() & 0xff), ipp += nombre;
            ipp += char(valor.size() >> 8), ipp += char(valor.size() & 0xff), ipp += valor;
        };
        ipp += '\x01';
        atributo('\x47', "attributes-charset", "utf-8");
        atributo('\x48', "attributes-natural-language", "en");
        ipp += '\x03';
        return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
               QByteArray::number(ipp.size()) + "\r\n\r\n" + ipp;
    }
    // Looks at the client's whole requests: passes, answers or keeps each one.
    // False when the connection is to be closed.
    bool Mira(Conexion& c) {
        while (!c.paso && !c.retenida) {
            const qsizetype finCabecera = c.pendiente.indexOf("\r\n\r\n");
            if (finCabecera < 0)
                return true;
            QByteArray cabecera = c.pendiente.left(finCabecera + 4);
            const QByteArray minusculas = cabecera.toLower();
            if (minusculas.contains("transfer-encoding: chunked")) {
                c.paso = true;
                break;
            }
            qsizetype largo = 0;
            if (const qsizetype i = minusculas.indexOf("content-length:"); i >= 0)
                largo = minusculas.mid(i + 15, minusculas.indexOf("\r\n", i) - i - 15)
                            .trimmed()
                            .toLongLong();
            const qsizetype expect = minusculas.indexOf("expect: 100-continue\r\n");
            if (c.pendiente.size() < finCabecera + 4 + largo) {
                // The client waits for leave to send the rest.
                if (expect >= 0 && !c.continuado) {
                    c.continuado = true;
                    if (!Escribe(c.cliente, "HTTP/1.1 100 Continue\r\n\r\n", 25))
                        return false;
                }
                return true;
            }
            const QByteArray cuerpo = c.pendiente.mid(finCabecera + 4, largo);
            c.pendiente.remove(0, finCabecera + 4 + largo);
            c.continuado = false;
            if (expect >= 0)
                cabecera.remove(expect, 22);
            const int op = cuerpo.size() >= 8 ? ((uchar(cuerpo[2]) << 8) | uchar(cuerpo[3])) : -1;
            bool falla = false, retiene = false, autentica = false;
            int retrasoRespuesta = 0;
            bool retrasa = false;
            QByteArray esquema;
            {
                std::lock_guard<std::mutex> g(m);
                retrasa = op >= 0 && op == opRetrasada;
                retrasoRespuesta = retraso;
                if (op >= 0 && op < 64) {
                    falla = op == opFalla && vistas[op] == trasFalla;
                    ++vistas[op];
                }
                retiene = op >= 0 && op == opRetenida;
                falladas += falla;
                autentica =
                    op >= 0 && op == opAutenticada && !minusculas.contains("\r\nauthorization:");
                esquema = esquemaAutenticacion;
                sinCredenciales += autentica;
            }
            if (autentica) {
                const QByteArray r = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + esquema +
                                     "\r\nContent-Length: 0\r\n\r\n";
                if (!Escribe(c.cliente, r.constData(), r.size()))
                    return false;
                continue;
            }
            if (falla) {
                if (!Escribe(c.cliente, Respuesta(estadoFalla, cuerpo.mid(4, 4)).constData(),
                             Respuesta(estadoFalla, cuerpo.mid(4, 4)).size()))
                    return false;
                continue;
            }
            if (retiene) {
                c.retenida = true;
                c.pendiente.clear();
                return true;
            }
            if (retrasa)
                c.entrega = retrasoRespuesta < 0 ? std::numeric_limits<std::int64_t>::max()
                                                 : AhoraMs() + retrasoRespuesta;
            if (!Escribe(c.servidor, cabecera.constData(), cabecera.size()) ||
                !Escribe(c.servidor, cuerpo.constData(), cuerpo.size()))
                return false;
        }
        if (c.paso && !c.pendiente.isEmpty()) {
            if (!Escribe(c.servidor, c.pendiente.constData(), c.pendiente.size()))
                return false;
            c.pendiente.clear();
        }
        if (c.retenida)
            c.pendiente.clear();
        return true;
    }
    // Passes what the scheduler sent to the client, an answer's fields and
    // its body `pausa` ms apart when asked to.
    bool Devuelve(Conexion& c, const char* datos, qsizetype n) {
        int ms = 0;
        {
            std::lock_guard<std::mutex> g(m);
            ms = pausa;
        }
        if (ms <= 0 && c.cabeceraServidor.isEmpty() && c.restoCuerpo == 0)
            return Escribe(c.cliente, datos, n);
        QByteArray d(datos, n);
        while (!d.isEmpty()) {
            if (c.restoCuerpo > 0) {
                const qsizetype parte = std::min<qsizetype>(c.restoCuerpo, d.size());
                if (!Escribe(c.cliente, d.constData(), parte))
                    return false;
                c.restoCuerpo -= parte;
                d.remove(0, parte);
                continue;
            }
            c.cabeceraServidor += d;
            d.clear();
            const qsizetype fin_ = c.cabeceraServidor.indexOf("\r\n\r\n");
            if (fin_ < 0)
                break;
            const QByteArray cabecera = c.cabeceraServidor.left(fin_ + 4);
            d = c.cabeceraServidor.mid(fin_ + 4);
            c.cabeceraServidor.clear();
            if (!Escribe(c.cliente, cabecera.constData(), cabecera.size()))
                return false;
            if (cabecera.startsWith("HTTP/1.1 100"))
                continue;
            const QByteArray minusculas = cabecera.toLower();
            if (const qsizetype i = minusculas.indexOf("content-length:"); i >= 0)
                c.restoCuerpo = minusculas.mid(i + 15, minusculas.indexOf("\r\n", i) - i - 15)
                                    .trimmed()
                                    .toLongLong();
            if (c.restoCuerpo > 0 && ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        return true;
    }
    // Passes what was held back of the scheduler's answers once its time has
    // come; the connection closes then if the scheduler closed it meanwhile.
    void Entrega(Conexion& c, std::vector<bool>& cierra, size_t i) {
        if (c.entrega <= 0 || AhoraMs() < c.entrega)
            return;
        c.entrega = 0;
        const QByteArray d = std::move(c.diferido);
        c.diferido.clear();
        if ((!d.isEmpty() && !Devuelve(c, d.constData(), d.size())) || c.servidorCerrado)
            cierra[i] = true;
    }
    static void Cierra(std::vector<Conexion>& conexiones, const std::vector<bool>& cierra) {
        for (size_t i = conexiones.size(); i-- > 0;)
            if (i < cierra.size() && cierra[i]) {
                ::close(conexiones[i].cliente);
                ::close(conexiones[i].servidor);
                conexiones.erase(conexiones.begin() + static_cast<std::ptrdiff_t>(i));
            }
    }
    void Corre() {
        std::vector<Conexion> conexiones;
        char buf[65536];
        while (!fin) {
            std::vector<pollfd> fds{{aviso[0], POLLIN, 0}, {escucha, POLLIN, 0}};
            std::int64_t espera = 1000;
            const std::int64_t ahora = AhoraMs();
            for (const Conexion& c : conexiones) {
                fds.push_back({c.cliente, POLLIN, 0});
                fds.push_back({c.servidorCerrado ? -1 : c.servidor, POLLIN, 0});
                if (c.entrega > 0)
                    espera = std::clamp<std::int64_t>(c.entrega - ahora, 0, espera);
            }
            // The answers held back whose time has come.
            std::vector<bool> cierra(conexiones.size(), false);
            if (::poll(fds.data(), fds.size(), static_cast<int>(espera)) <= 0) {
                for (size_t i = 0; i < conexiones.size(); ++i)
                    Entrega(conexiones[i], cierra, i);
                Cierra(conexiones, cierra);
                continue;
            }
            // Only the connections polled above have their events in `fds`.
            const size_t sondeadas = conexiones.size();
            if (fds[1].revents & POLLIN) {
                const int cliente = ::accept4(escucha, nullptr, nullptr, SOCK_CLOEXEC);
                const int servidor = cliente >= 0 ? Conecta() : -1;
                if (servidor >= 0) {
                    Conexion nueva;
                    nueva.cliente = cliente;
                    nueva.servidor = servidor;
                    conexiones.push_back(std::move(nueva));
                } else if (cliente >= 0) {
                    ::close(cliente);
                }
            }
            cierra.resize(conexiones.size(), false);
            for (size_t i = 0; i < sondeadas; ++i) {
                Conexion& c = conexiones[i];
                const short deCliente = fds[2 + 2 * i].revents, deServidor = fds[3 + 2 * i].revents;
                if (deServidor & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::recv(c.servidor, buf, sizeof(buf), 0);
                    if (c.entrega > 0) {
                        if (n > 0)
                            c.diferido.append(buf, n);
                        else
                            c.servidorCerrado = true;
                    } else if (n <= 0 || !Devuelve(c, buf, n)) {
                        cierra[i] = true;
                    }
                }
                if (!cierra[i] && (deCliente & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t n = ::recv(c.cliente, buf, sizeof(buf), 0);
                    if (n <= 0) {
                        cierra[i] = true;
                    } else {
                        c.pendiente.append(buf, n);
                        cierra[i] = !Mira(c);
                    }
                }
            }
            for (size_t i = 0; i < sondeadas; ++i)
                if (!cierra[i])
                    Entrega(conexiones[i], cierra, i);
            Cierra(conexiones, cierra);
        }
        for (const Conexion& c : conexiones) {
            ::close(c.cliente);
            ::close(c.servidor);
        }
    }

    QByteArray destino, socket;
    int escucha = -1;
    int aviso[2] = {-1, -1};
    std::atomic<bool> fin{false};
    std::thread hilo;
    mutable std::mutex m;
    int vistas[64] = {};
    int opFalla = -1, estadoFalla = 0, trasFalla = 0, opRetenida = -1, falladas = 0;
    int opAutenticada = -1, sinCredenciales = 0, pausa = 0, opRetrasada = -1, retraso = 0;
    QByteArray esquemaAutenticacion;
};
