#include "print/TrabajoCups.h"

#include "platform/DestinoCups.h"
#include "platform/Excepciones.h"
#include "print/RetenidosCups.h"
#include "print/TextoUltimoError.h"
#include "texts/Textos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QPageSize>
#include <QSizeF>
#include <QThread>
#include <QTimer>
#include <cups/cups.h>
#include <functional>

namespace {

QString UltimoErrorCups() {
    const char* texto = cupsLastErrorString();
    QString t = texto ? QString::fromUtf8(texto) : QString();
    if (t.isEmpty())
        t = QString::fromUtf8(ippErrorString(cupsLastError()));
    return t;
}

// The name CUPS gives the page's paper: the size's own key for a known size,
// else a size of its own in millimetres.
QString NombreMedio(const QPageLayout& pagina) {
    const QPageSize tamano = pagina.pageSize();
    if (tamano.id() != QPageSize::Custom && !tamano.key().isEmpty())
        return tamano.key();
    const QSizeF mm = tamano.size(QPageSize::Millimeter);
    return QStringLiteral("Custom.%1x%2mm")
        .arg(QString::number(mm.width(), 'g', 6), QString::number(mm.height(), 'g', 6));
}

// A request on the scheduler: the job's number as its URI, and the user.
ipp_t* PedidoSobre(ipp_op_t operacion, int numero) {
    ipp_t* pedido = ippNewRequest(operacion);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(numero);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return pedido;
}

// A question to the scheduler over `http`, as cupsDoRequest asks it but
// without waiting a second for leave to send it: every wait for the scheduler
// goes through the connection's own timeout callback. `pedido` is freed; the
// answer is null when none came.
ipp_t* Pide(http_t* http, ipp_t* pedido, const char* recurso) {
    const size_t largo = ippLength(pedido);
    ipp_t* respuesta = nullptr;
    for (int intento = 0; intento < 2 && !respuesta; ++intento) {
        if (httpGetState(http) == HTTP_STATE_POST_RECV ||
            httpGetState(http) == HTTP_STATE_POST_SEND)
            httpFlush(http);
        if (httpGetState(http) != HTTP_STATE_WAITING ||
            qstricmp(httpGetField(http, HTTP_FIELD_CONNECTION), "close") == 0) {
            if (httpReconnect2(http, 5000, nullptr) != 0)
                break;
        }
        httpClearFields(http);
        httpSetExpect(http, static_cast<http_status_t>(0));
        httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
        httpSetLength(http, largo);
        if (httpPost(http, recurso) != 0) {
            // A connection that the scheduler closed since: once more, afresh.
            httpReconnect2(http, 5000, nullptr);
            continue;
        }
        ippSetState(pedido, IPP_STATE_IDLE);
        ipp_state_t estado;
        while ((estado = ippWrite(http, pedido)) != IPP_STATE_DATA && estado != IPP_STATE_ERROR) {
        }
        if (estado == IPP_STATE_ERROR)
            break;
        http_status_t http_estado;
        while ((http_estado = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
        }
        if (http_estado != HTTP_STATUS_OK) {
            httpFlush(http);
            break;
        }
        ipp_t* leida = ippNew();
        while ((estado = ippRead(http, leida)) != IPP_STATE_DATA && estado != IPP_STATE_ERROR) {
        }
        if (estado == IPP_STATE_ERROR) {
            ippDelete(leida);
            httpFlush(http);
            break;
        }
        respuesta = leida;
    }
    ippDelete(pedido);
    return respuesta;
}

// Opens the document of job `numero` (its one and last, a PDF) over `http`,
// as cupsStartDestDocument does but without waiting a second for leave to
// send it; what follows goes with cupsWriteRequestData and ends with
// cupsFinishDestDocument. False when the request cannot be sent.
bool EmpiezaDocumento(http_t* http, int numero, const QByteArray& nombre) {
    ipp_t* pedido = PedidoSobre(IPP_OP_SEND_DOCUMENT, numero);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr,
                 nombre.constData());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 CUPS_FORMAT_PDF);
    ippAddBoolean(pedido, IPP_TAG_OPERATION, "last-document", 1);
    bool enviado = false;
    if (httpGetState(http) == HTTP_STATE_WAITING) {
        httpClearFields(http);
        httpSetExpect(http, static_cast<http_status_t>(0));
        httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
        httpSetLength(http, 0); // in chunks: its length is not known yet
        if (httpPost(http, "/jobs/") == 0) {
            ipp_state_t estado;
            while ((estado = ippWrite(http, pedido)) != IPP_STATE_DATA &&
                   estado != IPP_STATE_ERROR) {
            }
            enviado = estado == IPP_STATE_DATA;
        }
    }
    ippDelete(pedido);
    return enviado;
}

// What an answer says of itself: the scheduler's sentence, else its status.
QString MensajeDe(ipp_t* respuesta) {
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "status-message", IPP_TAG_TEXT))
        if (const char* t = ippGetString(a, 0, nullptr); t && *t)
            return QString::fromUtf8(t);
    return QString::fromUtf8(ippErrorString(ippGetStatusCode(respuesta)));
}

bool Retirado(int estado) {
    return estado == 0 || estado == IPP_JSTATE_CANCELED || estado == IPP_JSTATE_ABORTED;
}

bool Terminado(int estado) {
    return estado >= IPP_JSTATE_CANCELED;
}

QString TextoSinRespuesta() {
    return TextoIdioma(194);
}
QString TextoConexionCerrada() {
    return TextoIdioma(195);
}

// Waits `ms` milliseconds, the window going on meanwhile.
void Pausa(int ms) {
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop espera;
    QTimer::singleShot(ms, &espera, &QEventLoop::quit);
    espera.exec();
}

} // namespace

// A connection of the job's own to the scheduler. While a request on it waits
// for the scheduler, the window goes on: every tenth of a second its events are
// processed; the wait gives up after TrabajoCups::plazoSinRespuestaMs. The
// job's counter of waiting requests keeps every other request of the job off
// its connections meanwhile.
class ConexionCups {
public:
    explicit ConexionCups(int& ocupado) : ocupado(ocupado) {}
    ~ConexionCups() {
        if (http)
            httpClose(http);
    }
    ConexionCups(const ConexionCups&) = delete;
    ConexionCups& operator=(const ConexionCups&) = delete;

    bool Abre(const QByteArray& servidor, int puerto) {
        http = httpConnect2(servidor.constData(), puerto, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                            30000, nullptr);
        if (http)
            httpSetTimeout(http, 0.1, &ConexionCups::Espera, this);
        return http != nullptr;
    }
    // After a request that got no answer: a fresh connection for the next one.
    void Reconecta() {
        if (http)
            httpReconnect2(http, 5000, nullptr);
    }
    http_t* Http() const { return http; }
    // The last request gave up waiting for the scheduler.
    bool SinRespuesta() const { return sinRespuesta; }
    // Why the last request got no answer, in words.
    QString Motivo() const { return sinRespuesta ? TextoSinRespuesta() : TextoConexionCerrada(); }

    // Marks a request on the connection while it lives.
    class Peticion {
    public:
        explicit Peticion(ConexionCups& c) : c(c) {
            ++c.ocupado;
            c.sinRespuesta = false;
            c.inicio.start();
        }
        ~Peticion() { --c.ocupado; }
        Peticion(const Peticion&) = delete;
        Peticion& operator=(const Peticion&) = delete;

    private:
        ConexionCups& c;
    };

private:
    static int Espera(http_t*, void* datos) {
        auto* c = static_cast<ConexionCups*>(datos);
        if (c->inicio.isValid() && c->inicio.elapsed() >= TrabajoCups::plazoSinRespuestaMs) {
            c->sinRespuesta = true;
            return 0;
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return 1;
    }

    int& ocupado;
    http_t* http = nullptr;
    QElapsedTimer inicio;
    bool sinRespuesta = false;
};

RespuestaTrabajo ConsultaTrabajo(http_t* conexion, int numero) {
    ipp_t* pedido = PedidoSobre(IPP_OP_GET_JOB_ATTRIBUTES, numero);
    static const char* const atributos[] = {"job-state", "job-state-message"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  atributos);
    ipp_t* respuesta = Pide(conexion, pedido, "/");
    RespuestaTrabajo r;
    if (!respuesta) {
        r.tipo = RespuestaTrabajo::SinRespuesta;
        return r;
    }
    const ipp_status_t estado = ippGetStatusCode(respuesta);
    if (estado > IPP_STATUS_OK_CONFLICTING) {
        // The scheduler's own sentence ("Job #7 does not exist.").
        r.motivo = MensajeDe(respuesta);
        ippDelete(respuesta);
        if (estado == IPP_STATUS_ERROR_NOT_FOUND) {
            r.tipo = RespuestaTrabajo::NoExiste;
            if (r.motivo.isEmpty())
                r.motivo = TextoEstadoTrabajo(numero, 0, QString());
        } else {
            r.tipo = RespuestaTrabajo::Error;
        }
        return r;
    }
    r.tipo = RespuestaTrabajo::Estado;
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-state", IPP_TAG_ENUM))
        r.estado = ippGetInteger(a, 0);
    QString mensaje;
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-state-message", IPP_TAG_TEXT))
        mensaje = QString::fromUtf8(ippGetString(a, 0, nullptr));
    ippDelete(respuesta);
    r.motivo = TextoEstadoTrabajo(numero, r.estado, mensaje);
    return r;
}

bool CancelaTrabajo(http_t* conexion, int numero) {
    ipp_t* respuesta = Pide(conexion, PedidoSobre(IPP_OP_CANCEL_JOB, numero), "/jobs/");
    if (!respuesta)
        return false;
    const ipp_status_t estado = ippGetStatusCode(respuesta);
    ippDelete(respuesta);
    if (estado <= IPP_STATUS_OK_CONFLICTING || estado == IPP_STATUS_ERROR_NOT_FOUND)
        return true;
    // "Not possible": the job already ended, one way or the other.
    if (estado == IPP_STATUS_ERROR_NOT_POSSIBLE) {
        const RespuestaTrabajo r = ConsultaTrabajo(conexion, numero);
        return r.tipo == RespuestaTrabajo::NoExiste ||
               (r.tipo == RespuestaTrabajo::Estado && Terminado(r.estado));
    }
    return false;
}

// The document of a job on its way to the scheduler. What the PDF writer
// writes is held back until two blocks are there; then the job's document
// request is opened (`empieza`) and everything but the last block goes into it,
// so that the scheduler holds the pages made so far and at most two blocks
// wait in memory. While the run stands still (a question left open), a byte
// of the block held back goes out every second, so that the scheduler does
// not close the request for want of data (not while another request of the job
// waits). A write that the scheduler refuses, or leaves unanswered, fails, and
// so does every write after it.
class FlujoCups : public QIODevice {
public:
    FlujoCups(ConexionCups& conexion, const int& ocupado, std::function<bool()> empieza)
        : conexion(conexion), ocupado(ocupado), empieza(std::move(empieza)) {
        pendiente.reserve(2 * tamanoBloque);
        latido.setInterval(intervaloLatidoMs);
        QObject::connect(&latido, &QTimer::timeout, this, [this] { Late(); });
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }

    // Hands everything held back to the scheduler, opening the document
    // request if it is not open yet: false when it was refused.
    bool Vacia() { return Envia(pendiente.size()); }
    // From now on what is written is dropped: the job is being withdrawn.
    void Descarta() {
        descartado = true;
        latido.stop();
    }
    bool Fallido() const { return fallido; }
    bool Empezado() const { return empezado; }
    const QString& Motivo() const { return motivo; }
    qint64 Enviados() const { return enviados; }

    static constexpr qsizetype tamanoBloque = 64 * 1024;
    static constexpr int intervaloLatidoMs = 1000;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* datos, qint64 n) override {
        if (descartado)
            return n;
        if (fallido)
            return -1;
        pendiente.append(datos, static_cast<qsizetype>(n));
        if (pendiente.size() >= 2 * tamanoBloque && !Envia(pendiente.size() - tamanoBloque))
            return -1;
        return n;
    }

private:
    // Sends the first `n` bytes held back.
    bool Envia(qsizetype n) {
        if (fallido || descartado)
            return false;
        ConexionCups::Peticion peticion(conexion);
        if (!empezado) {
            if (!empieza())
                return Falla();
            empezado = true;
            latido.start();
        }
        if (n > 0 && cupsWriteRequestData(conexion.Http(), pendiente.constData(),
                                          static_cast<size_t>(n)) != HTTP_STATUS_CONTINUE)
            return Falla();
        pendiente.remove(0, n);
        enviados += n;
        ultimoEnvio.start();
        return true;
    }
    // One byte, straight to the scheduler, when nothing went out for a while.
    void Late() {
        if (fallido || descartado || ocupado > 0 || pendiente.size() < 2 ||
            (ultimoEnvio.isValid() && ultimoEnvio.elapsed() < intervaloLatidoMs))
            return;
        if (!Envia(1))
            return;
        ConexionCups::Peticion peticion(conexion);
        if (httpFlushWrite(conexion.Http()) < 0)
            Falla();
    }
    bool Falla() {
        if (!fallido) {
            fallido = true;
            // What the scheduler said, when it answered; else what became of
            // the connection ("Broken pipe" or "Success" tell nobody anything).
            const ipp_status_t estado = cupsLastError();
            if (!conexion.SinRespuesta() && httpError(conexion.Http()) == 0 &&
                estado > IPP_STATUS_OK_CONFLICTING && estado < IPP_STATUS_ERROR_INTERNAL)
                motivo = UltimoErrorCups();
            if (motivo.isEmpty())
                motivo = conexion.Motivo();
            setErrorString(motivo);
        }
        latido.stop();
        return false;
    }

    ConexionCups& conexion;
    const int& ocupado;
    std::function<bool()> empieza;
    QByteArray pendiente;
    QTimer latido;
    QElapsedTimer ultimoEnvio;
    qint64 enviados = 0;
    bool empezado = false;
    bool fallido = false;
    bool descartado = false;
    QString motivo;
};

struct TrabajoCups::Destino {
    explicit Destino(int& ocupado) : documento(ocupado), consultas(ocupado) {}
    // The document's request stays open on its connection while the pages
    // are made; the job's questions go over the other one.
    ConexionCups documento;
    ConexionCups consultas;
    std::unique_ptr<plataforma::DestinoCups> cola;
};

TrabajoCups::TrabajoCups(const QString& impresora_, const QPageLayout& pagina, int resolucion)
    : TrabajoPdf(static_cast<QIODevice*>(nullptr), pagina, resolucion), impresora(impresora_),
      papel(NombreMedio(pagina)) {}

TrabajoCups::~TrabajoCups() {
    // The painter ends before the stream it writes into goes.
    if (numero || TrabajoPdf::Printing())
        Retira();
}

qint64 TrabajoCups::Enviados() const {
    return flujo ? flujo->Enviados() : 0;
}

void TrabajoCups::BeginDoc(const QString& titulo_) {
    if (TrabajoPdf::Printing() || ocupado)
        return;
    titulo = titulo_;
    perdido = false;
    retiroPendiente = false;

    // Two connections of the job's own to the scheduler; jobs that a program
    // which died left held are withdrawn first. Then the queue as CUPS knows
    // it (a printer found on the network gets its queue here).
    servidor = QByteArray(cupsServer());
    puerto = ippPort();
    destino = std::make_unique<Destino>(ocupado);
    if (!destino->documento.Abre(servidor, puerto) || !destino->consultas.Abre(servidor, puerto)) {
        FijaUltimoError(UltimoErrorCups());
        destino.reset();
        return;
    }
    {
        ConexionCups::Peticion peticion(destino->consultas);
        retenidos::RetiraHuerfanos(destino->consultas.Http(), QString::fromUtf8(servidor), puerto);
        destino->cola =
            std::make_unique<plataforma::DestinoCups>(impresora, destino->documento.Http());
    }
    if (!*destino->cola) {
        FijaUltimoError(destino->documento.SinRespuesta() ? destino->documento.Motivo()
                                                          : UltimoErrorCups());
        destino.reset();
        return;
    }
    cups_dest_t* cola = destino->cola->Destino();
    cups_dinfo_t* info = destino->cola->Info();

    // The copies are pages of the job: the queue prints it once. The job is
    // held until its document is whole: the scheduler drops a job that waits
    // for its document longer than its timeout (15 minutes, even while the
    // document arrives), but not a held one.
    cups_option_t* opciones = nullptr;
    int n = 0;
    n = cupsAddOption("copies", "1", n, &opciones);
    n = cupsAddOption("job-hold-until", "indefinite", n, &opciones);
    const QByteArray medio = papel.toUtf8();
    if (!medio.isEmpty())
        n = cupsAddOption("media", medio.constData(), n, &opciones);
    const QByteArray nombre = titulo.toUtf8();
    ipp_status_t estado;
    {
        ConexionCups::Peticion peticion(destino->documento);
        estado = cupsCreateDestJob(destino->documento.Http(), cola, info, &numero,
                                   nombre.constData(), n, opciones);
    }
    cupsFreeOptions(n, opciones);
    if (estado > IPP_STATUS_OK_CONFLICTING || numero <= 0) {
        numero = 0;
        FijaUltimoError(destino->documento.SinRespuesta() ? destino->documento.Motivo()
                                                          : UltimoErrorCups());
        destino.reset();
        return;
    }
    // Held from now on: recorded until it is released or withdrawn.
    retenidos::Anota(QString::fromUtf8(servidor), puerto, numero);
    ultimaRespuesta.start();

    // The job's one document, opened with its first pages and written as the
    // pages are made.
    flujo = std::make_unique<FlujoCups>(destino->documento, ocupado, [this] {
        return EmpiezaDocumento(destino->documento.Http(), numero, titulo.toUtf8());
    });
    FijaDispositivo(flujo.get());
    TrabajoPdf::BeginDoc(titulo);
    if (!TrabajoPdf::Printing()) {
        const QString error = TextoUltimoError();
        Retira();
        FijaUltimoError(error);
        return;
    }
    ultimaConsulta.start();
}

bool TrabajoCups::SigueEnCola() {
    RespuestaTrabajo r;
    {
        ConexionCups::Peticion peticion(destino->consultas);
        r = ConsultaTrabajo(destino->consultas.Http(), numero);
    }
    switch (r.tipo) {
    case RespuestaTrabajo::Estado:
        ultimaRespuesta.start();
        if (Retirado(r.estado)) {
            FijaUltimoError(r.motivo);
            return false;
        }
        break;
    case RespuestaTrabajo::NoExiste:
        FijaUltimoError(r.motivo);
        return false;
    case RespuestaTrabajo::Error:
    case RespuestaTrabajo::SinRespuesta:
        // Asked again next time, until the scheduler has been silent too long.
        if (r.tipo == RespuestaTrabajo::SinRespuesta)
            destino->consultas.Reconecta();
        if (ultimaRespuesta.elapsed() >= plazoSinRespuestaMs) {
            FijaUltimoError(r.tipo == RespuestaTrabajo::SinRespuesta ? destino->consultas.Motivo()
                                                                     : TextoSinRespuesta());
            return false;
        }
        break;
    }
    // The document's stream failed: the job can no longer be whole.
    if (flujo && flujo->Fallido()) {
        FijaUltimoError(flujo->Motivo());
        return false;
    }
    return true;
}

bool TrabajoCups::Printing() {
    if (!TrabajoPdf::Printing())
        return false;
    // A request of the job waits for the scheduler (this is a command run
    // meanwhile): nothing else goes over its connections.
    if (ocupado)
        return !retiroPendiente;
    if (retiroPendiente) {
        Retira();
        return false;
    }
    if (!(flujo && flujo->Fallido()) && ultimaConsulta.isValid() &&
        ultimaConsulta.elapsed() < intervaloMs)
        return true;
    ultimaConsulta.start();
    if (SigueEnCola())
        return true;
    if (retiroPendiente) {
        Retira();
        return false;
    }
    // The queue or the job went away: nothing of it can be printed any more.
    const QString motivo = TextoUltimoError();
    perdido = true;
    Retira();
    FijaUltimoError(motivo);
    return false;
}

void TrabajoCups::SueltaFlujo() {
    FijaDispositivo(nullptr);
    flujo.reset();
}

bool TrabajoCups::EsperaEstado(int& estado) {
    QElapsedTimer espera;
    espera.start();
    for (;;) {
        RespuestaTrabajo r;
        {
            ConexionCups::Peticion peticion(destino->consultas);
            r = ConsultaTrabajo(destino->consultas.Http(), numero);
        }
        if (r.tipo == RespuestaTrabajo::Estado || r.tipo == RespuestaTrabajo::NoExiste) {
            estado = r.tipo == RespuestaTrabajo::Estado ? r.estado : 0;
            if (!Retirado(estado))
                return true;
            FijaUltimoError(r.motivo);
            return false;
        }
        if (r.tipo == RespuestaTrabajo::SinRespuesta)
            destino->consultas.Reconecta();
        if (espera.elapsed() >= plazoSinRespuestaMs) {
            FijaUltimoError(r.tipo == RespuestaTrabajo::SinRespuesta ? destino->consultas.Motivo()
                                                                     : TextoSinRespuesta());
            return false;
        }
        ConexionCups::Peticion peticion(destino->consultas);
        Pausa(intervaloMs);
    }
}

bool TrabajoCups::Cancela() {
    // A scheduler that restarts or reloads drops what it was asked: the
    // withdrawal is asked again until it answers.
    QElapsedTimer espera;
    espera.start();
    ConexionCups::Peticion peticion(destino->consultas);
    while (!CancelaTrabajo(destino->consultas.Http(), numero)) {
        if (espera.elapsed() >= plazoSinRespuestaMs)
            return false;
        destino->consultas.Reconecta();
        Pausa(4 * intervaloMs);
    }
    return true;
}

void TrabajoCups::Retira() {
    // Nothing more goes out; the job is withdrawn, then its connections closed
    // with the document unfinished: the scheduler keeps nothing of it.
    if (flujo)
        flujo->Descarta();
    if (numero && destino) {
        const QString nombre = QString::fromUtf8(servidor);
        if (Cancela())
            retenidos::Olvida(nombre, puerto, numero);
        else
            retenidos::Suelta(nombre, puerto, numero); // withdrawn at the next print or start
    }
    TrabajoPdf::Abort();
    SueltaFlujo();
    numero = 0;
    retiroPendiente = false;
    destino.reset();
}

void TrabajoCups::Abort() {
    // While a request waits, the job is withdrawn once it returns.
    if (ocupado) {
        retiroPendiente = true;
        if (flujo)
            flujo->Descarta();
        return;
    }
    Retira();
}

void TrabajoCups::Falla(QString motivo) {
    Retira();
    FijaUltimoError(motivo);
    throw Exception(motivo);
}

void TrabajoCups::EndDoc() {
    if (!TrabajoPdf::Printing())
        throw EPrinter(QStringLiteral("Printer is not currently printing"));
    if (ocupado)
        return Abort();
    const bool cerrado = Cierra();
    if (!flujo->Vacia())
        Falla(flujo->Motivo());
    if (!cerrado)
        Falla(TextoUltimoError());

    ipp_status_t estado;
    {
        ConexionCups::Peticion peticion(destino->documento);
        estado = cupsFinishDestDocument(destino->documento.Http(), destino->cola->Destino(),
                                        destino->cola->Info());
    }
    if (estado > IPP_STATUS_OK_CONFLICTING) {
        const QString error =
            destino->documento.SinRespuesta() || httpError(destino->documento.Http())
                ? destino->documento.Motivo()
                : UltimoErrorCups();
        int ahora = 0;
        Falla(EsperaEstado(ahora) ? error : TextoUltimoError());
    }
    // A job withdrawn while it was waiting still takes its document: only the
    // queue's word on the job tells whether it will be printed.
    int ahora = 0;
    if (!EsperaEstado(ahora))
        Falla(TextoUltimoError());
    // Closed by a command while the document went out: withdrawn, not printed.
    if (retiroPendiente) {
        Retira();
        return;
    }
    // The document is whole: the job may print. The release is asked until
    // the scheduler answers, and then its word on the job is taken.
    QElapsedTimer espera;
    espera.start();
    for (;;) {
        ipp_status_t liberado;
        QString error;
        {
            ConexionCups::Peticion peticion(destino->consultas);
            ipp_t* respuesta =
                Pide(destino->consultas.Http(), PedidoSobre(IPP_OP_RELEASE_JOB, numero), "/jobs/");
            liberado =
                respuesta ? ippGetStatusCode(respuesta) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
            error = respuesta ? MensajeDe(respuesta) : destino->consultas.Motivo();
            ippDelete(respuesta);
        }
        if (liberado <= IPP_STATUS_OK_CONFLICTING)
            break;
        if (!EsperaEstado(ahora))
            Falla(TextoUltimoError());
        // A job released before the answer was lost no longer waits.
        if (ahora != IPP_JSTATE_HELD)
            break;
        if (liberado < IPP_STATUS_ERROR_INTERNAL &&
            liberado != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            Falla(error);
        if (espera.elapsed() >= plazoSinRespuestaMs)
            Falla(TextoSinRespuesta());
        destino->consultas.Reconecta();
        ConexionCups::Peticion peticion(destino->consultas);
        Pausa(4 * intervaloMs);
    }
    retenidos::Olvida(QString::fromUtf8(servidor), puerto, numero);
    SueltaFlujo();
    numero = 0;
    destino.reset();
}

QString TextoEstadoTrabajo(int numero, int estado, const QString& mensaje) {
    int id = 0;
    if (estado == IPP_JSTATE_CANCELED)
        id = 190;
    else if (estado == IPP_JSTATE_ABORTED)
        id = 191;
    else if (estado == 0)
        id = 192;
    if (id == 0)
        return mensaje;
    QString texto = TextoIdioma(id).arg(numero);
    // The scheduler's sentence gives the cause of an abort ("Job submission
    // timed out."); a bare keyword says nothing more.
    if (estado == IPP_JSTATE_ABORTED && mensaje.trimmed().contains(QLatin1Char(' ')))
        texto += QLatin1Char(' ') + mensaje.trimmed();
    return texto;
}

CapacidadesCopias LeeCapacidadesCopias(const QString& impresora) {
    CapacidadesCopias c;
    const plataforma::DestinoCups cola(impresora);
    if (!cola)
        return c;
    if (ipp_attribute_t* a =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, cola.Destino(), cola.Info(), CUPS_COPIES)) {
        int mayor = 0;
        if (ippGetValueTag(a) == IPP_TAG_RANGE)
            ippGetRange(a, 0, &mayor);
        else if (ippGetValueTag(a) == IPP_TAG_INTEGER)
            mayor = ippGetInteger(a, 0);
        c.copias = mayor > 1;
    }
    c.intercalar = cupsCheckDestSupported(CUPS_HTTP_DEFAULT, cola.Destino(), cola.Info(),
                                          "multiple-document-handling",
                                          "separate-documents-collated-copies") != 0;
    return c;
}
