#include "platform/Pantalla.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace plataforma {

namespace {
std::optional<MedidasPantalla> medidasFijas;
}

void FijaMedidasPantalla(std::optional<MedidasPantalla> medidas) {
    medidasFijas = medidas;
}

MedidasPantalla LeeMedidasPantalla(bool* medidaDudosa) {
    if (medidaDudosa)
        *medidaDudosa = false;
    if (medidasFijas)
        return *medidasFijas;

    MedidasPantalla m;
    QScreen* pantalla = QGuiApplication::primaryScreen();
    if (pantalla) {
        // The pixels that widgets are laid out in: on a scaled screen (200 %,
        // QT_SCALE_FACTOR) these are larger than the device's own, so that a
        // millimetre of the sheet stays a millimetre of the monitor.
        m.px = pantalla->geometry().width();
        m.mm = static_cast<int>(std::lround(pantalla->physicalSize().width()));
    }
    if (m.px <= 0)
        m.px = 1920;
    if (m.mm <= 0) {
        // No physical size from the system: assume the usual 96 pixels per inch.
        m.mm = static_cast<int>(std::lround(m.px * 25.4 / 96.0));
        if (medidaDudosa)
            *medidaDudosa = true;
    }
    return m;
}

} // namespace plataforma
