// The property panel: the selected label's properties, typed and applied.
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QLabel>
#include <QWidget>

void TFFolimatic::MuestraPropiedades(MyLabel*) {
    // Comes with the property panel.
}

void TFFolimatic::MuestraPosicion(MyLabel*) {
    // Comes with the property panel.
}

void TFFolimatic::ActualizaLabel(QWidget*) {
    // Comes with the property panel.
}
