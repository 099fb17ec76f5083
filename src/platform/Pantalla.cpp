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
        m.px = static_cast<int>(
            std::lround(pantalla->geometry().width() * pantalla->devicePixelRatio()));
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
