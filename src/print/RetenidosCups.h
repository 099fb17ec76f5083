#pragma once
// The record of this program's held CUPS jobs. A job is created held and
// released once its document is whole; while it is held, a small file in the
// user's state folder ($XDG_STATE_HOME/folimatic, else
// ~/.local/state/folimatic: a logout or a restart does not empty it) names
// the scheduler, the job (its number, its owner and its name on the queue)
// and the process that holds it, with the boot it runs in. A program that
// died mid-run (or between finishing the document and releasing it), or
// whose computer stopped, leaves its file behind: at start-up and before
// every print the jobs of such files are withdrawn, when the scheduler still
// holds them under the same number, owner and name (after a scheduler reset
// the number may name another job, which is left alone). The files of an
// instance that is still running are left alone: it must run in this boot,
// and its process number must be alive and have started when the file says
// (a reused number started later).
#include <QString>
#include <cups/cups.h>

namespace retenidos {

// Where the files are; created on demand.
QString Carpeta();
// The identity of this boot (empty where the system does not tell it).
QByteArray Arranque();

// Job `numero` of the scheduler `servidor` (port `puerto`), owned by
// `usuario` and named `nombre` on its queue, is held by this process, and
// open. False when the record cannot be written.
bool Anota(const QString& servidor, int puerto, int numero, const QString& usuario,
           const QString& nombre);
// The job is no longer open in this process, but its record stays: it was
// not withdrawn (the scheduler did not answer), and it will be later.
void Suelta(const QString& servidor, int puerto, int numero);
// The job is released, withdrawn or gone: its record goes.
void Olvida(const QString& servidor, int puerto, int numero);

// Withdraws the held jobs of every record left by a process no longer running
// (or by this one, for jobs it no longer has open). With `conexion`, only the
// records of the scheduler `servidor` are looked at, over that connection;
// without it, every record, each scheduler over a connection of its own. A record goes once its job
// is withdrawn or no longer held; a record whose scheduler does not answer stays. The number of
// jobs withdrawn.
int RetiraHuerfanos(http_t* conexion = nullptr, const QString& servidor = QString(),
                    int puerto = 0);
// The same on a thread of the program's own (platform/TareasFondo.h), when
// there is any record to look at: the window never waits for the scheduler,
// and the program waits for the thread before it ends.
void RetiraHuerfanosEnSegundoPlano();

} // namespace retenidos
