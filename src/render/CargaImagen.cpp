#include "render/CargaImagen.h"

#include "app/Main.h"
#include "platform/Descriptor.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "render/DecodificadorExterno.h"
#include "render/Lee16Bits.h"
#include "render/LimiteImagen.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPointer>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kMetarchivoInvalido = "Metafile is not valid";
constexpr const char* kSinRecursos = "Out of system resources";

// The extension of the path's file name with its point ("" when it has none).
QString Extension(const QString& ruta) {
    const QString nombre = QFileInfo(ruta).fileName();
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    return punto < 0 ? QString() : nombre.mid(punto);
}

// A file that exists (links followed); folders and special files do not count,
// so a pipe never blocks the reading. Nothing is opened to find out.
bool ExisteArchivo(const QString& ruta) {
    return QFileInfo(ruta).isFile();
}

QString Enorme(QSize tam) {
    return MotivoImagenEnorme(tam.width(), tam.height());
}

QString NoExiste(const QString& ruta) {
    return QStringLiteral("!FileExists(") + ruta + QLatin1Char(')');
}

using plataforma::Descriptor;

// The busy state while a picture is decoded: busy cursor and ruler timer
// stopped (CursorOcupado), the side panel's tabs disabled. Leaving it gives
// the tabs back the state they had on entry.
class EstadoOcupado {
public:
    EstadoOcupado() {
        if (FFolimatic && FFolimatic->PageControl1) {
            pestanas = FFolimatic->PageControl1;
            // The tabs' own setting, not the one inherited from the window.
            habilitadas = !pestanas->testAttribute(Qt::WA_ForceDisabled);
            pestanas->setEnabled(false);
        }
    }
    ~EstadoOcupado() {
        if (pestanas)
            pestanas->setEnabled(habilitadas);
    }
    EstadoOcupado(const EstadoOcupado&) = delete;
    EstadoOcupado& operator=(const EstadoOcupado&) = delete;

private:
    CursorOcupado cursor; // first in, last out
    QPointer<QTabWidget> pestanas;
    bool habilitadas = true;
};

// A picture to be made no larger than it is printed: `maximo` gives, for the
// picture's own size, the most pixels it needs; `propio` receives the
// picture's own size and `hecha` whether the decoder has already reduced it.
struct Reduccion {
    const std::function<QSize(QSize)>& maximo;
    QSize propio;
    bool hecha = false;
};

// The size `maximo` gives for a picture of `propio`, never larger than it on
// either side; `propio` itself when no reduction is needed.
QSize Reducido(const Reduccion& r, QSize propio) {
    const QSize m = r.maximo(propio);
    if (m.isEmpty())
        return propio;
    return propio.boundedTo(m);
}

// Reads a picture with Qt's decoders from the regular file `ruta`. `formato`
// fixes the decoder; an empty one lets the file's contents decide. A picture
// larger than the bound on a picture's memory is refused from the size its
// file declares, before its pixels are read.
bool LeeConLector(const QString& ruta, const QByteArray& formato, QImage& destino, QString& error,
                  Reduccion* reduccion = nullptr) {
    Descriptor fd(AbreArchivoRegular(ruta));
    if (fd.get() < 0) {
        const int causa = errno;
        error = causa == ENOENT || causa == EINVAL ? NoExiste(ruta) : qt_error_string(causa);
        return false;
    }
    QFile archivo;
    if (!archivo.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = archivo.errorString();
        return false;
    }
    fd.suelta();
    std::optional<QImageReader> lector(std::in_place, &archivo, formato);
    auto prepara = [&] {
        if (!formato.isEmpty())
            lector->setAutoDetectImageFormat(false);
        lector->setAutoTransform(false);
        lector->setAllocationLimit(kMegasMaximosImagen);
    };
    prepara();
    const QSize declarado = lector->size();
    if (declarado.isValid() && !declarado.isEmpty() && !ImagenAdmisible(declarado)) {
        error = Enorme(declarado);
        return false;
    }
    QImage img;
    bool leida = false;
    // Qt would hold a picture of 16 bits a sample at 16 bits, twice what it
    // takes at 8: it is decoded straight to 8 bits instead. Every TIFF is
    // looked at, since Qt reads some of its 16-bit kinds (grey with alpha,
    // 0 for white) through libtiff's 8-bit pictures, which drop their alpha
    // and cut their samples instead of rounding them.
    const QByteArray tipo = lector->format();
    if (Es16Bits(lector->imageFormat()) || tipo == "tiff" || tipo == "tif") {
        switch (Lee16Bits(archivo, tipo, img, error)) {
        case Lectura16::Leida:
            leida = true;
            break;
        case Lectura16::Fallida:
            return false;
        case Lectura16::Ajena:
            // Read by Qt after all, from the start of the file.
            if (!archivo.seek(0)) {
                error = archivo.errorString();
                return false;
            }
            lector.emplace(&archivo, formato);
            prepara();
            break;
        }
    }
    // Reduced while decoding: JPEG decodes straight at a fraction of its
    // size; the reader scales the others smoothly.
    const bool gris = leida ? img.format() == QImage::Format_Grayscale8
                            : lector->imageFormat() == QImage::Format_Grayscale8;
    if (reduccion && declarado.isValid() && !declarado.isEmpty()) {
        const QSize tam = Reducido(*reduccion, declarado);
        if (tam != declarado) {
            if (leida)
                img = img.scaled(tam, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            else
                lector->setScaledSize(tam);
        }
        reduccion->propio = declarado;
        reduccion->hecha = true;
    }
    if (!leida && !lector->read(&img)) {
        error = lector->errorString();
        return false;
    }
    // A grey picture stays grey (a scale may have made it colour).
    if (gris && img.format() != QImage::Format_Grayscale8)
        img.convertTo(QImage::Format_Grayscale8);
    if (!ImagenAdmisible(img.size())) {
        error = Enorme(img.size());
        return false;
    }
    destino = std::move(img);
    return true;
}

ResultadoCarga CargaConLector(const QString& ruta, const QByteArray& formato, QImage& bitmap,
                              Reduccion* reduccion = nullptr) {
    try {
        QString error;
        if (!LeeConLector(ruta, formato, bitmap, error, reduccion))
            return {false, std::move(error)};
        return {true, QString()};
    } catch (const std::exception& e) {
        return {false, QString::fromLocal8Bit(e.what())};
    }
}

// Metafiles are drawn by the decoder process, at their own size on white.
ResultadoCarga CargaMetarchivo(const QString& ruta, QImage& bitmap, bool emf) {
    Descriptor fd(AbreArchivoRegular(ruta));
    if (fd.get() < 0) {
        const int causa = errno;
        QString error =
            causa == ENOENT || causa == EINVAL ? NoExiste(ruta) : qt_error_string(causa);
        return {false, std::move(error)};
    }
    QImage img;
    const decodificador::ResultadoExterno r = decodificador::Decodifica(
        fd.get(), emf ? decodificador::Formato::Emf : decodificador::Formato::Wmf, 0, img);
    switch (r.desenlace) {
    case decodificador::Desenlace::SinDecodificador:
        return {false, QString(QStringLiteral("Cannot run the picture decoder ") +
                               decodificador::RutaDecodificador())};
    case decodificador::Desenlace::Interrumpido:
        return {false, QString::fromLatin1(kMetarchivoInvalido)};
    case decodificador::Desenlace::Respondido:
        break;
    }
    switch (r.estado) {
    case decodificador::Estado::Correcto:
        bitmap = std::move(img);
        return {true, QString()};
    case decodificador::Estado::MetarchivoEnorme:
        // Putting the picture into the bitmap fails: that passes to the caller.
        throw EOutOfResources(r.tamanoPedido.isEmpty() ? QString::fromLatin1(kSinRecursos)
                                                       : Enorme(r.tamanoPedido));
    default:
        return {false, QString::fromLatin1(kMetarchivoInvalido)};
    }
}

void MuestraMensajePdf(const char* texto) {
    plataforma::dialogos().CajaMensaje(nullptr, QString::fromUtf8(texto), QString(),
                                       plataforma::Botones::OK, plataforma::Icono::Ninguno);
}

} // namespace

QString MotivoImagenEnorme(qint64 ancho, qint64 alto) {
    const double bytes = double(std::max<qint64>(ancho, 0)) * double(std::max<qint64>(alto, 0)) * 4;
    const QLocale c = QLocale::c();
    return QStringLiteral("The picture is %1 × %2 pixels (%3 in memory); a picture may take at "
                          "most %4.")
        .arg(ancho)
        .arg(alto)
        .arg(c.formattedDataSize(qint64(std::min(bytes, 9.0e18)), 1))
        .arg(c.formattedDataSize(kBytesMaximosImagen, 0));
}

bool EsFormatoImagen(const QString& extension) {
    static const std::array<QString, 11> formatos{
        QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
        QStringLiteral(".bmp"), QStringLiteral(".tif"), QStringLiteral(".tiff"),
        QStringLiteral(".wmf"), QStringLiteral(".emf"), QStringLiteral(".gif"),
        QStringLiteral(".pdf"), QStringLiteral(".xps")};
    const QString minusculas = extension.toLower();
    return std::find(formatos.begin(), formatos.end(), minusculas) != formatos.end();
}

ResultadoCarga CargaPNG(const QString& ruta, QImage& bitmap) {
    if (ruta.isEmpty())
        return {false, QStringLiteral("No fileName")};
    if (!ExisteArchivo(ruta))
        return {false, NoExiste(ruta)};
    return CargaConLector(ruta, "png", bitmap);
}

int AbreArchivoRegular(const QString& ruta) {
    const QByteArray nombre = QFile::encodeName(ruta);
    if (nombre.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    // A path descriptor opens nothing: the kind of file is known before any
    // open, and the file opened below is the one that was looked at.
    const int camino = ::open(nombre.constData(), O_PATH | O_CLOEXEC);
    if (camino < 0)
        return -1;
    struct stat st {};
    if (::fstat(camino, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(camino);
        errno = EINVAL;
        return -1;
    }
    char enlace[48];
    std::snprintf(enlace, sizeof enlace, "/proc/self/fd/%d", camino);
    int fd = ::open(enlace, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    int causa = errno;
    if (fd < 0 && causa == ENOENT) {
        // Without /proc: open the path itself without waiting, and make sure
        // it is still the file that was looked at.
        fd = ::open(nombre.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        causa = errno;
        struct stat abierto {};
        if (fd >= 0 && (::fstat(fd, &abierto) != 0 || !S_ISREG(abierto.st_mode) ||
                        abierto.st_dev != st.st_dev || abierto.st_ino != st.st_ino)) {
            ::close(fd);
            fd = -1;
            causa = EINVAL;
        }
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    ::close(camino);
    errno = causa;
    return fd;
}

bool CargaPaginaPdf(QImage& bitmap, const QString& ruta, int calidad) {
    Descriptor fd(AbreArchivoRegular(ruta));
    if (fd.get() < 0) {
        MuestraMensajePdf("Error: No se pudo abrir el PDF");
        return false;
    }
    // The page is rendered by the decoder process (Qt PDF, which carries its
    // own PDFium); the program only receives the pixels.
    QImage pagina;
    const decodificador::ResultadoExterno r = decodificador::Decodifica(
        fd.get(), decodificador::Formato::Pdf,
        calidad == kCalidadImpresion ? kCalidadImpresion : kCalidadPantalla, pagina);
    const char* mensaje = nullptr;
    switch (r.desenlace) {
    case decodificador::Desenlace::SinDecodificador:
        // Like a missing PDFium library.
        mensaje = "Error: No se pudo cargar PDFium.dll";
        break;
    case decodificador::Desenlace::Interrumpido:
        // It crashed, hung or ran out of memory on this file.
        mensaje = "Excepción durante procesamiento";
        break;
    case decodificador::Desenlace::Respondido:
        switch (r.estado) {
        case decodificador::Estado::Correcto:
            break;
        case decodificador::Estado::PdfNoCarga:
            mensaje = "Error cargando PDF";
            break;
        case decodificador::Estado::PdfSinPagina:
            mensaje = "Error cargando página";
            break;
        case decodificador::Estado::PdfSinBitmap:
            mensaje = "Error creando bitmap";
            break;
        default:
            mensaje = "Excepción durante procesamiento";
            break;
        }
        break;
    }
    if (mensaje) {
        MuestraMensajePdf(mensaje);
        return false;
    }
    bitmap = std::move(pagina);
    return true;
}

namespace {

ResultadoCarga Carga(const QString& ruta, QImage& bitmap, int calidad, Reduccion* reduccion) {
    if (ruta.isEmpty())
        return {false, QStringLiteral("No filename")};
    if (!ExisteArchivo(ruta))
        return {false, NoExiste(ruta)};
    const QString ext = Extension(ruta).toLower();
    if (!EsFormatoImagen(ext))
        return {false, QStringLiteral("Image type not supported")};

    EstadoOcupado ocupado;
    if (ext == QLatin1String(".gif"))
        return CargaConLector(ruta, "gif", bitmap, reduccion);
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        return CargaConLector(ruta, "jpeg", bitmap, reduccion);
    if (ext == QLatin1String(".png"))
        return CargaConLector(ruta, "png", bitmap, reduccion);
    // Bitmaps and TIFF: the decoder follows the file's contents.
    if (ext == QLatin1String(".bmp"))
        return CargaConLector(ruta, QByteArray(), bitmap, reduccion);
    if (ext == QLatin1String(".tif") || ext == QLatin1String(".tiff")) {
        QString error;
        if (!LeeConLector(ruta, QByteArray(), bitmap, error, reduccion))
            throw Exception(error); // TIFF errors reach the caller
        return {true, QString()};
    }
    if (ext == QLatin1String(".wmf"))
        return CargaMetarchivo(ruta, bitmap, false);
    if (ext == QLatin1String(".emf"))
        return CargaMetarchivo(ruta, bitmap, true);
    if (ext == QLatin1String(".pdf"))
        return {CargaPaginaPdf(bitmap, ruta, calidad), QString()};
    throw ImageFormatException("Unsupported image file format.");
}

} // namespace

ResultadoCarga CargaImagen(const QString& ruta, QImage& bitmap, int calidad) {
    return Carga(ruta, bitmap, calidad, nullptr);
}

ResultadoCarga CargaImagenReducida(const QString& ruta, QImage& bitmap, int calidad,
                                   const std::function<QSize(QSize)>& maximo, QSize& propio) {
    Reduccion reduccion{maximo, QSize(), false};
    QImage img;
    ResultadoCarga r = Carga(ruta, img, calidad, &reduccion);
    if (!r.ok)
        return r;
    if (!reduccion.hecha) {
        // Decoded whole (a PDF page, a metafile): scaled smoothly now.
        reduccion.propio = img.size();
        const QSize tam = img.isNull() ? QSize() : Reducido(reduccion, img.size());
        if (tam != img.size()) {
            const bool gris = img.format() == QImage::Format_Grayscale8;
            img = img.scaled(tam, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (gris && img.format() != QImage::Format_Grayscale8)
                img.convertTo(QImage::Format_Grayscale8);
        }
    }
    propio = reduccion.propio;
    bitmap = std::move(img);
    return r;
}
