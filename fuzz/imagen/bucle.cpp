// A plain fuzz runner over the picture loader, for builds without libFuzzer:
// the sample files (good ones of every format and the known bad ones) are
// mutated at random and loaded, for a given time. The run fails when the
// process crashes, or when one input takes far longer than the decoder's time
// limit (a hang of the program's own process).
//
//   fuzz_imagen_bucle [--segundos N] [--semilla N]   mutate and load for N seconds
//   fuzz_imagen_bucle --semillas CARPETA             write the seed inputs (for libFuzzer)
//   fuzz_imagen_bucle ENTRADA...                     load the given inputs once
#include "Objetivo.h"
#include "support/MuestrasImagen.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Reloj = std::chrono::steady_clock;
using Entrada = std::vector<std::uint8_t>;

constexpr std::size_t kLargoMaximo = 64 * 1024;
// One input may take the decoder's time limit (2 s) and a restart; far more
// than that is a hang of this process.
constexpr auto kColgado = std::chrono::seconds(20);

Entrada DeBytes(const QByteArray& b) {
    return Entrada(b.begin(), b.end());
}

std::vector<Entrada> Semillas() {
    std::vector<Entrada> semillas;
    for (const auto& m : muestras::Todas())
        semillas.push_back(DeBytes(fuzz_imagen::Entrada(m.extension, m.datos)));
    // The plain PDF and the metafiles also through the print-quality path.
    semillas.push_back(DeBytes(fuzz_imagen::Entrada(".pdf", muestras::Pdf({300, 300}))));
    semillas.back()[0] |= 0x80;
    // Bitmaps and TIFF are decoded by their contents: every format Qt can
    // write (ICO, PPM, XPM, WebP, ...) and an SVG reach the decoders that way.
    for (const QByteArray& formato : QImageWriter::supportedImageFormats()) {
        QImage img(12, 9, QImage::Format_ARGB32);
        img.fill(QColor(10, 200, 30, 128));
        QByteArray datos;
        QBuffer buffer(&datos);
        buffer.open(QIODevice::WriteOnly);
        if (QImageWriter(&buffer, formato).write(img))
            semillas.push_back(DeBytes(fuzz_imagen::Entrada(".bmp", datos)));
    }
    semillas.push_back(DeBytes(fuzz_imagen::Entrada(
        ".bmp", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                "<rect width=\"10\" height=\"10\" fill=\"red\"/><text y=\"9\">A</text></svg>")));
    return semillas;
}

class Mutador {
public:
    explicit Mutador(std::uint64_t semilla) : azar_(semilla) {}

    std::size_t Hasta(std::size_t n) { return n ? std::size_t(azar_() % n) : 0; }

    void Muta(Entrada& e, const std::vector<Entrada>& otras) {
        const int veces = 1 + int(Hasta(6));
        for (int i = 0; i < veces; ++i)
            UnaVez(e, otras);
        if (e.empty())
            e.push_back(0);
        if (e.size() > kLargoMaximo)
            e.resize(kLargoMaximo);
    }

private:
    void UnaVez(Entrada& e, const std::vector<Entrada>& otras) {
        static constexpr std::array<std::uint8_t, 6> kBytes{0, 1, 0x7F, 0x80, 0xFF, '-'};
        static constexpr std::array<std::uint32_t, 11> kEnteros{
            0, 1, 0xFFFF, 0x7FFF, 0x8000, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 60000, 65535, 13};
        // The extension byte changes only now and then.
        const std::size_t desde = e.size() > 1 && Hasta(20) != 0 ? 1 : 0;
        const std::size_t n = e.size() - desde;
        const std::size_t p = desde + Hasta(n);
        switch (Hasta(10)) {
        case 0:
            if (n)
                e[p] ^= std::uint8_t(1u << Hasta(8));
            break;
        case 1:
            if (n)
                e[p] = std::uint8_t(azar_());
            break;
        case 2:
            if (n)
                e[p] = kBytes[Hasta(kBytes.size())];
            break;
        case 3: {
            const std::uint32_t v = kEnteros[Hasta(kEnteros.size())];
            const std::size_t ancho = Hasta(2) ? 4 : 2;
            const bool grande = Hasta(2);
            for (std::size_t k = 0; k < ancho && p + k < e.size(); ++k) {
                const std::size_t desplazamiento = grande ? (ancho - 1 - k) : k;
                e[p + k] = std::uint8_t(v >> (8 * desplazamiento));
            }
            break;
        }
        case 4: {
            Entrada nuevos(1 + Hasta(16));
            for (auto& b : nuevos)
                b = std::uint8_t(azar_());
            e.insert(e.begin() + std::ptrdiff_t(std::min(p, e.size())), nuevos.begin(),
                     nuevos.end());
            break;
        }
        case 5:
            if (n) {
                const std::size_t largo = std::min<std::size_t>(1 + Hasta(32), e.size() - p);
                e.erase(e.begin() + std::ptrdiff_t(p), e.begin() + std::ptrdiff_t(p + largo));
            }
            break;
        case 6:
            if (n) {
                const std::size_t largo = std::min<std::size_t>(1 + Hasta(64), e.size() - p);
                const Entrada trozo(e.begin() + std::ptrdiff_t(p),
                                    e.begin() + std::ptrdiff_t(p + largo));
                e.insert(e.begin() + std::ptrdiff_t(desde + Hasta(n)), trozo.begin(), trozo.end());
            }
            break;
        case 7: {
            // The tail of another sample.
            const Entrada& otra = otras[Hasta(otras.size())];
            if (otra.size() > 1) {
                const std::size_t q = 1 + Hasta(otra.size() - 1);
                e.resize(std::min(p, e.size()));
                e.insert(e.end(), otra.begin() + std::ptrdiff_t(q), otra.end());
            }
            break;
        }
        case 8: {
            // A number written in text (PDF offsets, counts and boxes).
            std::size_t q = p;
            while (q < e.size() && !(e[q] >= '0' && e[q] <= '9'))
                ++q;
            std::size_t fin = q;
            while (fin < e.size() && e[fin] >= '0' && e[fin] <= '9')
                ++fin;
            if (q < e.size()) {
                static constexpr std::array<const char*, 7> kNumeros{
                    "0", "-1", "-10", "4294967296", "99999999999", "2147483647", "1e308"};
                const std::string nuevo = Hasta(2) ? kNumeros[Hasta(kNumeros.size())]
                                                   : std::to_string(std::int64_t(azar_()));
                e.erase(e.begin() + std::ptrdiff_t(q), e.begin() + std::ptrdiff_t(fin));
                e.insert(e.begin() + std::ptrdiff_t(q), nuevo.begin(), nuevo.end());
            }
            break;
        }
        default:
            if (n > 1)
                e.resize(desde + Hasta(n));
            break;
        }
    }

    std::mt19937_64 azar_;
};

bool EscribeArchivo(const QString& ruta, const Entrada& e) {
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(reinterpret_cast<const char*>(e.data()), qint64(e.size())) == qint64(e.size());
}

} // namespace

int main(int argc, char** argv) {
    fuzz_imagen::Inicia(argc, argv);
    // The decoding libraries write their complaints about broken files to
    // the standard error; the runner's own messages go to the original one.
    std::FILE* avisos = stderr;
    const int original = ::dup(2);
    const int nulo = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (original >= 0 && nulo >= 0) {
        ::dup2(nulo, 2);
        if (std::FILE* f = ::fdopen(original, "w"))
            avisos = f;
    }

    int segundos = 30;
    std::uint64_t semilla = std::uint64_t(Reloj::now().time_since_epoch().count());
    QString carpetaSemillas;
    std::vector<QString> entradas;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--segundos" && i + 1 < argc)
            segundos = std::atoi(argv[++i]);
        else if (a == "--semilla" && i + 1 < argc)
            semilla = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--semillas" && i + 1 < argc)
            carpetaSemillas = QString::fromLocal8Bit(argv[++i]);
        else
            entradas.push_back(QString::fromLocal8Bit(argv[i]));
    }

    const std::vector<Entrada> semillas = Semillas();
    if (!carpetaSemillas.isEmpty()) {
        QDir().mkpath(carpetaSemillas);
        for (std::size_t i = 0; i < semillas.size(); ++i)
            if (!EscribeArchivo(QDir(carpetaSemillas).filePath(QStringLiteral("semilla-%1").arg(i)),
                                semillas[i]))
                return 1;
        return 0;
    }
    if (!entradas.empty()) {
        for (const QString& ruta : entradas) {
            QFile f(ruta);
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray datos = f.readAll();
            fuzz_imagen::Carga(reinterpret_cast<const std::uint8_t*>(datos.constData()),
                               std::size_t(datos.size()));
        }
        return 0;
    }

    // Every input is written here before it is loaded: after a crash or a
    // hang it is the one to load again.
    const QString actual = fuzz_imagen::RutaEntrada() + QStringLiteral("-actual");
    std::printf("fuzz_imagen: %d s, seed %llu, current input in %s\n", segundos,
                static_cast<unsigned long long>(semilla), qPrintable(actual));
    std::fflush(stdout);

    std::atomic<long long> comienzo{Reloj::now().time_since_epoch().count()};
    std::atomic<bool> terminado{false};
    std::thread vigia([&] {
        while (!terminado) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto desde = Reloj::time_point(Reloj::duration(comienzo.load()));
            if (!terminado && Reloj::now() - desde > kColgado) {
                std::fprintf(avisos, "fuzz_imagen: one input has taken more than %lld s: %s\n",
                             static_cast<long long>(kColgado.count()), qPrintable(actual));
                std::fflush(avisos);
                std::abort();
            }
        }
    });

    Mutador mutador(semilla);
    std::vector<Entrada> recientes;
    long long cargas = 0;
    const auto fin = Reloj::now() + std::chrono::seconds(segundos);
    // The samples themselves first, then their mutations.
    for (const Entrada& s : semillas) {
        EscribeArchivo(actual, s);
        comienzo = Reloj::now().time_since_epoch().count();
        fuzz_imagen::Carga(s.data(), s.size());
        ++cargas;
    }
    while (Reloj::now() < fin) {
        const bool deReciente = !recientes.empty() && mutador.Hasta(3) == 0;
        Entrada e = deReciente ? recientes[mutador.Hasta(recientes.size())]
                               : semillas[mutador.Hasta(semillas.size())];
        mutador.Muta(e, semillas);
        EscribeArchivo(actual, e);
        comienzo = Reloj::now().time_since_epoch().count();
        fuzz_imagen::Carga(e.data(), e.size());
        ++cargas;
        if (recientes.size() < 64)
            recientes.push_back(std::move(e));
        else
            recientes[mutador.Hasta(recientes.size())] = std::move(e);
    }
    terminado = true;
    vigia.join();
    std::printf("fuzz_imagen: %lld inputs loaded, no crash or hang\n", cargas);
    return 0;
}
