#pragma once
// A file system of a given type (btrfs, ext4) made in an image file and
// mounted through a loop device. The image is a sparse file on a small tmpfs
// of its own: once that tmpfs is full, every write of the disk to a place it
// never wrote before fails, as a failing disk or a full server does. Needs
// root, loop devices and the type's mkfs; without them `Motivo()` says why
// and the test skips.
#include "support/DiscoLleno.h"

#include <QString>

class DiscoImagen {
public:
    // An image of `mib` MiB on a tmpfs of `mibDebajo` MiB.
    DiscoImagen(const QString& tipo, int mib, int mibDebajo);
    ~DiscoImagen();
    DiscoImagen(const DiscoImagen&) = delete;
    DiscoImagen& operator=(const DiscoImagen&) = delete;

    bool Montado() const { return montado_; }
    const QString& Motivo() const { return motivo_; }
    const QString& Carpeta() const { return carpeta_; }

    // Fills the tmpfs under the image: from now on the disk fails where it
    // never wrote. True once it is full.
    bool LlenaLoDeDebajo() { return debajo_.Llena(); }

private:
    DiscoLleno debajo_;
    QString dispositivo_;
    QString carpeta_;
    QString motivo_;
    bool montado_ = false;
};
