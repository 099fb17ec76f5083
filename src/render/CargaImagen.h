#pragma once
// Reading a picture file into a bitmap: the pictures of variable-image labels
// and the background picture. The decoder is chosen by the file's extension;
// a PDF document gives its first page.
#include <QImage>
#include <QString>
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
// Throws ImageFormatException for .xps, and passes on TIFF decoding errors and
// errors while filling the bitmap (`Exception`). While the picture is decoded
// the cursor is busy, the ruler timer stopped and the side panel's tabs
// disabled (when the main window exists); all three come back on every path.
ResultadoCarga CargaImagen(const QString& ruta, QImage& bitmap, int calidad);

// Loads a PNG file into `bitmap`; "No fileName" for an empty path.
ResultadoCarga CargaPNG(const QString& ruta, QImage& bitmap);

// Renders the first page of the PDF document `ruta` onto opaque white in
// `bitmap` (32-bit RGB) at the resolution of `calidad`: the page size in points
// × dpi / 72, rounded up. On failure shows one of its messages and returns
// false, leaving `bitmap` as it was.
bool CargaPaginaPdf(QImage& bitmap, const QString& ruta, int calidad);
