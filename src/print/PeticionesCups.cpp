/*
 * Sends IPP requests to the local CUPS scheduler over a connection the caller owns, and reads the
 * answers piece by piece so that every wait goes through that connection's timeout callback.
 * PideCups is the core loop: Prepara readies or reopens the connection, Cabecera sets the fields,
 * httpPost and ippWrite send the request, EsperaEstado reads the status, and LeeRespuestaIpp reads
 * the body through LeeDeLaConexion; a request for authentication or encryption sends the request
 * again. The job and queue queries build a request, hand it to PideCups, which frees it, and turn
 * the IPP status and attributes into RespuestaTrabajo, RespuestaCola, a job list or a job number.
 * EmpiezaDocumento and TerminaDocumento enclose the caller's document writes and must be called in
 * that order on the same connection.
 */
#include "print/PeticionesCups.h"

#include "platform/TareasFondo.h"
#include "texts/Textos.h"

#include <QByteArray>
#include <iterator>

// A null or empty last-error string falls back to the name of the last IPP status code, so the
// text is rarely empty.
QString UltimoErrorCups() {
    const char* texto = cupsLastErrorString();
    QString t = texto ? QString::fromUtf8(texto) : QString();
    if (t.isEmpty())
        t = QString::fromUtf8(ippErrorString(cupsLastError()));
    return t;
}

ipp_t* PedidoSobre(ipp_op_t operacion, int numero) {
    ipp_t* pedido = ippNewRequest(operacion);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(numero);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return pedido;
}

namespace {

// A password callback that returns null gives CUPS no password, so authentication that needs one
// fails instead of prompting.
const char* SinContrasena(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}

// The connection's next request goes out afresh when the scheduler said it
// would close this one.
bool Prepara(http_t* http) {
    // A connection left in the middle of a POST is flushed first, so the state check below can see
    // whether it is free again.
    if (httpGetState(http) == HTTP_STATE_POST_RECV || httpGetState(http) == HTTP_STATE_POST_SEND)
        httpFlush(http);
    // A connection that is still busy, or that the scheduler marked "Connection: close", is
    // reopened with a 5000 ms timeout and the thread's stop flag. A failed reconnect returns
    // false, and PideCups then stops with no answer.
    if (httpGetState(http) != HTTP_STATE_WAITING ||
        qstricmp(httpGetField(http, HTTP_FIELD_CONNECTION), "close") == 0)
        return httpReconnect2(http, 5000, plataforma::tareas::BanderaParar()) == 0;
    return true;
}

// The fields of a new request: IPP, and the credentials the scheduler took
// last on this connection.
void Cabecera(http_t* http, size_t largo) {
    // Fields left by the previous request on this connection are cleared before the new ones are
    // set.
    httpClearFields(http);
    // Without an Expect field the body follows the headers at once, with no wait for a 100
    // Continue.
    httpSetExpect(http, static_cast<http_status_t>(0));
    httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
    if (const char* credenciales = httpGetAuthString(http); credenciales && *credenciales)
        httpSetField(http, HTTP_FIELD_AUTHORIZATION, credenciales);
    httpSetLength(http, largo);
}

// What the IPP reader asks for, waiting for each part as the connection's
// timeout callback allows. libcups' own reader gives up after one timeout
// between two parts of an answer (a scheduler that stops for a moment after
// the answer's headers), and the answer is lost although it came.
ssize_t LeeDeLaConexion(void* datos, ipp_uchar_t* destino, size_t largo) {
    auto* http = static_cast<http_t*>(datos);
    size_t leidos = 0;
    // Stops early when httpRead2 returns 0 or an error and reports only the bytes gathered,
    // leaving ippReadIO to judge a short read.
    while (leidos < largo) {
        const ssize_t n =
            httpRead2(http, reinterpret_cast<char*>(destino) + leidos, largo - leidos);
        if (n <= 0)
            break;
        leidos += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(leidos);
}

// The answer's status line and fields, once the question is sent.
http_status_t EsperaEstado(http_t* http) {
    http_status_t estado;
    // Interim 100 Continue statuses are skipped until a final status arrives or the connection
    // falls back to waiting.
    do {
        estado = httpUpdate(http);
    } while (estado == HTTP_STATUS_CONTINUE && httpGetState(http) != HTTP_STATE_WAITING);
    return estado;
}

} // namespace

ipp_t* LeeRespuestaIpp(http_t* http) {
    ipp_t* leida = ippNew();
    ipp_state_t estado;
    // With blocking set, each ippReadIO call reads one more part of the answer; the loop runs
    // until the attributes are complete or reading fails.
    while ((estado = ippReadIO(http, &LeeDeLaConexion, 1, nullptr, leida)) != IPP_STATE_DATA &&
           estado != IPP_STATE_ERROR) {
    }
    // A partly read answer is dropped, and the rest of the body is flushed so the connection can
    // carry the next request.
    if (estado == IPP_STATE_ERROR) {
        ippDelete(leida);
        httpFlush(http);
        return nullptr;
    }
    return leida;
}

// The password callback is set per thread, which is why each of the program's threads must call
// this before it opens a connection.
void SinContrasenaEnEsteHilo() {
    cupsSetPasswordCB2(&SinContrasena, nullptr);
}

ipp_t* PideCups(http_t* http, ipp_t* pedido, const char* recurso, http_status_t* estadoHttp) {
    // The length is computed once and reused on every retry, since the same request is sent again.
    const size_t largo = ippLength(pedido);
    ipp_t* respuesta = nullptr;
    http_status_t rechazo = HTTP_STATUS_ERROR;
    // intentos counts only failed POSTs (at most two), autenticaciones counts 401 answers (at most
    // two), and cifrado allows a single switch to encryption. Between them these caps bound the
    // loop.
    int intentos = 0, autenticaciones = 0;
    bool cifrado = false;
    while (!respuesta && intentos < 2) {
        if (!Prepara(http))
            break;
        Cabecera(http, largo);
        if (httpPost(http, recurso) != 0) {
            // A connection that the scheduler closed since: once more, afresh.
            ++intentos;
            httpReconnect2(http, 5000, plataforma::tareas::BanderaParar());
            continue;
        }
        // Resetting the state makes ippWrite start again from the request header; on a retry, a
        // request already in DATA state would otherwise send nothing.
        ippSetState(pedido, IPP_STATE_IDLE);
        ipp_state_t estado;
        while ((estado = ippWrite(http, pedido)) != IPP_STATE_DATA && estado != IPP_STATE_ERROR) {
        }
        // A write error ends the loop with rechazo still HTTP_STATUS_ERROR, which the caller reads
        // as no answer.
        if (estado == IPP_STATE_ERROR)
            break;
        const http_status_t http_estado = EsperaEstado(http);
        if (http_estado == HTTP_STATUS_UNAUTHORIZED && autenticaciones < 2) {
            // The scheduler asks who we are: the connection's own credentials
            // (its socket's peer, its local certificate), never a password.
            ++autenticaciones;
            httpFlush(http);
            if (cupsDoAuthentication(http, "POST", recurso) == 0)
                continue;
            // Authentication that could not be done is reported as the 401 refusal.
            rechazo = http_estado;
            break;
        }
        if (http_estado == HTTP_STATUS_UPGRADE_REQUIRED && !cifrado) {
            // The scheduler takes the question only encrypted.
            cifrado = true;
            httpFlush(http);
            httpReconnect2(http, 5000, plataforma::tareas::BanderaParar());
            httpEncryption(http, HTTP_ENCRYPTION_REQUIRED);
            continue;
        }
        // A success status other than 200 leaves rechazo at HTTP_STATUS_ERROR; from 300 upward the
        // status itself is reported.
        if (http_estado != HTTP_STATUS_OK) {
            if (http_estado >= HTTP_STATUS_MULTIPLE_CHOICES)
                rechazo = http_estado;
            httpFlush(http);
            break;
        }
        respuesta = LeeRespuestaIpp(http);
        if (!respuesta)
            break;
    }
    // The request is freed on every path, including early breaks, so callers must not touch it
    // afterwards.
    ippDelete(pedido);
    if (estadoHttp)
        *estadoHttp = respuesta ? HTTP_STATUS_OK : rechazo;
    return respuesta;
}

// Sends only the request header; the POST to "/jobs/" stays open for the caller's document data,
// and the answer is read later by TerminaDocumento.
bool EmpiezaDocumento(http_t* http, int numero, const QByteArray& nombre) {
    ipp_t* pedido = PedidoSobre(IPP_OP_SEND_DOCUMENT, numero);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr,
                 nombre.constData());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 CUPS_FORMAT_PDF);
    ippAddBoolean(pedido, IPP_TAG_OPERATION, "last-document", 1);
    bool enviado = false;
    if (Prepara(http)) {
        Cabecera(http, 0); // in chunks: its length is not known yet
        if (httpPost(http, "/jobs/") == 0) {
            ipp_state_t estado;
            while ((estado = ippWrite(http, pedido)) != IPP_STATE_DATA &&
                   estado != IPP_STATE_ERROR) {
            }
            // Reports true only when the whole IPP header went out; no answer has been read yet.
            enviado = estado == IPP_STATE_DATA;
        }
    }
    ippDelete(pedido);
    return enviado;
}

// A zero-length write ends the chunked document body. Only after that does the scheduler send its
// status.
ipp_t* TerminaDocumento(http_t* http, http_status_t* estadoHttp) {
    http_status_t estado = HTTP_STATUS_ERROR;
    ipp_t* respuesta = nullptr;
    // The chunk that ends the document, then the scheduler's answer.
    if (httpWrite2(http, "", 0) >= 0) {
        estado = EsperaEstado(http);
        if (estado == HTTP_STATUS_OK) {
            respuesta = LeeRespuestaIpp(http);
        } else {
            httpFlush(http);
            // A status below 300 that is not OK cannot explain the refusal, so it is reported as
            // no answer (HTTP_STATUS_ERROR).
            if (estado < HTTP_STATUS_MULTIPLE_CHOICES)
                estado = HTTP_STATUS_ERROR;
        }
    }
    if (estadoHttp)
        *estadoHttp = respuesta ? HTTP_STATUS_OK : estado;
    return respuesta;
}

// Queries the queue's attributes at resource "/". r.uri is set before the request is sent, so a
// Rechazo or Error still carries it.
RespuestaCola ConsultaCola(http_t* http, const QString& nombre, const char* const* atributos,
                           int n) {
    RespuestaCola r;
    const QByteArray cola = nombre.toUtf8();
    // An empty name is also reported as NoExiste without asking the scheduler.
    if (cola.isEmpty() || cola.contains('/')) {
        // An instance ("queue/instance") is the client's own: its queue is
        // looked up the client's way.
        r.tipo = RespuestaCola::NoExiste;
        return r;
    }
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    r.uri = "ipp://localhost/printers/" + cola;
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, r.uri.constData());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    if (n > 0)
        ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", n,
                      nullptr, atributos);
    http_status_t estadoHttp = HTTP_STATUS_ERROR;
    ipp_t* respuesta = PideCups(http, pedido, "/", &estadoHttp);
    if (!respuesta) {
        // HTTP_STATUS_ERROR means nothing came back, so tipo keeps its default, SinRespuesta.
        if (estadoHttp != HTTP_STATUS_ERROR) {
            r.tipo = RespuestaCola::Rechazo;
            r.motivo = QString::fromUtf8(httpStatus(estadoHttp));
        }
        return r;
    }
    const ipp_status_t estado = ippGetStatusCode(respuesta);
    if (estado == IPP_STATUS_ERROR_NOT_FOUND) {
        r.tipo = RespuestaCola::NoExiste;
        ippDelete(respuesta);
    } else if (estado > IPP_STATUS_OK_CONFLICTING) {
        r.tipo = RespuestaCola::Error;
        r.motivo = MensajeDe(respuesta);
        ippDelete(respuesta);
    } else {
        r.tipo = RespuestaCola::Existe;
        // The answer now belongs to r, and its destructor frees it; the move constructor nulls the
        // source so the answer is not freed twice.
        r.atributos = respuesta;
    }
    return r;
}

RespuestaCola::~RespuestaCola() {
    ippDelete(atributos);
}

int CreaTrabajo(http_t* http, const QByteArray& uri, const QByteArray& nombre, int n,
                cups_option_t* opciones, QString* error, const QByteArray& uuid) {
    // The request goes to the queue's own resource.
    char esquema[32], usuario[256], host[256], recurso[1024];
    int puerto = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.constData(), esquema, sizeof(esquema), usuario,
                        sizeof(usuario), host, sizeof(host), &puerto, recurso,
                        sizeof(recurso)) < HTTP_URI_STATUS_OK)
        qstrncpy(recurso, "/printers/", sizeof(recurso));

    ipp_t* pedido = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    if (!nombre.isEmpty())
        ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                     nombre.constData());
    // The options are encoded twice, once per group, because cupsEncodeOptions2 adds only the
    // options that belong to the group it is given.
    cupsEncodeOptions2(pedido, n, opciones, IPP_TAG_OPERATION);
    cupsEncodeOptions2(pedido, n, opciones, IPP_TAG_JOB);
    if (!uuid.isEmpty())
        ippAddString(pedido, IPP_TAG_JOB, IPP_TAG_URI, "job-uuid", nullptr, uuid.constData());

    http_status_t estadoHttp = HTTP_STATUS_ERROR;
    ipp_t* respuesta = PideCups(http, pedido, recurso, &estadoHttp);
    int numero = 0;
    if (!respuesta) {
        if (error)
            *error = estadoHttp != HTTP_STATUS_ERROR ? QString::fromUtf8(httpStatus(estadoHttp))
                                                     : QString();
        return 0;
    }
    // numero stays 0 when the status is an error or the answer has no integer job-id; in both
    // cases the caller's error gets the answer's own words.
    if (ippGetStatusCode(respuesta) <= IPP_STATUS_OK_CONFLICTING)
        if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-id", IPP_TAG_INTEGER))
            numero = ippGetInteger(a, 0);
    if (numero <= 0 && error)
        *error = MensajeDe(respuesta);
    ippDelete(respuesta);
    return numero;
}

// Uses status-message only when it is non-empty text; otherwise the name of the IPP status code.
QString MensajeDe(ipp_t* respuesta) {
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "status-message", IPP_TAG_TEXT))
        if (const char* t = ippGetString(a, 0, nullptr); t && *t)
            return QString::fromUtf8(t);
    return QString::fromUtf8(ippErrorString(ippGetStatusCode(respuesta)));
}

// Asks only for the attributes the result fields need, at resource "/".
RespuestaTrabajo ConsultaTrabajo(http_t* conexion, int numero) {
    ipp_t* pedido = PedidoSobre(IPP_OP_GET_JOB_ATTRIBUTES, numero);
    static const char* const atributos[] = {"job-state", "job-state-message",
                                            "job-name",  "job-originating-user-name",
                                            "job-uuid",  "time-at-creation"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(atributos)), nullptr, atributos);
    http_status_t http = HTTP_STATUS_ERROR;
    ipp_t* respuesta = PideCups(conexion, pedido, "/", &http);
    RespuestaTrabajo r;
    if (!respuesta) {
        if (http != HTTP_STATUS_ERROR) {
            // Refused before it was read: the status in words.
            r.tipo = RespuestaTrabajo::Rechazo;
            r.motivo = QString::fromUtf8(httpStatus(http));
        } else {
            r.tipo = RespuestaTrabajo::SinRespuesta;
        }
        return r;
    }
    const ipp_status_t estado = ippGetStatusCode(respuesta);
    if (estado > IPP_STATUS_OK_CONFLICTING) {
        // The scheduler's own sentence ("Job #7 does not exist.").
        r.motivo = MensajeDe(respuesta);
        ippDelete(respuesta);
        if (estado == IPP_STATUS_ERROR_NOT_FOUND) {
            r.tipo = RespuestaTrabajo::NoExiste;
            // A NoExiste answer with no sentence from the scheduler gets the text for state 0, the
            // state of a job the scheduler no longer knows.
            if (r.motivo.isEmpty())
                r.motivo = TextoEstadoTrabajo(numero, 0, QString());
        } else {
            r.tipo = RespuestaTrabajo::Error;
        }
        return r;
    }
    r.tipo = RespuestaTrabajo::Estado;
    // estado stays 0 when job-state is missing, which TextoEstadoTrabajo and EstadoRetirado treat
    // as unknown to the scheduler.
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-state", IPP_TAG_ENUM))
        r.estado = ippGetInteger(a, 0);
    QString mensaje;
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-state-message", IPP_TAG_TEXT))
        mensaje = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-name", IPP_TAG_ZERO))
        r.nombre = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-originating-user-name", IPP_TAG_ZERO))
        r.usuario = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-uuid", IPP_TAG_URI))
        r.uuid = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "time-at-creation", IPP_TAG_INTEGER))
        r.creado = ippGetInteger(a, 0);
    ippDelete(respuesta);
    // motivo is filled for every state. Canceled, aborted and 0 get the program's own text; any
    // other state gets job-state-message unchanged.
    r.motivo = TextoEstadoTrabajo(numero, r.estado, mensaje);
    return r;
}

// respondio is true when any HTTP status came back, even a refusal.
bool CancelaTrabajo(http_t* conexion, int numero, bool* respondio) {
    http_status_t http = HTTP_STATUS_ERROR;
    ipp_t* respuesta = PideCups(conexion, PedidoSobre(IPP_OP_CANCEL_JOB, numero), "/jobs/", &http);
    if (respondio)
        *respondio = respuesta || http != HTTP_STATUS_ERROR;
    if (!respuesta)
        return false;
    const ipp_status_t estado = ippGetStatusCode(respuesta);
    ippDelete(respuesta);
    // A job the scheduler no longer knows counts as cancelled.
    if (estado <= IPP_STATUS_OK_CONFLICTING || estado == IPP_STATUS_ERROR_NOT_FOUND)
        return true;
    // "Not possible": the job already ended, one way or the other.
    if (estado == IPP_STATUS_ERROR_NOT_POSSIBLE) {
        // A second request over the same connection settles whether the job already ended or is
        // gone.
        const RespuestaTrabajo r = ConsultaTrabajo(conexion, numero);
        return r.tipo == RespuestaTrabajo::NoExiste ||
               (r.tipo == RespuestaTrabajo::Estado && EstadoTerminado(r.estado));
    }
    return false;
}

bool TrabajosSinTerminar(http_t* conexion, QList<TrabajoEnCola>& trabajos, bool* respondio) {
    trabajos.clear();
    // Asks the scheduler's root URI with which-jobs "not-completed", so the answer covers the jobs
    // of every queue.
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/");
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    static const char* const atributos[] = {"job-id",           "job-state",
                                            "job-name",         "job-uuid",
                                            "time-at-creation", "job-originating-user-name"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(atributos)), nullptr, atributos);
    http_status_t http = HTTP_STATUS_ERROR;
    ipp_t* respuesta = PideCups(conexion, pedido, "/", &http);
    if (respondio)
        *respondio = respuesta || http != HTTP_STATUS_ERROR;
    if (!respuesta)
        return false;
    // NOT_FOUND is accepted and yields an empty list; any other error status returns false.
    if (ippGetStatusCode(respuesta) > IPP_STATUS_OK_CONFLICTING &&
        ippGetStatusCode(respuesta) != IPP_STATUS_ERROR_NOT_FOUND) {
        ippDelete(respuesta);
        return false;
    }
    // One group of attributes a job, each begun by its number.
    TrabajoEnCola t;
    // guarda keeps the gathered job only when it has a positive job-id, then resets t for the next
    // group.
    const auto guarda = [&] {
        if (t.numero > 0)
            trabajos << t;
        t = TrabajoEnCola();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(respuesta); a; a = ippNextAttribute(respuesta)) {
        // Any attribute outside the job group, such as an operation attribute or a separator,
        // closes the job being gathered.
        if (ippGetGroupTag(a) != IPP_TAG_JOB) {
            guarda();
            continue;
        }
        const char* nombre = ippGetName(a);
        if (!nombre)
            continue;
        const QByteArray clave(nombre);
        // Attributes with an unexpected value tag are skipped, so the field keeps its default.
        if (clave == "job-id" && ippGetValueTag(a) == IPP_TAG_INTEGER)
            t.numero = ippGetInteger(a, 0);
        else if (clave == "job-state" && ippGetValueTag(a) == IPP_TAG_ENUM)
            t.estado = ippGetInteger(a, 0);
        else if (clave == "job-name")
            t.nombre = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (clave == "job-originating-user-name")
            t.usuario = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (clave == "job-uuid" && ippGetValueTag(a) == IPP_TAG_URI)
            t.uuid = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (clave == "time-at-creation" && ippGetValueTag(a) == IPP_TAG_INTEGER)
            t.creado = ippGetInteger(a, 0);
    }
    // The last job in the answer has nothing after it to close it, so it is saved here.
    guarda();
    ippDelete(respuesta);
    return true;
}

QString TextoEstadoTrabajo(int numero, int estado, const QString& mensaje) {
    int id = 0;
    // Only canceled, aborted and unknown (0) pick a text from TextoIdioma, with the job number
    // filled in.
    if (estado == IPP_JSTATE_CANCELED)
        id = 190;
    else if (estado == IPP_JSTATE_ABORTED)
        id = 191;
    else if (estado == 0)
        id = 192;
    // Pending, held, processing and completed states return mensaje unchanged.
    if (id == 0)
        return mensaje;
    QString texto = TextoIdioma(id).arg(numero);
    // The scheduler's sentence gives the cause of an abort ("Job submission
    // timed out."); a bare keyword says nothing more.
    if (estado == IPP_JSTATE_ABORTED && mensaje.trimmed().contains(QLatin1Char(' ')))
        texto += QLatin1Char(' ') + mensaje.trimmed();
    return texto;
}
