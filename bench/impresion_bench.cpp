// A print run of N A4 sheets with six labels (a number, a Code 128, a Code 39,
// a QR code of about 40 bytes, a variable text and a variable image) over a
// 150-dpi A4 background picture, into a PDF file:
//   BM_ImprimePliegos: the program's own run (ImprimePliegos on an offscreen
//     window, the job a PDF file drawn through the same page renderer);
//   BM_SueloPdf: the floor, the same page drawn straight with QPdfWriter,
//     libzint and libqrencode in a plain loop.
// Counters: elapsed and processor ms per sheet, KB of PDF per sheet (the
// background once included), the process's peak memory during the run, and
// the run against the best floor for the same N (measured earlier in the same
// process), elapsed and processor time.
#include "MemoriaProceso.h"
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Pantalla.h"
#include "print/TrabajoImpresion.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fstream>
#include <map>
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

// The process's processor time in milliseconds: on a shared machine it
// varies far less than the elapsed time.
double MsCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Medida {
    double msPorPliego = 0;  // elapsed
    double cpuPorPliego = 0; // processor
};
std::map<int, Medida>& Suelos() {
    static std::map<int, Medida> s;
    return s;
}

void Informa(benchmark::State& state, int n, double ms, double cpu, const QString& pdf,
             double pico) {
    state.counters["ms_per_sheet"] = ms / n;
    state.counters["cpu_ms_per_sheet"] = cpu / n;
    state.counters["KB_per_sheet"] = QFileInfo(pdf).size() / 1024.0 / n;
    state.counters["PDF_MB"] = QFileInfo(pdf).size() / 1048576.0;
    state.counters["peak_MB"] = pico;
}

// ---------------------------------------------------------------------------
// The floor: the same PDF content (barcodes as one row and QR codes as 1-bit
// pictures, the same background and logo objects on every page) without the
// program.

// A black-and-white picture as one bit per pixel (colour 0 black, 1 white).
QImage UnBit(const QImage& rgb) {
    QImage m(rgb.size(), QImage::Format_Mono);
    m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    m.fill(0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* o = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* d = m.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            if ((o[x] & 0xFFFFFF) == 0xFFFFFF)
                d[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return m;
}

QImage Barras(int simbologia, const QByteArray& texto) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = simbologia;
    s->scale = 2;
    s->show_hrt = 0;
    QImage img;
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(texto.constData()),
                        texto.size()) < ZINT_ERROR &&
        ZBarcode_Buffer(s, 0) == 0) {
        const int w = s->bitmap_width, h = s->bitmap_height;
        img = QImage(w, h, QImage::Format_RGB32);
        uchar* bits = img.bits();
        const qsizetype porLinea = img.bytesPerLine();
        for (int y = 0; y < h; ++y) {
            auto* linea = reinterpret_cast<QRgb*>(bits + y * porLinea);
            const unsigned char* p = s->bitmap + std::size_t(y) * w * 3;
            for (int x = 0; x < w; ++x, p += 3)
                linea[x] = qRgb(p[0], p[1], p[2]);
        }
    }
    ZBarcode_Delete(s);
    // The rows of a barcode are all the same: one of them, stretched, prints it.
    return img.isNull() ? img : UnBit(img.copy(0, 0, img.width(), 1));
}

QImage CodigoQR(const QByteArray& texto, int escala) {
    QRcode* q = QRcode_encodeString(texto.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!q)
        return {};
    const int lado = (q->width + 2) * escala;
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < q->width; ++y)
        for (int x = 0; x < q->width; ++x)
            if (q->data[y * q->width + x] & 1)
                for (int dy = 0; dy < escala; ++dy)
                    std::fill_n(reinterpret_cast<QRgb*>(img.scanLine((y + 1) * escala + dy)) +
                                    (x + 1) * escala,
                                escala, qRgb(0, 0, 0));
    QRcode_free(q);
    return UnBit(img);
}

void BM_SueloPdf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir carpeta;
    const QString pdf = carpeta.filePath(QStringLiteral("suelo.pdf"));
    const QImage fondo = Fondo();
    QList<QImage> logos;
    for (const QString& ruta : Logos(carpeta))
        logos << QImage(ruta).convertToFormat(QImage::Format_RGB32);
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
                            CodigoQR(TextoQR(i).toUtf8(), 3));
                p.setRenderHint(QPainter::LosslessImageRendering, false);
                p.drawImage(QRectF(132 * mm, 150 * mm, 45 * mm, 30 * mm),
                            logos[std::min(i, 4) - 1]);
            }
        }
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpu = MsCpu() - cpu0;
        state.SetIterationTime(ms / 1000);
        // The best of the repetitions is the floor.
        Medida& suelo = Suelos()[n];
        if (suelo.msPorPliego == 0 || ms / n < suelo.msPorPliego)
            suelo.msPorPliego = ms / n;
        if (suelo.cpuPorPliego == 0 || cpu / n < suelo.cpuPorPliego)
            suelo.cpuPorPliego = cpu / n;
        Informa(state, n, ms, cpu, pdf, PicoMb());
    }
}

// ---------------------------------------------------------------------------
// The program's run

void BM_ImprimePliegos(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir carpeta;
    const QString pdf = carpeta.filePath(QStringLiteral("corrida.pdf"));
    const QStringList logos = Logos(carpeta);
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
    MyLabel* texto = pon(etTextoVariable, v.MmAPxX(16), v.MmAPxY(142));
    for (int i = 1; i <= n; ++i) {
        qr->vData.push_back(TextoQR(i));
        texto->vData.push_back(TextoVariable(i));
    }
    qr->SeleccionaItem(0);
    texto->SeleccionaItem(0);
    texto->DibujaTextoRotado(texto->GeneraTextoVariable(texto->ItemActual), texto->CanvasFont, 0,
                             false);
    MyLabel* imagen = pon(etImagenVariable, v.MmAPxX(132), v.MmAPxY(150));
    imagen->resize(v.MmAPxX(45), v.MmAPxY(30));
    imagen->vData.assign(logos.begin(), logos.end());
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
        Informa(state, n, ms, cpu, pdf, PicoMb());
        if (const auto s = Suelos().find(n); s != Suelos().end() && s->second.msPorPliego > 0) {
            state.counters["vs_floor"] = ms / n / s->second.msPorPliego;
            state.counters["cpu_vs_floor"] = cpu / n / s->second.cpuPorPliego;
        }
        if (!QFile::exists(pdf))
            state.SkipWithError("the run wrote no PDF");
    }
    v.Guardar1->setEnabled(false);
    ventana.reset();
    plataforma::FijaMedidasPantalla(std::nullopt);
}

} // namespace

// The machine is shared: every figure is taken three times, and the best counts.
static double Minimo(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
BENCHMARK(BM_SueloPdf)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImprimePliegos)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
