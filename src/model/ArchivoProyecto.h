#pragma once
// The project file (.fmc) without a window: its bytes and lines turned into a
// plain description of the sheet and its labels, and a description turned
// back into the exact bytes. The main window fills a description from its
// fields to save (GuardaProyecto) and applies a read description to itself to
// open (AbreProyecto); tests, benchmarks and the fuzzer use these functions
// directly.
//
// File layout: UTF-8 with a byte-order mark, key=value lines each ended by a
// line feed, then one CR LF. A header of 22 lines ("[Impresora]" and
// "[Imagen]" among them), then one "[Etiqueta_n]" section per label.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace archivo {

// Label kinds as the label object numbers them (`TipoEtiqueta`); the file
// codes them differently (see `CodigoDeTipo`).
enum : std::int32_t {
    kNumero = 0,
    kCode39 = 1,
    kCode128 = 2,
    kTextoVariable = 3,
    kImagenVariable = 4,
    kQRVariable = 5,
};

// The file's "Type=" code of a label kind: 0 number, 1 variable text, 2
// variable image, 3 variable QR, 4 Code 39, 5 Code 128.
std::int32_t CodigoDeTipo(std::int32_t tipo);
// The label kind of a "Type=" code; nullopt for a code other than 0 to 5.
std::optional<std::int32_t> TipoDeCodigo(std::int32_t codigo);

// A label position as the file holds it: the decimal value and whether it is
// in tenths of a millimetre (files from version 103 on, and every image or QR
// section) or in whole millimetres (number, barcode and variable-text sections
// of older files).
struct Posicion {
    double valor = 0;
    bool enDecimas = true;
    bool operator==(const Posicion&) const = default;
};

struct EstiloFuente {
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;
    bool tachado = false;
    bool operator==(const EstiloFuente&) const = default;
};

// One label section. A value that the file did not give (absent key, a fixed
// line without its key) is unset: the label keeps its constructor's value.
struct EtiquetaArchivo {
    std::int32_t tipo = kNumero;
    std::optional<QString> texto;
    std::optional<Posicion> x, y;
    std::optional<std::int32_t> ancho, alto; // screen pixels
    std::optional<bool> imagenEnBlanco;
    std::optional<std::int64_t> desde, hasta;
    std::optional<std::int32_t> incremento, digitos;
    std::optional<QChar> completarCon;
    std::optional<QString> textoPrevio, textoSig;
    std::optional<QString> fuenteNombre;
    std::optional<std::int32_t> fuenteTamano; // points
    std::optional<EstiloFuente> fuenteEstilo;
    std::optional<std::uint32_t> fuenteColor; // 0x00BBGGRR
    std::optional<std::int32_t> inclinacion, alineacion, numeracion;
    // The label's items; set when the label took a copy of its section's list
    // (variable text, image and QR), also when that list is empty. Labels made
    // from one list share it.
    std::optional<QStringList> items;
    bool operator==(const EtiquetaArchivo&) const = default;
};

// The header: printer, paper, number of sheets, background picture.
struct CabeceraArchivo {
    std::int32_t version = 0; // major_minor_version, 0 without the key
    // Every "PrinterName=" value, in file order (the reader looks each up).
    std::vector<QString> impresoras;
    std::optional<std::int16_t> dmOrientation;
    std::optional<std::int32_t> dmPaperSize;
    std::optional<QString> paperSize;
    std::optional<QString> printableArea; // written only; the reader never reads it
    std::optional<double> papermmx, papermmy;
    std::optional<std::uint64_t> nPliegos;
    std::optional<QString> rutaFondo; // the last non-empty "Path="
    std::optional<bool> imprimirImagen;
    std::optional<std::int32_t> imgLeft, imgTop, imgWidth, imgHeight;
    std::optional<std::int32_t> bordeLeft, bordeTop, bordeRight, bordeBottom;
    std::optional<std::int32_t> ajuste;
    bool operator==(const CabeceraArchivo&) const = default;
};

struct DescripcionProyecto {
    CabeceraArchivo cabecera;
    std::vector<EtiquetaArchivo> etiquetas; // in file order
    bool operator==(const DescripcionProyecto&) const = default;
};

// The result of a read. On failure `error` holds the error's text and
// `proyecto` what had been read up to the failure.
struct LecturaProyecto {
    DescripcionProyecto proyecto;
    std::optional<QString> error;
};

// ---- Bytes, text and lines ----

// The text of a file: UTF-8, UTF-16 LE or UTF-16 BE by its byte-order mark;
// Windows-1252 without one.
QString DecodificaTexto(const QByteArray& bytes);
// Splits a text into lines at CR LF, CR and LF. A final line end makes no
// empty line after it (so "a\n\r\n" gives "a" and "").
std::vector<QString> DivideLineas(const QString& texto);

// The largest sheet side in millimetres. The reader keeps paper sizes within it.
constexpr double kMaximoMm = 10000;
// The farthest a label's left or top edge may be from the sheet's corner, in
// millimetres either way: the most that the property panel takes for X and Y,
// and what the reader keeps a position within. A position in tenths is kept
// within 100 mm more, since one saved through the screen's pixels comes back
// up to half a pixel beyond where it was typed; so every position the panel
// takes is saved and read back to the same pixel (at 1/96 inch a pixel is far
// wider than what the writer's six significant digits lose at this size).
constexpr double kMaximoPosicionMm = kMaximoMm;
// The largest side of a window in pixels. The reader keeps label sides and
// the background picture's place and sides within it.
constexpr std::int32_t kMaximoPx = 16777215;

// Reads the lines of a project file. Lines without a key are skipped, but a
// file is refused before anything is read, with interface text 197 as the
// error, unless its first line that is not blank (empty, or only spaces and
// tabs; byte-order marks at the start of the text aside) is, from its first
// character, a section line ("[Impresora]", "[Imagen]", "[Etiqueta_" with a
// number and "]"; spaces and tabs may follow it) or a header key line
// ("major_minor_version=", "PrinterName=" ... "ajuste_predeterminado=", but
// for "Path="). A picture, a settings file, an empty file, or a text that
// shows a section, the version line or a whole project anywhere below a
// first line of its own (notes, a README, an indented or fenced example) is
// no project.
LecturaProyecto LeeDescripcion(const std::vector<QString>& lineas);
// Reads a whole project file's bytes.
LecturaProyecto LeeDescripcion(const QByteArray& bytes);

// The exact bytes of a project file: byte-order mark, the header, one section
// per label, every line ended by LF, then CR LF. Unset values are written as
// the new project or the label constructor would have them.
QByteArray EscribeDescripcion(const DescripcionProyecto& proyecto);

// Writes `bytes` to `ruta` with plataforma::EscribeArchivoSeguro: the old
// file is replaced only by a complete new one that is on the disk. Raises
// EInOutError (interface text 97, the path and the system's reason) when the
// file cannot be written; the old file is then left as it was. When it was
// written in place and its old bytes could not be put back, the error says
// that the file may be damaged, with the reason.
void GuardaArchivo(const QString& ruta, const QByteArray& bytes);

// ---- Number forms ----

// A double in the file's decimal form: 6 significant digits, plain notation
// for decimal exponents -4 to 5, else "1.23457e+06"; trailing zeros dropped;
// always "." as the decimal point.
QString FormaDecimal(double valor);

// A decimal number's text ("-1.5e3": sign, digits, point, exponent) read as
// the C library reads it in its "C" locale, whatever the process's locale
// is: beyond a double's range, an infinity (too large) or 0 or a subnormal
// number (too small), and `fueraDeRango` (when given) set.
double DecimalEnC(const QByteArray& ascii, bool* fueraDeRango = nullptr);

// "Whole integer": the whole value must be a decimal integer (leading blanks
// and a sign allowed, nothing after the digits) within range; else `defecto`.
std::int32_t EnteroCompleto(QStringView valor, std::int32_t defecto);
std::int64_t EnteroCompleto64(QStringView valor, std::int64_t defecto);
// "Leading number": leading blanks skipped, the longest number at the start
// taken, the rest ignored; 0 when the value starts with no number. Out of
// range gives the nearest limit (the unsigned form takes a minus sign as the C
// library does: -1 gives 2^64 - 1; a decimal too large for a double gives the
// largest double). `blanco` (when given) is set to whether the value is empty
// or only blanks.
std::int32_t NumeroInicial(QStringView valor, bool* blanco = nullptr);
std::int64_t NumeroInicial64(QStringView valor);
std::uint64_t NumeroInicialSinSigno(QStringView valor, bool* blanco = nullptr);
double NumeroInicialDecimal(QStringView valor, bool* blanco = nullptr);

// The error of a strict integer that cannot be read.
class ErrorConversion {
public:
    QString mensaje;
};
// "Strict integer": leading blanks, an optional sign, the digits up to the
// first other character. Raises ErrorConversion without digits or beyond 32 bits.
std::int32_t EnteroEstricto(QStringView valor);

// The leading number of `linea` from `posicion` to its end into `destino`:
// unchanged when that text is empty or only blanks, 0 when it starts with no
// number, the nearest 32-bit limit when out of range. A position past the end
// of the line raises std::out_of_range.
void LeeEnteroLargo(const QString& linea, qsizetype posicion, std::int32_t& destino);
void LeeEntero(const QString& linea, qsizetype posicion, std::int32_t& destino);

// ---- Positions ----

// A left or top edge of `mm` millimetres as the file stores it: tenths of a
// millimetre rounded half up at the hundredth, ⌊100 × mm + 0.5⌋ / 10.
double DecimasDeMm(double mm);
// The pixel edge of a position: `pixeles` is the screen conversion of its
// value (millimetres to pixels); tenths give ⌊pixeles / 10 + 0.5⌋.
int PixelesDePosicion(int pixeles, bool enDecimas);
// A millimetre value bounded so that converting it to screen pixels at
// `pxPantalla` over `mmPantalla` stays within 32 bits (NaN gives 0).
double AcotaMm(double mm, int pxPantalla, int mmPantalla);

// The font style words: "fsBold|", "fsItalic|", "fsUnderline", "fsStrikeOut".
QString PalabrasEstilo(const EstiloFuente& estilo);
EstiloFuente EstiloDePalabras(QStringView valor);

} // namespace archivo
