#pragma once
// Reading a picture file into a bitmap: the pictures of variable-image labels
// and the background picture. The decoder is chosen by the file's extension;
// a PDF document gives its first page. PDF pages and metafiles are decoded by
// the separate process folimatic-decode (render/DecodificadorExterno.h), so a
// file that crashes or hangs their libraries fails like any bad file; the
// other formats are read by Qt's own decoders. No picture may take more than
// the bound of render/LimiteImagen.h.
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <stdexcept>

// The result of loading a picture: `mensaje` is empty on success, otherwise the
// reason.
struct ResultadoCarga {
    ResultadoCarga() = default;
    ResultadoCarga(bool correcto, QString&& texto) : ok(correcto), mensaje(std::move(texto)) {}

    bool ok = false;
    QString mensaje;
};

// A picture format the program lists but cannot read (.xps). `what` always
// gives "Image Format Exception"; the message given to the constructor is
// kept by the base class only.
class ImageFormatException : public std::runtime_error {
public:
    explicit ImageFormatException(const char* mensaje) : std::runtime_error(mensaje) {}
    ~ImageFormatException() override = default;
    const char* what() const noexcept override { return "Image Format Exception"; }
};

// Render quality of PDF pages: screen 220 dpi, print 600 dpi. Other pictures
// are the same at both.
constexpr int kCalidadPantalla = 0;
constexpr int kCalidadImpresion = 1;

// True when `extension` (with its point: ".png") in lower case is one of the
// picture types: .png .jpg .jpeg .bmp .tif .tiff .wmf .emf .gif .pdf .xps.
bool EsFormatoImagen(const QString& extension);

// Loads `ruta` into `bitmap`. `calidad` 1 is print quality, any other value
// screen quality. Returns ok false with a reason for an empty path ("No
// filename"), a missing file ("!FileExists(<path>)"), an extension that is not
// a picture type ("Image type not supported") and the usual decoding errors;
// a PDF failure shows its own message and gives ok false with an empty reason.
// A picture larger than the bound on a picture's memory gives (or, for TIFF,
// raises; for a metafile raises as EOutOfResources) MotivoImagenEnorme.
// Throws ImageFormatException for .xps, and passes on TIFF decoding errors and
// errors while filling the bitmap (`Exception`). While the picture is decoded
// the cursor is busy, the ruler timer stopped and the side panel's tabs
// disabled (when the main window exists); all three come back on every path.
ResultadoCarga CargaImagen(const QString& ruta, QImage& bitmap, int calidad);

// As CargaImagen, for a picture printed at a known size: a picture larger
// than the size `maximo` gives for its own size is made at that size (never
// larger than the picture on either side) — reduced while it is decoded
// where the decoder can (JPEG decodes straight at a fraction of its size),
// else smoothly scaled after. `propio` receives the picture's own size. Grey
// pictures stay grey (8 bits a pixel). Every failure is CargaImagen's.
ResultadoCarga CargaImagenReducida(const QString& ruta, QImage& bitmap, int calidad,
                                   const std::function<QSize(QSize)>& maximo, QSize& propio);

// Loads a PNG file into `bitmap`; "No fileName" for an empty path.
ResultadoCarga CargaPNG(const QString& ruta, QImage& bitmap);

// Renders the first page of the PDF document `ruta` onto opaque white in
// `bitmap` (32-bit RGB) at the resolution of `calidad`: the page size in points
// × dpi / 72, rounded up; a page that would not fit the bound on a picture
// at that resolution (A2 and larger at print quality) at the resolution that
// makes its longest side the widest picture (kLadoMaximoImagen). On failure shows one of its messages and returns
// false, leaving `bitmap` as it was: "Error: No se pudo abrir el PDF", "Error
// cargando PDF", "Error cargando página", "Error creando bitmap" (also for a
// picture the decoder's memory cannot take), "Excepción durante
// procesamiento" (also when the decoder crashed, hung or ran out of memory on
// the file) and "Error: No se pudo cargar PDFium.dll" (the decoder cannot be
// started).
bool CargaPaginaPdf(QImage& bitmap, const QString& ruta, int calidad);

// The reason a picture of `ancho` × `alto` pixels is refused for its size: its
// size, the memory it would take and the most a picture may take.
QString MotivoImagenEnorme(qint64 ancho, qint64 alto);

// Opens `ruta` for reading when it is a regular file (links followed), and
// returns its descriptor (close-on-exec), or -1 with errno set: EINVAL for a
// folder, pipe, socket or device, which is refused before it is opened, so
// that nothing blocks on a pipe nor wakes a device. Every picture and PDF the
// program reads is opened through here.
int AbreArchivoRegular(const QString& ruta);
