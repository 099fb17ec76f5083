#pragma once
// A file descriptor that closes itself when it goes out of scope.
#include <cerrno>
#include <utility>

#include <unistd.h>

namespace plataforma {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& otro) noexcept : fd_(otro.suelta()) {}
    Descriptor& operator=(Descriptor&& otro) noexcept {
        if (this != &otro)
            Toma(otro.suelta());
        return *this;
    }
    int get() const { return fd_; }
    // Closes the one held and holds `fd` instead.
    void Toma(int fd) {
        Cierra();
        fd_ = fd;
    }
    // Closes now; the error of close() (0 when none).
    int Cierra() {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }
    // Hands the descriptor over (to a QFile that closes it).
    int suelta() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace plataforma
