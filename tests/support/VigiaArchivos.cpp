/*
 * Watches one path through an inotify descriptor opened non-blocking and close-on-exec, and reads
 * the queued events back on demand. When inotify_init1 or the watch fails, Vigilando is false and
 * Sucesos returns nothing.
 */
#include "support/VigiaArchivos.h"

#include <QFile>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

VigiaArchivos::VigiaArchivos(const QString& ruta, std::uint32_t mascara)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0)
        vigilancia_ = inotify_add_watch(fd_, QFile::encodeName(ruta).constData(), mascara);
}

VigiaArchivos::~VigiaArchivos() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<VigiaArchivos::Suceso> VigiaArchivos::Sucesos() {
    std::vector<Suceso> sucesos;
    alignas(inotify_event) char bufer[16384];
    for (;;) {
        // Non-blocking: with no event queued, read fails and the loop ends. Each record is a
        // header followed by `len` bytes of zero-padded name.
        const ssize_t n = ::read(fd_, bufer, sizeof bufer);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n;) {
            inotify_event e;
            std::memcpy(&e, bufer + i, sizeof e);
            const char* nombre = bufer + i + sizeof e;
            sucesos.push_back({e.mask, e.len ? QByteArray(nombre) : QByteArray()});
            i += ssize_t(sizeof e + e.len);
        }
    }
    return sucesos;
}
