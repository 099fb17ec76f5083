#include "print/TrabajoCups.h"

#include "platform/Excepciones.h"
#include "print/TextoUltimoError.h"
#include "texts/Textos.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QPageSize>
#include <QSizeF>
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

// The state of job `numero` (IPP_JSTATE_*), or 0 when the scheduler does not
// know it; `motivo` receives, for a job withdrawn or unknown, why in words.
int EstadoTrabajo(int numero, QString& motivo) {
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(numero);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char* const atributos[] = {"job-state", "job-state-message"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  atributos);
    ipp_t* respuesta = cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/");
    if (!respuesta || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        // The scheduler's own sentence ("Job #7 does not exist.").
        motivo = UltimoErrorCups();
        ippDelete(respuesta);
        if (motivo.isEmpty())
            motivo = TextoEstadoTrabajo(numero, 0, QString());
        return 0;
    }
    int estado = 0;
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-state", IPP_TAG_ENUM))
        estado = ippGetInteger(a, 0);
    QString mensaje;
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-state-message", IPP_TAG_TEXT))
        mensaje = QString::fromUtf8(ippGetString(a, 0, nullptr));
    ippDelete(respuesta);
    motivo = TextoEstadoTrabajo(numero, estado, mensaje);
    return estado;
}

// Releases the held job `numero`: false when the scheduler refused.
bool Libera(int numero) {
    ipp_t* pedido = ippNewRequest(IPP_OP_RELEASE_JOB);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(numero);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/jobs"));
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

bool Retirado(int estado) {
    return estado == 0 || estado == IPP_JSTATE_CANCELED || estado == IPP_JSTATE_ABORTED;
}

} // namespace

// The document of a job on its way to the scheduler. What the PDF writer
// writes is held back until two blocks are there; then the job's document
// request is opened (`empieza`) and everything but the last block goes into it,
// so that the scheduler holds the pages made so far and at most two blocks
// wait in memory. While the run stands still (a question left open), a byte
// of the block held back goes out every second, so that the scheduler does
// not close the request for want of data. A write that the scheduler refuses
// fails, and so does every write after it.
class FlujoCups : public QIODevice {
public:
    FlujoCups(http_t* conexion, std::function<bool()> empieza)
        : conexion(conexion), empieza(std::move(empieza)) {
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
        if (!empezado) {
            if (!empieza())
                return Falla();
            empezado = true;
            latido.start();
        }
        if (n > 0 && cupsWriteRequestData(conexion, pendiente.constData(),
                                          static_cast<size_t>(n)) != HTTP_STATUS_CONTINUE)
            return Falla();
        pendiente.remove(0, n);
        enviados += n;
        ultimoEnvio.start();
        return true;
    }
    // One byte, straight to the scheduler, when nothing went out for a while.
    void Late() {
        if (fallido || descartado || pendiente.size() < 2 ||
            (ultimoEnvio.isValid() && ultimoEnvio.elapsed() < intervaloLatidoMs))
            return;
        if (!Envia(1) || httpFlushWrite(conexion) < 0)
            Falla();
    }
    bool Falla() {
        if (!fallido) {
            fallido = true;
            motivo = UltimoErrorCups();
            if (motivo.isEmpty())
                motivo = QStringLiteral("The print scheduler did not take the document.");
            setErrorString(motivo);
        }
        latido.stop();
        return false;
    }

    http_t* conexion;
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
    cups_dest_t* destino = nullptr;
    cups_dinfo_t* info = nullptr;
    // The job's own connection: its document request stays open on it while
    // the pages are made, so the job's other questions go on the default one.
    http_t* conexion = nullptr;
    ~Destino() {
        if (info)
            cupsFreeDestInfo(info);
        if (conexion)
            httpClose(conexion);
        if (destino)
            cupsFreeDests(1, destino);
    }
};

TrabajoCups::TrabajoCups(const QString& impresora_, const QPageLayout& pagina, int resolucion)
    : TrabajoPdf(static_cast<QIODevice*>(nullptr), pagina, resolucion), impresora(impresora_),
      papel(NombreMedio(pagina)) {}

TrabajoCups::~TrabajoCups() {
    if (numero)
        Abort();
}

qint64 TrabajoCups::Enviados() const {
    return flujo ? flujo->Enviados() : 0;
}

void TrabajoCups::BeginDoc(const QString& titulo_) {
    if (TrabajoPdf::Printing())
        return;
    titulo = titulo_;
    perdido = false;

    // The queue as CUPS knows it (a printer found on the network gets its
    // queue here), and a connection of the job's own to the scheduler.
    const QByteArray cola = impresora.toUtf8();
    destino = std::make_unique<Destino>();
    destino->destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, cola.constData(), nullptr);
    if (destino->destino)
        destino->conexion = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                         cupsEncryption(), 1, 30000, nullptr);
    if (destino->conexion)
        destino->info = cupsCopyDestInfo(destino->conexion, destino->destino);
    if (!destino->info) {
        FijaUltimoError(UltimoErrorCups());
        destino.reset();
        return;
    }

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
    const ipp_status_t estado =
        cupsCreateDestJob(destino->conexion, destino->destino, destino->info, &numero,
                          nombre.constData(), n, opciones);
    cupsFreeOptions(n, opciones);
    if (estado > IPP_STATUS_OK_CONFLICTING || numero <= 0) {
        numero = 0;
        FijaUltimoError(UltimoErrorCups());
        destino.reset();
        return;
    }

    // The job's one document, opened with its first pages and written as the
    // pages are made.
    flujo = std::make_unique<FlujoCups>(destino->conexion, [this] {
        const QByteArray documento = titulo.toUtf8();
        return cupsStartDestDocument(destino->conexion, destino->destino, destino->info, numero,
                                     documento.constData(), CUPS_FORMAT_PDF, 0, nullptr,
                                     1) == HTTP_STATUS_CONTINUE;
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
    if (flujo && flujo->Fallido()) {
        FijaUltimoError(flujo->Motivo());
        return false;
    }
    QString motivo;
    const int estado = EstadoTrabajo(numero, motivo);
    if (!Retirado(estado))
        return true;
    FijaUltimoError(motivo);
    return false;
}

bool TrabajoCups::Printing() {
    if (!TrabajoPdf::Printing())
        return false;
    if (!(flujo && flujo->Fallido()) && ultimaConsulta.isValid() &&
        ultimaConsulta.elapsed() < intervaloMs)
        return true;
    ultimaConsulta.start();
    if (SigueEnCola())
        return true;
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

void TrabajoCups::Retira() {
    // Nothing more goes out; the job is withdrawn, then its connection closed
    // with the document unfinished: the scheduler keeps nothing of it.
    if (flujo)
        flujo->Descarta();
    if (numero && destino)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, destino->destino->name, numero, 0);
    TrabajoPdf::Abort();
    SueltaFlujo();
    numero = 0;
    destino.reset();
}

void TrabajoCups::Abort() {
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
    const bool cerrado = Cierra();
    if (!flujo->Vacia())
        Falla(flujo->Motivo());
    if (!cerrado)
        Falla(TextoUltimoError());

    const ipp_status_t estado =
        cupsFinishDestDocument(destino->conexion, destino->destino, destino->info);
    if (estado > IPP_STATUS_OK_CONFLICTING)
        Falla(UltimoErrorCups());
    // A job withdrawn while it was waiting still takes its document: only the
    // queue's word on the job tells whether it will be printed.
    QString motivo;
    if (Retirado(EstadoTrabajo(numero, motivo)))
        Falla(motivo);
    // The document is whole: the job may print.
    if (!Libera(numero)) {
        const QString error = UltimoErrorCups();
        Falla(Retirado(EstadoTrabajo(numero, motivo)) ? motivo : error);
    }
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
    const QByteArray nombre = impresora.toUtf8();
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nombre.constData(), nullptr);
    if (!destino)
        return c;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, destino)) {
        if (ipp_attribute_t* a =
                cupsFindDestSupported(CUPS_HTTP_DEFAULT, destino, info, CUPS_COPIES)) {
            int mayor = 0;
            if (ippGetValueTag(a) == IPP_TAG_RANGE)
                ippGetRange(a, 0, &mayor);
            else if (ippGetValueTag(a) == IPP_TAG_INTEGER)
                mayor = ippGetInteger(a, 0);
            c.copias = mayor > 1;
        }
        c.intercalar =
            cupsCheckDestSupported(CUPS_HTTP_DEFAULT, destino, info, "multiple-document-handling",
                                   "separate-documents-collated-copies") != 0;
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, destino);
    return c;
}
