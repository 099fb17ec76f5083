#include "print/ConsultasCups.h"

#include "platform/DestinoCups.h"
#include "platform/TareasFondo.h"
#include "print/ConexionHilo.h"
#include "print/PeticionesCups.h"
#include "print/TrabajoCups.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cups/cups.h>
#include <deque>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <mutex>

namespace consultas {

namespace {

using plataforma::MedidasPropias;

// The scheduler as the window's thread names it: each thread of libcups has
// its own (a test points the window's thread at a scheduler of its own).
struct Servidor {
    QByteArray nombre;
    int puerto = 0;
    http_encryption_t cifrado = HTTP_ENCRYPTION_IF_REQUESTED;

    static Servidor DeEsteHilo() { return {QByteArray(cupsServer()), ippPort(), cupsEncryption()}; }
    QString Clave() const {
        return QString::fromUtf8(nombre) + QLatin1Char(':') + QString::number(puerto) +
               QLatin1Char(':') + QString::number(static_cast<int>(cifrado));
    }
};

// A question on its way.
struct Vuelo {
    bool terminada = false;
    bool respondida = false;
    bool esperada = false; // the window waited for it in vain: it does not wait again
};

// What is known of one scheduler.
struct Conocido {
    bool responde = true;
    std::optional<QStringList> nombres;
    std::optional<QString> predeterminada;
    std::map<QString, Descripcion> descripciones;
    std::map<QString, std::optional<MedidasPropias>> medidas;
    // The last Qt printer made for each printer and not taken yet.
    std::map<QString, std::shared_ptr<QPrinter>> preparadas;
    std::map<QString, std::shared_ptr<Vuelo>> enCamino;
};

class Consulta;

// Keeps what a question learnt; null when it got no answer.
using Guarda = std::function<void(Conocido&)>;
// A question: asks on the questions' thread, and says how to keep the answer.
using Preguntar = std::function<Guarda(Consulta&)>;

// A question waiting for the questions' thread.
struct EnCola {
    Servidor servidor;
    QString clave;
    std::shared_ptr<Vuelo> vuelo;
    Preguntar pregunta;
    std::int64_t limite = 0; // when it gives up (steady clock, milliseconds)
};

struct Registro {
    std::mutex m;
    std::condition_variable cambio;         // a question was answered or given up
    std::condition_variable hayTrabajo;     // a question waits for the thread
    std::map<QString, Conocido> servidores; // by Servidor::Clave
    std::deque<EnCola> cola;
    bool trabajando = false; // the questions' thread runs
};

Registro& registro() {
    static Registro* r = new Registro;
    return *r;
}

std::int64_t AhoraMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The questions of the window's thread that went without an answer in time.
int sinRespuesta = 0;

// How long the questions' thread waits for a question before it ends.
constexpr int kOciosoMs = 30000;

// A question on the questions' thread: every wait for the scheduler is given
// up once the question has lasted its bound, or once the program ends. Qt's
// print support asks over the thread's default connection, which libcups
// hands out as `_cupsConnect` (exported by every libcups 2, though not
// declared in its headers): that connection gets the same bound, before each
// call that may use it.
class Consulta {
public:
    Consulta(const Servidor& servidor, std::int64_t limite) : servidor(servidor), limite(limite) {}
    ~Consulta() {
        if (predeterminada)
            httpSetTimeout(predeterminada, 30.0, nullptr, nullptr);
    }
    Consulta(const Consulta&) = delete;
    Consulta& operator=(const Consulta&) = delete;

    // Checks that the scheduler can be reached, unless it answered the
    // question before (`conectada`): false when the question gave up
    // meanwhile. A scheduler that refuses the connection at once is an answer
    // (nothing is there), as Qt takes it.
    bool Empieza(bool conectada) {
        if (!Sigue())
            return !(cortada = true);
        if (conectada)
            return true;
        const int esperaConexion =
            static_cast<int>(std::clamp<std::int64_t>(limite - AhoraMs(), 1, 30000));
        QElapsedTimer reloj;
        reloj.start();
        ConexionHilo sonda([this] { return Sigue(); });
        errno = 0;
        if (!sonda.Abre(servidor.nombre, servidor.puerto, servidor.cifrado, esperaConexion) &&
            (!Sigue() || errno == ETIMEDOUT || reloj.elapsed() >= esperaConexion - 100))
            cortada = true;
        return !cortada;
    }
    // Before each call that may ask over the thread's default connection.
    // Qt's print support, once made on this thread, has set its own password
    // dialog for it: this thread never shows one.
    void Acota() {
        SinContrasenaEnEsteHilo();
        using Conecta = http_t* (*)();
        static const auto conecta = reinterpret_cast<Conecta>(dlsym(RTLD_DEFAULT, "_cupsConnect"));
        if (!conecta)
            return;
        if (http_t* h = conecta()) {
            predeterminada = h;
            httpSetTimeout(h, 0.1, &Consulta::Espera, this);
        }
    }
    // The question gave up a wait: what it read is not an answer.
    bool Cortada() const { return cortada; }

private:
    bool Sigue() const { return !plataforma::tareas::Parar() && AhoraMs() < limite; }
    static int Espera(http_t*, void* datos) {
        auto* c = static_cast<Consulta*>(datos);
        if (c->Sigue())
            return 1;
        c->cortada = true;
        return 0;
    }

    const Servidor servidor;
    const std::int64_t limite;
    http_t* predeterminada = nullptr;
    bool cortada = false;
};

Avisos* avisosCreados = nullptr;

// Keeps a question's answer (none when `guarda` is null) and wakes whoever
// waits for it.
void Termina(const EnCola& q, const Guarda& guarda) {
    Registro& r = registro();
    {
        std::lock_guard<std::mutex> g(r.m);
        Conocido& c = r.servidores[q.servidor.Clave()];
        if (guarda) {
            guarda(c);
            c.responde = true;
        }
        q.vuelo->terminada = true;
        q.vuelo->respondida = static_cast<bool>(guarda);
        const auto i = c.enCamino.find(q.clave);
        if (i != c.enCamino.end() && i->second == q.vuelo)
            c.enCamino.erase(i);
        r.cambio.notify_all();
    }
    if (guarda)
        QMetaObject::invokeMethod(
            avisosCreados, [] { emit avisosCreados->Respuesta(); }, Qt::QueuedConnection);
}

// The questions' thread: one thread asks every question in turn, over one
// connection kept from one question to the next (the thread's libcups
// pointed at each question's scheduler). It ends with the program, and after
// a while without questions.
void Trabaja() {
    SinContrasenaEnEsteHilo();
    Registro& r = registro();
    bool conectada = false; // the last question reached its scheduler
    for (;;) {
        EnCola q;
        {
            std::unique_lock<std::mutex> g(r.m);
            const std::int64_t desde = AhoraMs();
            while (r.cola.empty() && !plataforma::tareas::Parar() && AhoraMs() - desde < kOciosoMs)
                r.hayTrabajo.wait_for(g, std::chrono::milliseconds(100));
            if (r.cola.empty() || plataforma::tareas::Parar()) {
                // The program ends: what waits gets no answer.
                std::deque<EnCola> dejadas;
                dejadas.swap(r.cola);
                r.trabajando = false;
                g.unlock();
                for (const EnCola& d : dejadas)
                    Termina(d, nullptr);
                return;
            }
            q = std::move(r.cola.front());
            r.cola.pop_front();
        }
        // Another scheduler, or another way to it: libcups drops the
        // connection it kept when told so.
        if (q.servidor.nombre != cupsServer() || q.servidor.puerto != ippPort() ||
            q.servidor.cifrado != cupsEncryption()) {
            cupsSetServer(q.servidor.nombre.constData());
            ippSetPort(q.servidor.puerto);
            cupsSetEncryption(q.servidor.cifrado);
            conectada = false;
        }
        Guarda guarda;
        bool cortada = false;
        {
            Consulta consulta(q.servidor, q.limite);
            if (consulta.Empieza(conectada))
                guarda = q.pregunta(consulta);
            cortada = consulta.Cortada();
        }
        conectada = !cortada;
        if (cortada) {
            guarda = nullptr;
            // A request given up leaves its connection in an unknown state:
            // the next question connects afresh.
            cupsSetServer(q.servidor.nombre.constData());
        }
        Termina(q, guarda);
    }
}

// Asks `clave` with `pregunta` on the questions' thread, unless the same
// question is on its way; waits for the answer while the scheduler answers
// (`espera`). True when the answer came in time.
bool Pregunta(const QString& clave, const Preguntar& pregunta, bool espera = true) {
    avisos();
    const Servidor servidor = Servidor::DeEsteHilo();
    Registro& r = registro();
    std::unique_lock<std::mutex> g(r.m);
    Conocido& c = r.servidores[servidor.Clave()];
    std::shared_ptr<Vuelo> vuelo;
    if (const auto i = c.enCamino.find(clave); i != c.enCamino.end()) {
        vuelo = i->second;
    } else {
        vuelo = std::make_shared<Vuelo>();
        c.enCamino.emplace(clave, vuelo);
        r.cola.push_back({servidor, clave, vuelo, pregunta,
                          AhoraMs() + std::max(0, TrabajoCups::plazoSinRespuestaMs)});
        r.hayTrabajo.notify_all();
        if (!r.trabajando) {
            r.trabajando = true;
            plataforma::tareas::Lanza(&Trabaja, false);
        }
    }
    if (!espera)
        return false;
    if (c.responde && !vuelo->esperada)
        r.cambio.wait_for(g, std::chrono::milliseconds(esperaVentanaMs),
                          [&] { return vuelo->terminada; });
    if (!vuelo->terminada) {
        vuelo->esperada = true;
        c.responde = false;
    }
    const bool fresca = vuelo->terminada && vuelo->respondida;
    if (!fresca)
        ++sinRespuesta;
    return fresca;
}

// What is known of the window's scheduler, read with `r.m` held.
template <class F> auto Lee(F&& lectura) {
    Registro& r = registro();
    std::lock_guard<std::mutex> g(r.m);
    return lectura(r.servidores[Servidor::DeEsteHilo().Clave()]);
}

Descripcion DescripcionDe(const QPrinterInfo& info) {
    Descripcion d;
    d.existe = !info.isNull();
    if (d.existe) {
        d.tamanos = info.supportedPageSizes();
        d.predeterminado = info.defaultPageSize();
    }
    return d;
}

// The sizes of its own that a queue takes, as it tells them (the ranges of
// "media-size-supported", which CUPS fills from a PPD's CustomPageSize);
// nullopt for a queue that takes none, or that the scheduler does not know.
std::optional<MedidasPropias> LeeMedidasPropias(const QString& impresora) {
    if (impresora.isEmpty())
        return std::nullopt;
    const plataforma::DestinoCups cola(impresora);
    if (!cola)
        return std::nullopt;
    cups_dest_t* destino = cola.Destino();
    cups_dinfo_t* info = cola.Info();
    // Lengths in hundredths of a millimetre; a range widens what is taken.
    bool hay = false;
    int anchoMin = 0, anchoMax = 0, altoMin = 0, altoMax = 0;
    const auto suma = [&](int x0, int x1, int y0, int y1) {
        if (x0 <= 0 || y0 <= 0 || x1 < x0 || y1 < y0)
            return;
        if (!hay) {
            anchoMin = x0, anchoMax = x1, altoMin = y0, altoMax = y1;
            hay = true;
            return;
        }
        anchoMin = std::min(anchoMin, x0), anchoMax = std::max(anchoMax, x1);
        altoMin = std::min(altoMin, y0), altoMax = std::max(altoMax, y1);
    };
    if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, destino, info, "media-size");
        a && ippGetValueTag(a) == IPP_TAG_BEGIN_COLLECTION) {
        for (int i = 0; i < ippGetCount(a); ++i) {
            ipp_t* medida = ippGetCollection(a, i);
            ipp_attribute_t* x = ippFindAttribute(medida, "x-dimension", IPP_TAG_ZERO);
            ipp_attribute_t* y = ippFindAttribute(medida, "y-dimension", IPP_TAG_ZERO);
            // Fixed sizes are the printer's papers; only ranges are sizes of its own.
            if (!x || !y ||
                (ippGetValueTag(x) != IPP_TAG_RANGE && ippGetValueTag(y) != IPP_TAG_RANGE))
                continue;
            int x1 = 0, y1 = 0, x0 = 0, y0 = 0;
            if (ippGetValueTag(x) == IPP_TAG_RANGE)
                x0 = ippGetRange(x, 0, &x1);
            else
                x0 = x1 = ippGetInteger(x, 0);
            if (ippGetValueTag(y) == IPP_TAG_RANGE)
                y0 = ippGetRange(y, 0, &y1);
            else
                y0 = y1 = ippGetInteger(y, 0);
            suma(x0, x1, y0, y1);
        }
    }
    if (!hay) {
        // Some printers name their limits among their papers instead.
        if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, destino, info, "media")) {
            // pwgMediaForPWG answers a custom name in a buffer of its own
            // that the next call reuses: the sizes are copied at once.
            std::optional<std::pair<int, int>> menor, mayor;
            for (int i = 0; i < ippGetCount(a); ++i) {
                const char* medio = ippGetString(a, i, nullptr);
                const bool esMenor = medio && qstrncmp(medio, "custom_min_", 11) == 0;
                const bool esMayor = medio && qstrncmp(medio, "custom_max_", 11) == 0;
                if (!esMenor && !esMayor)
                    continue;
                if (const pwg_media_t* m = pwgMediaForPWG(medio))
                    (esMenor ? menor : mayor) = std::make_pair(m->width, m->length);
            }
            if (menor && mayor)
                suma(menor->first, mayor->first, menor->second, mayor->second);
        }
    }
    if (!hay)
        return std::nullopt;

    // What code DMPAPER_USER holds: whole tenths of a millimetre, 16 bits.
    const auto mm = [](int centesimas, bool arriba) {
        const double decimas = centesimas / 10.0;
        const double d = arriba ? std::floor(decimas + 1e-9) : std::ceil(decimas - 1e-9);
        return std::clamp(d / 10.0, 0.1, plataforma::MaximoMedidaPropiaMm);
    };
    MedidasPropias m;
    m.anchoMin = mm(anchoMin, false);
    m.anchoMax = mm(anchoMax, true);
    m.altoMin = mm(altoMin, false);
    m.altoMax = mm(altoMax, true);
    if (m.anchoMin > m.anchoMax || m.altoMin > m.altoMax)
        return std::nullopt;
    return m;
}

} // namespace

Respuesta<QStringList> Nombres() {
    const bool fresca = Pregunta(QStringLiteral("nombres"), [](Consulta& consulta) -> Guarda {
        consulta.Acota();
        const QStringList nombres = QPrinterInfo::availablePrinterNames();
        return [nombres](Conocido& c) { c.nombres = nombres; };
    });
    return {NombresConocidos(), fresca};
}

Respuesta<QString> Predeterminada() {
    const bool fresca =
        Pregunta(QStringLiteral("predeterminada"), [](Consulta& consulta) -> Guarda {
            consulta.Acota();
            const QString nombre = QPrinterInfo::defaultPrinterName();
            return [nombre](Conocido& c) { c.predeterminada = nombre; };
        });
    return {Lee([](Conocido& c) { return c.predeterminada; }), fresca};
}

Respuesta<Descripcion> Describe(const QString& impresora) {
    const bool fresca = Pregunta(
        QStringLiteral("describe:") + impresora, [impresora](Consulta& consulta) -> Guarda {
            consulta.Acota();
            const Descripcion d = DescripcionDe(QPrinterInfo::printerInfo(impresora));
            return [impresora, d](Conocido& c) { c.descripciones[impresora] = d; };
        });
    return {DescripcionConocida(impresora), fresca};
}

Respuesta<std::optional<MedidasPropias>> Medidas(const QString& impresora) {
    const bool fresca =
        Pregunta(QStringLiteral("medidas:") + impresora, [impresora](Consulta& consulta) -> Guarda {
            consulta.Acota();
            const std::optional<MedidasPropias> m = LeeMedidasPropias(impresora);
            return [impresora, m](Conocido& c) { c.medidas[impresora] = m; };
        });
    return {MedidasConocidas(impresora), fresca};
}

std::shared_ptr<QPrinter> Prepara(const QString& impresora) {
    const QString clave = QStringLiteral("prepara:") + impresora;
    const auto pregunta = [impresora](Consulta& consulta) -> Guarda {
        consulta.Acota();
        const QPrinterInfo info = QPrinterInfo::printerInfo(impresora);
        const Descripcion d = DescripcionDe(info);
        std::shared_ptr<QPrinter> p;
        if (d.existe && !consulta.Cortada()) {
            consulta.Acota();
            p = std::make_shared<QPrinter>(info, QPrinter::HighResolution);
            // Without a scheduler Qt silently switches to PDF output.
            if (p->printerName() != impresora || p->outputFormat() != QPrinter::NativeFormat)
                p.reset();
        }
        // The printer's own for the next time it is chosen; a printer gone has none.
        return [impresora, d, p](Conocido& c) {
            c.descripciones[impresora] = d;
            c.preparadas[impresora] = p;
        };
    };
    Pregunta(clave, pregunta);
    std::shared_ptr<QPrinter> p = Lee([&impresora](Conocido& c) {
        std::shared_ptr<QPrinter> tomada;
        if (const auto i = c.preparadas.find(impresora); i != c.preparadas.end()) {
            tomada = std::move(i->second);
            c.preparadas.erase(i);
        }
        return tomada;
    });
    // Another one is made for the next time, when the scheduler may not answer.
    if (p)
        Pregunta(clave, pregunta, false);
    return p;
}

void Devuelve(const QString& impresora, std::shared_ptr<QPrinter> printer) {
    if (!printer)
        return;
    Lee([&](Conocido& c) {
        auto& preparada = c.preparadas[impresora];
        if (!preparada)
            preparada = std::move(printer);
        return 0;
    });
}

std::optional<QStringList> NombresConocidos() {
    return Lee([](Conocido& c) { return c.nombres; });
}

std::optional<Descripcion> DescripcionConocida(const QString& impresora) {
    return Lee([&impresora](Conocido& c) -> std::optional<Descripcion> {
        const auto i = c.descripciones.find(impresora);
        if (i == c.descripciones.end())
            return std::nullopt;
        return i->second;
    });
}

std::optional<std::optional<MedidasPropias>> MedidasConocidas(const QString& impresora) {
    return Lee([&impresora](Conocido& c) {
        std::optional<std::optional<MedidasPropias>> m;
        if (const auto i = c.medidas.find(impresora); i != c.medidas.end())
            m = i->second;
        return m;
    });
}

bool Responde() {
    return Lee([](Conocido& c) { return c.responde; });
}

bool Preguntando(const QString& impresora) {
    return Lee([&impresora](Conocido& c) {
        return c.enCamino.count(QStringLiteral("describe:") + impresora) > 0 ||
               c.enCamino.count(QStringLiteral("medidas:") + impresora) > 0;
    });
}

Vigia::Vigia() : inicio(sinRespuesta) {}

bool Vigia::SinRespuesta() const {
    return sinRespuesta != inicio;
}

Avisos& avisos() {
    if (!avisosCreados) {
        avisosCreados = new Avisos;
        if (QCoreApplication* app = QCoreApplication::instance())
            avisosCreados->moveToThread(app->thread());
    }
    return *avisosCreados;
}

} // namespace consultas
