#pragma once
// The window's questions to the print system about its printers: their list,
// the default one, what a printer offers (its papers, its sizes of its own)
// and a Qt printer set to it. Qt's print support and libcups ask the
// scheduler and wait for it on the thread that asks, so these questions are
// asked by a thread of their own (platform/TareasFondo.h), one after another,
// each under the print job's bound for a silent scheduler
// (TrabajoCups::plazoSinRespuestaMs), and what they answer is kept. The
// window waits for an answer a short while (`esperaVentanaMs`), and only
// while the scheduler has been answering; else it goes on at once with what
// was last known, and takes the answer when it comes: `avisos()` tells it
// then, through its event loop. What is known is kept for each scheduler, as
// the window's thread names it (cupsServer).
#include "platform/Impresora.h"

#include <QList>
#include <QObject>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QPrinter;

namespace consultas {

// A printer as its queue described itself.
struct Descripcion {
    bool existe = false;      // the scheduler knows the queue
    QList<QPageSize> tamanos; // its papers, in its driver's order
    QPageSize predeterminado; // its default paper
    bool operator==(const Descripcion& o) const {
        return existe == o.existe && tamanos == o.tamanos && predeterminado == o.predeterminado;
    }
};

// An answer: the value as the scheduler gave it now (`fresca`), or as it was
// last known when the scheduler did not answer in time; no value while it
// never answered.
template <class T> struct Respuesta {
    std::optional<T> valor;
    bool fresca = false;
};

// The installed printers (QPrinterInfo::availablePrinterNames).
Respuesta<QStringList> Nombres();
// The default printer's name (QPrinterInfo::defaultPrinterName); empty when
// there is none.
Respuesta<QString> Predeterminada();
// What the printer `impresora` offers (QPrinterInfo::printerInfo).
Respuesta<Descripcion> Describe(const QString& impresora);
// The sizes of its own that the printer `impresora` takes; nullopt inside
// for none (plataforma::Impresora::MedidasPropiasDe).
Respuesta<std::optional<plataforma::MedidasPropias>> Medidas(const QString& impresora);
// A Qt printer set to `impresora` at 1200 pixels per inch, with the printer's
// default paper, upright, its margins the printer's own unprintable strips:
// made now, or else the one made for it when it was last asked; null when
// none can be had (the printer is gone, or the scheduler never answered).
std::shared_ptr<QPrinter> Prepara(const QString& impresora);
// Keeps `printer`, made by Prepara and no longer used, for the next time that
// `impresora` is chosen, unless a newer one is there.
void Devuelve(const QString& impresora, std::shared_ptr<QPrinter> printer);

// What is known, asking nothing.
std::optional<QStringList> NombresConocidos();
std::optional<Descripcion> DescripcionConocida(const QString& impresora);
std::optional<std::optional<plataforma::MedidasPropias>> MedidasConocidas(const QString& impresora);

// Whether the scheduler answered the last question that the window waited for.
bool Responde();
// Whether a question about what the printer `impresora` offers is on its way.
bool Preguntando(const QString& impresora);

// Counts the questions that went without an answer in time while it lives
// (on the window's thread): a step of the window that used what was last
// known is taken again once the print system answers.
class Vigia {
public:
    Vigia();
    bool SinRespuesta() const;

private:
    int inicio;
};

// Tells the window's thread, through its event loop, that the scheduler
// answered a question.
class Avisos : public QObject {
    Q_OBJECT
signals:
    void Respuesta();
};
Avisos& avisos();

// How long the window waits for an answer, while the scheduler answers.
inline int esperaVentanaMs = 1500;

} // namespace consultas
