#pragma once
// One label on the sheet: a picture control parented by the sheet panel whose
// fields hold everything the label means (its kind, values, texts, items and
// rendered picture). The main window's `label_vector` lists the labels in
// placing, reading or pasting order.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QFontMetrics;
class QListWidget;

// Where a label stands for a rotated text and how its picture is laid out, as
// DibujaTextoRotado leaves it: measured without drawing anything.
struct CajaTextoRotado {
    std::int32_t angulo = 0; // 0 to 3599 tenths of a degree
    int anchoTexto = 0;      // the text's advance (96 dpi)
    int W = 0;               // the text cell: the advance, plus an "i" in italics
    int H = 0;               // the font's line height
    int ascenso = 0;         // the font's ascent
    int lado = 0;            // the larger of W and H
    QPoint origen;           // where the rotated cell starts in the picture
    QSize tamano;            // the label's size
    QPoint posicion;         // the label's top-left corner, realigned when asked
};

enum TipoEtiqueta : std::int32_t {
    etNumero = 0,
    etCode39 = 1,
    etCode128 = 2,
    etTextoVariable = 3,
    etImagenVariable = 4,
    etQRVariable = 5,
};

// The label colour: the background of rotated text (red E7, green F4, blue EA).
inline const QColor ColorEtiqueta{0xE7, 0xF4, 0xEA};

class MyLabel : public QWidget {
    Q_OBJECT
public:
    MyLabel(std::uint64_t n_pliegos, QWidget* owner, TipoEtiqueta tipo, bool visible);
    MyLabel(const MyLabel& origen);
    ~MyLabel() override;
    MyLabel& operator=(const MyLabel&) = delete;

    void CargaItems(const QListWidget* lista);
    QString SeleccionaItem(std::uint64_t n);
    void Selecciona();
    void Deselecciona();
    void QuitaResalte();
    void DibujaMarco();
    void BorraMarco();
    void DibujaImagenEnBlanco();
    void CambiaFuente(const QFont& fuente);
    void Redibuja();

    // Text of the label, rotated text and barcode.
    QString GeneraTexto(std::int64_t valor);
    QString GeneraTextoVariable(const QString& item);
    void DibujaTextoRotado(const QString& texto, const QFont& fuente, std::int32_t angulo,
                           bool realinear);
    // The size and place DibujaTextoRotado gives the label, without drawing;
    // it refuses the same texts and fonts (EOutOfResources). `metricas`: the
    // metrics of FuenteEnPixeles(fuente) on a 96-dpi picture, when the caller
    // keeps them; made here otherwise.
    CajaTextoRotado MideTextoRotado(const QString& texto, const QFont& fuente, std::int32_t angulo,
                                    bool realinear, const QFontMetrics* metricas = nullptr) const;
    void GeneraCodigoBarras(const QString& texto, std::int32_t tipo);

    // Pictures on screen.
    void DibujaImagen();
    void EstiraImagen();
    void MuestraImagenRota();

    bool EsTexto() const { return Tipo == etNumero || Tipo == etTextoVariable; }
    bool EsVariable() const { return Tipo >= etTextoVariable; }

    // ---- Fields ----
    std::int32_t Tipo;
    std::int64_t Desde = 0;
    std::int64_t Hasta = 0;
    std::int64_t ValorActual = 0;
    std::uint64_t n_pliegos = 0;
    std::int32_t Incremento = 1;
    std::int32_t Digitos = 4;
    QChar CompletarCon = QLatin1Char('0');
    QString TextoPrevio;
    QString TextoSig;
    QString Texto;
    std::int32_t Inclinacion = 0;
    std::int32_t Alignment = 0;
    QColor ColorFuente = Qt::black;
    std::uint8_t MarcoVisible = 0;
    std::int32_t Numeracion = 0;
    std::vector<QString> vData;
    QString ItemActual;
    std::int32_t IndiceItem = 0;
    std::array<std::int32_t, 4> LimitesGuardados{};
    std::uint64_t dibujosTexto = 0; // how many times DibujaTextoRotado has drawn the picture
    std::unique_ptr<QImage> pBitmap;
    bool imagenEnBlanco = true;
    std::vector<std::int32_t> ItemsConError;
    std::map<QString, QString> ErroresItems;

    // ---- The picture control ----
    QImage Picture; // the picture the label shows
    // The same picture made at the screen's device pixel ratio when that is
    // above 1 (a scaled desktop), shown instead of Picture at Picture's size
    // while Picture is the one it was made with.
    QImage PictureNitida;
    qint64 nitidaDe = 0;       // Picture.cacheKey() when PictureNitida was made
    QFont CanvasFont;          // the font that text is measured and drawn with
    bool Transparent = false;  // the picture's bottom-left colour does not show
    bool Stretch = false;      // the picture fills the label
    bool Center = false;       // the picture is centred in the label
    bool Proportional = false; // a stretched picture keeps its proportions
    bool AutoSize = false;
    // The colour of the canvas font: text labels are drawn in it, and the
    // project file stores it.
    QColor CanvasFontColor = Qt::black;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    // The picture to paint: the sharp one while it matches Picture.
    const QImage& ImagenEnPantalla() const;
    void PonNitida(QImage nitida);
    void Inicia(QWidget* padre);
    void PonHint(int texto);
    void CambiaTransparencia(bool transparente);
    bool conEventos_ = true;
};

// Fills a list box with a label's items.
void LlenaListaItems(QListWidget* lista, const MyLabel* etiqueta);
// Every label to the unselected look.
void DeseleccionaTodas(std::vector<MyLabel*>& etiquetas);
// The zint symbology of a barcode kind: 20 (Code 128) for kind 2, 8 (Code 39) otherwise.
std::int32_t SimbologiaZint(std::int32_t tipo);
// A picture whose pixels of the colour of its bottom-left pixel are transparent.
QImage ConFondoTransparente(const QImage& imagen);
// A font as the label draws it: its point size turned into whole pixels at 96
// pixels per inch, as the screen of the Windows version measures it.
QFont FuenteEnPixeles(const QFont& fuente);
