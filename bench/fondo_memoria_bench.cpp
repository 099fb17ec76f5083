// A PDF page as the background picture, through the main window as the user
// loads it: the resident memory of the program and of the decoder before an
// A2 page is loaded, while it is the background, and once it has been
// deleted.
#include "DialogosMudos.h"
#include "MemoriaProceso.h"
#include "PaginaFormulario.h"
#include "app/Main.h"
#include "platform/Dialogos.h"
#include "platform/Pantalla.h"
#include "render/CargaImagen.h"
#include "render/DecodificadorExterno.h"
#include "support/ResidenteProceso.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

using Reloj = std::chrono::steady_clock;

// The main window on an A4 sheet, its dialogs mute.
class Ventana {
public:
    Ventana() : anteriores(plataforma::InstalaDialogos(MudosNuevos())) {
        plataforma::FijaMedidasPantalla(plataforma::MedidasPantalla{527, 1920});
        v = std::make_unique<TFFolimatic>();
        v->show();
        QCoreApplication::processEvents();
        if (v->papermmx <= 0) { // no printer here: an A4 sheet
            v->papermmx = 210;
            v->papermmy = 297;
            v->Panel2->resize(v->MmAPxX(210), v->MmAPxY(297));
        }
        v->bmpFondo = std::make_unique<QImage>();
    }
    ~Ventana() {
        v.reset();
        plataforma::InstalaDialogos(std::move(anteriores));
    }
    // Loads `ruta` as the background; false when it did not load.
    bool Carga(const QString& ruta) {
        v->CargaImagenFondo(ruta, v->bmpFondo.get());
        return v->rutaFondo == ruta && mudos->mensajes == 0;
    }

    std::unique_ptr<TFFolimatic> v;
    DialogosMudos* mudos = nullptr;

private:
    std::unique_ptr<plataforma::Dialogos> MudosNuevos() {
        auto d = std::make_unique<DialogosMudos>();
        mudos = d.get();
        return d;
    }
    std::unique_ptr<plataforma::Dialogos> anteriores;
};

// Waits until both processes are within 50 MB of `programa` and
// `decodificador`, at most 5 s (the memory is given back once nothing has
// been asked for half a second).
void EsperaDevuelta(double programa, double decodificador) {
    for (int i = 0; i < 100; ++i) {
        QCoreApplication::processEvents();
        if (ResidenteMb(::getpid()) < programa + 50 &&
            ResidenteMb(decodificador::PidDecodificador()) < decodificador + 50)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The resident memory, in MB, of the program and of the decoder with a small
// background (antes), with an A2 page at print quality as the background
// (8194 × 11585, cargado) and once it has been deleted (despues); the time
// is the load.
void BM_MemoriaFondoA2(benchmark::State& state) {
    QTemporaryDir dir;
    const QString pequena = QDir(dir.path()).filePath(QStringLiteral("pequena.pdf"));
    const QString a2 = QDir(dir.path()).filePath(QStringLiteral("a2.pdf"));
    if (!dir.isValid() || !EscribePaginaFormulario(pequena, QSizeF(300, 200)) ||
        !EscribePaginaFormulario(a2, QSizeF(1191, 1684))) {
        state.SkipWithError("cannot write the PDF");
        return;
    }
    Ventana ventana;
    for (auto _ : state) {
        if (!ventana.Carga(pequena)) {
            state.SkipWithError("the page did not load");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * decodificador::kEsperaOciosaMs));
        // What earlier benchmarks freed is handed back first: the floor is this window's.
        const double programa = ReiniciaPico();
        const double decodificador = ResidenteMb(decodificador::PidDecodificador());
        const auto t0 = Reloj::now();
        const bool cargada = ventana.Carga(a2);
        state.SetIterationTime(std::chrono::duration<double>(Reloj::now() - t0).count());
        if (!cargada || ventana.v->bmpFondo->size() != QSize(8194, 11585)) {
            state.SkipWithError("the page did not load");
            break;
        }
        state.counters["programa_antes"] = programa;
        state.counters["programa_cargado"] = ResidenteMb(::getpid());
        state.counters["decodificador_antes"] = decodificador;
        state.counters["decodificador_cargado"] = ResidenteMb(decodificador::PidDecodificador());
        ventana.v->Eliminar_imagenExecute();
        EsperaDevuelta(programa, decodificador);
        state.counters["programa_despues"] = ResidenteMb(::getpid());
        state.counters["decodificador_despues"] = ResidenteMb(decodificador::PidDecodificador());
    }
}
BENCHMARK(BM_MemoriaFondoA2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
