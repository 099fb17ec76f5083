/*
 * Turns table captions into the text a control shows and puts them on labels, by whether a buddy
 * makes the label read mnemonics.
 */
#include "app/Mnemonicos.h"

#include <QLabel>

QString SinMnemonico(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] != QLatin1Char('&')) {
            r += texto[i];
        } else if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('&')) {
            r += QLatin1Char('&');
            ++i;
        }
    }
    return r;
}

void PonTextoEtiqueta(QLabel* etiqueta, const QString& texto) {
    etiqueta->setText(etiqueta->buddy() ? texto : SinMnemonico(texto));
}
