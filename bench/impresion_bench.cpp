// A print run of N A4 sheets with six labels (a number, a Code 128, a Code 39,
// a QR code of about 40 bytes, a variable text and a variable image) over a
// 150-dpi A4 background picture, into a PDF file, against its floor:
//   the program's own run (ImprimePliegos on the window, the job a
//     PDF file drawn through the same page renderer);
//   the floor, the same page drawn straight with QPdfWriter, libzint and
//     libqrencode in a plain loop: the same PDF objects (the barcodes as one
//     row and the QR code as a 1-bit picture of the size the program prints,
//     each made straight in one bit per pixel), about the same bytes a sheet.
// BM_ImprimePliegos runs both in each repetition, the floor first, so that
// the load of the (shared) machine weighs on both alike; the median of the
// repetitions is the figure. Counters: elapsed and processor ms per sheet of
// the run and of the floor and their ratio (vs_floor, cpu_vs_floor), KB of
// PDF per sheet (the background once included) and the process's peak memory
// during the run and during the floor.
// The window is offscreen; BM_ImprimePliegosEnX makes the same comparison
// with it on an X display (this program again, in Xvfb on Qt's xcb platform),
// where painting the window costs what it costs on a desktop.
// BM_MemoriaImprimePliegos: the run once at 100,000 sheets, for its memory,
// first of all the benchmarks.
// FOLIMATIC_BENCH_PDF=<folder> keeps both documents of the last repetition
// there (pdfimages -list, pdftotext and zbarimg show them alike).
#include "MemoriaProceso.h"
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Pantalla.h"
#include "print/TrabajoImpresion.h"
#include "render/QR.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <qrencode.h>
#include <string>
#include <zint.h>

namespace {

constexpr int kResolucion = 1200; // the CUPS queue's resolution

// A 150-dpi A4 scan of a blank form: frames, lines, a shaded heading, text.
QImage Fondo() {
    QImage img(1240, 1754, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient degradado(0, 0, 1240, 0);
    degradado.setColorAt(0, QColor(210, 225, 245));
    degradado.setColorAt(1, QColor(245, 248, 252));
    p.fillRect(60, 60, 1120, 160, degradado);
    p.setPen(QPen(QColor(40, 60, 110), 3));
    p.drawRect(60, 60, 1120, 1634);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(48);
    f.setBold(true);
    p.setFont(f);
    p.drawText(100, 160, QStringLiteral("FACTURA / INVOICE"));
    f.setPixelSize(22);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (int y = 300; y < 1650; y += 45) {
        p.drawLine(80, y, 1160, y);
        p.drawText(90, y - 10, QStringLiteral("Concepto %1 .......................").arg(y));
    }
    return img;
}

// Four small pictures of the variable-image label: a coloured logo each.
QStringList Logos(const QTemporaryDir& carpeta) {
    QStringList rutas;
    const QColor colores[] = {QColor(200, 40, 40), QColor(40, 150, 60), QColor(40, 70, 190),
                              QColor(220, 160, 20)};
    for (int i = 0; i < 4; ++i) {
        QImage logo(240, 160, QImage::Format_RGB32);
        logo.fill(Qt::white);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colores[i]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(20, 20, 120, 120);
        p.setPen(Qt::black);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(36);
        p.setFont(f);
        p.drawText(150, 95, QStringLiteral("L%1").arg(i + 1));
        p.end();
        rutas << carpeta.filePath(QStringLiteral("logo%1.png").arg(i + 1));
        logo.save(rutas.last());
    }
    return rutas;
}

QString TextoQR(int n) {
    return QStringLiteral("https://example.org/v?id=%1&k=AB").arg(n, 6, 10, QLatin1Char('0'));
}
QString TextoVariable(int n) {
    return QStringLiteral("Cliente %1 - Madrid").arg(n, 6, 10, QLatin1Char('0'));
}

void Informa(benchmark::State& state, const char* nombre, int n, double valor) {
    state.counters[nombre] = valor / n;
}

// ---------------------------------------------------------------------------
// The floor: the same PDF content (barcodes as one row and QR codes as 1-bit
// pictures, the same background and logo objects on every page) without the
// program.

// Black-and-white pictures are made straight in one bit per pixel, as the
// program prints them: colour 0 black, colour 1 white, the bits past a row's
// last pixel left 0.
QImage UnBit(int ancho, int alto) {
    QImage m(ancho, alto, QImage::Format_Mono);
    m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Every byte of every line: fill() leaves the bytes past a row's last
    // whole byte as they came.
    if (!m.isNull())
        std::memset(m.bits(), 0, std::size_t(m.sizeInBytes()));
    return m;
}

// The barcode's first row of zint's pixels (all its rows are the same), the
// picture stretched over the label's box. Zint draws the bars at its smallest
// height (two rows), as the program asks for them.
QImage Barras(int simbologia, const QByteArray& texto) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = simbologia;
    s->scale = 2;
    s->show_hrt = 0;
    s->height = 0.5f;
    QImage fila;
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(texto.constData()),
                        texto.size()) < ZINT_ERROR &&
        ZBarcode_Buffer(s, 0) == 0) {
        fila = UnBit(s->bitmap_width, 1);
        uchar* d = fila.scanLine(0);
        const unsigned char* p = s->bitmap;
        for (int x = 0; x < s->bitmap_width; ++x, p += 3)
            if (p[0] == 0xFF)
                d[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    ZBarcode_Delete(s);
    return fila;
}

// Sets the bits of pixels [desde, hasta) of a 1-bit line: whole bytes at once.
void Blancos(uchar* linea, int desde, int hasta) {
    for (; desde < hasta && (desde & 7); ++desde)
        linea[desde >> 3] |= uchar(0x80 >> (desde & 7));
    const int fin = hasta & ~7;
    if (fin > desde) {
        std::memset(linea + (desde >> 3), 0xFF, std::size_t((fin - desde) >> 3));
        desde = fin;
    }
    for (; desde < hasta; ++desde)
        linea[desde >> 3] |= uchar(0x80 >> (desde & 7));
}

// The QR code at the smallest whole module size whose picture, a module of
// white border on each side, reaches the label's width, as the program makes
// it: one line drawn a module row, its light modules set run by run, and
// copied to the module's other pixel rows.
QImage CodigoQR(const QByteArray& texto, int anchoEtiqueta) {
    QRcode* q = QRcode_encodeString(texto.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!q)
        return {};
    const int n = q->width;
    const int escala = std::max(1, (anchoEtiqueta + n + 1) / (n + 2));
    const int lado = (n + 2) * escala;
    QImage img = UnBit(lado, lado);
    const std::size_t bytesFila = std::size_t(img.bytesPerLine());
    for (int k = 0; k < escala; ++k) { // the border above and below
        Blancos(img.scanLine(k), 0, lado);
        Blancos(img.scanLine(lado - 1 - k), 0, lado);
    }
    for (int y = 0; y < n; ++y) {
        uchar* linea = img.scanLine((y + 1) * escala);
        Blancos(linea, 0, escala);
        Blancos(linea, (n + 1) * escala, lado);
        const unsigned char* fila = q->data + std::size_t(y) * std::size_t(n);
        for (int x = 0; x < n;) {
            if (fila[x] & 1) {
                ++x;
                continue;
            }
            int fin = x + 1;
            while (fin < n && !(fila[fin] & 1))
                ++fin;
            Blancos(linea, (x + 1) * escala, (fin + 1) * escala);
            x = fin;
        }
        for (int k = 1; k < escala; ++k)
            std::memcpy(img.scanLine((y + 1) * escala + k), linea, bytesFila);
    }
    QRcode_free(q);
    return img;
}

// Whether the floor's QR pictures are the program's, bit for bit (the
// padding past each row's last pixel included), for the first and last
// texts of an n-sheet run and a longer one, at the label's width and others.
bool QRComoElPrograma(int anchoQR, int n) {
    const QString textos[] = {TextoQR(1), TextoQR(n), TextoQR(n).repeated(9)};
    for (const QString& texto : textos)
        for (const int ancho : {1, 30, anchoQR - 1, anchoQR, anchoQR + 1, 250, 1001}) {
            QImage programa;
            const QImage suelo = CodigoQR(texto.toUtf8(), ancho);
            if (!GeneraQRBinario(texto, programa, ancho) || suelo.size() != programa.size() ||
                suelo.format() != programa.format() || suelo.colorTable() != programa.colorTable())
                return false;
            for (int y = 0; y < suelo.height(); ++y)
                if (std::memcmp(suelo.constScanLine(y), programa.constScanLine(y),
                                std::size_t(suelo.bytesPerLine())) != 0)
                    return false;
        }
    return true;
}

// One run: elapsed and processor ms, peak MB.
struct Corrida {
    double ms = 0, cpu = 0, picoMb = 0;
    double inicioMb = 0; // resident when it started
};

// The floor: the run's PDF content drawn without the program.
class Suelo {
public:
    // `anchoQR`: the QR label's width in screen pixels, which sizes its picture.
    explicit Suelo(int anchoQR) : anchoQR(anchoQR) {
        pdf = carpeta.filePath(QStringLiteral("suelo.pdf"));
    }
    Corrida Corre(int n) {
        // Its pictures live for its run only, as the program's do not live
        // in the floor's.
        const QImage fondo = Fondo();
        QList<QImage> logos;
        for (const QString& ruta : Logos(carpeta))
            logos << QImage(ruta).convertToFormat(QImage::Format_RGB32);
        const double inicio = ReiniciaPico();
        QElapsedTimer t;
        t.start();
        const double cpu0 = MsCpu();
        {
            QPdfWriter escritor(pdf);
            escritor.setResolution(kResolucion);
            escritor.setPageLayout(
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            QPainter p(&escritor);
            QFont fuente(QStringLiteral("Arial"));
            fuente.setPixelSize(333);
            const double mm = kResolucion / 25.4;
            for (int i = 1; i <= n; ++i) {
                if (i > 1)
                    escritor.newPage();
                p.drawImage(QRectF(0, 0, 210 * mm, 297 * mm), fondo);
                p.setFont(fuente);
                p.drawText(QPointF(16 * mm, 20 * mm),
                           QStringLiteral("Nº %1").arg(i, 6, 10, QLatin1Char('0')));
                p.drawText(QPointF(16 * mm, 150 * mm), TextoVariable(i));
                p.setRenderHint(QPainter::LosslessImageRendering, true);
                p.drawImage(
                    QRectF(16 * mm, 38 * mm, 88 * mm, 22 * mm),
                    Barras(BARCODE_CODE128,
                           QByteArrayLiteral("SN") + QByteArray::number(i).rightJustified(6, '0')));
                p.drawImage(
                    QRectF(16 * mm, 82 * mm, 115 * mm, 22 * mm),
                    Barras(BARCODE_CODE39,
                           QByteArrayLiteral("K") + QByteArray::number(i).rightJustified(6, '0')));
                p.drawImage(QRectF(132 * mm, 38 * mm, 30 * mm, 30 * mm),
                            CodigoQR(TextoQR(i).toUtf8(), anchoQR));
                p.setRenderHint(QPainter::LosslessImageRendering, false);
                p.drawImage(QRectF(132 * mm, 150 * mm, 45 * mm, 30 * mm),
                            logos[std::min(i, 4) - 1]);
            }
        }
        return {t.nsecsElapsed() / 1e6, MsCpu() - cpu0, PicoMb(), inicio};
    }
    QString pdf;

private:
    int anchoQR;
    QTemporaryDir carpeta;
};

// ---------------------------------------------------------------------------
// The program's run

// The main window with the six labels for n sheets, its job a PDF file.
class Programa {
public:
    explicit Programa(int n) : n(n) {
        pdf = carpeta.filePath(QStringLiteral("corrida.pdf"));
        const QStringList logos = Logos(carpeta);
        plataforma::FijaMedidasPantalla(plataforma::MedidasPantalla{527, 1920});
        ventana = std::make_unique<TFFolimatic>();
        TFFolimatic& v = *ventana;
        v.show();
        QCoreApplication::processEvents();
        if (v.papermmx <= 0) { // no printer here: an A4 sheet
            v.papermmx = 210;
            v.papermmy = 297;
            v.Panel2->resize(v.MmAPxX(210), v.MmAPxY(297));
        }
        v.fabricaTrabajo = [ruta = pdf] {
            return std::make_unique<TrabajoPdf>(
                ruta, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
                kResolucion);
        };
        v.bmpFondo = std::make_unique<QImage>(Fondo());
        v.fondoCargado = 1;
        v.IncluirImagen->setChecked(true);

        auto pon = [&](TipoEtiqueta tipo, int x, int y) {
            auto* e = new MyLabel(n, v.Panel2, tipo, true);
            e->move(x, y);
            v.label_vector.push_back(e);
            return e;
        };
        MyLabel* numero = pon(etNumero, v.MmAPxX(16), v.MmAPxY(12));
        numero->TextoPrevio = QStringLiteral("Nº ");
        numero->Digitos = 6;
        numero->Desde = 1;
        numero->Hasta = n;
        numero->DibujaTextoRotado(numero->GeneraTexto(1), numero->CanvasFont, 0, false);
        for (auto [tipo, previo, y, ancho] :
             {std::tuple{etCode128, "SN", 38, 88}, std::tuple{etCode39, "K", 82, 115}}) {
            MyLabel* b = pon(tipo, v.MmAPxX(16), v.MmAPxY(y));
            b->TextoPrevio = QString::fromLatin1(previo);
            b->Digitos = 6;
            b->Desde = 1;
            b->GeneraCodigoBarras(b->GeneraTexto(1), b->Tipo);
            b->resize(v.MmAPxX(ancho), v.MmAPxY(22));
        }
        MyLabel* qr = pon(etQRVariable, v.MmAPxX(132), v.MmAPxY(38));
        anchoQR = qr->width();
        MyLabel* texto = pon(etTextoVariable, v.MmAPxX(16), v.MmAPxY(142));
        for (int i = 1; i <= n; ++i) {
            qr->vData.push_back(TextoQR(i));
            texto->vData.push_back(TextoVariable(i));
        }
        qr->SeleccionaItem(0);
        texto->SeleccionaItem(0);
        texto->DibujaTextoRotado(texto->GeneraTextoVariable(texto->ItemActual), texto->CanvasFont,
                                 0, false);
        MyLabel* imagen = pon(etImagenVariable, v.MmAPxX(132), v.MmAPxY(150));
        imagen->resize(v.MmAPxX(45), v.MmAPxY(30));
        imagen->vData.assign(logos.begin(), logos.end());
        imagen->SeleccionaItem(0);
        v.Edit10->setText(QString::number(n));
    }
    ~Programa() {
        ventana->Guardar1->setEnabled(false);
        ventana.reset();
        plataforma::FijaMedidasPantalla(std::nullopt);
    }
    Corrida Corre() {
        QFile::remove(pdf);
        const double inicio = ReiniciaPico();
        QElapsedTimer t;
        t.start();
        const double cpu0 = MsCpu();
        ventana->ImprimePliegos(1, n, 1, true);
        return {t.nsecsElapsed() / 1e6, MsCpu() - cpu0, PicoMb(), inicio};
    }
    QString pdf;
    int anchoQR = 0;

private:
    int n;
    QTemporaryDir carpeta;
    std::unique_ptr<TFFolimatic> ventana;
};

// The run against its floor, both in each repetition.
void BM_ImprimePliegos(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Programa programa(n);
    Suelo suelo(programa.anchoQR);
    if (!QRComoElPrograma(programa.anchoQR, n)) {
        state.SkipWithError("the floor's QR picture is not the program's");
        return;
    }
    // Where the window stands: "offscreen" or "xcb" (an X display).
    state.SetLabel(QGuiApplication::platformName().toStdString());
    for (auto _ : state) {
        const Corrida s = suelo.Corre(n);
        const Corrida c = programa.Corre();
        state.SetIterationTime(c.ms / 1000);
        if (!QFile::exists(programa.pdf)) {
            state.SkipWithError("the run wrote no PDF");
            break;
        }
        Informa(state, "ms_per_sheet", n, c.ms);
        Informa(state, "cpu_ms_per_sheet", n, c.cpu);
        Informa(state, "floor_ms_per_sheet", n, s.ms);
        Informa(state, "floor_cpu_ms_per_sheet", n, s.cpu);
        // Both documents kept for a look (pdfimages -list, pdftotext, zbarimg).
        if (const QString carpeta = qEnvironmentVariable("FOLIMATIC_BENCH_PDF");
            !carpeta.isEmpty()) {
            const QString nombre = QStringLiteral("/%1-%2.pdf").arg(n);
            QFile::remove(carpeta + nombre.arg(QStringLiteral("floor")));
            QFile::remove(carpeta + nombre.arg(QStringLiteral("run")));
            QFile::copy(suelo.pdf, carpeta + nombre.arg(QStringLiteral("floor")));
            QFile::copy(programa.pdf, carpeta + nombre.arg(QStringLiteral("run")));
        }
        state.counters["vs_floor"] = c.ms / s.ms;
        state.counters["cpu_vs_floor"] = c.cpu / s.cpu;
        Informa(state, "KB_per_sheet", n, QFileInfo(programa.pdf).size() / 1024.0);
        Informa(state, "floor_KB_per_sheet", n, QFileInfo(suelo.pdf).size() / 1024.0);
        state.counters["peak_MB"] = c.picoMb;
        state.counters["floor_peak_MB"] = s.picoMb;
        // What each adds to the memory the process held when it started.
        state.counters["run_MB"] = c.picoMb - c.inicioMb;
        state.counters["floor_run_MB"] = s.picoMb - s.inicioMb;
    }
}

} // namespace

// The run's memory at 100,000 sheets (its time is in the counters too).
// Registered in main_bench.cpp, to run first: the memory the other benchmarks
// leave in the process (a decoded print-quality page alone takes 139 MB)
// would be counted otherwise.
void BM_MemoriaImprimePliegos(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Programa programa(n);
    for (auto _ : state) {
        const Corrida c = programa.Corre();
        state.SetIterationTime(c.ms / 1000);
        if (!QFile::exists(programa.pdf)) {
            state.SkipWithError("the run wrote no PDF");
            break;
        }
        Informa(state, "ms_per_sheet", n, c.ms);
        Informa(state, "KB_per_sheet", n, QFileInfo(programa.pdf).size() / 1024.0);
        state.counters["peak_MB"] = c.picoMb;
        // The process with the window and its project (two lists of n
        // items) before the run, and what the run adds to it.
        state.counters["start_MB"] = c.inicioMb;
        state.counters["run_MB"] = c.picoMb - c.inicioMb;
    }
}

namespace {

// The same comparison with the window on an X display: this program again,
// in a virtual X server (Xvfb) and on Qt's xcb platform, asked for
// BM_ImprimePliegos at n sheets; its medians (and smallest ratio) reported
// here. Run and floor still share each repetition of that process.
void BM_ImprimePliegosEnX(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) {
        state.SkipWithError("xvfb-run is not installed (package xvfb)");
        return;
    }
    for (auto _ : state) {
        QProcess hijo;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        entorno.remove(QStringLiteral("FOLIMATIC_BENCH_PDF"));
        hijo.setProcessEnvironment(entorno);
        hijo.setProcessChannelMode(QProcess::SeparateChannels);
        hijo.start(QStringLiteral("xvfb-run"),
                   {QStringLiteral("-a"), QStringLiteral("-s"),
                    QStringLiteral("-screen 0 1600x1000x24"),
                    QCoreApplication::applicationFilePath(),
                    QStringLiteral("--benchmark_filter=^BM_ImprimePliegos/%1/").arg(n),
                    QStringLiteral("--benchmark_format=json")});
        if (!hijo.waitForFinished(15 * 60 * 1000) || hijo.exitCode() != 0) {
            state.SkipWithError(
                ("the run on Xvfb failed: " + hijo.readAllStandardError().right(400).toStdString())
                    .c_str());
            return;
        }
        const QJsonArray resultados =
            QJsonDocument::fromJson(hijo.readAllStandardOutput()).object()[u"benchmarks"].toArray();
        bool visto = false;
        for (const QJsonValue& v : resultados) {
            const QJsonObject r = v.toObject();
            const QString agregado = r[u"aggregate_name"].toString();
            if (agregado == u"median") {
                visto = true;
                state.SetLabel(r[u"label"].toString().toStdString());
                state.SetIterationTime(r[u"real_time"].toDouble() / 1000);
                for (const char* clave :
                     {"ms_per_sheet", "floor_ms_per_sheet", "vs_floor", "cpu_ms_per_sheet",
                      "floor_cpu_ms_per_sheet", "cpu_vs_floor", "KB_per_sheet", "peak_MB"})
                    state.counters[clave] = r[QLatin1String(clave)].toDouble();
            } else if (agregado == u"min") {
                state.counters["min_vs_floor"] = r[u"vs_floor"].toDouble();
            }
        }
        if (!visto) {
            state.SkipWithError("the run on Xvfb reported nothing");
            return;
        }
    }
}

double Menor(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

} // namespace

// The machine is shared: the median of the repetitions is the figure (the
// median of the per-repetition ratios for vs_floor); "min" beside it.
BENCHMARK(BM_ImprimePliegos)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", Menor)
    ->DisplayAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImprimePliegos)
    ->Arg(10000)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Menor)
    ->DisplayAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImprimePliegosEnX)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
