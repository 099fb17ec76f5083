/*
 * Makes 16-bit test pictures in which every sample follows from its place and channel alone, so a
 * test can compute what a reader must return. Muestra16 gives a sample in a smooth or a noisy
 * pattern, and MuestraCanal maps a picture's channel order onto it. Four writers lay the same
 * samples out: as a QImage, as a PNG through libpng, as a TIFF through libtiff, and as a TIFF
 * whose LZW data is encoded here by hand. The PNG and hand-made LZW writers use only the smooth
 * pattern.
 */
#include "support/Muestras16Bits.h"

#include "support/MuestrasImagen.h"

#include <QFile>
#include <QtEndian>

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace muestras {

// Colour channels wrap through the quint16 cast. At (1, 0), channel 0 is 771, channel 1 is 771 +
// 21845 = 22616 and channel 2 is 44461. Alpha stays from 1 to 65535 because the modulo gives 0 to
// 65534 before 1 is added.
quint16 Muestra16(int x, int y, int c) {
    if (c == 3) // alpha: from 1 to 65535
        return quint16(1 + (x * 211 + y * 7) % 65535);
    return quint16(x * 257 * 3 + y * 131 + c * 21845);
}

quint16 Muestra16(Patron patron, int x, int y, int c) {
    if (patron == Patron::Suave)
        return Muestra16(x, y, c);
    // A hash of the place and the channel.
    quint32 h = quint32(x) * 0x9E3779B1u ^ quint32(y) * 0x85EBCA77u ^ quint32(c) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // Bits 8 to 23 of the mixed value become the sample.
    const quint16 v = quint16(h >> 8);
    // An alpha of 0 becomes 1, so alpha keeps the smooth pattern's range of 1 to 65535.
    return c == 3 && v == 0 ? 1 : v;
}

namespace {

// The enum's value is taken as the channel count; the row sizes and the PNG colour-type table rely
// on it.
int NumeroCanales(Canales canales) {
    return int(canales);
}

bool ConAlfa(Canales canales) {
    return canales == Canales::GrisAlfa || canales == Canales::Rgba;
}

// The sample of channel `k` (0 first) of a picture of `canales` and
// `extras` channels more: the alpha is always Muestra16's channel 3, the
// extra channels its channels 4 and on.
quint16 MuestraCanal(Patron patron, int x, int y, int k, Canales canales) {
    // For GrisAlfa (n = 2), k 0 is channel 0, k 1 is alpha (channel 3) and k 2, the first extra,
    // is channel 4. For Rgb (n = 3), k 3 is already channel 4.
    const int n = NumeroCanales(canales);
    if (k >= n)
        return Muestra16(patron, x, y, 4 + k - n);
    if (ConAlfa(canales) && k == n - 1)
        return Muestra16(patron, x, y, 3);
    return Muestra16(patron, x, y, k);
}

quint16 MuestraCanal(int x, int y, int k, Canales canales) {
    return MuestraCanal(Patron::Suave, x, y, k, canales);
}

// Samples are interleaved pixel by pixel, ancho × n of them, always in the smooth pattern; fila
// must hold that many.
void FilaDeMuestras(int y, int ancho, Canales canales, quint16* fila) {
    const int n = NumeroCanales(canales);
    for (int x = 0; x < ancho; ++x)
        for (int k = 0; k < n; ++k)
            fila[x * n + k] = MuestraCanal(x, y, k, canales);
}

// The file and the row buffer live with the caller, so a longjmp out of EscribePngSinObjetos skips
// no destructor of its own objects.
struct Escritura {
    FILE* f = nullptr;
    std::vector<quint16> fila;
};

// libpng's error callback must not return: the jump lands at the setjmp in EscribePngSinObjetos,
// which then returns false. Warnings keep libpng's own handler.
void ErrorPng(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

bool EscribePngSinObjetos(png_structp png, png_infop info, Escritura& e, int ancho, int alto,
                          Canales canales, bool entrelazada) {
    // setjmp returns nonzero only when ErrorPng jumps back here after a libpng error.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, e.f);
    // The table is indexed by channel count, so entry 0 is never used.
    const int tipos[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                         PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_IHDR(png, info, png_uint_32(ancho), png_uint_32(alto), 16,
                 tipos[NumeroCanales(canales)],
                 entrelazada ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    // Fast: the pattern compresses well enough at the lowest level.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_swap(png); // PNG keeps 16-bit samples big-endian
#endif
    // With Adam7, libpng asks for every full row once per pass (seven passes) and takes that
    // pass's pixels from it, so the rows are made again for each pass.
    const int pasadas = entrelazada ? png_set_interlace_handling(png) : 1;
    for (int pasada = 0; pasada < pasadas; ++pasada)
        for (int y = 0; y < alto; ++y) {
            FilaDeMuestras(y, ancho, canales, e.fila.data());
            png_write_row(png, reinterpret_cast<png_const_bytep>(e.fila.data()));
        }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

// Grey becomes Format_Grayscale16 with channel 0. Other layouts use RGBX64 for Rgb and RGBA64
// otherwise. GrisAlfa repeats channel 0 in red, green and blue, with alpha from channel 3, and
// layouts without alpha get 65535.
QImage Imagen16(int ancho, int alto, Canales canales, Patron patron) {
    if (canales == Canales::Gris) {
        QImage img(ancho, alto, QImage::Format_Grayscale16);
        for (int y = 0; y < alto; ++y) {
            auto* fila = reinterpret_cast<quint16*>(img.scanLine(y));
            for (int x = 0; x < ancho; ++x)
                fila[x] = Muestra16(patron, x, y, 0);
        }
        return img;
    }
    QImage img(ancho, alto,
               canales == Canales::Rgb ? QImage::Format_RGBX64 : QImage::Format_RGBA64);
    const bool color = canales == Canales::Rgb || canales == Canales::Rgba;
    const bool alfa = canales == Canales::GrisAlfa || canales == Canales::Rgba;
    for (int y = 0; y < alto; ++y) {
        auto* fila = reinterpret_cast<QRgba64*>(img.scanLine(y));
        for (int x = 0; x < ancho; ++x) {
            const quint16 r = Muestra16(patron, x, y, 0);
            fila[x] = QRgba64::fromRgba64(r, color ? Muestra16(patron, x, y, 1) : r,
                                          color ? Muestra16(patron, x, y, 2) : r,
                                          alfa ? Muestra16(patron, x, y, 3) : 65535);
        }
    }
    return img;
}

bool EscribePng16(const QString& ruta, int ancho, int alto, Canales canales, bool entrelazada,
                  QString* error) {
    Escritura e;
    // The row holds ancho × channel-count samples: 100 × 4 = 400 for Rgba.
    e.fila.resize(size_t(ancho) * size_t(NumeroCanales(canales)));
    e.f = std::fopen(QFile::encodeName(ruta).constData(), "wb");
    if (!e.f) {
        *error = QStringLiteral("cannot create ") + ruta;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorPng, nullptr);
    // If either libpng object cannot be made, nothing is written, but destroying and closing still
    // run.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool escrita =
        info && EscribePngSinObjetos(png, info, e, ancho, alto, canales, entrelazada);
    png_destroy_write_struct(&png, &info);
    // fclose is checked as well, since data still buffered is written only then.
    const bool cerrada = std::fclose(e.f) == 0;
    if (!escrita || !cerrada)
        *error = QStringLiteral("libpng could not write ") + ruta;
    return escrita && cerrada;
}

// Every other OpcionesTiff field keeps its default.
bool EscribeTiff16(const QString& ruta, int ancho, int alto, Canales canales, bool teselas,
                   bool planos, QString* error) {
    OpcionesTiff opciones;
    opciones.teselas = teselas;
    opciones.planos = planos;
    return EscribeTiff16(ruta, ancho, alto, canales, opciones, error);
}

bool EscribeTiff16(const QString& ruta, int ancho, int alto, Canales canales, const OpcionesTiff& o,
                   QString* error) {
    struct Cierre {
        void operator()(TIFF* t) const { TIFFClose(t); }
    };
    // "wb" writes big-endian and "wl" little-endian. The unique_ptr closes the file on every
    // return, after the directory has been written.
    std::unique_ptr<TIFF, Cierre> tif(
        TIFFOpen(QFile::encodeName(ruta).constData(), o.granFinal ? "wb" : "wl"));
    if (!tif) {
        *error = QStringLiteral("cannot create ") + ruta;
        return false;
    }
    const int colorYAlfa = NumeroCanales(canales);
    const int n = colorYAlfa + o.extras;
    const bool color = canales == Canales::Rgb || canales == Canales::Rgba;
    const bool alfa = ConAlfa(canales);
    // A one-channel picture is always contiguous, even when separate planes are asked for.
    const bool separadas = o.planos && n > 1;
    TIFF* t = tif.get();
    // The chain stops at the first field libtiff refuses, and the false ok skips every later step.
    bool ok =
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(ancho)) &&
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(alto)) &&
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, n) &&
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, o.conSigno ? SAMPLEFORMAT_INT : SAMPLEFORMAT_UINT) &&
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                     color            ? PHOTOMETRIC_RGB
                     : o.blancoEsCero ? PHOTOMETRIC_MINISWHITE
                                      : PHOTOMETRIC_MINISBLACK) &&
        TIFFSetField(t, TIFFTAG_PLANARCONFIG,
                     separadas ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG) &&
        TIFFSetField(t, TIFFTAG_COMPRESSION, o.compresion);
    const bool conPredictor =
        o.compresion == COMPRESSION_ADOBE_DEFLATE || o.compresion == COMPRESSION_LZW;
    // Deflate uses its fastest level. Only deflate and LZW get a predictor tag, set to horizontal
    // or none as asked.
    if (ok && o.compresion == COMPRESSION_ADOBE_DEFLATE)
        ok = TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1);
    if (ok && conPredictor)
        ok =
            TIFFSetField(t, TIFFTAG_PREDICTOR, o.predictor ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE);
    // Samples beyond the colour ones (3 or 1) are declared extra. For Rgba with 2 extras, n is 6
    // and the list is unassociated alpha followed by two unspecified, which matches MuestraCanal
    // putting alpha right after the colour channels.
    if (ok && n > (color ? 3 : 1)) {
        // The alpha first, then the channels that mean nothing to a viewer.
        std::vector<uint16_t> tipos(size_t(n - (color ? 3 : 1)), EXTRASAMPLE_UNSPECIFIED);
        if (alfa)
            tipos[0] = EXTRASAMPLE_UNASSALPHA;
        ok = TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(tipos.size()), tipos.data());
    }
    // What the file holds for a sample, for the same picture.
    auto guardada = [&](quint16 v, int k) -> quint16 {
        if (o.blancoEsCero && k == 0)
            v = quint16(65535 - v);
        // Flipping the top bit keeps values in order: 0 is stored as 0x8000 (−32768) and 65535 as
        // 0x7FFF (32767).
        if (o.conSigno)
            v = quint16(v ^ 0x8000); // v − 32768 in two's complement
        return v;
    };
    auto muestra = [&](int x, int y, int k) {
        return guardada(MuestraCanal(o.patron, x, y, k, canales), k);
    };
    // Contiguous means one plane whose rows hold n samples per pixel. Separate means n planes
    // whose rows hold one sample each, with plane p holding channel p.
    const int plano = separadas ? 1 : n; // samples of one pixel in a row
    const int nPlanos = separadas ? n : 1;
    if (ok && !o.teselas) {
        // A positive filasTira sets the strip height; otherwise libtiff chooses it.
        ok = TIFFSetField(t, TIFFTAG_ROWSPERSTRIP,
                          o.filasTira > 0 ? uint32_t(o.filasTira) : TIFFDefaultStripSize(t, 0));
        std::vector<quint16> fila(size_t(ancho) * size_t(plano));
        for (int p = 0; ok && p < nPlanos; ++p)
            for (int y = 0; ok && y < alto; ++y) {
                for (int x = 0; x < ancho; ++x)
                    for (int k = 0; k < plano; ++k)
                        fila[size_t(x * plano + k)] = muestra(x, y, separadas ? p : k);
                // Every row of plane 0 is written before plane 1; each write must succeed for the
                // loop to go on.
                ok = TIFFWriteScanline(t, fila.data(), uint32_t(y), uint16_t(p)) == 1;
            }
    } else if (ok) {
        const int lado = o.lado;
        ok = TIFFSetField(t, TIFFTAG_TILEWIDTH, lado) && TIFFSetField(t, TIFFTAG_TILELENGTH, lado);
        // Edge tiles are 0 past the picture. With ancho 100 and lado 64, the second tile column
        // holds x 64 to 99 and then 28 columns of zeros.
        std::vector<quint16> tesela(size_t(lado) * lado * size_t(plano));
        for (int p = 0; ok && p < nPlanos; ++p)
            for (int y0 = 0; ok && y0 < alto; y0 += lado)
                for (int x0 = 0; ok && x0 < ancho; x0 += lado) {
                    std::fill(tesela.begin(), tesela.end(), quint16(0));
                    for (int y = y0; y < std::min(alto, y0 + lado); ++y)
                        for (int x = x0; x < std::min(ancho, x0 + lado); ++x)
                            for (int k = 0; k < plano; ++k)
                                tesela[size_t(((y - y0) * lado + (x - x0)) * plano + k)] =
                                    muestra(x, y, separadas ? p : k);
                    // TIFFWriteTile returns -1 on failure. The tile is placed by its top-left
                    // corner, at depth 0 in plane p.
                    ok = TIFFWriteTile(t, tesela.data(), uint32_t(x0), uint32_t(y0), 0,
                                       uint16_t(p)) >= 0;
                }
    }
    // The directory is written only when every strip or tile was written.
    if (ok)
        ok = TIFFWriteDirectory(t) == 1;
    if (!ok)
        *error = QStringLiteral("libtiff could not write ") + ruta;
    return ok;
}

namespace {

// LZW codes of 9 bits, each byte a code of its own: a clear code before
// every 250 bytes keeps the table from reaching the 10-bit codes.
class CodigosLzw {
public:
    // Every run of codes begins with a clear code. The reserve leaves room for kBloque and a few
    // bytes more, as one code adds at most two bytes before the flush check.
    CodigosLzw(QFile& archivo, bool antiguo) : archivo_(archivo), antiguo_(antiguo) {
        salida_.reserve(kBloque + 16);
        Codigo(kLimpia);
    }
    void Bytes(const uchar* datos, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            // enTabla_ counts codes since the last clear, so 1000 bytes get clears before bytes 0,
            // 250, 500 and 750.
            if (enTabla_ == 250) {
                Codigo(kLimpia);
                enTabla_ = 0;
            }
            Codigo(datos[i]);
            ++enTabla_;
        }
    }
    // Ends the codes; the number of bytes written, or -1 when they could
    // not be written.
    qint64 Termina() {
        // The end code follows, and any leftover bits are padded to a whole byte. With 1000 bytes,
        // 1000 codes plus 4 clears plus the end code make 1005 codes of 9 bits, which is 9045
        // bits, or 1131 bytes.
        Codigo(kFin);
        if (bits_ > 0)
            salida_.push_back(antiguo_ ? uchar(acumulado_) : uchar(acumulado_ << (8 - bits_)));
        bits_ = 0;
        return Vacia() ? escritos_ : -1;
    }

private:
    static constexpr quint32 kLimpia = 256, kFin = 257;
    static constexpr size_t kBloque = 1 << 20;

    void Codigo(quint32 c) {
        // antiguo_ packs codes from the least significant bit up; otherwise they go from the most
        // significant bit down. The first clear code, 256, gives byte 0x00 the first way and 0x80
        // the second, with 1 bit left over in each case.
        if (antiguo_) {
            acumulado_ |= quint64(c) << bits_;
            bits_ += 9;
            while (bits_ >= 8) {
                salida_.push_back(uchar(acumulado_));
                acumulado_ >>= 8;
                bits_ -= 8;
            }
        } else {
            acumulado_ = (acumulado_ << 9) | c;
            bits_ += 9;
            while (bits_ >= 8) {
                bits_ -= 8;
                salida_.push_back(uchar(acumulado_ >> bits_));
            }
            // Only the bits_ bits not yet written are kept.
            acumulado_ &= (quint64(1) << bits_) - 1;
        }
        // The buffer is flushed every MiB; once a write fails, ok_ stays false.
        if (salida_.size() >= kBloque)
            ok_ = Vacia() && ok_;
    }
    bool Vacia() {
        const qint64 n = qint64(salida_.size());
        // After a failure nothing more is written, yet the bytes are still counted and dropped, so
        // Termina returns -1.
        const bool escrito =
            ok_ && archivo_.write(reinterpret_cast<const char*>(salida_.data()), n) == n;
        escritos_ += n;
        salida_.clear();
        return escrito;
    }

    QFile& archivo_;
    bool antiguo_;
    std::vector<uchar> salida_;
    quint64 acumulado_ = 0;
    int bits_ = 0;
    int enTabla_ = 0;
    qint64 escritos_ = 0;
    bool ok_ = true;
};

} // namespace

// Builds a little-endian TIFF by hand: contiguous samples stored low byte first, each strip or
// tile encoded on its own by CodigosLzw, with no predictor and only the smooth pattern. lado 0
// gives one strip of the whole picture; a positive lado gives lado × lado tiles.
bool EscribeTiff16Lzw(const QString& ruta, int ancho, int alto, Canales canales, int lado,
                      bool antiguo, QString* error) {
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot create ") + ruta;
        return false;
    }
    const int n = NumeroCanales(canales);
    const bool color = canales == Canales::Rgb || canales == Canales::Rgba;
    const bool teselas = lado > 0;
    const int anchoBloque = teselas ? lado : ancho;
    const int altoBloque = teselas ? lado : alto;
    // The division rounds up: ancho 100 and lado 64 give 2 tile columns.
    const int bloquesX = (ancho + anchoBloque - 1) / anchoBloque;
    const int bloquesY = (alto + altoBloque - 1) / altoBloque;
    // The header holds the byte-order mark and 42. The directory offset at byte 4 stays 0 until it
    // is patched at the end.
    bool ok = f.write("II*\0\0\0\0\0", 8) == 8; // the directory's place comes last
    std::vector<quint32> desplazamientos, largos;
    std::vector<uchar> linea(size_t(anchoBloque) * size_t(n) * 2);
    for (int by = 0; ok && by < bloquesY; ++by)
        for (int bx = 0; ok && bx < bloquesX; ++bx) {
            // Each piece's offset is taken before its codes, and each piece gets a fresh encoder,
            // so it starts with a clear code and ends with an end code.
            desplazamientos.push_back(quint32(f.pos()));
            CodigosLzw lzw(f, antiguo);
            for (int i = 0; i < altoBloque; ++i) {
                const int y = by * altoBloque + i;
                for (int j = 0; j < anchoBloque; ++j) {
                    const int x = bx * anchoBloque + j;
                    for (int k = 0; k < n; ++k) {
                        const quint16 v =
                            x < ancho && y < alto ? MuestraCanal(x, y, k, canales) : 0;
                        const size_t d = (size_t(j) * size_t(n) + size_t(k)) * 2;
                        linea[d] = uchar(v);
                        linea[d + 1] = uchar(v >> 8);
                    }
                }
                lzw.Bytes(linea.data(), linea.size());
            }
            const qint64 escritos = lzw.Termina();
            // Offsets are 32-bit, so writing stops once the file is within 4096 bytes of that
            // limit.
            ok = escritos > 0 && f.pos() < qint64(UINT32_MAX) - 4096;
            largos.push_back(quint32(escritos));
        }
    // The values that do not fit in their entries, then the directory.
    auto lista = [&](const std::vector<quint32>& v) {
        // Values are placed at an even offset and written little-endian, and their offset is
        // returned.
        if (f.pos() % 2)
            f.write("", 1);
        const quint32 lugar = quint32(f.pos());
        for (quint32 x : v) {
            char b[4];
            qToLittleEndian(x, b);
            f.write(b, 4);
        }
        return lugar;
    };
    // Bits per sample for 3 or 4 channels do not fit in an entry; for 1 or 2 channels the shorts
    // fit in the entry itself.
    const quint32 bits = lista({16 | (16u << 16), 16 | (16u << 16)}); // four shorts of 16
    const bool variasPiezas = desplazamientos.size() > 1;
    // With a single piece, its offset and byte count fit in the entry, which then holds them
    // directly.
    const quint32 lugarDesplazamientos = variasPiezas ? lista(desplazamientos) : desplazamientos[0];
    const quint32 lugarLargos = variasPiezas ? lista(largos) : largos[0];
    const quint32 cuenta = quint32(desplazamientos.size());
    struct Entrada {
        quint16 etiqueta, tipo;
        quint32 cuenta, valor;
    };
    constexpr quint16 kCorto = 3, kLargo = 4;
    // Entries are pushed in ascending tag order, as a TIFF directory requires. A short value sits
    // in the low bytes of its 32-bit field, which little-endian order puts first.
    std::vector<Entrada> entradas{
        {256, kLargo, 1, quint32(ancho)},
        {257, kLargo, 1, quint32(alto)},
        {258, kCorto, quint32(n), n <= 2 ? (16u | (n == 2 ? 16u << 16 : 0)) : bits},
        {259, kCorto, 1, 5}, // LZW
        {262, kCorto, 1, color ? 2u : 1u},
    };
    if (!teselas)
        entradas.push_back({273, kLargo, cuenta, lugarDesplazamientos});
    entradas.push_back({277, kCorto, 1, quint32(n)});
    if (!teselas) {
        entradas.push_back({278, kLargo, 1, quint32(alto)});
        entradas.push_back({279, kLargo, cuenta, lugarLargos});
    }
    entradas.push_back({284, kCorto, 1, 1}); // samples together
    if (teselas) {
        entradas.push_back({322, kLargo, 1, quint32(lado)});
        entradas.push_back({323, kLargo, 1, quint32(lado)});
        entradas.push_back({324, kLargo, cuenta, lugarDesplazamientos});
        entradas.push_back({325, kLargo, cuenta, lugarLargos});
    }
    // Alpha is the only extra sample here, so one value is enough.
    if (ConAlfa(canales))
        entradas.push_back({338, kCorto, 1, EXTRASAMPLE_UNASSALPHA});
    // The directory must start at an even offset.
    if (f.pos() % 2)
        f.write("", 1);
    const quint32 directorio = quint32(f.pos());
    Bytes b;
    b.u16(quint16(entradas.size()));
    for (const Entrada& e : entradas)
        b.u16(e.etiqueta).u16(e.tipo).u32(e.cuenta).u32(e.valor);
    b.u32(0);
    // The writer then seeks back to byte 4 to put the directory's offset into the header.
    ok = ok && f.write(b.b) == b.b.size() && f.seek(4);
    char lugar[4];
    qToLittleEndian(directorio, lugar);
    ok = ok && f.write(lugar, 4) == 4;
    f.close();
    // The error state after close also reflects writes whose results are not checked one by one.
    if (!ok || f.error() != QFileDevice::NoError)
        *error = QStringLiteral("could not write ") + ruta;
    return ok && f.error() == QFileDevice::NoError;
}

} // namespace muestras
