#pragma once
// A small file system of its own (tmpfs) mounted in a temporary folder, which
// a test fills to the last byte to see what a write does on a full disk.
// Mounting needs root; without it `Motivo()` says why and the test skips.
#include <QString>
#include <QTemporaryDir>

class DiscoLleno {
public:
    // Mounts `kib` KiB, with more tmpfs options when given ("nr_inodes=8");
    // files go in `Carpeta()`.
    explicit DiscoLleno(int kib, const QByteArray& opciones = {});
    ~DiscoLleno();
    DiscoLleno(const DiscoLleno&) = delete;
    DiscoLleno& operator=(const DiscoLleno&) = delete;

    bool Montado() const { return montado_; }
    // Why the file system could not be mounted ("" when it is).
    const QString& Motivo() const { return motivo_; }
    const QString& Carpeta() const { return carpeta_; }

    // Fills what is left with a file of its own (named "relleno"), until the
    // system answers "No space left on device"; true once it is full.
    bool Llena();
    // Frees that space again.
    void Vacia();

private:
    QTemporaryDir tmp_;
    QString carpeta_;
    QString motivo_;
    bool montado_ = false;
};
