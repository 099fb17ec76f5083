#pragma once
// The process's resident memory as the kernel counts it and its processor
// time, for the benchmarks that report them beside the elapsed time.
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <string>

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in MB.
inline double LineaEstadoMb(const char* clave) {
    std::ifstream estado("/proc/self/status");
    std::string linea;
    const std::string prefijo = clave;
    while (std::getline(estado, linea))
        if (linea.rfind(prefijo, 0) == 0)
            return std::stod(linea.substr(prefijo.size())) / 1024.0;
    return 0;
}

// The resident memory now, in MB.
inline double RssMb() {
    return LineaEstadoMb("VmRSS:");
}

// The process's peak resident memory in MB since the last reset.
inline double PicoMb() {
    return LineaEstadoMb("VmHWM:");
}

// Starts a new peak from the resident memory of now, the memory freed by
// what ran before (other benchmarks, the floor) handed back first; returns
// the resident memory the run starts from, in MB.
inline double ReiniciaPico() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return RssMb();
}

// The process's processor time in milliseconds: on a shared machine it
// varies far less than the elapsed time.
inline double MsCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
