#include "platform/Pantalla.h"

#include <QGuiApplication>
#include <QScreen>

namespace plataforma {

namespace {
std::optional<MedidasPantalla> medidasFijas;
}

void FijaMedidasPantalla(std::optional<MedidasPantalla> medidas) {
    medidasFijas = medidas;
}

MedidasPantalla LeeMedidasPantalla() {
    if (medidasFijas)
        return *medidasFijas;

    MedidasPantalla m;
    // The pixels that widgets are laid out in: on a scaled screen (200 %,
    // QT_SCALE_FACTOR) each of them covers several of the device's own.
    if (QScreen* pantalla = QGuiApplication::primaryScreen())
        m.px = pantalla->geometry().width();
    if (m.px <= 0)
        m.px = 1920;
    // Not the monitor's reported size: a program pixel is 1/96 inch, so the
    // same project reads, saves and prints the same on every screen.
    m.mm = m.px * 25.4 / kPixelesPorPulgada;
    m.pxRazon = 480; // 96 pixels over 25.4 mm
    m.mmRazon = 127;
    return m;
}

} // namespace plataforma
