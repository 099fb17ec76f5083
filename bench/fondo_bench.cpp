// The background picture under the sheet while a label is dragged over it: a
// drag step repaints the strip that the label left and the one it covers. The
// sheet view holds the picture scaled once; these measure that repaint beside
// the cost of scaling a 300-dpi A4 scan, which a repaint would pay if it
// scaled the picture itself. Both in the same run.
#include "print/Margenes.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// A 300-dpi A4 scan: 2480 × 3508 pixels of printed lines and grey noise.
const QImage& Escaneo() {
    static const QImage img = [] {
        QImage i(2480, 3508, QImage::Format_RGB32);
        QRandomGenerator azar(7);
        for (int y = 0; y < i.height(); ++y) {
            auto* fila = reinterpret_cast<QRgb*>(i.scanLine(y));
            for (int x = 0; x < i.width(); ++x) {
                const int g = 200 + int(azar.bounded(56));
                fila[x] = qRgb(g, g, g);
            }
        }
        QPainter p(&i);
        p.setPen(QPen(Qt::black, 3));
        for (int y = 150; y < i.height(); y += 118)
            p.drawLine(150, y, i.width() - 150, y);
        return i;
    }();
    return img;
}

// The test screen: 1920 pixels over 527 mm; an A4 sheet is 765 × 1082 pixels.
const fondo::Escala kPantalla{1920, 527, 1920, 527};
const QSize kHoja(765, 1082);

fondo::Colocacion ColocacionA4() {
    return fondo::ColocaEnHoja(Escaneo().size(), fondo::Margenes{}, 210, 297, kPantalla);
}

// The sheet as the window builds it: a white panel, the picture view holding
// the scaled picture, and a label of 150 × 40 pixels on top.
struct Hoja {
    QWidget panel;
    QLabel* vista;
    QWidget* etiqueta;
    Hoja() {
        panel.resize(kHoja);
        panel.setAutoFillBackground(true);
        QPalette blanca = panel.palette();
        blanca.setColor(QPalette::Window, Qt::white);
        panel.setPalette(blanca);
        vista = new QLabel(&panel);
        vista->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        vista->setGeometry(QRect(QPoint(0, 0), kHoja));
        vista->setPixmap(QPixmap::fromImage(fondo::PintaHoja(kHoja, Escaneo(), ColocacionA4())));
        etiqueta = new QWidget(&panel);
        etiqueta->setAutoFillBackground(true);
        etiqueta->setGeometry(300, 400, 150, 40);
    }
};

// One drag step of 4 pixels: the label moves and both strips are repainted.
void BM_RepintaArrastreSobreFondo(benchmark::State& state) {
    Hoja hoja;
    QImage destino(kHoja, QImage::Format_ARGB32_Premultiplied);
    int paso = 0;
    for (auto _ : state) {
        const QRect antes = hoja.etiqueta->geometry();
        hoja.etiqueta->move(300 + (paso % 50) * 4, 400);
        ++paso;
        const QRegion zona = QRegion(antes) + QRegion(hoja.etiqueta->geometry());
        QPainter p(&destino);
        hoja.panel.render(&p, zona.boundingRect().topLeft(), zona,
                          QWidget::DrawWindowBackground | QWidget::DrawChildren);
        benchmark::DoNotOptimize(destino.constBits());
    }
}
BENCHMARK(BM_RepintaArrastreSobreFondo)->Unit(benchmark::kMicrosecond);

// What a repaint would cost if it scaled the scan itself.
void BM_EscalaEscaneoA4(benchmark::State& state) {
    const fondo::Colocacion c = ColocacionA4();
    for (auto _ : state) {
        QImage hoja = fondo::PintaHoja(kHoja, Escaneo(), c);
        benchmark::DoNotOptimize(hoja.constBits());
    }
}
BENCHMARK(BM_EscalaEscaneoA4)->Unit(benchmark::kMillisecond);

// Drawing the background once (a load or a change of margins): scaling and
// the view's pixmap.
void BM_DibujaFondoUnaVez(benchmark::State& state) {
    const fondo::Colocacion c = ColocacionA4();
    for (auto _ : state) {
        QPixmap vista = QPixmap::fromImage(fondo::PintaHoja(kHoja, Escaneo(), c));
        benchmark::DoNotOptimize(vista.cacheKey());
    }
}
BENCHMARK(BM_DibujaFondoUnaVez)->Unit(benchmark::kMillisecond);

// The margins dialog's page miniature, redrawn at every key or arrow.
void BM_MiniaturaDelDialogo(benchmark::State& state) {
    QImage img = Escaneo();
    std::int32_t margenes[4] = {1000, 1000, 1000, 1000};
    std::int32_t ajuste = 0;
    TFMargenes::Hoja datos;
    datos.papermmx = 210;
    datos.papermmy = 297;
    datos.escala = kPantalla;
    TFMargenes dialogo(nullptr, &img, margenes, &ajuste, datos);
    for (auto _ : state) {
        dialogo.BitBtn2Click();
        benchmark::DoNotOptimize(dialogo.margenes.izquierdo);
    }
}
BENCHMARK(BM_MiniaturaDelDialogo)->Unit(benchmark::kMicrosecond);

} // namespace
