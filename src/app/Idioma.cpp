// The Language menu: its check marks and its three items, which switch the
// main window's texts and Qt's own texts and store the choice.
#include "app/Aplicacion.h"
#include "app/Main.h"
#include "model/MyLabel.h"
#include "texts/Textos.h"

#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>
#include <QToolButton>

void TFFolimatic::Idioma1Click() {
    English1->setChecked(IdiomaActual == 1);
    French1->setChecked(IdiomaActual == 2);
    castellano1->setChecked(IdiomaActual != 1 && IdiomaActual != 2);
}

void TFFolimatic::castellano1Click() {
    EligeIdioma(0);
}

void TFFolimatic::English1Click() {
    EligeIdioma(1);
}

void TFFolimatic::French1Click() {
    EligeIdioma(2);
}

void TFFolimatic::EligeIdioma(std::int32_t idioma) {
    // A label with an empty list prints the language's "empty" text: the
    // language of a run stays until it ends.
    if (ImpresionEnCurso())
        return;
    FijaIdioma(idioma);
    TraduceInterfaz();
    if (etiquetaSeleccionada) {
        // The selected label's alignment and numeral system show again, as the
        // program's own choice: nothing is applied to the label.
        const std::int32_t a = etiquetaSeleccionada->Alignment;
        (a == 2 ? AlignBtnRight : a == 1 ? AlignBtnCenter : AlignBtnLeft)->setChecked(true);
        const QSignalBlocker sinAvisos(ComboLang);
        const std::int32_t n = etiquetaSeleccionada->Numeracion;
        ComboLang->setCurrentIndex(n >= 0 && n < ComboLang->count() ? n : -1);
    }
    // The texts have changed even when the language cannot be stored.
    GuardaIdioma(idioma);
}
