#include "platform/EscrituraSegura.h"

#include "platform/Descriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plataforma {

namespace {

QString Razon(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of `datos` at `posicion`; 0 or the error.
int EscribeTodo(int fd, const QByteArray& datos, off_t posicion = 0) {
    const char* p = datos.constData();
    qsizetype resto = datos.size();
    while (resto > 0) {
        const ssize_t n = ::pwrite(fd, p, std::size_t(resto), posicion);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        p += n;
        resto -= n;
        posicion += n;
    }
    return 0;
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

// The old file rewritten in place; its old bytes come back when the write fails.
std::optional<QString> EscribeEnSuSitio(const QByteArray& ruta, const QByteArray& bytes,
                                        int errorTemporal) {
    Descriptor fd(::open(ruta.constData(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0)
        return Razon(errno == ENOENT ? errorTemporal : errno);
    // The old bytes, whole, before anything is changed.
    QByteArray viejo;
    for (;;) {
        char bloque[65536];
        const ssize_t n = ::pread(fd.get(), bloque, sizeof bloque, off_t(viejo.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Razon(errno);
        }
        if (n == 0)
            break;
        viejo.append(bloque, n);
    }
    // The new bytes go over the old ones before the file is cut to their
    // size: while the file grows the old blocks stay in place, so the old
    // bytes always fit back.
    int error = EscribeTodo(fd.get(), bytes);
    if (error == 0 && ::ftruncate(fd.get(), off_t(bytes.size())) != 0)
        error = errno;
    if (error == 0)
        error = SincronizaYComprueba(fd.get(), bytes.size());
    if (error != 0) {
        if (EscribeTodo(fd.get(), viejo) == 0 && ::ftruncate(fd.get(), off_t(viejo.size())) == 0)
            ::fsync(fd.get());
        return Razon(error);
    }
    if (const int e = fd.Cierra())
        return Razon(e);
    return std::nullopt;
}

} // namespace

std::optional<QString> EscribeArchivoSeguro(const QString& rutaPedida, const QByteArray& bytes) {
    // A link is followed: the file it points to is replaced, the link stays.
    QString ruta = rutaPedida;
    const QFileInfo info(rutaPedida);
    if (info.isSymLink()) {
        const QString destino = info.canonicalFilePath();
        ruta = destino.isEmpty() ? info.symLinkTarget() : destino;
    }
    const QByteArray nombre = QFile::encodeName(ruta);
    const QByteArray carpeta = QFile::encodeName(QFileInfo(ruta).absolutePath());

    struct stat viejo {};
    const bool existe = ::stat(nombre.constData(), &viejo) == 0;
    if (existe && !S_ISREG(viejo.st_mode))
        return Razon(S_ISDIR(viejo.st_mode) ? EISDIR : EINVAL);
    // A file that the user may not write is not replaced either, although the
    // folder would let a new file take its name.
    if (existe) {
        const int prueba = ::open(nombre.constData(), O_WRONLY | O_CLOEXEC);
        if (prueba < 0)
            return Razon(errno);
        ::close(prueba);
    }

    // The temporary file: a new name beside the file, made by us alone.
    QByteArray temporal;
    Descriptor fd;
    for (int intento = 0; intento < 100 && fd.get() < 0; ++intento) {
        temporal = nombre + '.' +
                   QByteArray::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16) +
                   ".tmp";
        const int nuevo =
            ::open(temporal.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (nuevo >= 0) {
            fd.Toma(nuevo);
        } else if (errno != EEXIST) {
            // A folder that refuses new files: the file itself may still be
            // written.
            if (errno == EACCES && existe)
                return EscribeEnSuSitio(nombre, bytes, errno);
            return Razon(errno);
        }
    }
    if (fd.get() < 0)
        return Razon(EEXIST);

    auto descarta = [&](int error) {
        fd.Cierra();
        ::unlink(temporal.constData());
        return Razon(error);
    };
    // The old file's permissions go with the new one.
    if (existe && ::fchmod(fd.get(), viejo.st_mode & 07777) != 0)
        return descarta(errno);
    if (const int e = EscribeTodo(fd.get(), bytes))
        return descarta(e);
    if (const int e = SincronizaYComprueba(fd.get(), bytes.size()))
        return descarta(e);
    if (const int e = fd.Cierra()) {
        ::unlink(temporal.constData());
        return Razon(e);
    }
    if (::rename(temporal.constData(), nombre.constData()) != 0) {
        const int e = errno;
        ::unlink(temporal.constData());
        return Razon(e);
    }
    SincronizaCarpeta(carpeta);
    return std::nullopt;
}

} // namespace plataforma
