// The zint wrapper: text filter, pictures that decode, rotation, the layout
// of the returned picture and every failure path.
#include "platform/Excepciones.h"
#include "print/ImpresorDIB.h"
#include "render/ZintWrapper.h"
#include "support/DialogosGuionados.h"
#include "support/Escaner.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <zint.h>

namespace {

// Each test gets scripted dialogs installed for its whole run, so any message the wrapper shows is
// recorded in guion->mostrados instead of appearing on screen.
class ZintTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The library names are static and shared by every wrapper, and some tests replace them
        // with names that fail to load. Without this reset, every later test in the same process
        // would find no library.
        ZintWrapper::nombresBiblioteca = ZintWrapper::NombresPredeterminados();
    }

    // Only the symbology and the angle are set, so every other field keeps the ZintOptions
    // defaults. The ordered-copy test expects those defaults to reach a symbol as scale 2 and
    // OUT_BUFFER_INTERMEDIATE.
    static ZintOptions Opciones(int simbologia, int angulo = 0) {
        ZintOptions o;
        o.symbology = simbologia;
        o.rotate_angle = angulo;
        return o;
    }

    // The callers' fixed order, stopping before ToBitmap.
    static void Prepara(ZintWrapper& w, const ZintOptions& o, const std::string& texto) {
        // Options are set before the symbol exists, so CreateSymbol copies them without the output
        // flags and zint's bitmap holds colour pixels. Reversing these two calls would copy
        // OUT_BUFFER_INTERMEDIATE and make ToBitmap refuse.
        w.SetOptions(o);
        w.CreateSymbol();
        w.Encode(texto);
        // Buffer's result is ignored here; the tests check ToBitmap for null instead.
        w.Buffer();
    }

    static std::unique_ptr<QImage> Genera(const ZintOptions& o, const std::string& texto) {
        ZintWrapper w;
        Prepara(w, o, texto);
        // ToBitmap returns a new QImage that the caller owns, so it is wrapped at once. The
        // wrapper and its symbol are gone when this returns, and the tests still read the picture
        // afterwards.
        return std::unique_ptr<QImage>(w.ToBitmap());
    }

    // What a scanner reads: the picture enlarged, with a white quiet zone.
    static QString Decodifica(const QImage& imagen) { return QString::fromUtf8(LeeCodigo(imagen)); }

    DialogosInstalados dialogos;
    // Declared after dialogos so that the scripted object already exists. The pointer does not own
    // it.
    DialogosGuionados* guion = &dialogos.guion();
};

} // namespace

TEST_F(ZintTest, FiltraElTextoYElCodigoSeLee) {
    struct Caso {
        int simbologia;
        std::string entrada;
        const char* textoZint; // zint's own human-readable text of the symbol
        const char* leido;     // what the scanner reads
    };
    // Worked filters: CODE39 upper-cases letters and drops what it cannot encode, so "Año 5."
    // becomes "AO 5." and zint adds '*' at both ends of its text. CODE128 keeps case but drops
    // control bytes and every byte of a non-ASCII character, so the three bytes of "€" vanish,
    // leaving "uro ~{}".
    const Caso casos[] = {
        {BARCODE_CODE39, "abc-12", "*ABC-12*", "ABC-12"},
        {BARCODE_CODE39, "a_b", "*AB*", "AB"},
        {BARCODE_CODE39, "x\ty\n1\x7f", "*XY1*", "XY1"},
        {BARCODE_CODE39, "Año 5.", "*AO 5.*", "AO 5."},
        {BARCODE_CODE128, "Año 5", "Ao 5", "Ao 5"},
        {BARCODE_CODE128,
         "A\tB\x01"
         "C\x7f\r\n",
         "ABC", "ABC"},
        {BARCODE_CODE128, "\xE2\x82\xACuro ~{}", "uro ~{}", "uro ~{}"},
        {BARCODE_CODE128, "SN-000001", "SN-000001", "SN-000001"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        ZintWrapper w;
        Prepara(w, Opciones(c.simbologia), c.entrada);
        ASSERT_NE(w.m_sym, nullptr);
        // The symbol's text field is zint's own human-readable line, which is where the filtered
        // input can be seen.
        EXPECT_STREQ(reinterpret_cast<const char*>(w.m_sym->text), c.textoZint);
        std::unique_ptr<QImage> imagen(w.ToBitmap());
        ASSERT_NE(imagen, nullptr);
        EXPECT_EQ(imagen->format(), QImage::Format_RGB32);
        EXPECT_EQ(Decodifica(*imagen), QString::fromUtf8(c.leido));
    }
    // Every input here still has something left after the filter, so no message box is expected.
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(ZintTest, OrdenFijoCopiaLasOpcionesSalvoLaSalida) {
    ZintOptions o = Opciones(BARCODE_CODE39);
    o.scale = 3;
    o.border_width = 2;
    o.show_hrt = 1;
    o.whitespace = 4;
    o.option_1 = 1;
    o.option_2 = 1;
    // This flag is set only to show that the ordered copy leaves it out.
    o.output_options = OUT_BUFFER_INTERMEDIATE;
    ZintWrapper w;
    // The symbol does not exist yet, so the options are stored and CreateSymbol applies them to
    // the new symbol.
    w.SetOptions(o);
    ASSERT_TRUE(w.CreateSymbol());
    EXPECT_EQ(w.m_sym->symbology, BARCODE_CODE39);
    EXPECT_EQ(w.m_sym->scale, 3.0f);
    EXPECT_EQ(w.m_sym->border_width, 2);
    EXPECT_EQ(w.m_sym->show_hrt, 1);
    EXPECT_EQ(w.m_sym->whitespace_width, 4);
    // The single whitespace option sets both the horizontal and the vertical margin.
    EXPECT_EQ(w.m_sym->whitespace_height, 4);
    EXPECT_EQ(w.m_sym->option_1, 1);
    EXPECT_EQ(w.m_sym->option_2, 1);
    // The output flags stay zint's, so the bitmap holds colour pixels.
    EXPECT_EQ(w.m_sym->output_options & OUT_BUFFER_INTERMEDIATE, 0);
    w.Encode("ABC");
    ASSERT_TRUE(w.Buffer());
    std::unique_ptr<QImage> imagen(w.ToBitmap());
    ASSERT_NE(imagen, nullptr);
    // The picture has exactly zint's bitmap size, with no scaling by the wrapper.
    EXPECT_EQ(imagen->size(), QSize(w.m_sym->bitmap_width, w.m_sym->bitmap_height));
    EXPECT_TRUE(guion->mostrados.empty());

    // Options set once the symbol exists reach it, output flags included.
    w.SetOptions(Opciones(BARCODE_CODE128));
    // With a symbol present, SetOptions writes straight into it. The scale 2 and the output flag
    // come from the defaults, since Opciones sets neither.
    EXPECT_EQ(w.m_sym->symbology, BARCODE_CODE128);
    EXPECT_EQ(w.m_sym->scale, 2.0f);
    EXPECT_EQ(w.m_sym->output_options, OUT_BUFFER_INTERMEDIATE);
}

TEST_F(ZintTest, RotacionGiraElDibujoYSigueLeyendose) {
    const std::unique_ptr<QImage> recto = Genera(Opciones(BARCODE_CODE128), "SN-000001");
    ASSERT_NE(recto, nullptr);
    for (int angulo : {90, 180, 270}) {
        SCOPED_TRACE(angulo);
        const std::unique_ptr<QImage> girado =
            Genera(Opciones(BARCODE_CODE128, angulo), "SN-000001");
        ASSERT_NE(girado, nullptr);
        // A quarter turn in either direction swaps width and height; a half turn keeps the size.
        const QSize esperado = angulo == 180 ? recto->size() : recto->size().transposed();
        EXPECT_EQ(girado->size(), esperado);
        EXPECT_EQ(Decodifica(*girado), QStringLiteral("SN-000001"));
    }
}

TEST_F(ZintTest, RotacionQueZintRechazaNoDaDibujoNiMensaje) {
    for (int angulo : {45, -90, 360}) {
        SCOPED_TRACE(angulo);
        ZintWrapper w;
        w.SetOptions(Opciones(BARCODE_CODE128, angulo));
        w.CreateSymbol();
        w.Encode("SN-000001");
        // zint refuses these angles while buffering. The wrapper reports this only through a false
        // result, with no dialog.
        EXPECT_FALSE(w.Buffer());
        std::unique_ptr<QImage> imagen(w.ToBitmap());
        EXPECT_EQ(imagen, nullptr);
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

// Zint's row i lands on scan line height-1-i, and each pixel is the 32-bit
// value 0xFF, third, second, first byte. At 90 degrees the rows differ, and
// colours of distinct bytes show where each byte goes.
TEST_F(ZintTest, FilasInvertidasYBytesDelPixel) {
    ZintWrapper w;
    w.SetOptions(Opciones(BARCODE_CODE128, 90));
    ASSERT_TRUE(w.CreateSymbol());
    // The colours are written into the symbol after CreateSymbol as six hex digits each. Distinct
    // bytes let the pixel value show the byte order: fg 10,20,30 must become 0xFF302010, and bg
    // C0,B0,A0 must become 0xFFA0B0C0.
    std::strcpy(w.m_sym->fgcolour, "102030");
    std::strcpy(w.m_sym->bgcolour, "C0B0A0");
    w.Encode("SN-000001");
    ASSERT_TRUE(w.Buffer());
    std::unique_ptr<QImage> imagen(w.ToBitmap());
    ASSERT_NE(imagen, nullptr);
    const int ancho = w.m_sym->bitmap_width, alto = w.m_sym->bitmap_height;
    ASSERT_EQ(imagen->width(), ancho);
    ASSERT_EQ(imagen->height(), alto);
    ASSERT_EQ(imagen->format(), QImage::Format_RGB32);

    const unsigned char* bitmap = w.m_sym->bitmap;
    // zint's bitmap is three bytes per pixel with no row padding. The size_t cast keeps i × width
    // × 3 from overflowing int.
    auto fila = [&](int i) { return bitmap + static_cast<std::size_t>(i) * ancho * 3; };
    bool simetrica = true;
    // If the bitmap read the same upside down, a missing row flip would go unnoticed. So the test
    // first proves that some row pair differs.
    for (int i = 0; i < alto / 2 && simetrica; ++i)
        simetrica =
            std::memcmp(fila(i), fila(alto - 1 - i), static_cast<std::size_t>(ancho) * 3) == 0;
    ASSERT_FALSE(simetrica) << "the picture must not read the same upside down for this test";

    int oscuros = 0, claros = 0;
    for (int i = 0; i < alto; ++i) {
        const auto* linea =
            reinterpret_cast<const std::uint32_t*>(imagen->constScanLine(alto - 1 - i));
        for (int j = 0; j < ancho; ++j) {
            const unsigned char* p = fila(i) + j * 3;
            ASSERT_EQ(linea[j], 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0]) << i << "," << j;
            if (linea[j] == 0xFF302010u)
                ++oscuros;
            else if (linea[j] == 0xFFA0B0C0u)
                ++claros;
        }
    }
    EXPECT_GT(oscuros, 0);
    EXPECT_GT(claros, 0);
    // Every pixel must be one of the two colours, with no intermediate shades.
    EXPECT_EQ(oscuros + claros, ancho * alto);
}

TEST_F(ZintTest, TextoVacioTrasElFiltroMuestraElErrorYLanza) {
    struct Caso {
        int simbologia;
        std::string entrada;
    };
    // Worked cases: CODE39 drops all of "__~", and CODE128 drops ñ, the tab and 0x01. In both the
    // filtered text is empty. "A*B" survives the filter, so the error text comes from zint
    // instead.
    const Caso casos[] = {
        {BARCODE_CODE39, ""},
        {BARCODE_CODE39, "__~"},
        {BARCODE_CODE128, "\xC3\xB1\t\x01"},
        {BARCODE_CODE39, "A*B"}, // '*' passes the filter; zint refuses it
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        guion->mostrados.clear();
        ZintWrapper w;
        w.SetOptions(Opciones(c.simbologia));
        ASSERT_TRUE(w.CreateSymbol());
        try {
            // On failure Encode first shows a box with zint's errtxt, then throws an Exception
            // carrying that same text.
            w.Encode(c.entrada);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            const QString errtxt = QString::fromLocal8Bit(w.m_sym->errtxt);
            EXPECT_FALSE(errtxt.isEmpty());
            EXPECT_EQ(e.Message, errtxt);
            ASSERT_EQ(guion->mostrados.size(), 1u);
            const DialogoMostrado& m = guion->mostrados[0];
            EXPECT_EQ(m.tipo, DialogoMostrado::Caja);
            EXPECT_EQ(m.texto, errtxt);
            EXPECT_EQ(m.titulo, QStringLiteral("ERROR"));
            EXPECT_EQ(m.botones, plataforma::Botones::OK);
            EXPECT_EQ(m.icono, plataforma::Icono::Error);
        }
        // Nothing to draw after a failed encoding, and nothing read out of bounds.
        EXPECT_FALSE(w.Buffer());
        std::unique_ptr<QImage> imagen(w.ToBitmap());
        EXPECT_EQ(imagen, nullptr);
        EXPECT_EQ(guion->mostrados.size(), 1u);
    }
}

TEST_F(ZintTest, AvisoDeZintSoloMuestraElMensaje) {
    ZintWrapper w;
    // The symbol is created first, so the following SetOptions reaches it with COMPLIANT_HEIGHT
    // included.
    ASSERT_TRUE(w.CreateSymbol());
    ZintOptions o = Opciones(BARCODE_CODE39);
    o.output_options = COMPLIANT_HEIGHT;
    w.SetOptions(o);
    w.m_sym->height = 1; // far below the standard: a warning, result 4
    // A warning result shows a box with zint's text but does not throw, and buffering and the
    // picture still succeed afterwards.
    EXPECT_NO_THROW(w.Encode("ABC"));
    ASSERT_EQ(guion->mostrados.size(), 1u);
    EXPECT_EQ(guion->mostrados[0].titulo, QStringLiteral("ERROR"));
    EXPECT_EQ(guion->mostrados[0].texto, QString::fromLocal8Bit(w.m_sym->errtxt));
    EXPECT_TRUE(guion->mostrados[0].texto.contains(QStringLiteral("Warning")));
    EXPECT_TRUE(w.Buffer());
    std::unique_ptr<QImage> imagen(w.ToBitmap());
    EXPECT_NE(imagen, nullptr);
}

TEST_F(ZintTest, MapaAsciiNoSeConvierte) {
    ZintWrapper w;
    ASSERT_TRUE(w.CreateSymbol());
    w.SetOptions(Opciones(BARCODE_CODE128)); // copies OUT_BUFFER_INTERMEDIATE now
    w.Encode("SN-000001");
    ASSERT_TRUE(w.Buffer());
    std::unique_ptr<QImage> imagen(w.ToBitmap());
    // With the intermediate flag, zint's bitmap is not BGR24. ToBitmap gives null and shows an
    // error box naming the flag to use.
    EXPECT_EQ(imagen, nullptr);
    ASSERT_EQ(guion->mostrados.size(), 1u);
    EXPECT_EQ(guion->mostrados[0].titulo, QStringLiteral("ERROR"));
    EXPECT_EQ(guion->mostrados[0].texto,
              QStringLiteral("Zint devolvió un mapa ASCII, no un bitmap BGR24.\n"
                             "Use OUT_BUFFER_INTERMEDIATE."));
    EXPECT_EQ(guion->mostrados[0].icono, plataforma::Icono::Error);
}

TEST_F(ZintTest, EncodeSinSimboloOSinFuncion) {
    struct Caso {
        bool crearSimbolo;
        bool quitarEncode;
        const char* texto;
    };
    // The message joins one part per missing piece, symbol first. The pEncode part carries its own
    // leading space, so when it stands alone it starts with a blank.
    const Caso casos[] = {
        {false, false, "m_sym == nullptr"},
        {true, true, " pEncode == nullptr"},
        {false, true, "m_sym == nullptr pEncode == nullptr"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        guion->mostrados.clear();
        ZintWrapper w;
        if (c.crearSimbolo) {
            ASSERT_TRUE(w.CreateSymbol());
        }
        // The function pointer is cleared after the symbol exists, to reach that second check
        // alone.
        if (c.quitarEncode)
            w.pEncode = nullptr;
        w.Encode("SN-000001");
        ASSERT_EQ(guion->mostrados.size(), 1u);
        EXPECT_EQ(guion->mostrados[0].texto, QString::fromLatin1(c.texto));
        EXPECT_EQ(guion->mostrados[0].titulo, QStringLiteral("!"));
        EXPECT_EQ(guion->mostrados[0].botones, plataforma::Botones::OK);
        EXPECT_FALSE(w.Buffer());
        std::unique_ptr<QImage> imagen(w.ToBitmap());
        EXPECT_EQ(imagen, nullptr);
    }
}

TEST_F(ZintTest, SinBibliotecaNingunPasoFallaNiRevienta) {
    // A missing file, and a library that lacks zint's entry points.
    for (const char* nombre : {"libzint-que-no-existe.so.9", "libm.so.6"}) {
        SCOPED_TRACE(nombre);
        guion->mostrados.clear();
        ZintWrapper::nombresBiblioteca = {nombre};
        ZintWrapper w;
        // Without a handle Load looks again, and fails again.
        if (!w.hLib) {
            // Load returns false again, and no message is shown at this step; the single message
            // below comes from Encode.
            EXPECT_FALSE(w.Load());
        }
        EXPECT_EQ(w.pCreate, nullptr);
        EXPECT_EQ(w.pDelete, nullptr);
        EXPECT_EQ(w.pBuffer, nullptr);
        EXPECT_EQ(w.pEncode, nullptr);
        w.SetOptions(Opciones(BARCODE_CODE39));
        EXPECT_FALSE(w.CreateSymbol());
        EXPECT_EQ(w.m_sym, nullptr);
        // This is the only call in the sequence that shows a message. It reports both the missing
        // symbol and the missing function.
        w.Encode("abc");
        EXPECT_FALSE(w.Buffer());
        std::unique_ptr<QImage> imagen(w.ToBitmap());
        EXPECT_EQ(imagen, nullptr);
        ASSERT_EQ(guion->mostrados.size(), 1u);
        EXPECT_EQ(guion->mostrados[0].texto, QStringLiteral("m_sym == nullptr pEncode == nullptr"));
        EXPECT_EQ(guion->mostrados[0].titulo, QStringLiteral("!"));
    }
}

TEST_F(ZintTest, LoadDosVecesNoVuelveACargar) {
    ZintWrapper w;
    // The constructor has already loaded the library with the default names.
    ASSERT_NE(w.hLib, nullptr);
    void* const antes = w.hLib;
    // Were it to look again, these names would fail.
    ZintWrapper::nombresBiblioteca = {"libzint-que-no-existe.so.9"};
    // A handle is already held, so Load returns true without searching the failing names.
    EXPECT_TRUE(w.Load());
    EXPECT_EQ(w.hLib, antes);
    EXPECT_TRUE(w.CreateSymbol());
}

TEST_F(ZintTest, BufferRepetidoYSimboloNuevo) {
    ZintWrapper w;
    w.SetOptions(Opciones(BARCODE_CODE128));
    ASSERT_TRUE(w.CreateSymbol());
    w.Encode("SN-000001");
    ASSERT_TRUE(w.Buffer());
    const QSize primero(w.m_sym->bitmap_width, w.m_sym->bitmap_height);
    // Buffering the same symbol again gives the same size.
    ASSERT_TRUE(w.Buffer());
    EXPECT_EQ(QSize(w.m_sym->bitmap_width, w.m_sym->bitmap_height), primero);
    // A new symbol replaces the old one and has nothing encoded yet.
    ASSERT_TRUE(w.CreateSymbol());
    // The new symbol has no bitmap until it is encoded and buffered, so ToBitmap gives null.
    EXPECT_EQ(w.m_sym->bitmap, nullptr);
    std::unique_ptr<QImage> imagen(w.ToBitmap());
    EXPECT_EQ(imagen, nullptr);
}

namespace {
// The bytes of a one-bit picture as a document stores them: each row's
// (width + 7) / 8 bytes, bits past the last pixel included.
QByteArray BytesDeFilas(const QImage& img) {
    QByteArray bytes;
    // QImage pads each scan line to 32 bits, so whole lines would also compare padding. For
    // example, width 46 uses 6 bytes of an 8-byte line.
    const int porFila = (img.width() + 7) / 8;
    for (int y = 0; y < img.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(img.constScanLine(y)), porFila);
    return bytes;
}
} // namespace

// The printed form of a barcode, made straight from zint's pixels in one bit
// per pixel, is the picture ToBitmap gives reduced to its one row (or column)
// and turned into one bit per pixel: the same bytes, and it still scans.
TEST_F(ZintTest, BarrasBinariasSonElDibujoReducidoYHechoBinario) {
    struct Caso {
        int simbologia;
        int angulo;
        const char* texto;
        // {0, 1} means one row high at 0 or 180 degrees; {1, 0} means one column wide at 90 or 270
        // degrees.
        QSize forma; // 0: zint's own width or height
    } casos[] = {
        {BARCODE_CODE128, 0, "SN000001", {0, 1}},   {BARCODE_CODE39, 0, "K000001", {0, 1}},
        {BARCODE_CODE128, 180, "SN000001", {0, 1}}, {BARCODE_CODE128, 90, "SN000001", {1, 0}},
        {BARCODE_CODE39, 270, "K-42", {1, 0}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " " + std::to_string(c.angulo));
        ZintWrapper w;
        Prepara(w, Opciones(c.simbologia, c.angulo), c.texto);
        const std::unique_ptr<QImage> dibujo(w.ToBitmap());
        ASSERT_NE(dibujo, nullptr);
        // The expected picture is the colour drawing reduced to its single row or column, then
        // made one bit per pixel.
        const QImage esperado = ImagenBinaria(SinRepeticiones(*dibujo));
        ASSERT_EQ(esperado.format(), QImage::Format_Mono);
        const QImage barras = w.BarrasBinarias();
        EXPECT_EQ(barras.format(), QImage::Format_Mono);
        EXPECT_EQ(barras.width(), c.forma.width() ? c.forma.width() : dibujo->width());
        EXPECT_EQ(barras.height(), c.forma.height() ? c.forma.height() : dibujo->height());
        EXPECT_EQ(barras.colorTable(), esperado.colorTable());
        EXPECT_EQ(BytesDeFilas(barras), BytesDeFilas(esperado));
        // Stretched over a box, as it prints.
        const QSize caja =
            c.forma.height() == 1 ? QSize(barras.width(), 60) : QSize(60, barras.height());
        EXPECT_EQ(Decodifica(barras.scaled(caja).convertToFormat(QImage::Format_RGB32)),
                  QString::fromLatin1(c.texto));
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

// A picture that is not black and white, a character map or no picture at
// all gives no one-bit picture, and no message: the caller takes another way.
TEST_F(ZintTest, BarrasBinariasSoloDeBarrasEnBlancoYNegro) {
    {
        ZintWrapper w;
        w.SetOptions(Opciones(BARCODE_CODE128));
        ASSERT_TRUE(w.CreateSymbol());
        // A foreground that is not black makes BarrasBinarias give a null image instead of
        // guessing a threshold.
        std::strcpy(w.m_sym->fgcolour, "102030");
        w.Encode("SN-000001");
        ASSERT_TRUE(w.Buffer());
        EXPECT_TRUE(w.BarrasBinarias().isNull());
    }
    {
        ZintWrapper w;
        ASSERT_TRUE(w.CreateSymbol());
        w.SetOptions(Opciones(BARCODE_CODE128)); // copies OUT_BUFFER_INTERMEDIATE now
        w.Encode("SN-000001");
        ASSERT_TRUE(w.Buffer());
        // The intermediate output flag also gives a null image, unlike ToBitmap with no dialog.
        EXPECT_TRUE(w.BarrasBinarias().isNull());
    }
    {
        ZintWrapper w;
        EXPECT_TRUE(w.BarrasBinarias().isNull()); // no symbol
        w.SetOptions(Opciones(BARCODE_CODE128));
        ASSERT_TRUE(w.CreateSymbol());
        EXPECT_TRUE(w.BarrasBinarias().isNull()); // not buffered yet
    }
    EXPECT_TRUE(guion->mostrados.empty());
}
