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
};

// The registry lives as long as the process: a task that is still joined at
// exit never finds it destroyed.
struct Registro {
    std::mutex m;
    std::condition_variable cambio;
    std::list<Tarea> tareas;
    std::atomic<bool> parar{false};
    bool rutinaFinal = false;
};

Registro& registro() {
    static Registro* r = new Registro;
    return *r;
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
    return registro().parar.load(std::memory_order_relaxed);
}

void Termina(int esperaMs) {
    Registro& r = registro();
    std::unique_lock<std::mutex> g(r.m);
    const auto todas = [&r] {
        for (const Tarea& t : r.tareas)
            if (t.esencial && !t.terminada)
                return false;
        return true;
    };
    r.cambio.wait_for(g, std::chrono::milliseconds(std::max(0, esperaMs)), todas);
    r.parar = true;
    std::list<Tarea> lista;
    lista.swap(r.tareas);
    g.unlock();
    for (Tarea& t : lista)
        if (t.hilo.joinable())
            t.hilo.join();
    g.lock();
    r.parar = false;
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
