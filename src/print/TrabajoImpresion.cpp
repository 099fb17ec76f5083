/*
 * Writes a print job's pages as PDF, painted with a QPainter on a QPdfWriter, into either a file
 * it opens from a path and owns or a device the caller keeps open. BeginDoc builds the writer and
 * painter, NewPage starts pages and counts them, and Cierra ends the painter and writer and then
 * checks and closes the file. EndDoc and Abort both close through Cierra, and a job with a path
 * loses its file when it fails or is aborted. Each failure records its reason with
 * FijaUltimoError.
 */
#include "print/TrabajoImpresion.h"

#include "platform/Excepciones.h"
#include "print/TextoUltimoError.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

namespace {
const char* const NoImprime = "Printer is not currently printing";
}

// StandardMode makes the margins the unprintable strips, so each offset is the paint rectangle's
// corner minus the paper's; a 10 mm left margin at 300 pixels per inch gives about 118 pixels.
MedidasPagina MedidasDe(const QPageLayout& pagina, int resolucion) {
    QPageLayout l = pagina;
    l.setMode(QPageLayout::StandardMode);
    const QRect total = l.fullRectPixels(resolucion);
    const QRect imprimible = l.paintRectPixels(resolucion);
    MedidasPagina m;
    m.anchoFisico = total.width();
    m.altoFisico = total.height();
    m.desplazamientoX = imprimible.left() - total.left();
    m.desplazamientoY = imprimible.top() - total.top();
    m.pixelesX = resolucion;
    m.pixelesY = resolucion;
    return m;
}

TrabajoPdf::TrabajoPdf(const QString& ruta_, const QPageLayout& pagina_, int resolucion_)
    : ruta(ruta_), pagina(pagina_), resolucion(resolucion_),
      medidas(MedidasDe(pagina_, resolucion_)) {}

TrabajoPdf::TrabajoPdf(QIODevice* dispositivo_, const QPageLayout& pagina_, int resolucion_)
    : dispositivo(dispositivo_), pagina(pagina_), resolucion(resolucion_),
      medidas(MedidasDe(pagina_, resolucion_)) {}

TrabajoPdf::~TrabajoPdf() {
    if (pintor && pintor->isActive())
        Abort();
}

void TrabajoPdf::BeginDoc(const QString& titulo) {
    // A job already open ignores a second BeginDoc.
    if (TrabajoPdf::Printing())
        return;
    paginas = 0;
    // With a path, the file is replaced and owned by the job, and the device points at it.
    if (!ruta.isEmpty()) {
        auto f = std::make_unique<QFile>(ruta);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            FijaUltimoError(f->errorString());
            return;
        }
        archivo = std::move(f);
        dispositivo = archivo.get();
    }
    if (!dispositivo || !dispositivo->isWritable()) {
        FijaUltimoError(QStringLiteral("The print file is not open for writing."));
        return;
    }
    escritor = std::make_unique<QPdfWriter>(dispositivo);
    escritor->setResolution(resolucion);
    QPageLayout l = pagina;
    l.setMode(QPageLayout::StandardMode);
    escritor->setPageLayout(l);
    escritor->setTitle(titulo);
    escritor->setCreator(QStringLiteral("Folimatic"));
    pintor = std::make_unique<QPainter>();
    // A painter that cannot begin leaves Printing false, so the job stays closed.
    if (!pintor->begin(escritor.get())) {
        FijaUltimoError(QStringLiteral("The print file cannot be written."));
        pintor.reset();
        escritor.reset();
        archivo.reset();
        return;
    }
    // The first page starts with BeginDoc, so the count begins at one.
    paginas = 1;
}

void TrabajoPdf::NewPage() {
    // The job's own state: whether its printer still takes it is the run's question.
    if (!TrabajoPdf::Printing())
        throw EPrinter(QString::fromLatin1(NoImprime));
    if (!escritor->newPage()) {
        FijaUltimoError(QStringLiteral("A new page cannot be started."));
        throw EPrinter(QStringLiteral("NewPage\n") + TextoUltimoError());
    }
    ++paginas;
}

bool TrabajoPdf::Cierra() {
    bool ok = true;
    // Ending the painter writes out the rest of the PDF; the writer goes before the flush so that
    // its bytes are on the device when the file is checked.
    if (pintor && pintor->isActive())
        ok = pintor->end();
    pintor.reset();
    escritor.reset();
    if (auto* f = qobject_cast<QFileDevice*>(dispositivo)) {
        if (!f->flush() || f->error() != QFileDevice::NoError) {
            FijaUltimoError(f->errorString());
            ok = false;
        }
    }
    // Only a file the job opened itself is closed; the caller's device stays open.
    if (archivo) {
        archivo->close();
        archivo.reset();
        dispositivo = nullptr;
    }
    return ok;
}

void TrabajoPdf::EndDoc() {
    if (!TrabajoPdf::Printing())
        throw EPrinter(QString::fromLatin1(NoImprime));
    if (!Cierra()) {
        if (!ruta.isEmpty())
            QFile::remove(ruta);
        throw Exception(TextoUltimoError());
    }
}

void TrabajoPdf::Abort() {
    // Abort ignores whether the close worked; the file is removed either way.
    Cierra();
    if (!ruta.isEmpty())
        QFile::remove(ruta);
}

bool TrabajoPdf::Printing() {
    return pintor && pintor->isActive();
}

QPainter* TrabajoPdf::Canvas() {
    return TrabajoPdf::Printing() ? pintor.get() : nullptr;
}
