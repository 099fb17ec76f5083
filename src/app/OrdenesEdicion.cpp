// The commands of the main window that edit the labels, the sheet or the
// project, and the print run that takes them away while it prints.
#include "app/Main.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <array>

namespace {

// The commands that change the labels, the sheet or the project, by menu
// item, pop-up menu item or shortcut; the language's too, since a label with
// an empty list prints the "empty" text of the interface's language. The
// sheet's Paste is not among them: it also needs a label copied.
std::array<QAction*, 23> OrdenesQueEditan(const TFFolimatic& v) {
    return {v.Cortar1,
            v.Copiar1,
            v.Pegar1,
            v.Eliminar1,
            v.Image_Left,
            v.Image_Right,
            v.Image_Up,
            v.Image_Down,
            v.Eliminar_etiqueta,
            v.Eliminar_imagen,
            v.LabelCopy,
            v.LabelEliminar,
            v.EliminarImagendeFondo1,
            v.Sequential1,
            v.Code39,
            v.Code128,
            v.Variabledata1,
            v.EImagenMenuOption,
            v.VariableQR1,
            v.castellano1,
            v.English1,
            v.French1,
            v.Imprimir1};
}

} // namespace

void TFFolimatic::FijaImpresionEnCurso(bool enCurso) {
    impresionEnCurso = enCurso;
    ActualizaOrdenesDeEdicion();
}

void TFFolimatic::ActualizaOrdenesDeEdicion() {
    const bool libre = !impresionEnCurso;
    for (QAction* a : OrdenesQueEditan(*this))
        if (a)
            a->setEnabled(libre);
    if (Pegar2)
        Pegar2->setEnabled(libre && etiquetaCopiada != nullptr);
    // The side panel holds the printer, the background picture and the
    // property panel; its Print button starts a run.
    BitBtn1->setEnabled(libre);
    PageControl1->setEnabled(libre);
}
