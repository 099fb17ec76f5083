#pragma once
// Captions of the text tables carry Windows mnemonics: "&Archivo" underlines
// the A and makes Alt+A reach the control, "&&" is one ampersand. Qt's
// buttons, group boxes, tabs and menus read them the same way; a label reads
// them only when it has a buddy, and shows the ampersand otherwise.
#include <QString>

class QLabel;

// The text as it reads on screen: each mnemonic "&" dropped, "&&" as one "&".
QString SinMnemonico(const QString& texto);

// Puts a text of the tables on a label: a label with a buddy keeps the
// mnemonic; a label without one shows the text without it.
void PonTextoEtiqueta(QLabel* etiqueta, const QString& texto);
