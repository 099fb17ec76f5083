#include "platform/EscrituraSegura.h"

#include "platform/Descriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace plataforma {

namespace {

QString Razon(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

ErrorEscritura Error(int error) {
    return ErrorEscritura{Razon(error), false};
}

// Writes all of `datos` at the start of the file; 0 or the error.
// `escritos` gets how many of them the system took, which a failed write
// tells apart from those it never reached.
int EscribeTodo(int fd, const QByteArray& datos, qsizetype* escritos = nullptr) {
    const char* p = datos.constData();
    qsizetype hechos = 0;
    int error = 0;
    while (hechos < datos.size()) {
        const ssize_t n = ::pwrite(fd, p + hechos, std::size_t(datos.size() - hechos), hechos);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0) {
            error = ENOSPC;
            break;
        }
        hechos += n;
    }
    if (escritos)
        *escritos = hechos;
    return error;
}

// Reads the whole file into `datos`; 0 or the error.
int LeeTodo(int fd, QByteArray& datos) {
    datos.clear();
    for (;;) {
        char bloque[65536];
        const ssize_t n = ::pread(fd, bloque, sizeof bloque, off_t(datos.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        datos.append(bloque, n);
    }
}

// Syncs the file and checks that it holds `tamano` bytes; 0 or the error.
int SincronizaYComprueba(int fd, qsizetype tamano) {
    if (::fsync(fd) != 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    return st.st_size == off_t(tamano) ? 0 : EIO;
}

// Syncs the folder that holds a renamed file, so that the new name is on the
// disk too. Folders that cannot be synced (some network file systems) are
// left as they are.
void SincronizaCarpeta(const QByteArray& carpeta) {
    const int fd = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// ---------------------------------------------------------------------------
// Temporary names

// The temporary names of one file: hidden, of a fixed length whatever the
// file's own name, and the same beginning for every save of that file, so
// that the next save finds what a killed one left.
QByteArray PrefijoTemporal(const QByteArray& nombreArchivo) {
    std::uint32_t huella = 2166136261u; // FNV-1a
    for (const char c : nombreArchivo)
        huella = (huella ^ std::uint8_t(c)) * 16777619u;
    return ".~folimatic-" + QByteArray::number(huella, 16).rightJustified(8, '0') + '-';
}

QByteArray NombreTemporal(const QByteArray& carpeta, const QByteArray& prefijo) {
    return carpeta + '/' + prefijo +
           QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') +
           ".tmp";
}

// Makes the file that the new bytes go to: unnamed where the file system
// allows it (`nombre` is then empty), else under a new hidden name. The file
// is locked while it is ours, so that no other save takes it for a
// leftover. 0 or the error.
int CreaTemporal(const QByteArray& carpeta, const QByteArray& prefijo, Descriptor& fd,
                 QByteArray& nombre) {
    nombre.clear();
    const int sinNombre = ::open(carpeta.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (sinNombre >= 0) {
        fd.Toma(sinNombre);
        ::flock(sinNombre, LOCK_EX);
        return 0;
    }
    // Without unnamed files (EISDIR: a kernel that does not know them).
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    for (int intento = 0; intento < 100; ++intento) {
        nombre = NombreTemporal(carpeta, prefijo);
        const int nuevo =
            ::open(nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (nuevo < 0) {
            if (errno == EEXIST)
                continue;
            const int e = errno;
            nombre.clear();
            return e;
        }
        fd.Toma(nuevo);
        if (::flock(nuevo, LOCK_EX | LOCK_NB) != 0) {
            // Another save is removing it as a leftover: a new name. A file
            // system without locks keeps the name unlocked.
            if (errno == EWOULDBLOCK)
                continue;
            return 0;
        }
        // Locked, but another save may have removed it just before.
        struct stat propio {
        }, visto{};
        if (::fstat(nuevo, &propio) == 0 && ::stat(nombre.constData(), &visto) == 0 &&
            propio.st_ino == visto.st_ino && propio.st_dev == visto.st_dev)
            return 0;
    }
    fd.Cierra();
    nombre.clear();
    return EEXIST;
}

// Gives the unnamed file a hidden name beside the file. 0 or the error.
int DaNombre(int fd, const QByteArray& carpeta, const QByteArray& prefijo, QByteArray& nombre) {
    const QByteArray enlace = "/proc/self/fd/" + QByteArray::number(fd);
    for (int intento = 0; intento < 100; ++intento) {
        nombre = NombreTemporal(carpeta, prefijo);
        if (::linkat(AT_FDCWD, enlace.constData(), AT_FDCWD, nombre.constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            break;
    }
    const int e = errno;
    nombre.clear();
    return e;
}

// Removes the temporary files of earlier saves of the same file that were
// killed on the way: those that nobody holds locked.
void LimpiaRestos(const QByteArray& carpeta, const QByteArray& prefijo) {
    DIR* d = ::opendir(carpeta.constData());
    if (!d)
        return;
    const int dfd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const QByteArray n(e->d_name);
        if (!n.startsWith(prefijo) || !n.endsWith(".tmp"))
            continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

// ---------------------------------------------------------------------------
// Extended attributes (the ACL among them)

// The names in a list of extended attributes as the system gives it, read
// by `lista(buffer, size)`. 0 or the error; a file system without extended
// attributes has none.
template <class Lista> int NombresAtributos(Lista lista, std::vector<QByteArray>& nombres) {
    nombres.clear();
    for (;;) {
        const ssize_t n = lista(nullptr, 0);
        if (n < 0)
            return errno == EOPNOTSUPP ? 0 : errno;
        if (n == 0)
            return 0;
        QByteArray todo(n, '\0');
        const ssize_t m = lista(todo.data(), std::size_t(todo.size()));
        if (m < 0) {
            if (errno == ERANGE) // they changed in between
                continue;
            return errno;
        }
        for (const QByteArray& nombre : todo.left(m).split('\0'))
            if (!nombre.isEmpty())
                nombres.push_back(nombre);
        return 0;
    }
}

// Gives the new file (`fd`) the extended attributes of the old one: its ACL
// and every other attribute; an ACL that the new file got from its folder and
// the old one does not have is taken off. 0 or the error.
int CopiaAtributos(const QByteArray& viejo, int fd) {
    std::vector<QByteArray> suyos;
    if (const int e = NombresAtributos(
            [&](char* b, std::size_t n) { return ::listxattr(viejo.constData(), b, n); }, suyos))
        return e;
    for (const QByteArray& nombre : suyos) {
        QByteArray valor;
        for (;;) {
            const ssize_t n = ::getxattr(viejo.constData(), nombre.constData(), nullptr, 0);
            if (n < 0)
                return errno;
            valor.resize(n);
            const ssize_t m =
                ::getxattr(viejo.constData(), nombre.constData(), valor.data(), valor.size());
            if (m >= 0) {
                valor.resize(m);
                break;
            }
            if (errno != ERANGE)
                return errno;
        }
        if (::fsetxattr(fd, nombre.constData(), valor.constData(), std::size_t(valor.size()), 0) !=
            0)
            return errno;
    }
    std::vector<QByteArray> nuevos;
    if (const int e = NombresAtributos(
            [&](char* b, std::size_t n) { return ::flistxattr(fd, b, n); }, nuevos))
        return e;
    for (const QByteArray& nombre : nuevos)
        if (nombre.startsWith("system.posix_acl_") &&
            std::find(suyos.begin(), suyos.end(), nombre) == suyos.end() &&
            ::fremovexattr(fd, nombre.constData()) != 0)
            return errno;
    return 0;
}

// ---------------------------------------------------------------------------
// Writing in place

// Puts the old bytes back over the first `cambiados` bytes of the file, all
// that a failed write may have changed, and gives it its old size. Only those:
// a rewrite of the rest could fail where the write failed (a file-size limit
// that the file is past already) although that rest never changed. True when
// the file then holds its old content on the disk, as read back after the
// sync, whether or not the putting back failed midway.
bool DevuelveViejo(int fd, const QByteArray& viejo, qsizetype cambiados) {
    EscribeTodo(fd, viejo.left(cambiados));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size != off_t(viejo.size()))
        ::ftruncate(fd, off_t(viejo.size()));
    if (::fsync(fd) != 0)
        return false;
    // Read from the disk, not from what the system keeps of the file.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    QByteArray ahora;
    return LeeTodo(fd, ahora) == 0 && ahora == viejo;
}

// The old file rewritten in place; its old bytes come back when the write
// fails. `errorPrevio` is why the file is not replaced (the reason given when
// the file is gone meanwhile).
std::optional<ErrorEscritura> EscribeEnSuSitio(const QByteArray& ruta, const QByteArray& bytes,
                                               int errorPrevio) {
    Descriptor fd(::open(ruta.constData(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0)
        return Error(errno == ENOENT && errorPrevio != 0 ? errorPrevio : errno);
    // The old bytes, whole, before anything is changed.
    QByteArray viejo;
    if (const int e = LeeTodo(fd.get(), viejo))
        return Error(e);
    // Room for the larger of both first, where the file system reserves it
    // (the file keeps its size meanwhile): a disk that is too full then
    // refuses the save before a byte has changed, and the old bytes fit back
    // on file systems that do not write over their old blocks (copy-on-write,
    // compressed).
    const off_t reserva = off_t(std::max(viejo.size(), bytes.size()));
    if (reserva > 0) {
        int r;
        do
            r = ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, reserva);
        while (r != 0 && errno == EINTR);
        // File systems that cannot reserve (FUSE, some network ones) say so
        // in one of three ways; the write then goes on without.
        if (r != 0 && errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) {
            const int e = errno;
            struct stat st {};
            if (::fstat(fd.get(), &st) == 0 && st.st_size != off_t(viejo.size()))
                ::ftruncate(fd.get(), off_t(viejo.size()));
            return Error(e);
        }
    }
    // The new bytes over the old ones, on the disk, before the file is cut
    // to their size. Until the write fails, only the bytes it took have
    // changed; once it is whole, the sync or the cut may have changed any.
    qsizetype cambiados = 0;
    int error = EscribeTodo(fd.get(), bytes, &cambiados);
    if (error == 0) {
        cambiados = viejo.size();
        if (::fsync(fd.get()) != 0)
            error = errno;
    }
    if (error == 0 && ::ftruncate(fd.get(), off_t(bytes.size())) != 0)
        error = errno;
    if (error == 0)
        error = SincronizaYComprueba(fd.get(), bytes.size());
    if (error != 0)
        return ErrorEscritura{Razon(error), !DevuelveViejo(fd.get(), viejo, cambiados)};
    // The bytes are on the disk: a close that fails changes nothing of them.
    fd.Cierra();
    return std::nullopt;
}

// A file system that does not let a file's permissions be changed: not
// allowed, or not there at all.
bool Rehusado(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

// Errors of a folder that makes no new file or refuses the rename, while the
// file itself may still be written.
bool PermiteEnSuSitio(int error) {
    return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

} // namespace

std::optional<ErrorEscritura> EscribeArchivoSeguro(const QString& rutaPedida,
                                                   const QByteArray& bytes) {
    // A link is followed: the file it points to is replaced, the link stays.
    QString ruta = rutaPedida;
    const QFileInfo info(rutaPedida);
    if (info.isSymLink()) {
        const QString destino = info.canonicalFilePath();
        ruta = destino.isEmpty() ? info.symLinkTarget() : destino;
    }
    const QFileInfo destino(ruta);
    const QByteArray nombre = QFile::encodeName(ruta);
    const QByteArray carpeta = QFile::encodeName(destino.absolutePath());
    const QByteArray prefijo = PrefijoTemporal(QFile::encodeName(destino.fileName()));

    struct stat viejo {};
    const bool existe = ::stat(nombre.constData(), &viejo) == 0;
    if (existe && !S_ISREG(viejo.st_mode))
        return Error(S_ISDIR(viejo.st_mode) ? EISDIR : EINVAL);
    // A file that the user may not write is not replaced either, although the
    // folder would let a new file take its name. Asked without opening it for
    // writing, which sync tools would take for a change.
    if (existe && ::faccessat(AT_FDCWD, nombre.constData(), W_OK, AT_EACCESS) != 0)
        return Error(errno);
    // The other names of the file would keep the old bytes.
    if (existe && viejo.st_nlink > 1)
        return EscribeEnSuSitio(nombre, bytes, 0);

    Descriptor fd;
    QByteArray temporal;
    if (const int e = CreaTemporal(carpeta, prefijo, fd, temporal)) {
        if (existe && PermiteEnSuSitio(e))
            return EscribeEnSuSitio(nombre, bytes, e);
        return Error(e);
    }
    auto descarta = [&] {
        fd.Cierra();
        if (!temporal.isEmpty())
            ::unlink(temporal.constData());
    };

    if (existe) {
        // The old file's owner, group, ACL and other attributes go with the
        // new one; where one of them cannot, the file is written in place.
        struct stat nuevo {};
        int e = ::fstat(fd.get(), &nuevo) != 0 ? errno : 0;
        if (e == 0 && (nuevo.st_uid != viejo.st_uid || nuevo.st_gid != viejo.st_gid) &&
            ::fchown(fd.get(), viejo.st_uid, viejo.st_gid) != 0)
            e = errno;
        if (e == 0)
            e = CopiaAtributos(nombre, fd.get());
        // The permissions after the owner, which takes the set-user and
        // set-group bits off, and after the ACL, which sets some of them.
        // Only where they differ: a file system that keeps no permissions
        // (FAT) shows the same for every file and changes none.
        if (e == 0 && ::fstat(fd.get(), &nuevo) != 0)
            e = errno;
        if (e == 0 && (nuevo.st_mode & 07777) != (viejo.st_mode & 07777) &&
            ::fchmod(fd.get(), viejo.st_mode & 07777) != 0) {
            e = errno;
            if (!Rehusado(e)) {
                descarta();
                return Error(e);
            }
        }
        if (e != 0) {
            descarta();
            return EscribeEnSuSitio(nombre, bytes, e);
        }
    }
    int e = EscribeTodo(fd.get(), bytes);
    if (e == 0)
        e = SincronizaYComprueba(fd.get(), bytes.size());
    if (e == 0 && temporal.isEmpty())
        e = DaNombre(fd.get(), carpeta, prefijo, temporal);
    if (e != 0) {
        descarta();
        return Error(e);
    }
    if (::rename(temporal.constData(), nombre.constData()) != 0) {
        e = errno;
        descarta();
        // A sticky shared folder refuses to replace another user's file,
        // which may still be written.
        if (existe && (e == EPERM || e == EACCES))
            return EscribeEnSuSitio(nombre, bytes, e);
        return Error(e);
    }
    // The bytes are on the disk: a close that fails changes nothing of them.
    fd.Cierra();
    SincronizaCarpeta(carpeta);
    LimpiaRestos(carpeta, prefijo);
    return std::nullopt;
}

} // namespace plataforma
