#pragma once
// One strip or tile of a TIFF file of 16 bits a sample, decoded a line at a
// time straight from the file. libtiff reads the compressed bytes of a strip
// or tile whole before it decodes its first line: a 600-dpi A3 scan kept in
// one LZW strip (as many scanners write it) would hold some 470 MB besides
// its picture. Here only a piece of the file and the decoder's own state are
// held, whatever the size of the strip.
#include <QtGlobal>

#include <cstdint>
#include <memory>

class QIODevice;

// How the lines of a strip or tile are stored in the file.
struct CodificacionTiff {
    uint16_t compresion = 1;     // COMPRESSION_NONE, _LZW, _ADOBE_DEFLATE, _DEFLATE or _PACKBITS
    uint16_t predictor = 1;      // PREDICTOR_NONE or PREDICTOR_HORIZONTAL
    int muestras = 1;            // samples a pixel in a line (1 for a plane of its own)
    bool otroOrden = false;      // the file's samples are in the other byte order
    bool bitsInvertidos = false; // the file's bytes are filled from their lowest bit
};

// Whether FlujoTiff decodes lines stored this way (the usual compressions of
// scans; the others are left to libtiff).
bool FlujoTiffAdmite(const CodificacionTiff& codificacion);

// The working memory of one FlujoTiff, at most: its piece of the file and its
// decoder's state.
inline constexpr qint64 kMemoriaFlujoTiff = 128 * 1024;

class FlujoTiff {
public:
    // The `bytes` bytes at `desplazamiento` in `archivo` (fewer when the file
    // ends first), whose lines are `pixeles` wide. Nothing is read yet.
    FlujoTiff(QIODevice& archivo, quint64 desplazamiento, quint64 bytes,
              const CodificacionTiff& codificacion, quint32 pixeles);
    ~FlujoTiff();
    FlujoTiff(const FlujoTiff&) = delete;
    FlujoTiff& operator=(const FlujoTiff&) = delete;

    // Decodes the next line into `linea` (pixeles × muestras samples in the
    // machine's byte order); false when the data end before it or are broken.
    bool Linea(quint16* linea);

    class Descompresor;
    class Entrada;

private:
    std::unique_ptr<Entrada> entrada_;
    std::unique_ptr<Descompresor> descompresor_;
    CodificacionTiff codificacion_;
    quint32 pixeles_;
    bool roto_ = false;
};
