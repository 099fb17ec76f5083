/*
 * Builds a file system of the requested type in an image file that lies on a small tmpfs of its
 * own (a DiscoLleno), attaches the image to a free loop device and mounts it; the destructor
 * undoes this in reverse order. Each step that fails records why in motivo_ and returns, so
 * montado_ stays false. dispositivo_ is set only once losetup has succeeded, and that is what
 * tells the destructor there is a device to detach.
 */
#include "support/DiscoImagen.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// Runs a tool (looked for in the system folders too); false with `motivo`
// set when it cannot be run or fails.
bool Ejecuta(const QString& programa, const QStringList& argumentos, QString& motivo,
             QByteArray* salida = nullptr) {
    QString ruta = QStandardPaths::findExecutable(programa);
    if (ruta.isEmpty())
        ruta = QStandardPaths::findExecutable(
            programa, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (ruta.isEmpty()) {
        motivo = programa + QStringLiteral(" is not installed");
        return false;
    }
    QProcess p;
    p.start(ruta, argumentos);
    // A run that does not finish within 60 s, crashes or exits non-zero is a failure; only
    // standard error goes into the reason, since standard output is kept for salida.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        motivo = programa + QStringLiteral(" failed: ") +
                 QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    if (salida)
        *salida = p.readAllStandardOutput().trimmed();
    return true;
}

} // namespace

// DiscoLleno takes KiB, hence the factor 1024: 64 MiB becomes 65536 KiB.
DiscoImagen::DiscoImagen(const QString& tipo, int mib, int mibDebajo) : debajo_(mibDebajo * 1024) {
    if (!debajo_.Montado()) {
        motivo_ = debajo_.Motivo();
        return;
    }
    const QString imagen = QDir(debajo_.Carpeta()).filePath(QStringLiteral("disco.img"));
    {
        QFile f(imagen);
        // Resizing sets the length to mib << 20 bytes (100 gives 104857600) without writing data,
        // so the file takes tmpfs space only where something is written.
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(mib) << 20)) {
            motivo_ = QStringLiteral("no image file");
            return;
        }
    }
    // The tool's name is built from tipo: "ext4" runs mkfs.ext4.
    if (!Ejecuta(QStringLiteral("mkfs.") + tipo,
                 {QStringLiteral("-q"), QStringLiteral("-f"), imagen}, motivo_))
        return;
    QByteArray dispositivo;
    // -f takes the first free loop device, and --show prints its path into dispositivo.
    if (!Ejecuta(QStringLiteral("losetup"),
                 {QStringLiteral("-f"), QStringLiteral("--show"), imagen}, motivo_, &dispositivo))
        return;
    dispositivo_ = QString::fromLocal8Bit(dispositivo);
    carpeta_ = QDir(debajo_.Carpeta()).filePath(QStringLiteral("montado"));
    QDir().mkpath(carpeta_);
    // tipo is also passed to the kernel as the file system type. On failure the loop device stays
    // attached, and the destructor detaches it.
    if (::mount(dispositivo.constData(), QFile::encodeName(carpeta_).constData(),
                tipo.toLatin1().constData(), MS_NOSUID | MS_NODEV, nullptr) != 0) {
        motivo_ = tipo + QStringLiteral(" cannot be mounted here: ") +
                  QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    ::chmod(QFile::encodeName(carpeta_).constData(), 0755);
    montado_ = true;
}

// Unmounts first, lazily if the mount is busy, then detaches the loop device, ignoring why that
// may fail; the tmpfs below goes last, with debajo_.
DiscoImagen::~DiscoImagen() {
    if (montado_ && ::umount(QFile::encodeName(carpeta_).constData()) != 0)
        ::umount2(QFile::encodeName(carpeta_).constData(), MNT_DETACH);
    if (!dispositivo_.isEmpty()) {
        QString motivo;
        Ejecuta(QStringLiteral("losetup"), {QStringLiteral("-d"), dispositivo_}, motivo);
    }
}
