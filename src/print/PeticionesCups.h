#pragma once
// The requests of a print job to its CUPS scheduler, as the job's threads and
// the look for left-over jobs make them: each over a connection of the
// caller's own, waiting as that connection's timeout callback allows.
#include <QList>
#include <QString>
#include <cups/cups.h>

// Why a job of the queue will not be printed, in words of the interface
// language: job `numero` in state `estado` (IPP_JSTATE_*; 0 when the
// scheduler no longer knows the job); an aborted job's sentence is followed by
// the scheduler's own `mensaje` (job-state-message) when that is a sentence
// too. Other states give `mensaje` unchanged.
QString TextoEstadoTrabajo(int numero, int estado, const QString& mensaje);

// The scheduler's word on job `numero`, asked over `conexion`.
struct RespuestaTrabajo {
    enum Tipo {
        Estado,       // the job's state is `estado` (IPP_JSTATE_*)
        NoExiste,     // the scheduler does not know the job
        Error,        // the scheduler answered with an error
        SinRespuesta, // no answer: the connection failed or timed out
        Rechazo,      // the scheduler refused the question (HTTP status, authentication)
    };
    Tipo tipo = SinRespuesta;
    int estado = 0;
    QString motivo;    // in words, for a job withdrawn or unknown, an error or a refusal
    QString nombre;    // job-name, with a state
    QString usuario;   // job-originating-user-name, with a state
    QString uuid;      // job-uuid, with a state, when the scheduler gives it
    qint64 creado = 0; // time-at-creation, with a state (the scheduler's clock)
};
RespuestaTrabajo ConsultaTrabajo(http_t* conexion, int numero);
// Cancels job `numero` over `conexion`: true when the scheduler answered that
// it is withdrawn, or ended, or unknown. `respondio`, when given, tells
// whether the scheduler answered anything.
bool CancelaTrabajo(http_t* conexion, int numero, bool* respondio = nullptr);

// A job that has not ended, as the scheduler lists it.
struct TrabajoEnCola {
    int numero = 0;
    int estado = 0; // IPP_JSTATE_*
    QString nombre;
    QString usuario;
    QString uuid;
    qint64 creado = 0; // time-at-creation (the scheduler's clock)
};
// The jobs of every queue of the scheduler that have not ended, asked over
// `conexion`; false when the scheduler did not answer with them (`respondio`,
// when given, tells whether it answered anything).
bool TrabajosSinTerminar(http_t* conexion, QList<TrabajoEnCola>& trabajos,
                         bool* respondio = nullptr);

// A question to the scheduler over `http`, as cupsDoRequest asks it but
// without waiting a second for leave to send it: every wait for the scheduler
// goes through the connection's own timeout callback. A scheduler that asks
// for authentication gets it (as the connection's user, never with a password
// typed anywhere) and the question again; one that asks for encryption gets
// it. `pedido` is freed. The answer is null when none came; `estadoHttp` then
// tells why: the HTTP status that refused the question, or HTTP_STATUS_ERROR
// for no answer at all.
ipp_t* PideCups(http_t* http, ipp_t* pedido, const char* recurso,
                http_status_t* estadoHttp = nullptr);
// Connections opened on a thread of the program's own never ask for a
// password on a terminal: called first on every such thread.
void SinContrasenaEnEsteHilo();

// The words of the last error of a CUPS call on this thread.
QString UltimoErrorCups();
// A request on the scheduler about job `numero`: its URI, and the user.
ipp_t* PedidoSobre(ipp_op_t operacion, int numero);
// What an answer says of itself: the scheduler's sentence, else its status.
QString MensajeDe(ipp_t* respuesta);
// Opens the document of job `numero` (its one and last, a PDF) over `http`,
// as cupsStartDestDocument does but without waiting a second for leave to
// send it; what follows goes with cupsWriteRequestData and ends with
// TerminaDocumento. False when the request cannot be sent.
bool EmpiezaDocumento(http_t* http, int numero, const QByteArray& nombre);

// Ends the document opened with EmpiezaDocumento (its last chunk) and reads
// the scheduler's answer; null when none came, `estadoHttp` then as for
// PideCups.
ipp_t* TerminaDocumento(http_t* http, http_status_t* estadoHttp = nullptr);
// The scheduler's word on the queue `nombre`, asked over `http` for the
// attributes `atributos` (n of them; all when none), every wait as PideCups
// waits. A name with an instance ("queue/instance") is not asked: NoExiste.
struct RespuestaCola {
    enum Tipo {
        Existe,       // the queue's attributes are in `atributos`
        NoExiste,     // the scheduler has no such queue
        Error,        // the scheduler answered with an error, in `motivo`
        SinRespuesta, // no answer: the connection failed or timed out
        Rechazo,      // the scheduler refused the question, in `motivo`
    };
    RespuestaCola() = default;
    RespuestaCola(RespuestaCola&& o) noexcept
        : tipo(o.tipo), uri(o.uri), motivo(o.motivo), atributos(o.atributos) {
        o.atributos = nullptr;
    }
    RespuestaCola& operator=(RespuestaCola&&) = delete;
    ~RespuestaCola();
    Tipo tipo = SinRespuesta;
    QByteArray uri; // the queue's URI on the scheduler
    QString motivo;
    ipp_t* atributos = nullptr; // owned
};
RespuestaCola ConsultaCola(http_t* http, const QString& nombre,
                           const char* const* atributos = nullptr, int n = 0);
// Makes a job named `nombre` on the queue at `uri` with `opciones`, as
// cupsCreateDestJob does but with every wait as PideCups waits; `uuid`, when
// given, is the job-uuid it is asked for (a URN, "urn:uuid:..."), which
// the scheduler keeps. Its number; 0 when none was made, and `error` then
// holds the scheduler's words, or nothing when it did not answer.
int CreaTrabajo(http_t* http, const QByteArray& uri, const QByteArray& nombre, int n,
                cups_option_t* opciones, QString* error, const QByteArray& uuid = QByteArray());
// The IPP answer that follows the status line and fields on `http`, every
// part waited for as the connection's timeout callback allows; null when it
// could not be read whole.
ipp_t* LeeRespuestaIpp(http_t* http);

// A job in state `estado` (0: unknown to the scheduler) that will not print.
inline bool EstadoRetirado(int estado) {
    return estado == 0 || estado == IPP_JSTATE_CANCELED || estado == IPP_JSTATE_ABORTED;
}
// A job that has ended, one way or the other.
inline bool EstadoTerminado(int estado) {
    return estado >= IPP_JSTATE_CANCELED;
}
