#pragma once
// The requests of a print job to its CUPS scheduler, as the job's threads and
// the look for left-over jobs make them: each over a connection of the
// caller's own, waiting as that connection's timeout callback allows.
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
    QString motivo;  // in words, for a job withdrawn or unknown, an error or a refusal
    QString nombre;  // job-name, with a state
    QString usuario; // job-originating-user-name, with a state
};
RespuestaTrabajo ConsultaTrabajo(http_t* conexion, int numero);
// Cancels job `numero` over `conexion`: true when the scheduler answered that
// it is withdrawn, or ended, or unknown.
bool CancelaTrabajo(http_t* conexion, int numero);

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
// cupsFinishDestDocument. False when the request cannot be sent.
bool EmpiezaDocumento(http_t* http, int numero, const QByteArray& nombre);

// A job in state `estado` (0: unknown to the scheduler) that will not print.
inline bool EstadoRetirado(int estado) {
    return estado == 0 || estado == IPP_JSTATE_CANCELED || estado == IPP_JSTATE_ABORTED;
}
// A job that has ended, one way or the other.
inline bool EstadoTerminado(int estado) {
    return estado >= IPP_JSTATE_CANCELED;
}
