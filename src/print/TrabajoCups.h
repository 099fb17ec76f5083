#pragma once
// A print job on a CUPS queue. The job is created on the queue when it begins
// (so a queue that is missing or refuses jobs fails there), held until its
// document is whole (the scheduler drops a job that waits for its document
// longer than its timeout, but not a held one) and released at the end. The
// PDF goes to the scheduler as its pages are made, so that the run needs no
// room for itself on disk. Every step's answer is checked, so a job that CUPS
// refuses is reported, not taken for printed. Abort withdraws the job from the
// queue.
//
// Nothing of it talks to the scheduler on the window's thread: the job's way
// to the queue is a pair of threads of its own (print/EnvioCups.h) with their
// own connections, and the pages are handed to them through a buffer that
// never makes the window wait. The window looks at the job only between
// pages: there, and only there, it waits, its events handled, while the
// scheduler is behind by more than `limiteEnEsperaBytes`, while the job is
// created, and while the finished document goes out. A page once begun is
// finished with all its labels. The job ends when the scheduler says so, or
// when it has not answered anything for `plazoSinRespuestaMs`, as the job's
// threads decide (the window never applies the bound itself); a withdrawal
// goes on afterwards without holding the window. A job handed over whose
// release went unanswered, or whose queue is paused, is not printed at once:
// `Aviso` says so. While the job is held it is recorded
// (print/RetenidosCups.h), so that a program that dies leaves no job held for
// ever.
#include "print/EnvioCups.h"
#include "print/PeticionesCups.h"
#include "print/TrabajoImpresion.h"

#include <QString>
#include <cups/cups.h>
#include <functional>
#include <memory>
#include <optional>

class SalidaEnvio;

class TrabajoCups : public TrabajoPdf {
public:
    // A job for the queue `impresora`, its pages laid out as `pagina` at
    // `resolucion` pixels per inch.
    TrabajoCups(const QString& impresora, const QPageLayout& pagina, int resolucion);
    ~TrabajoCups() override;

    void BeginDoc(const QString& titulo) override;
    void EndDoc() override;
    void Abort() override;
    // Open, and the job still waiting on its queue as last heard (never asks).
    bool Printing() override;
    bool Perdido() const override { return perdido; }
    void EsperaEnvio() override;
    bool DocumentoEntero() const override { return entregando; }
    QString Aviso() const override { return aviso; }

    // The job's number on the queue; 0 while none is open.
    int Numero() const;
    // The bytes of the document handed to the scheduler so far.
    qint64 Enviados() const;
    // The bytes of the document made and not yet handed to the scheduler.
    qint64 EnEspera() const;

    // How often the job's state is asked while it is open, in milliseconds.
    static constexpr int intervaloMs = 100;
    // How long the scheduler may go without answering anything (or answer
    // every question with an error) before the run ends.
    static inline int plazoSinRespuestaMs = 60000;
    // How much of the document may wait for the scheduler before the run
    // waits for it between two pages.
    static inline qint64 limiteEnEsperaBytes = 32 * 1024 * 1024;

private:
    // The job is lost (its queue, the job itself or the scheduler went away):
    // nothing more is sent, the job is withdrawn and `motivo` recorded.
    void Pierde(const QString& motivo);
    // The job could not be handed on: it is withdrawn, and Exception raised.
    [[noreturn]] void Falla(QString motivo);
    // Waits until `listo`, the window's events handled meanwhile.
    void EsperaConVentana(const std::function<bool()>& listo);
    // Waits so until the job leaves `fase` or the run is aborted (or, with
    // `alDetener`, stopped); the job's state then.
    EnvioCups::Estado EsperaFueraDe(EnvioCups::Fase fase, bool alDetener = false);

    QString impresora;
    QString papel; // the queue's name of the paper ("media")
    std::shared_ptr<EnvioCups> envio;
    std::unique_ptr<SalidaEnvio> salida;
    bool creando = false;    // BeginDoc waits for the job to be created
    bool entregando = false; // EndDoc waits for the document to go out
    bool abortado = false;
    bool perdido = false;
    QString aviso;
};

// What a printer offers for copies: several copies at once, and collated copies.
struct CapacidadesCopias {
    bool copias = false;
    bool intercalar = false;
};
// Asks the queue `impresora` now, on a connection of its own; a queue that
// cannot be asked offers neither.
CapacidadesCopias LeeCapacidadesCopias(const QString& impresora);
// What is known of the queue `impresora`, asked off the window's thread and
// kept; nothing while it was never asked or the question is on its way.
std::optional<CapacidadesCopias> CapacidadesConocidas(const QString& impresora);
// Asks the queue `impresora` off the window's thread, unless its answer is
// known (`deNuevo`: ask even so, after the printer was set up again).
void PreguntaCapacidades(const QString& impresora, bool deNuevo = false);
