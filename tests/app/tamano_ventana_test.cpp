// The main window, frame included, lies on its screen: the default size, a
// stored size larger than the screen, a stored position that would put part
// of the window off the screen, and a screen smaller than the window's
// minimum size; offscreen and under a real window manager (Xvfb and openbox).
#include "app/Preferencias.h"
#include "support/PantallaHija.h"
#include "support/Sanitizadores.h"
#include "support/VentanaPrueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The window as the display shows it: its frame (title bar and borders) and
// its inside, in screen coordinates of `razon` pixels to a program pixel.
struct Geometria {
    QRect marco, dentro;
    bool enmarcada = false; // a frame is known
    int razon = 1;

    bool operator==(const Geometria&) const = default;
};

QString Salida(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int Numero(const QString& texto, const QString& patron) {
    const QRegularExpressionMatch m = QRegularExpression(patron).match(texto);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Under X11 the X server's own figures: the inside from xwininfo, the frame
// the window manager put around it from _NET_FRAME_EXTENTS. Elsewhere Qt's.
Geometria LeeGeometria(const QWidget& v) {
    Geometria g;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        g.marco = v.frameGeometry();
        g.dentro = v.geometry();
        g.enmarcada = g.marco != g.dentro;
        return g;
    }
    g.razon = qRound(v.devicePixelRatio()); // the X server counts the screen's own pixels
    const QString id = QString::number(v.winId());
    const QString info = Salida(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    g.dentro = QRect(Numero(info, QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")),
                     Numero(info, QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")),
                     Numero(info, QStringLiteral("Width:\\s+(\\d+)")),
                     Numero(info, QStringLiteral("Height:\\s+(\\d+)")));
    const QRegularExpressionMatch bordes =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
            .match(Salida(QStringLiteral("xprop"),
                          {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
    g.enmarcada = bordes.hasMatch();
    g.marco = g.enmarcada ? g.dentro.marginsAdded(
                                QMargins(bordes.captured(1).toInt(), bordes.captured(3).toInt(),
                                         bordes.captured(2).toInt(), bordes.captured(4).toInt()))
                          : g.dentro;
    return g;
}

void Espera(int ms) {
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Once framed, the window left alone for a second; offscreen at once. (Ten
// seconds at most, more under the sanitizers.)
Geometria GeometriaAsentada(const QWidget& v) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        Espera(300);
        return LeeGeometria(v);
    }
    QElapsedTimer reloj;
    reloj.start();
    Geometria g = LeeGeometria(v);
    int iguales = 0;
    while (reloj.elapsed() < 10000 * kFactorTiempo && iguales < 10) {
        Espera(100);
        const Geometria nueva = LeeGeometria(v);
        iguales = nueva.enmarcada && nueva == g ? iguales + 1 : 0;
        g = nueva;
    }
    return g;
}

QSize Tamano(const QString& texto) {
    const QStringList partes = texto.split(QLatin1Char(' '));
    return partes.size() == 2 ? QSize(partes[0].toInt(), partes[1].toInt()) : QSize();
}

// Run on its own it checks this screen; the tests below run it on others. A
// preferences file with the contents of FOLIMATIC_PREFERENCIAS is read first;
// FOLIMATIC_TAMANO is the inside's size asked for ("1060 680": the default
// 1060 × 670 and the minimum height), FOLIMATIC_POSICION the frame's stored
// position, if any.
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
    const QString pedido = qEnvironmentVariable("FOLIMATIC_TAMANO", QStringLiteral("1060 680"));
    const QSize tamano = Tamano(pedido);
    ASSERT_TRUE(tamano.isValid()) << pedido.toStdString();

    auto& v = ventana();
    const Geometria g = GeometriaAsentada(v);
    const int r = g.razon;
    const QRect area(v.screen()->availableGeometry().topLeft() * r,
                     v.screen()->availableGeometry().size() * r);
    // On a scaled screen a program pixel is several of the display's, and
    // the frame's borders may be a fraction of one: sizes and places are
    // then right to a program pixel each side.
    const int holgura = r > 1 ? 2 * r : 0;
    std::printf("marco %d,%d %dx%d dentro %d,%d %dx%d minimo %dx%d area %d,%d %dx%d\n", g.marco.x(),
                g.marco.y(), g.marco.width(), g.marco.height(), g.dentro.x(), g.dentro.y(),
                g.dentro.width(), g.dentro.height(), v.minimumWidth(), v.minimumHeight(), area.x(),
                area.y(), area.width(), area.height());
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        EXPECT_TRUE(g.enmarcada) << "the window manager put no frame around the window";
    }
    // The whole window, frame included, on the screen.
    EXPECT_TRUE(area.contains(g.marco)) << "frame off the available area";
    EXPECT_LE(v.minimumWidth() * r, g.dentro.width());
    EXPECT_LE(v.minimumHeight() * r, g.dentro.height());
    // The size asked for, less what does not fit beside the frame.
    const QSize bordes = g.marco.size() - g.dentro.size();
    const QSize esperado = (tamano * r).boundedTo(area.size() - bordes);
    EXPECT_NEAR(g.dentro.width(), esperado.width(), holgura);
    EXPECT_NEAR(g.dentro.height(), esperado.height(), holgura);
    // A stored position is kept, or moved only as far as the frame needs.
    const QString posicion = qEnvironmentVariable("FOLIMATIC_POSICION");
    if (!posicion.isEmpty()) {
        const QSize p = Tamano(posicion) * r;
        const QPoint esperada(
            std::clamp(p.width(), area.left(), area.right() + 1 - g.marco.width()),
            std::clamp(p.height(), area.top(), area.bottom() + 1 - g.marco.height()));
        EXPECT_NEAR(g.marco.x(), esperada.x(), holgura);
        EXPECT_NEAR(g.marco.y(), esperada.y(), holgura);
    }
}

TEST(TamanoVentanaEnPantallas, CabeEnPantallasChicasYConUnTamanoGuardadoEnorme) {
    struct Caso {
        PantallaHija pantalla;
        const char* preferencias;
        const char* tamano;
    };
    const Caso casos[] = {
        {{"1", 96, 1024, 768}, "", "1060 680"},
        {{"1", 96, 1024, 768}, "[Pref]\nWidth=100000\nHeight=100000\n", "100000 100000"},
        {{"1", 96, 640, 480}, "", "1060 680"},
        {{"2", 96, 1600, 1000}, "[Pref]\nWidth=100000\nHeight=100000\n", "100000 100000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pantalla.Nombre().toStdString() + " " + std::to_string(c.pantalla.ancho) +
                     " " + c.preferencias);
        const ResultadoHijo r = EjecutaEnPantalla(
            QStringLiteral("TamanoVentana.LaVentanaCabeEnEstaPantalla"), c.pantalla,
            {{QStringLiteral("FOLIMATIC_PREFERENCIAS"), QString::fromLatin1(c.preferencias)},
             {QStringLiteral("FOLIMATIC_TAMANO"), QString::fromLatin1(c.tamano)}});
        ASSERT_TRUE(r.terminado);
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    }
}

// Two screens side by side, the second smaller and lower than the first: a
// window stored on the second, or across both, lies whole on the one it
// opens on.
TEST(TamanoVentanaEnPantallas, EnLaSegundaPantallaQuedaEnteraEnElla) {
    QTemporaryDir carpeta;
    const QString config = carpeta.filePath(QStringLiteral("pantallas.json"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens": [)"
                R"({"name": "a", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},)"
                R"({"name": "b", "x": 1600, "y": 0, "width": 1024, "height": 768,)"
                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}],)"
                R"( "windowFrameMargins": true})");
    }
    const char* posiciones[] = {"1900 167", "1300 100", "2000 -5", "1700 40"};
    for (const char* posicion : posiciones) {
        SCOPED_TRACE(posicion);
        const QStringList xy = QString::fromLatin1(posicion).split(QLatin1Char(' '));
        QProcess hijo;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + config);
        entorno.insert(
            QStringLiteral("FOLIMATIC_PREFERENCIAS"),
            QStringLiteral("[Pref]\nLeft=%1\nTop=%2\nWidth=900\nHeight=700\n").arg(xy[0], xy[1]));
        entorno.insert(QStringLiteral("FOLIMATIC_TAMANO"), QStringLiteral("900 700"));
        entorno.insert(QStringLiteral("FOLIMATIC_POSICION"), QString::fromLatin1(posicion));
        hijo.setProcessEnvironment(entorno);
        hijo.setProcessChannelMode(QProcess::MergedChannels);
        hijo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=TamanoVentana.LaVentanaCabeEnEstaPantalla")});
        const bool terminado = hijo.waitForFinished(120000);
        if (!terminado)
            hijo.kill();
        const QString salida = QString::fromUtf8(hijo.readAll());
        ASSERT_TRUE(terminado) << salida.toStdString();
        EXPECT_EQ(hijo.exitCode(), 0) << salida.toStdString();
        // Each of these opens on the second screen.
        EXPECT_TRUE(salida.contains(QStringLiteral("area 1600,0 1024x768")))
            << salida.toStdString();
    }
}

// The program started under a window manager in a real X server: the frame
// is the window manager's own, known only once the window is shown.
TEST(TamanoVentanaEnPantallas, ConGestorDeVentanasElMarcoQuedaEnLaPantalla) {
    for (const char* programa : {"xvfb-run", "xauth", "openbox", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty())
            GTEST_SKIP() << programa << " is not installed (scripts/install-deps installs it)";
    struct Caso {
        const char* pantalla;
        const char* preferencias;
        const char* tamano;
        const char* posicion;
        const char* escala = "1"; // QT_SCALE_FACTOR
    };
    const Caso casos[] = {
        // Stored on a larger screen: off the right and bottom edges.
        {"1024x768", "[Pref]\nTop=167\nLeft=270\nInitMax=0\nWidth=1024\nHeight=680\n", "1024 680",
         "270 167"},
        // The inside as large as the screen leaves no room for the title bar.
        {"1024x768", "[Pref]\nWidth=100000\nHeight=100000\n", "100000 100000", ""},
        {"1024x768", "[Pref]\nTop=-10\nLeft=-300\nWidth=900\nHeight=700\n", "900 700", "-300 -10"},
        // What fits stays as it was stored.
        {"1024x768", "[Pref]\nTop=50\nLeft=100\nWidth=850\nHeight=690\n", "850 690", "100 50"},
        {"1024x768", "", "1060 680", ""},
        {"640x480", "", "1060 680", ""},
        // At 200 % the same 1024 × 768 program pixels.
        {"2048x1536", "[Pref]\nTop=167\nLeft=270\nInitMax=0\nWidth=1024\nHeight=680\n", "1024 680",
         "270 167", "2"},
        {"2048x1536", "[Pref]\nWidth=100000\nHeight=100000\n", "100000 100000", "", "2"},
    };
    // The window manager up before the program starts; both end with the run.
    const QString guion = QStringLiteral(
        "openbox >/dev/null 2>&1 & wm=$!\n"
        "i=0\n"
        "until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do\n"
        "  i=$((i+1)); if [ $i -gt 200 ]; then echo 'openbox did not start'; exit 3; fi\n"
        "  sleep 0.05\n"
        "done\n"
        "\"$@\"; r=$?\n"
        "kill $wm; wait $wm 2>/dev/null\n"
        "exit $r\n");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.pantalla) + " escala " + c.escala + " " + c.preferencias);
        QProcess hijo;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        entorno.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.escala));
        entorno.insert(QStringLiteral("FOLIMATIC_PREFERENCIAS"),
                       QString::fromLatin1(c.preferencias));
        entorno.insert(QStringLiteral("FOLIMATIC_TAMANO"), QString::fromLatin1(c.tamano));
        entorno.insert(QStringLiteral("FOLIMATIC_POSICION"), QString::fromLatin1(c.posicion));
        hijo.setProcessEnvironment(entorno);
        hijo.setProcessChannelMode(QProcess::MergedChannels);
        hijo.start(QStringLiteral("xvfb-run"),
                   {QStringLiteral("-a"), QStringLiteral("-s"),
                    QStringLiteral("-screen 0 %1x24").arg(QString::fromLatin1(c.pantalla)),
                    QStringLiteral("sh"), QStringLiteral("-c"), guion, QStringLiteral("sh"),
                    QCoreApplication::applicationFilePath(),
                    QStringLiteral("--gtest_filter=TamanoVentana.LaVentanaCabeEnEstaPantalla")});
        const bool terminado = hijo.waitForFinished(120000);
        if (!terminado)
            hijo.kill();
        const QString salida = QString::fromUtf8(hijo.readAll());
        ASSERT_TRUE(terminado) << salida.toStdString();
        for (const QString& linea : salida.split(QLatin1Char('\n')))
            if (linea.startsWith(QLatin1String("marco ")))
                std::printf("%s: %s\n", c.pantalla, qPrintable(linea));
        EXPECT_EQ(hijo.exitCode(), 0) << salida.toStdString();
    }
}

} // namespace
