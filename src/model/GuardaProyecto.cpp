// Writing the project file.
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QLabel>
#include <QWidget>

void TFFolimatic::GuardaProyecto() {
    // Writing project files comes with the project writer. Until then a save
    // fails like a file that cannot be written: the command that asked stops
    // and the project stays open and modified.
    throw EInOutError(TextoIdioma(97) +
                      QStringLiteral("Esta versión de Folimatic todavía no guarda archivos de "
                                     "proyecto."));
}
