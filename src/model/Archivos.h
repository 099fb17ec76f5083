#pragma once
// Small helpers shared by the project files, the about box and the list editor:
// the program's file version, file names, text lines and UTF-8 conversions.
#include <QString>
#include <cstdint>
#include <istream>
#include <string>

// The four numbers of a file's version. The program's own executable carries
// the version it was built with; any other file gives 0.0.0.0.
class VersionArchivo {
public:
    explicit VersionArchivo(const QString& ruta);
    QString ComoTexto() const; // "major.minor.release.build"

    QString ruta;
    std::uint32_t handle = 0;
    std::int32_t major = 0, minor = 0, release = 0, build = 0;
};

// The file name of a path without folder and extension. Both '\\' and '/'
// separate folders, so paths written on Windows work too.
QString NombreSinExtension(const QString& ruta);

// True when the desktop has a program for opening PDF documents.
bool HayLectorPdf();

// Reads one line into `linea`; a line ends at CR, LF or CR LF. Sets the end of
// file state only when a call reads nothing at the end of the stream.
std::wistream& LeeLinea(std::wistream& flujo, std::wstring& linea);

// A wide text to UTF-8 bytes; a text that cannot be converted gives "".
std::string AUtf8(const std::wstring& texto);
std::string AUtf8(const QString& texto);

// Every backslash followed by the letter n becomes one line feed.
std::string ExpandeSaltos(std::string texto);
