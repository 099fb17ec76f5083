#pragma once
// File access checked as an unprivileged user (nobody) while it lives, when
// the tests run as root, whom folder permissions do not stop. Only the calling
// thread is affected.
#include <sys/fsuid.h>
#include <unistd.h>

class SinPrivilegios {
public:
    SinPrivilegios() {
        if (geteuid() == 0)
            previo_ = setfsuid(65534);
    }
    ~SinPrivilegios() {
        if (previo_ >= 0)
            setfsuid(uid_t(previo_));
    }
    SinPrivilegios(const SinPrivilegios&) = delete;
    SinPrivilegios& operator=(const SinPrivilegios&) = delete;

private:
    int previo_ = -1;
};
