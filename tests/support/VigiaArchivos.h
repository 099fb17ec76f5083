#pragma once
// What happens to a file or in a folder (inotify), as sync tools and file
// servers see it.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class VigiaArchivos {
public:
    // Watches `ruta` for the events of `mascara` (IN_CLOSE_WRITE, IN_MOVED_TO…).
    VigiaArchivos(const QString& ruta, std::uint32_t mascara);
    ~VigiaArchivos();
    VigiaArchivos(const VigiaArchivos&) = delete;
    VigiaArchivos& operator=(const VigiaArchivos&) = delete;

    bool Vigilando() const { return vigilancia_ >= 0; }

    struct Suceso {
        std::uint32_t mascara;
        QByteArray nombre; // in a watched folder, the file's name
    };
    // The events since the last call.
    std::vector<Suceso> Sucesos();

private:
    int fd_ = -1;
    int vigilancia_ = -1;
};
