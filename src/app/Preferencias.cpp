// The preferences file: where it lives, the language read at start, the
// window's placement read at start and written at close.
#include "app/Preferencias.h"

#include "app/Main.h"
#include "platform/ArchivoIni.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

const QString Seccion = QStringLiteral("Pref");

// The strip at the top of a window where its title bar lies, and how much of
// it must lie on one screen for the window to be seen and dragged.
constexpr int AltoTitulo = 32;
constexpr int AnchoVisible = 64;
constexpr int AltoVisible = 16;

// A program can place its own window everywhere but under Wayland.
bool PuedeColocarVentanas() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The available area of the screen that the window opens on, in screen
// coordinates.
QRect RectanguloDisponible(const QWidget& ventana) {
    const QScreen* pantalla =
        ventana.screen() ? ventana.screen() : QGuiApplication::primaryScreen();
    return pantalla ? pantalla->availableGeometry() : QRect();
}

QSize AreaDisponible(const QWidget& ventana) {
    return RectanguloDisponible(ventana).size();
}

// The window's frame (`marco`, title bar and borders included) shrunk and
// moved as little as it takes to lie whole in `area`.
QRect MarcoEnArea(const QRect& marco, const QRect& area) {
    if (area.isEmpty())
        return marco;
    const QSize tamano = marco.size().boundedTo(area.size());
    const int x = std::max(area.left(), std::min(marco.left(), area.right() + 1 - tamano.width()));
    const int y = std::max(area.top(), std::min(marco.top(), area.bottom() + 1 - tamano.height()));
    return QRect(QPoint(x, y), tamano);
}

// Brings the main window, frame included, into the available area of its
// screen once it is shown. The frame is known only then, and under X11 only
// after the window manager has framed the window: until the frame is seen and
// the window lies within the area, each show, move and resize of the window's
// first seconds is checked. Later moves are the user's and stay as they are.
class VigiaMarco : public QObject {
public:
    explicit VigiaMarco(QWidget* ventana_) : QObject(ventana_), ventana(ventana_) {
        pendiente.setSingleShot(true);
        pendiente.setInterval(0);
        connect(&pendiente, &QTimer::timeout, this, &VigiaMarco::Ajusta);
        // A window manager may frame the window with no move or resize of
        // its inside: the frame is looked at again now and then meanwhile.
        vuelta.setInterval(VueltaMs);
        connect(&vuelta, &QTimer::timeout, this, &VigiaMarco::Ajusta);
        plazo.setSingleShot(true);
        plazo.setInterval(PlazoMarcoMs);
        connect(&plazo, &QTimer::timeout, this, &QObject::deleteLater);
        ventana->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto != ventana)
            return false;
        switch (evento->type()) {
        case QEvent::Show:
            if (!plazo.isActive()) {
                plazo.start();
                vuelta.start();
            }
            pendiente.start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (plazo.isActive())
                pendiente.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // How long after the window is shown its frame is waited for.
    static constexpr int PlazoMarcoMs = 3000;
    static constexpr int VueltaMs = 100;

    void Ajusta() {
        if (!ventana->isVisible() ||
            (ventana->windowState() &
             (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            return;
        const QRect area = RectanguloDisponible(*ventana);
        const QRect marco = ventana->frameGeometry();
        // What the title bar and the borders add to the inside.
        const QSize bordes = marco.size() - ventana->size();
        QRect nuevo = MarcoEnArea(marco, area);
        if (!PuedeColocarVentanas())
            nuevo.moveTopLeft(marco.topLeft());
        const QSize dentro = (nuevo.size() - bordes).expandedTo(QSize(1, 1));
        if (dentro != ventana->size()) {
            // A screen smaller than the window's minimum takes the window whole.
            ventana->setMinimumSize(ventana->minimumSize().boundedTo(dentro));
            ventana->resize(dentro);
        }
        // The position of a window is that of its frame.
        if (nuevo.topLeft() != marco.topLeft())
            ventana->move(nuevo.topLeft());
        if (!bordes.isNull() && nuevo == marco)
            deleteLater(); // framed and within the area: nothing more to do
    }

    QWidget* ventana;
    QTimer pendiente;
    QTimer plazo;
    QTimer vuelta;
};

} // namespace

QSize CabeEnPantalla(QSize tamano, QSize disponible) {
    if (disponible.isEmpty())
        return tamano;
    return tamano.boundedTo(disponible);
}

QString CarpetaDatosLocales() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString casa = qEnvironmentVariable("HOME");
    if (casa.isEmpty() || !QDir::isAbsolutePath(casa))
        return QString();
    return QDir::cleanPath(casa) + QStringLiteral("/.config");
}

QString CarpetaPreferencias() {
    const QString base = CarpetaDatosLocales();
    return base.isEmpty() ? QString() : base + QStringLiteral("/Vorlantix/Folimatic");
}

QString RutaPreferencias() {
    static const QString ruta = [] {
        const QString carpeta = CarpetaPreferencias();
        return carpeta.isEmpty() ? QString() : carpeta + QStringLiteral("/pref.ini");
    }();
    return ruta;
}

std::int32_t LeeIdioma() {
    const QString ruta = RutaPreferencias();
    // QFileInfo::exists follows links: a broken link is no file.
    if (ruta.isEmpty() || !QFileInfo::exists(ruta))
        return 0;
    return plataforma::ArchivoIni(ruta).LeeEntero(Seccion, QStringLiteral("lang"), 0);
}

bool ColocacionVisible(QPoint posicion, QSize tamano, const QList<QRect>& pantallas) {
    if (pantallas.isEmpty())
        return true; // nothing to compare with: the system places the window
    const QRect titulo(posicion, QSize(std::max(tamano.width(), 1), AltoTitulo));
    const int anchoMinimo = std::min(AnchoVisible, titulo.width());
    return std::any_of(pantallas.begin(), pantallas.end(), [&](const QRect& pantalla) {
        const QRect visible = titulo & pantalla;
        return visible.width() >= anchoMinimo && visible.height() >= AltoVisible;
    });
}

Colocacion LeeColocacion(const plataforma::ArchivoIni& ini, const Colocacion& actual,
                         const QList<QRect>& pantallas, bool conPosicion) {
    Colocacion c = actual;
    QPoint posicion = actual.posicion;
    posicion.setY(ini.LeeEntero(Seccion, QStringLiteral("Top"), actual.posicion.y()));
    posicion.setX(ini.LeeEntero(Seccion, QStringLiteral("Left"), actual.posicion.x()));
    c.maximizada = ini.LeeBooleano(Seccion, QStringLiteral("InitMax"), actual.maximizada);
    if (!c.maximizada) {
        c.tamano.setWidth(ini.LeeEntero(Seccion, QStringLiteral("Width"), actual.tamano.width()));
        c.tamano.setHeight(
            ini.LeeEntero(Seccion, QStringLiteral("Height"), actual.tamano.height()));
    }
    // A position on a screen that is no longer there keeps the window where it is.
    if (conPosicion && ColocacionVisible(posicion, c.tamano, pantallas))
        c.posicion = posicion;
    return c;
}

void TFFolimatic::LeePreferencias() {
    const QString carpeta = CarpetaPreferencias();
    if (carpeta.isEmpty() || !QDir().mkpath(carpeta))
        return;
    const QString archivo = carpeta + QStringLiteral("/pref.ini");
    if (!QFileInfo::exists(archivo))
        return;
    const plataforma::ArchivoIni ini(archivo);

    QList<QRect> pantallas;
    for (const QScreen* pantalla : QGuiApplication::screens())
        pantallas << pantalla->geometry();
    const Colocacion actual{pos(), size(), isMaximized()};
    const Colocacion leida = LeeColocacion(ini, actual, pantallas, PuedeColocarVentanas());

    // Only what changes is applied: a window that keeps its position is left
    // for the desktop to place.
    if (leida.posicion != actual.posicion)
        move(leida.posicion);
    if (leida.maximizada) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        // A size larger than the screen (Width=100000) is the screen's.
        const QSize tamano = CabeEnPantalla(leida.tamano, AreaDisponible(*this));
        if (tamano != actual.tamano)
            resize(tamano);
    }
}

// Before the window is shown its frame is not known: its inside is fitted to
// the area now, and the whole window, frame included, once it is shown.
void TFFolimatic::AjustaAPantalla() {
    new VigiaMarco(this);
    const QSize disponible = AreaDisponible(*this);
    // A screen smaller than the window's minimum takes the window whole.
    setMinimumSize(CabeEnPantalla(minimumSize(), disponible));
    const QSize tamano = CabeEnPantalla(size(), disponible);
    if (tamano != size())
        resize(tamano);
}

void TFFolimatic::GuardaPreferencias() {
    const QString ruta = RutaPreferencias();
    if (ruta.isEmpty())
        return;
    // The keys are changed together and the file is written once; a failure
    // is silent.
    plataforma::ArchivoIni ini(ruta);
    ini.PonEntero(Seccion, QStringLiteral("Top"), y());
    ini.PonEntero(Seccion, QStringLiteral("Left"), x());
    if (isMaximized()) {
        // The size of an earlier close stays for when the window is restored.
        ini.PonTexto(Seccion, QStringLiteral("InitMax"), QStringLiteral("1"));
    } else {
        ini.PonTexto(Seccion, QStringLiteral("InitMax"), QStringLiteral("0"));
        ini.PonEntero(Seccion, QStringLiteral("Width"), width());
        ini.PonEntero(Seccion, QStringLiteral("Height"), height());
    }
    ini.Guarda();
}

void TFFolimatic::GuardaIdioma(std::int32_t idioma) {
    const QString carpeta = CarpetaPreferencias();
    if (carpeta.isEmpty() || !QDir().mkpath(carpeta))
        return;
    plataforma::ArchivoIni ini(carpeta + QStringLiteral("/pref.ini"));
    if (!ini.EscribeEntero(Seccion, QStringLiteral("lang"), idioma))
        throw plataforma::EIniFileException(
            QStringLiteral("Unable to write to %1").arg(ini.Ruta()));
}
