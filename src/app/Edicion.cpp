// Placing, selecting, dragging, copying and deleting labels on the sheet.
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QLabel>
#include <QWidget>

// Mouse on the labels: comes with the editing of the sheet.
void TFFolimatic::LabelClic(MyLabel*) {}
void TFFolimatic::LabelMouseDown(MyLabel*, QMouseEvent*) {}
void TFFolimatic::LabelMouseMove(MyLabel*, QMouseEvent*) {}
void TFFolimatic::LabelMouseUp(MyLabel*, QMouseEvent*) {}
void TFFolimatic::LabelContextPopup(MyLabel*, QContextMenuEvent*) {}

void TFFolimatic::EncuadraEtiquetas() {
    // Comes with the editing of the sheet.
}
