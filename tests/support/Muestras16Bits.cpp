#include "support/Muestras16Bits.h"

#include <QFile>

#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace muestras {

quint16 Muestra16(int x, int y, int c) {
    if (c == 3) // alpha: from 1 to 65535
        return quint16(1 + (x * 211 + y * 7) % 65535);
    return quint16(x * 257 * 3 + y * 131 + c * 21845);
}

namespace {

int NumeroCanales(Canales canales) {
    return int(canales);
}

// The sample of channel `k` (0 first) of a picture of `canales`: the alpha
// is always Muestra16's channel 3.
quint16 MuestraCanal(int x, int y, int k, Canales canales) {
    const bool alfa = canales == Canales::GrisAlfa || canales == Canales::Rgba;
    if (alfa && k == NumeroCanales(canales) - 1)
        return Muestra16(x, y, 3);
    return Muestra16(x, y, k);
}

void FilaDeMuestras(int y, int ancho, Canales canales, quint16* fila) {
    const int n = NumeroCanales(canales);
    for (int x = 0; x < ancho; ++x)
        for (int k = 0; k < n; ++k)
            fila[x * n + k] = MuestraCanal(x, y, k, canales);
}

struct Escritura {
    FILE* f = nullptr;
    std::vector<quint16> fila;
};

void ErrorPng(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

bool EscribePngSinObjetos(png_structp png, png_infop info, Escritura& e, int ancho, int alto,
                          Canales canales, bool entrelazada) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, e.f);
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

QImage Imagen16(int ancho, int alto, Canales canales) {
    if (canales == Canales::Gris) {
        QImage img(ancho, alto, QImage::Format_Grayscale16);
        for (int y = 0; y < alto; ++y) {
            auto* fila = reinterpret_cast<quint16*>(img.scanLine(y));
            for (int x = 0; x < ancho; ++x)
                fila[x] = Muestra16(x, y, 0);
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
            const quint16 r = Muestra16(x, y, 0);
            fila[x] = QRgba64::fromRgba64(r, color ? Muestra16(x, y, 1) : r,
                                          color ? Muestra16(x, y, 2) : r,
                                          alfa ? Muestra16(x, y, 3) : 65535);
        }
    }
    return img;
}

bool EscribePng16(const QString& ruta, int ancho, int alto, Canales canales, bool entrelazada,
                  QString* error) {
    Escritura e;
    e.fila.resize(size_t(ancho) * size_t(NumeroCanales(canales)));
    e.f = std::fopen(QFile::encodeName(ruta).constData(), "wb");
    if (!e.f) {
        *error = QStringLiteral("cannot create ") + ruta;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorPng, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool escrita =
        info && EscribePngSinObjetos(png, info, e, ancho, alto, canales, entrelazada);
    png_destroy_write_struct(&png, &info);
    const bool cerrada = std::fclose(e.f) == 0;
    if (!escrita || !cerrada)
        *error = QStringLiteral("libpng could not write ") + ruta;
    return escrita && cerrada;
}

bool EscribeTiff16(const QString& ruta, int ancho, int alto, Canales canales, bool teselas,
                   bool planos, QString* error) {
    struct Cierre {
        void operator()(TIFF* t) const { TIFFClose(t); }
    };
    std::unique_ptr<TIFF, Cierre> tif(TIFFOpen(QFile::encodeName(ruta).constData(), "w"));
    if (!tif) {
        *error = QStringLiteral("cannot create ") + ruta;
        return false;
    }
    const int n = NumeroCanales(canales);
    const bool color = canales == Canales::Rgb || canales == Canales::Rgba;
    const bool alfa = canales == Canales::GrisAlfa || canales == Canales::Rgba;
    const bool separadas = planos && n > 1;
    TIFF* t = tif.get();
    bool ok =
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(ancho)) &&
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(alto)) &&
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, n) &&
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) &&
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, color ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK) &&
        TIFFSetField(t, TIFFTAG_PLANARCONFIG,
                     separadas ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG) &&
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1) &&
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (ok && alfa) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        ok = TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    const int plano = separadas ? 1 : n; // samples of one pixel in a row
    const int nPlanos = separadas ? n : 1;
    std::vector<quint16> fila(size_t(ancho) * size_t(n));
    if (ok && !teselas) {
        ok = TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        std::vector<quint16> suelta(static_cast<size_t>(ancho)); // one sample of each pixel
        for (int p = 0; ok && p < nPlanos; ++p)
            for (int y = 0; ok && y < alto; ++y) {
                FilaDeMuestras(y, ancho, canales, fila.data());
                quint16* datos = fila.data();
                if (separadas) {
                    for (int x = 0; x < ancho; ++x)
                        suelta[size_t(x)] = fila[size_t(x * n + p)];
                    datos = suelta.data();
                }
                ok = TIFFWriteScanline(t, datos, uint32_t(y), uint16_t(p)) == 1;
            }
    } else if (ok) {
        constexpr int lado = 64;
        ok = TIFFSetField(t, TIFFTAG_TILEWIDTH, lado) && TIFFSetField(t, TIFFTAG_TILELENGTH, lado);
        std::vector<quint16> tesela(size_t(lado) * lado * size_t(plano));
        for (int p = 0; ok && p < nPlanos; ++p)
            for (int y0 = 0; ok && y0 < alto; y0 += lado)
                for (int x0 = 0; ok && x0 < ancho; x0 += lado) {
                    std::fill(tesela.begin(), tesela.end(), quint16(0));
                    for (int y = y0; y < std::min(alto, y0 + lado); ++y)
                        for (int x = x0; x < std::min(ancho, x0 + lado); ++x)
                            for (int k = 0; k < plano; ++k)
                                tesela[size_t(((y - y0) * lado + (x - x0)) * plano + k)] =
                                    MuestraCanal(x, y, separadas ? p : k, canales);
                    ok = TIFFWriteTile(t, tesela.data(), uint32_t(x0), uint32_t(y0), 0,
                                       uint16_t(p)) >= 0;
                }
    }
    if (ok)
        ok = TIFFWriteDirectory(t) == 1;
    if (!ok)
        *error = QStringLiteral("libtiff could not write ") + ruta;
    return ok;
}

} // namespace muestras
