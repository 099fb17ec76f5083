#include "print/TextoUltimoError.h"

#include <cstring>

namespace {
struct UltimoError {
    int codigo = 0;
    QString texto;
};
thread_local UltimoError ultimo;
} // namespace

void FijaUltimoError(int codigo) {
    ultimo.codigo = codigo;
    ultimo.texto.clear();
}

void FijaUltimoError(const QString& texto) {
    ultimo.codigo = texto.isEmpty() ? 0 : -1;
    ultimo.texto = texto;
}

QString TextoUltimoError() {
    if (ultimo.codigo == 0)
        return QString();
    if (!ultimo.texto.isEmpty())
        return ultimo.texto;
    // The system's message table; strerror_r says "Unknown error N" for a code it lacks.
    char buffer[512] = {};
    const char* texto = strerror_r(ultimo.codigo, buffer, sizeof buffer);
    return QString::fromLocal8Bit(texto);
}
