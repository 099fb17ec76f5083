#include "render/CargaImagen.h"

#include "app/Main.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPointer>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include <emf2svg.h>
// libwmf last: its headers define macros (U8, U16, ...) that clash with Qt's names.
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace {

// The largest bitmap the loaders make: 2 GiB of 32-bit pixels. A PDF page or a
// metafile that asks for more would only exhaust the memory.
constexpr qint64 kBytesMaximos = std::numeric_limits<int>::max();
// Metafile sizes are turned into pixels at the usual screen resolution.
constexpr int kPpiPantalla = 96;
constexpr const char* kMetarchivoInvalido = "Metafile is not valid";

bool TamanoAdmisible(double ancho, double alto) {
    return ancho >= 1 && alto >= 1 && ancho * alto * 4 <= double(kBytesMaximos);
}

// a × b / c rounded to the nearest whole number, halves away from zero; -1 when c is 0.
int MulDiv(qint64 a, qint64 b, qint64 c) {
    if (c == 0)
        return -1;
    const qint64 producto = a * b;
    const bool negativo = (producto < 0) != (c < 0);
    const qint64 q = (std::llabs(producto) + std::llabs(c) / 2) / std::llabs(c);
    return int(negativo ? -q : q);
}

// The extension of the path's file name with its point ("" when it has none).
QString Extension(const QString& ruta) {
    const QString nombre = QFileInfo(ruta).fileName();
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    return punto < 0 ? QString() : nombre.mid(punto);
}

// A file that exists (links followed); folders and special files do not count,
// so a pipe never blocks the reading.
bool ExisteArchivo(const QString& ruta) {
    return QFileInfo(ruta).isFile();
}

QString NoExiste(const QString& ruta) {
    return QStringLiteral("!FileExists(") + ruta + QLatin1Char(')');
}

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

// Reads a picture with Qt's decoders. `formato` fixes the decoder; an empty
// one lets the file's contents decide.
bool LeeConLector(const QString& ruta, const QByteArray& formato, QImage& destino, QString& error) {
    QImageReader lector(ruta, formato);
    if (!formato.isEmpty())
        lector.setAutoDetectImageFormat(false);
    lector.setAutoTransform(false);
    lector.setAllocationLimit(int(kBytesMaximos / (1024 * 1024)));
    QImage img;
    if (!lector.read(&img)) {
        error = lector.errorString();
        return false;
    }
    destino = std::move(img);
    return true;
}

ResultadoCarga CargaConLector(const QString& ruta, const QByteArray& formato, QImage& bitmap) {
    try {
        QString error;
        if (!LeeConLector(ruta, formato, bitmap, error))
            return {false, std::move(error)};
        return {true, QString()};
    } catch (const std::exception& e) {
        return {false, QString::fromLocal8Bit(e.what())};
    }
}

// ---------------------------------------------------------------------------
// Metafiles: turned into SVG (libwmf's SVG device, libemf2svg), then drawn
// onto white at the metafile's own size.

struct LiberaApiWmf {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};

int EscribeSvg(char* texto, void* contexto) {
    static_cast<QByteArray*>(contexto)->append(texto);
    return 0;
}

int ReiniciaSvg(void* contexto) {
    static_cast<QByteArray*>(contexto)->clear();
    return 0;
}

// A placeable metafile starts with this key, its frame and its units per inch.
constexpr quint32 kClaveWmfColocable = 0x9AC6CDD7u;

bool WmfASvg(QByteArray datos, QByteArray& svg, QSize& tam) {
    const auto* bytes = reinterpret_cast<const uchar*>(datos.constData());
    const bool colocable =
        datos.size() >= 22 && qFromLittleEndian<quint32>(bytes) == kClaveWmfColocable;
    int pulgada = 0;
    qint64 anchoUnidades = 0, altoUnidades = 0;
    if (colocable) {
        const qint16 izquierda = qFromLittleEndian<qint16>(bytes + 6);
        const qint16 arriba = qFromLittleEndian<qint16>(bytes + 8);
        const qint16 derecha = qFromLittleEndian<qint16>(bytes + 10);
        const qint16 abajo = qFromLittleEndian<qint16>(bytes + 12);
        pulgada = qFromLittleEndian<quint16>(bytes + 14);
        if (pulgada == 0)
            return false;
        anchoUnidades = qint64(derecha) - izquierda;
        altoUnidades = qint64(abajo) - arriba;
    }

    wmfAPI* crudo = nullptr;
    wmfAPI_Options opciones{};
    opciones.function = wmf_svg_function;
    // Its errors become our message; nothing goes to the console.
    const unsigned long banderas = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR;
    const wmf_error_t creado = wmf_api_create(&crudo, banderas, &opciones);
    std::unique_ptr<wmfAPI, LiberaApiWmf> api(crudo);
    if (creado != wmf_E_None || !api)
        return false;
    if (wmf_mem_open(api.get(), reinterpret_cast<unsigned char*>(datos.data()),
                     long(datos.size())) != wmf_E_None)
        return false;
    wmfD_Rect marco{};
    if (wmf_scan(api.get(), 0, &marco) != wmf_E_None)
        return false;

    if (colocable) {
        // The picture is the placeable frame, as the system draws it, not the
        // extent of what is drawn. libwmf's device units are points.
        tam = QSize(std::max(0, MulDiv(anchoUnidades, kPpiPantalla, pulgada)),
                    std::max(0, MulDiv(altoUnidades, kPpiPantalla, pulgada)));
        marco.TL.x = 0;
        marco.TL.y = 0;
        marco.BR.x = float(double(anchoUnidades) * 72.0 / pulgada);
        marco.BR.y = float(double(altoUnidades) * 72.0 / pulgada);
    } else {
        unsigned int ancho = 0, alto = 0;
        if (wmf_display_size(api.get(), &ancho, &alto, kPpiPantalla, kPpiPantalla) != wmf_E_None)
            return false;
        tam = QSize(int(std::min<unsigned>(ancho, INT32_MAX)),
                    int(std::min<unsigned>(alto, INT32_MAX)));
    }
    if (tam.isEmpty())
        return true; // a picture of no pixels: nothing to draw

    wmfStream salida{&svg, EscribeSvg, ReiniciaSvg};
    wmf_svg_t* dispositivo = WMF_SVG_GetData(api.get());
    dispositivo->out = &salida;
    static char descripcion[] = "Folimatic";
    dispositivo->Description = descripcion;
    dispositivo->bbox = marco;
    dispositivo->width = unsigned(tam.width());
    dispositivo->height = unsigned(tam.height());
    return wmf_play(api.get(), 0, &marco) == wmf_E_None && !svg.isEmpty();
}

constexpr quint32 kFirmaEmf = 0x464D4520u; // " EMF"

bool EmfASvg(QByteArray datos, QByteArray& svg, QSize& tam) {
    const auto* bytes = reinterpret_cast<const uchar*>(datos.constData());
    if (datos.size() < 88 || qFromLittleEndian<quint32>(bytes) != 1 ||
        qFromLittleEndian<quint32>(bytes + 40) != kFirmaEmf)
        return false;
    // The frame, in hundredths of a millimetre, gives the picture's size.
    const qint64 izquierda = qFromLittleEndian<qint32>(bytes + 24);
    const qint64 arriba = qFromLittleEndian<qint32>(bytes + 28);
    const qint64 derecha = qFromLittleEndian<qint32>(bytes + 32);
    const qint64 abajo = qFromLittleEndian<qint32>(bytes + 36);
    tam = QSize(std::max(0, MulDiv(derecha - izquierda, kPpiPantalla, 2540)),
                std::max(0, MulDiv(abajo - arriba, kPpiPantalla, 2540)));

    generatorOptions opciones{};
    static char sinPrefijo[] = "";
    opciones.nameSpace = sinPrefijo;
    opciones.svgDelimiter = true;
    opciones.emfplus = false; // the plain records, as the system plays them
    char* texto = nullptr;
    size_t largo = 0;
    const int correcto = emf2svg(datos.data(), size_t(datos.size()), &texto, &largo, &opciones);
    std::unique_ptr<char, decltype(&std::free)> liberar(texto, &std::free);
    if (!correcto || !texto || largo == 0)
        return false;
    svg = QByteArray(texto, qsizetype(largo));
    return true;
}

ResultadoCarga CargaMetarchivo(const QString& ruta, QImage& bitmap, bool emf) {
    QByteArray svg;
    QSize tam;
    try {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::ReadOnly))
            return {false, archivo.errorString()};
        const QByteArray datos = archivo.readAll();
        if (!(emf ? EmfASvg(datos, svg, tam) : WmfASvg(datos, svg, tam)))
            return {false, QString::fromLatin1(kMetarchivoInvalido)};
    } catch (const std::exception& e) {
        return {false, QString::fromLocal8Bit(e.what())};
    }

    // From here on the picture is put into the bitmap: failures pass to the caller.
    if (tam.isEmpty()) {
        bitmap = QImage();
        return {true, QString()};
    }
    QSvgRenderer dibujo(svg);
    if (!dibujo.isValid())
        return {false, QString::fromLatin1(kMetarchivoInvalido)};
    if (!TamanoAdmisible(tam.width(), tam.height()))
        throw EOutOfResources(QStringLiteral("Out of system resources"));
    QImage img(tam, QImage::Format_RGB32);
    if (img.isNull())
        throw EOutOfResources(QStringLiteral("Out of system resources"));
    img.fill(Qt::white);
    {
        QPainter pintor(&img);
        dibujo.render(&pintor, QRectF(0, 0, tam.width(), tam.height()));
    }
    bitmap = std::move(img);
    return {true, QString()};
}

// Lays a picture with alpha over opaque white, in place; the result is 32-bit
// RGB. False when the picture cannot be changed.
bool SobreBlanco(QImage& img) {
    const bool premultiplicada = img.format() == QImage::Format_ARGB32_Premultiplied;
    if (!premultiplicada && img.format() != QImage::Format_ARGB32)
        img.convertTo(QImage::Format_ARGB32);
    const int ancho = img.width();
    for (int y = 0; y < img.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
        if (!fila)
            return false;
        for (int x = 0; x < ancho; ++x) {
            const QRgb p = fila[x];
            const uint a = qAlpha(p);
            if (a == 255)
                continue;
            if (a == 0) {
                fila[x] = 0xFFFFFFFFu;
                continue;
            }
            const uint blanco = 255 - a;
            auto canal = [&](uint c) {
                return premultiplicada ? c + blanco : (c * a + 255 * blanco + 127) / 255;
            };
            fila[x] = qRgb(int(canal(qRed(p))), int(canal(qGreen(p))), int(canal(qBlue(p))));
        }
    }
    return img.reinterpretAsFormat(QImage::Format_RGB32);
}

void MuestraMensajePdf(const char* texto) {
    plataforma::dialogos().CajaMensaje(nullptr, QString::fromUtf8(texto), QString(),
                                       plataforma::Botones::OK, plataforma::Icono::Ninguno);
}

} // namespace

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

bool CargaPaginaPdf(QImage& bitmap, const QString& ruta, int calidad) {
    // Qt PDF carries its own PDFium, so there is no library to find and load.
    try {
        {
            QFile archivo(ruta);
            if (!archivo.open(QIODevice::ReadOnly)) {
                MuestraMensajePdf("Error: No se pudo abrir el PDF");
                return false;
            }
        }
        QPdfDocument documento;
        if (documento.load(ruta) != QPdfDocument::Error::None) {
            MuestraMensajePdf("Error cargando PDF");
            return false;
        }
        // Only the first page is ever read.
        const QSizeF puntos = documento.pageCount() > 0 ? documento.pagePointSize(0) : QSizeF();
        if (!puntos.isValid()) {
            MuestraMensajePdf("Error cargando página");
            return false;
        }
        const double ppp = calidad == kCalidadImpresion ? 600.0 : 220.0;
        const double ancho = std::ceil(puntos.width() * ppp / 72.0);
        const double alto = std::ceil(puntos.height() * ppp / 72.0);
        if (!TamanoAdmisible(ancho, alto)) {
            MuestraMensajePdf("Error creando bitmap");
            return false;
        }
        const QSize tam(static_cast<int>(ancho), static_cast<int>(alto));

        // Annotations and text for LCD screens, at both qualities.
        QPdfDocumentRenderOptions opciones;
        opciones.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations |
                                QPdfDocumentRenderOptions::RenderFlag::OptimizedForLcd);
        QImage pagina = documento.render(0, tam, opciones);
        if (pagina.size() != tam) {
            MuestraMensajePdf("Error creando bitmap");
            return false;
        }
        // The page comes on a transparent background: lay it on opaque white,
        // in place (a second bitmap of this size would cost as much again).
        if (!SobreBlanco(pagina)) {
            MuestraMensajePdf("Error creando bitmap");
            return false;
        }
        bitmap = std::move(pagina);
        return true;
    } catch (...) {
        MuestraMensajePdf("Excepción durante procesamiento");
        return false;
    }
}

ResultadoCarga CargaImagen(const QString& ruta, QImage& bitmap, int calidad) {
    if (ruta.isEmpty())
        return {false, QStringLiteral("No filename")};
    if (!ExisteArchivo(ruta))
        return {false, NoExiste(ruta)};
    const QString ext = Extension(ruta).toLower();
    if (!EsFormatoImagen(ext))
        return {false, QStringLiteral("Image type not supported")};

    EstadoOcupado ocupado;
    if (ext == QLatin1String(".gif"))
        return CargaConLector(ruta, "gif", bitmap);
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        return CargaConLector(ruta, "jpeg", bitmap);
    if (ext == QLatin1String(".png"))
        return CargaPNG(ruta, bitmap);
    // Bitmaps and TIFF: the decoder follows the file's contents.
    if (ext == QLatin1String(".bmp"))
        return CargaConLector(ruta, QByteArray(), bitmap);
    if (ext == QLatin1String(".tif") || ext == QLatin1String(".tiff")) {
        QString error;
        if (!LeeConLector(ruta, QByteArray(), bitmap, error))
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
