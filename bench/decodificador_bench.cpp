// What decoding PDF pages and metafiles in the separate decoder process costs:
// each picture decoded in this process (the decoders called directly) and
// through folimatic-decode (CargaImagen, as the program does), in the same
// run. The difference is the price of the isolation: the process round trip
// and the pixels handed over in shared memory.
#include "Decodificadores.h"
#include "DialogosMudos.h"
#include "PaginaFormulario.h"
#include "platform/Dialogos.h"
#include "render/CargaImagen.h"
#include "render/DecodificadorExterno.h"
#include "render/LimiteImagen.h"
#include "support/MuestrasImagen.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <chrono>
#include <unistd.h>

namespace {

// The sample files, written once for the whole run.
class Muestras {
public:
    static Muestras& Una() {
        static Muestras m;
        return m;
    }
    QString pdf, wmf, emf;
    bool valida = false;

private:
    Muestras() {
        if (!dir.isValid())
            return;
        pdf = QDir(dir.path()).filePath(QStringLiteral("a4.pdf"));
        wmf = QDir(dir.path()).filePath(QStringLiteral("a.wmf"));
        emf = QDir(dir.path()).filePath(QStringLiteral("a.emf"));
        valida = EscribePaginaFormulario(pdf) && Escribe(wmf, Wmf()) && Escribe(emf, Emf());
    }

    static bool Escribe(const QString& ruta, const QByteArray& datos) {
        QFile f(ruta);
        return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
    }

    // Little-endian records.
    using Bytes = muestras::Bytes;

    // A placeable WMF of 800 × 600 pixels with 200 filled rectangles.
    static QByteArray Wmf() {
        Bytes regs;
        auto reg = [&](quint16 funcion, const Bytes& params) {
            regs.u32(3 + quint32(params.b.size()) / 2).u16(funcion);
            regs.b.append(params.b);
        };
        reg(0x020B, Bytes().u16(0).u16(0));     // SETWINDOWORG
        reg(0x020C, Bytes().u16(600).u16(800)); // SETWINDOWEXT
        reg(0x02FC, Bytes().u16(0).u32(0x000000FF).u16(0));
        reg(0x012D, Bytes().u16(0));
        for (int i = 0; i < 200; ++i) {
            const quint16 x = quint16((i * 37) % 760), y = quint16((i * 53) % 560);
            reg(0x041B, Bytes().u16(y + 40).u16(x + 40).u16(y).u16(x));
        }
        reg(0x0000, Bytes());
        Bytes cab;
        cab.u16(1).u16(9).u16(0x0300).u32(9 + quint32(regs.b.size()) / 2).u16(1).u32(8).u16(0);
        Bytes colocable;
        colocable.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(800).u16(600).u16(96).u32(0);
        quint16 suma = 0;
        for (int i = 0; i < colocable.b.size(); i += 2)
            suma ^= qFromLittleEndian<quint16>(colocable.b.constData() + i);
        colocable.u16(suma);
        return colocable.b + cab.b + regs.b;
    }

    // An EMF of 800 × 600 pixels with 200 filled rectangles.
    static QByteArray Emf() {
        Bytes regs;
        int n = 1;
        auto reg = [&](quint32 tipo, const Bytes& cuerpo) {
            regs.u32(tipo).u32(8 + quint32(cuerpo.b.size()));
            regs.b.append(cuerpo.b);
            ++n;
        };
        reg(39, Bytes().u32(1).u32(0).u32(0x000000FF).u32(0));
        reg(37, Bytes().u32(1));
        for (int i = 0; i < 200; ++i) {
            const int x = (i * 37) % 760, y = (i * 53) % 560;
            reg(43, Bytes().i32(x).i32(y).i32(x + 40).i32(y + 40));
        }
        reg(14, Bytes().u32(0).u32(16).u32(20));
        Bytes cab;
        cab.u32(1).u32(108);
        cab.i32(0).i32(0).i32(799).i32(599);
        cab.i32(0).i32(0).i32(21167).i32(15875);
        cab.u32(0x464D4520).u32(0x10000).u32(quint32(108 + regs.b.size())).u32(quint32(n));
        cab.u16(2).u16(0).u32(0).u32(0).u32(0);
        cab.i32(1920).i32(1080).i32(508).i32(286);
        cab.u32(0).u32(0).u32(0).i32(508000).i32(285750);
        return cab.b + regs.b;
    }

    QTemporaryDir dir;
};

QByteArray Lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same picture decoded in this process: the file read and decoded.
void EnProceso(benchmark::State& state, const QString& ruta, decodificador::Formato formato,
               int calidad) {
    if (!Muestras::Una().valida) {
        state.SkipWithError("cannot write the samples");
        return;
    }
    auto decodifica = [&](QImage& img) {
        const QByteArray datos = Lee(ruta);
        const decodificador::Estado e =
            formato == decodificador::Formato::Pdf
                ? decodificador::DecodificaPdf(datos, calidad, kBytesMaximosImagen, {}, img)
                : decodificador::DecodificaMetarchivo(datos, formato, kBytesMaximosImagen, {}, img);
        return e == decodificador::Estado::Correcto && !img.isNull();
    };
    // Once before the timing, as in the other process: the memory of the
    // first picture is fresh in both.
    QImage previa;
    if (!decodifica(previa)) {
        state.SkipWithError("the picture did not decode");
        return;
    }
    previa = QImage();
    for (auto _ : state) {
        QImage img;
        if (!decodifica(img)) {
            state.SkipWithError("the picture did not decode");
            break;
        }
        benchmark::DoNotOptimize(img.constBits());
    }
}

// Through the decoder process, as the program loads it (the process started
// before the timing, as it is after the first picture).
void EnDecodificador(benchmark::State& state, const QString& ruta, int calidad) {
    if (!Muestras::Una().valida) {
        state.SkipWithError("cannot write the samples");
        return;
    }
    auto propios = std::make_unique<DialogosMudos>();
    auto* mudos = propios.get();
    auto anteriores = plataforma::InstalaDialogos(std::move(propios));
    QImage previa;
    if (!CargaImagen(ruta, previa, calidad).ok) {
        state.SkipWithError("the decoder did not answer (folimatic-decode beside the benchmark?)");
    } else {
        previa = QImage();
        for (auto _ : state) {
            QImage img;
            const ResultadoCarga r = CargaImagen(ruta, img, calidad);
            if (!r.ok || img.isNull() || mudos->mensajes) {
                state.SkipWithError("the picture did not load");
                break;
            }
            benchmark::DoNotOptimize(img.constBits());
        }
    }
    plataforma::InstalaDialogos(std::move(anteriores));
}

} // namespace

static void BM_PdfA4EnProceso(benchmark::State& state) {
    EnProceso(state, Muestras::Una().pdf, decodificador::Formato::Pdf, int(state.range(0)));
}
static void BM_PdfA4EnDecodificador(benchmark::State& state) {
    EnDecodificador(state, Muestras::Una().pdf, int(state.range(0)));
}
// 0: screen quality (1819 × 2573); 1: print quality (4959 × 7017).
// Every figure of this file is elapsed time: through the decoder the work is
// done in the other process, and the processor time of this one (a wait)
// would neither compare with the decoding here nor stop the iterations.
BENCHMARK(BM_PdfA4EnProceso)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfA4EnDecodificador)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

static void BM_WmfEnProceso(benchmark::State& state) {
    EnProceso(state, Muestras::Una().wmf, decodificador::Formato::Wmf, 0);
}
static void BM_WmfEnDecodificador(benchmark::State& state) {
    EnDecodificador(state, Muestras::Una().wmf, 0);
}
BENCHMARK(BM_WmfEnProceso)->MinTime(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WmfEnDecodificador)->MinTime(1)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_EmfEnProceso(benchmark::State& state) {
    EnProceso(state, Muestras::Una().emf, decodificador::Formato::Emf, 0);
}
static void BM_EmfEnDecodificador(benchmark::State& state) {
    EnDecodificador(state, Muestras::Una().emf, 0);
}
BENCHMARK(BM_EmfEnProceso)->MinTime(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmfEnDecodificador)->MinTime(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Both ways in turn within each iteration, so that the load of the machine
// weighs on both alike: the counters give each one's mean time and the
// difference, the price of the isolation. Screen quality only: at print
// quality each way frees and takes 139 MB of fresh memory that the other then
// faults in again, which on a virtual machine costs more than the decoding
// and would be measured instead of it (BM_PdfA4EnProceso/1 and
// BM_PdfA4EnDecodificador/1 compare print quality, each warm).
static void BM_SobrecostePdfA4(benchmark::State& state) {
    const int calidad = int(state.range(0));
    const QString ruta = Muestras::Una().pdf;
    if (!Muestras::Una().valida) {
        state.SkipWithError("cannot write the samples");
        return;
    }
    auto propios = std::make_unique<DialogosMudos>();
    auto anteriores = plataforma::InstalaDialogos(std::move(propios));
    using Reloj = std::chrono::steady_clock;
    double enProceso = 0, enDecodificador = 0;
    auto local = [&] {
        QImage img;
        return decodificador::DecodificaPdf(Lee(ruta), calidad, kBytesMaximosImagen, {}, img) ==
                   decodificador::Estado::Correcto &&
               !img.isNull();
    };
    auto externo = [&] {
        QImage img;
        return CargaImagen(ruta, img, calidad).ok && !img.isNull();
    };
    // Both warmed up: the decoder started, the memory of a page taken once.
    if (!local() || !externo()) {
        state.SkipWithError("the page did not load");
    } else {
        for (auto _ : state) {
            const auto t0 = Reloj::now();
            const bool a = local();
            const auto t1 = Reloj::now();
            const bool b = externo();
            const auto t2 = Reloj::now();
            if (!a || !b) {
                state.SkipWithError("the page did not load");
                break;
            }
            enProceso += std::chrono::duration<double, std::milli>(t1 - t0).count();
            enDecodificador += std::chrono::duration<double, std::milli>(t2 - t1).count();
        }
        const double n = double(state.iterations());
        state.counters["en_proceso_ms"] = enProceso / n;
        state.counters["decodificador_ms"] = enDecodificador / n;
        state.counters["sobrecoste_ms"] = (enDecodificador - enProceso) / n;
    }
    plataforma::InstalaDialogos(std::move(anteriores));
}
BENCHMARK(BM_SobrecostePdfA4)->Arg(0)->MinTime(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The price of the separate process as the decoder itself tells it: the
// whole wait for a picture, less the time the decoder says it spent reading,
// decoding and laying out the pixels. What is left is the round trip and the
// handing over of the pixels; it is not disturbed by the load of the machine
// as much as the difference between two separate measurements.
static void SobrecosteSegunElDecodificador(benchmark::State& state, const QString& ruta,
                                           decodificador::Formato formato, int calidad) {
    if (!Muestras::Una().valida) {
        state.SkipWithError("cannot write the samples");
        return;
    }
    using Reloj = std::chrono::steady_clock;
    auto una = [&](double& espera, double& propio) {
        const int fd = AbreArchivoRegular(ruta);
        if (fd < 0)
            return false;
        QImage img;
        const auto t0 = Reloj::now();
        const decodificador::ResultadoExterno r =
            decodificador::Decodifica(fd, formato, calidad, img);
        espera = std::chrono::duration<double, std::milli>(Reloj::now() - t0).count();
        ::close(fd);
        propio = double(r.microsegundosDecodificador) / 1000;
        return r.desenlace == decodificador::Desenlace::Respondido &&
               r.estado == decodificador::Estado::Correcto && !img.isNull();
    };
    double espera = 0, propio = 0, totalEspera = 0, totalPropio = 0;
    if (!una(espera, propio)) {
        state.SkipWithError("the decoder did not answer");
        return;
    }
    for (auto _ : state) {
        if (!una(espera, propio)) {
            state.SkipWithError("the picture did not decode");
            break;
        }
        totalEspera += espera;
        totalPropio += propio;
    }
    const double n = double(state.iterations());
    state.counters["decodificador_ms"] = totalPropio / n;
    state.counters["sobrecoste_ms"] = (totalEspera - totalPropio) / n;
}

static void BM_SobrecosteSegunElDecodificador(benchmark::State& state) {
    switch (state.range(0)) {
    case 0:
        SobrecosteSegunElDecodificador(state, Muestras::Una().pdf, decodificador::Formato::Pdf, 0);
        break;
    case 1:
        SobrecosteSegunElDecodificador(state, Muestras::Una().pdf, decodificador::Formato::Pdf, 1);
        break;
    case 2:
        SobrecosteSegunElDecodificador(state, Muestras::Una().wmf, decodificador::Formato::Wmf, 0);
        break;
    default:
        SobrecosteSegunElDecodificador(state, Muestras::Una().emf, decodificador::Formato::Emf, 0);
        break;
    }
}
// 0: A4 PDF at screen quality; 1: at print quality; 2: WMF; 3: EMF.
BENCHMARK(BM_SobrecosteSegunElDecodificador)
    ->DenseRange(0, 3)
    ->MinTime(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Starting the decoder and decoding a small metafile: what the first picture
// of a session pays once.
static void BM_ArranqueDelDecodificador(benchmark::State& state) {
    if (!Muestras::Una().valida) {
        state.SkipWithError("cannot write the samples");
        return;
    }
    for (auto _ : state) {
        decodificador::TerminaDecodificador();
        QImage img;
        if (!CargaImagen(Muestras::Una().emf, img, 0).ok) {
            state.SkipWithError("the decoder did not answer");
            break;
        }
    }
}
BENCHMARK(BM_ArranqueDelDecodificador)->MinTime(1)->UseRealTime()->Unit(benchmark::kMillisecond);
