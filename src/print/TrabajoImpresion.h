#pragma once
// One print job: the pages of a print run drawn with a QPainter between
// BeginDoc and EndDoc. `TrabajoPdf` writes the pages into a PDF file;
// `TrabajoCups` (print/TrabajoCups.h) sends them to a CUPS queue. The print
// run, the bitmap printer and the sheet renderer see only this interface.
#include "platform/Impresora.h"

#include <QPageLayout>
#include <QString>
#include <memory>

class QIODevice;
class QPainter;
class QPdfWriter;

// Device measures of a printer page, in device pixels, as the Windows device
// capabilities name them. Drawing coordinates start at the printable area's
// top-left corner, that is at (PHYSICALOFFSETX, PHYSICALOFFSETY) of the paper.
struct MedidasPagina {
    int anchoFisico = 0;     // PHYSICALWIDTH: the paper's width
    int altoFisico = 0;      // PHYSICALHEIGHT: the paper's height
    int desplazamientoX = 0; // PHYSICALOFFSETX: the unprintable strip at the left
    int desplazamientoY = 0; // PHYSICALOFFSETY: the unprintable strip at the top
    int pixelesX = 0;        // LOGPIXELSX
    int pixelesY = 0;        // LOGPIXELSY
};

// The measures of a page laid out at `resolucion` pixels per inch: its paper,
// and its margins as the unprintable strips.
MedidasPagina MedidasDe(const QPageLayout& pagina, int resolucion);

class TrabajoImpresion : public plataforma::TrabajoAbierto {
public:
    ~TrabajoImpresion() override = default;

    // Opens the job under a title; `Printing` tells afterwards whether it is open.
    // A failure records its reason (TextoUltimoError) and leaves the job closed.
    virtual void BeginDoc(const QString& titulo) = 0;
    // Ends the current page and starts the next one.
    virtual void NewPage() = 0;
    // Closes the job and hands its pages on. Raises Exception when they cannot
    // be handed on; the job is then withdrawn and closed.
    virtual void EndDoc() = 0;
    // Closes the job without handing its pages on (withdraws it).
    void Abort() override = 0;
    // True while the job is open and its printer still takes it.
    bool Printing() override = 0;
    // True when the job was lost while open: its printer or the job itself went
    // away. The reason is recorded (TextoUltimoError).
    virtual bool Perdido() const { return false; }
    // Between two pages: waits, the window's events handled, while the
    // printer is too far behind the pages made. Never called inside a page.
    virtual void EsperaEnvio() {}
    // True once the document is whole and on its way (EndDoc waits for it):
    // the job may then print what it has.
    virtual bool DocumentoEntero() const { return false; }
    // What the run's end says of a job handed on whole that may not print
    // at once (its queue paused, its hand-over unconfirmed); empty when there
    // is nothing to say.
    virtual QString Aviso() const { return QString(); }

    // The painter of the current page; null while the job is closed.
    virtual QPainter* Canvas() = 0;
    // The page's device measures.
    virtual const MedidasPagina& Medidas() const = 0;
    // How many pages the job has started (the first one with BeginDoc).
    virtual int Paginas() const = 0;
};

// A job whose pages go into a PDF file, as a printer would print them: the
// page layout's margins are the unprintable strips, and drawing starts at
// their corner.
class TrabajoPdf : public TrabajoImpresion {
public:
    // Pages into the file `ruta` (replaced by the job).
    TrabajoPdf(const QString& ruta, const QPageLayout& pagina, int resolucion);
    // Pages into an open device, owned by the caller.
    TrabajoPdf(QIODevice* dispositivo, const QPageLayout& pagina, int resolucion);
    ~TrabajoPdf() override;

    void BeginDoc(const QString& titulo) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() override;
    QPainter* Canvas() override;
    const MedidasPagina& Medidas() const override { return medidas; }
    int Paginas() const override { return paginas; }

protected:
    // Ends the painter and the file: true when every byte was written.
    bool Cierra();
    // The device the next BeginDoc writes into (owned by the caller).
    void FijaDispositivo(QIODevice* nuevo) { dispositivo = nuevo; }

private:
    QString ruta;
    QIODevice* dispositivo = nullptr;
    std::unique_ptr<QIODevice> archivo; // the file when the job writes to a path
    QPageLayout pagina;
    int resolucion;
    MedidasPagina medidas;
    std::unique_ptr<QPdfWriter> escritor;
    std::unique_ptr<QPainter> pintor;
    int paginas = 0;
};
