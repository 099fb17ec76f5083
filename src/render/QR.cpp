#include "render/QR.h"

#include "model/Archivos.h"
#include "render/LimiteImagen.h"

#include <qrencode.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

struct LiberaQR {
    void operator()(QRcode* q) const { QRcode_free(q); }
};
using SimboloQR = std::unique_ptr<QRcode, LiberaQR>;

constexpr QRgb kNegro = 0xFF000000;
constexpr QRgb kBlanco = 0xFFFFFFFF;

// The symbol at `escala` pixels per module, with a white border of `escala`
// pixels on every side. A null image when the memory cannot be had.
QImage DibujaSimbolo(const QRcode& qr, int escala) {
    const int n = qr.width;
    const qint64 lado = qint64(n + 2) * escala;
    // A label tens of thousands of pixels wide asks for more than any picture may take.
    if (n <= 0 || !ImagenAdmisible(double(lado), double(lado)))
        return {};
    QImage img(static_cast<int>(lado), static_cast<int>(lado), QImage::Format_RGB32);
    if (img.isNull())
        return {};
    img.fill(kBlanco);
    for (int y = 0; y < n; ++y) {
        // One scan line of the module row, then the same line for every pixel row.
        auto* primera = reinterpret_cast<QRgb*>(img.scanLine((y + 1) * escala));
        const unsigned char* fila = qr.data + std::size_t(y) * std::size_t(n);
        for (int x = 0; x < n; ++x) {
            const QRgb color = (fila[x] & 1) ? kNegro : kBlanco;
            std::fill_n(primera + std::size_t(x + 1) * escala, escala, color);
        }
        const std::size_t bytes = std::size_t(lado) * sizeof(QRgb);
        for (int k = 1; k < escala; ++k)
            std::memcpy(img.scanLine((y + 1) * escala + k), primera, bytes);
    }
    return img;
}

} // namespace

bool GeneraQR(const QString& texto, QImage& destino, int anchoEtiqueta) {
    try {
        std::string utf8 = AUtf8(texto);
        if (utf8.empty())
            return false;
        utf8 = ExpandeSaltos(std::move(utf8));
        // No QR symbol holds more than 7089 characters (digits at level L):
        // a longer text is refused before libqrencode works through it.
        if (utf8.size() > 7089)
            return false;

        SimboloQR qr(QRcode_encodeString(utf8.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
        if (!qr || qr->width <= 0)
            return false;

        // The smallest scale whose picture, border included, reaches the label's
        // width; trying 1, 2, 3, ... in turn gives the same one.
        const qint64 lado = qr->width + 2;
        qint64 escala = 1;
        if (anchoEtiqueta > lado)
            escala = (anchoEtiqueta + lado - 1) / lado;

        QImage img = DibujaSimbolo(*qr, int(std::min<qint64>(escala, INT32_MAX)));
        if (img.isNull())
            return false;
        // The destination keeps its own pixel format.
        if (!destino.isNull() && destino.format() != img.format()) {
            img = img.convertToFormat(destino.format());
            if (img.isNull())
                return false;
        }
        destino = std::move(img);
        return true;
    } catch (...) {
        return false;
    }
}
