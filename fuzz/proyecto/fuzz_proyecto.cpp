// Fuzz target of the project-file reader: any bytes are read, and what the
// reader gives is written and read again.
//
// Beyond not crashing, two properties are checked (a violation aborts):
//  - whatever the reader gives, the writer writes a file that reads without error;
//  - for files of today's rules (version 302 on), writing is stable: what was
//    written reads back into a description that writes the same bytes.
#include "model/ArchivoProyecto.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(datos), qsizetype(tamano));
    const archivo::LecturaProyecto lectura = archivo::LeeDescripcion(bytes);
    const QByteArray escrito = archivo::EscribeDescripcion(lectura.proyecto);
    const archivo::LecturaProyecto otra = archivo::LeeDescripcion(escrito);
    if (otra.error) {
        std::fprintf(stderr, "a written file does not read: %s\n",
                     otra.error->toUtf8().constData());
        std::abort();
    }
    if (lectura.proyecto.cabecera.version >= 302 &&
        archivo::EscribeDescripcion(otra.proyecto) != escrito) {
        std::fprintf(stderr, "writing what was written and read again changes the file\n");
        std::abort();
    }
    return 0;
}
