#include "print/EnvioCups.h"

#include "platform/DestinoCups.h"
#include "platform/TareasFondo.h"
#include "print/ConexionHilo.h"
#include "print/PeticionesCups.h"
#include "print/RetenidosCups.h"
#include "texts/Textos.h"

#include <QUuid>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Reloj = std::chrono::steady_clock;

std::int64_t AhoraMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now().time_since_epoch())
        .count();
}

QString TextoSinRespuesta() {
    return TextoIdioma(194);
}
QString TextoConexionCerrada() {
    return TextoIdioma(195);
}

} // namespace

EnvioCups::EnvioCups(const Ajustes& a) : ajustes(a), ultimaRespuestaMs(AhoraMs()) {}

EnvioCups::~EnvioCups() = default;

std::shared_ptr<EnvioCups> EnvioCups::Inicia(const Ajustes& ajustes) {
    std::shared_ptr<EnvioCups> envio(new EnvioCups(ajustes));
    plataforma::tareas::Lanza([envio] { envio->Documento_(); });
    plataforma::tareas::Lanza([envio] { envio->Consultas(); });
    return envio;
}

void EnvioCups::Entrega(QByteArray bloque) {
    if (bloque.isEmpty())
        return;
    std::lock_guard<std::mutex> g(m);
    if (retirar || fase == Fase::Fallido || fase == Fase::Retirado || completo)
        return;
    enEspera += bloque.size();
    bloques.push_back(std::move(bloque));
    cambio.notify_all();
}

void EnvioCups::Completa() {
    std::lock_guard<std::mutex> g(m);
    completo = true;
    cambio.notify_all();
}

void EnvioCups::Retira() {
    std::lock_guard<std::mutex> g(m);
    DescartaConBloqueo();
}

void EnvioCups::DescartaConBloqueo() {
    retirar = true;
    bloques.clear();
    desplazamiento = 0;
    enEspera = 0;
    cambio.notify_all();
}

EnvioCups::Estado EnvioCups::Lee() const {
    std::lock_guard<std::mutex> g(m);
    Estado e;
    e.fase = fase;
    e.numero = numero;
    e.motivo = motivo;
    e.enEspera = enEspera;
    e.enviados = enviados;
    e.msSinRespuesta = MsSinRespuesta();
    e.sinConfirmar = sinConfirmar;
    e.colaEnPausa = colaEnPausa;
    return e;
}

qint64 EnvioCups::MsSinRespuesta() const {
    return std::max<std::int64_t>(0, AhoraMs() - ultimaRespuestaMs.load());
}

void EnvioCups::Respondio() {
    ultimaRespuestaMs = AhoraMs();
}

QString EnvioCups::MotivoSinRespuesta(const ConexionHilo& conexion) const {
    // A wait given up is silence; else the connection itself failed ("Broken
    // pipe" or "Success" would tell nobody anything).
    return conexion.Cortada() || MsSinRespuesta() >= ajustes.plazoSinRespuestaMs
               ? TextoSinRespuesta()
               : TextoConexionCerrada();
}

void EnvioCups::Falla(const QString& m_) {
    std::lock_guard<std::mutex> g(m);
    if (fase == Fase::Creando || fase == Fase::Abierto) {
        fase = Fase::Fallido;
        motivo = m_;
    }
    DescartaConBloqueo();
}

bool EnvioCups::Conecta(ConexionHilo& conexion) const {
    // The connection is waited for as any answer: while the wait goes on.
    return conexion.Http() || conexion.Abre(ajustes.servidor, ajustes.puerto, ajustes.cifrado,
                                            ajustes.plazoSinRespuestaMs);
}

bool EnvioCups::SigueCreando() const {
    // A job asked for is waited for even when the window withdraws it
    // meanwhile: once made, it is withdrawn by its number.
    return !plataforma::tareas::Parar() && MsSinRespuesta() < ajustes.plazoSinRespuestaMs;
}

bool EnvioCups::SigueAbierto() const {
    return !retirar && SigueCreando();
}

bool EnvioCups::SigueRetirando() const {
    // Each attempt waits as long as a question may; then a fresh one goes.
    return !plataforma::tareas::Parar() &&
           AhoraMs() - inicioRetiroMs.load() < ajustes.plazoSinRespuestaMs;
}

bool EnvioCups::SigueEsperandoCreacion() {
    if (plataforma::tareas::Parar())
        return false;
    // Past the bound the run has failed, but the answer is still waited for:
    // a job that the scheduler made is withdrawn once its number comes.
    const qint64 callado = MsSinRespuesta();
    if (callado >= ajustes.plazoSinRespuestaMs)
        Falla(TextoSinRespuesta());
    return callado < static_cast<qint64>(ajustes.plazoSinRespuestaMs) * vecesEsperaCreacion;
}

bool EnvioCups::LiberacionVencida() const {
    // Silent that long, or answering without the release taking effect.
    return MsSinRespuesta() >= ajustes.plazoSinRespuestaMs ||
           AhoraMs() - inicioLiberacionMs.load() >= ajustes.plazoSinRespuestaMs;
}

bool EnvioCups::SigueLiberando() {
    if (retirar || plataforma::tareas::Parar())
        return false;
    const std::int64_t intento = AhoraMs() - inicioIntentoMs.load();
    if (!liberado && !sinConfirmar && LiberacionVencida()) {
        // The release's wait ends with the bound, and the job is asked
        // after: the window is told that the job was handed over unconfirmed
        // when the scheduler does not answer that at once either, and the
        // answer is still waited for.
        if (!preguntando)
            return false;
        if (intento >= intervalosPregunta * ajustes.intervaloMs)
            EntregaSinConfirmar();
    }
    return intento < ajustes.plazoSinRespuestaMs;
}

void EnvioCups::EntregaSinConfirmar() {
    std::lock_guard<std::mutex> g(m);
    if (fase != Fase::Abierto)
        return;
    sinConfirmar = true;
    fase = Fase::Entregado;
    cambio.notify_all();
}

bool EnvioCups::ColaEnPausa(ConexionHilo& conexion) {
    static const char* const atributos[] = {"printer-state"};
    // An instance ("queue/instance") prints on its queue.
    const QString cola = ajustes.cola.section(QLatin1Char('/'), 0, 0);
    inicioIntentoMs = AhoraMs();
    conexion.Reinicia();
    if (!Conecta(conexion))
        return false;
    const RespuestaCola r = ConsultaCola(conexion.Http(), cola, atributos, 1);
    if (r.tipo != RespuestaCola::Existe)
        return false;
    Respondio();
    ipp_attribute_t* estado = ippFindAttribute(r.atributos, atributos[0], IPP_TAG_ENUM);
    return estado && ippGetInteger(estado, 0) == IPP_PSTATE_STOPPED;
}

void EnvioCups::Documento_() {
    SinContrasenaEnEsteHilo();
    enum class Espera { Normal, Creacion, Retirada };
    Espera espera = Espera::Normal;
    ConexionHilo conexion([this, &espera] {
        if (espera == Espera::Creacion)
            return SigueEsperandoCreacion();
        if (espera == Espera::Retirada)
            return SigueRetirando();
        std::lock_guard<std::mutex> g(m);
        return fase == Fase::Creando ? SigueCreando() : SigueAbierto();
    });
    if (!Conecta(conexion)) {
        Falla(conexion.Cortada() ? TextoSinRespuesta() : UltimoErrorCups());
        return;
    }

    // The queue as the scheduler knows it; a queue that it does not know is
    // looked up the client's way (a printer found on the network gets its
    // queue there, an instance is the client's own). A lookup that got no
    // answer is asked again, afresh.
    QByteArray uri;
    qint64 desde = 0; // the scheduler's clock (printer-up-time is its time of day)
    for (;;) {
        static const char* const atributos[] = {"printer-name", "printer-up-time"};
        const RespuestaCola r = ConsultaCola(conexion.Http(), ajustes.cola, atributos, 2);
        if (r.tipo == RespuestaCola::Existe) {
            uri = r.uri;
            if (ipp_attribute_t* a =
                    ippFindAttribute(r.atributos, "printer-up-time", IPP_TAG_INTEGER))
                desde = ippGetInteger(a, 0);
            break;
        }
        if (r.tipo == RespuestaCola::Error || r.tipo == RespuestaCola::Rechazo) {
            Falla(r.motivo);
            return;
        }
        if (r.tipo == RespuestaCola::NoExiste) {
            const plataforma::DestinoCups destino(ajustes.cola, conexion.Http());
            if (destino) {
                cups_dest_t* d = destino.Destino();
                uri = cupsGetOption("printer-uri-supported", d->num_options, d->options);
                if (uri.isEmpty())
                    uri = "ipp://localhost/printers/" + QByteArray(d->name);
                break;
            }
            const ipp_status_t e = cupsLastError();
            const bool sinRespuesta = e == IPP_STATUS_ERROR_INTERNAL ||
                                      e == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
                                      e == IPP_STATUS_ERROR_BUSY;
            if (!conexion.Cortada() && !sinRespuesta) {
                Falla(UltimoErrorCups());
                return;
            }
        }
        if (conexion.Cortada() || !SigueCreando()) {
            Falla(MotivoSinRespuesta(conexion));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ajustes.intervaloMs));
        conexion.Reconecta();
    }
    Respondio();
    // The copies are pages of the job: the queue prints it once. The job is
    // held until its document is whole: the scheduler drops a job that waits
    // for its document longer than its timeout (15 minutes, even while the
    // document arrives), but not a held one.
    cups_option_t* opciones = nullptr;
    int n = 0;
    n = cupsAddOption("copies", "1", n, &opciones);
    n = cupsAddOption("job-hold-until", "indefinite", n, &opciones);
    if (!ajustes.medio.isEmpty())
        n = cupsAddOption("media", ajustes.medio.constData(), n, &opciones);
    const QByteArray nombre = ajustes.titulo.toUtf8();

    // Held from its making until it is released or withdrawn, and recorded
    // from before it is asked for: a job whose answer never comes is found by
    // its record (the job-uuid it is asked with, its owner and name, made
    // after the record's time), and withdrawn all the same.
    retenidos::Nota nota;
    nota.servidor = QString::fromUtf8(ajustes.servidor);
    nota.puerto = ajustes.puerto;
    nota.usuario = QString::fromUtf8(cupsUser());
    nota.nombre = ajustes.titulo;
    nota.clave = QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    nota.uuid = nota.clave;
    // On the scheduler's clock, when it told it (this machine's may differ):
    // a job made before the record is not this one.
    nota.desde = desde;
    retenidos::Anota(nota);
    QString rechazo;
    espera = Espera::Creacion;
    const int creado =
        CreaTrabajo(conexion.Http(), uri, nombre, n, opciones, &rechazo, nota.clave.toUtf8());
    espera = Espera::Normal;
    cupsFreeOptions(n, opciones);
    if (creado <= 0) {
        if (!rechazo.isEmpty()) {
            retenidos::Olvida(nota.clave); // refused: no job was made
            Falla(rechazo);
        } else {
            // The scheduler may have made the job: its record stays, for the
            // look for left-over jobs (at the next print or the next start).
            retenidos::Suelta(nota.clave);
            Falla(MotivoSinRespuesta(conexion));
        }
        return;
    }
    Respondio();
    nota.numero = creado;
    bool tarde = false;
    {
        std::lock_guard<std::mutex> g(m);
        numero = creado;
        tarde = fase != Fase::Creando;
    }
    if (tarde) {
        // The answer came after the run had ended: the job goes.
        retenidos::Anota(nota);
        espera = Espera::Retirada;
        Retirada(conexion);
        return;
    }

    // Recorded under the names the scheduler gives the job, and what tells it
    // from any other: its job-uuid (the one asked for; a scheduler that makes
    // its own gives that) and its creation time.
    const RespuestaTrabajo r = ConsultaTrabajo(conexion.Http(), creado);
    if (r.tipo == RespuestaTrabajo::Estado) {
        Respondio();
        if (!r.usuario.isEmpty())
            nota.usuario = r.usuario;
        if (!r.nombre.isEmpty())
            nota.nombre = r.nombre;
        nota.uuid = r.uuid;
        nota.creado = r.creado;
    }
    retenidos::Anota(nota);
    std::unique_lock<std::mutex> g(m);
    fase = Fase::Abierto;
    cambio.notify_all();

    // The document: everything but the reserve as it comes, the reserve once
    // it is whole, a byte of the reserve now and then while nothing comes.
    bool empezado = false;
    auto ultimoEnvio = Reloj::now();
    for (;;) {
        if (retirar || plataforma::tareas::Parar())
            return; // closed with the document unfinished: the scheduler keeps nothing of it
        qint64 aEnviar = completo ? enEspera : enEspera - reserva;
        bool latido = false;
        if (aEnviar <= 0 && !completo) {
            const auto quieto = Reloj::now() - ultimoEnvio;
            if (empezado && enEspera >= 2 &&
                quieto >= std::chrono::milliseconds(intervaloLatidoMs)) {
                aEnviar = 1;
                latido = true;
            } else {
                cambio.wait_for(g, std::chrono::milliseconds(100));
                continue;
            }
        }
        if (aEnviar > 0) {
            aEnviar = std::min(aEnviar, trozoMaximo);
            QByteArray trozo;
            trozo.reserve(static_cast<qsizetype>(aEnviar));
            while (trozo.size() < aEnviar) {
                QByteArray& primero = bloques.front();
                const qsizetype toma =
                    std::min<qsizetype>(primero.size() - desplazamiento,
                                        static_cast<qsizetype>(aEnviar) - trozo.size());
                trozo.append(primero.constData() + desplazamiento, toma);
                desplazamiento += toma;
                if (desplazamiento == primero.size()) {
                    bloques.pop_front();
                    desplazamiento = 0;
                }
            }
            g.unlock();
            bool ok = true;
            if (!empezado) {
                ok = EmpiezaDocumento(conexion.Http(), creado, nombre);
                empezado = ok;
            }
            if (ok)
                ok =
                    cupsWriteRequestData(conexion.Http(), trozo.constData(),
                                         static_cast<size_t>(trozo.size())) == HTTP_STATUS_CONTINUE;
            if (ok && latido)
                ok = httpFlushWrite(conexion.Http()) >= 0;
            QString error;
            if (!ok) {
                // What the scheduler said, when it answered; else what became
                // of the connection.
                const ipp_status_t e = cupsLastError();
                if (!conexion.Cortada() && httpError(conexion.Http()) == 0 &&
                    e > IPP_STATUS_OK_CONFLICTING && e < IPP_STATUS_ERROR_INTERNAL)
                    error = UltimoErrorCups();
                else
                    error = MotivoSinRespuesta(conexion);
            }
            g.lock();
            if (!ok) {
                if (!retirar && !plataforma::tareas::Parar()) {
                    documento = Documento::Fallido;
                    motivoDocumento = error;
                    cambio.notify_all();
                }
                return;
            }
            enEspera = std::max<qint64>(0, enEspera - trozo.size());
            enviados += trozo.size();
            ultimoEnvio = Reloj::now();
            continue;
        }
        // Whole and sent: the document's request ends with the scheduler's word.
        g.unlock();
        bool ok = empezado || EmpiezaDocumento(conexion.Http(), creado, nombre);
        QString error;
        if (ok) {
            http_status_t http = HTTP_STATUS_ERROR;
            ipp_t* respuesta = TerminaDocumento(conexion.Http(), &http);
            ok = respuesta && ippGetStatusCode(respuesta) <= IPP_STATUS_OK_CONFLICTING;
            if (respuesta)
                Respondio();
            // The scheduler's own words when it answered with an error; else
            // what became of the connection.
            if (!ok)
                error = respuesta                   ? MensajeDe(respuesta)
                        : http != HTTP_STATUS_ERROR ? QString::fromUtf8(httpStatus(http))
                                                    : MotivoSinRespuesta(conexion);
            ippDelete(respuesta);
        } else {
            error = MotivoSinRespuesta(conexion);
        }
        g.lock();
        documento = ok ? Documento::Terminado : Documento::Fallido;
        motivoDocumento = error;
        cambio.notify_all();
        return;
    }
}

void EnvioCups::Consultas() {
    SinContrasenaEnEsteHilo();
    int trabajo = 0;
    {
        std::unique_lock<std::mutex> g(m);
        while (fase == Fase::Creando && !plataforma::tareas::Parar())
            cambio.wait_for(g, std::chrono::milliseconds(100));
        if (fase != Fase::Abierto)
            return;
        trabajo = numero;
    }
    const QString servidor = QString::fromUtf8(ajustes.servidor);
    ConexionHilo conexion([this] {
        return retirando ? SigueRetirando() : liberando ? SigueLiberando() : SigueAbierto();
    });
    // Jobs that a program which died left held on this scheduler go first.
    // Every answer of the look counts as the scheduler answering.
    if (Conecta(conexion))
        retenidos::RetiraHuerfanos(conexion.Http(), servidor, ajustes.puerto,
                                   [this] { Respondio(); });

    for (;;) {
        std::unique_lock<std::mutex> g(m);
        cambio.wait_for(g, std::chrono::milliseconds(ajustes.intervaloMs), [this] {
            return retirar || documento != Documento::Enviando || plataforma::tareas::Parar();
        });
        if (plataforma::tareas::Parar()) {
            // The program ends: the record stays, for the next start.
            retenidos::Suelta(servidor, ajustes.puerto, trabajo);
            return;
        }
        if (retirar) {
            g.unlock();
            Retirada(conexion);
            return;
        }
        if (documento == Documento::Fallido) {
            // Why the document could not be whole: the queue's word on the
            // job says it best when the job was withdrawn.
            QString razon = motivoDocumento;
            g.unlock();
            conexion.Reconecta();
            RespuestaTrabajo r;
            if (Conecta(conexion))
                r = ConsultaTrabajo(conexion.Http(), trabajo);
            if (r.tipo == RespuestaTrabajo::NoExiste ||
                (r.tipo == RespuestaTrabajo::Estado && EstadoRetirado(r.estado)))
                razon = r.motivo;
            Falla(razon);
            Retirada(conexion);
            return;
        }
        if (documento == Documento::Terminado) {
            g.unlock();
            Libera(conexion);
            return;
        }
        g.unlock();

        RespuestaTrabajo r;
        if (Conecta(conexion))
            r = ConsultaTrabajo(conexion.Http(), trabajo);
        switch (r.tipo) {
        case RespuestaTrabajo::Estado:
            Respondio();
            if (!EstadoRetirado(r.estado))
                continue;
            [[fallthrough]];
        case RespuestaTrabajo::NoExiste:
        case RespuestaTrabajo::Rechazo:
            // Withdrawn from outside, gone with its queue, or refused: nothing
            // of it can be printed any more.
            Falla(r.motivo);
            Retirada(conexion);
            return;
        case RespuestaTrabajo::Error:
        case RespuestaTrabajo::SinRespuesta:
            // Asked again next time, until the scheduler has been silent too long.
            if (r.tipo == RespuestaTrabajo::SinRespuesta)
                conexion.Reconecta();
            if (MsSinRespuesta() >= ajustes.plazoSinRespuestaMs) {
                Falla(r.tipo == RespuestaTrabajo::SinRespuesta ? MotivoSinRespuesta(conexion)
                                                               : TextoSinRespuesta());
                Retirada(conexion);
                return;
            }
            conexion.Reinicia();
            break;
        }
    }
}

void EnvioCups::Libera(ConexionHilo& conexion) {
    int trabajo = 0;
    {
        std::lock_guard<std::mutex> g(m);
        trabajo = numero;
    }
    const QString servidor = QString::fromUtf8(ajustes.servidor);
    const auto retira = [&](const QString& razon) {
        if (!razon.isEmpty())
            Falla(razon);
        Retirada(conexion);
    };
    // A job withdrawn while it was waiting still takes its document: only the
    // queue's word on the job tells whether it will be printed.
    for (;;) {
        if (retirar)
            return retira(QString());
        RespuestaTrabajo r;
        if (Conecta(conexion))
            r = ConsultaTrabajo(conexion.Http(), trabajo);
        if (r.tipo == RespuestaTrabajo::Estado || r.tipo == RespuestaTrabajo::NoExiste) {
            Respondio();
            if (r.tipo == RespuestaTrabajo::NoExiste || EstadoRetirado(r.estado))
                return retira(r.motivo);
            break;
        }
        if (r.tipo == RespuestaTrabajo::Rechazo)
            return retira(r.motivo);
        if (r.tipo == RespuestaTrabajo::SinRespuesta)
            conexion.Reconecta();
        if (MsSinRespuesta() >= ajustes.plazoSinRespuestaMs)
            return retira(TextoSinRespuesta());
        conexion.Reinicia();
        std::unique_lock<std::mutex> g(m);
        cambio.wait_for(g, std::chrono::milliseconds(ajustes.intervaloMs));
    }
    // The document is whole: the job may print. The release is asked until
    // the scheduler answers, and then its word on the job is taken. Once it
    // has gone out, the bound no longer withdraws the job: a release left
    // unanswered that long hands the job over unconfirmed (the window says
    // so), and the job is asked after until the scheduler answers again.
    inicioLiberacionMs = AhoraMs();
    liberando = true;
    int pausa = 4 * ajustes.intervaloMs; // between attempts, longer each time up to a second
    for (;;) {
        if (retirar)
            return retira(QString());
        inicioIntentoMs = AhoraMs();
        conexion.Reinicia();
        http_status_t http = HTTP_STATUS_ERROR;
        ipp_t* respuesta = Conecta(conexion)
                               ? PideCups(conexion.Http(), PedidoSobre(IPP_OP_RELEASE_JOB, trabajo),
                                          "/jobs/", &http)
                               : nullptr;
        const ipp_status_t liberacion =
            respuesta ? ippGetStatusCode(respuesta) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        QString error = respuesta                   ? MensajeDe(respuesta)
                        : http != HTTP_STATUS_ERROR ? QString::fromUtf8(httpStatus(http))
                                                    : MotivoSinRespuesta(conexion);
        ippDelete(respuesta);
        if (liberacion <= IPP_STATUS_OK_CONFLICTING) {
            Respondio();
            break;
        }
        if (respuesta)
            Respondio();
        if (retirar)
            return retira(QString());
        // The queue's word on the job, on a fresh attempt (and a fresh
        // connection when the release's wait was given up).
        inicioIntentoMs = AhoraMs();
        preguntando = true;
        if (conexion.Cortada())
            conexion.Reconecta();
        conexion.Reinicia();
        RespuestaTrabajo r;
        if (Conecta(conexion))
            r = ConsultaTrabajo(conexion.Http(), trabajo);
        preguntando = false;
        if (r.tipo == RespuestaTrabajo::Estado || r.tipo == RespuestaTrabajo::NoExiste)
            Respondio();
        if (r.tipo == RespuestaTrabajo::NoExiste ||
            (r.tipo == RespuestaTrabajo::Estado && EstadoRetirado(r.estado)))
            return retira(r.motivo);
        // A job released before the answer was lost no longer waits.
        if (r.tipo == RespuestaTrabajo::Estado && r.estado != IPP_JSTATE_HELD)
            break;
        // A release that the scheduler refuses leaves the job held for good.
        if (http != HTTP_STATUS_ERROR || (respuesta && liberacion < IPP_STATUS_ERROR_INTERNAL &&
                                          liberacion != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE))
            return retira(error);
        if (!sinConfirmar && LiberacionVencida())
            EntregaSinConfirmar();
        if (plataforma::tareas::Parar()) {
            // The program ends: the record stays, for the next start.
            retenidos::Suelta(servidor, ajustes.puerto, trabajo);
            return;
        }
        conexion.Reconecta();
        std::unique_lock<std::mutex> g(m);
        cambio.wait_for(g, std::chrono::milliseconds(pausa),
                        [this] { return retirar || plataforma::tareas::Parar(); });
        pausa = std::min(2 * pausa, 1000);
    }
    // Released. A job handed over in time says whether its queue is paused
    // (it waits there until the queue is resumed).
    liberado = true;
    const bool pausada = !sinConfirmar && ColaEnPausa(conexion);
    retenidos::Olvida(servidor, ajustes.puerto, trabajo);
    std::lock_guard<std::mutex> g(m);
    if (fase == Fase::Abierto) {
        colaEnPausa = pausada;
        fase = Fase::Entregado;
    }
    cambio.notify_all();
}

void EnvioCups::Retirada(ConexionHilo& conexion) {
    int trabajo = 0;
    {
        std::lock_guard<std::mutex> g(m);
        trabajo = numero;
    }
    const QString servidor = QString::fromUtf8(ajustes.servidor);
    inicioRetiroMs = AhoraMs();
    retirando = true;
    // Asked until the scheduler answers (one that restarts or reloads drops
    // what it was asked), or the program ends: its record then stays.
    bool hecho = false;
    int pausa = ajustes.intervaloMs; // between attempts, longer each time up to a second
    if (conexion.Cortada())
        conexion.Reconecta(); // a request given up leaves its connection mid-way
    for (;;) {
        conexion.Reinicia();
        inicioRetiroMs = AhoraMs();
        if (Conecta(conexion) && CancelaTrabajo(conexion.Http(), trabajo)) {
            hecho = true;
            break;
        }
        if (plataforma::tareas::Parar())
            break;
        conexion.Reconecta();
        std::unique_lock<std::mutex> g(m);
        cambio.wait_for(g, std::chrono::milliseconds(pausa),
                        [] { return plataforma::tareas::Parar(); });
        pausa = std::min(2 * pausa, 1000);
    }
    if (hecho)
        retenidos::Olvida(servidor, ajustes.puerto, trabajo);
    else
        retenidos::Suelta(servidor, ajustes.puerto, trabajo);
    std::lock_guard<std::mutex> g(m);
    if (fase == Fase::Abierto || fase == Fase::Creando)
        fase = Fase::Retirado;
    cambio.notify_all();
}
