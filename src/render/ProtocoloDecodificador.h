#pragma once
// What the program and its picture decoder `folimatic-decode` say to each
// other. The decoder is a separate process of ours that turns PDF pages and
// metafiles into pixels, so that a file that crashes, hangs or exhausts those
// libraries costs one failed picture and never the program.
//
// The channel is a local socket pair of packets (SOCK_SEQPACKET); the decoder
// has its end as descriptor 3. One request is answered before the next is
// sent:
//   program -> decoder: Peticion, with two descriptors beside it
//                       (SCM_RIGHTS): the picture file opened for reading,
//                       and the picture memory number `region`;
//   decoder -> program: Respuesta; the pixels, when there are any, are at the
//                       start of that picture memory.
// A decoder that has already served a picture is asked first whether it is
// still there: a Peticion of format Sondeo, without descriptors, answered at
// once with a Respuesta of state Correcto and no pixels. A decoder that died
// while it waited (a crash, the out-of-memory killer) fails that question,
// not the picture, and the picture goes to a new one.
// The picture memories are kRegiones memory files (memfd) that the program
// makes once, each `bytesMaximos` long and sealed against shrinking and
// growing, and that both processes keep mapped: the program can lend a
// picture the pixels where they are instead of copying them. Once no
// picture has been asked for kEsperaOciosaMs, the program punches out the
// pages that no picture holds (a whole memory, or what lies past the pixels
// of the picture that holds it), which gives them back to the system in both
// processes; and the decoder gives back what its libraries freed and drops
// its own mapping's pages. The decoder ends when the program closes its end,
// and is killed when the program dies.
#include "platform/Descriptor.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include <sys/socket.h>
#include <sys/types.h>

namespace decodificador {

inline constexpr std::uint32_t kFirmaPeticion = 0x43454446;  // "FDEC"
inline constexpr std::uint32_t kFirmaRespuesta = 0x52454446; // "FDER"
inline constexpr std::uint32_t kVersionProtocolo = 2;
// The descriptor of the channel in the decoder.
inline constexpr int kDescriptorCanal = 3;
// The number of picture memories.
inline constexpr int kRegiones = 3;
// How long the decoder waits for the next picture before it gives its
// memory back: pictures asked for one after another (a print run) keep it.
inline constexpr int kEsperaOciosaMs = 500;

enum class Formato : std::uint32_t { Pdf = 1, Wmf = 2, Emf = 3, Sondeo = 4 };

// The result of one picture. The first group are the failures of a PDF page,
// then those of a metafile; the program shows or returns each with its text.
enum class Estado : std::uint32_t {
    Correcto = 0,        // the pixels are in the picture memory (none for a picture of no pixels)
    PdfNoCarga = 1,      // "Error cargando PDF"
    PdfSinPagina = 2,    // "Error cargando página"
    PdfSinBitmap = 3,    // "Error creando bitmap"
    PdfExcepcion = 4,    // "Excepción durante procesamiento"
    MetarchivoMalo = 5,  // "Metafile is not valid"
    MetarchivoEnorme = 6 // larger than the bound on a picture's memory (`ancho` × `alto` asked for)
};
inline constexpr std::uint32_t kUltimoEstado = 6;

struct Peticion {
    std::uint32_t firma = kFirmaPeticion;
    std::uint32_t version = kVersionProtocolo;
    Formato formato = Formato::Pdf;
    std::int32_t calidad = 0;       // PDF pages: 1 print quality, else screen
    std::uint32_t milisegundos = 0; // the program's time limit for this picture
    std::uint32_t region = 0;       // the picture memory for the pixels, 0 to kRegiones - 1
    std::uint64_t bytesMaximos = 0; // the bound on the picture's pixels: the memory's size
};

// Pixels are 32-bit RGB (QImage::Format_RGB32, 0xffRRGGBB), rows of
// `bytesPorLinea` = 4 × `ancho` bytes, top row first.
struct Respuesta {
    std::uint32_t firma = kFirmaRespuesta;
    Estado estado = Estado::Correcto;
    std::int32_t ancho = 0;
    std::int32_t alto = 0;
    std::int64_t bytesPorLinea = 0;
    std::int64_t microsegundos = 0; // the decoder's own time: reading, decoding, laying out
};

static_assert(sizeof(Peticion) == 32 && sizeof(Respuesta) == 32);

// The most descriptors sent or taken beside one message; the kernel closes
// any more taken, and the message is then cut short.
inline constexpr int kDescriptoresMaximos = 4;

// Sends one message of `tamano` bytes, with the descriptors `descriptores`
// beside it when there are any, again when a signal interrupts; true when
// it went whole. A peer that has gone never raises SIGPIPE.
inline bool EnviaConDescriptores(int canal, const void* datos, std::size_t tamano,
                                 std::span<const int> descriptores = {}) {
    iovec parte{const_cast<void*>(datos), tamano};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kDescriptoresMaximos)] = {};
    msghdr mensaje{};
    mensaje.msg_iov = &parte;
    mensaje.msg_iovlen = 1;
    if (descriptores.size() > std::size_t(kDescriptoresMaximos))
        return false;
    if (!descriptores.empty()) {
        mensaje.msg_control = control;
        mensaje.msg_controllen = CMSG_SPACE(descriptores.size_bytes());
        cmsghdr* c = CMSG_FIRSTHDR(&mensaje);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(descriptores.size_bytes());
        std::memcpy(CMSG_DATA(c), descriptores.data(), descriptores.size_bytes());
    }
    ssize_t n;
    do {
        n = ::sendmsg(canal, &mensaje, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == ssize_t(tamano);
}

// One message taken from the channel.
struct Recibido {
    ssize_t bytes = -1;   // what recvmsg returned (-1 on failure)
    bool cortado = false; // the message or its descriptors were cut short
    // Every descriptor that came beside it, in order; each is closed with
    // this unless taken out of it.
    std::vector<plataforma::Descriptor> descriptores;
};

// Takes the next message of at most `tamano` bytes into `datos`, with the
// descriptors beside it, again when a signal interrupts; `banderas` go to
// recvmsg.
inline Recibido RecibeConDescriptores(int canal, void* datos, std::size_t tamano, int banderas) {
    iovec parte{datos, tamano};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kDescriptoresMaximos)] = {};
    msghdr mensaje{};
    mensaje.msg_iov = &parte;
    mensaje.msg_iovlen = 1;
    mensaje.msg_control = control;
    mensaje.msg_controllen = sizeof control;
    Recibido r;
    do {
        r.bytes = ::recvmsg(canal, &mensaje, banderas);
    } while (r.bytes < 0 && errno == EINTR);
    r.cortado = (mensaje.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&mensaje); c; c = CMSG_NXTHDR(&mensaje, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t cuantos = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < cuantos; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            r.descriptores.emplace_back(fd);
        }
    }
    return r;
}

} // namespace decodificador
