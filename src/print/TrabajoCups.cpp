#include "print/TrabajoCups.h"

#include "platform/Excepciones.h"
#include "print/TextoUltimoError.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QSizeF>
#include <QTemporaryFile>
#include <cups/cups.h>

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
// know it; `motivo` receives the scheduler's words for it.
int EstadoTrabajo(int numero, QString& motivo) {
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(numero);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char* const atributos[] = {"job-state", "job-state-message", "job-state-reasons"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                  atributos);
    ipp_t* respuesta = cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/");
    if (!respuesta || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        motivo = UltimoErrorCups();
        ippDelete(respuesta);
        return 0;
    }
    int estado = 0;
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-state", IPP_TAG_ENUM))
        estado = ippGetInteger(a, 0);
    motivo.clear();
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-state-message", IPP_TAG_TEXT))
        motivo = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (motivo.isEmpty()) {
        if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-state-reasons", IPP_TAG_KEYWORD))
            motivo = QString::fromUtf8(ippGetString(a, 0, nullptr));
    }
    ippDelete(respuesta);
    return estado;
}

bool Retirado(int estado) {
    return estado == 0 || estado == IPP_JSTATE_CANCELED || estado == IPP_JSTATE_ABORTED;
}

} // namespace

struct TrabajoCups::Destino {
    cups_dest_t* destino = nullptr;
    cups_dinfo_t* info = nullptr;
    ~Destino() {
        if (info)
            cupsFreeDestInfo(info);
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

void TrabajoCups::BeginDoc(const QString& titulo_) {
    if (TrabajoPdf::Printing())
        return;
    titulo = titulo_;
    perdido = false;

    // The queue as CUPS knows it (a printer found on the network gets its
    // queue here).
    const QByteArray cola = impresora.toUtf8();
    destino = std::make_unique<Destino>();
    destino->destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, cola.constData(), nullptr);
    if (destino->destino)
        destino->info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, destino->destino);
    if (!destino->info) {
        FijaUltimoError(UltimoErrorCups());
        destino.reset();
        return;
    }

    // The copies are pages of the job: the queue prints it once.
    cups_option_t* opciones = nullptr;
    int n = 0;
    n = cupsAddOption("copies", "1", n, &opciones);
    const QByteArray medio = papel.toUtf8();
    if (!medio.isEmpty())
        n = cupsAddOption("media", medio.constData(), n, &opciones);
    const QByteArray nombre = titulo.toUtf8();
    const ipp_status_t estado =
        cupsCreateDestJob(CUPS_HTTP_DEFAULT, destino->destino, destino->info, &numero,
                          nombre.constData(), n, opciones);
    cupsFreeOptions(n, opciones);
    if (estado > IPP_STATUS_OK_CONFLICTING || numero <= 0) {
        numero = 0;
        FijaUltimoError(UltimoErrorCups());
        destino.reset();
        return;
    }

    temporal = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                QStringLiteral("/folimatic-XXXXXX.pdf"));
    if (!temporal->open()) {
        const QString error = temporal->errorString();
        SueltaTemporal();
        Retira();
        FijaUltimoError(error);
        return;
    }
    FijaDispositivo(temporal.get());
    TrabajoPdf::BeginDoc(titulo);
    if (!TrabajoPdf::Printing()) {
        const QString error = TextoUltimoError();
        SueltaTemporal();
        Retira();
        FijaUltimoError(error);
        return;
    }
    ultimaConsulta.start();
}

bool TrabajoCups::SigueEnCola() {
    QString motivo;
    const int estado = EstadoTrabajo(numero, motivo);
    if (!Retirado(estado))
        return true;
    if (motivo.isEmpty())
        motivo = QStringLiteral("Job #%1 was withdrawn from the queue.").arg(numero);
    FijaUltimoError(motivo);
    return false;
}

bool TrabajoCups::Printing() {
    if (!TrabajoPdf::Printing())
        return false;
    if (ultimaConsulta.isValid() && ultimaConsulta.elapsed() < intervaloMs)
        return true;
    ultimaConsulta.start();
    if (SigueEnCola())
        return true;
    // The queue or the job went away: nothing of it can be printed any more.
    const QString motivo = TextoUltimoError();
    perdido = true;
    TrabajoPdf::Abort();
    SueltaTemporal();
    Retira();
    FijaUltimoError(motivo);
    return false;
}

void TrabajoCups::SueltaTemporal() {
    FijaDispositivo(nullptr);
    temporal.reset();
}

void TrabajoCups::Retira() {
    if (numero && destino)
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, destino->destino, numero);
    numero = 0;
    destino.reset();
}

void TrabajoCups::Abort() {
    TrabajoPdf::Abort();
    SueltaTemporal();
    Retira();
}

void TrabajoCups::Falla(const QString& motivo) {
    SueltaTemporal();
    Retira();
    FijaUltimoError(motivo);
    throw Exception(motivo);
}

void TrabajoCups::EndDoc() {
    if (!TrabajoPdf::Printing())
        throw EPrinter(QStringLiteral("Printer is not currently printing"));
    if (!Cierra())
        Falla(TextoUltimoError());
    if (!temporal->seek(0))
        Falla(temporal->errorString());

    const QByteArray documento = titulo.toUtf8();
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, destino->destino, destino->info, numero,
                              documento.constData(), CUPS_FORMAT_PDF, 0, nullptr,
                              1) != HTTP_STATUS_CONTINUE) {
        const QString motivo = UltimoErrorCups();
        cupsFinishDestDocument(CUPS_HTTP_DEFAULT, destino->destino, destino->info);
        Falla(motivo);
    }
    QByteArray bloque(64 * 1024, Qt::Uninitialized);
    bool escrito = true;
    for (;;) {
        const qint64 leidos = temporal->read(bloque.data(), bloque.size());
        if (leidos < 0) {
            escrito = false;
            break;
        }
        if (leidos == 0)
            break;
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bloque.constData(),
                                 static_cast<size_t>(leidos)) != HTTP_STATUS_CONTINUE) {
            escrito = false;
            break;
        }
    }
    const QString errorLectura = escrito ? QString() : temporal->errorString();
    const ipp_status_t estado =
        cupsFinishDestDocument(CUPS_HTTP_DEFAULT, destino->destino, destino->info);
    if (estado > IPP_STATUS_OK_CONFLICTING)
        Falla(UltimoErrorCups());
    if (!escrito)
        Falla(errorLectura.isEmpty() ? UltimoErrorCups() : errorLectura);
    // A job withdrawn while it was waiting still takes its document: only the
    // queue's word on the job tells whether it will be printed.
    QString motivo;
    if (Retirado(EstadoTrabajo(numero, motivo))) {
        if (motivo.isEmpty())
            motivo = QStringLiteral("Job #%1 was withdrawn from the queue.").arg(numero);
        Falla(motivo);
    }
    SueltaTemporal();
    numero = 0;
    destino.reset();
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
