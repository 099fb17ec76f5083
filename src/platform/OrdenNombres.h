#pragma once
// The order of file names in a folder as Windows lists a folder of an NTFS
// disk, which its users know and rely on: by name, without regard to case.
#include <QString>
#include <vector>

namespace plataforma {

// Whether the file name `a` comes before `b`. Each UTF-16 code unit is
// upper-cased on its own (the simple Unicode mapping: "ß" stays "ß"), and the
// results are compared unit by unit as numbers: "foto10" comes before "foto2",
// "a" before "_", "Z" before "Á". Names that differ only in case, which an
// NTFS folder cannot hold together, go in the order of their own code units.
bool NombreAntesQue(const QString& a, const QString& b);

// Sorts file names into that order.
void OrdenaNombres(std::vector<QString>& nombres);

} // namespace plataforma
