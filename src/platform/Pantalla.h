#pragma once
// Physical measures of the screen that the sheet is shown on.
#include <optional>

namespace plataforma {

struct MedidasPantalla {
    int mm = 0; // width of the screen in millimetres (HORZSIZE)
    int px = 0; // width of the screen in the pixels that widgets use (DESKTOPHORZRES)
};

// Measures of the primary screen. When the system cannot tell the physical
// size, the width is taken at 96 pixels per inch and `medidaDudosa` is set.
MedidasPantalla LeeMedidasPantalla(bool* medidaDudosa = nullptr);

// Fixes the measures for tests and for screens that report nonsense; nullopt
// goes back to measuring the screen.
void FijaMedidasPantalla(std::optional<MedidasPantalla> medidas);

} // namespace plataforma
