#include "texts/Textos.h"

std::atomic<std::int32_t> IdiomaActual{0};

const QString& TextoIdioma(std::int32_t id) {
    // Read only: a print job's thread may look up a text while the window
    // changes the language.
    static const QString vacio;
    const std::int32_t idioma = IdiomaActual.load(std::memory_order_relaxed);
    const std::map<std::int32_t, QString>& tabla = idioma == 1   ? TextosEN
                                                   : idioma == 2 ? TextosFR
                                                                 : TextosES;
    const auto i = tabla.find(id);
    return i == tabla.end() ? vacio : i->second;
}
