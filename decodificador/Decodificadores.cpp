#include "Decodificadores.h"

#include "render/LimiteImagen.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QSvgRenderer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <memory>

#include <emf2svg.h>
// libwmf last: its headers define macros (U8, U16, ...) that clash with Qt's names.
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace decodificador {
namespace {

// Metafile sizes are turned into pixels at the usual screen resolution.
constexpr int kPpiPantalla = 96;

bool Cabe(double ancho, double alto, qint64 bytesMaximos) {
    return ImagenAdmisible(ancho, alto) &&
           ancho * alto * 4 <= double(std::min(bytesMaximos, kBytesMaximosImagen));
}

QImage NuevoLienzo(const Lienzo& lienzo, QSize tam) {
    QImage img = lienzo ? lienzo(tam) : QImage(tam, QImage::Format_RGB32);
    if (img.size() != tam || img.format() != QImage::Format_RGB32)
        return {};
    return img;
}

// a × b / c rounded to the nearest whole number, halves away from zero; -1 when c is 0.
int MulDiv(qint64 a, qint64 b, qint64 c) {
    if (c == 0)
        return -1;
    const qint64 producto = a * b;
    const bool negativo = (producto < 0) != (c < 0);
    const qint64 q = (std::llabs(producto) + std::llabs(c) / 2) / std::llabs(c);
    return int(negativo ? -q : q);
}

// ---------------------------------------------------------------------------
// PDF pages

// The pixels of a page of `puntos` at `ppp` dots per inch, rounded up. A
// page that would not fit the bound on a picture's memory at that resolution
// (A2 and larger at 600 dpi) is rendered at the highest resolution at which
// its longest side is the widest picture (A2 at about 495 dpi), so that it
// fits whatever its proportions; a page that fits keeps its resolution. Empty
// for a page of no size.
QSize TamanoPagina(QSizeF puntos, double ppp) {
    const double largo = std::max(puntos.width(), puntos.height());
    if (!(puntos.width() > 0 && puntos.height() > 0 && largo < 1e9))
        return {};
    double escala = ppp / 72.0;
    const bool reducida =
        !ImagenAdmisible(std::ceil(puntos.width() * escala), std::ceil(puntos.height() * escala)) &&
        std::ceil(largo * escala) > kLadoMaximoImagen;
    if (!reducida)
        return {std::max(1, int(std::ceil(puntos.width() * escala))),
                std::max(1, int(std::ceil(puntos.height() * escala)))};
    escala = kLadoMaximoImagen / largo;
    // The longest side at exactly the widest picture, whatever the rounding.
    auto lado = [&](double p) {
        const double pixeles =
            p == largo ? std::min(std::ceil(p * escala - 1e-6), double(kLadoMaximoImagen))
                       : std::ceil(p * escala);
        return std::clamp(static_cast<int>(pixeles), 1, kLadoMaximoImagen);
    };
    return {lado(puntos.width()), lado(puntos.height())};
}

// One pixel laid over opaque white.
inline QRgb SobreBlanco(QRgb p, bool premultiplicado) {
    const uint a = qAlpha(p);
    if (a == 255)
        return p;
    if (a == 0)
        return 0xFFFFFFFFu;
    const uint blanco = 255 - a;
    auto canal = [&](uint c) {
        return premultiplicado ? c + blanco : (c * a + 255 * blanco + 127) / 255;
    };
    return qRgb(int(canal(qRed(p))), int(canal(qGreen(p))), int(canal(qBlue(p))));
}

// Lays a picture with alpha over opaque white into `destino` (32-bit RGB of
// the same size), which may be the picture itself. Four pixels at a time when
// they are all opaque or all transparent, as most of a page is; into another
// picture they are written past the caches (streaming stores), so that the
// destination is not read first.
void SobreBlanco(const QImage& origen, QImage& destino) {
    const bool premultiplicado = origen.format() == QImage::Format_ARGB32_Premultiplied;
    const bool enSitio = origen.constBits() == destino.constBits();
    const __m128i alfa = _mm_set1_epi32(int(0xFF000000u));
    const __m128i blanco = _mm_set1_epi32(-1);
    const int ancho = origen.width();
    for (int y = 0; y < origen.height(); ++y) {
        const auto* de = reinterpret_cast<const QRgb*>(origen.constScanLine(y));
        auto* a = reinterpret_cast<QRgb*>(destino.scanLine(y));
        int x = 0;
        // Up to a 16-byte boundary of the destination.
        for (; x < ancho && (reinterpret_cast<quintptr>(a + x) & 15) != 0; ++x)
            a[x] = SobreBlanco(de[x], premultiplicado);
        for (; x + 4 <= ancho; x += 4) {
            const __m128i cuatro = _mm_loadu_si128(reinterpret_cast<const __m128i*>(de + x));
            const __m128i a4 = _mm_and_si128(cuatro, alfa);
            auto* d = reinterpret_cast<__m128i*>(a + x);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a4, alfa)) == 0xFFFF) {
                if (!enSitio)
                    _mm_stream_si128(d, cuatro);
            } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a4, _mm_setzero_si128())) == 0xFFFF) {
                if (enSitio)
                    _mm_store_si128(d, blanco);
                else
                    _mm_stream_si128(d, blanco);
            } else {
                for (int k = 0; k < 4; ++k)
                    a[x + k] = SobreBlanco(de[x + k], premultiplicado);
            }
        }
        for (; x < ancho; ++x)
            a[x] = SobreBlanco(de[x], premultiplicado);
    }
    _mm_sfence();
}

// ---------------------------------------------------------------------------
// Metafiles: turned into SVG (libwmf's SVG device, libemf2svg), then drawn
// onto white at the metafile's own size.

struct LiberaApiWmf {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};

int EscribeSvg(char* texto, void* contexto) {
    static_cast<QByteArray*>(contexto)->append(texto);
    return 0;
}

int ReiniciaSvg(void* contexto) {
    static_cast<QByteArray*>(contexto)->clear();
    return 0;
}

// A placeable metafile starts with this key, its frame and its units per inch.
constexpr quint32 kClaveWmfColocable = 0x9AC6CDD7u;

bool WmfASvg(QByteArray datos, QByteArray& svg, QSize& tam) {
    const auto* bytes = reinterpret_cast<const uchar*>(datos.constData());
    const bool colocable =
        datos.size() >= 22 && qFromLittleEndian<quint32>(bytes) == kClaveWmfColocable;
    int pulgada = 0;
    qint64 anchoUnidades = 0, altoUnidades = 0;
    if (colocable) {
        const qint16 izquierda = qFromLittleEndian<qint16>(bytes + 6);
        const qint16 arriba = qFromLittleEndian<qint16>(bytes + 8);
        const qint16 derecha = qFromLittleEndian<qint16>(bytes + 10);
        const qint16 abajo = qFromLittleEndian<qint16>(bytes + 12);
        pulgada = qFromLittleEndian<quint16>(bytes + 14);
        if (pulgada == 0)
            return false;
        anchoUnidades = qint64(derecha) - izquierda;
        altoUnidades = qint64(abajo) - arriba;
    }

    wmfAPI* crudo = nullptr;
    wmfAPI_Options opciones{};
    opciones.function = wmf_svg_function;
    // Its errors become our message; nothing goes to the console.
    const unsigned long banderas = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR;
    const wmf_error_t creado = wmf_api_create(&crudo, banderas, &opciones);
    std::unique_ptr<wmfAPI, LiberaApiWmf> api(crudo);
    if (creado != wmf_E_None || !api)
        return false;
    if (wmf_mem_open(api.get(), reinterpret_cast<unsigned char*>(datos.data()),
                     long(datos.size())) != wmf_E_None)
        return false;
    wmfD_Rect marco{};
    if (wmf_scan(api.get(), 0, &marco) != wmf_E_None)
        return false;

    if (colocable) {
        // The picture is the placeable frame, as the system draws it, not the
        // extent of what is drawn. libwmf's device units are points.
        tam = QSize(std::max(0, MulDiv(anchoUnidades, kPpiPantalla, pulgada)),
                    std::max(0, MulDiv(altoUnidades, kPpiPantalla, pulgada)));
        marco.TL.x = 0;
        marco.TL.y = 0;
        marco.BR.x = float(double(anchoUnidades) * 72.0 / pulgada);
        marco.BR.y = float(double(altoUnidades) * 72.0 / pulgada);
    } else {
        unsigned int ancho = 0, alto = 0;
        if (wmf_display_size(api.get(), &ancho, &alto, kPpiPantalla, kPpiPantalla) != wmf_E_None)
            return false;
        tam = QSize(int(std::min<unsigned>(ancho, INT32_MAX)),
                    int(std::min<unsigned>(alto, INT32_MAX)));
    }
    if (tam.isEmpty())
        return true; // a picture of no pixels: nothing to draw

    wmfStream salida{&svg, EscribeSvg, ReiniciaSvg};
    wmf_svg_t* dispositivo = WMF_SVG_GetData(api.get());
    dispositivo->out = &salida;
    static char descripcion[] = "Folimatic";
    dispositivo->Description = descripcion;
    dispositivo->bbox = marco;
    dispositivo->width = unsigned(tam.width());
    dispositivo->height = unsigned(tam.height());
    return wmf_play(api.get(), 0, &marco) == wmf_E_None && !svg.isEmpty();
}

constexpr quint32 kFirmaEmf = 0x464D4520u; // " EMF"

bool EmfASvg(QByteArray datos, QByteArray& svg, QSize& tam) {
    const auto* bytes = reinterpret_cast<const uchar*>(datos.constData());
    if (datos.size() < 88 || qFromLittleEndian<quint32>(bytes) != 1 ||
        qFromLittleEndian<quint32>(bytes + 40) != kFirmaEmf)
        return false;
    // The frame, in hundredths of a millimetre, gives the picture's size.
    const qint64 izquierda = qFromLittleEndian<qint32>(bytes + 24);
    const qint64 arriba = qFromLittleEndian<qint32>(bytes + 28);
    const qint64 derecha = qFromLittleEndian<qint32>(bytes + 32);
    const qint64 abajo = qFromLittleEndian<qint32>(bytes + 36);
    tam = QSize(std::max(0, MulDiv(derecha - izquierda, kPpiPantalla, 2540)),
                std::max(0, MulDiv(abajo - arriba, kPpiPantalla, 2540)));

    generatorOptions opciones{};
    static char sinPrefijo[] = "";
    opciones.nameSpace = sinPrefijo;
    opciones.svgDelimiter = true;
    opciones.emfplus = false; // the plain records, as the system plays them
    char* texto = nullptr;
    size_t largo = 0;
    const int correcto = emf2svg(datos.data(), size_t(datos.size()), &texto, &largo, &opciones);
    std::unique_ptr<char, decltype(&std::free)> liberar(texto, &std::free);
    if (!correcto || !texto || largo == 0)
        return false;
    svg = QByteArray(texto, qsizetype(largo));
    return true;
}

} // namespace

Estado DecodificaPdf(const QByteArray& datos, int calidad, qint64 bytesMaximos,
                     const Lienzo& lienzo, QImage& salida) {
    try {
        QByteArray copia(datos);
        QBuffer dispositivo(&copia);
        dispositivo.open(QIODevice::ReadOnly);
        QPdfDocument documento;
        documento.load(&dispositivo);
        // The whole document is at hand, so loading ends here; Qt PDF may
        // report the status Error with no error for a document whose page
        // tree is broken, which the page below tells.
        if (documento.error() != QPdfDocument::Error::None ||
            documento.status() == QPdfDocument::Status::Loading ||
            documento.status() == QPdfDocument::Status::Null)
            return Estado::PdfNoCarga;
        // Only the first page is ever read.
        const QSizeF puntos = documento.pageCount() > 0 ? documento.pagePointSize(0) : QSizeF();
        if (!puntos.isValid())
            return Estado::PdfSinPagina;
        const QSize tam = TamanoPagina(puntos, calidad == 1 ? 600.0 : 220.0);
        if (tam.isEmpty() || !Cabe(tam.width(), tam.height(), bytesMaximos))
            return Estado::PdfSinBitmap;

        // Annotations and text for LCD screens, at both qualities.
        QPdfDocumentRenderOptions opciones;
        opciones.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations |
                                QPdfDocumentRenderOptions::RenderFlag::OptimizedForLcd);
        QImage pagina = documento.render(0, tam, opciones);
        if (pagina.size() != tam)
            return Estado::PdfSinBitmap;
        if (pagina.format() != QImage::Format_ARGB32_Premultiplied &&
            pagina.format() != QImage::Format_ARGB32)
            pagina.convertTo(QImage::Format_ARGB32);
        // The page comes on a transparent background: lay it on opaque white,
        // in place when the picture is ours (a second bitmap of this size
        // would cost as much again).
        if (!lienzo) {
            SobreBlanco(pagina, pagina);
            if (!pagina.reinterpretAsFormat(QImage::Format_RGB32))
                return Estado::PdfSinBitmap;
            salida = std::move(pagina);
            return Estado::Correcto;
        }
        QImage destino = NuevoLienzo(lienzo, tam);
        if (destino.isNull())
            return Estado::PdfSinBitmap;
        SobreBlanco(pagina, destino);
        salida = std::move(destino);
        return Estado::Correcto;
    } catch (...) {
        return Estado::PdfExcepcion;
    }
}

Estado DecodificaMetarchivo(const QByteArray& datos, Formato formato, qint64 bytesMaximos,
                            const Lienzo& lienzo, QImage& salida, QSize* tamano) {
    QByteArray svg;
    QSize tam;
    try {
        const bool correcto =
            formato == Formato::Emf ? EmfASvg(datos, svg, tam) : WmfASvg(datos, svg, tam);
        if (!correcto)
            return Estado::MetarchivoMalo;
    } catch (...) {
        return Estado::MetarchivoMalo;
    }
    if (tam.isEmpty()) {
        salida = QImage();
        return Estado::Correcto;
    }
    QSvgRenderer dibujo(svg);
    if (!dibujo.isValid())
        return Estado::MetarchivoMalo;
    if (!Cabe(tam.width(), tam.height(), bytesMaximos)) {
        if (tamano)
            *tamano = tam;
        return Estado::MetarchivoEnorme;
    }
    QImage img = NuevoLienzo(lienzo, tam);
    if (img.isNull())
        return Estado::MetarchivoEnorme;
    img.fill(Qt::white);
    {
        QPainter pintor(&img);
        dibujo.render(&pintor, QRectF(0, 0, tam.width(), tam.height()));
    }
    salida = std::move(img);
    return Estado::Correcto;
}

} // namespace decodificador
