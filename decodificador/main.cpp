// folimatic-decode: the program's picture decoder. It decodes PDF pages and
// metafiles that the program sends it, one at a time, and hands the pixels
// back in the program's picture memory (see render/ProtocoloDecodificador.h). A file
// that crashes, hangs or exhausts the libraries ends this process only.
#include "Decodificadores.h"
#include "platform/Memoria.h"
#include "render/LimiteImagen.h"
#include "render/ProtocoloDecodificador.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace decodificador;

namespace {

// Address space of the whole process: the libraries, the file, the decoder's
// own picture of a page and the program's picture memories, each within the
// bound (only the memories' pages of pictures take memory).
constexpr rlim_t kMemoriaProceso = rlim_t(kRegiones + 1) * kBytesMaximosImagen + (rlim_t(1) << 30);

using plataforma::Descriptor;

// Waits for the next request with its two descriptors (none for the
// question whether the decoder is there); false when the program has closed
// the channel or sent something that is not a request.
bool RecibePeticion(int canal, Peticion& p, Descriptor& fdArchivo, Descriptor& fdMemoria) {
    Recibido r = RecibeConDescriptores(canal, &p, sizeof p, MSG_CMSG_CLOEXEC);
    const size_t recibidos = r.descriptores.size();
    if (r.bytes != ssize_t(sizeof p) || p.firma != kFirmaPeticion ||
        p.version != kVersionProtocolo || recibidos != (p.formato == Formato::Sondeo ? 0u : 2u))
        return false;
    if (recibidos == 2) {
        fdArchivo = std::move(r.descriptores[0]);
        fdMemoria = std::move(r.descriptores[1]);
    }
    return true;
}

// Waits until the channel has something to read; false when `ms`
// milliseconds pass first.
bool HayPeticion(int canal, int ms) {
    pollfd espera{canal, POLLIN, 0};
    int listo;
    do {
        listo = ::poll(&espera, 1, ms);
    } while (listo < 0 && errno == EINTR);
    return listo != 0;
}

// The whole file; an empty array when it cannot be read.
QByteArray LeeTodo(int fd) {
    QByteArray datos;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        datos.reserve(qsizetype(st.st_size));
    char bloque[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, bloque, sizeof bloque);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        datos.append(bloque, n);
    }
    return datos;
}

// One of the program's picture memories, kept mapped from one picture to the
// next (the program sends it with every request; the same memory is not
// mapped again).
class MemoriaImagen {
public:
    MemoriaImagen() = default;
    MemoriaImagen(const MemoriaImagen&) = delete;
    MemoriaImagen& operator=(const MemoriaImagen&) = delete;
    ~MemoriaImagen() { Desmapea(); }

    // Takes the memory sent with a request (its descriptor is closed);
    // false when it cannot be mapped.
    bool Usa(Descriptor fd) {
        struct stat st {};
        const bool leida = ::fstat(fd.get(), &st) == 0;
        if (leida && direccion_ && st.st_dev == dispositivo_ && st.st_ino == nodo_ &&
            size_t(st.st_size) == largo_)
            return true;
        Desmapea();
        if (!leida || st.st_size <= 0)
            return false;
        void* p =
            ::mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (p == MAP_FAILED)
            return false;
        direccion_ = p;
        largo_ = size_t(st.st_size);
        dispositivo_ = st.st_dev;
        nodo_ = st.st_ino;
        return true;
    }

    // A picture of `tam` drawn straight into the memory; null when it does not fit.
    QImage Lienzo(QSize tam) const {
        const qint64 bytesPorLinea = qint64(tam.width()) * 4;
        if (!direccion_ || tam.isEmpty() || bytesPorLinea * tam.height() > qint64(largo_))
            return {};
        return QImage(static_cast<uchar*>(direccion_), tam.width(), tam.height(),
                      qsizetype(bytesPorLinea), QImage::Format_RGB32);
    }

    // Puts `imagen` into the memory unless it was drawn there; false when it
    // does not fit.
    bool Entrega(const QImage& imagen) const {
        const qint64 bytesPorLinea = qint64(imagen.width()) * 4;
        if (!direccion_ || imagen.format() != QImage::Format_RGB32 ||
            bytesPorLinea * imagen.height() > qint64(largo_))
            return false;
        if (imagen.constBits() != direccion_) {
            for (int y = 0; y < imagen.height(); ++y)
                std::memcpy(static_cast<char*>(direccion_) + y * bytesPorLinea,
                            imagen.constScanLine(y), size_t(bytesPorLinea));
        }
        return true;
    }

    // Drops this process's pages of the memory (its contents stay, for the
    // program): they are faulted in again by the next picture.
    void Suelta() const {
        if (direccion_)
            ::madvise(direccion_, largo_, MADV_DONTNEED);
    }

private:
    void Desmapea() {
        if (direccion_)
            ::munmap(direccion_, largo_);
        direccion_ = nullptr;
        largo_ = 0;
    }
    void* direccion_ = nullptr;
    size_t largo_ = 0;
    dev_t dispositivo_ = 0;
    ino_t nodo_ = 0;
};

Respuesta Atiende(const Peticion& p, int fdArchivo, const MemoriaImagen& memoria) {
    const QByteArray datos = LeeTodo(fdArchivo);
    const qint64 bytesMaximos =
        qint64(std::min<quint64>(p.bytesMaximos, quint64(kBytesMaximosImagen)));
    const Lienzo lienzo = [&memoria](QSize tam) { return memoria.Lienzo(tam); };
    QImage imagen;
    QSize pedido;
    Respuesta r;
    switch (p.formato) {
    case Formato::Pdf:
        r.estado = DecodificaPdf(datos, p.calidad, bytesMaximos, lienzo, imagen);
        break;
    case Formato::Wmf:
    case Formato::Emf:
        r.estado = DecodificaMetarchivo(datos, p.formato, bytesMaximos, lienzo, imagen, &pedido);
        // The size it asked for, for the program's message.
        if (r.estado == Estado::MetarchivoEnorme) {
            r.ancho = pedido.width();
            r.alto = pedido.height();
        }
        break;
    default:
        r.estado = Estado::MetarchivoMalo;
        break;
    }
    if (r.estado == Estado::Correcto && !imagen.isNull()) {
        if (!memoria.Entrega(imagen)) {
            r.estado = p.formato == Formato::Pdf ? Estado::PdfSinBitmap : Estado::MetarchivoEnorme;
            return r;
        }
        r.ancho = imagen.width();
        r.alto = imagen.height();
        r.bytesPorLinea = qint64(imagen.width()) * 4;
    }
    return r;
}

} // namespace
int main(int argc, char** argv) {
    // Die with the program; and do not start for a program that is gone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc >= 3 && std::string_view(argv[1]) == "--padre" &&
        ::getppid() != pid_t(std::atol(argv[2])))
        return 1;

    // A crash on a bad file leaves no core file; memory is bounded.
    const rlimit sinCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &sinCore);
    const rlimit memoria{kMemoriaProceso, kMemoriaProceso};
    ::setrlimit(RLIMIT_AS, &memoria);
    ::signal(SIGPIPE, SIG_IGN);
    plataforma::AjustaMemoria();

    // No window system: fonts and painting only.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argcQt = 1;
    QGuiApplication app(argcQt, argv);

    const int canal = kDescriptorCanal;
    std::array<MemoriaImagen, kRegiones> memorias;
    bool ocupado = false;
    for (;;) {
        // Left without work, the memory of the last pictures goes back to
        // the system: what the libraries freed (kept by the allocator for
        // the next picture while they come one after another) and this
        // process's pages of the picture memories.
        if (ocupado && !HayPeticion(canal, kEsperaOciosaMs)) {
            ::malloc_trim(0);
            for (const MemoriaImagen& m : memorias)
                m.Suelta();
            ocupado = false;
        }
        Peticion p;
        Descriptor fdArchivo, fdMemoria;
        if (!RecibePeticion(canal, p, fdArchivo, fdMemoria))
            return 0; // the program has closed the channel (or broke the protocol)
        if (p.formato == Formato::Sondeo) {
            const Respuesta aqui;
            if (!EnviaConDescriptores(canal, &aqui, sizeof aqui))
                return 0;
            continue;
        }
        if (p.region >= std::uint32_t(kRegiones))
            return 1;
        MemoriaImagen& memoriaImagen = memorias[p.region];
        if (!memoriaImagen.Usa(std::move(fdMemoria)))
            return 1;
        ocupado = true;
        // Should the program stop waiting without ending this process, a
        // picture still ends within about the same time.
        ::alarm(p.milisegundos / 1000 + 2);
        const auto comienzo = std::chrono::steady_clock::now();
        Respuesta r = Atiende(p, fdArchivo.get(), memoriaImagen);
        r.microsegundos = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - comienzo)
                              .count();
        fdArchivo.Cierra();
        const bool enviada = EnviaConDescriptores(canal, &r, sizeof r);
        ::alarm(0);
        if (!enviada)
            return 0;
    }
}
