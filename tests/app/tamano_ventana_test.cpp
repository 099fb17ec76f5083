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
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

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

// Runs an event loop for `ms` milliseconds as the program runs its own, so
// that an object let go with deleteLater goes as it does there.
void Gira(int ms) {
    QEventLoop bucle;
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    bucle.exec();
}

// A window manager may still move or resize the frame after it first fits
// the screen (a busy one answers late): until the frame has stayed the same
// for a while, each change is brought back whole onto the screen, however
// long after the show. Then it is watched no longer, and a move of the
// user's stays as it is.
TEST_F(TamanoVentana, ElMarcoSeVigilaHastaQueQuedaQuieto) {
    // The window made and shown from the event loop, as the program does.
    QTimer::singleShot(0, [this] { NuevaVentana(); });
    Gira(300);
    auto& v = ventana();
    const QRect area = v.screen()->availableGeometry();
    ASSERT_TRUE(area.contains(v.frameGeometry()));
    ASSERT_NE(v.frameGeometry(), v.geometry()) << "no frame";
    auto vigia = [&] { return v.findChild<QObject*>(QStringLiteral("VigiaMarco")); };
    // Widened to the screen and moved off its left edge once a second for
    // five seconds.
    for (int segundo = 1; segundo <= 5; ++segundo) {
        SCOPED_TRACE(segundo);
        Gira(800);
        v.setGeometry(QRect(QPoint(-40, 10 * segundo), QSize(area.width(), 700)));
        Gira(200);
        const QRect marco = v.frameGeometry();
        EXPECT_TRUE(area.contains(marco))
            << marco.x() << "," << marco.y() << " " << marco.width() << "x" << marco.height();
        EXPECT_EQ(marco.width(), area.width());
    }
    // Left alone, the frame stops being watched some seconds later.
    QElapsedTimer reloj;
    reloj.start();
    while (vigia() && reloj.elapsed() < 30000)
        Gira(50);
    EXPECT_EQ(vigia(), nullptr);
    EXPECT_GE(reloj.elapsed(), 2000) << "ms the frame was still watched";
    v.move(-40, 10);
    Gira(300);
    EXPECT_LT(v.frameGeometry().left(), area.left());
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
    // Past the second screen's right edge, where no screen is, too.
    const char* posiciones[] = {"1900 167", "1300 100", "2000 -5", "1700 40", "3000 100"};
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

// The program started under a window manager (openbox) in a real X server
// (Xvfb): the frame is the window manager's own, known only once the window
// is shown. Each case runs TamanoVentana.LaVentanaCabeEnEstaPantalla there.
struct CasoGestor {
    const char* pantalla;
    const char* preferencias;
    const char* tamano;
    const char* posicion;
    const char* escala = "1"; // QT_SCALE_FACTOR
};

// The first program of the run under a window manager that is missing, or "".
std::string FaltaParaElGestor() {
    for (const char* programa : {"Xvfb", "openbox", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty())
            return programa;
    return std::string();
}

// Exit status of the run below when its X server or window manager did not
// come up: the run is tried again.
constexpr int kSinEntorno = 3;

// Runs the program under its own X server and window manager (see
// EjecutaConGestorDeVentanas): the finished QProcess, or one not finished in
// three minutes, stopped.
bool EjecutaConGestor(QProcess& hijo, const CasoGestor& c) {
    // An X server of its own on a display it picks itself (-displayfd: no
    // race with other servers started at the same time, and no wait that a
    // busy machine can leave hanging, as xvfb-run's can), the window manager
    // up before the program starts; all three end with the run, and when the
    // run is stopped. Every wait for them has a deadline. On a busy machine
    // where many servers start at once, the window manager was seen not to
    // open the new server's display now and then: it quits, and the start
    // fails like a server that does not answer.
    const QString guion = QStringLiteral(
        "pantalla=$1; shift\n"
        "d=$(mktemp -d) || exit 3\n"
        "xvfb=; wm=; app=\n"
        "fin() {\n"
        "  for p in $app $wm $xvfb; do kill $p 2>/dev/null; done\n"
        "  wait 2>/dev/null; rm -rf \"$d\"\n"
        "}\n"
        "trap 'fin; exit 4' TERM INT HUP\n"
        "falla() { echo \"$1\"; cat \"$d/log\" \"$d/wm\" 2>/dev/null; fin; exit 3; }\n"
        "vivo() { [ -e /proc/$1 ] && ! grep -q '^[0-9]* ([^)]*) Z' /proc/$1/stat 2>/dev/null; }\n"
        "Xvfb -displayfd 5 -nolisten tcp -screen 0 \"${pantalla}x24\" 5>\"$d/n\" >\"$d/log\" 2>&1 "
        "&\n"
        "xvfb=$!\n"
        "limite=$(($(date +%s) + 60))\n"
        "until [ -s \"$d/n\" ]; do\n"
        "  vivo $xvfb && [ $(date +%s) -lt $limite ] || falla 'Xvfb did not start'\n"
        "  sleep 0.05\n"
        "done\n"
        "DISPLAY=:$(cat \"$d/n\"); export DISPLAY\n"
        "openbox >\"$d/wm\" 2>&1 & wm=$!\n"
        "limite=$(($(date +%s) + 60))\n"
        "until timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; "
        "do\n"
        "  vivo $wm && [ $(date +%s) -lt $limite ] || falla 'openbox did not start'\n"
        "  sleep 0.05\n"
        "done\n"
        "\"$@\" & app=$!\n"
        "wait $app; r=$?; app=\n"
        "fin\n"
        "exit $r\n");
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    entorno.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.escala));
    entorno.insert(QStringLiteral("FOLIMATIC_PREFERENCIAS"), QString::fromLatin1(c.preferencias));
    entorno.insert(QStringLiteral("FOLIMATIC_TAMANO"), QString::fromLatin1(c.tamano));
    entorno.insert(QStringLiteral("FOLIMATIC_POSICION"), QString::fromLatin1(c.posicion));
    entorno.remove(QStringLiteral("DISPLAY"));
    hijo.setProcessEnvironment(entorno);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QStringLiteral("sh"),
               {QStringLiteral("-c"), guion, QStringLiteral("sh"), QString::fromLatin1(c.pantalla),
                QCoreApplication::applicationFilePath(),
                QStringLiteral("--gtest_filter=TamanoVentana.LaVentanaCabeEnEstaPantalla")});
    if (hijo.waitForFinished(180000))
        return true;
    // Its X server, window manager and program end with it.
    hijo.terminate();
    if (!hijo.waitForFinished(10000))
        hijo.kill();
    return false;
}

void EjecutaConGestorDeVentanas(std::initializer_list<CasoGestor> casos) {
    for (const CasoGestor& c : casos) {
        SCOPED_TRACE(std::string(c.pantalla) + " escala " + c.escala + " " + c.preferencias);
        QString salida;
        bool terminado = false;
        int codigo = -1;
        // A display that did not come up says nothing of the program: the
        // run is tried again, at most three times.
        for (int intento = 1; intento <= 3; ++intento) {
            QProcess hijo;
            terminado = EjecutaConGestor(hijo, c);
            salida = QString::fromUtf8(hijo.readAll());
            codigo = hijo.exitCode();
            if (!terminado || hijo.exitStatus() != QProcess::NormalExit || codigo != kSinEntorno)
                break;
            std::printf("attempt %d: no display, tried again:\n%s\n", intento,
                        qPrintable(salida.trimmed()));
        }
        ASSERT_TRUE(terminado) << salida.toStdString();
        for (const QString& linea : salida.split(QLatin1Char('\n')))
            if (linea.startsWith(QLatin1String("marco ")))
                std::printf("%s: %s\n", c.pantalla, qPrintable(linea));
        EXPECT_EQ(codigo, 0) << salida.toStdString();
    }
}

TEST(TamanoVentanaEnPantallas, ConGestorDeVentanasElMarcoQuedaEnLaPantalla) {
    if (const std::string falta = FaltaParaElGestor(); !falta.empty())
        GTEST_SKIP() << falta << " is not installed (scripts/install-deps installs it)";
    EjecutaConGestorDeVentanas({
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
    });
}

// Where the window manager would place a window of its own accord (in the
// middle of the screen), a stored position is kept: the corner (0, 0) too,
// where a window is before it is shown. One with the title bar off the
// screen is moved in by as little as needed, not left to the window manager.
TEST(TamanoVentanaEnPantallas, ConGestorDeVentanasLaPosicionGuardadaSeRespeta) {
    if (const std::string falta = FaltaParaElGestor(); !falta.empty())
        GTEST_SKIP() << falta << " is not installed (scripts/install-deps installs it)";
    EjecutaConGestorDeVentanas({
        {"1024x768", "[Pref]\nTop=0\nLeft=0\nInitMax=0\nWidth=850\nHeight=690\n", "850 690", "0 0"},
        {"1024x768", "[Pref]\nTop=-30\nLeft=-50\nInitMax=0\nWidth=850\nHeight=690\n", "850 690",
         "-50 -30"},
        {"1024x768", "[Pref]\nTop=-500\nLeft=-800\nInitMax=0\nWidth=850\nHeight=690\n", "850 690",
         "-800 -500"},
        {"1024x768", "[Pref]\nTop=40\nLeft=3000\nInitMax=0\nWidth=850\nHeight=690\n", "850 690",
         "3000 40"},
        {"1024x768", "[Pref]\nTop=2000\nLeft=60\nInitMax=0\nWidth=850\nHeight=690\n", "850 690",
         "60 2000"},
        {"2048x1536", "[Pref]\nTop=-30\nLeft=-50\nInitMax=0\nWidth=850\nHeight=690\n", "850 690",
         "-50 -30", "2"},
    });
}

} // namespace
