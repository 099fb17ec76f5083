// Saving and opening a project of 20 labels and one list of 100,000 items:
// the file format alone (bytes to description and back, the file written and
// read), and opening it in the main window with its labels rendered.
#include "DialogosMudos.h"
#include "app/Main.h"
#include "model/ArchivoProyecto.h"
#include "platform/Dialogos.h"
#include "platform/Pantalla.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace archivo;

// Builds the same in-memory project on every call: a header for a PDF printer with an A4 sheet and
// 100,000 sheets, and 20 labels whose kinds follow the table below; only label 14, a variable
// text, gets the 100,000-item list.
DescripcionProyecto ProyectoGrande() {
    DescripcionProyecto p;
    CabeceraArchivo& c = p.cabecera;
    c.version = 1002;
    c.impresoras = {QStringLiteral("PDF")};
    c.dmOrientation = 1;
    c.dmPaperSize = 9;
    c.paperSize = QStringLiteral("A4");
    c.printableArea = QStringLiteral("210 × 297  mm");
    c.papermmx = 209.973;
    c.papermmy = 297.011;
    c.nPliegos = 100000;
    c.rutaFondo = QString();
    c.imprimirImagen = true;
    c.imgLeft = c.imgTop = c.imgWidth = c.imgHeight = 0;
    c.bordeLeft = c.bordeTop = c.bordeRight = c.bordeBottom = 0;
    c.ajuste = 1;

    // 6 numbers, 4 Code 39, 4 Code 128, 3 variable texts (one with the big
    // list), 2 QR codes and 1 image placeholder.
    const std::int32_t tipos[20] = {kNumero,        kNumero,     kNumero,        kNumero,
                                    kNumero,        kNumero,     kCode39,        kCode39,
                                    kCode39,        kCode39,     kCode128,       kCode128,
                                    kCode128,       kCode128,    kTextoVariable, kTextoVariable,
                                    kTextoVariable, kQRVariable, kQRVariable,    kImagenVariable};
    QStringList grande;
    grande.reserve(100000);
    // Item i reads "Cliente i, Calle Mayor i % 300", so the street number repeats every 300 items;
    // item 301, for example, gives street 1.
    for (int i = 0; i < 100000; ++i)
        grande.append(QStringLiteral("Cliente %1, Calle Mayor %2").arg(i).arg(i % 300));
    for (int i = 0; i < 20; ++i) {
        EtiquetaArchivo e;
        e.tipo = tipos[i];
        // The x value grows by 9 and the y value by 13 for each label before DecimasDeMm converts
        // them, so label 19 starts from 181 and 257.
        e.x = Posicion{DecimasDeMm(10.0 + 9 * i), true};
        e.y = Posicion{DecimasDeMm(10.0 + 13 * i), true};
        e.ancho = 180;
        e.alto = 55;
        e.imagenEnBlanco = e.tipo == kImagenVariable;
        // The ranges are staggered, each 100,000 long in steps of 1: label 0 counts 1 to 100000,
        // and label 19 counts 19001 to 119000.
        e.desde = 1000 * i + 1;
        e.hasta = 1000 * i + 100000;
        e.incremento = 1;
        e.digitos = 6;
        e.completarCon = QChar(u'0');
        e.textoPrevio = QStringLiteral("N° ");
        e.textoSig = QString();
        e.texto = QStringLiteral("N° 000001");
        e.fuenteNombre = QStringLiteral("Arial");
        e.fuenteTamano = 14;
        // Only the even labels get the first style flag set.
        e.fuenteEstilo = EstiloFuente{i % 2 == 0, false, false, false};
        e.fuenteColor = 0;
        // The inclination cycles through 0, 900, 1800 and 2700 every four labels; label 5, for
        // example, gets 900.
        e.inclinacion = (i % 4) * 900;
        e.alineacion = 0;
        e.numeracion = 0;
        if (e.tipo == kTextoVariable)
            e.items =
                i == 14 ? grande : QStringList{QStringLiteral("Madrid"), QStringLiteral("Lima")};
        else if (e.tipo == kQRVariable)
            e.items = QStringList{QStringLiteral("SN-%1").arg(i), QStringLiteral("SN-X")};
        else if (e.tipo == kImagenVariable)
            e.items = QStringList{QStringLiteral("/no/existe.png")};
        p.etiquetas.push_back(e);
    }
    return p;
}

// Reads the whole file. A file that cannot be opened gives an empty array, not an error, so the
// caller cannot tell it apart from an empty file.
QByteArray LeeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Times serializing the project and writing it to disk. The project is built once, before the
// loop, so building its 100,000-item list is not timed.
void GuardaProyectoGrande(benchmark::State& estado) {
    const DescripcionProyecto p = ProyectoGrande();
    QTemporaryDir tmp;
    const QString ruta = QDir(tmp.path()).filePath(QStringLiteral("grande.fmc"));
    qint64 bytes = 0;
    for (auto _ : estado) {
        const QByteArray b = EscribeDescripcion(p);
        GuardaArchivo(ruta, b);
        // Only the last iteration's size is kept; it is reported as the bytes counter.
        bytes = b.size();
    }
    estado.counters["bytes"] = double(bytes);
}
BENCHMARK(GuardaProyectoGrande)->Unit(benchmark::kMillisecond);

// The file is written once, before the loop. Each iteration reads it back from disk and parses it,
// so the time covers both the file read and LeeDescripcion.
void AbreProyectoGrande(benchmark::State& estado) {
    QTemporaryDir tmp;
    const QString ruta = QDir(tmp.path()).filePath(QStringLiteral("grande.fmc"));
    GuardaArchivo(ruta, EscribeDescripcion(ProyectoGrande()));
    std::size_t etiquetas = 0;
    for (auto _ : estado) {
        const LecturaProyecto r = LeeDescripcion(LeeArchivo(ruta));
        if (r.error)
            estado.SkipWithError("the project could not be read");
        etiquetas = r.proyecto.etiquetas.size();
    }
    estado.counters["etiquetas"] = double(etiquetas);
}
BENCHMARK(AbreProyectoGrande)->Unit(benchmark::kMillisecond);

// Opens the saved project through the main window in each iteration. Dialogs are replaced by
// DialogosMudos, so no save question or form waits for a user.
void AbreProyectoGrandeEnLaVentana(benchmark::State& estado) {
    auto propios = std::make_unique<DialogosMudos>();
    DialogosMudos* dialogos = propios.get();
    dialogos->respuestaCaja = plataforma::idNo; // no save question answered Yes
    dialogos->resultadoModal = 2;               // every form cancelled
    auto previos = plataforma::InstalaDialogos(std::move(propios));
    // The screen measures are pinned for the run and reset to std::nullopt at the end.
    plataforma::FijaMedidasPantalla(plataforma::MedidasPantalla{527, 1920});
    QTemporaryDir tmp;
    const QString ruta = QDir(tmp.path()).filePath(QStringLiteral("grande.fmc"));
    GuardaArchivo(ruta, EscribeDescripcion(ProyectoGrande()));
    {
        TFFolimatic ventana;
        ventana.show();
        // Lets the shown window handle its pending events before timing starts.
        QCoreApplication::processEvents();
        for (auto _ : estado) {
            ventana.AbreProyecto(ruta);
            QCoreApplication::processEvents(); // the labels are painted
        }
        // Checked once, after the loop, against the last opening: it needs exactly 20 labels and
        // no message shown.
        if (ventana.label_vector.size() != 20 || dialogos->mensajes != 0)
            estado.SkipWithError("the project did not open cleanly");
        estado.counters["etiquetas"] = double(ventana.label_vector.size());
        ventana.Guardar1->setEnabled(false);
    }
    // The state is restored in the reverse order of its installation.
    plataforma::FijaMedidasPantalla(std::nullopt);
    plataforma::InstalaDialogos(std::move(previos));
}
BENCHMARK(AbreProyectoGrandeEnLaVentana)->Unit(benchmark::kMillisecond);

} // namespace
