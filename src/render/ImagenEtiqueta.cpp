// Pictures of the picture labels on screen: barcodes stretched over the label;
// images and QR codes shrunk to fit, centred, never enlarged and framed; the
// broken-image picture for a picture that could not be loaded.
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "render/LimiteImagen.h"

#include <QPainter>

namespace {
void MensajeError(const QString& texto) {
    plataforma::dialogos().CajaMensaje(nullptr, texto, QStringLiteral("ERROR"),
                                       plataforma::Botones::OK, plataforma::Icono::Ninguno);
}
} // namespace

void MyLabel::DibujaImagen() {
    if (Tipo == etCode39 || Tipo == etCode128) {
        EstiraImagen();
        return;
    }
    const int W = width(), H = height();
    // A label larger than any picture may be shows nothing.
    if (!ImagenAdmisible(std::max(W, 1), std::max(H, 1))) {
        Picture = QImage();
        update();
        throw EOutOfResources(QStringLiteral("Out of system resources"));
    }
    Picture = QImage(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    Picture.fill(Qt::white);

    int w = pBitmap ? pBitmap->width() : 0;
    int h = pBitmap ? pBitmap->height() : 0;
    if (w == 0 || h == 0)
        throw Exception(QStringLiteral("Invalid image."));

    if (w > W || h > H) {
        // Shrink keeping the proportions: the side that exceeds most first.
        const double r = static_cast<double>(w) / h;
        if (w - W > h - H) {
            w = W;
            h = static_cast<int>(W / r);
            if (h > H) {
                h = H;
                w = static_cast<int>(H * r);
            }
        } else {
            h = H;
            w = static_cast<int>(H * r);
            if (w > W) {
                w = W;
                h = static_cast<int>(W / r);
            }
        }
    }
    {
        QPainter p(&Picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRect((W - w) / 2, (H - h) / 2, w, h), *pBitmap);
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashDotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, W - 1, H - 1);
    }
    imagenEnBlanco = false;
    update();
}

void MyLabel::EstiraImagen() {
    try {
        if (!pBitmap) {
            MensajeError(QStringLiteral("pBitmap NULL"));
            return;
        }
        const int W = width(), H = height();
        if (W < 1 || H < 1 || pBitmap->width() < 1 || pBitmap->height() < 1) {
            MensajeError(QStringLiteral("Tamaño inválido"));
            return;
        }
        // A label larger than any picture may be gets none, as when the
        // system has no memory for the stretched picture.
        QImage estirada;
        if (ImagenAdmisible(W, H))
            estirada = pBitmap->scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (estirada.isNull()) {
            constexpr unsigned error = 8; // not enough memory
            MensajeError(
                QStringLiteral("StretchBlt falló. Error %1 (0x%2)")
                    .arg(error)
                    .arg(QString::number(error, 16).toUpper().rightJustified(8, QLatin1Char('0'))));
            return;
        }
        Picture = estirada;
        // Bars as sharp as the screen can show them (a scaled desktop).
        QImage nitida;
        const qreal dpr = devicePixelRatioF();
        const QSize lienzo = QSize(W, H) * dpr;
        if (dpr > 1 && ImagenAdmisible(lienzo.width(), lienzo.height())) {
            nitida = pBitmap->scaled(lienzo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            nitida.setDevicePixelRatio(dpr);
        }
        PonNitida(std::move(nitida));
        imagenEnBlanco = false;
        update();
    } catch (...) {
        throw Exception(QStringLiteral("Error al intentar desplegar la imagen"));
    }
}

void MyLabel::MuestraImagenRota() {
    try {
        QImage rota(QStringLiteral(":/BrokenImage.bmp"));
        if (rota.isNull())
            throw Exception(QStringLiteral("BrokenImage"));
        // Transparent through the colour of the bottom-left pixel.
        rota = ConFondoTransparente(rota);
        pBitmap = std::make_unique<QImage>(rota);
        DibujaImagen();
    } catch (...) {
        throw Exception(QStringLiteral("Error al intentar mostrar la imagen de error!"));
    }
}
