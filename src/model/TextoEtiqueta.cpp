// The text of a label, its rotated drawing and its barcode request.
#include "model/TextoEtiqueta.h"
#include "app/Main.h"
#include "model/Archivos.h"
#include "model/MyLabel.h"
#include "platform/Excepciones.h"
#include "render/LimiteImagen.h"
#include "render/Numerales.h"
#include "render/ZintWrapper.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Combining marks that sit above a letter (U+0300 to U+036F).
bool TieneMarcasSuperiores(const QString& texto) {
    return std::any_of(texto.begin(), texto.end(),
                       [](QChar c) { return c.unicode() >= 0x0300 && c.unicode() <= 0x036F; });
}

// A text or picture beyond the bound on a picture's memory: the label is not
// drawn and the caller reports the error.
[[noreturn]] void SinRecursos() {
    throw EOutOfResources(QStringLiteral("Out of system resources"));
}

// A text or font too large for any picture is refused before it is measured.
void CompruebaTextoYFuente(const QString& texto, const QFont& fuente) {
    const double pixelesFuente =
        fuente.pixelSize() > 0 ? fuente.pixelSize() : fuente.pointSizeF() * 96.0 / 72.0;
    if (texto.size() > kCaracteresMaximosTexto || !(pixelesFuente <= kLadoMaximoImagen))
        SinRecursos();
}

qint64 Largo(const QString& a, const QString& b, const QString& c) {
    return qint64(a.size()) + b.size() + c.size();
}
} // namespace

int BajadaLineaBase(const QFont& fuente, const QString& texto) {
    if (texto.size() > kCaracteresMaximosTexto || !TieneMarcasSuperiores(texto))
        return 0;
    QImage medida(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(fuente, &medida);
    const int alto = fm.height();
    const int ancho = fm.horizontalAdvance(texto) + 2 * alto;
    // A probe larger than any picture may be is not drawn: no shift.
    if (alto <= 0 || ancho <= 0 || !ImagenAdmisible(double(ancho), 3.0 * alto))
        return 0;
    // The text drawn as the label draws it, with a cell's height of room above
    // and below, shows where its ink really lies (hinting included).
    QImage prueba(ancho, 3 * alto, QImage::Format_ARGB32_Premultiplied);
    prueba.fill(Qt::transparent);
    {
        QPainter p(&prueba);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(fuente);
        p.setPen(Qt::black);
        p.drawText(QPointF(alto, alto + fm.ascent()), texto);
    }
    int arriba = -1, abajo = -1;
    for (int y = 0; y < prueba.height(); ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(prueba.constScanLine(y));
        if (std::any_of(fila, fila + ancho, [](QRgb px) { return qAlpha(px) != 0; })) {
            if (arriba < 0)
                arriba = y;
            abajo = y;
        }
    }
    if (arriba < 0)
        return 0;
    const int sobra = alto - arriba;          // rows of ink above the cell
    const int hueco = (2 * alto - 1) - abajo; // empty rows under the ink
    return std::clamp(std::min(sobra, hueco), 0, alto);
}

QString MyLabel::GeneraTexto(std::int64_t valor) {
    QString numero;
    switch (Numeracion) {
    case 1:
        numero = valor == 0 ? QString(QChar(0x96F6)) : NumeroChino(valor);
        break;
    case 2:
        numero = valor == 0 ? QString(QChar(0x3007)) : NumeroJapones(valor);
        break;
    case 3:
        numero = valor == 0 ? QStringLiteral("Nulla") : NumeroRomano(valor);
        break;
    default: {
        // Fill characters go in front of the whole number, minus sign included.
        const QChar relleno = CompletarCon == QLatin1Char(' ') ? QLatin1Char(' ') : CompletarCon;
        numero = QString::number(valor);
        if (Digitos > kCaracteresMaximosTexto)
            SinRecursos();
        if (Digitos > 0)
            numero = numero.rightJustified(Digitos, relleno);
        break;
    }
    }
    if (Largo(TextoPrevio, numero, TextoSig) > kCaracteresMaximosTexto)
        SinRecursos();
    Texto = TextoPrevio + numero + TextoSig;
    return Texto;
}

QString MyLabel::GeneraTextoVariable(const QString& item) {
    if (Largo(TextoPrevio, item, TextoSig) > kCaracteresMaximosTexto)
        SinRecursos();
    Texto = TextoPrevio + item + TextoSig;
    return Texto;
}

CajaTextoRotado MyLabel::MideTextoRotado(const QString& texto, const QFont& fuente,
                                         std::int32_t angulo, bool realinear,
                                         const QFontMetrics* metricas) const {
    CompruebaTextoYFuente(texto, fuente);

    CajaTextoRotado caja;
    // The angle brought into 0 to 3599 tenths of a degree.
    std::int32_t e = angulo;
    if (e >= 3600 || e <= -3600)
        e %= 3600;
    if (e < 0)
        e += 3600;
    caja.angulo = e;

    std::optional<QFontMetrics> propias;
    if (!metricas) {
        QImage medida(1, 1, QImage::Format_RGB32); // text is measured as it is drawn, at 96 dpi
        propias.emplace(FuenteEnPixeles(fuente), &medida);
    }
    const QFontMetrics& fm = metricas ? *metricas : *propias;
    caja.anchoTexto = fm.horizontalAdvance(texto);
    int W = caja.anchoTexto;
    if (fuente.italic())
        W += fm.horizontalAdvance(QStringLiteral("i"));
    const int H = fm.height();
    caja.W = W;
    caja.H = H;
    caja.ascenso = fm.ascent();

    caja.lado = std::max(W, H);

    const double t = e / 10.0 * M_PI / 180.0;
    const double c = std::cos(t), s = std::sin(t);

    auto trunca = [](double v) { return static_cast<int>(v); };
    int ox = 0, oy = 0;
    if (e < 900) {
        ox = 0;
        oy = trunca(W * s);
    } else if (e == 900) {
        ox = 0;
        oy = W;
    } else if (e < 1800) {
        ox = trunca(-W * c);
        oy = trunca(W * s - H * c);
    } else if (e == 1800) {
        ox = W;
        oy = H;
    } else if (e < 2700) {
        ox = trunca(-W * c - H * s);
        oy = trunca(-H * c);
    } else {
        ox = trunca(-H * s);
        oy = 0;
    }
    caja.origen = QPoint(ox, oy);

    int ancho = 0, alto = 0;
    if (e < 900) {
        ancho = trunca(W * c + H * s);
        alto = trunca(W * s + H * c);
    } else if (e == 900) {
        ancho = H;
        alto = W;
    } else if (e < 1800) {
        ancho = trunca(-W * c + H * s);
        alto = trunca(W * s - H * c);
    } else if (e == 1800) {
        ancho = W;
        alto = H;
    } else if (e < 2700) {
        ancho = trunca(-W * c - H * s);
        alto = trunca(-W * s - H * c);
    } else if (e == 2700) {
        ancho = H;
        alto = W;
    } else {
        ancho = trunca(W * c - H * s);
        alto = trunca(H * c - W * s);
    }
    // The size the label takes (a widget's size is never negative).
    caja.tamano = QSize(std::max(ancho, 0), std::max(alto, 0));

    // Realigned, the label keeps its bottom, centre or right edge.
    const int x0 = x(), y0 = y(), w0 = width(), h0 = height();
    caja.posicion = QPoint(x0, y0);
    if (realinear) {
        const int derecha = x0 + w0, abajo = y0 + h0;
        if (e == 900) {
            if (Alignment == 1)
                caja.posicion.setY(y0 + (h0 - W) / 2);
            else if (Alignment != 2)
                caja.posicion.setY(abajo - W);
        } else if (e == 2700) {
            if (Alignment == 1)
                caja.posicion.setY(y0 + (h0 - W) / 2);
            else if (Alignment == 2)
                caja.posicion.setY(abajo - W);
        } else {
            if (Alignment == 1)
                caja.posicion.setX(x0 + (w0 - ancho) / 2);
            else if (Alignment == 2)
                caja.posicion.setX(derecha - ancho);
        }
    }
    return caja;
}

void MyLabel::DibujaTextoRotado(const QString& texto, const QFont& fuente, std::int32_t angulo,
                                bool realinear) {
    // The label's picture is cleared to the label colour (a label too large
    // for a picture has none until it takes the size of its text).
    if (Picture.size() != size() || Picture.isNull())
        Picture = ImagenAdmisible(std::max(width(), 1), std::max(height(), 1))
                      ? QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32)
                      : QImage();
    Picture.fill(ColorEtiqueta);
    CompruebaTextoYFuente(texto, fuente);
    CanvasFont = fuente;
    const CajaTextoRotado caja = MideTextoRotado(texto, fuente, angulo, realinear);
    ++dibujosTexto;

    const QFont enPixeles = FuenteEnPixeles(CanvasFont);
    resize(caja.lado, caja.lado);
    // The picture covers the rotated text's box and a margin of 100 pixels,
    // as far as a picture may reach: a text wider than any picture may be is
    // drawn clipped at its right and bottom, whatever its length.
    const double t = caja.angulo / 10.0 * M_PI / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    double anchoImagen = std::abs(caja.W * c) + std::abs(caja.H * s) + 100;
    double altoImagen = std::abs(caja.W * s) + std::abs(caja.H * c) + 100;
    if (!ImagenAdmisible(anchoImagen, altoImagen)) {
        anchoImagen = std::min(anchoImagen, double(kLadoMaximoImagen));
        altoImagen = std::min(altoImagen, double(kLadoMaximoImagen));
    }
    Picture = QImage(int(anchoImagen), int(altoImagen), QImage::Format_RGB32);
    if (Picture.isNull())
        SinRecursos();
    Picture.fill(ColorEtiqueta);
    const double bajada = caja.ascenso + BajadaLineaBase(enPixeles, texto);
    auto pinta = [&](QImage& imagen) {
        QPainter p(&imagen);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.translate(caja.origen);
        p.rotate(-caja.angulo / 10.0); // counter-clockwise on the screen
        p.fillRect(QRectF(0, 0, caja.anchoTexto, caja.H), ColorEtiqueta);
        p.setFont(enPixeles);
        p.setPen(CanvasFontColor);
        // Marks above the letters (a Roman double overline) stay in the cell.
        p.drawText(QPointF(0, bajada), texto);
    };
    pinta(Picture);
    // On a scaled screen the same drawing at the device's resolution: the
    // label keeps its size in program pixels, the text its sharpness.
    QImage nitida;
    const qreal dpr = devicePixelRatioF();
    const QSize lienzo = Picture.size() * dpr;
    if (dpr > 1 && ImagenAdmisible(lienzo.width(), lienzo.height())) {
        nitida = QImage(lienzo, QImage::Format_RGB32);
        nitida.setDevicePixelRatio(dpr);
        nitida.fill(ColorEtiqueta);
        pinta(nitida);
    }
    PonNitida(std::move(nitida));
    resize(caja.tamano);
    if (caja.posicion != pos())
        move(caja.posicion);
    update();
}

void MyLabel::GeneraCodigoBarras(const QString& texto, std::int32_t tipo) {
    ItemActual = texto;
    ZintWrapper zint; // loads the library; the destructor frees it on every path
    ZintOptions opciones;
    opciones.symbology = SimbologiaZint(tipo);
    opciones.scale = 2;
    opciones.border_width = 0;
    opciones.show_hrt = 0;
    opciones.rotate_angle = Inclinacion / 10;
    opciones.whitespace = 0;
    opciones.option_1 = 0;
    opciones.option_2 = 0;
    opciones.output_options = 1024;
    zint.SetOptions(opciones);
    zint.CreateSymbol();
    zint.Encode(AUtf8(texto));
    zint.Buffer();
    pBitmap.reset(zint.ToBitmap());
    EstiraImagen();
}
