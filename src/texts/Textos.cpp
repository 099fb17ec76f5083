#include "texts/Textos.h"

std::int32_t IdiomaActual = 0;

const QString& TextoIdioma(std::int32_t id) {
    std::map<std::int32_t, QString>* tabla = &TextosES;
    if (IdiomaActual == 1)
        tabla = &TextosEN;
    else if (IdiomaActual == 2)
        tabla = &TextosFR;
    // operator[] adds an empty entry for a number that the table lacks.
    return (*tabla)[id];
}
