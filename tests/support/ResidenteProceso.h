#pragma once
// The resident memory of another process (the picture decoder, a child), as
// the kernel counts it, for the tests and benchmarks that watch it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/types.h>

// The figure of line `campo` ("VmRSS:") of the status of process `pid`, in
// MB; 0 for a process that is not running.
inline double EstadoProcesoMb(pid_t pid, const QByteArray& campo) {
    if (pid <= 0)
        return 0;
    QFile estado(QStringLiteral("/proc/%1/status").arg(pid));
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linea : estado.readAll().split('\n'))
        if (linea.startsWith(campo))
            return linea.mid(campo.size()).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The resident memory of process `pid` (VmRSS) in MB; 0 for a process that
// is not running.
inline double ResidenteMb(pid_t pid) {
    return EstadoProcesoMb(pid, "VmRSS:");
}

// The most resident memory process `pid` has had (VmHWM) in MB, since it
// started or since the last ReiniciaPicoResidente; 0 for a process that is
// not running.
inline double PicoResidenteMb(pid_t pid) {
    return EstadoProcesoMb(pid, "VmHWM:");
}

// Starts the count of PicoResidenteMb afresh at the present resident memory.
inline bool ReiniciaPicoResidente(pid_t pid) {
    if (pid <= 0)
        return false;
    QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush();
}
