#include "Objetivo.h"

#include "app/Aplicacion.h"
#include "platform/Excepciones.h"
#include "render/CargaImagen.h"
#include "render/DecodificadorExterno.h"
#include "support/DialogosGuionados.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fuzz_imagen {
namespace {

constexpr std::array<const char*, 10> kExtensiones{".pdf", ".wmf", ".emf", ".png",  ".jpg",
                                                   ".bmp", ".tif", ".gif", ".jpeg", ".tiff"};

// The decoders' warnings about broken files are not wanted here.
void Silencio(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Entorno {
    std::unique_ptr<Aplicacion> app;
    std::unique_ptr<DialogosInstalados> dialogos;
    std::unique_ptr<QTemporaryDir> carpeta;
};

// Never destroyed: the application and the dialogs outlive every input, and
// tearing them down at exit would race the program's own statics.
Entorno& Unico() {
    static Entorno* e = new Entorno;
    return *e;
}

} // namespace

void Inicia(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Silencio);
    Entorno& e = Unico();
    e.app = std::make_unique<Aplicacion>(argc, argv);
    e.dialogos = std::make_unique<DialogosInstalados>();
    e.carpeta = std::make_unique<QTemporaryDir>(
        QDir::temp().filePath(QStringLiteral("folimatic-fuzz-imagen-XXXXXX")));
    // Kept after a crash, so that the input can be loaded again; removed
    // when the run ends normally.
    e.carpeta->setAutoRemove(false);
    std::atexit([] { QDir(Unico().carpeta->path()).removeRecursively(); });
    decodificador::FijaRutaDecodificador(QStringLiteral(FOLIMATIC_BIN_DIR "/folimatic-decode"));
    // A hanging file costs two seconds, not ten.
    decodificador::FijaLimiteTiempo(std::chrono::milliseconds(2000));
}

QString RutaEntrada() {
    return QDir(Unico().carpeta->path()).filePath(QStringLiteral("entrada"));
}

QByteArray Entrada(const char* extension, const QByteArray& archivo) {
    char primero = 0;
    for (std::size_t i = 0; i < kExtensiones.size(); ++i)
        if (std::strcmp(kExtensiones[i], extension) == 0)
            primero = char(i);
    return QByteArray(1, primero) + archivo;
}

void Carga(const std::uint8_t* datos, std::size_t largo) {
    if (largo == 0)
        return;
    const QString ruta =
        RutaEntrada() + QString::fromLatin1(kExtensiones[datos[0] % kExtensiones.size()]);
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.write(reinterpret_cast<const char*>(datos + 1), qint64(largo - 1));
    }
    QImage bitmap;
    try {
        CargaImagen(ruta, bitmap, datos[0] & 0x80 ? kCalidadImpresion : kCalidadPantalla);
    } catch (const ImageFormatException&) {
    } catch (const Exception&) {
        // TIFF errors and bitmaps that cannot be made pass to the caller.
    }
    Unico().dialogos->guion().mostrados.clear();
    QFile::remove(ruta);
}

} // namespace fuzz_imagen
