// The sheet renderer: every label of the current sheet drawn on the current
// page of the print job. Number and variable-text labels are printed as text
// in a font scaled from the screen and rotated by the label's angle; barcode,
// image and QR labels as pictures through the bitmap printer.
#include "render/ImpresionEtiquetas.h"

#include "app/Main.h"
#include "model/Archivos.h"
#include "model/MyLabel.h"
#include "model/TextoEtiqueta.h"
#include "platform/Excepciones.h"
#include "print/ImpresorDIB.h"
#include "print/MulDiv.h"
#include "print/TrabajoImpresion.h"
#include "render/CargaImagen.h"
#include "render/QR.h"
#include "render/ZintWrapper.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <zint.h>

// ---------------------------------------------------------------------------
// Arithmetic

std::int32_t AnguloNormalizado(std::int32_t angulo) {
    std::int32_t a = angulo;
    if (a >= 3600 || a <= -3600)
        a %= 3600;
    if (a < 0)
        a += 3600;
    return a;
}

QPoint InicioTexto(std::int32_t a, int w, int h) {
    const double t = a / 10.0 * M_PI / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    auto trunca = [](double v) { return static_cast<int>(v); };
    if (a < 900)
        return {0, trunca(w * s)};
    if (a == 900)
        return {0, w};
    if (a < 1800)
        return {trunca(-w * c), trunca(w * s - h * c)};
    if (a == 1800)
        return {w, h};
    if (a < 2700)
        return {trunca(-w * c - h * s), trunca(-h * c)};
    return {trunca(-h * s), 0};
}

QRect CajaImagen(int w, int h, int W, int H) {
    if (w > W || h > H) {
        // Two sizes fixed by the picture's own ratio; the side that exceeds
        // most is fitted first, then the other when that one still exceeds.
        const double r = static_cast<double>(w) / h;
        // A very long, thin picture scales one side far beyond 32 bits; that
        // fit is never the one taken, but its side must stay a number.
        auto lado = [](double v) {
            constexpr double maximo = std::numeric_limits<int>::max();
            return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -maximo, maximo));
        };
        const QSize porAncho(W, lado(W / r));
        const QSize porAlto(lado(H * r), H);
        QSize actual(w, h);
        for (int vuelta = 0; vuelta < 4 && (actual.width() > W || actual.height() > H); ++vuelta)
            actual = actual.width() - W > actual.height() - H ? porAncho : porAlto;
        w = actual.width();
        h = actual.height();
    }
    return QRect((W - w) / 2, (H - h) / 2, w, h);
}

int AlturaAjustada(int inicial, int objetivo, const std::function<int(int)>& ancho, int pista) {
    constexpr int minimo = 1;
    constexpr int maximo = 16384; // a character taller than any paper
    std::map<int, int> medidas;
    auto w = [&](int p) {
        auto it = medidas.find(p);
        if (it != medidas.end())
            return it->second;
        const int v = ancho(p);
        medidas.emplace(p, v);
        return v;
    };
    const int p0 = std::clamp(inicial, minimo, maximo);

    // The height found for the text before is mostly the answer again: when
    // it and its neighbour bracket the target, widths growing with the height
    // tell on which side of it the first height lies without measuring it.
    if (pista > minimo && pista <= p0 && w(pista) > objetivo && w(pista - 1) < objetivo)
        return pista;
    if (pista >= minimo && pista < p0 && w(pista) <= objetivo && w(pista + 1) > objetivo)
        return w(pista) < objetivo ? pista + 1 : pista;
    if (pista > p0 && pista <= maximo && w(pista) >= objetivo && w(pista - 1) < objetivo)
        return pista;

    if (w(p0) > objetivo) {
        // Smaller: the largest height whose text is not wider than the target,
        // then one step larger when it is narrower.
        auto cabe = [&](int p) { return w(p) <= objetivo; };
        int lo = 0, hi = p0; // cabe(lo), !cabe(hi)
        const int h = (pista >= minimo && pista < p0) ? pista : p0 - 1;
        if (h < minimo)
            return minimo;
        if (cabe(h)) {
            lo = h;
            for (int paso = 1;; paso *= 2) {
                const int c = lo + paso;
                if (c >= hi)
                    break;
                if (!cabe(c)) {
                    hi = c;
                    break;
                }
                lo = c;
            }
        } else {
            hi = h;
            for (int paso = 1;; paso *= 2) {
                const int c = hi - paso;
                if (c <= minimo) {
                    if (hi == minimo || !cabe(minimo))
                        return minimo;
                    lo = minimo;
                    break;
                }
                if (cabe(c)) {
                    lo = c;
                    break;
                }
                hi = c;
            }
        }
        while (hi - lo > 1) {
            const int m = lo + (hi - lo) / 2;
            (cabe(m) ? lo : hi) = m;
        }
        return w(lo) < objetivo ? lo + 1 : lo;
    }

    // Larger: the smallest height from the first one on whose text is at
    // least as wide as the target.
    auto llega = [&](int p) { return w(p) >= objetivo; };
    if (llega(p0))
        return p0;
    int lo = p0, hi = maximo; // !llega(lo), llega(hi)
    const int h = (pista > p0 && pista <= maximo) ? pista : p0 + 1;
    if (!llega(h)) {
        lo = h;
        for (int paso = 1;; paso *= 2) {
            if (lo >= maximo)
                return maximo;
            const int c = std::min(maximo, lo + paso);
            if (llega(c)) {
                hi = c;
                break;
            }
            lo = c;
        }
    } else {
        hi = h;
        for (int paso = 1;; paso *= 2) {
            const int c = hi - paso;
            if (c <= lo)
                break;
            if (!llega(c)) {
                lo = c;
                break;
            }
            hi = c;
        }
    }
    while (hi - lo > 1) {
        const int m = lo + (hi - lo) / 2;
        (llega(m) ? hi : lo) = m;
    }
    return hi;
}

// ---------------------------------------------------------------------------
// Pictures of one run

const CacheImpresion::Entrada* CacheImpresion::Busca(const MyLabel* etiqueta,
                                                     const QString& clave) const {
    auto it = imagenes.find(etiqueta);
    if (it == imagenes.end() || it->second.clave != clave)
        return nullptr;
    return &it->second;
}

const CacheImpresion::Entrada& CacheImpresion::Guarda(const MyLabel* etiqueta, const QString& clave,
                                                      bool ok, QImage imagen, QSize propio,
                                                      QString motivo) {
    Entrada& e = imagenes[etiqueta];
    e.clave = clave;
    e.ok = ok;
    e.imagen = ok ? std::move(imagen) : QImage();
    e.propio = propio.isEmpty() ? e.imagen.size() : propio;
    e.motivo = ok ? QString() : std::move(motivo);
    return e;
}

QSize TamanoImpreso(QSize propio, int W, int H, double mmPorPixelX, double mmPorPixelY, int pppX,
                    int pppY) {
    if (propio.isEmpty())
        return propio;
    const QRect caja = CajaImagen(propio.width(), propio.height(), W, H);
    auto pixeles = [](int px, double mmPorPixel, int ppp) {
        const double pulgadas = px * mmPorPixel / 25.4;
        const double p = std::ceil(pulgadas * std::min(std::max(ppp, 1), kPppMaximoFoto) - 1e-9);
        return static_cast<int>(std::clamp(p, 1.0, 1e9));
    };
    return propio.boundedTo(
        QSize(pixeles(caja.width(), mmPorPixelX, pppX), pixeles(caja.height(), mmPorPixelY, pppY)));
}

int CacheImpresion::Altura(const MyLabel* etiqueta) const {
    auto it = alturas.find(etiqueta);
    return it == alturas.end() ? 0 : it->second;
}

void CacheImpresion::GuardaAltura(const MyLabel* etiqueta, int altura) {
    alturas[etiqueta] = altura;
}

CacheImpresion::MedidasTexto& CacheImpresion::Medidas(const MyLabel* etiqueta,
                                                      const QString& clave) {
    MedidasTexto& m = medidas[etiqueta];
    if (m.clave != clave) {
        m = MedidasTexto();
        m.clave = clave;
    }
    return m;
}

const QString& CacheImpresion::ClaveFuente(const MyLabel* etiqueta, const QFont& fuente) {
    auto it = clavesFuente.find(etiqueta);
    if (it == clavesFuente.end())
        it = clavesFuente.emplace(etiqueta, Fuente{fuente, fuente.key()}).first;
    else if (!(it->second.fuente == fuente))
        it->second = Fuente{fuente, fuente.key()};
    return it->second.clave;
}

const CacheImpresion::MetricasAltura& CacheImpresion::MetricasEn(const MyLabel* etiqueta,
                                                                 const QFont& fuente,
                                                                 QPaintDevice* dispositivo,
                                                                 int altura) {
    MetricasFuente& m = metricas[etiqueta];
    if (m.dispositivo != dispositivo || !(m.fuente == fuente)) {
        m.porAltura.clear();
        m.fuente = fuente;
        m.dispositivo = dispositivo;
    }
    auto it = m.porAltura.find(altura);
    if (it == m.porAltura.end()) {
        QFont f = fuente;
        f.setPixelSize(altura);
        it = m.porAltura
                 .emplace(altura, MetricasAltura{QFontMetrics(f, dispositivo),
                                                 QFontMetricsF(f, dispositivo).ascent()})
                 .first;
    }
    return it->second;
}

const QFontMetrics& CacheImpresion::Metricas(const MyLabel* etiqueta, const QFont& fuente,
                                             QPaintDevice* dispositivo, int altura) {
    return MetricasEn(etiqueta, fuente, dispositivo, altura).metricas;
}

double CacheImpresion::Ascenso(const MyLabel* etiqueta, const QFont& fuente,
                               QPaintDevice* dispositivo, int altura) {
    return MetricasEn(etiqueta, fuente, dispositivo, altura).ascenso;
}

const QFontMetrics& CacheImpresion::MetricasPantalla(const MyLabel* etiqueta, const QFont& fuente) {
    auto it = pantalla.find(etiqueta);
    if (it == pantalla.end() || !(it->second.fuente == fuente)) {
        QImage medida(1, 1, QImage::Format_RGB32); // 96 dpi, as MideTextoRotado measures
        Pantalla nueva{fuente, QFontMetrics(FuenteEnPixeles(fuente), &medida)};
        if (it == pantalla.end())
            it = pantalla.emplace(etiqueta, std::move(nueva)).first;
        else
            it->second = std::move(nueva);
    }
    return it->second.metricas;
}

void CacheImpresion::MarcaPorMostrar(const MyLabel* etiqueta) {
    porMostrar.insert(etiqueta);
}

bool CacheImpresion::PorMostrar(const MyLabel* etiqueta) const {
    return porMostrar.count(etiqueta) != 0;
}

void CacheImpresion::Mostrada(const MyLabel* etiqueta) {
    porMostrar.erase(etiqueta);
}

void MuestraTextosImpresos(const std::vector<MyLabel*>& etiquetas, CacheImpresion& cache) {
    for (MyLabel* e : etiquetas) {
        if (!cache.PorMostrar(e))
            continue;
        cache.Mostrada(e);
        if (!e->EsTexto())
            continue;
        // The label shows the printed text, drawn as on screen, and stays
        // where it was.
        const QRect sitio = e->geometry();
        e->DibujaTextoRotado(e->Texto, e->CanvasFont, e->Inclinacion, true);
        e->move(sitio.topLeft());
        e->resize(sitio.size());
    }
}

// ---------------------------------------------------------------------------
// The renderer

namespace {

// The barcode that zint has buffered, as ToBitmap gives it and reduced as
// SinRepeticiones reduces it: when its rows (or its columns) all repeat, the
// one row (or column) is taken straight from zint's pixels instead of turning
// the whole symbol into a picture first.
QImage BarrasDe(ZintWrapper& zint) {
    const zint_symbol* s = zint.m_sym;
    if (!s || !s->bitmap || s->bitmap_width <= 0 || s->bitmap_height <= 0 || s->bitmap[0] == '0' ||
        s->bitmap[0] == '1' || (s->output_options & OUT_BUFFER_INTERMEDIATE) != 0) {
        // No picture, or one ToBitmap refuses with its own message.
        std::unique_ptr<QImage> barras(zint.ToBitmap());
        return barras ? SinRepeticiones(*barras) : QImage();
    }
    const int w = s->bitmap_width, h = s->bitmap_height;
    const unsigned char* pixeles = s->bitmap;
    const std::size_t bytesFila = std::size_t(w) * 3;
    auto color = [](const unsigned char* p) {
        return 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) |
               std::uint32_t(p[0]);
    };
    bool filasIguales = true;
    for (int y = 1; y < h && filasIguales; ++y)
        filasIguales = std::memcmp(pixeles + y * bytesFila, pixeles, bytesFila) == 0;
    if (filasIguales) {
        QImage fila(w, 1, QImage::Format_RGB32);
        auto* destino = reinterpret_cast<std::uint32_t*>(fila.scanLine(0));
        for (int x = 0; x < w; ++x)
            destino[x] = color(pixeles + 3 * x);
        return fila;
    }
    bool columnasIguales = true;
    for (int y = 0; y < h && columnasIguales; ++y) {
        const unsigned char* f = pixeles + y * bytesFila;
        for (int x = 1; x < w && columnasIguales; ++x)
            columnasIguales = std::memcmp(f + 3 * x, f, 3) == 0;
    }
    if (columnasIguales) {
        // ToBitmap turns zint's rows upside down.
        QImage columna(1, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            *reinterpret_cast<std::uint32_t*>(columna.scanLine(h - 1 - y)) =
                color(pixeles + y * bytesFila);
        return columna;
    }
    std::unique_ptr<QImage> barras(zint.ToBitmap());
    return barras ? *barras : QImage();
}

// A picture that could not be made: kept so, and its reason raised.
[[noreturn]] void NoHecha(MyLabel* e, CacheImpresion& cache, const QString& clave,
                          const QString& motivo) {
    throw Exception(cache.Guarda(e, clave, false, QImage(), QSize(), motivo).motivo);
}

// The picture of a picture label for the sheet it carries, kept while it
// repeats; a photo at the size it prints at (`maximo`: see TamanoImpreso).
// Raises Exception with the reason when it cannot be made (again for a
// picture kept as not made).
const CacheImpresion::Entrada& ImagenDe(MyLabel* e, CacheImpresion& cache,
                                        const std::function<QSize(QSize)>& maximo) {
    QString clave;
    auto guardada = [&]() -> const CacheImpresion::Entrada* {
        const auto* entrada = cache.Busca(e, clave);
        if (entrada && !entrada->ok)
            throw Exception(entrada->motivo);
        return entrada;
    };
    if (e->Tipo == etCode39 || e->Tipo == etCode128) {
        const QString texto = e->GeneraTexto(e->ValorActual);
        clave = QLatin1Char('B') + QString::number(SimbologiaZint(e->Tipo)) + QLatin1Char('|') +
                QString::number(e->Inclinacion / 10) + QLatin1Char('|') + texto;
        if (const auto* entrada = guardada())
            return *entrada;
        ZintWrapper zint;
        ZintOptions opciones;
        opciones.symbology = SimbologiaZint(e->Tipo);
        opciones.scale = 2;
        opciones.rotate_angle = e->Inclinacion / 10;
        opciones.output_options = 1024;
        // Bars fill their box whatever their size: one row of them prints the
        // same, so zint draws them as short as it can.
        opciones.height = 0.5f;
        zint.SetOptions(opciones);
        zint.CreateSymbol();
        zint.Encode(AUtf8(texto)); // raises with zint's text when zint refuses it
        zint.Buffer();
        // Black and white bars are taken straight into one bit per pixel.
        QImage barras = zint.BarrasBinarias();
        if (barras.isNull()) {
            barras = BarrasDe(zint);
            if (barras.isNull())
                NoHecha(e, cache, clave,
                        QStringLiteral("The barcode of \"%1\" could not be made.").arg(texto));
            barras = ImagenBinaria(barras);
        }
        return cache.Guarda(e, clave, true, std::move(barras));
    }
    if (e->Tipo == etImagenVariable) {
        // The label's size is part of the key: the picture is made for its box.
        clave = QLatin1Char('I') + QString::number(e->width()) + QLatin1Char('x') +
                QString::number(e->height()) + QLatin1Char('|') + e->ItemActual;
        if (const auto* entrada = guardada())
            return *entrada;
        QImage imagen;
        QSize propio;
        const ResultadoCarga r =
            CargaImagenReducida(e->ItemActual, imagen, kCalidadImpresion, maximo, propio);
        if (!r.ok || imagen.isNull())
            NoHecha(e, cache, clave, r.mensaje.isEmpty() ? e->ItemActual : r.mensaje);
        return cache.Guarda(e, clave, true, ImagenOpaca(imagen), propio);
    }
    // Variable QR code, sized for the label's width.
    clave = QLatin1Char('Q') + QString::number(e->width()) + QLatin1Char('|') + e->ItemActual;
    if (const auto* entrada = guardada())
        return *entrada;
    QImage qr;
    if (!GeneraQRBinario(e->ItemActual, qr, e->width()) || qr.isNull())
        NoHecha(e, cache, clave,
                QStringLiteral("The QR code of a text of %1 characters could not be made.")
                    .arg(e->ItemActual.size()));
    return cache.Guarda(e, clave, true, std::move(qr));
}

} // namespace

namespace {

// A number or variable-text label made for the page: its text in the label's
// font, fitted to the screen text's width scaled to the printer, rotated by
// its angle; `trazo` takes what is drawn.
template <class Trazo>
void PreparaTexto(TFFolimatic& ventana, MyLabel* e, QPaintDevice* dispositivo,
                  const MedidasPagina& medidas, CacheImpresion& cache, Trazo& trazo) {
    // The printer font: the label's, at its size in points on the printer.
    QFont fuente = e->CanvasFont;
    int inicial = 0;
    if (fuente.pointSizeF() > 0)
        inicial = static_cast<int>(std::lround(fuente.pointSizeF() * medidas.pixelesY / 72.0));
    else
        inicial = MulDiv(fuente.pixelSize(), medidas.pixelesY, 96);

    if (e->Tipo == etNumero)
        e->GeneraTexto(e->ValorActual);
    else
        e->GeneraTextoVariable(e->ItemActual);
    const QString texto = e->Texto;

    e->LimitesGuardados = {e->x(), e->y(), e->width(), e->height()};
    // The text is placed as the label would stand on screen showing it; the
    // label's picture is drawn when the screen is due (MuestraTextosImpresos).
    cache.MarcaPorMostrar(e);
    // The same text in the same font on the same place measures the same:
    // its measures are kept while the label prints it again.
    const QRect sitio = e->geometry();
    CacheImpresion::MedidasTexto& medido = cache.Medidas(
        e, cache.ClaveFuente(e, e->CanvasFont) + QLatin1Char('|') +
               QString::number(e->Inclinacion) + QLatin1Char('|') + QString::number(sitio.x()) +
               QLatin1Char(',') + QString::number(sitio.y()) + QLatin1Char(',') +
               QString::number(sitio.width()) + QLatin1Char(',') + QString::number(sitio.height()) +
               QLatin1Char('|') + texto);
    if (!medido.medida) {
        medido.caja = e->MideTextoRotado(texto, e->CanvasFont, e->Inclinacion, true,
                                         &cache.MetricasPantalla(e, e->CanvasFont));
        medido.medida = true;
        ++cache.textosMedidos;
    }
    const CajaTextoRotado& caja = medido.caja;

    const std::int32_t a = AnguloNormalizado(e->Inclinacion);
    // The screen text at 96 dpi: its advance and the font's line height (the
    // height of "jÜ"), as the label's canvas measures them.
    const int w = caja.anchoTexto;
    const int h = caja.H;

    const int anchoFisico = medidas.anchoFisico;
    const int anchoPapel = ventana.MmAPxX(ventana.papermmx);
    const int objetivo = MulDiv(w, anchoFisico, anchoPapel);

    auto anchoEn = [&](int altura) {
        auto it = medido.anchos.find(altura);
        if (it != medido.anchos.end())
            return it->second;
        const int ancho =
            cache.Metricas(e, e->CanvasFont, dispositivo, altura).horizontalAdvance(texto);
        medido.anchos.emplace(altura, ancho);
        ++cache.textosMedidos;
        return ancho;
    };
    const int altura = AlturaAjustada(inicial, objetivo, anchoEn, cache.Altura(e));
    cache.GuardaAltura(e, altura);
    fuente.setPixelSize(altura);
    const double ascenso = cache.Ascenso(e, e->CanvasFont, dispositivo, altura);

    const QPoint inicio = InicioTexto(a, w, h);
    const int X =
        MulDiv(caja.posicion.x() + inicio.x(), anchoFisico, anchoPapel) - medidas.desplazamientoX;
    const int Y =
        MulDiv(caja.posicion.y() + inicio.y(), anchoFisico, anchoPapel) - medidas.desplazamientoY;

    // Marks above the letters (a Roman double overline) stay in the cell, as
    // on screen, the screen's drop scaled to the page.
    if (medido.bajada < 0)
        medido.bajada = BajadaLineaBase(FuenteEnPixeles(e->CanvasFont), texto);
    const int bajada = MulDiv(medido.bajada, anchoFisico, anchoPapel);

    trazo.texto = texto;
    trazo.fuente = std::move(fuente);
    trazo.color = e->CanvasFontColor;
    trazo.origen = QPoint(X, Y);
    trazo.giro = -a / 10.0; // counter-clockwise on the page
    trazo.base = ascenso + std::max(bajada, 0);
}

} // namespace

EtiquetasPreparadas::Trazo& EtiquetasPreparadas::Siguiente() {
    if (usados == trazos.size())
        trazos.emplace_back();
    Trazo& trazo = trazos[usados++];
    trazo.imagen.reset();
    return trazo;
}

void EtiquetasPreparadas::Prepara(TFFolimatic& ventana, TrabajoImpresion& trabajo,
                                  CacheImpresion& cache) {
    usados = 0;
    QPainter* lienzo = trabajo.Canvas();
    if (!lienzo || !trabajo.Printing())
        return;
    // The device's measures are read once for the sheet.
    const MedidasPagina medidas = trabajo.Medidas();
    QPaintDevice* dispositivo = lienzo->device();
    const std::vector<MyLabel*>& etiquetas = ventana.label_vector;
    try {
        for (std::size_t i = 0; i < etiquetas.size(); ++i) {
            MyLabel* e = etiquetas[i];
            if (e->EsTexto()) {
                PreparaTexto(ventana, e, dispositivo, medidas, cache, Siguiente());
                continue;
            }
            // Nothing to print: an empty item, or a picture list left empty.
            if (e->ItemActual.isEmpty() || (e->Tipo == etImagenVariable && e->vData.empty()))
                continue;
            const int W = e->width(), H = e->height();
            const CacheImpresion::Entrada& entrada = ImagenDe(e, cache, [&](QSize propio) {
                return TamanoImpreso(propio, W, H, ventana.PxAMmX(1), ventana.PxAMmY(1),
                                     medidas.pixelesX, medidas.pixelesY);
            });
            const bool barras = e->Tipo == etCode39 || e->Tipo == etCode128;
            const int L = e->x(), T = e->y();
            int offX = 0, offY = 0;
            if (!barras) {
                const QRect caja =
                    CajaImagen(entrada.propio.width(), entrada.propio.height(), W, H);
                offX = caja.x();
                offY = caja.y();
            }
            const QWidget* hoja = ventana.Panel2;
            const std::int32_t margenes[4] = {
                static_cast<std::int32_t>(ventana.PxAMmX(L + offX) * 100),
                static_cast<std::int32_t>(ventana.PxAMmY(T + offY) * 100),
                static_cast<std::int32_t>(ventana.PxAMmX(hoja->width() - (L + W) + offX) * 100),
                static_cast<std::int32_t>(ventana.PxAMmY(hoja->height() - (T + H) + offY) * 100)};
            Trazo& trazo = Siguiente();
            trazo.imagen.emplace(entrada.imagen, trabajo, margenes, false);
            // Barcodes and QR codes keep every pixel: no lossy compression.
            trazo.sinPerdida = e->Tipo != etImagenVariable;
        }
    } catch (const Exception&) {
        usados = 0;
        throw;
    } catch (const std::exception& error) {
        usados = 0;
        throw Exception(QString::fromLocal8Bit(error.what()));
    }
}

void EtiquetasPreparadas::Dibuja(TrabajoImpresion& trabajo) {
    QPainter* lienzo = trabajo.Canvas();
    if (!lienzo)
        return;
    lienzo->setBackgroundMode(Qt::TransparentMode);
    for (std::size_t i = 0; i < usados; ++i) {
        Trazo& trazo = trazos[i];
        if (trazo.imagen) {
            lienzo->setRenderHint(QPainter::LosslessImageRendering, trazo.sinPerdida);
            trazo.imagen->Imprime();
            lienzo->setRenderHint(QPainter::LosslessImageRendering, false);
            continue;
        }
        lienzo->save();
        lienzo->translate(trazo.origen);
        lienzo->rotate(trazo.giro);
        lienzo->setFont(trazo.fuente);
        lienzo->setPen(trazo.color);
        lienzo->drawText(QPointF(0, trazo.base), trazo.texto);
        lienzo->restore();
    }
}

void TFFolimatic::ImprimeEtiquetas() {
    TrabajoImpresion* trabajo = trabajoImpresion;
    if (!trabajo || !trabajo->Canvas())
        return;
    CacheImpresion propia;
    CacheImpresion& cache = cacheImpresion ? *cacheImpresion : propia;
    // A page printed outside a run shows its texts on screen at once.
    struct AlTerminar {
        std::vector<MyLabel*>& etiquetas;
        CacheImpresion* propia;
        ~AlTerminar() {
            if (propia) {
                try {
                    MuestraTextosImpresos(etiquetas, *propia);
                } catch (...) {
                }
            }
        }
    } alTerminar{label_vector, cacheImpresion ? nullptr : &propia};

    // Every label is made before any is drawn: a label that cannot be made
    // leaves the page as it was.
    EtiquetasPreparadas etiquetas;
    etiquetas.Prepara(*this, *trabajo, cache);
    etiquetas.Dibuja(*trabajo);
}
