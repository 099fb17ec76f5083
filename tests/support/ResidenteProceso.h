#pragma once
// The resident memory of another process (the picture decoder, a child), as
// the kernel counts it, for the tests and benchmarks that watch it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/types.h>

// The resident memory of process `pid` (VmRSS) in MB; 0 for a process that
// is not running.
inline double ResidenteMb(pid_t pid) {
    if (pid <= 0)
        return 0;
    QFile estado(QStringLiteral("/proc/%1/status").arg(pid));
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linea : estado.readAll().split('\n'))
        if (linea.startsWith("VmRSS:"))
            return linea.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}
