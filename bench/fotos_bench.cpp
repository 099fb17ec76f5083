// A run of N A4 sheets with a different photo on each: one variable-picture
// label of 40 × 30 mm whose items are 2000 × 1500 JPEG photos, into a PDF
// file at the CUPS queue's 1200 dpi:
//   BM_FotosSuelo: the floor, a plain loop drawing each photo shrunk while it
//     is decoded to its box at 600 pixels per inch (QImageReader's scaled
//     size) with QPdfWriter;
//   BM_FotosPliegos: the program's own run (ImprimePliegos on an offscreen
//     window, the job a PDF file drawn through the same page renderer).
// Counters: elapsed and processor ms per sheet, KB of PDF per sheet, the
// process's peak memory during the run, the size of one photo file, and the
// run against the best floor for the same N measured earlier in the same
// process.
#include "DialogosMudos.h"
#include "MemoriaProceso.h"
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Pantalla.h"
#include "print/TrabajoImpresion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr int kResolucion = 1200; // the CUPS queue's resolution
constexpr double kAnchoMm = 40, kAltoMm = 30;
constexpr int kFotosDistintas = 40; // the rest are links to these (the same work, less disk)

// A 2000 × 1500 photo: soft colour shapes under a fine grain, as a camera's
// JPEG holds (about 580 KB).
QImage Foto(int semilla) {
    QImage foto(2000, 1500, QImage::Format_RGB32);
    quint32 azar = 2654435761u * quint32(semilla + 1);
    const double fase = semilla * 0.7;
    for (int y = 0; y < foto.height(); ++y) {
        auto* linea = reinterpret_cast<QRgb*>(foto.scanLine(y));
        for (int x = 0; x < foto.width(); ++x) {
            azar = azar * 1664525u + 1013904223u;
            const int grano = int(azar >> 28) - 8;
            const double u = x / 300.0 + fase, v = y / 250.0 - fase;
            auto canal = [&](double base) { return std::clamp(int(base) + grano, 0, 255); };
            linea[x] = qRgb(canal(128 + 90 * std::sin(u) * std::cos(v)),
                            canal(128 + 80 * std::sin(u * 1.3 + v)),
                            canal(120 + 70 * std::cos(u * 0.7 - v * 1.1)));
        }
    }
    return foto;
}

// The photos of the run, one per sheet, in `carpeta`.
QStringList Fotos(const QTemporaryDir& carpeta, int n) {
    QStringList rutas;
    for (int i = 0; i < n; ++i) {
        const QString ruta =
            carpeta.filePath(QStringLiteral("foto%1.jpg").arg(i, 5, 10, QChar('0')));
        if (i < kFotosDistintas) {
            QImageWriter escritor(ruta, "jpeg");
            escritor.setQuality(88);
            escritor.write(Foto(i));
        } else {
            ::link(QFile::encodeName(rutas[i % kFotosDistintas]).constData(),
                   QFile::encodeName(ruta).constData());
        }
        rutas << ruta;
    }
    return rutas;
}

struct Medida {
    double msPorPliego = 0;
    double cpuPorPliego = 0;
    double kbPorPliego = 0;
};
std::map<int, Medida>& Suelos() {
    static std::map<int, Medida> s;
    return s;
}

void Informa(benchmark::State& state, int n, double ms, double cpu, const QString& pdf,
             const QString& foto) {
    state.counters["ms_per_sheet"] = ms / n;
    state.counters["cpu_ms_per_sheet"] = cpu / n;
    state.counters["KB_per_sheet"] = QFileInfo(pdf).size() / 1024.0 / n;
    state.counters["PDF_MB"] = QFileInfo(pdf).size() / 1048576.0;
    state.counters["peak_MB"] = PicoMb();
    state.counters["photo_KB"] = QFileInfo(foto).size() / 1024.0;
}

void BM_FotosSuelo(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir carpeta;
    const QStringList fotos = Fotos(carpeta, n);
    const QString pdf = carpeta.filePath(QStringLiteral("suelo.pdf"));
    const double mm = kResolucion / 25.4;
    // The box: the photo's proportions in 40 × 30 mm, at 600 pixels per inch.
    const QSize caja(int(std::ceil(kAnchoMm / 25.4 * 600)), int(std::ceil(kAltoMm / 25.4 * 600)));
    for (auto _ : state) {
        ReiniciaPico();
        QElapsedTimer t;
        t.start();
        const double cpu0 = MsCpu();
        {
            QPdfWriter escritor(pdf);
            escritor.setResolution(kResolucion);
            escritor.setPageLayout(
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            QPainter p(&escritor);
            for (int i = 0; i < n; ++i) {
                if (i > 0)
                    escritor.newPage();
                QImageReader lector(fotos[i]);
                lector.setScaledSize(caja);
                p.drawImage(QRectF(30 * mm, 40 * mm, kAnchoMm * mm, kAltoMm * mm), lector.read());
            }
        }
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpu = MsCpu() - cpu0;
        state.SetIterationTime(ms / 1000);
        Medida& suelo = Suelos()[n];
        if (suelo.msPorPliego == 0 || ms / n < suelo.msPorPliego)
            suelo.msPorPliego = ms / n;
        if (suelo.cpuPorPliego == 0 || cpu / n < suelo.cpuPorPliego)
            suelo.cpuPorPliego = cpu / n;
        suelo.kbPorPliego = QFileInfo(pdf).size() / 1024.0 / n;
        Informa(state, n, ms, cpu, pdf, fotos[0]);
    }
}

void BM_FotosPliegos(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir carpeta;
    const QStringList fotos = Fotos(carpeta, n);
    const QString pdf = carpeta.filePath(QStringLiteral("corrida.pdf"));
    auto propios = std::make_unique<DialogosMudos>();
    auto* mudos = propios.get();
    auto anteriores = plataforma::InstalaDialogos(std::move(propios));
    // The consistency check's question (the label has N items for N sheets) is
    // not asked; any other message is a failure.
    mudos->respuestaCaja = plataforma::idYes;
    plataforma::FijaMedidasPantalla(plataforma::MedidasPantalla{527, 1920});
    auto ventana = std::make_unique<TFFolimatic>();
    TFFolimatic& v = *ventana;
    v.show();
    QCoreApplication::processEvents();
    if (v.papermmx <= 0) { // no printer here: an A4 sheet
        v.papermmx = 210;
        v.papermmy = 297;
        v.Panel2->resize(v.MmAPxX(210), v.MmAPxY(297));
    }
    v.fabricaTrabajo = [pdf] {
        return std::make_unique<TrabajoPdf>(
            pdf, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
            kResolucion);
    };
    auto* imagen = new MyLabel(n, v.Panel2, etImagenVariable, true);
    imagen->move(v.MmAPxX(30), v.MmAPxY(40));
    imagen->resize(v.MmAPxX(kAnchoMm), v.MmAPxY(kAltoMm));
    v.label_vector.push_back(imagen);
    imagen->vData.assign(fotos.begin(), fotos.end());
    imagen->SeleccionaItem(0);
    v.Edit10->setText(QString::number(n));

    for (auto _ : state) {
        ReiniciaPico();
        QElapsedTimer t;
        t.start();
        const double cpu0 = MsCpu();
        v.ImprimePliegos(1, n, 1, true);
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpu = MsCpu() - cpu0;
        state.SetIterationTime(ms / 1000);
        Informa(state, n, ms, cpu, pdf, fotos[0]);
        if (const auto s = Suelos().find(n); s != Suelos().end() && s->second.msPorPliego > 0) {
            state.counters["vs_floor"] = ms / n / s->second.msPorPliego;
            state.counters["cpu_vs_floor"] = cpu / n / s->second.cpuPorPliego;
            state.counters["KB_vs_floor"] =
                QFileInfo(pdf).size() / 1024.0 / n / s->second.kbPorPliego;
        }
        if (!QFile::exists(pdf) || mudos->mensajes > 0)
            state.SkipWithError("the run failed");
    }
    v.Guardar1->setEnabled(false);
    ventana.reset();
    plataforma::FijaMedidasPantalla(std::nullopt);
    plataforma::InstalaDialogos(std::move(anteriores));
}

} // namespace

static double MinimoFotos(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
BENCHMARK(BM_FotosSuelo)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(2)
    ->ComputeStatistics("min", MinimoFotos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FotosPliegos)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(2)
    ->ComputeStatistics("min", MinimoFotos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
