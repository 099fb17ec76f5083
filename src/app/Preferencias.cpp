// The preferences file: where it lives, the language read at start, the
// window's placement read at start and written at close.
#include "app/Preferencias.h"

#include "app/Main.h"
#include "platform/ArchivoIni.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <optional>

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
// after the window manager has framed the window, which may still move or
// resize it after that (a busy window manager answers late). So every show,
// move and resize of the window's first seconds is checked, and the frame is
// looked at again now and then, until it has stayed the same for a while:
// the last change of the frame, or the show, is PlazoMarcoMs behind, or the
// window has been shown for PlazoMaximoMs. Later moves are the user's and
// stay as they are.
class VigiaMarco : public QObject {
public:
    explicit VigiaMarco(QWidget* ventana_) : QObject(ventana_), ventana(ventana_) {
        setObjectName(QStringLiteral("VigiaMarco")); // the window's child while it watches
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
            if (!mostrada.isValid()) {
                mostrada.start();
                plazo.start();
                vuelta.start();
            }
            pendiente.start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (mostrada.isValid())
                pendiente.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // How long the frame must stay the same before it is taken as final, and
    // how long after the show it is watched at most.
    static constexpr int PlazoMarcoMs = 3000;
    static constexpr int PlazoMaximoMs = 30000;
    static constexpr int VueltaMs = 100;

    void Ajusta() {
        if (mostrada.hasExpired(PlazoMaximoMs)) {
            deleteLater();
            return;
        }
        if (!ventana->isVisible() ||
            (ventana->windowState() &
             (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            return;
        const QRect area = RectanguloDisponible(*ventana);
        const QRect marco = ventana->frameGeometry();
        // What the title bar and the borders add to the inside.
        const QSize bordes = marco.size() - ventana->size();
        if (marco != visto || bordes != bordesVistos) {
            // The frame changed: it is watched for a while longer.
            visto = marco;
            bordesVistos = bordes;
            plazo.start();
        }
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
    }

    QWidget* ventana;
    QElapsedTimer mostrada; // since the window was first shown
    QRect visto;            // the frame at the last look
    QSize bordesVistos;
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

namespace {

// `posicion` for a window of `tamano` moved onto the screen nearest to it by
// as little as it takes for the window to lie on it (whole, when it fits).
QPoint EnLaPantallaMasCercana(QPoint posicion, QSize tamano, const QList<QRect>& pantallas) {
    const QRect ventana(posicion, tamano.expandedTo(QSize(1, 1)));
    auto distancia = [&](const QRect& pantalla) {
        const qint64 dx =
            std::max({0, pantalla.left() - ventana.right(), ventana.left() - pantalla.right()});
        const qint64 dy =
            std::max({0, pantalla.top() - ventana.bottom(), ventana.top() - pantalla.bottom()});
        return dx * dx + dy * dy;
    };
    const QRect cercana =
        *std::min_element(pantallas.begin(), pantallas.end(), [&](const QRect& a, const QRect& b) {
            return distancia(a) < distancia(b);
        });
    return MarcoEnArea(ventana, cercana).topLeft();
}

} // namespace

Colocacion LeeColocacion(const plataforma::ArchivoIni& ini, const Colocacion& actual,
                         const QList<QRect>& pantallas, bool conPosicion) {
    Colocacion c = actual;
    auto entero = [&](const char* clave) -> std::optional<std::int32_t> {
        const std::optional<QString> texto = ini.LeeTexto(Seccion, QLatin1String(clave));
        return texto ? plataforma::EnteroIni(*texto) : std::nullopt;
    };
    const std::optional<std::int32_t> arriba = entero("Top");
    const std::optional<std::int32_t> izquierda = entero("Left");
    c.maximizada = ini.LeeBooleano(Seccion, QStringLiteral("InitMax"), actual.maximizada);
    if (!c.maximizada) {
        c.tamano.setWidth(ini.LeeEntero(Seccion, QStringLiteral("Width"), actual.tamano.width()));
        c.tamano.setHeight(
            ini.LeeEntero(Seccion, QStringLiteral("Height"), actual.tamano.height()));
    }
    if (!conPosicion || (!arriba && !izquierda))
        return c;
    const QPoint posicion(izquierda.value_or(actual.posicion.x()),
                          arriba.value_or(actual.posicion.y()));
    // A position on a screen that is no longer there is brought onto the
    // nearest one, the screen the window then opens on.
    c.posicion = ColocacionVisible(posicion, c.tamano, pantallas)
                     ? posicion
                     : EnLaPantallaMasCercana(posicion, c.tamano, pantallas);
    c.posicionGuardada = true;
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

    // A stored position is always given, even where the window already is
    // (before it is shown a window is at (0, 0)): a window never moved is
    // left for the desktop to place. What does not fit the screen is moved in
    // once the window is shown (AjustaAPantalla).
    if (leida.posicionGuardada)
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
