#pragma once
// The way of a print job to its CUPS queue, off the window's thread. Two
// threads of the job's own, each with its own connection to the scheduler:
// the document's thread records the job, creates it (held) and sends its
// PDF as the window hands it over; the questions' thread asks after the job while
// its document arrives, releases it once the document is whole, and
// withdraws it when the window says so or the job is lost. The window hands
// over bytes and reads the job's state; it never waits here.
//
// Every wait for the scheduler gives up once the scheduler has not answered
// anything for the job's bound, and when the program ends
// (platform/TareasFondo.h), but one: the answer to the job's creation is
// still read after the run has failed, so that a job that the scheduler made
// late is withdrawn. The bound is the threads' alone: the window follows the
// phase they give the job. Once the document is whole and its release sent,
// the bound no longer withdraws the job (it may be printing): a release left
// unanswered that long hands the job over unconfirmed, and the job is asked
// after until the scheduler answers again, released again while it is still
// held. A withdrawal goes on until the scheduler confirms it, or the program
// ends: the job's record then stays, to be withdrawn at the next start.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cups/cups.h>
#include <deque>
#include <memory>
#include <mutex>

class ConexionHilo;

class EnvioCups {
public:
    struct Ajustes {
        QByteArray servidor; // the scheduler, as the window's thread names it
        int puerto = 0;
        http_encryption_t cifrado = HTTP_ENCRYPTION_IF_REQUESTED;
        QString cola;     // the queue
        QString titulo;   // the job's name
        QByteArray medio; // the paper's name on the queue ("media"); empty for its default
        int plazoSinRespuestaMs = 60000;
        int intervaloMs = 100; // how often the open job is asked after
    };

    enum class Fase {
        Creando,   // the job is being created on its queue
        Abierto,   // the job is held on its queue; its document goes out
        Entregado, // the document is whole and the job released: it prints
                   // (or its release went unanswered: `sinConfirmar`)
        Fallido,   // the job could not be created, or was lost: `motivo` says why
        Retirado,  // withdrawn on the window's word
    };

    // What the window may know of the job.
    struct Estado {
        Fase fase = Fase::Creando;
        int numero = 0;
        QString motivo;
        qint64 enEspera = 0; // bytes handed over and not yet sent
        qint64 enviados = 0; // bytes sent to the scheduler
        qint64 msSinRespuesta = 0;
        // Handed over, its release unanswered within the bound: only the
        // queue tells whether it prints.
        bool sinConfirmar = false;
        // Handed over to a queue that is paused: the job waits there.
        bool colaEnPausa = false;
    };

    // Creates the job on its threads; the window follows it with `Lee`.
    static std::shared_ptr<EnvioCups> Inicia(const Ajustes& ajustes);
    ~EnvioCups();
    EnvioCups(const EnvioCups&) = delete;
    EnvioCups& operator=(const EnvioCups&) = delete;

    // The next bytes of the document; dropped once the job is withdrawn or lost.
    void Entrega(QByteArray bloque);
    // The document is whole: once sent, the job is released.
    void Completa();
    // Withdraws the job (now, or as soon as it is created).
    void Retira();
    Estado Lee() const;
    // Milliseconds since the scheduler last answered anything of the job.
    qint64 MsSinRespuesta() const;

    // What of the document is held back while it is not whole, so that a
    // byte of it can go out every `intervaloLatidoMs` and keep the document's
    // request alive while the window stands still.
    static constexpr qint64 reserva = 64 * 1024;
    static constexpr int intervaloLatidoMs = 1000;
    // The most sent in one write.
    static constexpr qint64 trozoMaximo = 1024 * 1024;
    // How many bounds of silence the answer to a Create-Job is waited for.
    static constexpr int vecesEsperaCreacion = 10;

private:
    explicit EnvioCups(const Ajustes& ajustes);

    enum class Documento { Enviando, Terminado, Fallido };

    // The threads.
    void Documento_();
    void Consultas();

    // Opens `conexion` if it is not open: false when it cannot be.
    bool Conecta(ConexionHilo& conexion) const;
    // Whether a wait for the scheduler goes on: while the job is created;
    // while it is open and not withdrawn; while a withdrawal's attempt lasts.
    bool SigueCreando() const;
    bool SigueAbierto() const;
    bool SigueRetirando() const;
    // While the answer to the job's Create-Job is waited for: past the bound
    // the run fails, and the wait goes on (up to `vecesEsperaCreacion` bounds
    // of silence, and not once the program ends).
    bool SigueEsperandoCreacion();
    // While the release is asked: each attempt as long as the bound, the
    // release's own no longer than the bound; the window is told once the
    // release has gone unanswered that long and the job's question has gone
    // unanswered `intervalosPregunta` intervals.
    bool SigueLiberando();
    static constexpr int intervalosPregunta = 5;
    // The bound has passed since the scheduler last answered, or since the
    // release first went out, and the release has not taken effect.
    bool LiberacionVencida() const;
    // The job is handed over unconfirmed: the window's wait ends.
    void EntregaSinConfirmar();
    // Whether the job's queue is paused (stopped); false when it cannot be told.
    bool ColaEnPausa(ConexionHilo& conexion);
    void Libera(ConexionHilo& conexion);
    void Retirada(ConexionHilo& conexion);
    // The scheduler answered.
    void Respondio();
    // Why a request went unanswered, in words.
    QString MotivoSinRespuesta(const ConexionHilo& conexion) const;
    // Nothing more of the document goes out; with `m` held.
    void DescartaConBloqueo();
    // The job is lost or could not be made.
    void Falla(const QString& motivo);

    const Ajustes ajustes;
    mutable std::mutex m;
    std::condition_variable cambio;

    // The document, handed over by the window.
    std::deque<QByteArray> bloques;
    qsizetype desplazamiento = 0; // of the first block, already taken
    qint64 enEspera = 0;
    qint64 enviados = 0;
    bool completo = false;
    std::atomic<bool> retirar{false};

    Fase fase = Fase::Creando;
    int numero = 0;
    QString motivo;
    Documento documento = Documento::Enviando;
    QString motivoDocumento;
    std::atomic<std::int64_t> ultimaRespuestaMs; // steady clock
    std::atomic<std::int64_t> inicioRetiroMs{0}; // the withdrawal's attempt under way
    std::atomic<bool> retirando{false};          // the questions' thread withdraws the job
    // The release: under way, confirmed, when it first went out, and the
    // attempt under way.
    std::atomic<bool> liberando{false};
    std::atomic<bool> liberado{false};
    std::atomic<bool> preguntando{false}; // the job is asked after meanwhile
    std::atomic<std::int64_t> inicioLiberacionMs{0};
    std::atomic<std::int64_t> inicioIntentoMs{0};
    std::atomic<bool> sinConfirmar{false};
    bool colaEnPausa = false;
};
