#pragma once
// The arithmetic of the sheet renderer (TFFolimatic::ImprimeEtiquetas) and the
// pictures it keeps during one print run.
#include "model/MyLabel.h"
#include "print/ImpresorDIB.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class MyLabel;
class TFFolimatic;
class TrabajoImpresion;

// An angle in tenths of a degree brought into 0 to 3599: reduced modulo 3600
// (the remainder keeping the sign), then 3600 added when negative.
std::int32_t AnguloNormalizado(std::int32_t angulo);

// Where a text of width w and height h (screen pixels) starts in its label,
// rotated by `a` tenths of a degree (0 to 3599): the offset of the text's
// top-left corner from the label's, values truncated toward zero.
QPoint InicioTexto(std::int32_t a, int w, int h);

// A picture of w × h in a label box of W × H: its size, shrunk to fit keeping
// its proportions and never enlarged, and its offset that centres it.
QRect CajaImagen(int w, int h, int W, int H);

// The printer font's character height (device pixels) for a text that must be
// `objetivo` wide: from `inicial`, one pixel smaller while the text is wider
// than the target, then one pixel larger while it is narrower. `ancho` gives
// the text's width at a height. The text ends at least as wide as the target,
// one step above the last height found not wider, unless that one was exactly
// as wide. Widths are taken to grow with the height, which lets the search
// jump instead of stepping; `pista` (a height, or 0) is where it starts looking.
int AlturaAjustada(int inicial, int objetivo, const std::function<int(int)>& ancho, int pista = 0);

// The pixels a picture of its own size `propio` needs when it is printed in a
// label box of W × H screen pixels (`mmPorPixel` millimetres each) on a device
// of `ppp` pixels per inch: its box (CajaImagen) at the device's resolution,
// at most kPppMaximoFoto pixels per inch, never more than the picture has.
inline constexpr int kPppMaximoFoto = 600;
QSize TamanoImpreso(QSize propio, int W, int H, double mmPorPixelX, double mmPorPixelY, int pppX,
                    int pppY);

// The pictures of one print run: for each picture label the last one it
// printed, kept while the label prints the same thing again (the same barcode
// text, picture file or QR text), so that a picture repeated on many pages is
// made and stored once. Also the last font height fitted for each text label.
class CacheImpresion {
public:
    struct Entrada {
        QString clave;
        bool ok = false; // false: the picture could not be made
        QImage imagen;
        // The picture's own size, which places it in its box (a photo is
        // kept at the size it prints at, which may be smaller).
        QSize propio;
        QString motivo; // why the picture could not be made
    };
    // The entry kept for a label under `clave`; null when it holds another.
    const Entrada* Busca(const MyLabel* etiqueta, const QString& clave) const;
    // `propio` empty: the picture's own size is the one it has.
    const Entrada& Guarda(const MyLabel* etiqueta, const QString& clave, bool ok, QImage imagen,
                          QSize propio = QSize(), QString motivo = QString());

    // The last height fitted for a text label; 0 when none.
    int Altura(const MyLabel* etiqueta) const;
    void GuardaAltura(const MyLabel* etiqueta, int altura);

    // What a text label's text measured, kept while the label prints the
    // same text in the same font (copies, a list's last item repeated): the
    // text is measured once on the screen and once at each printer height.
    struct MedidasTexto {
        QString clave;       // the text, the font, the angle and the label's place
        bool medida = false; // `caja` holds the screen's measure
        CajaTextoRotado caja;
        int bajada = -1;           // the screen text's drop (BajadaLineaBase); -1 not yet
        std::map<int, int> anchos; // printer height -> the text's width
    };
    // The measures kept for a label under `clave`, emptied first when they
    // were of another text, font or place.
    MedidasTexto& Medidas(const MyLabel* etiqueta, const QString& clave);
    // How many times a text has been measured (on the screen or at a printer
    // height) for this cache.
    std::uint64_t textosMedidos = 0;

    // The key of a label's font (QFont::key), made again only when the font
    // is not the one it was made for.
    const QString& ClaveFuente(const MyLabel* etiqueta, const QFont& fuente);
    // The metrics of a label's printer font `fuente` at the pixel height
    // `altura` on `dispositivo`, kept while the label's font and the device
    // stay the same: a new text is measured in them without the font being
    // looked up again.
    const QFontMetrics& Metricas(const MyLabel* etiqueta, const QFont& fuente,
                                 QPaintDevice* dispositivo, int altura);
    // The ascent of that font (QFontMetricsF), kept alike.
    double Ascenso(const MyLabel* etiqueta, const QFont& fuente, QPaintDevice* dispositivo,
                   int altura);
    // The metrics a label's font `fuente` is measured in on the screen (see
    // MideTextoRotado), kept alike while the font stays.
    const QFontMetrics& MetricasPantalla(const MyLabel* etiqueta, const QFont& fuente);

    // Text labels whose screen picture lags behind the text they printed:
    // the run measures them without drawing and shows them when the screen
    // is due (MuestraTextosImpresos).
    void MarcaPorMostrar(const MyLabel* etiqueta);
    bool PorMostrar(const MyLabel* etiqueta) const;
    void Mostrada(const MyLabel* etiqueta);

private:
    std::map<const MyLabel*, Entrada> imagenes;
    std::map<const MyLabel*, int> alturas;
    std::map<const MyLabel*, MedidasTexto> medidas;
    std::set<const MyLabel*> porMostrar;
    struct Fuente {
        QFont fuente;
        QString clave;
    };
    std::map<const MyLabel*, Fuente> clavesFuente;
    struct MetricasAltura {
        QFontMetrics metricas;
        double ascenso;
    };
    struct MetricasFuente {
        QFont fuente;
        QPaintDevice* dispositivo = nullptr;
        std::map<int, MetricasAltura> porAltura;
    };
    const MetricasAltura& MetricasEn(const MyLabel* etiqueta, const QFont& fuente,
                                     QPaintDevice* dispositivo, int altura);
    std::map<const MyLabel*, MetricasFuente> metricas;
    struct Pantalla {
        QFont fuente;
        QFontMetrics metricas;
    };
    std::map<const MyLabel*, Pantalla> pantalla;
};

// The screen pictures of the text labels among `etiquetas` that the cache
// marks as lagging: each drawn with the text it printed last, the label kept
// where it is. Throws as DibujaTextoRotado does.
void MuestraTextosImpresos(const std::vector<MyLabel*>& etiquetas, CacheImpresion& cache);

// The labels of one sheet made for its page: each text fitted to the printer
// and placed, each picture made and placed. Making them (Prepara) does all
// that can fail, before the page is begun; drawing them (Dibuja) only paints,
// so that a label that cannot be made leaves no page with a label missing.
class EtiquetasPreparadas {
public:
    // The labels of `ventana` for the sheet they carry, on the pages of the
    // open job `trabajo` (whose device measures the texts); the texts' labels
    // are marked in `cache` to show what they printed. Nothing when the job is
    // not open. Raises Exception with the reason when a label cannot be made
    // (a numeral out of range, a barcode the library refuses, a picture that
    // cannot be loaded, a QR code the text does not fit, a text too long);
    // what was made before it is dropped.
    void Prepara(TFFolimatic& ventana, TrabajoImpresion& trabajo, CacheImpresion& cache);
    // Paints what was made on the job's current page, in the labels' order.
    void Dibuja(TrabajoImpresion& trabajo);

private:
    struct Trazo {
        // A text label: its text in the printer font, from `origen` (device
        // pixels) turned by `giro` degrees, its baseline `base` below.
        QString texto;
        QFont fuente;
        QColor color;
        QPoint origen;
        double giro = 0;
        double base = 0;
        // A picture label: its picture in its box.
        std::optional<ImpresorDIB> imagen;
        bool sinPerdida = false; // barcodes and QR codes keep every pixel
    };
    // The next label's entry, a picture's emptied; the entries of earlier
    // sheets are reused, so that a sheet allocates no new ones.
    Trazo& Siguiente();
    std::vector<Trazo> trazos;
    std::size_t usados = 0; // the entries of this sheet
};
