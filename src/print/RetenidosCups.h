#pragma once
// The record of this program's held CUPS jobs. A job is created held and
// released once its document is whole; from just before it is asked for
// until it is released or withdrawn, a small file in the user's state folder
// ($XDG_STATE_HOME/folimatic, else ~/.local/state/folimatic: a logout or a
// restart does not empty it) names the scheduler, the job and the process
// that holds it, with the boot it runs in and the machine. The job is named
// by its owner and its name on the queue, by the job-uuid it is asked for
// (the scheduler keeps it) and, once the scheduler has said them, by its
// number and its creation time; before that, by the scheduler's time just
// before it was asked for.
//
// A program that died mid-run (or between finishing the document and
// releasing it, or while its job was being created), or whose computer
// stopped, leaves its file behind: at start-up and before every print the
// jobs of such files are withdrawn, when the scheduler still holds them and
// they are the very job the record names: number, owner, name, job-uuid and
// creation time all as recorded (after a scheduler reset the number may name
// another job, which is left alone). A record without a number names the
// held job of that owner and name, created after its time, that carries its
// job-uuid; only that one is withdrawn. The files of an instance that is
// still running are left alone: it must run in this boot, and its process
// number must be alive and have started when the file says (a reused number
// started later). The files of another machine (a home folder shared over
// the network) are never looked at: their runs are that machine's.
//
// Files written by the earlier version of this program name no job-uuid,
// creation time nor machine, so their job cannot be told from another with
// the same number, owner and name: it is never withdrawn. Such a file is
// deleted once it is known to be of this machine (of this boot) and its
// process has ended; one of an earlier boot may be another machine's, and
// stays.
#include <QString>
#include <cups/cups.h>
#include <functional>

namespace retenidos {

// Where the files are; created on demand.
QString Carpeta();
// The identity of this boot (empty where the system does not tell it).
QByteArray Arranque();
// The identity of this machine: /etc/machine-id, else its host name. The
// variable FOLIMATIC_MAQUINA, when set, stands for it (a test that plays
// another machine sharing the home folder).
QByteArray Maquina();

// A job of this process's, as its record names it.
struct Nota {
    QString servidor; // the scheduler, and its port
    int puerto = 0;
    int numero = 0;  // 0 while the scheduler has not said it
    QString usuario; // the job's owner and name on its queue
    QString nombre;
    QString clave;     // the job-uuid it is asked for ("urn:uuid:..."): the record's key
    QString uuid;      // its job-uuid as the scheduler keeps it (empty when it gives none)
    qint64 desde = 0;  // the scheduler's time just before the job was asked for
    qint64 creado = 0; // its time-at-creation, once the scheduler has said it
};

// The job of `nota` is open in this process, and recorded so (written
// before its Create-Job is sent, and again once its number is known). False
// when the record cannot be written.
bool Anota(const Nota& nota);
// The job is no longer open in this process, but its record stays: it was
// not withdrawn (the scheduler did not answer), and it will be later. By the
// record's key, or by the job's number once it is known.
void Suelta(const QString& clave);
void Suelta(const QString& servidor, int puerto, int numero);
// The job is released, withdrawn, gone or never made: its record goes.
void Olvida(const QString& clave);
void Olvida(const QString& servidor, int puerto, int numero);

// Withdraws the held jobs of every record of this machine left by a process
// no longer running (or by this one, for jobs it no longer has open). With
// `conexion`, only the records of the scheduler `servidor` are looked at,
// over that connection; without it, every record, each scheduler over a
// connection of its own. A record goes once its job is withdrawn, no longer
// held or not its own; a record whose scheduler does not answer stays.
// `respondio` is called whenever the scheduler answers. The number of jobs
// withdrawn.
int RetiraHuerfanos(http_t* conexion = nullptr, const QString& servidor = QString(), int puerto = 0,
                    const std::function<void()>& respondio = {});
// The same on a thread of the program's own (platform/TareasFondo.h), when
// there is any record to look at: the window never waits for the scheduler,
// and the program waits for the thread before it ends.
void RetiraHuerfanosEnSegundoPlano();

} // namespace retenidos
