#include "render/QR.h"

#include "model/Archivos.h"
#include "render/LimiteImagen.h"

#include <qrencode.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct LiberaQR {
    void operator()(QRcode* q) const { QRcode_free(q); }
};
using SimboloQR = std::unique_ptr<QRcode, LiberaQR>;

// The symbol at `escala` pixels per module, with a white border of `escala`
// pixels on every side, in one bit per pixel: colour 0 black, colour 1 white,
// the bits past a row's last pixel 0. A null image when the memory cannot be
// had.
QImage DibujaSimbolo(const QRcode& qr, int escala) {
    const int n = qr.width;
    const qint64 lado = qint64(n + 2) * escala;
    // A label tens of thousands of pixels wide asks for more than any picture may take.
    if (n <= 0 || !ImagenAdmisible(double(lado), double(lado)))
        return {};
    QImage img(static_cast<int>(lado), static_cast<int>(lado), QImage::Format_Mono);
    if (img.isNull())
        return {};
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const std::size_t bytesFila = std::size_t(img.bytesPerLine());
    const std::size_t bytesUsados = (std::size_t(lado) + 7) / 8;
    // A white line: every pixel's bit set, none past the last pixel.
    std::vector<uchar> blanca(bytesFila, 0);
    std::fill_n(blanca.begin(), bytesUsados, uchar(0xFF));
    if (const int resto = int(lado % 8))
        blanca[bytesUsados - 1] = uchar(0xFF << (8 - resto));
    auto ponBlanco = [](uchar* linea, qint64 desde, qint64 hasta) { // [desde, hasta)
        for (qint64 x = desde; x < hasta && (x & 7); ++x)
            linea[x >> 3] |= uchar(0x80 >> (x & 7));
        qint64 x = (desde + 7) & ~qint64(7);
        if (x >= hasta)
            return;
        const qint64 fin = hasta & ~qint64(7);
        if (fin > x)
            std::memset(linea + (x >> 3), 0xFF, std::size_t((fin - x) >> 3));
        for (x = std::max(x, fin); x < hasta; ++x)
            linea[x >> 3] |= uchar(0x80 >> (x & 7));
    };
    for (int k = 0; k < escala; ++k) {
        std::memcpy(img.scanLine(k), blanca.data(), bytesFila);
        std::memcpy(img.scanLine(int(lado) - 1 - k), blanca.data(), bytesFila);
    }
    for (int y = 0; y < n; ++y) {
        // One scan line of the module row, then the same line for every pixel row.
        uchar* primera = img.scanLine((y + 1) * escala);
        std::memset(primera, 0, bytesFila);
        ponBlanco(primera, 0, escala);
        ponBlanco(primera, qint64(n + 1) * escala, lado);
        const unsigned char* fila = qr.data + std::size_t(y) * std::size_t(n);
        for (int x = 0; x < n;) {
            if (fila[x] & 1) {
                ++x;
                continue;
            }
            int fin = x + 1; // a run of light modules
            while (fin < n && !(fila[fin] & 1))
                ++fin;
            ponBlanco(primera, qint64(x + 1) * escala, qint64(fin + 1) * escala);
            x = fin;
        }
        for (int k = 1; k < escala; ++k)
            std::memcpy(img.scanLine((y + 1) * escala + k), primera, bytesFila);
    }
    return img;
}

// The QR code of `texto` in one bit per pixel, or a null image.
QImage SimboloDe(const QString& texto, int anchoEtiqueta) {
    std::string utf8 = AUtf8(texto);
    if (utf8.empty())
        return {};
    utf8 = ExpandeSaltos(std::move(utf8));
    // No QR symbol holds more than 7089 characters (digits at level L):
    // a longer text is refused before libqrencode works through it.
    if (utf8.size() > 7089)
        return {};

    SimboloQR qr(QRcode_encodeString(utf8.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!qr || qr->width <= 0)
        return {};

    // The smallest scale whose picture, border included, reaches the label's
    // width; trying 1, 2, 3, ... in turn gives the same one.
    const qint64 lado = qr->width + 2;
    qint64 escala = 1;
    if (anchoEtiqueta > lado)
        escala = (anchoEtiqueta + lado - 1) / lado;
    return DibujaSimbolo(*qr, int(std::min<qint64>(escala, INT32_MAX)));
}

} // namespace

bool GeneraQR(const QString& texto, QImage& destino, int anchoEtiqueta) {
    try {
        QImage img = SimboloDe(texto, anchoEtiqueta);
        if (img.isNull())
            return false;
        // The destination keeps its own pixel format, 32-bit RGB when it has none.
        img = img.convertToFormat(destino.isNull() ? QImage::Format_RGB32 : destino.format());
        if (img.isNull())
            return false;
        destino = std::move(img);
        return true;
    } catch (...) {
        return false;
    }
}

bool GeneraQRBinario(const QString& texto, QImage& destino, int anchoEtiqueta) {
    try {
        QImage img = SimboloDe(texto, anchoEtiqueta);
        if (img.isNull())
            return false;
        destino = std::move(img);
        return true;
    } catch (...) {
        return false;
    }
}
