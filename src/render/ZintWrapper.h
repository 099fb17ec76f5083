#pragma once
// A plain class around the zint barcode library for one barcode picture. The
// library is loaded at run time (dlopen) in the constructor and freed in the
// destructor; it is used in one fixed order: SetOptions, CreateSymbol, Encode,
// Buffer, ToBitmap. Every step checks for itself that what it needs exists.
#include <cstdint>
#include <string>
#include <vector>

class QImage;
struct zint_symbol;

struct ZintOptions {
    std::int32_t symbology = 20; // BARCODE_CODE128
    std::int32_t scale = 2;
    std::int32_t border_width = 0;
    std::int32_t show_hrt = 0;
    std::int32_t rotate_angle = 0; // degrees, given to ZBarcode_Buffer
    std::int32_t whitespace = 0;   // both whitespace_width and whitespace_height
    std::int32_t option_1 = 0;
    std::int32_t option_2 = 0;
    std::int32_t output_options = 1024; // OUT_BUFFER_INTERMEDIATE
    // The bars' height in modules; 0 keeps zint's own. Where one row of the
    // bars is all that is used, the smallest height spares zint drawing the
    // rest (it never draws fewer than two rows).
    float height = 0;
};

class ZintWrapper {
public:
    using FnCreate = zint_symbol* (*)();
    using FnDelete = void (*)(zint_symbol*);
    using FnEncode = int (*)(zint_symbol*, const unsigned char*, int);
    using FnBuffer = int (*)(zint_symbol*, int);

    // Library files tried in order by Load. Tests replace them to simulate a
    // missing library.
    static std::vector<std::string> nombresBiblioteca;
    static std::vector<std::string> NombresPredeterminados();

    ZintWrapper();
    ~ZintWrapper();
    ZintWrapper(const ZintWrapper&) = delete;
    ZintWrapper& operator=(const ZintWrapper&) = delete;

    // True when the library and its four entry points were found; true at once
    // when the library is already loaded.
    bool Load();
    // Stores the options, and copies them into the symbol when there is one.
    void SetOptions(const ZintOptions& o);
    // Makes a new symbol (deleting the previous one) with the options but
    // output_options; true when made.
    bool CreateSymbol();
    // Encodes the text, keeping only the characters of the symbology. Shows
    // zint's error text; raises Exception with it for results of 5 and more.
    void Encode(const std::string& utf8);
    // True when zint made a bitmap.
    bool Buffer();
    // A new picture of zint's bitmap, owned by the caller, or null.
    QImage* ToBitmap();
    // Zint's bitmap as it prints, in one bit per pixel (QImage::Format_Mono,
    // colour 0 black, colour 1 white, the bits past each row's last pixel 0):
    // its one row when all its rows are the same, else its one column when all
    // its columns are the same, else the whole picture, laid out as ToBitmap
    // lays it out. A null image, and no message, when there is no bitmap, when
    // it is a character map or when a pixel is neither black nor white.
    QImage BarrasBinarias() const;

    void* hLib = nullptr;
    zint_symbol* m_sym = nullptr;
    ZintOptions opciones;
    FnCreate pCreate = nullptr;
    FnDelete pDelete = nullptr;
    FnEncode pEncode = nullptr;
    FnBuffer pBuffer = nullptr;

private:
    void CopiaOpciones(bool conSalida);
};
