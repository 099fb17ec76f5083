// The text labels during a print run: each sheet places its texts as the
// labels would stand on screen showing them, without drawing the labels'
// pictures; the screen gets them when it repaints and at the end of the run.
#include "ImpresionPrueba.h"
#include "print/Detener.h"
#include "support/VentanaPrueba.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TextosEnPantalla : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        ASSERT_GT(ventana().papermmx, 0) << "the test scheduler's default printer gives the paper";
    }
    // The picture a label shows for `texto` when it is drawn on screen where
    // it stands (its place kept), and its geometry afterwards.
    static QImage Dibujo(MyLabel* e, const QString& texto) {
        const QRect sitio = e->geometry();
        e->DibujaTextoRotado(texto, e->CanvasFont, e->Inclinacion, true);
        const QImage imagen = e->Picture;
        e->setGeometry(sitio);
        return imagen;
    }
};

// Measuring gives the label the size and place drawing gives it, for every
// angle, alignment and font style, and refuses what drawing refuses.
TEST_F(TextosEnPantalla, MedirDaElTamanoYElSitioDeDibujarSinDibujar) {
    auto& v = ventana();
    MyLabel* e = NuevaEtiqueta(v, etTextoVariable, 400, 300);
    QFont cursiva = e->CanvasFont;
    cursiva.setItalic(true);
    QFont enPixeles = e->CanvasFont;
    enPixeles.setPixelSize(41);
    for (const QFont& fuente : {e->CanvasFont, cursiva, enPixeles})
        for (const QString& texto : {QStringLiteral("I"), QStringLiteral("City: Madrid"),
                                     QStringLiteral("WWWWWWWWWWWWWWWW"), QString()})
            for (int angulo : {0, 1, 450, 900, 1350, 1800, 2250, 2700, 3150, -900, 3601})
                for (int alineacion : {0, 1, 2})
                    for (bool realinear : {false, true}) {
                        e->Alignment = alineacion;
                        e->setGeometry(400, 300, 200, 150);
                        const std::uint64_t dibujos = e->dibujosTexto;
                        const QImage antes = e->Picture;
                        const CajaTextoRotado caja =
                            e->MideTextoRotado(texto, fuente, angulo, realinear);
                        const std::string caso = texto.toStdString() + " / " +
                                                 std::to_string(angulo) + " / " +
                                                 std::to_string(alineacion) + " / " +
                                                 (fuente.italic() ? "italic" : "upright");
                        // Measuring neither draws nor moves the label.
                        EXPECT_EQ(e->dibujosTexto, dibujos) << caso;
                        EXPECT_EQ(e->Picture, antes) << caso;
                        EXPECT_EQ(e->geometry(), QRect(400, 300, 200, 150)) << caso;
                        e->DibujaTextoRotado(texto, fuente, angulo, realinear);
                        EXPECT_EQ(e->dibujosTexto, dibujos + 1) << caso;
                        EXPECT_EQ(e->geometry(), QRect(caja.posicion, caja.tamano)) << caso;
                    }
    // What cannot be drawn cannot be measured either.
    QFont enorme = e->CanvasFont;
    enorme.setPixelSize(200000);
    EXPECT_THROW(e->MideTextoRotado(QStringLiteral("8"), enorme, 0, true), EOutOfResources);
    EXPECT_THROW(e->MideTextoRotado(QString(100001, QLatin1Char('8')), e->CanvasFont, 0, true),
                 EOutOfResources);
}

// A run of many sheets draws each text label's picture when the screen is
// due (every tenth of a second at most) and once at the end, not on every
// sheet; the labels end where they were, showing the last sheet's texts.
TEST_F(TextosEnPantalla, LaCorridaNoDibujaLasEtiquetasEnCadaPliego) {
    auto& v = ventana();
    constexpr int pliegos = 1000;
    MyLabel* numero = Numero(v, 1, 1, 60, 40, QStringLiteral("N "));
    numero->Alignment = 2;
    QStringList items;
    for (int i = 1; i <= pliegos; ++i)
        items << QStringLiteral("Cliente %1").arg(QString(i % 7 + 1, QLatin1Char('W')));
    MyLabel* texto = Variable(v, etTextoVariable, items, 60, 200);
    texto->Alignment = 1;
    texto->Inclinacion = 450;
    texto->DibujaTextoRotado(texto->Texto, texto->CanvasFont, texto->Inclinacion, false);
    v.Edit10->setText(QString::number(pliegos));
    QTemporaryDir carpeta;
    const QString pdf = carpeta.filePath(QStringLiteral("corrida.pdf"));
    v.fabricaTrabajo = [pdf] { return std::make_unique<TrabajoPdf>(pdf, PaginaA4(), 300); };

    const QRect sitioNumero = numero->geometry(), sitioTexto = texto->geometry();
    const std::uint64_t antesNumero = numero->dibujosTexto, antesTexto = texto->dibujosTexto;
    QElapsedTimer reloj;
    reloj.start();
    v.ImprimePliegos(1, pliegos, 1, true);
    const qint64 ms = reloj.elapsed();

    const QStringList paginas = TextoDePaginas(pdf);
    ASSERT_EQ(paginas.size(), pliegos);
    EXPECT_TRUE(paginas.last().contains(QStringLiteral("N 1000"))) << paginas.last().toStdString();
    // At most one picture per tenth of a second of the run (and one for the
    // start of the message loop's clock), and the last one, however long the
    // run took.
    for (const auto& [e, antes] : {std::pair{numero, antesNumero}, std::pair{texto, antesTexto}}) {
        EXPECT_GE(e->dibujosTexto - antes, 1u);
        EXPECT_LE(e->dibujosTexto - antes, 2u + std::uint64_t(ms / 100)) << ms << " ms";
    }
    // The labels are where they were, showing the texts of the last sheet.
    EXPECT_EQ(numero->geometry(), sitioNumero);
    EXPECT_EQ(texto->geometry(), sitioTexto);
    EXPECT_EQ(numero->Texto, QStringLiteral("N 1000"));
    EXPECT_EQ(texto->Texto, items.last());
    const QImage muestraNumero = numero->Picture, muestraTexto = texto->Picture;
    EXPECT_EQ(muestraNumero, Dibujo(numero, QStringLiteral("N 1000")));
    EXPECT_EQ(muestraTexto, Dibujo(texto, items.last()));
}

// Cancelled, the run still leaves the labels showing the last printed texts.
TEST_F(TextosEnPantalla, CancelarDejaEnPantallaLoUltimoImpreso) {
    auto& v = ventana();
    MyLabel* numero = Numero(v, 1, 1, 60, 40, QStringLiteral("N "));
    v.Edit10->setText(QStringLiteral("50"));
    QTemporaryDir carpeta;
    const QString pdf = carpeta.filePath(QStringLiteral("corrida.pdf"));
    v.fabricaTrabajo = [pdf] { return std::make_unique<TrabajoPdf>(pdf, PaginaA4(), 300); };
    const QImage alEmpezar = numero->Picture;
    {
        AntesDeCadaPagina antes(v, [](int pagina) {
            if (pagina == 13)
                FijaDetener(1);
        });
        v.ImprimePliegos(1, 50, 1, true);
    }
    FijaDetener(0);
    // Twelve sheets printed.
    const QStringList paginas = TextoDePaginas(pdf);
    ASSERT_EQ(paginas.size(), 12);
    EXPECT_TRUE(paginas[11].contains(QStringLiteral("N 0012")));
    EXPECT_EQ(numero->Texto, QStringLiteral("N 0012"));
    EXPECT_NE(numero->Picture, alEmpezar);
    EXPECT_EQ(numero->Picture, Dibujo(numero, QStringLiteral("N 0012")));
}

// The printed texts stand as the labels would on screen: a centred label
// keeps its centre, a right-aligned one its right edge and a label turned a
// quarter its bottom, whatever the width of each sheet's text.
TEST_F(TextosEnPantalla, CadaPliegoColocaSuTextoSegunLaAlineacion) {
    auto& v = ventana();
    const QStringList items = {QStringLiteral("I"), QStringLiteral("WWWWWWWWWWWW"),
                               QStringLiteral("iWi"), QStringLiteral("WWWWW WWWWW WWW")};
    MyLabel* centro = Variable(v, etTextoVariable, items, 250, 60);
    centro->Alignment = 1;
    MyLabel* derecha = Numero(v, 1, 99999, 250, 200);
    derecha->Alignment = 2;
    derecha->Digitos = 1;
    MyLabel* vertical = Variable(v, etTextoVariable, items, 60, 700);
    vertical->Inclinacion = 900;
    vertical->DibujaTextoRotado(vertical->Texto, vertical->CanvasFont, 900, false);
    v.Edit10->setText(QString::number(items.size()));
    TrabajoPrueba trabajo(100);
    v.fabricaTrabajo = [&trabajo] { return std::make_unique<TrabajoDelegado>(trabajo); };
    // Each label's zone on the page: its row (or column), whatever its width.
    const int anchoPapel = v.MmAPxX(v.papermmx);
    auto enPagina = [&](int px) { return px * trabajo.medidas.anchoFisico / anchoPapel; };
    const QRect filaCentro(0, enPagina(50), trabajo.medidas.anchoFisico, enPagina(60));
    const QRect filaDerecha(0, enPagina(190), trabajo.medidas.anchoFisico, enPagina(60));
    const QRect columna(enPagina(50), enPagina(250), enPagina(60), enPagina(500));
    const int centroX = enPagina(centro->x() * 2 + centro->width()) / 2;
    const int derechaX = enPagina(derecha->x() + derecha->width());
    const int abajo = enPagina(vertical->y() + vertical->height());

    v.ImprimePliegos(1, int(items.size()), 1, true);
    ASSERT_EQ(trabajo.paginas.size(), std::size_t(items.size()));
    int anchoMinimo = INT_MAX, anchoMaximo = 0;
    for (std::size_t i = 0; i < trabajo.paginas.size(); ++i) {
        const QImage& pagina = trabajo.paginas[i];
        const QRect a = Tinta(pagina, filaCentro), b = Tinta(pagina, filaDerecha),
                    c = Tinta(pagina, columna);
        ASSERT_FALSE(a.isNull() || b.isNull() || c.isNull()) << i;
        anchoMinimo = std::min(anchoMinimo, a.width());
        anchoMaximo = std::max(anchoMaximo, a.width());
        // Within the side bearings and the few per cent by which the printer's
        // font may be wider than the screen's.
        EXPECT_NEAR((a.left() + a.right()) / 2, centroX, 4 + a.width() / 40) << i;
        EXPECT_NEAR(b.right(), derechaX, 4 + b.width() / 20) << i;
        EXPECT_NEAR(c.bottom(), abajo, 4 + c.height() / 20) << i;
    }
    EXPECT_GT(anchoMaximo, 5 * anchoMinimo); // the texts' widths differ
    // The same run again prints the same pages.
    std::vector<QImage> primera = std::move(trabajo.paginas);
    trabajo.paginas.clear();
    v.ImprimePliegos(1, int(items.size()), 1, true);
    ASSERT_EQ(trabajo.paginas.size(), primera.size());
    for (std::size_t i = 0; i < primera.size(); ++i)
        EXPECT_EQ(trabajo.paginas[i], primera[i]) << i;
}

} // namespace
