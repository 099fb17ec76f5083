/*
 * Places a background picture inside four margins, kept in hundredths of a millimetre, and runs
 * the dialog that edits those margins beside a live page miniature. Margins go through an Escala
 * into screen pixels. ColocaEnHoja or ColocaEnMiniatura turn them into a Colocacion, which is a
 * target rectangle plus the number of source rows kept, and DibujaColocada or PintaHoja draw it.
 * TFMargenes holds working margins and a fit mode, changes them from typed text, the arrows or
 * MargenesDeAjuste, and redraws through DibujaImagen after each change. Its flag listo is false
 * while code writes the edits, so the textChanged handler reacts only to typing.
 */
#include "print/Margenes.h"

#include "app/Main.h"
#include "texts/Textos.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fondo {

namespace {

// Held as 64-bit values so the clamps below compare 64-bit and 128-bit results against the 32-bit
// range without overflow.
constexpr std::int64_t kMinimo32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaximo32 = std::numeric_limits<std::int32_t>::max();

// A whole number held within 32 bits; 0 for a value that is not a number.
int A32(double v) {
    if (std::isnan(v))
        return 0;
    // Beyond the range the value is held at the nearer end; inside it, int(v) truncates toward
    // zero, so 2.9 gives 2 and -2.9 gives -2.
    if (v <= double(kMinimo32))
        return int(kMinimo32);
    if (v >= double(kMaximo32))
        return int(kMaximo32);
    return int(v);
}

// For sums and differences of pixel counts taken in 64 bits, such as a paper width less two
// margins.
int A32(std::int64_t v) {
    return int(std::clamp(v, kMinimo32, kMaximo32));
}

// pixeles over milimetros is the axis ratio: at 96 px per 25 mm, 10 mm gives 96 × 10 ÷ 25 = 38.4,
// rounded to 38. A millimetre count of 0 means there is no ratio, and the result is 0.
int Redondea(double pixeles, double milimetros, double mm) {
    if (milimetros == 0)
        return 0;
    // The main window's expression: std::round rounds halves away from zero.
    return A32(std::round(pixeles * mm / milimetros));
}

// The largest sheet picture made: 512 MiB of 32-bit pixels.
constexpr qint64 kPixelesMaximos = qint64(1) << 27;

} // namespace

int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0)
        return -1;
    // A 128-bit product, so any two 64-bit factors fit before the division.
    const __int128 producto = static_cast<__int128>(a) * b;
    const bool negativo = (producto < 0) != (c < 0);
    const __int128 divisor = c < 0 ? -static_cast<__int128>(c) : c;
    // Rounds the magnitude and then restores the sign: 7 × 3 ÷ 2 = 10.5 gives 11, and -7 × 3 ÷ 2
    // gives -11.
    const __int128 q = ((producto < 0 ? -producto : producto) + divisor / 2) / divisor;
    const __int128 r = negativo ? -q : q;
    if (r < kMinimo32 || r > kMaximo32)
        return -1;
    return int(r);
}

// The Y method works the same way with pxY and mmY.
int Escala::MmAPxX(double mm) const {
    return Redondea(pxX, mmX, mm);
}
int Escala::MmAPxY(double mm) const {
    return Redondea(pxY, mmY, mm);
}
// Millimetres from pixels, on the X axis only, as mmX × px ÷ pxX, unrounded. MargenesDeAjuste uses
// it to turn a picture width back into millimetres.
double Escala::PxAMmX(int px) const {
    if (pxX == 0)
        return 0;
    return static_cast<double>(mmX) * px / pxX;
}

Escala EscalaDe(const TFFolimatic& v) {
    return Escala{v.escalaPxX, v.escalaMmX, v.escalaPxY, v.escalaMmY};
}

// A default Colocacion, and a filas of -1 from a failed MulDiv, both count as empty.
bool Colocacion::Vacia() const {
    return destino.width() <= 0 || destino.height() <= 0 || filas <= 0;
}

// For a picture of 1000 × 2000 on 210 × 297 mm paper at 4 px per mm, with 10 mm margins, the
// result is W = 840 and w = 840 − 80 = 760. h is 2000 × 760 ÷ 1000 = 1520, capped at 1188 − 80 =
// 1108. A w of zero or less leaves destino empty.
Colocacion ColocaEnHoja(QSize imagen, const Margenes& m, double papermmx, double papermmy,
                        const Escala& e) {
    Colocacion c;
    if (imagen.width() <= 0 || imagen.height() <= 0)
        return c;
    // Margins are hundredths, so ÷ 100 gives millimetres before the pixel conversion; the paper
    // size is already in millimetres.
    const std::int64_t arriba = e.MmAPxY(m.superior / 100.0);
    const std::int64_t izquierda = e.MmAPxX(m.izquierdo / 100.0);
    const std::int64_t derecha = e.MmAPxX(m.derecho / 100.0);
    const std::int64_t abajo = e.MmAPxY(m.inferior / 100.0);
    const std::int64_t W = e.MmAPxX(papermmx);
    const std::int64_t H = e.MmAPxY(papermmy);

    const int w = A32(W - (derecha + izquierda));
    int h = MulDiv(imagen.height(), w, imagen.width());
    // A bottom margin of less than one pixel leaves the height unlimited.
    if (abajo != 0 && h > H - (abajo + arriba))
        h = A32(H - (abajo + arriba));
    // How many source rows fill the capped height: 1108 × 1000 ÷ 760 = 1457.9 gives 1458 of the
    // 2000 rows.
    c.filas = std::min(MulDiv(h, imagen.width(), w), imagen.height());
    c.destino = QRect(A32(izquierda), A32(arriba), w, h);
    return c;
}

Colocacion ColocaEnMiniatura(QSize imagen, const Margenes& m, double papermmx, double papermmy,
                             QSize panel, const Escala& e) {
    Colocacion c;
    if (imagen.width() <= 0 || imagen.height() <= 0)
        return c;
    const int sW = e.MmAPxX(papermmx);
    const int sH = e.MmAPxY(papermmy);
    const int PW = panel.width();
    const int PH = panel.height();

    // The panel holds the whole sheet, so each sheet pixel count is scaled by PW ÷ sW or PH ÷ sH.
    const int y = MulDiv(e.MmAPxY(m.superior / 100.0), PH, sH);
    // The left and right margins in hundredths are converted as if they were
    // millimetres, and the result divided by 100.
    const int a = MulDiv(e.MmAPxX(m.izquierdo), PW, sW);
    // Keeping hundredths through the scaling holds precision until the last step. With 10 mm at 4
    // px per mm, a 200-pixel panel and sW = 840, a = 4000 × 200 ÷ 840 = 952, so x = 9, where 9.52
    // pixels is exact.
    const int x = a / 100;
    const int b = MulDiv(e.MmAPxX(m.derecho), PW, sW);
    // The sum of both scaled margins is divided once: 1904 ÷ 100 = 19, leaving w = 181.
    const int w = A32(PW - (std::int64_t(a) + b) / 100);
    const int abajo = MulDiv(e.MmAPxY(m.inferior / 100.0), PH, sH);
    // Unlike ColocaEnHoja, the height here is always capped by the space above the bottom margin.
    const int h = A32(std::min<std::int64_t>(MulDiv(imagen.height(), w, imagen.width()),
                                             std::int64_t(PH) - (std::int64_t(abajo) + y)));
    c.filas = std::min(MulDiv(h, imagen.width(), w), imagen.height());
    c.destino = QRect(x, y, w, h);
    return c;
}

// The picture is drawn either as a downscaled copy sized to the device pixels, or directly with
// interpolation when any side must grow.
void DibujaColocada(QPainter& p, const QImage& imagen, const Colocacion& c) {
    if (c.Vacia() || imagen.isNull())
        return;
    // The picture's full width and its first rows (the rows below a capped
    // height are cut): the picture's own pixels, not a copy of them, which
    // for a page at print quality would be hundreds of MB more.
    const int filas = std::min(c.filas, imagen.height());
    // Indexed formats need their colour table on the view over the original bits; the view lives
    // only while imagen does, which covers this call.
    QImage origen = imagen;
    if (filas < imagen.height()) {
        origen = QImage(imagen.constBits(), imagen.width(), filas, imagen.bytesPerLine(),
                        imagen.format());
        origen.setColorTable(imagen.colorTable());
    }
    // At a ratio of 2, a destination of 100 × 50 needs 200 × 100 device pixels.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize dispositivo(qRound(c.destino.width() * dpr), qRound(c.destino.height() * dpr));
    if (dispositivo.width() >= 1 && dispositivo.height() >= 1 &&
        dispositivo.width() <= origen.width() && dispositivo.height() <= origen.height()) {
        // Made smaller: every pixel averages the pixels it covers.
        QImage reducida =
            origen.scaled(dispositivo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Marks the copy with the same ratio, so drawing at the top-left covers exactly destino in
        // logical pixels.
        reducida.setDevicePixelRatio(dpr);
        p.drawImage(c.destino.topLeft(), reducida);
        return;
    }
    // Made larger (in one direction at least): smooth interpolation, only the
    // part that lies on the device is computed.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(c.destino), origen, QRectF(origen.rect()));
    p.restore();
}

// Used by the dialog's miniature: the sheet is drawn into a fresh white image at the caller's
// pixel ratio.
QImage PintaHoja(QSize hoja, const QImage& imagen, const Colocacion& c, qreal dpr) {
    if (dpr <= 0)
        dpr = 1;
    const QSize dispositivo(qRound(hoja.width() * dpr), qRound(hoja.height() * dpr));
    // The limit is 2^27 pixels; a 200 × 283 panel at ratio 2 is 400 × 566, far below it.
    if (dispositivo.width() <= 0 || dispositivo.height() <= 0 ||
        qint64(dispositivo.width()) * dispositivo.height() > kPixelesMaximos)
        return QImage();
    QImage lienzo(dispositivo, QImage::Format_RGB32);
    if (lienzo.isNull())
        return lienzo;
    // Set before painting, so the placement's logical coordinates map to device pixels.
    lienzo.setDevicePixelRatio(dpr);
    lienzo.fill(Qt::white);
    QPainter p(&lienzo);
    DibujaColocada(p, imagen, c);
    return lienzo;
}

// For a 234 × 297 box and 210 × 297 mm paper, H = 267 and w = 267 × 210 ÷ 297 = 188.8, which
// rounds to 189, giving QRect(22, 15, 189, 267). Landscape 297 × 210 paper gives w = 378, more
// than 214, so w = 214, H = 151 and the result is QRect(10, 73, 214, 151).
QRect MiniaturaPagina(QSize grupo, double papermmx, double papermmy) {
    const int GW = grupo.width();
    const int GH = grupo.height();
    int H = GH - 30;
    // A missing, non-positive or NaN paper size, or a ratio that overflows, yields a zero-size
    // rectangle at the box's centre.
    if (!(papermmx > 0) || !(papermmy > 0) || !std::isfinite(papermmx / papermmy))
        return QRect(GW / 2, GH / 2, 0, 0);
    int w = A32(std::floor(H * papermmx / papermmy + 0.5));
    if (w > GW - 20) {
        w = GW - 20;
        H = A32(papermmy * w / papermmx);
    }
    return QRect((GW - w) / 2, (GH - H) / 2, w, H);
}

std::optional<Margenes> MargenesDeAjuste(int modo, QSize imagen, double papermmx, double papermmy,
                                         MargenesMm fisicos, const Escala& e) {
    // The physical offsets in hundredths, truncated toward zero by A32.
    const int x100 = A32(fisicos.x * 100);
    const int y100 = A32(fisicos.y * 100);
    Margenes m;
    switch (modo) {
    // All margins 0: the picture's width spans the whole paper.
    case AnchoPagina:
        return m;
    // The printer's offsets on both sides, so the width spans only the printable area.
    case AnchoImprimible:
        m.izquierdo = m.derecho = x100;
        m.superior = m.inferior = y100;
        return m;
    case AltoPagina:
    case AltoImprimible: {
        if (imagen.width() <= 0 || imagen.height() <= 0)
            return std::nullopt;
        // For AltoPagina the top and bottom margins stay 0 and the whole paper height is filled.
        double y0 = 0;
        if (modo == AltoImprimible) {
            m.izquierdo = x100;
            m.superior = m.inferior = y100;
            y0 = fisicos.y;
        }
        // The height to fill, then the picture's width at that height.
        const std::int64_t hp = std::int64_t(e.MmAPxY(papermmy)) - 2 * std::int64_t(e.MmAPxY(y0));
        const int wp = MulDiv(hp, imagen.width(), imagen.height());
        const double wm = e.PxAMmX(wp);
        // Sets the right margin so the space between the margins equals the picture's width:
        // −(round((148.5 − 210) × 100) + 0) = 6150. A picture wider than the paper gives a
        // negative margin.
        m.derecho = A32(-(std::floor((wm - papermmx) * 100 + 0.5) + m.izquierdo));
        return m;
    }
    default:
        return std::nullopt;
    }
}

// Uses the default QLocale; if its decimal point is empty, it falls back to '.'.
QChar SeparadorDecimal() {
    const QString punto = QLocale().decimalPoint();
    return punto.isEmpty() ? QLatin1Char('.') : punto.front();
}

QString NumeroGeneral(double valor) {
    if (valor == 0 || std::isnan(valor))
        return QStringLiteral("0"); // also for -0
    // QString::number always writes '.', so the locale's separator is put in afterwards: 12.5
    // becomes "12,5" where the separator is a comma.
    QString texto = QString::number(valor, 'g', 15);
    const QChar separador = SeparadorDecimal();
    if (separador != QLatin1Char('.'))
        texto.replace(QLatin1Char('.'), separador);
    return texto;
}

// Halves go toward positive infinity: 210.004 gives 210, and -0.125 gives floor(-12) ÷ 100 =
// -0.12.
QString Centesimas(double valor) {
    return NumeroGeneral(std::floor(valor * 100 + 0.5) / 100);
}

QString Decimas(double valor) {
    return NumeroGeneral(std::floor(valor * 10 + 0.5) / 10);
}

bool TextoANumero(const QString& texto, double* valor) {
    const QChar separador = SeparadorDecimal();
    qsizetype i = 0;
    qsizetype fin = texto.size();
    // Only the space character is trimmed, not tabs or other blanks.
    while (i < fin && texto[i] == QLatin1Char(' '))
        ++i;
    while (fin > i && texto[fin - 1] == QLatin1Char(' '))
        --fin;
    // Digits are only ASCII '0' to '9'; each matched character goes into c as it is consumed.
    QByteArray c; // the number in the C locale's form
    auto digitos = [&] {
        int n = 0;
        while (i < fin && texto[i] >= QLatin1Char('0') && texto[i] <= QLatin1Char('9')) {
            c.append(char(texto[i].unicode()));
            ++i;
            ++n;
        }
        return n;
    };
    if (i < fin && (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+')))
        c.append(char(texto[i++].unicode()));
    int n = digitos();
    if (i < fin && texto[i] == separador) {
        c.append('.');
        ++i;
        n += digitos();
    }
    // The mantissa needs at least one digit on either side of the separator, so ",5" is read but
    // "," and "-" alone are not.
    if (n == 0)
        return false;
    // An exponent marker must be followed by digits, so "1e" and "1e-" are refused.
    if (i < fin && (texto[i] == QLatin1Char('e') || texto[i] == QLatin1Char('E'))) {
        c.append('e');
        ++i;
        if (i < fin && (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+')))
            c.append(char(texto[i++].unicode()));
        if (digitos() == 0)
            return false;
    }
    // Any character left over, including a second separator, refuses the whole text.
    if (i != fin)
        return false;
    bool ok = false;
    const double v = QString::fromLatin1(c).toDouble(&ok);
    // Results that are not finite are refused as well.
    if (!ok || !std::isfinite(v))
        return false;
    // valor may be null, so the call only checks whether the text is a number; TeclaAdmitida
    // relies on this.
    if (valor)
        *valor = v;
    return true;
}

// Negative values are also cut toward zero: -1.239 gives -123.
std::int32_t MmACentesimas(double mm) {
    const double t = mm * 100;
    // A typed 0.29 is 28.999999999999996 hundredths in binary: a value that
    // lies within rounding noise of a whole hundredth is that hundredth.
    const double r = std::round(t);
    if (std::abs(t - r) <= 1e-9 * std::max(1.0, std::abs(t)))
        return A32(r);
    // Outside the noise band the fraction is cut: 12.345 × 100 differs from its nearest whole
    // number by far more than 1e-9 × 1234.5, so the result is 1234.
    return A32(std::trunc(t));
}

bool TeclaAdmitida(QChar tecla, const QString& texto) {
    if (tecla == QChar(8) || tecla == QChar(13))
        return true;
    // Only the whole text is checked, not the cursor position, so a minus sign is admitted after
    // "12" as well as into an empty edit.
    if (tecla == QLatin1Char('-'))
        return texto.isEmpty() || TextoANumero(texto, nullptr);
    // Appending to "100" tests the character alone against the parser: digits pass, 'e' and '+'
    // fail, and a space passes because trailing spaces are trimmed.
    return TextoANumero(QStringLiteral("100") + tecla, nullptr);
}

} // namespace fondo

// ---------------------------------------------------------------------------
// The margins dialog

namespace {

// The frame around the picture in the page miniature: a medium grey dash-dot
// line that inverts what lies under it, so that it shows on any picture.
class MarcoImagen : public QWidget {
public:
    // Mouse events pass through to the panel, and no background is painted, so the preview under
    // the frame stays visible.
    explicit MarcoImagen(QWidget* padre) : QWidget(padre) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Grey 128 combined with this raster operation roughly inverts each pixel under the pen,
        // so the line shows on both light and dark pictures.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        QPen pluma(QColor(128, 128, 128));
        pluma.setStyle(Qt::DashDotLine);
        p.setPen(pluma);
        p.setBrush(Qt::NoBrush);
        // Shrinking by one pixel keeps the right and bottom edges of the line inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Sets the object name and hands back the same pointer, so a control can be made, named and stored
// in one expression.
template <typename T> T* Nombrado(T* control, const char* nombre) {
    control->setObjectName(QString::fromLatin1(nombre));
    return control;
}

// Without a main window, the paper size and the scale stay zero; only the physical offsets are
// read.
TFMargenes::Hoja HojaDeLaVentana() {
    TFMargenes::Hoja h;
    if (FFolimatic) {
        h.papermmx = FFolimatic->papermmx;
        h.papermmy = FFolimatic->papermmy;
        h.escala = fondo::EscalaDe(*FFolimatic);
    }
    h.fisicos = MargenesFisicos();
    return h;
}

} // namespace

TFMargenes::TFMargenes(QWidget* owner, QImage* imagen, std::int32_t* margenes, std::int32_t* ajuste)
    : TFMargenes(owner, imagen, margenes, ajuste, HojaDeLaVentana()) {}

TFMargenes::TFMargenes(QWidget* owner, QImage* imagen_, std::int32_t* margenes_,
                       std::int32_t* ajuste_, const Hoja& hoja_)
    : QDialog(owner), imagen(imagen_), pMargenes(margenes_), pAjuste(ajuste_), hoja(hoja_) {
    // A replaceable beep used by EditKeyPress.
    Pitido = [] { QApplication::beep(); };
    // The caller's array is read in the order left, top, right, bottom; Button1Click writes it
    // back in the same order.
    if (pMargenes)
        margenes = fondo::Margenes{pMargenes[0], pMargenes[1], pMargenes[2], pMargenes[3]};
    if (pAjuste)
        ajuste = *pAjuste;
    // Kept false through construction, so the edits' textChanged signals fired by MuestraMargenes
    // change nothing.
    listo = false;

    CreaControles();
    setWindowTitle(TextoIdioma(125));
    CheckBox1->setText(TextoIdioma(126));
    CheckBox2->setText(TextoIdioma(127));
    CheckBox3->setText(TextoIdioma(128));
    CheckBox4->setText(TextoIdioma(129));
    GroupBox1->setTitle(TextoIdioma(134));
    Label1->setText(TextoIdioma(130));
    Label2->setText(TextoIdioma(132));
    Label3->setText(TextoIdioma(131));
    Label4->setText(TextoIdioma(133));
    // The miniature's box keeps its design size unless the size shown in its
    // caption needs more room in this language.
    GroupBox2->setTitle(TextoIdioma(124));
    // The widest expected caption is measured with "888.8 × 888.8 mm", plus 24 pixels for the
    // frame. setFixedSize also resizes the box, which AjustaPanel reads next.
    const int ancho = GroupBox2->fontMetrics().horizontalAdvance(
                          TextoIdioma(124) + QStringLiteral(": 888.8 × 888.8 mm ")) +
                      24;
    GroupBox2->setFixedSize(std::max(int(AnchoGrupoMiniatura), ancho), AltoGrupoMiniatura);
    Button1->setText(TextoIdioma(135));
    Button2->setText(TextoIdioma(63));

    const QString por = QStringLiteral(" × ");
    GroupBox3->setTitle(TextoIdioma(122) + QStringLiteral(": ") + fondo::Centesimas(hoja.papermmx) +
                        por + fondo::Centesimas(hoja.papermmy) + QStringLiteral(" mm"));
    margenesFisicos = hoja.fisicos;
    // The printable size is the paper less each physical offset taken twice.
    GroupBox4->setTitle(TextoIdioma(123) + QStringLiteral(": ") +
                        fondo::Centesimas(hoja.papermmx - 2 * margenesFisicos.x) + por +
                        fondo::Centesimas(hoja.papermmy - 2 * margenesFisicos.y) +
                        QStringLiteral(" mm"));

    // The margins go into the edits first, then the small copy is made, and only then is the
    // miniature placed and drawn, because DibujaImagen needs muestra.
    MuestraMargenes();
    PreparaMuestra();
    AjustaPanel();
    // setChecked does not emit clicked, so ticking the saved mode's box here does not rerun the
    // fit.
    switch (ajuste) {
    case fondo::AnchoPagina:
        CheckBox1->setChecked(true);
        break;
    case fondo::AltoPagina:
        CheckBox2->setChecked(true);
        break;
    case fondo::AnchoImprimible:
        CheckBox3->setChecked(true);
        break;
    case fondo::AltoImprimible:
        CheckBox4->setChecked(true);
        break;
    default:
        break;
    }

    // The dialog is as large as its contents need, never smaller than its
    // design size.
    const QSize medida = sizeHint().expandedTo(QSize(457, 351));
    setFixedSize(medida);

    // From here on, typing in an edit clears the fit mode.
    listo = true;
    DibujaImagen();
}

void TFMargenes::CreaControles() {
    setObjectName(QStringLiteral("FMargenes"));
    // Together with the fixed size set in the constructor, this keeps the dialog from being
    // resized.
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);

    auto* rejilla = new QGridLayout(this);
    rejilla->setContentsMargins(8, 8, 8, 8);
    rejilla->setHorizontalSpacing(8);
    rejilla->setVerticalSpacing(8);

    auto* izquierda = new QVBoxLayout;
    izquierda->setSpacing(6);

    GroupBox3 = Nombrado(new QGroupBox(this), "GroupBox3");
    auto* g3 = new QVBoxLayout(GroupBox3);
    CheckBox1 = Nombrado(new QCheckBox(GroupBox3), "CheckBox1");
    CheckBox2 = Nombrado(new QCheckBox(GroupBox3), "CheckBox2");
    g3->addWidget(CheckBox1);
    g3->addWidget(CheckBox2);
    izquierda->addWidget(GroupBox3);

    GroupBox4 = Nombrado(new QGroupBox(this), "GroupBox4");
    auto* g4 = new QVBoxLayout(GroupBox4);
    CheckBox3 = Nombrado(new QCheckBox(GroupBox4), "CheckBox3");
    CheckBox4 = Nombrado(new QCheckBox(GroupBox4), "CheckBox4");
    g4->addWidget(CheckBox3);
    g4->addWidget(CheckBox4);
    izquierda->addWidget(GroupBox4);

    // Left and right with the horizontal arrows between them; top and bottom
    // with the vertical arrows.
    GroupBox1 = Nombrado(new QGroupBox(this), "GroupBox1");
    auto* g1 = new QGridLayout(GroupBox1);
    g1->setHorizontalSpacing(4);
    g1->setVerticalSpacing(2);
    Label1 = Nombrado(new QLabel(GroupBox1), "Label1");
    Edit1 = Nombrado(new QLineEdit(GroupBox1), "Edit1");
    Label2 = Nombrado(new QLabel(GroupBox1), "Label2");
    Edit2 = Nombrado(new QLineEdit(GroupBox1), "Edit2");
    Label3 = Nombrado(new QLabel(GroupBox1), "Label3");
    Edit3 = Nombrado(new QLineEdit(GroupBox1), "Edit3");
    Label4 = Nombrado(new QLabel(GroupBox1), "Label4");
    Edit4 = Nombrado(new QLineEdit(GroupBox1), "Edit4");
    auto flecha = [this](const char* nombre, QStyle::StandardPixmap dibujo) {
        auto* b = Nombrado(new QPushButton(GroupBox1), nombre);
        b->setIcon(style()->standardIcon(dibujo));
        b->setFixedSize(26, 24);
        // Not auto-default, so Enter goes to the default button (Button1) even while an arrow has
        // focus.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = flecha("BitBtn1", QStyle::SP_ArrowLeft);
    BitBtn2 = flecha("BitBtn2", QStyle::SP_ArrowRight);
    BitBtn3 = flecha("BitBtn3", QStyle::SP_ArrowUp);
    BitBtn4 = flecha("BitBtn4", QStyle::SP_ArrowDown);
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) {
        e->setFixedWidth(72);
        // The dialog filters the edits' key presses in eventFilter.
        e->installEventFilter(this);
    }
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    Label3->setBuddy(Edit3);
    Label4->setBuddy(Edit4);
    g1->addWidget(Label1, 0, 0);
    g1->addWidget(Label2, 0, 3);
    g1->addWidget(Edit1, 1, 0);
    g1->addWidget(BitBtn1, 1, 1);
    g1->addWidget(BitBtn2, 1, 2);
    g1->addWidget(Edit2, 1, 3);
    g1->addWidget(Label3, 2, 0);
    g1->addWidget(Label4, 2, 3);
    g1->addWidget(Edit3, 3, 0);
    g1->addWidget(BitBtn3, 3, 1);
    g1->addWidget(BitBtn4, 3, 2);
    g1->addWidget(Edit4, 3, 3);
    g1->setColumnStretch(0, 1);
    g1->setColumnStretch(3, 1);
    izquierda->addWidget(GroupBox1);
    izquierda->addStretch();
    rejilla->addLayout(izquierda, 0, 0);

    // The page miniature: a white panel centred in the group box, holding the
    // preview and the frame around the picture.
    GroupBox2 = Nombrado(new QGroupBox(this), "GroupBox2");
    GroupBox2->setFixedSize(AnchoGrupoMiniatura, AltoGrupoMiniatura);
    Panel1 = Nombrado(new QWidget(GroupBox2), "Panel1");
    Panel1->setAutoFillBackground(true);
    QPalette blanca = Panel1->palette();
    blanca.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(blanca);
    Image1 = Nombrado(new QLabel(Panel1), "Image1");
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Bevel1 = new MarcoImagen(Panel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    rejilla->addWidget(GroupBox2, 0, 1, Qt::AlignTop);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    Button1 = Nombrado(new QPushButton(this), "Button1");
    Button1->setDefault(true);
    Button1->setMinimumWidth(78);
    Button2 = Nombrado(new QPushButton(this), "Button2");
    Button2->setMinimumWidth(78);
    botones->addWidget(Button1);
    botones->addWidget(Button2);
    rejilla->addLayout(botones, 1, 0, 1, 2);

    // Connected to clicked rather than toggled, so only user clicks reach CheckBoxClick, not
    // setChecked calls.
    for (QCheckBox* caja : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        connect(caja, &QCheckBox::clicked, this,
                [this, caja](bool marcada) { CheckBoxClick(caja, marcada); });
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4})
        connect(e, &QLineEdit::textChanged, this, [this, e] { EditChange(e); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFMargenes::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFMargenes::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFMargenes::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFMargenes::BitBtn4Click);
    connect(Button1, &QPushButton::clicked, this, &TFMargenes::Button1Click);
    // Cancel leaves the caller's values as they were.
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFMargenes::PreparaMuestra() {
    muestra = QImage();
    if (!imagen || imagen->isNull())
        return;
    // The miniature never shows more than a few hundred pixels: a smaller copy
    // keeps every redraw quick, even for a 600-dpi scan.
    const int limite = 4 * AnchoGrupoMiniatura;
    if (imagen->width() <= limite) {
        // A picture no wider than the limit is used as it is, through QImage's implicit sharing.
        muestra = *imagen;
        return;
    }
    const double f = double(limite) / imagen->width();
    const int alto = std::max(1, int(std::lround(imagen->height() * f)));
    muestra = imagen->scaled(limite, alto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TFMargenes::AjustaPanel() {
    // Placement depends on the group box's final size, which the constructor fixes beforehand.
    Panel1->setGeometry(fondo::MiniaturaPagina(GroupBox2->size(), hoja.papermmx, hoja.papermmy));
    Image1->setGeometry(0, 0, Panel1->width(), Panel1->height());
    DibujaImagen();
}

void TFMargenes::DibujaImagen() {
    if (!imagen || imagen->isNull())
        return;
    Image1->clear();
    const QSize panel = Panel1->size();
    // Placed with the full picture's size, so the frame and the row count match what ColocaEnHoja
    // gives for the sheet.
    const fondo::Colocacion c = fondo::ColocaEnMiniatura(imagen->size(), margenes, hoja.papermmx,
                                                         hoja.papermmy, panel, hoja.escala);
    // The same rows of the smaller copy.
    fondo::Colocacion enMuestra = c;
    // Rows are scaled by the copy's height ratio: 5000 of 7016 rows become 5000 × 1324 ÷ 7016 =
    // 943 rows of the copy, never fewer than one.
    if (!muestra.isNull() && muestra.height() != imagen->height() && c.filas > 0) {
        const qint64 filas = qint64(c.filas) * muestra.height() / imagen->height();
        enMuestra.filas = int(std::clamp<qint64>(filas, 1, muestra.height()));
    }
    // The dialog's own pixel ratio keeps the preview sharp on high-density screens. A null result,
    // for example from an empty panel, leaves the label blank.
    const QImage lienzo = fondo::PintaHoja(panel, muestra, enMuestra, devicePixelRatioF());
    if (!lienzo.isNull())
        Image1->setPixmap(QPixmap::fromImage(lienzo));
    // The frame follows the full-size placement; an empty placement hides it.
    if (c.destino.width() > 0 && c.destino.height() > 0) {
        Bevel1->setGeometry(c.destino);
        Bevel1->show();
    } else {
        Bevel1->hide();
    }
    MuestraDimensiones();
}

void TFMargenes::MuestraDimensiones() {
    if (!imagen || imagen->isNull())
        return;
    // The paper is first rounded to hundredths. With 210 mm paper and margins of 1000 and 6150
    // hundredths, the caption width is 210 − 71.5 = 138.5.
    const double pw = std::floor(hoja.papermmx * 100 + 0.5);
    const double ph = std::floor(hoja.papermmy * 100 + 0.5);
    // The margins are summed as doubles, so two extreme 32-bit values cannot overflow.
    const double ancho = pw / 100 - (double(margenes.izquierdo) + double(margenes.derecho)) / 100;
    const double alto = ph / 100 - (double(margenes.superior) + double(margenes.inferior)) / 100;
    GroupBox2->setTitle(TextoIdioma(124) + QStringLiteral(": ") + fondo::Decimas(ancho) +
                        QStringLiteral(" × ") + fondo::Decimas(alto) + QStringLiteral(" mm "));
}

void TFMargenes::MuestraMargenes() {
    const bool antes = listo;
    listo = false;
    Edit1->setText(fondo::NumeroGeneral(margenes.izquierdo / 100.0));
    Edit2->setText(fondo::NumeroGeneral(margenes.derecho / 100.0));
    Edit3->setText(fondo::NumeroGeneral(margenes.superior / 100.0));
    Edit4->setText(fondo::NumeroGeneral(margenes.inferior / 100.0));
    // Restores the earlier value rather than setting true, so calls made during construction leave
    // listo false.
    listo = antes;
}

void TFMargenes::DesmarcaCajas() {
    const bool antes = listo;
    listo = false;
    for (QCheckBox* caja : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        caja->setChecked(false);
    listo = antes;
}

// An untick changes neither ajuste nor the margins.
void TFMargenes::CheckBoxClick(QCheckBox* caja, bool marcada) {
    if (!marcada || !listo)
        return; // unticking a box changes nothing
    const int modo = caja == CheckBox1   ? fondo::AnchoPagina
                     : caja == CheckBox2 ? fondo::AltoPagina
                     : caja == CheckBox3 ? fondo::AnchoImprimible
                                         : fondo::AltoImprimible;
    const bool sinImagen = !imagen || imagen->isNull();
    // Without a picture, a height fit returns before ajuste changes or the other boxes are
    // unticked.
    if (sinImagen && (modo == fondo::AltoPagina || modo == fondo::AltoImprimible))
        return; // the height fits need a picture
    ajuste = modo;
    listo = false;
    // Makes the four boxes act as one choice; listo stays false while the others are unticked.
    for (QCheckBox* otra : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        if (otra != caja)
            otra->setChecked(false);
    listo = true;
    if (modo == fondo::AltoPagina || modo == fondo::AltoImprimible) {
        AjustaAlto(modo);
        return;
    }
    // The width fits need no picture, so an empty size is passed.
    if (const auto m = fondo::MargenesDeAjuste(modo, QSize(), hoja.papermmx, hoja.papermmy,
                                               margenesFisicos, hoja.escala))
        margenes = *m;
    MuestraMargenes();
    listo = true;
    DibujaImagen();
}

void TFMargenes::AjustaAlto(int modo) {
    if (!imagen || imagen->isNull())
        return;
    // A mode other than 2 or 4 leaves the margins as they are, but the edits and the miniature are
    // still refreshed.
    if (const auto m = fondo::MargenesDeAjuste(modo, imagen->size(), hoja.papermmx, hoja.papermmy,
                                               margenesFisicos, hoja.escala))
        margenes = *m;
    MuestraMargenes();
    listo = true;
    DibujaImagen();
}

void TFMargenes::EditChange(QLineEdit* edit) {
    if (!listo)
        return;
    // Any typed change drops the fit mode, even when the text is not yet a number.
    DesmarcaCajas();
    ajuste = fondo::SinAjuste;
    const QString texto = edit->text();
    // Empty or unreadable text keeps the last valid value for that margin.
    if (texto.isEmpty())
        return;
    double mm = 0;
    if (!fondo::TextoANumero(texto, &mm))
        return; // a text that is not a number changes nothing
    // For example, "0,29" under a comma separator gives 29 hundredths.
    const std::int32_t valor = fondo::MmACentesimas(mm);
    if (edit == Edit1)
        margenes.izquierdo = valor;
    else if (edit == Edit2)
        margenes.derecho = valor;
    else if (edit == Edit3)
        margenes.superior = valor;
    else if (edit == Edit4)
        margenes.inferior = valor;
    DibujaImagen();
}

bool TFMargenes::EditKeyPress(QObject* origen, QChar tecla) {
    auto* edit = qobject_cast<QLineEdit*>(origen);
    // Keys from anything that is not a line edit are let through.
    if (!edit)
        return true;
    if (fondo::TeclaAdmitida(tecla, edit->text()))
        return true;
    if (Pitido)
        Pitido();
    return false;
}

bool TFMargenes::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress &&
        (objeto == Edit1 || objeto == Edit2 || objeto == Edit3 || objeto == Edit4)) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString texto = tecla->text();
        // Only typed characters are filtered: editing keys, shortcuts (copy,
        // paste, undo) and dialog keys keep their usual work.
        const bool atajo =
            tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Keys with Ctrl, Alt or Meta, and non-printing characters such as Backspace or Delete,
        // are never checked. Returning true discards a refused key.
        if (!atajo && texto.size() == 1 && texto[0].unicode() >= 0x20 &&
            texto[0].unicode() != 0x7F && !EditKeyPress(objeto, texto[0]))
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFMargenes::Desplaza(int dx, int dy) {
    ajuste = fondo::SinAjuste;
    DesmarcaCajas();
    // Sums are held within 32 bits, so repeated clicks at an extreme value do not wrap.
    auto suma = [](std::int32_t v, int d) {
        return std::int32_t(std::clamp<std::int64_t>(std::int64_t(v) + d,
                                                     std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    const bool antes = listo;
    // The margins are written straight into the edits, so EditChange must not run on them.
    listo = false;
    if (dx != 0) {
        // One margin grows as the other shrinks, so the picture moves by 1 mm (100 hundredths) and
        // keeps its width.
        margenes.izquierdo = suma(margenes.izquierdo, dx);
        margenes.derecho = suma(margenes.derecho, -dx);
        Edit1->setText(fondo::NumeroGeneral(margenes.izquierdo / 100.0));
        Edit2->setText(fondo::NumeroGeneral(margenes.derecho / 100.0));
    }
    if (dy != 0) {
        margenes.superior = suma(margenes.superior, dy);
        margenes.inferior = suma(margenes.inferior, -dy);
        Edit3->setText(fondo::NumeroGeneral(margenes.superior / 100.0));
        Edit4->setText(fondo::NumeroGeneral(margenes.inferior / 100.0));
    }
    listo = antes;
    DibujaImagen();
}

void TFMargenes::BitBtn1Click() {
    Desplaza(-100, 0);
}
void TFMargenes::BitBtn2Click() {
    Desplaza(100, 0);
}
void TFMargenes::BitBtn3Click() {
    Desplaza(0, -100);
}
void TFMargenes::BitBtn4Click() {
    Desplaza(0, 100);
}

// Writes back even when nothing changed, and marks the main window modified whenever one exists.
void TFMargenes::Button1Click() {
    if (pMargenes) {
        pMargenes[0] = margenes.izquierdo;
        pMargenes[1] = margenes.superior;
        pMargenes[2] = margenes.derecho;
        pMargenes[3] = margenes.inferior;
    }
    if (pAjuste)
        *pAjuste = ajuste;
    if (FFolimatic)
        FFolimatic->MarcaModificado();
    done(mrOk);
}

// exec() then returns mrCancel (2), as Button2 does, rather than QDialog::Rejected (0).
void TFMargenes::reject() {
    done(mrCancel);
}
