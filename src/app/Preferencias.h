#pragma once
// The preferences file: the main window's placement and the interface
// language, kept from one run to the next in "pref.ini" (section "Pref") in
// the folder "Vorlantix/Folimatic" of the user's configuration folder. The
// window's own part (LeePreferencias, GuardaPreferencias, GuardaIdioma) is
// declared in app/Main.h.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

namespace plataforma {
class ArchivoIni;
}

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else ".config" in the home folder; "" when neither can be told.
QString CarpetaDatosLocales();
// The folder of the preferences file: CarpetaDatosLocales + "/Vorlantix/Folimatic".
QString CarpetaPreferencias();
// Full path of "pref.ini", built on the first call and kept until the program ends.
QString RutaPreferencias();

// The stored interface language; 0 when there is no file, no value or no number.
std::int32_t LeeIdioma();

// A placement of the main window: the frame's top-left corner, the size of
// its inside, and whether it is maximised.
struct Colocacion {
    QPoint posicion;
    QSize tamano;
    bool maximizada = false;
    // The position was read from the file ("Top" or "Left").
    bool posicionGuardada = false;
};

// The placement that the stored values give, read over the window's current
// one key by key ("Top", "Left", "InitMax", and "Width" and "Height" only when
// not maximised): a missing or unreadable value keeps the current one. A
// stored position ("Top" or "Left" readable) is taken and marked
// `posicionGuardada`; one that would put the window's title bar outside every
// screen (`pantallas`, in screen coordinates) is moved onto the nearest
// screen by as little as it takes for the window to lie on it. Without
// `conPosicion` (Wayland, where a program cannot place its window) the
// position is never taken.
Colocacion LeeColocacion(const plataforma::ArchivoIni& ini, const Colocacion& actual,
                         const QList<QRect>& pantallas, bool conPosicion);

// Whether a window placed there shows enough of its title bar on one of the
// screens to be seen and dragged.
bool ColocacionVisible(QPoint posicion, QSize tamano, const QList<QRect>& pantallas);

// A window size within a screen's available area (`disponible`): each side
// at most the area's; an empty area (no screen) changes nothing.
QSize CabeEnPantalla(QSize tamano, QSize disponible);
