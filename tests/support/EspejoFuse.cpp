/*
 * Mounts a bindfs mirror of a folder at a mount point inside a temporary folder. The constructor
 * checks for a temporary folder, root and bindfs in that order, then runs bindfs and waits for it
 * to end; only a clean end sets montado_. The destructor unmounts only what was mounted.
 */
#include "support/EspejoFuse.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

EspejoFuse::EspejoFuse(const QString& origenPedido, const QStringList& opciones) {
    if (!tmp_.isValid()) {
        motivo_ = QStringLiteral("no temporary folder");
        return;
    }
    if (geteuid() != 0) {
        motivo_ = QStringLiteral("mounting a FUSE file system here needs root");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty()) {
        motivo_ = QStringLiteral("bindfs is not installed");
        return;
    }
    ::chmod(QFile::encodeName(tmp_.path()).constData(), 0755);
    // Without a source, the mirror shows a folder of its own inside the temporary folder. Either
    // source is created when missing.
    const QString origen = origenPedido.isEmpty()
                               ? QDir(tmp_.path()).filePath(QStringLiteral("origen"))
                               : origenPedido;
    carpeta_ = QDir(tmp_.path()).filePath(QStringLiteral("espejo"));
    QDir().mkpath(origen);
    QDir().mkpath(carpeta_);
    QProcess p;
    // Files removed while open go at once (not renamed .fuse_hidden…).
    QStringList argumentos{QStringLiteral("-o"), QStringLiteral("hard_remove")};
    // The caller's options come after hard_remove, and the source and mount point come last.
    argumentos << opciones << origen << carpeta_;
    p.start(QStringLiteral("bindfs"), argumentos);
    // Waiting more than 30 s, a crash or a non-zero exit is a failure; the reason comes from
    // bindfs's standard error.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        motivo_ = QStringLiteral("bindfs cannot mount here: ") +
                  QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return;
    }
    montado_ = true;
}

EspejoFuse::~EspejoFuse() {
    // If the plain unmount fails, for example on a busy mount, the mirror is detached lazily.
    if (montado_ && ::umount(QFile::encodeName(carpeta_).constData()) != 0)
        ::umount2(QFile::encodeName(carpeta_).constData(), MNT_DETACH);
}
