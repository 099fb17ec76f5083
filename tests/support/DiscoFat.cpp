#include "support/DiscoFat.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// The path of a tool, looked for in the system folders too; "" without it.
QString Programa(const QString& nombre) {
    const QString ruta = QStandardPaths::findExecutable(nombre);
    return !ruta.isEmpty() ? ruta
                           : QStandardPaths::findExecutable(
                                 nombre, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// Runs a tool to its end; "" or why it could not, with what it printed.
QString Ejecuta(const QString& nombre, const QStringList& argumentos) {
    const QString ruta = Programa(nombre);
    if (ruta.isEmpty())
        return nombre + QStringLiteral(" is not installed");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ruta, argumentos);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return nombre + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()).trimmed();
    return QString();
}

// Whether a file system is mounted on `carpeta` (it lies on another device
// than the folder that holds it).
bool EsMontaje(const QString& carpeta) {
    struct stat dentro {
    }, fuera{};
    return ::stat(QFile::encodeName(carpeta).constData(), &dentro) == 0 &&
           ::stat(QFile::encodeName(carpeta + QStringLiteral("/..")).constData(), &fuera) == 0 &&
           dentro.st_dev != fuera.st_dev;
}

} // namespace

bool DiscoFat::SinFuse() {
    return !QFile::exists(QStringLiteral("/dev/fuse"));
}

DiscoFat::DiscoFat(int mib) {
    if (SinFuse()) {
        motivo_ = QStringLiteral("no FUSE here (/dev/fuse is missing)");
        return;
    }
    if (!tmp_.isValid()) {
        motivo_ = QStringLiteral("no temporary folder");
        return;
    }
    ::chmod(QFile::encodeName(tmp_.path()).constData(), 0755);
    imagen_ = QDir(tmp_.path()).filePath(QStringLiteral("memoria.img"));
    carpeta_ = QDir(tmp_.path()).filePath(QStringLiteral("memoria"));
    registro_ = QDir(tmp_.path()).filePath(QStringLiteral("fusefat.log"));
    QDir().mkpath(carpeta_);
    {
        QFile f(imagen_);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(mib) << 20)) {
            motivo_ = QStringLiteral("no image file");
            return;
        }
    }
    QStringList mkfs;
    if (mib >= 33)
        mkfs << QStringLiteral("-F") << QStringLiteral("32");
    mkfs << imagen_;
    motivo_ = Ejecuta(QStringLiteral("mkfs.fat"), mkfs);
    if (motivo_.isEmpty())
        Monta();
}

DiscoFat::~DiscoFat() {
    Desmonta();
}

bool DiscoFat::Monta() {
    const QString fusefat = Programa(QStringLiteral("fusefat"));
    if (fusefat.isEmpty()) {
        motivo_ = QStringLiteral("fusefat is not installed");
        return false;
    }
    // In the foreground and single-threaded: the driver ends when the image
    // is unmounted, and its end says that the image is written. It talks of
    // every request; that goes to a file, which no pipe left unread stops.
    controlador_.setStandardInputFile(QProcess::nullDevice());
    controlador_.setStandardOutputFile(registro_);
    controlador_.setStandardErrorFile(registro_, QIODevice::Append);
    controlador_.start(fusefat, {QStringLiteral("-f"), QStringLiteral("-s"), QStringLiteral("-o"),
                                 QStringLiteral("rw+"), imagen_, carpeta_});
    if (!controlador_.waitForStarted(30000)) {
        motivo_ = QStringLiteral("fusefat does not start: ") + controlador_.errorString();
        return false;
    }
    // A loaded machine may take its time; a driver that gave up says why.
    const QDeadlineTimer plazo(60000);
    while (!EsMontaje(carpeta_)) {
        if (controlador_.waitForFinished(20) || plazo.hasExpired()) {
            motivo_ = QStringLiteral("fusefat cannot mount here: ") + Registro();
            controlador_.kill();
            Desmonta();
            return false;
        }
    }
    montado_ = true;
    return true;
}

void DiscoFat::Desmonta() {
    const QByteArray carpeta = QFile::encodeName(carpeta_);
    // Unmounted, the driver ends; one that does not is stopped.
    if (montado_ && ::umount(carpeta.constData()) != 0 &&
        !Ejecuta(QStringLiteral("fusermount"), {QStringLiteral("-u"), carpeta_}).isEmpty())
        ::umount2(carpeta.constData(), MNT_DETACH);
    montado_ = false;
    if (controlador_.state() != QProcess::NotRunning && !controlador_.waitForFinished(60000)) {
        controlador_.kill();
        controlador_.waitForFinished(30000);
    }
    // What a killed driver left mounted ("Transport endpoint is not connected").
    struct stat st {};
    if (EsMontaje(carpeta_) || (::stat(carpeta.constData(), &st) != 0 && errno == ENOTCONN))
        ::umount2(carpeta.constData(), MNT_DETACH);
}

QString DiscoFat::Registro() const {
    QFile f(registro_);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)).trimmed()
                                       : QString();
}

QString DiscoFat::Remonta() {
    Desmonta();
    if (controlador_.exitStatus() != QProcess::NormalExit || controlador_.exitCode() != 0)
        return QStringLiteral("fusefat ended badly: ") + Registro();
    if (const QString fallo = Ejecuta(QStringLiteral("fsck.fat"), {QStringLiteral("-n"), imagen_});
        !fallo.isEmpty())
        return fallo;
    return Monta() ? QString() : motivo_;
}
