#include "render/DecodificadorExterno.h"

#include "render/LimiteImagen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace decodificador {
namespace {

using Reloj = std::chrono::steady_clock;

// The longest wait for a running decoder to say it is there (it answers at
// once; one that does not is replaced).
constexpr std::chrono::milliseconds kLimiteSondeo{2000};

// Waits until the channel has something to read; false when the time limit
// comes first or the wait fails. The clock, not the count of wake-ups,
// decides.
bool EsperaLectura(int canal, Reloj::time_point limite) {
    for (;;) {
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now()).count();
        if (resta <= 0)
            return false;
        pollfd espera{canal, POLLIN, 0};
        const int listo = ::poll(&espera, 1, int(std::min<long long>(resta, 60 * 1000)));
        if (listo > 0)
            return true;
        if (listo < 0 && errno != EINTR)
            return false;
    }
}

// Gives the pages of the picture memories that no picture holds back to the
// system once pictures have stopped coming for kEsperaOciosaMs: while they
// come one after another (a print run) the pages stay, and a picture costs
// no fresh pages to fault in; a picture let go (a background deleted or
// replaced, a project closed) gives its memory back soon after. Its own
// thread waits for the moment.
class Vaciador {
public:
    explicit Vaciador(std::function<void()> vacia)
        : vacia_(std::move(vacia)), hilo_([this] { Espera(); }) {}
    ~Vaciador() { Para(); }
    Vaciador(const Vaciador&) = delete;
    Vaciador& operator=(const Vaciador&) = delete;

    // A picture was decoded or let go: the pages are given back
    // kEsperaOciosaMs after the last of these.
    void Avisa() {
        {
            std::lock_guard bloqueo(mutex_);
            pendiente_ = true;
            plazo_ = Reloj::now() + std::chrono::milliseconds(kEsperaOciosaMs);
        }
        aviso_.notify_one();
    }
    // Ends the thread (nothing is given back after).
    void Para() {
        {
            std::lock_guard bloqueo(mutex_);
            fin_ = true;
        }
        aviso_.notify_one();
        if (hilo_.joinable() && hilo_.get_id() != std::this_thread::get_id())
            hilo_.join();
    }

private:
    void Espera() {
        std::unique_lock bloqueo(mutex_);
        while (!fin_) {
            if (!pendiente_) {
                aviso_.wait(bloqueo);
                continue;
            }
            if (Reloj::now() < plazo_) {
                aviso_.wait_until(bloqueo, plazo_);
                continue;
            }
            pendiente_ = false;
            bloqueo.unlock();
            vacia_();
            bloqueo.lock();
        }
    }

    std::function<void()> vacia_;
    std::mutex mutex_;
    std::condition_variable aviso_;
    bool pendiente_ = false;
    bool fin_ = false;
    Reloj::time_point plazo_;
    std::thread hilo_; // last: it starts once the rest is made
};

// One picture memory (see ProtocoloDecodificador.h): a memory file of the
// bound's size, sealed against shrinking and growing, mapped here for
// reading. Shared by the decoder and by the picture lent out of it.
struct Region {
    ~Region() {
        if (direccion)
            ::munmap(const_cast<void*>(direccion), size_t(kBytesMaximosImagen));
    }
    static std::shared_ptr<Region> Nueva() {
        auto r = std::make_shared<Region>();
        r->fd.Toma(::memfd_create("folimatic-imagenes", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (r->fd.get() < 0)
            return nullptr;
        // Its size never changes, so the decoder cannot pull pages from under
        // the program's mapping; only the pages of pictures take memory.
        if (::ftruncate(r->fd.get(), off_t(kBytesMaximosImagen)) != 0 ||
            ::fcntl(r->fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
            return nullptr;
        void* p =
            ::mmap(nullptr, size_t(kBytesMaximosImagen), PROT_READ, MAP_SHARED, r->fd.get(), 0);
        if (p == MAP_FAILED)
            return nullptr;
        r->direccion = p;
        return r;
    }

    // Gives the pages from byte `desde` on (the whole page it falls in
    // kept) back to the system, out of both processes: a memory file keeps
    // every page written until it is punched out of it, and a page at print
    // quality is hundreds of MB. Not while a picture is being decoded into it.
    void Vacia(qint64 desde = 0) {
        const qint64 pagina = ::sysconf(_SC_PAGESIZE);
        const qint64 inicio = (desde + pagina - 1) / pagina * pagina;
        if (inicio < kBytesMaximosImagen)
            ::fallocate(fd.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(inicio),
                        off_t(kBytesMaximosImagen - inicio));
    }

    plataforma::Descriptor fd;
    const void* direccion = nullptr;
    // A picture of the program holds the pixels (the memory is not reused
    // until it lets them go).
    std::atomic<bool> prestada{false};
    // The bytes of the picture lent; the pages past them are left from
    // larger pictures before it. Under the decoder's lock.
    qint64 bytesPrestados = 0;
    // Told when the picture lets the pixels go; gone with the decoder.
    std::weak_ptr<Vaciador> vaciador;
};

// The cleanup of a picture lent the pixels of a memory.
void DevuelveRegion(void* info) {
    auto* region = static_cast<std::shared_ptr<Region>*>(info);
    (*region)->prestada = false;
    if (const std::shared_ptr<Vaciador> v = (*region)->vaciador.lock())
        v->Avisa();
    delete region;
}

class Decodificador {
public:
    Decodificador() : vaciador_(std::make_shared<Vaciador>([this] { VaciaLibres(); })) {}
    ~Decodificador() {
        vaciador_->Para();
        std::lock_guard bloqueo(mutex_);
        Termina();
    }

    void FijaRuta(const QString& r) {
        std::lock_guard bloqueo(mutex_);
        rutaFijada_ = r;
    }
    QString Ruta() {
        std::lock_guard bloqueo(mutex_);
        return RutaSinBloqueo();
    }
    void FijaLimite(std::chrono::milliseconds l) {
        std::lock_guard bloqueo(mutex_);
        limite_ = l;
    }
    std::chrono::milliseconds Limite() {
        std::lock_guard bloqueo(mutex_);
        return limite_;
    }
    pid_t Pid() {
        std::lock_guard bloqueo(mutex_);
        RecogeSiTermino();
        return pid_;
    }
    void TerminaDecodificador() {
        std::lock_guard bloqueo(mutex_);
        Termina();
    }

    ResultadoExterno Decodifica(int fd, Formato formato, int calidad, QImage& salida);

private:
    QString RutaSinBloqueo() const {
        if (!rutaFijada_.isEmpty())
            return rutaFijada_;
        // Beside the program's executable (QCoreApplication's answer needs
        // an application object; /proc gives the same without one).
        QString carpeta =
            QCoreApplication::instance()
                ? QCoreApplication::applicationDirPath()
                : QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
        return QDir(carpeta).filePath(QStringLiteral("folimatic-decode"));
    }

    bool Inicia();
    int EligeRegion();
    void VaciaLibres();
    void Termina();
    void RecogeSiTermino();
    bool EnviaPeticion(const Peticion& p, int fdArchivo, int fdRegion);
    bool Sondea();
    ResultadoExterno EsperaRespuesta(Reloj::time_point limite, Formato formato, int region,
                                     QImage& salida);
    enum class Copia { Hecha, Invalida, SinMemoria };
    Copia EntregaImagen(const Respuesta& r, int region, QImage& salida);

    std::mutex mutex_;
    QString rutaFijada_;
    QString rutaEnUso_;
    std::chrono::milliseconds limite_ = kLimiteTiempoPredeterminado;
    pid_t pid_ = 0;
    plataforma::Descriptor canal_;
    std::array<std::shared_ptr<Region>, kRegiones> regiones_;
    std::shared_ptr<Vaciador> vaciador_;
};

// The memories that no picture holds, and what a picture that holds one
// leaves past its pixels, given back (see Vaciador).
void Decodificador::VaciaLibres() {
    std::lock_guard bloqueo(mutex_);
    for (const auto& region : regiones_)
        if (region)
            region->Vacia(region->prestada ? region->bytesPrestados : 0);
}

Decodificador& Unico() {
    static Decodificador d;
    return d;
}

bool Decodificador::Inicia() {
    const QString ruta = RutaSinBloqueo();
    int par[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, par) != 0)
        return false;
    plataforma::Descriptor nuestro(par[0]), suyo(par[1]);
    // The decoder's end becomes its descriptor 3: keep it away from 3 here,
    // where duplicating it onto itself would leave it closed on exec.
    if (suyo.get() == kDescriptorCanal) {
        suyo.Toma(::fcntl(suyo.get(), F_DUPFD_CLOEXEC, kDescriptorCanal + 1));
        if (suyo.get() < 0)
            return false;
    }

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&acciones, suyo.get(), kDescriptorCanal);
    // Nothing else of the program reaches the decoder.
    posix_spawn_file_actions_addclosefrom_np(&acciones, kDescriptorCanal + 1);

    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    sigset_t ninguna, todas;
    sigemptyset(&ninguna);
    sigfillset(&todas);
    posix_spawnattr_setsigmask(&atributos, &ninguna);
    posix_spawnattr_setsigdefault(&atributos, &todas);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::string programa = QFile::encodeName(ruta).toStdString();
    const std::string padre = std::to_string(::getpid());
    std::string opcion = "--padre";
    std::vector<char*> argumentos{const_cast<char*>(programa.c_str()), opcion.data(),
                                  const_cast<char*>(padre.c_str()), nullptr};
    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, programa.c_str(), &acciones, &atributos, argumentos.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    posix_spawnattr_destroy(&atributos);
    if (error != 0)
        return false;
    pid_ = pid;
    canal_ = std::move(nuestro);
    rutaEnUso_ = ruta;
    return true;
}

void Decodificador::Termina() {
    canal_.Cierra();
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = 0;
}

void Decodificador::RecogeSiTermino() {
    if (pid_ <= 0)
        return;
    const pid_t r = ::waitpid(pid_, nullptr, WNOHANG);
    // Ended, or no longer our child to wait for (ECHILD): gone either way.
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        pid_ = 0;
        canal_.Cierra();
    }
}

bool Decodificador::EnviaPeticion(const Peticion& p, int fdArchivo, int fdRegion) {
    const int descriptores[2] = {fdArchivo, fdRegion};
    return EnviaConDescriptores(canal_.get(), &p, sizeof p, descriptores);
}

// Asks the running decoder whether it is still there and answers: true when
// it answered the question, at once and as it should. A decoder killed just
// before (whose end has not come yet) can no longer answer.
bool Decodificador::Sondea() {
    Peticion p;
    p.formato = Formato::Sondeo;
    if (!EnviaConDescriptores(canal_.get(), &p, sizeof p))
        return false;

    const auto limite = Reloj::now() + std::min<std::chrono::milliseconds>(limite_, kLimiteSondeo);
    if (!EsperaLectura(canal_.get(), limite))
        return false;
    Respuesta r;
    const Recibido recibido =
        RecibeConDescriptores(canal_.get(), &r, sizeof r, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    return recibido.bytes == ssize_t(sizeof r) && !recibido.cortado &&
           recibido.descriptores.empty() && r.firma == kFirmaRespuesta &&
           r.estado == Estado::Correcto && r.ancho == 0 && r.alto == 0;
}

// The memory for the next picture, made when first needed: one that no
// picture holds; -1 when none can be had.
int Decodificador::EligeRegion() {
    for (int i = 0; i < kRegiones; ++i) {
        if (!regiones_[size_t(i)]) {
            regiones_[size_t(i)] = Region::Nueva();
            if (regiones_[size_t(i)])
                regiones_[size_t(i)]->vaciador = vaciador_;
        }
        if (regiones_[size_t(i)] && !regiones_[size_t(i)]->prestada)
            return i;
    }
    return -1;
}

// The answer's pixels for the program. While another memory is free for the
// next picture, the picture is lent the pixels where the decoder left them
// (read-only: drawing on it copies it first); the last free memory is kept
// free, and its pixels copied into a picture of the program's own.
Decodificador::Copia Decodificador::EntregaImagen(const Respuesta& r, int region, QImage& salida) {
    if (r.ancho == 0 && r.alto == 0) {
        salida = QImage();
        return Copia::Hecha;
    }
    if (r.ancho <= 0 || r.alto <= 0 || !ImagenAdmisible(double(r.ancho), double(r.alto)) ||
        r.bytesPorLinea != qint64(r.ancho) * 4 || r.bytesPorLinea * r.alto > kBytesMaximosImagen)
        return Copia::Invalida;
    const std::shared_ptr<Region>& memoria = regiones_[size_t(region)];
    const auto* origen = static_cast<const uchar*>(memoria->direccion);

    int libres = 0;
    for (const auto& otra : regiones_)
        libres += !otra || !otra->prestada;
    if (libres >= 2) {
        memoria->prestada = true;
        memoria->bytesPrestados = r.bytesPorLinea * r.alto;
        QImage prestada(origen, r.ancho, r.alto, qsizetype(r.bytesPorLinea), QImage::Format_RGB32,
                        DevuelveRegion, new std::shared_ptr<Region>(memoria));
        if (prestada.isNull())
            return Copia::SinMemoria; // the cleanup has given the memory back
        salida = std::move(prestada);
        return Copia::Hecha;
    }

    QImage img(r.ancho, r.alto, QImage::Format_RGB32);
    if (img.isNull())
        return Copia::SinMemoria;
    const size_t bytes = size_t(r.bytesPorLinea);
    if (img.bytesPerLine() == r.bytesPorLinea) {
        std::memcpy(img.bits(), origen, bytes * size_t(r.alto));
    } else {
        for (int y = 0; y < r.alto; ++y)
            std::memcpy(img.scanLine(y), origen + size_t(y) * bytes, bytes);
    }
    salida = std::move(img);
    return Copia::Hecha;
}

ResultadoExterno Decodificador::EsperaRespuesta(Reloj::time_point limite, Formato formato,
                                                int region, QImage& salida) {
    if (!EsperaLectura(canal_.get(), limite))
        return {Desenlace::Interrumpido, Estado::Correcto};

    Respuesta r;
    // Any descriptor that came is closed with the message, whatever the answer.
    const Recibido mensaje =
        RecibeConDescriptores(canal_.get(), &r, sizeof r, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);

    // No answer at all: the decoder has ended (crashed, killed, out of memory).
    if (mensaje.bytes != ssize_t(sizeof r) || mensaje.cortado || r.firma != kFirmaRespuesta ||
        quint32(r.estado) > kUltimoEstado || !mensaje.descriptores.empty())
        return {Desenlace::Interrumpido, Estado::Correcto};
    const bool dePdf =
        r.estado == Estado::Correcto || (quint32(r.estado) >= 1 && quint32(r.estado) <= 4);
    const bool deMetarchivo = r.estado == Estado::Correcto || r.estado == Estado::MetarchivoMalo ||
                              r.estado == Estado::MetarchivoEnorme;
    if ((formato == Formato::Pdf && !dePdf) || (formato != Formato::Pdf && !deMetarchivo))
        return {Desenlace::Interrumpido, Estado::Correcto};
    if (r.estado != Estado::Correcto) {
        ResultadoExterno fallo{Desenlace::Respondido, r.estado, r.microsegundos};
        if (r.estado == Estado::MetarchivoEnorme && r.ancho > 0 && r.alto > 0)
            fallo.tamanoPedido = QSize(r.ancho, r.alto);
        return fallo;
    }
    switch (EntregaImagen(r, region, salida)) {
    case Copia::Hecha:
        return {Desenlace::Respondido, Estado::Correcto, r.microsegundos};
    case Copia::SinMemoria:
        // The program itself has no memory for the picture.
        return {Desenlace::Respondido,
                formato == Formato::Pdf ? Estado::PdfSinBitmap : Estado::MetarchivoEnorme};
    case Copia::Invalida:
        break;
    }
    return {Desenlace::Interrumpido, Estado::Correcto};
}

ResultadoExterno Decodificador::Decodifica(int fd, Formato formato, int calidad, QImage& salida) {
    std::lock_guard bloqueo(mutex_);
    const auto comienzo = Reloj::now();
    Peticion p;
    p.formato = formato;
    p.calidad = calidad;
    p.milisegundos = quint32(std::clamp<long long>(limite_.count(), 1, INT32_MAX));
    p.bytesMaximos = quint64(kBytesMaximosImagen);
    const int region = EligeRegion();
    if (region < 0)
        return {Desenlace::SinDecodificador, Estado::Correcto};
    p.region = quint32(region);

    // A decoder that died between two pictures, or one of another executable,
    // is replaced before the request; a request it could not take is sent
    // once more to a new one. One that has served a picture before is asked
    // first whether it is still there: it may have been killed a moment ago
    // and not have ended yet, and the picture must not be what finds it out.
    RecogeSiTermino();
    if (pid_ > 0 && (rutaEnUso_ != RutaSinBloqueo() || !Sondea()))
        Termina();
    bool enviada = false;
    for (int intento = 0; intento < 2 && !enviada; ++intento) {
        if (pid_ <= 0 && !Inicia())
            return {Desenlace::SinDecodificador, Estado::Correcto};
        enviada = EnviaPeticion(p, fd, regiones_[size_t(region)]->fd.get());
        if (!enviada)
            Termina();
    }
    if (!enviada)
        return {Desenlace::Interrumpido, Estado::Correcto};

    const ResultadoExterno r = EsperaRespuesta(comienzo + limite_, formato, region, salida);
    // A decoder that did not answer properly is not trusted with another picture.
    if (r.desenlace == Desenlace::Interrumpido)
        Termina();
    // Pixels that were copied, or that no picture took, are given back
    // once no picture follows.
    vaciador_->Avisa();
    return r;
}

} // namespace

void FijaRutaDecodificador(const QString& ruta) {
    Unico().FijaRuta(ruta);
}

QString RutaDecodificador() {
    return Unico().Ruta();
}

void FijaLimiteTiempo(std::chrono::milliseconds limite) {
    Unico().FijaLimite(limite);
}

std::chrono::milliseconds LimiteTiempo() {
    return Unico().Limite();
}

pid_t PidDecodificador() {
    return Unico().Pid();
}

void TerminaDecodificador() {
    Unico().TerminaDecodificador();
}

ResultadoExterno Decodifica(int fd, Formato formato, int calidad, QImage& salida) {
    return Unico().Decodifica(fd, formato, calidad, salida);
}

} // namespace decodificador
