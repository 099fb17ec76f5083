#pragma once
// Replacing a whole file so that a failed write never costs the old one: the
// new bytes go to an unnamed file in the same folder (O_TMPFILE), written,
// flushed to the disk (fsync) and checked for their size before it is given a
// short hidden name and takes the old file's name. A full disk, a cut write,
// a failed sync or a killed program leaves the old file byte for byte as it
// was, and nothing else in the folder. Where the file system has no unnamed
// files, a hidden temporary name is used instead; what a killed save left
// under such a name is removed by the next save of the same file (never the
// one that another program is still writing: it holds a lock on it).
//
// The new file keeps the old one's owner, group, permissions, ACL and other
// extended attributes. Where one of them cannot be carried over, where the
// file has other hard links, where the folder lets no new file be made or
// refuses the rename (a sticky shared folder), and the file itself may be
// written, the file is written in place: space is reserved first, its old
// bytes are kept in memory and those that the write changed are put back when
// it fails; the file is called damaged only when, read back, it does not hold
// them. A crash during such a write can leave the file damaged.
#include <QByteArray>
#include <QString>
#include <optional>

namespace plataforma {

// Why a file could not be written.
struct ErrorEscritura {
    // The system's reason ("No space left on device").
    QString razon;
    // The file was being written in place and, read back after the failure,
    // does not hold its old bytes: it may hold neither the old nor the new
    // content.
    bool danado = false;
};

// Writes `bytes` as the whole content of `ruta` (a link is followed and kept).
// Returns nullopt when the file holds exactly `bytes` on the disk, or why it
// could not be written; the file is then as it was, unless `danado` says so.
std::optional<ErrorEscritura> EscribeArchivoSeguro(const QString& ruta, const QByteArray& bytes);

} // namespace plataforma
