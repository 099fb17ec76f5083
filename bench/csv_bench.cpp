// Reading a 50 MB CSV file in Windows-1252 (500,000 rows of three columns):
// detection, conversion to UTF-8 and parsing, then a parse again after an
// option change, measured in the same run.
#include "vardata/Codificacion.h"
#include "vardata/Csv.h"
#include "vardata/DatosVariables.h"

#include <QButtonGroup>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// 500,000 rows of 105 bytes (50 MiB): a number, a name and an address with
// accented letters (one byte each in Windows-1252).
const std::string& Csv1252() {
    static const std::string texto = [] {
        std::string t;
        t.reserve(52 * 1024 * 1024);
        char fila[160];
        for (int i = 0; i < 500000; ++i) {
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
    }();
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
