#pragma once
// A print job on a CUPS queue. The job is created on the queue when it begins
// (so a queue that is missing or refuses jobs fails there), held until its
// document is whole (the scheduler drops a job that waits for its document
// longer than its timeout, but not a held one) and released at the end. The
// PDF goes to the scheduler as its pages are made, over a connection of the
// job's own, so that the run needs no room for itself on disk; while the run
// stands still, a byte at a time keeps the request alive. Every step's answer
// is checked, so a job that CUPS refuses is reported, not taken for printed.
// Abort withdraws the job from the queue.
//
// Every request goes over one of the job's two connections (the document's
// and the questions'), and while the scheduler does not answer the window goes
// on: its events are processed, so that it paints and Cancel works. A question
// that fails is asked again; only a job that the scheduler no longer knows, or
// a scheduler silent for `plazoSinRespuestaMs`, ends the run. While a request
// waits, nothing else goes over the job's connections: Printing answers from
// what is known, and Abort is carried out once the request returns. While the
// job is held it is recorded (print/RetenidosCups.h), so that a program that
// dies leaves no job held for ever.
#include "print/TrabajoImpresion.h"

#include <QElapsedTimer>
#include <QString>
#include <cups/cups.h>
#include <memory>

class FlujoCups;
class ConexionCups;

class TrabajoCups : public TrabajoPdf {
public:
    // A job for the queue `impresora`, its pages laid out as `pagina` at
    // `resolucion` pixels per inch.
    TrabajoCups(const QString& impresora, const QPageLayout& pagina, int resolucion);
    ~TrabajoCups() override;

    void BeginDoc(const QString& titulo) override;
    void EndDoc() override;
    void Abort() override;
    // Open, and the job still waiting on its queue: the queue is asked again at
    // most every `intervaloMs` milliseconds.
    bool Printing() override;
    bool Perdido() const override { return perdido; }

    // The job's number on the queue; 0 while none is open.
    int Numero() const { return numero; }
    // The bytes of the document handed to the scheduler so far.
    qint64 Enviados() const;

    static constexpr int intervaloMs = 100;
    // How long the scheduler may leave a request of the job unanswered (or
    // answer every question with an error) before the run ends.
    static inline int plazoSinRespuestaMs = 60000;

private:
    // Asks the queue whether the job still waits for its pages; false when it
    // was cancelled, aborted or removed, or the scheduler went silent (the
    // reason is recorded). A question that fails is asked again next time.
    bool SigueEnCola();
    // The job's state, asked until the scheduler answers (at most
    // `plazoSinRespuestaMs`); false, with the reason recorded, when it never
    // answers or the job was withdrawn.
    bool EsperaEstado(int& estado);
    // Withdraws the job, asking until the scheduler answers: false when it
    // never does (the job's record stays, to be withdrawn later).
    bool Cancela();
    // Closes the job's connection and forgets its document stream.
    void SueltaFlujo();
    // Withdraws the job from the queue, if there is one.
    void Retira();
    // The job could not be handed on: it is withdrawn, and Exception raised.
    // `motivo` is a copy: it may be the stream's own text, freed on withdrawal.
    [[noreturn]] void Falla(QString motivo);

    struct Destino; // the queue as CUPS describes it, and the job's connections
    std::unique_ptr<Destino> destino;
    QByteArray servidor; // the scheduler of the job
    int puerto = 0;
    int ocupado = 0;               // requests of the job waiting for the scheduler
    bool retiroPendiente = false;  // Abort came while a request was waiting
    QElapsedTimer ultimaRespuesta; // since the scheduler last answered a question
    QString impresora;
    QString titulo;
    QString papel;                    // the queue's name of the paper ("media")
    std::unique_ptr<FlujoCups> flujo; // the document on its way to the queue
    int numero = 0;
    bool perdido = false;
    QElapsedTimer ultimaConsulta;
};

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
    };
    Tipo tipo = SinRespuesta;
    int estado = 0;
    QString motivo; // in words, for a job withdrawn or unknown, or an error
};
RespuestaTrabajo ConsultaTrabajo(http_t* conexion, int numero);
// Cancels job `numero` over `conexion`: true when the scheduler answered that
// it is withdrawn, or ended, or unknown.
bool CancelaTrabajo(http_t* conexion, int numero);

// What a printer offers for copies: several copies at once, and collated copies.
struct CapacidadesCopias {
    bool copias = false;
    bool intercalar = false;
};
// Asks the queue `impresora`; a queue that cannot be asked offers neither.
CapacidadesCopias LeeCapacidadesCopias(const QString& impresora);
