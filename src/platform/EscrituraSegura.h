#pragma once
// Replacing a whole file so that a failed write never costs the old one: the
// new bytes go to a temporary file beside it, written, flushed to the disk
// (fsync) and checked for their size before the temporary file takes the old
// file's name. A full disk, a cut write or a failed sync leaves the old file
// byte for byte as it was.
//
// Where the folder lets no new file be made but the file itself may be
// written (shared folders often are so), and only there, the file is written
// in place: its old bytes are kept in memory and put back when the write
// fails.
#include <QByteArray>
#include <QString>
#include <optional>

namespace plataforma {

// Writes `bytes` as the whole content of `ruta` (a link is followed and kept).
// Returns nullopt when the file holds exactly `bytes` on the disk, or the
// system's reason ("No space left on device") when it could not be written;
// the file is then as it was.
std::optional<QString> EscribeArchivoSeguro(const QString& ruta, const QByteArray& bytes);

} // namespace plataforma
