// The preferences file: the language and the window's placement read at
// start, the placement written at close, the language written by the menu.
#include "app/Preferencias.h"
#include "platform/ArchivoIni.h"
#include "support/VentanaPrueba.h"
#include "support/VigiaArchivos.h"
#include "texts/Textos.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <sys/inotify.h>

namespace {

// Writes the preferences file (its folder made first).
void EscribePreferencias(const QByteArray& contenido) {
    ASSERT_TRUE(QDir().mkpath(CarpetaPreferencias()));
    QFile f(RutaPreferencias());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(contenido), contenido.size());
}

QByteArray LeePreferenciasEscritas() {
    QFile f(RutaPreferencias());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

TEST(RutaPreferencias, EnLaCarpetaDeConfiguracionDelUsuario) {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(xdg.isEmpty()); // the tests' own folder, never the user's
    EXPECT_EQ(CarpetaDatosLocales(), QDir::cleanPath(xdg));
    EXPECT_EQ(RutaPreferencias(),
              QDir::cleanPath(xdg) + QStringLiteral("/Vorlantix/Folimatic/pref.ini"));
}

TEST(RutaPreferencias, SinXdgOConXdgRelativoEsPuntoConfigDelHogar) {
    const QByteArray previo = qgetenv("XDG_CONFIG_HOME");
    const QString hogar = QDir::cleanPath(qEnvironmentVariable("HOME"));
    for (const char* valor : {"", "relativa/config"}) {
        qputenv("XDG_CONFIG_HOME", valor);
        EXPECT_EQ(CarpetaDatosLocales(), hogar + QStringLiteral("/.config")) << valor;
    }
    qputenv("XDG_CONFIG_HOME", previo);
    // The path is kept from the first call.
    EXPECT_EQ(RutaPreferencias(), CarpetaPreferencias() + QStringLiteral("/pref.ini"));
}

struct CasoIdioma {
    const char* nombre;
    const char* contenido; // nullptr: no file
    std::int32_t idioma;
};

void PrintTo(const CasoIdioma& c, std::ostream* os) {
    *os << c.nombre;
}

class LeeIdiomaTabla : public ::testing::TestWithParam<CasoIdioma> {
protected:
    void TearDown() override { QFile::remove(RutaPreferencias()); }
};

TEST_P(LeeIdiomaTabla, ElIdiomaGuardadoOCero) {
    QFile::remove(RutaPreferencias());
    if (GetParam().contenido)
        EscribePreferencias(QByteArray(GetParam().contenido));
    EXPECT_EQ(LeeIdioma(), GetParam().idioma);
}

INSTANTIATE_TEST_SUITE_P(
    Preferencias, LeeIdiomaTabla,
    ::testing::Values(CasoIdioma{"SinArchivo", nullptr, 0},
                      CasoIdioma{"Frances", "[Pref]\nlang=2\n", 2},
                      CasoIdioma{"NueveSinComprobar", "[Pref]\nlang=9\n", 9},
                      CasoIdioma{"NoEsUnNumero", "[Pref]\nlang=x1\n", 0},
                      CasoIdioma{"Hexadecimal", "[Pref]\nlang=0x1\n", 1},
                      CasoIdioma{"DeOtroPrograma", "\xEF\xBB\xBF[Pref]\r\n  lang = 1 \r\n", 1},
                      CasoIdioma{"OtraSeccion", "[Otra]\nlang=2\n[Pref]\nTop=1\n", 0},
                      CasoIdioma{"Vacio", "[Pref]\nlang=\n", 0},
                      CasoIdioma{"FueraDeRango", "[Pref]\nlang=99999999999\n", 0},
                      CasoIdioma{"Basura", "\x01\xFF\xFE[Pref\n\x00lang", 0}),
    [](const ::testing::TestParamInfo<CasoIdioma>& i) { return std::string(i.param.nombre); });

TEST(LeeIdiomaArchivo, UnaCarpetaEnLugarDelArchivoDaCero) {
    QFile::remove(RutaPreferencias());
    ASSERT_TRUE(QDir().mkpath(RutaPreferencias()));
    EXPECT_EQ(LeeIdioma(), 0);
    ASSERT_TRUE(QDir().rmdir(RutaPreferencias()));
}

// The stored placement over the current one, with the screens given.
class Colocaciones : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(carpeta.isValid()); }
    Colocacion Lee(const QByteArray& contenido, bool conPosicion = true) {
        const QString ruta = QDir(carpeta.path()).filePath(QStringLiteral("pref.ini"));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        f.close();
        return LeeColocacion(plataforma::ArchivoIni(ruta), actual, pantallas, conPosicion);
    }
    QTemporaryDir carpeta;
    const Colocacion actual{QPoint(10, 20), QSize(1060, 680), false};
    // Two monitors side by side.
    const QList<QRect> pantallas{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
};

TEST_F(Colocaciones, LasClavesQueFaltanConservanLoActual) {
    const Colocacion c = Lee("[Pref]\nHeight=700\n");
    EXPECT_EQ(c.posicion, actual.posicion);
    EXPECT_EQ(c.tamano, QSize(1060, 700));
    EXPECT_FALSE(c.maximizada);
}

TEST_F(Colocaciones, MaximizadaNoLeeElTamano) {
    const Colocacion c = Lee("[Pref]\nTop=5\nLeft=6\nInitMax=1\nWidth=900\nHeight=700\n");
    EXPECT_TRUE(c.maximizada);
    EXPECT_EQ(c.tamano, actual.tamano);
    EXPECT_EQ(c.posicion, QPoint(6, 5));
}

TEST_F(Colocaciones, EnOtraPantallaSeColoca) {
    const Colocacion c = Lee("[Pref]\nTop=100\nLeft=2000\nInitMax=0\nWidth=900\nHeight=700\n");
    EXPECT_EQ(c.posicion, QPoint(2000, 100));
    EXPECT_EQ(c.tamano, QSize(900, 700));
}

TEST_F(Colocaciones, FueraDeTodaPantallaVaALaPantallaMasCercana) {
    // A monitor that was unplugged, a place above every screen, a title bar
    // with only a sliver on a screen: the window is moved onto the nearest
    // screen by as little as it takes to lie on it, and still takes its
    // stored size and state.
    struct Caso {
        const char* contenido;
        QPoint posicion;
    } casos[] = {
        {"[Pref]\nTop=100\nLeft=3300\nWidth=900\nHeight=700\n", QPoint(3200 - 900, 100)},
        {"[Pref]\nTop=-500\nLeft=100\nWidth=900\nHeight=700\n", QPoint(100, 0)},
        {"[Pref]\nTop=1070\nLeft=100\nWidth=900\nHeight=700\n", QPoint(100, 1080 - 700)},
        {"[Pref]\nTop=100\nLeft=-870\nWidth=900\nHeight=700\n", QPoint(0, 100)},
        {"[Pref]\nTop=-30\nLeft=-50\nWidth=900\nHeight=700\n", QPoint(0, 0)},
        // Below both screens, nearer the second (1024 high) than the first.
        {"[Pref]\nTop=1500\nLeft=2500\nWidth=900\nHeight=700\n", QPoint(3200 - 900, 1024 - 700)},
        // Larger than every screen: its corner on the nearest screen's.
        {"[Pref]\nTop=-800\nLeft=-5000\nWidth=900\nHeight=9000\n", QPoint(0, 0)},
    };
    for (const Caso& caso : casos) {
        const Colocacion c = Lee(caso.contenido);
        EXPECT_EQ(c.posicion, caso.posicion) << caso.contenido;
        EXPECT_TRUE(c.posicionGuardada) << caso.contenido;
        EXPECT_EQ(c.tamano.width(), 900) << caso.contenido;
    }
    // Enough of the title bar on a screen counts as visible.
    EXPECT_EQ(Lee("[Pref]\nTop=1050\nLeft=-800\nWidth=900\n").posicion, QPoint(-800, 1050));
}

TEST_F(Colocaciones, UnaPosicionGuardadaSeDaAunqueSeaLaActual) {
    // (0, 0) is where a window is before it is shown: stored, it is given all
    // the same, or the desktop would place the window of its own accord.
    const Colocacion c = Lee("[Pref]\nTop=20\nLeft=10\n");
    EXPECT_TRUE(c.posicionGuardada);
    EXPECT_EQ(c.posicion, actual.posicion);
    // One key alone gives the position, the other side kept.
    EXPECT_EQ(Lee("[Pref]\nTop=70\n").posicion, QPoint(10, 70));
    EXPECT_TRUE(Lee("[Pref]\nLeft=0\n").posicionGuardada);
    // Neither key, or neither one a number: no position.
    for (const char* sin : {"[Pref]\nWidth=900\n", "[Pref]\nTop=arriba\nLeft=1e3\n",
                            "[Pref]\nTop=\nLeft=\n", "[Otra]\nTop=5\nLeft=5\n"}) {
        EXPECT_FALSE(Lee(sin).posicionGuardada) << sin;
        EXPECT_EQ(Lee(sin).posicion, actual.posicion) << sin;
    }
    EXPECT_FALSE(Lee("[Pref]\nTop=20\nLeft=10\n", /*conPosicion=*/false).posicionGuardada);
}

TEST_F(Colocaciones, SinPoderColocarVentanasSoloTamanoYMaximizada) {
    const Colocacion c = Lee("[Pref]\nTop=100\nLeft=200\nInitMax=0\nWidth=900\nHeight=700\n",
                             /*conPosicion=*/false);
    EXPECT_EQ(c.posicion, actual.posicion);
    EXPECT_EQ(c.tamano, QSize(900, 700));
    EXPECT_TRUE(Lee("[Pref]\nTop=100\nLeft=200\nInitMax=1\n", false).maximizada);
}

// The main window's start and close with a preferences file. The offscreen
// screen is 1600 × 1000 pixels at (0, 0).
class PreferenciasVentana : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        // Where a window goes without a preferences file.
        posInicial = ventana().pos();
    }
    void TearDown() override {
        PruebaVentana::TearDown();
        QFile::remove(RutaPreferencias());
    }
    // The window closes as the user closes it: the placement is written.
    void CierraComoElUsuario() {
        ventana().Guardar1->setEnabled(false);
        ASSERT_TRUE(ventana().close());
    }
    QPoint posInicial;
};

TEST_F(PreferenciasVentana, SinArchivoNadaCambiaYLaCarpetaSeCrea) {
    auto& v = ventana();
    EXPECT_EQ(v.size(), QSize(1060, 680));
    EXPECT_FALSE(v.isMaximized());
    EXPECT_TRUE(QFileInfo(CarpetaPreferencias()).isDir());
    EXPECT_FALSE(QFile::exists(RutaPreferencias()));
    EXPECT_EQ(IdiomaActual, 0);
}

struct CasoColocacion {
    const char* nombre;
    const char* contenido;
    QPoint posicion; // (-1, -1): where a window goes without a file
    QSize tamano;
    bool maximizada;
    // A position was given to the window (Qt::WA_Moved): without one, the
    // desktop places the window of its own accord.
    bool posicionDada;
};

void PrintTo(const CasoColocacion& c, std::ostream* os) {
    *os << c.nombre;
}

class ColocacionVentana : public PreferenciasVentana,
                          public ::testing::WithParamInterface<CasoColocacion> {};

TEST_P(ColocacionVentana, LaVentanaArrancaDondeSeGuardo) {
    const CasoColocacion& c = GetParam();
    EscribePreferencias(QByteArray(c.contenido));
    NuevaVentana();
    auto& v = ventana();
    EXPECT_EQ(v.isMaximized(), c.maximizada);
    EXPECT_EQ(v.pos(), c.posicion == QPoint(-1, -1) ? posInicial : c.posicion);
    EXPECT_EQ(v.testAttribute(Qt::WA_Moved), c.posicionDada);
    // A maximised window keeps its size for when it is restored.
    EXPECT_EQ(c.maximizada ? v.normalGeometry().size() : v.size(), c.tamano);
}

INSTANTIATE_TEST_SUITE_P(
    Preferencias, ColocacionVentana,
    ::testing::Values(
        CasoColocacion{"Normal", "[Pref]\nTop=50\nLeft=100\nInitMax=0\nWidth=900\nHeight=700\n",
                       QPoint(100, 50), QSize(900, 700), false, true},
        CasoColocacion{"MaximizadaIgnoraElTamano",
                       "[Pref]\nTop=0\nLeft=0\nInitMax=1\nWidth=900\nHeight=700\n", QPoint(0, 0),
                       QSize(1060, 680), true, true},
        CasoColocacion{"EnLaEsquina", "[Pref]\nTop=0\nLeft=0\nInitMax=0\nWidth=900\nHeight=700\n",
                       QPoint(0, 0), QSize(900, 700), false, true},
        CasoColocacion{"SinAnchoConservaElAnchoYTomaElAlto", "[Pref]\nInitMax=0\nHeight=700\n",
                       QPoint(-1, -1), QSize(1060, 700), false, false},
        CasoColocacion{"Hexadecimal", "[Pref]\nTop=0x32\nLeft=0x64\nWidth=0x384\n", QPoint(100, 50),
                       QSize(900, 680), false, true},
        CasoColocacion{"ValoresQueNoSonNumeros", "[Pref]\nTop=arriba\nLeft=1e3\nWidth=ancho\n",
                       QPoint(-1, -1), QSize(1060, 680), false, false},
        CasoColocacion{"ElMinimoDeLaVentanaSeAplica", "[Pref]\nWidth=100\nHeight=100\n",
                       QPoint(-1, -1), QSize(800, 680), false, false},
        // The offscreen screen is 1600 pixels wide, and its frames add 2
        // pixels on each side.
        CasoColocacion{"FueraDeLaPantallaEntraLoJusto",
                       "[Pref]\nTop=50\nLeft=5000\nWidth=900\nHeight=700\n", QPoint(1600 - 904, 50),
                       QSize(900, 700), false, true},
        CasoColocacion{"TituloFueraDeLaPantallaEntraLoJusto",
                       "[Pref]\nTop=-30\nLeft=-50\nWidth=900\nHeight=700\n", QPoint(0, 0),
                       QSize(900, 700), false, true},
        CasoColocacion{"DeOtroPrograma",
                       "\xEF\xBB\xBF[pref]\r\n top = 60 \r\n LEFT= 120\r\nInitMax = 0\r\n",
                       QPoint(120, 60), QSize(1060, 680), false, true}),
    [](const ::testing::TestParamInfo<CasoColocacion>& i) { return std::string(i.param.nombre); });

TEST_F(PreferenciasVentana, AlCerrarGuardaLaColocacionYConservaLoDemas) {
    EscribePreferencias("; hand-written\n[Pref]\nlang=2\nWidth=1\n[Otra]\nx=1\n");
    NuevaVentana();
    auto& v = ventana();
    v.move(130, 70);
    v.resize(900, 700);
    CierraComoElUsuario();
    EXPECT_EQ(LeePreferenciasEscritas(),
              QByteArray("; hand-written\n[Pref]\nlang=2\nWidth=900\nTop=70\nLeft=130\n"
                         "InitMax=0\nHeight=700\n[Otra]\nx=1\n"));
}

TEST_F(PreferenciasVentana, CerrarMaximizadaGuardaInitMaxYDejaElTamano) {
    EscribePreferencias("[Pref]\nWidth=777\nHeight=666\n");
    NuevaVentana();
    auto& v = ventana();
    v.showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(v.isMaximized());
    CierraComoElUsuario();
    const plataforma::ArchivoIni ini(RutaPreferencias());
    EXPECT_EQ(ini.LeeTexto(QStringLiteral("Pref"), QStringLiteral("InitMax")), QStringLiteral("1"));
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("Width"), 0), 777);
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("Height"), 0), 666);
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("Top"), -1), v.y());
}

TEST_F(PreferenciasVentana, UnCierreQueNoPuedeEscribirNoDiceNada) {
    // The folder is gone (it is not made again at close): nothing is written
    // and nothing is shown; the window closes.
    ASSERT_TRUE(QDir(CarpetaPreferencias()).removeRecursively());
    CierraComoElUsuario();
    EXPECT_FALSE(QFile::exists(RutaPreferencias()));
    EXPECT_TRUE(guion().mostrados.empty());
    EXPECT_FALSE(ventana().isVisible());
}

TEST_F(PreferenciasVentana, AlCerrarElArchivoSeEscribeUnaSolaVez) {
    // Every key is written, and the file replaced once: one temporary file,
    // one sync, one change for whoever watches the folder.
    EscribePreferencias("[Pref]\nlang=1\n");
    NuevaVentana();
    ventana().move(110, 40);
    ventana().resize(940, 710);
    VigiaArchivos vigia(CarpetaPreferencias(), IN_MOVED_TO | IN_CLOSE_WRITE);
    ASSERT_TRUE(vigia.Vigilando());
    CierraComoElUsuario();
    int cambios = 0;
    for (const VigiaArchivos::Suceso& s : vigia.Sucesos())
        cambios += s.nombre == "pref.ini";
    EXPECT_EQ(cambios, 1);
    EXPECT_EQ(LeePreferenciasEscritas(),
              QByteArray("[Pref]\nlang=1\nTop=40\nLeft=110\nInitMax=0\nWidth=940\nHeight=710\n"));
}

TEST_F(PreferenciasVentana, UnaSegundaVentanaLeeElIdiomaYLaColocacion) {
    auto& v = ventana();
    v.English1->trigger();
    v.move(140, 30);
    v.resize(950, 720);
    CierraComoElUsuario();
    // The next run starts as the last one ended.
    IdiomaActual = 0;
    NuevaVentana();
    auto& w = ventana();
    EXPECT_EQ(IdiomaActual, 1);
    EXPECT_EQ(w.windowTitle(), TextosEN[88] + QStringLiteral(" - ") + TextosEN[115]);
    EXPECT_EQ(w.Archivo1->title(), TextosEN[0]);
    EXPECT_EQ(w.pos(), QPoint(140, 30));
    EXPECT_EQ(w.size(), QSize(950, 720));
    EXPECT_FALSE(w.isMaximized());
}

} // namespace
