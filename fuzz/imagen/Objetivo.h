#pragma once
// The fuzz target over the picture loader: one input is one picture file,
// loaded by CargaImagen as the program loads the pictures of labels and the
// background. The first byte chooses the file's extension; the rest is the
// file. Whatever the file, the program's process must neither crash nor hang
// (PDF pages and metafiles are decoded by folimatic-decode, which may).
#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace fuzz_imagen {

// The application, silent dialogs, the decoder beside the build's other
// programs with a short time limit, and a folder for the input files.
void Inicia(int& argc, char** argv);
// Loads one input as a picture file.
void Carga(const std::uint8_t* datos, std::size_t largo);
// The input for `extension` (".pdf") and the file's contents.
QByteArray Entrada(const char* extension, const QByteArray& archivo);
// Where the input being loaded is written (kept after a crash).
QString RutaEntrada();

} // namespace fuzz_imagen
