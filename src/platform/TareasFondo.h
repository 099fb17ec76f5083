#pragma once
// Work of the program's own that runs off the window's thread: a print job's
// way to the print system and its withdrawal, the look for jobs that a program
// which died left held, the questions asked of a printer. Every task is a
// thread of this registry, and every one ends before the program does:
// `Termina` gives them a while to finish, then tells them to give up (they
// look at `Parar()` in every wait) and joins them. A task must leave nothing
// half done when it gives up: what it could not finish is recorded, to be
// finished at the next start.
#include <functional>

namespace plataforma {

namespace tareas {

// Starts `tarea` on a thread of its own. The program's end waits for a task
// that is `esencial` (a withdrawal); one that is not (a question whose
// answer only serves while the program runs) is told to give up at once.
void Lanza(std::function<void()> tarea, bool esencial = true);
// True once the program ends: a task stops waiting and gives up.
bool Parar();
// Waits at most `esperaMs` milliseconds for the essential tasks to finish,
// then tells every task to give up and joins them. New tasks may start
// afterwards.
void Termina(int esperaMs);
// The tasks still running.
int Pendientes();

} // namespace tareas

} // namespace plataforma
