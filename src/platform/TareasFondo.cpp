#include "platform/TareasFondo.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace plataforma::tareas {

namespace {

struct Tarea {
    std::thread hilo;
    bool esencial = true;
    bool terminada = false;
    // 1 once the task is to give up; libcups reads it as a plain int while
    // it connects, so it is written and read here as an atomic.
    int parar = 0;
};

// The registry lives as long as the process: a task that is still joined at
// exit, or left running, never finds it destroyed.
struct Registro {
    std::mutex m;
    std::condition_variable cambio;
    std::list<Tarea> tareas;
    std::list<Tarea> dejadas; // questions told to give up at an end, and not done in time
    std::atomic<bool> parar{false};
    int pararFuera = 0; // the flag of the threads that are not tasks
    bool rutinaFinal = false;
};

Registro& registro() {
    static Registro* r = new Registro;
    return *r;
}

// The task the calling thread runs; none on other threads.
thread_local Tarea* tareaActual = nullptr;

void Avisa(int& bandera) {
    std::atomic_ref<int>(bandera).store(1, std::memory_order_relaxed);
}

// Joins the threads of the tasks that have finished; with `r.m` held.
void Recoge(Registro& r, std::unique_lock<std::mutex>& g) {
    std::list<Tarea> hechas;
    for (auto i = r.tareas.begin(); i != r.tareas.end();) {
        auto siguiente = std::next(i);
        if (i->terminada)
            hechas.splice(hechas.end(), r.tareas, i);
        i = siguiente;
    }
    g.unlock();
    for (Tarea& t : hechas)
        if (t.hilo.joinable())
            t.hilo.join();
    g.lock();
}

} // namespace

void Lanza(std::function<void()> tarea, bool esencial) {
    Registro& r = registro();
    std::unique_lock<std::mutex> g(r.m);
    Recoge(r, g);
    if (!r.rutinaFinal && QCoreApplication::instance()) {
        // The tasks end with the application, before the program's statics go.
        r.rutinaFinal = true;
        qAddPostRoutine([] { Termina(2000); });
    }
    r.tareas.emplace_back();
    Tarea* propia = &r.tareas.back();
    propia->esencial = esencial;
    propia->hilo = std::thread([&r, propia, tarea = std::move(tarea)] {
        tareaActual = propia;
        try {
            tarea();
        } catch (...) {
            // A task's failure stays in the task.
        }
        std::lock_guard<std::mutex> fin(r.m);
        propia->terminada = true;
        r.cambio.notify_all();
    });
}

bool Parar() {
    if (registro().parar.load(std::memory_order_relaxed))
        return true;
    return tareaActual &&
           std::atomic_ref<int>(tareaActual->parar).load(std::memory_order_relaxed) != 0;
}

int* BanderaParar() {
    return tareaActual ? &tareaActual->parar : &registro().pararFuera;
}

void Termina(int esperaMs) {
    Registro& r = registro();
    std::unique_lock<std::mutex> g(r.m);
    const auto esenciales = [&r] {
        for (const Tarea& t : r.tareas)
            if (t.esencial && !t.terminada)
                return false;
        return true;
    };
    r.cambio.wait_for(g, std::chrono::milliseconds(std::max(0, esperaMs)), esenciales);
    // Every task gives up: its waits and its connections end within moments.
    r.parar = true;
    Avisa(r.pararFuera);
    for (Tarea& t : r.tareas)
        Avisa(t.parar);
    const auto preguntas = [&r] {
        for (const Tarea& t : r.tareas)
            if (!t.esencial && !t.terminada)
                return false;
        return true;
    };
    r.cambio.wait_for(g, std::chrono::milliseconds(graciaParadaMs), preguntas);
    // A question still running then (a name that the system takes long to
    // look up) is left to the process's end: the program does not wait for
    // it. The essential tasks are joined.
    std::list<Tarea> lista;
    for (auto i = r.tareas.begin(); i != r.tareas.end();) {
        auto siguiente = std::next(i);
        if (i->esencial || i->terminada) {
            lista.splice(lista.end(), r.tareas, i);
        } else {
            i->hilo.detach();
            r.dejadas.splice(r.dejadas.end(), r.tareas, i);
        }
        i = siguiente;
    }
    g.unlock();
    for (Tarea& t : lista)
        if (t.hilo.joinable())
            t.hilo.join();
    g.lock();
    r.parar = false;
    std::atomic_ref<int>(r.pararFuera).store(0, std::memory_order_relaxed);
}

int Pendientes() {
    Registro& r = registro();
    std::lock_guard<std::mutex> g(r.m);
    int n = 0;
    for (const Tarea& t : r.tareas)
        n += !t.terminada;
    return n;
}

} // namespace plataforma::tareas
