#pragma once
// Prints one picture on the current page of a print job, into the box that
// four margins (hundredths of a millimetre from the paper's physical edges)
// leave: either keeping its proportions (width from the margins, height from
// the picture's ratio, capped at the bottom margin only when that margin is
// not zero, the picture's lower rows then left out) or filling the box.
//
// The constructor prepares the rows to print once; `Imprime` draws them, the
// same picture object every time, so that a PDF job carries a picture that is
// printed on every page only once.
#include <QImage>
#include <array>
#include <cstdint>

class TrabajoImpresion;

class ImpresorDIB {
public:
    // `margenes`: left, top, right, bottom. Raises Exception when the picture
    // cannot be prepared ("createMemoryDC() " or "createBits() " followed by
    // the reason).
    ImpresorDIB(const QImage& bitmap, TrabajoImpresion& impresora, const std::int32_t* margenes,
                bool keepRatio);

    // Draws the picture on the job's current page. Raises Exception
    // ("StretchDIBits\n" and the reason) when the job has no page to draw on.
    void Imprime();

    const QImage* bmpOrigen;            // the picture to print, not owned
    TrabajoImpresion* impresoraDestino; // the job whose page receives it, not owned
    std::int32_t anchoDestino = 0;      // the box on the page, device pixels
    std::int32_t altoDestino = 0;
    std::array<std::int32_t, 4> margenes; // left, top, right, bottom
    std::int32_t yDestino = 0;            // top and left of the box, device pixels
    std::int32_t xDestino = 0;            // from the printable area's corner
    std::int32_t anchoOrigen = 0;         // the source in pixels; in keep-ratio
    std::int32_t altoOrigen = 0;          // mode the rows that fit the box
    QImage bits;                          // the rows to print, opaque
};

// A picture as the printer takes it: opaque, its transparent parts white (the
// paper). An opaque picture is given back as it is (the same picture).
QImage ImagenOpaca(const QImage& imagen);

// A picture of black and white pixels only (a barcode, a QR code) as one bit
// per pixel, which prints the same and is stored far smaller; any other
// picture as ImagenOpaca gives it.
QImage ImagenBinaria(const QImage& imagen);

// A picture whose rows are all the same as its first row alone, or whose
// columns are all the same as its first column alone: stretched over a box it
// prints exactly as the whole picture does (a barcode).
QImage SinRepeticiones(const QImage& imagen);
