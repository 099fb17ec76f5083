#pragma once
// The measures of the screen that the sheet is shown on.
//
// A program pixel is 1/96 inch on every screen, as on Windows, whose HORZSIZE
// has been computed from the logical resolution (96 pixels per inch at 100 %)
// ever since display drivers stopped reporting a physical size. The desktop's
// scale factor (the device pixel ratio) therefore changes neither the pixels
// that a millimetre of the sheet takes nor anything stored in a project: it
// only makes the pictures on screen sharper.
#include <optional>

namespace plataforma {

// Program pixels per inch: the screen resolution that labels, fonts and
// project files are measured in.
inline constexpr int kPixelesPorPulgada = 96;

struct MedidasPantalla {
    double mm = 0; // width of the screen in millimetres (HORZSIZE): px × 25.4 / 96
    int px = 0;    // width of the screen in the pixels that widgets use (DESKTOPHORZRES)
    // The same ratio in whole numbers, 480 pixels over 127 mm, so that pixels
    // and millimetres convert exactly alike whatever the screen's width; 0
    // when only the two widths are given.
    int pxRazon = 0;
    int mmRazon = 0;
};

// Measures of the primary screen (1920 pixels wide when there is none).
MedidasPantalla LeeMedidasPantalla();

// Fixes the measures for tests; nullopt goes back to measuring the screen.
void FijaMedidasPantalla(std::optional<MedidasPantalla> medidas);

} // namespace plataforma
