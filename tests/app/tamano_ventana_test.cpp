// The main window fits its screen: the default size, a stored size larger
// than the screen, and a screen smaller than the window's minimum size.
#include "app/Preferencias.h"
#include "support/PantallaHija.h"
#include "support/VentanaPrueba.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

TEST(CabeEnPantalla, CadaLadoComoMuchoElDeLaPantalla) {
    struct Caso {
        QSize tamano, disponible, esperado;
    };
    const Caso casos[] = {
        {{1060, 670}, {1600, 1000}, {1060, 670}},
        {{1060, 670}, {1024, 740}, {1024, 670}},
        {{100000, 100000}, {1024, 740}, {1024, 740}},
        {{800, 680}, {640, 480}, {640, 480}},
        {{1060, 670}, {}, {1060, 670}}, // no screen: nothing to fit
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CabeEnPantalla(c.tamano, c.disponible), c.esperado)
            << c.tamano.width() << "x" << c.tamano.height();
}

// Run on its own it checks this screen; the test below runs it on others. A
// preferences file with the contents of FOLIMATIC_PREFERENCIAS is read first.
class TamanoVentana : public PruebaVentana {};

TEST_F(TamanoVentana, LaVentanaCabeEnEstaPantalla) {
    const QByteArray preferencias = qgetenv("FOLIMATIC_PREFERENCIAS");
    if (!preferencias.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(CarpetaPreferencias()));
        QFile f(RutaPreferencias());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(preferencias), preferencias.size());
        f.close();
        NuevaVentana();
    }
    auto& v = ventana();
    const QRect area = v.screen()->availableGeometry();
    std::printf("ventana %dx%d minimo %dx%d pantalla %dx%d\n", v.width(), v.height(),
                v.minimumWidth(), v.minimumHeight(), area.width(), area.height());
    EXPECT_LE(v.width(), area.width());
    EXPECT_LE(v.height(), area.height());
    EXPECT_LE(v.minimumWidth(), area.width());
    EXPECT_LE(v.minimumHeight(), area.height());
    // Nothing larger than the screen is asked for; what fits stays.
    EXPECT_EQ(v.width(), std::min(area.width(), preferencias.isEmpty() ? 1060 : 100000));
}

TEST(TamanoVentanaEnPantallas, CabeEnPantallasChicasYConUnTamanoGuardadoEnorme) {
    struct Caso {
        PantallaHija pantalla;
        const char* preferencias;
    };
    const Caso casos[] = {
        {{"1", 96, 1024, 768}, ""},
        {{"1", 96, 1024, 768}, "[Pref]\nWidth=100000\nHeight=100000\n"},
        {{"1", 96, 640, 480}, ""},
        {{"2", 96, 1600, 1000}, "[Pref]\nWidth=100000\nHeight=100000\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pantalla.Nombre().toStdString() + " " + std::to_string(c.pantalla.ancho) +
                     " " + c.preferencias);
        const ResultadoHijo r = EjecutaEnPantalla(
            QStringLiteral("TamanoVentana.LaVentanaCabeEnEstaPantalla"), c.pantalla,
            {{QStringLiteral("FOLIMATIC_PREFERENCIAS"), QString::fromLatin1(c.preferencias)}});
        ASSERT_TRUE(r.terminado);
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    }
}

} // namespace
