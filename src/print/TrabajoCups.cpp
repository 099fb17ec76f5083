#include "print/TrabajoCups.h"

#include "platform/DestinoCups.h"
#include "platform/Excepciones.h"
#include "platform/TareasFondo.h"
#include "print/ConexionHilo.h"
#include "print/Detener.h"
#include "print/EnvioCups.h"
#include "print/PeticionesCups.h"
#include "print/TextoUltimoError.h"
#include "texts/Textos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QIODevice>
#include <QPageSize>
#include <QSet>
#include <QSizeF>
#include <QThread>
#include <QTimer>
#include <cups/cups.h>
#include <mutex>

namespace {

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

const char* const NoImprime = "Printer is not currently printing";

} // namespace

// What the PDF writer writes, handed to the job's threads: gathered into
// blocks, each handed over whole when it is full and at every page's end, so
// that the writer never waits. Once the job is withdrawn or lost the bytes go
// nowhere.
class SalidaEnvio : public QIODevice {
public:
    explicit SalidaEnvio(std::shared_ptr<EnvioCups> envio) : envio(std::move(envio)) {
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    // Hands over what was gathered.
    void Entrega() {
        if (actual.isEmpty())
            return;
        if (actual.capacity() > 2 * actual.size())
            actual.squeeze();
        envio->Entrega(std::move(actual));
        actual = QByteArray();
    }

    static constexpr qsizetype tamanoBloque = 64 * 1024;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* datos, qint64 n) override {
        actual.append(datos, static_cast<qsizetype>(n));
        if (actual.size() >= tamanoBloque)
            Entrega();
        return n;
    }

private:
    std::shared_ptr<EnvioCups> envio;
    QByteArray actual;
};

TrabajoCups::TrabajoCups(const QString& impresora_, const QPageLayout& pagina, int resolucion)
    : TrabajoPdf(static_cast<QIODevice*>(nullptr), pagina, resolucion), impresora(impresora_),
      papel(NombreMedio(pagina)) {}

TrabajoCups::~TrabajoCups() {
    // The painter ends before the stream it writes into goes; a job left open
    // is withdrawn, away from the window.
    if (envio && !abortado && !perdido) {
        const EnvioCups::Fase fase = envio->Lee().fase;
        if (fase == EnvioCups::Fase::Creando || fase == EnvioCups::Fase::Abierto)
            envio->Retira();
    }
    TrabajoPdf::Abort();
    FijaDispositivo(nullptr);
}

int TrabajoCups::Numero() const {
    return envio ? envio->Lee().numero : 0;
}

qint64 TrabajoCups::Enviados() const {
    return envio ? envio->Lee().enviados : 0;
}

qint64 TrabajoCups::EnEspera() const {
    return envio ? envio->Lee().enEspera : 0;
}

void TrabajoCups::EsperaConVentana(const std::function<bool()>& listo) {
    QCoreApplication* app = QCoreApplication::instance();
    const bool ventana = app && QThread::currentThread() == app->thread();
    while (!listo()) {
        if (ventana) {
            // Not a loop of its own: one that the application's end (the
            // window closed) would leave at once, the events untouched.
            QTimer despertador;
            despertador.setSingleShot(true);
            despertador.start(10);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } else {
            QThread::msleep(10);
        }
    }
}

EnvioCups::Estado TrabajoCups::EsperaFueraDe(EnvioCups::Fase fase, bool alDetener) {
    // The job's threads end every phase within the bound: the window only
    // follows them.
    EnvioCups::Estado estado;
    EsperaConVentana([&] {
        estado = envio->Lee();
        return abortado || estado.fase != fase || (alDetener && DetenerActivo());
    });
    return estado;
}

void TrabajoCups::BeginDoc(const QString& titulo) {
    if (TrabajoPdf::Printing() || envio)
        return;
    perdido = abortado = false;
    aviso.clear();

    EnvioCups::Ajustes a;
    a.servidor = QByteArray(cupsServer());
    a.puerto = ippPort();
    a.cifrado = cupsEncryption();
    a.cola = impresora;
    a.titulo = titulo;
    a.medio = papel.toUtf8();
    a.plazoSinRespuestaMs = plazoSinRespuestaMs;
    a.intervaloMs = intervaloMs;
    envio = EnvioCups::Inicia(a);

    // The job is made on its queue; meanwhile the window goes on, and a
    // command that ends the run (Abort, the window closed) ends the wait.
    creando = true;
    const EnvioCups::Estado estado = EsperaFueraDe(EnvioCups::Fase::Creando, true);
    creando = false;
    if (abortado || estado.fase != EnvioCups::Fase::Abierto) {
        const bool detenido = abortado || estado.fase == EnvioCups::Fase::Creando;
        envio->Retira();
        envio.reset();
        if (!detenido)
            FijaUltimoError(estado.motivo);
        return;
    }

    // The job's one document, written as the pages are made.
    salida = std::make_unique<SalidaEnvio>(envio);
    FijaDispositivo(salida.get());
    TrabajoPdf::BeginDoc(titulo);
    if (!TrabajoPdf::Printing()) {
        const QString error = TextoUltimoError();
        envio->Retira();
        FijaDispositivo(nullptr);
        salida.reset();
        envio.reset();
        FijaUltimoError(error);
    }
}

void TrabajoCups::Pierde(const QString& motivo) {
    perdido = true;
    if (envio)
        envio->Retira();
    TrabajoPdf::Abort();
    FijaUltimoError(motivo);
}

bool TrabajoCups::Printing() {
    if (!envio || abortado || perdido)
        return false;
    if (!TrabajoPdf::Printing() && !creando && !entregando)
        return false;
    const EnvioCups::Estado estado = envio->Lee();
    switch (estado.fase) {
    case EnvioCups::Fase::Fallido:
        Pierde(estado.motivo);
        return false;
    case EnvioCups::Fase::Retirado:
        Pierde(TextoEstadoTrabajo(estado.numero, IPP_JSTATE_CANCELED, QString()));
        return false;
    case EnvioCups::Fase::Entregado:
        return true;
    case EnvioCups::Fase::Creando:
    case EnvioCups::Fase::Abierto:
        break;
    }
    return true;
}

void TrabajoCups::EsperaEnvio() {
    if (!salida || !TrabajoPdf::Printing())
        return;
    // The page just made goes out while the next one is made.
    salida->Entrega();
    if (envio->Lee().enEspera <= limiteEnEsperaBytes)
        return;
    // The scheduler is behind: the run waits here, between two pages, until
    // it has caught up by half, or the run is stopped or its job lost.
    EsperaConVentana([this] {
        if (abortado || perdido || DetenerActivo() || !Printing())
            return true;
        return envio->Lee().enEspera <= limiteEnEsperaBytes / 2;
    });
}

void TrabajoCups::Abort() {
    // Withdrawn by the job's threads: the window does not wait for it.
    abortado = true;
    if (envio)
        envio->Retira();
    TrabajoPdf::Abort();
}

void TrabajoCups::Falla(QString motivo) {
    if (envio)
        envio->Retira();
    perdido = true;
    TrabajoPdf::Abort();
    FijaUltimoError(motivo);
    throw Exception(motivo);
}

void TrabajoCups::EndDoc() {
    if (!TrabajoPdf::Printing())
        throw EPrinter(QString::fromLatin1(NoImprime));
    const bool cerrado = Cierra();
    if (!cerrado)
        Falla(TextoUltimoError());
    salida->Entrega();
    envio->Completa();

    // The document goes out and the job is released; meanwhile the window
    // goes on. Closed by a command meanwhile, the job is withdrawn: that ends
    // the run without an error.
    entregando = true;
    const EnvioCups::Estado estado = EsperaFueraDe(EnvioCups::Fase::Abierto);
    entregando = false;
    if (abortado)
        return;
    if (estado.fase == EnvioCups::Fase::Entregado) {
        FijaDispositivo(nullptr);
        // Handed over, and yet not printing now: said, so that it is not
        // printed twice.
        if (estado.sinConfirmar)
            aviso = TextoIdioma(202).arg(estado.numero);
        else if (estado.colaEnPausa)
            aviso = TextoIdioma(203).arg(impresora, QString::number(estado.numero));
        return;
    }
    Falla(estado.fase == EnvioCups::Fase::Retirado
              ? TextoEstadoTrabajo(estado.numero, IPP_JSTATE_CANCELED, QString())
              : estado.motivo);
}

// ---------------------------------------------------------------------------
// Copies and collation of a queue

namespace {

// What a queue offers, from its "copies-supported" and
// "multiple-document-handling-supported" (either may be missing).
CapacidadesCopias CapacidadesDe(ipp_attribute_t* copias, ipp_attribute_t* documentos) {
    CapacidadesCopias c;
    if (copias) {
        int mayor = 0;
        if (ippGetValueTag(copias) == IPP_TAG_RANGE)
            ippGetRange(copias, 0, &mayor);
        else if (ippGetValueTag(copias) == IPP_TAG_INTEGER)
            mayor = ippGetInteger(copias, 0);
        c.copias = mayor > 1;
    }
    c.intercalar =
        documentos && ippContainsString(documentos, "separate-documents-collated-copies") != 0;
    return c;
}

// What a queue that was asked offers; nothing when it could not be asked.
std::optional<CapacidadesCopias> Pregunta(const QString& impresora, http_t* conexion) {
    static const char* const atributos[] = {"copies-supported",
                                            "multiple-document-handling-supported"};
    const RespuestaCola r = ConsultaCola(conexion, impresora, atributos, 2);
    if (r.tipo == RespuestaCola::Existe)
        return CapacidadesDe(ippFindAttribute(r.atributos, atributos[0], IPP_TAG_ZERO),
                             ippFindAttribute(r.atributos, atributos[1], IPP_TAG_KEYWORD));
    if (r.tipo != RespuestaCola::NoExiste)
        return std::nullopt;
    // A queue that the scheduler does not have under that name: the client's
    // way (an instance, a printer found on the network).
    const plataforma::DestinoCups cola(impresora, conexion);
    if (!cola) {
        // A queue that the scheduler does not know offers neither; one that
        // could not be asked is asked again next time.
        const ipp_status_t e = cupsLastError();
        if (e == IPP_STATUS_ERROR_NOT_FOUND || e == IPP_STATUS_OK)
            return CapacidadesCopias{};
        return std::nullopt;
    }
    return CapacidadesDe(
        cupsFindDestSupported(conexion, cola.Destino(), cola.Info(), CUPS_COPIES),
        cupsFindDestSupported(conexion, cola.Destino(), cola.Info(), "multiple-document-handling"));
}

struct Capacidades {
    std::mutex m;
    QHash<QString, CapacidadesCopias> conocidas;
    QSet<QString> preguntando;
};

Capacidades& capacidades() {
    static Capacidades* c = new Capacidades;
    return *c;
}

} // namespace

CapacidadesCopias LeeCapacidadesCopias(const QString& impresora) {
    http_t* conexion = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                    1, 30000, nullptr);
    if (!conexion)
        return CapacidadesCopias{};
    const CapacidadesCopias c = Pregunta(impresora, conexion).value_or(CapacidadesCopias{});
    httpClose(conexion);
    return c;
}

std::optional<CapacidadesCopias> CapacidadesConocidas(const QString& impresora) {
    Capacidades& c = capacidades();
    std::lock_guard<std::mutex> g(c.m);
    const auto i = c.conocidas.constFind(impresora);
    if (i == c.conocidas.constEnd())
        return std::nullopt;
    return *i;
}

void PreguntaCapacidades(const QString& impresora, bool deNuevo) {
    if (impresora.isEmpty())
        return;
    Capacidades& c = capacidades();
    {
        std::lock_guard<std::mutex> g(c.m);
        if (c.preguntando.contains(impresora) || (!deNuevo && c.conocidas.contains(impresora)))
            return;
        c.preguntando.insert(impresora);
        if (deNuevo)
            c.conocidas.remove(impresora);
    }
    const QByteArray servidor(cupsServer());
    const int puerto = ippPort();
    const http_encryption_t cifrado = cupsEncryption();
    const int plazo = TrabajoCups::plazoSinRespuestaMs;
    plataforma::tareas::Lanza(
        [=, &c] {
            SinContrasenaEnEsteHilo();
            QElapsedTimer reloj;
            reloj.start();
            ConexionHilo conexion([&reloj, plazo] {
                return !plataforma::tareas::Parar() && reloj.elapsed() < plazo;
            });
            std::optional<CapacidadesCopias> respuesta;
            if (conexion.Abre(servidor, puerto, cifrado, std::min(plazo, 30000)))
                respuesta = Pregunta(impresora, conexion.Http());
            std::lock_guard<std::mutex> g(c.m);
            c.preguntando.remove(impresora);
            if (respuesta)
                c.conocidas.insert(impresora, *respuesta);
        },
        false);
}
