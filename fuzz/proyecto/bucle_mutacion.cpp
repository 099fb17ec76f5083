// A plain mutation loop around the project-file fuzz target, for compilers
// without libFuzzer. It makes its own seed files with the writer (every label
// kind, old versions, broken files), adds any files named on the command
// line, then mutates them for a number of iterations.
//
// It fails (exit code not 0) on a crash or an abort of the target (the input is
// saved as fuzz-proyecto-fallo.fmc), on an input that runs longer than the time
// limit (saved as fuzz-proyecto-colgado.fmc), and when the process's resident
// memory (under AddressSanitizer: its allocated bytes) grows by more than the
// limit between the first tenth of the run and its end.
//
//   fuzz_proyecto_bucle [--iteraciones N] [--semilla N] [--limite-ms N]
//                       [--memoria-mb N] [--semillas-en CARPETA] [archivos...]
#include "model/ArchivoProyecto.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_PROYECTO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_PROYECTO_ASAN 1
#endif
#endif
#ifdef FUZZ_PROYECTO_ASAN
// The sanitizer's runtime (GCC's and clang's alike); clang alone has the header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano);

namespace {

using namespace archivo;

constexpr std::size_t kTamanoMaximo = 64 * 1024;

// The input being run, for the signal handlers.
const char* volatile entradaActual = nullptr;
volatile std::size_t tamanoActual = 0;

void GuardaEntrada(const char* nombre) {
    const int fd = ::open(nombre, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    std::size_t escrito = 0;
    while (entradaActual && escrito < tamanoActual) {
        const ssize_t n = ::write(fd, entradaActual + escrito, tamanoActual - escrito);
        if (n <= 0)
            break;
        escrito += std::size_t(n);
    }
    ::close(fd);
}

void Escribe(const char* texto) {
    const ssize_t r = ::write(2, texto, std::strlen(texto));
    (void)r;
}

extern "C" void AlFallar(int senal) {
    GuardaEntrada("fuzz-proyecto-fallo.fmc");
    Escribe("fuzz_proyecto: the reader crashed; input saved as fuzz-proyecto-fallo.fmc\n");
    ::signal(senal, SIG_DFL);
    ::_exit(4);
}

extern "C" void AlColgarse(int) {
    GuardaEntrada("fuzz-proyecto-colgado.fmc");
    Escribe(
        "fuzz_proyecto: an input ran past the time limit; saved as fuzz-proyecto-colgado.fmc\n");
    ::_exit(3);
}

// The memory the process holds: its resident memory. Under AddressSanitizer
// that also holds the freed blocks the sanitizer keeps aside to catch late
// reads (up to 256 MiB) and their shadow, which fill up as the run goes on:
// there the bytes still allocated are counted instead.
long MemoriaKb() {
#ifdef FUZZ_PROYECTO_ASAN
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long total = 0, residente = 0;
    if (std::fscanf(f, "%ld %ld", &total, &residente) != 2)
        residente = 0;
    std::fclose(f);
    return residente * (::sysconf(_SC_PAGESIZE) / 1024);
#endif
}

// ---------------------------------------------------------------------------
// Seeds

EtiquetaArchivo Etiqueta(std::int32_t tipo, int i) {
    EtiquetaArchivo e;
    e.tipo = tipo;
    e.x = Posicion{DecimasDeMm(3.5 * i), true};
    e.y = Posicion{DecimasDeMm(-1.25 * i), true};
    e.ancho = 100 + i;
    e.alto = 40 + i;
    e.imagenEnBlanco = i % 2 == 0;
    e.desde = i % 3 == 0 ? -5 : 5000000000;
    e.hasta = 9000000000;
    e.incremento = i % 2 ? -1 : 3;
    e.digitos = i;
    e.completarCon = i % 2 ? QChar(u' ') : QChar(u'0');
    e.textoPrevio = QStringLiteral(" N° = ");
    e.textoSig = QString::fromUtf16(u"号 ");
    e.texto = QStringLiteral("texto");
    e.fuenteNombre = QStringLiteral("Arial");
    e.fuenteTamano = 8 + i;
    e.fuenteEstilo = EstiloFuente{bool(i & 1), bool(i & 2), bool(i & 4), bool(i & 8)};
    e.fuenteColor = 0x00102030u * std::uint32_t(i);
    e.inclinacion = 450 * i;
    e.alineacion = i % 3;
    e.numeracion = i % 4;
    if (tipo >= kTextoVariable)
        e.items = QStringList{QStringLiteral("a=b"), QString(), QStringLiteral(" Type=1 "),
                              QString::fromUtf16(u"Ελλάδα")};
    return e;
}

DescripcionProyecto Proyecto(std::int32_t version) {
    DescripcionProyecto p;
    CabeceraArchivo& c = p.cabecera;
    c.version = version;
    c.impresoras = {QStringLiteral("PDF")};
    c.dmOrientation = 2;
    c.dmPaperSize = 256;
    c.paperSize = QStringLiteral("A4");
    c.printableArea = QStringLiteral("210 × 297  mm");
    c.papermmx = 209.973;
    c.papermmy = 297.011;
    c.nPliegos = 18446744073709551615ull;
    c.rutaFondo = QStringLiteral("C:\\scans\\form.png");
    c.imprimirImagen = false;
    c.imgLeft = -3;
    c.imgTop = 4;
    c.imgWidth = 1172;
    c.imgHeight = 1658;
    c.bordeLeft = -250;
    c.bordeTop = c.bordeRight = c.bordeBottom = 100;
    c.ajuste = 3;
    int i = 0;
    for (std::int32_t tipo :
         {kNumero, kCode39, kCode128, kTextoVariable, kImagenVariable, kQRVariable, kNumero})
        p.etiquetas.push_back(Etiqueta(tipo, ++i));
    return p;
}

std::vector<QByteArray> Semillas() {
    std::vector<QByteArray> s;
    for (std::int32_t version : {1002, 301, 102, 0})
        s.push_back(EscribeDescripcion(Proyecto(version)));
    // No byte-order mark (Windows-1252), UTF-16, CR LF line ends.
    QByteArray ansi = s[0].mid(3);
    ansi.replace("\n", "\r\n");
    s.push_back(QString::fromUtf8(ansi).toLatin1());
    QByteArray utf16("\xFF\xFE");
    const QString texto = QString::fromUtf8(s[0].mid(3));
    utf16.append(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
    s.push_back(utf16);
    // Broken files and odd orders.
    s.push_back(QByteArray("[Etiqueta_0]\nType=2\nX_mm=1\n"));
    s.push_back(QByteArray("[Etiqueta_0]\nType=1\nvDataSize=2147483647\nvDataItem=a\n\r\n"));
    s.push_back(QByteArray("[Etiqueta_0]\n\nType=0\nTexto=A\nn_pliegos=7\n[Etiqueta_1]\nType=6\n"
                           "Texto=B\nTextoPrevio=X_mm=5\nFont_color_r=300\nFont_color_g=-1\n"));
    s.push_back(QByteArray("major_minor_version=1002\nImprimirImagen=\n"));
    // Numbers far beyond a sheet and a window, in whole millimetres and in tenths.
    for (const char* version : {"102", "1002"})
        s.push_back(QByteArray("major_minor_version=") + version +
                    "\n[Impresora]\npapermmx=1e12\npapermmy=-1e300\n[Imagen]\n"
                    "img_Left=2147483647\nimg_Width=-2147483648\n[Etiqueta_0]\nType=0\nTexto=A\n"
                    "X_mm=1e12\nY_mm=-1.7e308\nWidth=2147483647\n[Etiqueta_1]\nType=3\n"
                    "vDataSize=0\nX_mm=1e300\nY_mm=-1e12\nWidth=2147483647\nHeight=-2147483648\n"
                    "imagenEnBlanco=0\n");
    // Texts that share keys with a project.
    s.push_back(QByteArray("[General]\r\nWidth=800\r\nHeight=600\r\nPath=/home/ana\r\n"));
    s.push_back(QByteArray("[Desktop Entry]\nType=Application\nPath=/opt\nTexto=hola\n"));
    return s;
}

// ---------------------------------------------------------------------------
// Mutations

const char* const kDiccionario[] = {
    "Type=",
    "Type=0",
    "Type=1",
    "Type=2",
    "Type=3",
    "Type=4",
    "Type=5",
    "Type=6",
    "Texto=",
    "vDataSize=",
    "vDataSize=3",
    "vDataItem=",
    "[Etiqueta_",
    "[Etiqueta_0]",
    "X_mm=",
    "Y_mm=",
    "Width=",
    "Height=",
    "imagenEnBlanco=",
    "Desde=",
    "Hasta=",
    "Incremento=",
    "Digitos=",
    "CompletarCon=",
    "TextoPrevio=",
    "TextoSig=",
    "Font_name=",
    "Font_size=",
    "Font_style=",
    "Font_color_r=",
    "Font_color_g=",
    "Font_color_b=",
    "Inclinacion=",
    "Aligment=",
    "Alignment=",
    "Numeracion=",
    "major_minor_version=",
    "[Impresora]",
    "[Imagen]",
    "PrinterName=",
    "n_pliegos=",
    "papermmx=",
    "Path=",
    "ImprimirImagen=",
    "borde_left=",
    "ajuste_predeterminado=",
    "2147483647",
    "2147483648",
    "-2147483649",
    "18446744073709551616",
    "1e999",
    "-1",
    "\r\n",
    "\r",
    "\n",
    "\xEF\xBB\xBF",
    "\xFF\xFE",
    "\xFE\xFF",
    "fsBold|",
    "nan",
    " ",
    "=",
};

class Mutador {
public:
    explicit Mutador(std::uint64_t semilla) : azar(semilla) {}

    QByteArray Muta(QByteArray b, const std::vector<QByteArray>& otros) {
        const int cuantas = 1 + int(Hasta(4));
        for (int k = 0; k < cuantas; ++k)
            Una(b, otros);
        if (std::size_t(b.size()) > kTamanoMaximo)
            b.truncate(qsizetype(kTamanoMaximo));
        return b;
    }

    std::size_t Hasta(std::size_t n) { return n == 0 ? 0 : std::size_t(azar() % n); }

private:
    qsizetype Lugar(const QByteArray& b) { return qsizetype(Hasta(std::size_t(b.size()) + 1)); }

    // The start of a random line.
    qsizetype InicioDeLinea(const QByteArray& b) {
        const qsizetype p = Lugar(b);
        const qsizetype nl = b.lastIndexOf('\n', p - 1);
        return nl < 0 ? 0 : nl + 1;
    }
    qsizetype FinDeLinea(const QByteArray& b, qsizetype desde) {
        const qsizetype nl = b.indexOf('\n', desde);
        return nl < 0 ? b.size() : nl + 1;
    }

    void Una(QByteArray& b, const std::vector<QByteArray>& otros) {
        switch (Hasta(10)) {
        case 0: // flip a bit
            if (!b.isEmpty()) {
                const qsizetype p = qsizetype(Hasta(std::size_t(b.size())));
                b[p] = char(b[p] ^ (1 << Hasta(8)));
            }
            break;
        case 1: // a random byte
            b.insert(Lugar(b), char(Hasta(256)));
            break;
        case 2: // delete a few bytes
            if (!b.isEmpty())
                b.remove(qsizetype(Hasta(std::size_t(b.size()))), qsizetype(1 + Hasta(8)));
            break;
        case 3: // a dictionary word
            b.insert(Lugar(b), kDiccionario[Hasta(std::size(kDiccionario))]);
            break;
        case 4: { // a line repeated
            const qsizetype i = InicioDeLinea(b);
            const QByteArray linea = b.mid(i, FinDeLinea(b, i) - i);
            b.insert(InicioDeLinea(b), linea.repeated(qsizetype(1 + Hasta(3))));
            break;
        }
        case 5: { // a line removed
            const qsizetype i = InicioDeLinea(b);
            b.remove(i, FinDeLinea(b, i) - i);
            break;
        }
        case 6: { // the value of a line replaced by a dictionary word
            const qsizetype i = InicioDeLinea(b);
            const qsizetype igual = b.indexOf('=', i);
            const qsizetype fin = FinDeLinea(b, i);
            if (igual >= 0 && igual < fin) {
                const qsizetype final = (fin > igual + 1 && b[fin - 1] == '\n') ? fin - 1 : fin;
                b.replace(igual + 1, final - igual - 1,
                          kDiccionario[Hasta(std::size(kDiccionario))]);
            }
            break;
        }
        case 7: // cut the end
            b.truncate(Lugar(b));
            break;
        case 8: { // splice a part of another input
            const QByteArray& otro = otros[Hasta(otros.size())];
            const qsizetype desde = Lugar(otro);
            b.insert(Lugar(b), otro.mid(desde, qsizetype(Hasta(512))));
            break;
        }
        default: { // two lines swapped
            const qsizetype i = InicioDeLinea(b);
            const qsizetype fi = FinDeLinea(b, i);
            const QByteArray a = b.mid(i, fi - i);
            b.remove(i, fi - i);
            b.insert(InicioDeLinea(b), a);
            break;
        }
        }
    }

    std::mt19937_64 azar;
};

void Ejecuta(const QByteArray& entrada, long limiteMs, std::chrono::nanoseconds& peor) {
    entradaActual = entrada.constData();
    tamanoActual = std::size_t(entrada.size());
    ::alarm(unsigned(std::max(1L, (limiteMs + 999) / 1000)));
    const auto t0 = std::chrono::steady_clock::now();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(entrada.constData()),
                           std::size_t(entrada.size()));
    const auto t = std::chrono::steady_clock::now() - t0;
    ::alarm(0);
    peor = std::max(peor, std::chrono::duration_cast<std::chrono::nanoseconds>(t));
    if (t > std::chrono::milliseconds(limiteMs))
        AlColgarse(0);
}

} // namespace

int main(int argc, char** argv) {
    long iteraciones = 20000;
    std::uint64_t semilla = 20240611;
    long limiteMs = 2000;
    long memoriaMb = 64;
    QString carpetaSemillas;
    std::vector<QByteArray> corpus = Semillas();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto siguiente = [&]() -> const char* { return i + 1 < argc ? argv[++i] : "0"; };
        if (a == "--iteraciones")
            iteraciones = std::atol(siguiente());
        else if (a == "--semilla")
            semilla = std::strtoull(siguiente(), nullptr, 10);
        else if (a == "--limite-ms")
            limiteMs = std::atol(siguiente());
        else if (a == "--memoria-mb")
            memoriaMb = std::atol(siguiente());
        else if (a == "--semillas-en")
            carpetaSemillas = QString::fromLocal8Bit(siguiente());
        else {
            QFile f(QString::fromLocal8Bit(argv[i]));
            if (f.open(QIODevice::ReadOnly))
                corpus.push_back(f.readAll().left(qsizetype(kTamanoMaximo)));
        }
    }
    if (!carpetaSemillas.isEmpty()) {
        QDir().mkpath(carpetaSemillas);
        for (std::size_t i = 0; i < corpus.size(); ++i) {
            QFile f(QDir(carpetaSemillas).filePath(QStringLiteral("semilla-%1.fmc").arg(i)));
            if (f.open(QIODevice::WriteOnly))
                f.write(corpus[i]);
        }
    }

    for (int senal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(senal, AlFallar);
    std::signal(SIGALRM, AlColgarse);

    std::chrono::nanoseconds peor{0};
    for (const QByteArray& s : corpus)
        Ejecuta(s, limiteMs, peor);

    Mutador mutador(semilla);
    const std::size_t semillas = corpus.size();
    long memoriaInicial = 0;
    long sinError = 0;
    for (long n = 0; n < iteraciones; ++n) {
        if (n == iteraciones / 10) {
            malloc_trim(0);
            memoriaInicial = MemoriaKb();
        }
        const QByteArray& base = corpus[mutador.Hasta(corpus.size())];
        const QByteArray entrada = mutador.Muta(base, corpus);
        Ejecuta(entrada, limiteMs, peor);
        // Inputs that read whole are kept to mutate further (a bounded pool).
        if (!LeeDescripcion(entrada).error) {
            ++sinError;
            if (corpus.size() < semillas + 256)
                corpus.push_back(entrada);
            else
                corpus[semillas + mutador.Hasta(256)] = entrada;
        }
    }
    malloc_trim(0);
    const long crecimientoKb = MemoriaKb() - memoriaInicial;
    std::printf("fuzz_proyecto: %ld inputs (%ld read whole), slowest %.1f ms, memory growth %ld "
                "KiB\n",
                iteraciones, sinError, double(peor.count()) / 1e6, crecimientoKb);
    if (crecimientoKb > memoriaMb * 1024) {
        std::printf("fuzz_proyecto: memory grew by more than %ld MiB\n", memoriaMb);
        return 2;
    }
    return 0;
}
