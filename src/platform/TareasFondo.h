#pragma once
// Work of the program's own that runs off the window's thread: a print job's
// way to the print system and its withdrawal, the look for jobs that a program
// which died left held, the questions asked of a printer. Every task is a
// thread of this registry. At the program's end `Termina` gives the essential
// ones a while to finish, then tells every task to give up (they look at
// `Parar()` in every wait, and every connection they open gives up with
// `BanderaParar()`) and joins them; a question (a task that is not
// essential) that does not end within moments is left to the process's end.
// A task must leave nothing half done when it gives up: what it could not
// finish is recorded, to be finished at the next start.
#include <functional>

namespace plataforma {

namespace tareas {

// Starts `tarea` on a thread of its own. The program's end waits for a task
// that is `esencial` (a withdrawal); one that is not (a question whose
// answer only serves while the program runs) is told to give up at once.
void Lanza(std::function<void()> tarea, bool esencial = true);
// True once the calling task is to give up (the program ends): it stops
// waiting and gives up.
bool Parar();
// The calling task's flag of `Parar()` as libcups takes it for a connection
// that may be given up (httpConnect2, httpReconnect2): 1 once it is to give
// up. On a thread that is not a task, the flag of the program's end.
int* BanderaParar();
// Waits at most `esperaMs` milliseconds for the essential tasks to finish,
// then tells every task to give up and joins them: the essential ones
// whenever they end, the others if they end within `graciaParadaMs` (else
// they are left running, never waited for again). New tasks may start
// afterwards.
void Termina(int esperaMs);
// The tasks still running, but for those left at an end.
int Pendientes();

// How long `Termina` waits for the questions once they are told to give up.
inline constexpr int graciaParadaMs = 1000;

} // namespace tareas

} // namespace plataforma
