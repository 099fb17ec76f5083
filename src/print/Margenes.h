#pragma once
// The background picture on the sheet: its place inside four margins (in
// hundredths of a millimetre from the paper's edges), the four fit modes, and
// the margins dialog `TFMargenes` with its page miniature.
#include "print/ConfigurarPagina.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class TFFolimatic;

namespace fondo {

// a × b ÷ c with a 64-bit product, the quotient rounded to the nearest whole
// number (halves away from zero), as the system's MulDiv: -1 when c is 0 or
// when the result does not fit 32 bits.
int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c);

// The sheet's ratio of screen pixels to millimetres on each axis, converting
// as the main window does (pixels rounded half away from zero). A result
// beyond 32 bits is held at the nearest 32-bit value; without a ratio it is 0.
struct Escala {
    int pxX = 0, mmX = 0, pxY = 0, mmY = 0;
    int MmAPxX(double mm) const;
    int MmAPxY(double mm) const;
    double PxAMmX(int px) const;
};
// The ratio that the main window uses now.
Escala EscalaDe(const TFFolimatic& ventana);

// The four margins of the picture, hundredths of a millimetre from the
// paper's edges; negative values lie outside the paper.
struct Margenes {
    std::int32_t izquierdo = 0, superior = 0, derecho = 0, inferior = 0;
    bool operator==(const Margenes&) const = default;
};

// The picture's full width and its first `filas` rows, stretched onto `destino`.
struct Colocacion {
    QRect destino;
    int filas = 0;
    // Nothing to draw: no width, no height or no rows.
    bool Vacia() const;
};

// The picture on the sheet, in screen pixels: its width fills the space
// between the left and right margins and its height follows its proportions.
// The height stops at the bottom margin only when that margin is at least one
// pixel; the rows below are cut, never squeezed.
Colocacion ColocaEnHoja(QSize imagen, const Margenes& m, double papermmx, double papermmy,
                        const Escala& escala);
// The same in the page miniature of the margins dialog, `panel` pixels for the
// whole sheet; there the height always stops at the bottom margin.
Colocacion ColocaEnMiniatura(QSize imagen, const Margenes& m, double papermmx, double papermmy,
                             QSize panel, const Escala& escala);

// Draws the picture as placed, smoothly scaled (averaged when made smaller),
// at the painter device's pixel ratio. Parts outside the device are clipped.
void DibujaColocada(QPainter& p, const QImage& imagen, const Colocacion& colocacion);

// The sheet of `hoja` pixels, white, with the picture drawn as placed; made
// at `escalaDispositivo` device pixels per pixel. Null when the sheet is
// empty or too large to hold.
QImage PintaHoja(QSize hoja, const QImage& imagen, const Colocacion& colocacion,
                 qreal escalaDispositivo = 1);

// The page miniature's place in its group box of `grupo` pixels: as high as
// the box less 30 pixels, or as wide as the box less 20 when that is
// narrower, keeping the paper's proportions; centred.
QRect MiniaturaPagina(QSize grupo, double papermmx, double papermmy);

// Fit modes of the margins dialog.
enum Ajuste : std::int32_t {
    SinAjuste = 0,
    AnchoPagina = 1,
    AltoPagina = 2,
    AnchoImprimible = 3,
    AltoImprimible = 4,
};
// The margins of fit mode 1 to 4. `fisicos` are the printer's physical
// offsets in millimetres. The height fits (2 and 4) need a picture: without
// one, and for any other mode, the result is empty.
std::optional<Margenes> MargenesDeAjuste(int modo, QSize imagen, double papermmx, double papermmy,
                                         MargenesMm fisicos, const Escala& escala);

// A number in the general format: up to 15 significant digits, no trailing
// zeros, the system's decimal separator.
QString NumeroGeneral(double valor);
// Rounded to hundredths or to tenths (floor of v × 100 + 0.5, ÷ 100; likewise
// with 10), in the general format.
QString Centesimas(double valor);
QString Decimas(double valor);
// The system's decimal separator.
QChar SeparadorDecimal();
// Reads a decimal number: blanks at either end, an optional sign, digits with
// the system's decimal separator, an optional exponent. False for anything else.
bool TextoANumero(const QString& texto, double* valor);
// Millimetres typed in a margin edit in hundredths, the fraction beyond
// hundredths cut off (0.29 gives 29, 12.345 gives 1234); held within 32 bits.
std::int32_t MmACentesimas(double mm);
// Whether a typed character may go into a margin edit that holds `texto`:
// Backspace and Enter always; a minus sign in an empty edit or after a text
// that is a number; any other character when "100" followed by it is a number.
bool TeclaAdmitida(QChar tecla, const QString& texto);

} // namespace fondo

// The margins dialog: the four margins typed or moved by the arrows, or
// computed by one of the four fit modes, with a miniature of the page.
class TFMargenes : public QDialog {
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // The sheet that the dialog shows.
    struct Hoja {
        double papermmx = 0, papermmy = 0;
        MargenesMm fisicos;
        fondo::Escala escala;
    };

    // `margenes` points to four margins (left, top, right, bottom) and
    // `ajuste` to the fit mode; OK writes them back. The sheet is read from the
    // main window and the physical offsets from the chosen printer (EPrinter
    // without a printer).
    TFMargenes(QWidget* owner, QImage* imagen, std::int32_t* margenes, std::int32_t* ajuste);
    TFMargenes(QWidget* owner, QImage* imagen, std::int32_t* margenes, std::int32_t* ajuste,
               const Hoja& hoja);

    // Sizes the page miniature in `GroupBox2` and draws the preview.
    void AjustaPanel();
    // Draws the picture in the miniature inside the working margins.
    void DibujaImagen();
    // Shows the size of the box between the margins in `GroupBox2`'s caption.
    void MuestraDimensiones();
    // The height fit of modes 2 and 4.
    void AjustaAlto(int modo);

    void CheckBoxClick(QCheckBox* caja, bool marcada);
    void EditChange(QLineEdit* edit);
    // True when the key may go into the edit; a refused key beeps.
    bool EditKeyPress(QObject* origen, QChar tecla);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Button1Click();

    // The system's sound for a refused key; tests replace it.
    std::function<void()> Pitido;

    // ---- Fields ----
    QImage* imagen = nullptr;
    fondo::Margenes margenes;
    std::int32_t* pMargenes = nullptr;
    bool listo = false;
    MargenesMm margenesFisicos;
    std::int32_t* pAjuste = nullptr;
    std::int32_t ajuste = 0;

    // ---- Controls ----
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QCheckBox *CheckBox3 = nullptr, *CheckBox4 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* Bevel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // The design size of `GroupBox2`, which holds the page miniature; it is
    // made wider when its caption needs it.
    static constexpr int AnchoGrupoMiniatura = 234;
    static constexpr int AltoGrupoMiniatura = 297;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override; // Escape and the close box are Cancel

private:
    void CreaControles();
    void MuestraMargenes();        // the four edits, with `listo` false meanwhile
    void DesmarcaCajas();          // unticks the four boxes, with `listo` false meanwhile
    void Desplaza(int dx, int dy); // the arrows
    void PreparaMuestra();         // a small copy of the picture for the preview
    Hoja hoja;
    QImage muestra;
};
