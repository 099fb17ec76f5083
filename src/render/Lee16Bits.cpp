#include "render/Lee16Bits.h"

#include "render/CargaImagen.h"
#include "render/FlujoTiff.h"
#include "render/LimiteImagen.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QIODevice>
#include <QtEndian>
#include <qfloat16.h>

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// What Qt's reader says of a file it cannot decode, so that a broken file
// reads the same whichever decoder took it.
QString ErrorDeLectura() {
    return QCoreApplication::translate("QImageReader", "Unable to read image data");
}

// What Qt's reader says of a picture it does not read.
QString ErrorNoAdmitida() {
    return QCoreApplication::translate("QImageReader", "Unsupported image format");
}

// A 16-bit sample to the nearest 8-bit value (the same as v / 257 rounded,
// which is how Qt converts).
inline uchar A8Bits(quint32 v) {
    return uchar((v * 255 + 32767) / 65535);
}

// The working memory of the TIFF decoder besides the picture: no buffer of
// libtiff's or of ours may take more. A file that would need more is refused
// for its size.
constexpr qint64 kBufferMaximoTiff = 64 * 1024 * 1024;

// Strips and tiles up to this size are read by libtiff, which holds one
// whole (its compressed bytes; for a tile, its samples too). Larger ones,
// such as a scan kept in a single strip, are decoded a line at a time
// (FlujoTiff) when their compression is one of a scan's; in any other they
// are refused for their size beyond kBufferMaximoTiff.
constexpr quint64 kTiraEntera = 1024 * 1024;

// The most samples a pixel of a TIFF whose samples are kept together may
// have: colour, alpha and a few channels more that an editor may add, read
// along with them and not drawn. A file that keeps its samples in planes has
// no more planes than are drawn: each would be read through on its own.
constexpr int kMuestrasMaximas = 8;

// ---------------------------------------------------------------------------
// PNG, through libpng: transformed to 8 bits a sample in the order of the
// picture's pixels, and read a row at a time into the picture.

struct EstadoPng {
    QIODevice* archivo;
    QSize enorme; // the declared size, when it is beyond the bound
};

void ErrorPng(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void AvisoPng(png_structp, png_const_charp) {}

void LeeDatosPng(png_structp png, png_bytep datos, size_t largo) {
    auto* estado = static_cast<EstadoPng*>(png_get_io_ptr(png));
    if (estado->archivo->read(reinterpret_cast<char*>(datos), qint64(largo)) != qint64(largo))
        png_error(png, "Read Error");
}

// Everything that a long jump out of libpng leaves behind lives in the
// caller (`estado`, `destino`), so that no object of this frame is skipped.
bool DecodificaPng(png_structp png, png_infop info, EstadoPng& estado, QImage& destino) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 ancho = 0, alto = 0;
    int profundidad = 0, tipo = 0;
    png_get_IHDR(png, info, &ancho, &alto, &profundidad, &tipo, nullptr, nullptr, nullptr);
    if (!ImagenAdmisible(double(ancho), double(alto))) {
        estado.enorme = QSize(int(std::min<png_uint_32>(ancho, INT_MAX)),
                              int(std::min<png_uint_32>(alto, INT_MAX)));
        return false;
    }
    // Palettes, grey below 8 bits and transparent colours to whole samples,
    // 16 bits to 8 rounded to the nearest value.
    png_set_expand(png);
    png_set_scale_16(png);
    const bool color = (tipo & PNG_COLOR_MASK_COLOR) != 0;
    const bool alfa =
        (tipo & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    QImage::Format formato = QImage::Format_Grayscale8;
    if (color || alfa) {
        // A 32-bit pixel of Qt: B, G, R, A in memory on a little-endian
        // machine, A, R, G, B on a big-endian one.
        formato = alfa ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        if (!color)
            png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(png);
        if (!alfa)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#else
        if (alfa)
            png_set_swap_alpha(png);
        else
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
#endif
    }
    const int pasadas = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    destino = QImage(int(ancho), int(alto), formato);
    if (destino.isNull() || png_get_rowbytes(png, info) > size_t(destino.bytesPerLine()))
        png_error(png, "No memory");
    uchar* const pixeles = destino.bits();
    const qsizetype bytesFila = destino.bytesPerLine();
    // An interlaced picture is put together in the picture's own rows.
    for (int pasada = 0; pasada < pasadas; ++pasada)
        for (png_uint_32 y = 0; y < alto; ++y)
            png_read_row(png, pixeles + qsizetype(y) * bytesFila, nullptr);
    png_read_end(png, nullptr);

    png_uint_32 resX = 0, resY = 0;
    int unidad = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unidad) && unidad == PNG_RESOLUTION_METER) {
        destino.setDotsPerMeterX(int(std::min<png_uint_32>(resX, INT_MAX)));
        destino.setDotsPerMeterY(int(std::min<png_uint_32>(resY, INT_MAX)));
    }
    png_charp nombre = nullptr;
    int compresion = 0;
    png_bytep perfil = nullptr;
    png_uint_32 largo = 0;
    if (png_get_iCCP(png, info, &nombre, &compresion, &perfil, &largo) && perfil && largo > 0)
        destino.setColorSpace(QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(perfil), qsizetype(largo))));
    return true;
}

Lectura16 LeePng(QIODevice& archivo, QImage& destino, QString& error) {
    EstadoPng estado{&archivo, QSize()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &estado, ErrorPng, AvisoPng);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = ErrorDeLectura();
        return Lectura16::Fallida;
    }
    png_set_read_fn(png, &estado, LeeDatosPng);
    QImage img;
    const bool leida = DecodificaPng(png, info, estado, img);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!leida) {
        error = estado.enorme.isValid()
                    ? MotivoImagenEnorme(estado.enorme.width(), estado.enorme.height())
                    : ErrorDeLectura();
        return Lectura16::Fallida;
    }
    destino = std::move(img);
    return Lectura16::Leida;
}

// ---------------------------------------------------------------------------
// TIFF, through libtiff: read by strips (a row at a time) or by tiles, each
// plane of samples on its own when the file keeps them apart, and converted
// into the picture's rows.

tmsize_t LeeTiff(thandle_t h, void* datos, tmsize_t largo) {
    return tmsize_t(static_cast<QIODevice*>(h)->read(static_cast<char*>(datos), qint64(largo)));
}

tmsize_t EscribeTiff(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t BuscaTiff(thandle_t h, toff_t desplazamiento, int desde) {
    auto* archivo = static_cast<QIODevice*>(h);
    const qint64 base = desde == SEEK_CUR   ? archivo->pos()
                        : desde == SEEK_END ? archivo->size()
                                            : 0;
    // Offsets back from the current place or the end come as wrapped values.
    const qint64 lugar = base + qint64(desplazamiento);
    if (lugar < 0 || !archivo->seek(lugar))
        return toff_t(-1);
    return toff_t(lugar);
}

int CierraTiff(thandle_t) {
    return 0;
}

toff_t TamanoTiff(thandle_t h) {
    return toff_t(static_cast<QIODevice*>(h)->size());
}

int MapeaTiff(thandle_t, void**, toff_t*) {
    return 0; // never mapped: the file's pages would count as the program's memory
}

void DesmapeaTiff(thandle_t, void*, toff_t) {}

// libtiff's messages about a broken file are not shown; its failures are.
int SilencioTiff(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct CierreTiff {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff = std::unique_ptr<TIFF, CierreTiff>;

// How the samples of a 16-bit TIFF make a pixel of the picture.
struct Disposicion {
    int muestras = 1; // samples a pixel
    int color = 1;    // 1 grey, 3 red, green and blue
    int alfa = -1;    // the alpha's sample, or -1
    bool blancoEsCero = false;
    bool flotante = false; // half floats from 0 to 1, else whole numbers
    bool conSigno = false; // whole numbers from -32768 (black) to 32767 (white)
    QImage::Format formato = QImage::Format_Grayscale8;
    // The 8-bit value of every 16-bit sample, of colour and of alpha (made
    // once by Tablas).
    std::vector<uchar> color8, alfa8;
};

inline uchar Muestra8(const Disposicion& d, quint16 v, bool esColor) {
    if (d.flotante) {
        qfloat16 h;
        std::memcpy(static_cast<void*>(&h), &v, sizeof h);
        float f = float(h);
        if (!(f > 0)) // NaN too
            f = 0;
        f = std::min(f, 1.0f);
        if (esColor && d.blancoEsCero)
            f = 1 - f;
        return uchar(f * 255 + 0.5f);
    }
    // A signed sample counts from the lowest value, as an unsigned one from 0.
    if (d.conSigno)
        v ^= 0x8000;
    return A8Bits(esColor && d.blancoEsCero ? 65535u - v : v);
}

void Tablas(Disposicion& d) {
    d.color8.resize(65536);
    d.alfa8.resize(65536);
    for (quint32 v = 0; v < 65536; ++v) {
        d.color8[v] = Muestra8(d, quint16(v), true);
        d.alfa8[v] = Muestra8(d, quint16(v), false);
    }
}

// Puts `n` pixels from `m` (one pixel every `paso` samples) into row `fila`
// from pixel `x0`: every sample of each pixel, or with `plano` ≥ 0 only that
// sample, the file keeping each sample in a plane of its own.
void PonPixeles(const Disposicion& d, const quint16* m, int n, int paso, int plano, uchar* fila,
                int x0) {
    if (d.formato == QImage::Format_Grayscale8) {
        if (plano > 0)
            return;
        for (int i = 0; i < n; ++i)
            fila[x0 + i] = d.color8[m[qsizetype(i) * paso]];
        return;
    }
    auto* px = reinterpret_cast<quint32*>(fila) + x0;
    const uchar* const color8 = d.color8.data();
    if (plano < 0) {
        if (d.color == 3 && d.alfa < 0) {
            for (int i = 0; i < n; ++i) {
                const quint16* s = m + qsizetype(i) * paso;
                px[i] = 0xFF000000u | (quint32(color8[s[0]]) << 16) | (quint32(color8[s[1]]) << 8) |
                        color8[s[2]];
            }
            return;
        }
        for (int i = 0; i < n; ++i) {
            const quint16* s = m + qsizetype(i) * paso;
            const quint32 r = color8[s[0]];
            const quint32 g = d.color == 3 ? color8[s[1]] : r;
            const quint32 b = d.color == 3 ? color8[s[2]] : r;
            const quint32 a = d.alfa >= 0 ? d.alfa8[s[d.alfa]] : 0xFF;
            px[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
        return;
    }
    // The first plane makes the pixel whole (opaque); each other one sets its
    // own channel.
    int desplazamiento = -1;
    if (plano == d.alfa)
        desplazamiento = 24;
    else if (d.color == 3 && plano == 1)
        desplazamiento = 8;
    else if (d.color == 3 && plano == 2)
        desplazamiento = 0;
    for (int i = 0; i < n; ++i) {
        const quint32 v = plano == d.alfa ? d.alfa8[m[i]] : color8[m[i]];
        if (plano == 0)
            px[i] = 0xFF000000u | (d.color == 1 ? v * 0x010101u : v << 16);
        else if (desplazamiento >= 0)
            px[i] = (px[i] & ~(0xFFu << desplazamiento)) | (v << desplazamiento);
    }
}

Lectura16 LeeTiff16(QIODevice& archivo, QImage& destino, QString& error) {
    error = ErrorDeLectura();
    TIFFOpenOptions* opciones = TIFFOpenOptionsAlloc();
    if (!opciones)
        return Lectura16::Fallida;
    TIFFOpenOptionsSetErrorHandlerExtR(opciones, SilencioTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opciones, SilencioTiff, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opciones, tmsize_t(kBufferMaximoTiff));
    const Tiff tif(TIFFClientOpenExt("folimatic", "rm", &archivo, LeeTiff, EscribeTiff, BuscaTiff,
                                     CierraTiff, TamanoTiff, MapeaTiff, DesmapeaTiff, opciones));
    TIFFOpenOptionsFree(opciones);
    // Every TIFF comes here, also those that Qt reads at 8 bits: one whose
    // first picture cannot be made out is left to Qt's reader, which says
    // what is wrong with it.
    uint32_t ancho = 0, alto = 0;
    uint16_t fotometria = 0;
    if (!tif || !TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &ancho) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &alto) ||
        !TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &fotometria)) {
        error.clear();
        return Lectura16::Ajena;
    }
    uint16_t bits = 1, muestras = 1, formatoMuestra = SAMPLEFORMAT_UINT,
             planos = PLANARCONFIG_CONTIG, compresion = COMPRESSION_NONE,
             predictor = PREDICTOR_NONE, ordenBits = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &muestras);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &formatoMuestra);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planos);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compresion);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_FILLORDER, &ordenBits);
    // Only the codecs that know a predictor answer for it.
    if (compresion == COMPRESSION_LZW || compresion == COMPRESSION_ADOBE_DEFLATE ||
        compresion == COMPRESSION_DEFLATE)
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PREDICTOR, &predictor);

    Disposicion d;
    d.muestras = muestras;
    d.blancoEsCero = fotometria == PHOTOMETRIC_MINISWHITE;
    d.color = fotometria == PHOTOMETRIC_RGB ? 3 : 1;
    d.flotante = formatoMuestra == SAMPLEFORMAT_IEEEFP;
    d.conSigno = formatoMuestra == SAMPLEFORMAT_INT;
    const bool gris = fotometria == PHOTOMETRIC_MINISBLACK || d.blancoEsCero;
    if (bits != 16 || (!gris && fotometria != PHOTOMETRIC_RGB) || muestras < d.color ||
        formatoMuestra == SAMPLEFORMAT_COMPLEXINT || formatoMuestra == SAMPLEFORMAT_COMPLEXIEEEFP) {
        error.clear();
        return Lectura16::Ajena; // Qt's reader knows those
    }
    const bool separadas = planos == PLANARCONFIG_SEPARATE && muestras > 1;
    if ((separadas && muestras > d.color + 1) || muestras > kMuestrasMaximas) {
        error = ErrorNoAdmitida();
        return Lectura16::Fallida;
    }
    if (!ImagenAdmisible(double(ancho), double(alto))) {
        error = MotivoImagenEnorme(ancho, alto);
        return Lectura16::Fallida;
    }
    // The first sample past the colour is its alpha, premultiplied or not as
    // the file says.
    bool premultiplicada = false;
    if (muestras > d.color) {
        d.alfa = d.color;
        uint16_t extras = 0;
        uint16_t* tipos = nullptr;
        if (TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extras, &tipos) && extras > 0 && tipos)
            premultiplicada = tipos[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    d.formato = d.alfa >= 0    ? (premultiplicada ? QImage::Format_ARGB32_Premultiplied
                                                  : QImage::Format_ARGB32)
                : d.color == 3 ? QImage::Format_RGB32
                               : QImage::Format_Grayscale8;
    Tablas(d);

    const int nPlanos = separadas ? muestras : 1;
    const int paso = separadas ? 1 : muestras; // samples from a pixel to the next
    CodificacionTiff codificacion;
    codificacion.compresion = compresion;
    codificacion.predictor = predictor;
    codificacion.muestras = paso;
    codificacion.otroOrden = TIFFIsByteSwapped(tif.get()) != 0;
    codificacion.bitsInvertidos = ordenBits == FILLORDER_LSB2MSB;
    const bool porLineas = FlujoTiffAdmite(codificacion);
    // Refused for the memory it would take to read.
    auto enorme = [&] {
        error = MotivoImagenEnorme(ancho, alto);
        return Lectura16::Fallida;
    };

    QImage img(int(ancho), int(alto), d.formato);
    if (img.isNull())
        return Lectura16::Fallida;
    uchar* const pixeles = img.bits();
    const qsizetype bytesFila = img.bytesPerLine();

    if (TIFFIsTiled(tif.get())) {
        uint32_t anchoTesela = 0, altoTesela = 0;
        if (!TIFFGetField(tif.get(), TIFFTAG_TILEWIDTH, &anchoTesela) ||
            !TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &altoTesela) || anchoTesela == 0 ||
            altoTesela == 0)
            return Lectura16::Fallida;
        const uint64_t bytesTesela = TIFFTileSize64(tif.get());
        const uint64_t bytesLineaTesela = uint64_t(anchoTesela) * paso * 2;
        if (bytesTesela < bytesLineaTesela * altoTesela)
            return Lectura16::Fallida;
        if (bytesLineaTesela > uint64_t(kBufferMaximoTiff))
            return enorme();
        const uint64_t teselasFila = (uint64_t(ancho) + anchoTesela - 1) / anchoTesela;
        std::unique_ptr<quint16[]> tesela; // a line of a tile
        std::unique_ptr<quint16[]> entera; // a whole tile
        for (int plano = 0; plano < nPlanos; ++plano)
            for (uint32_t y = 0; y < alto; y += altoTesela) {
                const uint32_t filas = std::min(altoTesela, alto - y);
                // A row of tiles is read by libtiff tile after tile, or, when
                // its tiles are large, decoded side by side a line at a time.
                bool grandes = bytesTesela > kTiraEntera;
                uint64_t mayor = 0;
                for (uint32_t x = 0; x < ancho; x += anchoTesela)
                    mayor = std::max(
                        mayor, TIFFGetStrileByteCount(tif.get(), TIFFComputeTile(tif.get(), x, y, 0,
                                                                                 uint16_t(plano))));
                grandes = grandes || mayor > kTiraEntera;
                if (grandes && porLineas) {
                    if (teselasFila * uint64_t(kMemoriaFlujoTiff) > uint64_t(kBufferMaximoTiff))
                        return enorme();
                    if (!tesela)
                        tesela.reset(new (std::nothrow) quint16[bytesLineaTesela / 2]);
                    if (!tesela)
                        return Lectura16::Fallida;
                    std::vector<std::unique_ptr<FlujoTiff>> flujos;
                    for (uint32_t x = 0; x < ancho; x += anchoTesela) {
                        const uint32_t t = TIFFComputeTile(tif.get(), x, y, 0, uint16_t(plano));
                        flujos.push_back(std::make_unique<FlujoTiff>(
                            archivo, TIFFGetStrileOffset(tif.get(), t),
                            TIFFGetStrileByteCount(tif.get(), t), codificacion, anchoTesela));
                    }
                    for (uint32_t i = 0; i < filas; ++i)
                        for (uint64_t j = 0; j < teselasFila; ++j) {
                            const uint32_t x = uint32_t(j * anchoTesela);
                            if (!flujos[j]->Linea(tesela.get()))
                                return Lectura16::Fallida;
                            PonPixeles(d, tesela.get(), int(std::min(anchoTesela, ancho - x)), paso,
                                       separadas ? plano : -1,
                                       pixeles + qsizetype(y + i) * bytesFila, int(x));
                        }
                    continue;
                }
                if (bytesTesela > uint64_t(kBufferMaximoTiff) ||
                    mayor > uint64_t(kBufferMaximoTiff))
                    return enorme();
                if (!entera)
                    entera.reset(new (std::nothrow) quint16[bytesTesela / 2 + 1]);
                if (!entera)
                    return Lectura16::Fallida;
                for (uint32_t x = 0; x < ancho; x += anchoTesela) {
                    if (TIFFReadTile(tif.get(), entera.get(), x, y, 0, uint16_t(plano)) < 0)
                        return Lectura16::Fallida;
                    const int n = int(std::min(anchoTesela, ancho - x));
                    for (uint32_t i = 0; i < filas; ++i)
                        PonPixeles(d, entera.get() + qsizetype(i) * anchoTesela * paso, n, paso,
                                   separadas ? plano : -1, pixeles + qsizetype(y + i) * bytesFila,
                                   int(x));
                }
            }
    } else {
        const uint64_t bytesLinea = TIFFScanlineSize64(tif.get());
        if (bytesLinea != uint64_t(ancho) * paso * 2)
            return Lectura16::Fallida;
        if (bytesLinea > uint64_t(kBufferMaximoTiff))
            return enorme();
        std::unique_ptr<quint16[]> linea(new (std::nothrow) quint16[bytesLinea / 2 + 1]);
        if (!linea)
            return Lectura16::Fallida;
        uint32_t filasTira = alto;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &filasTira);
        filasTira = std::clamp<uint32_t>(filasTira, 1, alto);
        // Plane after plane, strip after strip.
        for (int plano = 0; plano < nPlanos; ++plano)
            for (uint32_t y = 0; y < alto;) {
                const uint32_t tira = TIFFComputeStrip(tif.get(), y, uint16_t(plano));
                const uint32_t filas = std::min(filasTira - y % filasTira, alto - y);
                const uint64_t bytes = TIFFGetStrileByteCount(tif.get(), tira);
                if (bytes > kTiraEntera && porLineas) {
                    FlujoTiff flujo(archivo, TIFFGetStrileOffset(tif.get(), tira), bytes,
                                    codificacion, ancho);
                    for (uint32_t i = 0; i < filas; ++i) {
                        if (!flujo.Linea(linea.get()))
                            return Lectura16::Fallida;
                        PonPixeles(d, linea.get(), int(ancho), paso, separadas ? plano : -1,
                                   pixeles + qsizetype(y + i) * bytesFila, 0);
                    }
                } else {
                    if (bytes > uint64_t(kBufferMaximoTiff))
                        return enorme();
                    for (uint32_t i = 0; i < filas; ++i) {
                        if (TIFFReadScanline(tif.get(), linea.get(), y + i, uint16_t(plano)) < 0)
                            return Lectura16::Fallida;
                        PonPixeles(d, linea.get(), int(ancho), paso, separadas ? plano : -1,
                                   pixeles + qsizetype(y + i) * bytesFila, 0);
                    }
                }
                y += filas;
            }
    }

    float resX = 0, resY = 0;
    uint16_t unidad = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unidad);
    if (TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &resX) &&
        TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &resY)) {
        const double porMetro = unidad == RESUNIT_CENTIMETER ? 100
                                : unidad == RESUNIT_INCH     ? 100 / 2.54
                                                             : 0;
        if (porMetro > 0 && resX * porMetro < INT_MAX && resY * porMetro < INT_MAX) {
            img.setDotsPerMeterX(qRound(resX * porMetro));
            img.setDotsPerMeterY(qRound(resY * porMetro));
        }
    }
    uint32_t largo = 0;
    void* perfil = nullptr;
    if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &largo, &perfil) && perfil && largo > 0)
        img.setColorSpace(QColorSpace::fromIccProfile(
            QByteArray(static_cast<const char*>(perfil), qsizetype(largo))));
    destino = std::move(img);
    error.clear();
    return Lectura16::Leida;
}

} // namespace

bool Es16Bits(QImage::Format formato) {
    switch (formato) {
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
        return true;
    default:
        return false;
    }
}

Lectura16 Lee16Bits(QIODevice& archivo, const QByteArray& formato, QImage& destino,
                    QString& error) {
    const QByteArray f = formato.toLower();
    if (f != "png" && f != "tif" && f != "tiff")
        return Lectura16::Ajena;
    if (!archivo.seek(0)) {
        error = archivo.errorString();
        return Lectura16::Fallida;
    }
    if (f == "png")
        return LeePng(archivo, destino, error);
    return LeeTiff16(archivo, destino, error);
}
