// The variable-data lists of the main window and the resizing of picture labels.
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QLabel>
#include <QWidget>

void TFFolimatic::SpeedButton5Click() {
    // Comes with the variable-data lists.
}
