// The screen's measures: a program pixel is 1/96 inch on every screen, at
// every scale factor of the desktop and every font resolution.
#include "platform/Pantalla.h"
#include "support/PantallaHija.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <cstdio>
#include <gtest/gtest.h>

using namespace plataforma;

namespace {

TEST(MedidasPantalla, AnchoEnLosPixelesDeLosControlesA96PorPulgada) {
    QScreen* pantalla = QGuiApplication::primaryScreen();
    ASSERT_NE(pantalla, nullptr);
    const MedidasPantalla m = LeeMedidasPantalla();
    // The parent test below reads this line from a child run of this test.
    std::printf("medida-pantalla %d %.6f %.4f dpi %.2f imagen %d\n", m.px, m.mm,
                pantalla->devicePixelRatio(), pantalla->logicalDotsPerInch(),
                QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX());
    std::fflush(stdout);
    EXPECT_EQ(m.px, pantalla->geometry().width());
    // 1/96 inch a pixel, whatever size the screen reports for itself.
    EXPECT_DOUBLE_EQ(m.mm, m.px * 25.4 / 96);
    // The whole-number ratio converts as the two widths do.
    ASSERT_GT(m.mmRazon, 0);
    EXPECT_NEAR(double(m.pxRazon) / m.mmRazon, m.px / m.mm, 1e-9);
}

TEST(MedidasPantalla, LaMismaEnCadaEscalaYResolucionDeFuentes) {
    const QRegularExpression linea(QStringLiteral("medida-pantalla (\\d+) ([0-9.]+) ([0-9.]+)"));
    for (const PantallaHija& p : kPantallasHijas) {
        SCOPED_TRACE(p.Nombre().toStdString());
        const ResultadoHijo r = EjecutaEnPantalla(
            QStringLiteral("MedidasPantalla.AnchoEnLosPixelesDeLosControlesA96PorPulgada"), p);
        ASSERT_TRUE(r.terminado);
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
        const QRegularExpressionMatch m = linea.match(r.salida);
        ASSERT_TRUE(m.hasMatch()) << r.salida.toStdString();
        const double escala = p.Razon();
        // The 1600 pixels of the device are fewer, larger pixels for widgets;
        // the child checked that they stay 1/96 inch each.
        EXPECT_NEAR(m.captured(1).toInt(), 1600 / escala, 1.0);
        EXPECT_DOUBLE_EQ(m.captured(3).toDouble(), escala);
    }
}

TEST(MedidasPantalla, MedidasFijadasYVueltaAMedir) {
    FijaMedidasPantalla(MedidasPantalla{527, 1920});
    const MedidasPantalla fijas = LeeMedidasPantalla();
    EXPECT_EQ(fijas.px, 1920);
    EXPECT_EQ(fijas.mm, 527);
    FijaMedidasPantalla(std::nullopt);
    EXPECT_EQ(LeeMedidasPantalla().px, QGuiApplication::primaryScreen()->geometry().width());
}

} // namespace
