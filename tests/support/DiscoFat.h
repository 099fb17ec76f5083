#pragma once
// A FAT file system as on a USB stick, made in an image file and mounted
// through FUSE (fusefat): no unnamed files, no hard links, no extended
// attributes, and every file shows the same owner and permissions, which
// cannot be changed ("Function not implemented"). The driver runs as a child
// of the test and the image is unmounted when the object goes, whatever the
// test did. Needs /dev/fuse, mkfs.fat and fusefat; `Motivo()` says which is
// missing or why the mount failed.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class DiscoFat {
public:
    // An image of `mib` MiB (FAT32 from 33 MiB on).
    explicit DiscoFat(int mib = 40);
    ~DiscoFat();
    DiscoFat(const DiscoFat&) = delete;
    DiscoFat& operator=(const DiscoFat&) = delete;

    // No FUSE on this machine (/dev/fuse): the only reason to skip a test.
    static bool SinFuse();

    bool Montado() const { return montado_; }
    const QString& Motivo() const { return motivo_; }
    const QString& Carpeta() const { return carpeta_; }

    // Unmounts the image (its driver has then written all to it), checks it
    // with fsck.fat and mounts it again, so that what is read next comes from
    // the image. "" or what went wrong, fsck.fat's findings among them.
    QString Remonta();

private:
    bool Monta();
    void Desmonta();
    // The end of what the driver said.
    QString Registro() const;

    QTemporaryDir tmp_;
    QString imagen_;
    QString carpeta_;
    QString registro_;
    QString motivo_;
    QProcess controlador_;
    bool montado_ = false;
};
