/*
 * Mounts a size-limited tmpfs in a temporary folder and fills or empties it on demand. The
 * constructor stops at the first step that fails and leaves its reason in motivo_. Llena and Vacia
 * both work on one file named "relleno" in carpeta_, and the destructor unmounts only what the
 * constructor mounted.
 */
#include "support/DiscoLleno.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

DiscoLleno::DiscoLleno(int kib, const QByteArray& otras) {
    if (!tmp_.isValid()) {
        motivo_ = QStringLiteral("no temporary folder");
        return;
    }
    // Every user may go through the folder (tests drop privileges in it).
    ::chmod(QFile::encodeName(tmp_.path()).constData(), 0755);
    carpeta_ = QDir(tmp_.path()).filePath(QStringLiteral("disco"));
    // The folder is made before the root check, so Carpeta() names an existing folder even when
    // nothing could be mounted.
    QDir().mkpath(carpeta_);
    if (geteuid() != 0) {
        motivo_ = QStringLiteral("mounting a small file system needs root");
        return;
    }
    // kib 64 and otras "nr_inodes=8" give "size=64k,mode=0755,nr_inodes=8".
    QByteArray opciones = "size=" + QByteArray::number(kib) + "k,mode=0755";
    if (!otras.isEmpty())
        opciones += ',' + otras;
    if (::mount("tmpfs", QFile::encodeName(carpeta_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                opciones.constData()) != 0) {
        motivo_ = QStringLiteral("tmpfs cannot be mounted here: ") +
                  QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    montado_ = true;
}

DiscoLleno::~DiscoLleno() {
    // Detached lazily, so the unmount succeeds even while a test still holds a file open inside.
    if (montado_)
        ::umount2(QFile::encodeName(carpeta_).constData(), MNT_DETACH);
}

bool DiscoLleno::Llena() {
    if (!montado_)
        return false;
    const QByteArray ruta = QFile::encodeName(QDir(carpeta_).filePath(QStringLiteral("relleno")));
    // O_APPEND makes a second Llena add to the file rather than overwrite it.
    const int fd = ::open(ruta.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Big blocks first, then single bytes for the last page's rest.
    static const char bloque[4096] = {};
    bool lleno = false;
    // Two passes: 4096-byte writes until one stops, then single bytes. Only the last write decides
    // the result, which is true just for ENOSPC.
    for (std::size_t tamano : {sizeof bloque, std::size_t(1)}) {
        for (;;) {
            const ssize_t n = ::write(fd, bloque, tamano);
            // A short write (n > 0) simply goes on.
            if (n > 0)
                continue;
            lleno = n < 0 && errno == ENOSPC;
            break;
        }
    }
    ::fsync(fd);
    ::close(fd);
    return lleno;
}

void DiscoLleno::Vacia() {
    QFile::remove(QDir(carpeta_).filePath(QStringLiteral("relleno")));
}
