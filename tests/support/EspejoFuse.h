#pragma once
// A folder seen through bindfs, a file system in user space
// (FUSE) that has no unnamed files (O_TMPFILE), as some network and
// removable-disk file systems. Needs root, /dev/fuse and bindfs; without them
// `Motivo()` says why and the test skips.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class EspejoFuse {
public:
    // Mirrors `origen`, or a temporary folder of its own, with more bindfs
    // options when given ("--chmod-deny": every chmod is refused).
    explicit EspejoFuse(const QString& origen = {}, const QStringList& opciones = {});
    ~EspejoFuse();
    EspejoFuse(const EspejoFuse&) = delete;
    EspejoFuse& operator=(const EspejoFuse&) = delete;

    bool Montado() const { return montado_; }
    const QString& Motivo() const { return motivo_; }
    // Files go here.
    const QString& Carpeta() const { return carpeta_; }

private:
    QTemporaryDir tmp_;
    QString carpeta_;
    QString motivo_;
    bool montado_ = false;
};
