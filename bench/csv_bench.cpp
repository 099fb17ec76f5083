// Reading a 50 MB CSV file in Windows-1252 (500,000 rows of three columns):
// detection, conversion to UTF-8 and parsing, then a parse again after an
// option change, measured in the same run. Then the import form on a 200 MB
// file: the time it takes to open and the memory it takes beside the file's
// size.
#include "MemoriaProceso.h"
#include "vardata/Codificacion.h"
#include "vardata/Csv.h"
#include "vardata/DatosVariables.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <string>

namespace {

// `filas` rows of 105 bytes: a number, a name and an address with accented
// letters (one byte each in Windows-1252).
std::string Filas1252(int filas) {
    std::string t;
    t.reserve(std::size_t(filas) * 106);
    char fila[160];
    for (int i = 0; i < filas; ++i) {
        const int n = std::snprintf(fila, sizeof fila,
                                    "%07d;Se\xF1"
                                    "ora Mar\xED"
                                    "a P\xE9"
                                    "rez N\xFA\xF1"
                                    "ez %06d;\"Calle Mayor %03d, "
                                    "28013 Madrid, Espa\xF1"
                                    "a (\xBF\xA1"
                                    "cobrado!) Tel %06d\"\r\n",
                                    i, i * 7 % 1000000, i % 977, i % 999983);
        t.append(fila, std::size_t(n));
    }
    return t;
}

// 500,000 rows (50 MiB).
const std::string& Csv1252() {
    static const std::string texto = Filas1252(500000);
    return texto;
}

const QString& ArchivoCsv() {
    static QTemporaryDir dir;
    static const QString ruta = [] {
        const QString r = dir.filePath(QStringLiteral("lista-1252.csv"));
        QFile f(r);
        if (f.open(QIODevice::WriteOnly))
            f.write(Csv1252().data(), qint64(Csv1252().size()));
        return r;
    }();
    return ruta;
}

OpcionesCsv PuntoYComa() {
    OpcionesCsv o;
    o.separador = ';';
    return o;
}

} // namespace

// The decoding steps and the parse, on the bytes in memory.
static void BM_Csv50MBDeteccionConversionYParseo(benchmark::State& state) {
    const std::string& bytes = Csv1252();
    for (auto _ : state) {
        if (DetectaCodificacion(bytes) != cdOtra) {
            state.SkipWithError("detection");
            break;
        }
        std::string utf8;
        if (ConvierteAUtf8(bytes, cpAnsi, utf8) != Conversion::Correcta) {
            state.SkipWithError("conversion");
            break;
        }
        std::string utf16;
        const TablaCsv tabla = ParseaCsv(TextoParaCsv(utf8, utf16), PuntoYComa());
        if (tabla.Filas() != 500000 || tabla.MaximoCeldas() != 3) {
            state.SkipWithError("rows");
            break;
        }
        benchmark::DoNotOptimize(tabla.Celda(499999, 2).data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Csv1252().size()));
    state.counters["MB"] = double(Csv1252().size()) / (1024 * 1024);
}
BENCHMARK(BM_Csv50MBDeteccionConversionYParseo)->Unit(benchmark::kMillisecond)->MinTime(3);

// The import form on the file: reading, detection, conversion, parse and preview.
static void BM_Csv50MBAbreLaFormaDeImportacion(benchmark::State& state) {
    const QString& ruta = ArchivoCsv();
    for (auto _ : state) {
        TFImportCSV forma(nullptr, &ruta);
        if (forma.filas.Filas() != 500000) {
            state.SkipWithError("rows");
            break;
        }
    }
}
BENCHMARK(BM_Csv50MBAbreLaFormaDeImportacion)->Unit(benchmark::kMillisecond)->MinTime(3);

// A change of separator parses the whole file again.
static void BM_Csv50MBReparseoTrasCambiarElSeparador(benchmark::State& state) {
    const QString& ruta = ArchivoCsv();
    TFImportCSV forma(nullptr, &ruta);
    int item = 2;
    for (auto _ : state) {
        item = item == 2 ? 1 : 2; // semicolon and comma in turn
        forma.RadioGroup1Click(item);
        if (forma.filas.Filas() != 500000) {
            state.SkipWithError("rows");
            break;
        }
    }
}
BENCHMARK(BM_Csv50MBReparseoTrasCambiarElSeparador)->Unit(benchmark::kMillisecond)->MinTime(3);

// The import form on a file of 2,000,000 rows (200 MiB) in Windows-1252, the
// largest kind of list it takes: the time from the file's name to the preview;
// the peak of resident memory above what the process held before, and what
// the open form holds, beside the file's size; then the peak once the user has
// chosen another character set (the file converted and parsed again while the
// last parse is still shown). The memory is handed back to the system before
// each measure, so that the peak counts every page the form touches.
static void BM_Csv200MBAbreLaFormaDeImportacion(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("lista-200MB.csv"));
    double mbArchivo = 0;
    {
        const std::string texto = Filas1252(2000000);
        mbArchivo = double(texto.size()) / (1024 * 1024);
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(texto.data(), qint64(texto.size())) != qint64(texto.size())) {
            state.SkipWithError("file");
            return;
        }
    }
    double picoAbrir = 0, retenido = 0, picoCambio = 0, maximoS = 0;
    for (auto _ : state) {
        malloc_trim(0);
        ReiniciaPico();
        const double antes = RssMb();
        QElapsedTimer reloj;
        reloj.start();
        TFImportCSV forma(nullptr, &ruta);
        const double s = reloj.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        maximoS = std::max(maximoS, s);
        picoAbrir = std::max(picoAbrir, PicoMb() - antes);
        retenido = std::max(retenido, RssMb() - antes);
        if (forma.filas.Filas() != 2000000 || forma.filas.MaximoCeldas() != 3) {
            state.SkipWithError("rows");
            break;
        }
        // The user picks Windows-1250 (Central European).
        forma.ComboCharSet->setCurrentIndex(forma.ComboCharSet->findData(1250));
        forma.ComboCharSetChange();
        picoCambio = std::max(picoCambio, PicoMb() - antes);
        if (forma.filas.Filas() != 2000000) {
            state.SkipWithError("rows after the change");
            break;
        }
    }
    state.counters["file_MB"] = mbArchivo;
    state.counters["open_peak_MB"] = picoAbrir;
    state.counters["open_peak_per_file"] = picoAbrir / mbArchivo;
    state.counters["held_MB"] = retenido;
    state.counters["change_peak_per_file"] = picoCambio / mbArchivo;
    state.counters["slowest_open_s"] = maximoS;
}
BENCHMARK(BM_Csv200MBAbreLaFormaDeImportacion)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
