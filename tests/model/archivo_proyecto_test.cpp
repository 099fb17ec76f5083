// The project file without a window: value forms, read forms, encodings and
// lines, the reader's order rules, its errors, the writer's bytes and the
// round trip writer → reader → writer.
#include "model/ArchivoProyecto.h"

#include "platform/Excepciones.h"
#include "print/UPapel.h"
#include "support/DiscoLleno.h"
#include "support/MuestrasImagen.h"
#include "support/SinPrivilegios.h"
#include "texts/Textos.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace archivo;

namespace {

// Reads the whole file. When it cannot be opened it returns a fixed text instead of throwing, so a
// byte comparison fails and shows that text rather than stopping the test.
QByteArray Lee(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("(no se pudo leer)");
    return f.readAll();
}

// Creates or truncates the file and writes every byte. The ASSERTs in this void helper end only
// the helper, not the calling test, so a failed write is reported here and the caller still runs.
void Escribe(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file made of lines, each ended by LF, as the writer ends them, then CR LF.
QByteArray Archivo(std::initializer_list<const char*> lineas, bool bom = true) {
    // The UTF-8 byte-order mark leads by default. With bom = false it is left out, and the reader
    // then decodes the bytes as Windows-1252.
    QByteArray b = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const char* l : lineas) {
        b += l;
        b += '\n';
    }
    // The closing CR LF gives the reader one last empty line, since "a\n\r\n" splits into {"a",
    // ""}. Every file the writer makes ends this way.
    return b + "\r\n";
}

// Runs the reader on a marked UTF-8 file made of these lines. The error and the project both come
// back in the LecturaProyecto.
LecturaProyecto LeeTexto(std::initializer_list<const char*> lineas) {
    return LeeDescripcion(Archivo(lineas));
}

// The screen conversion of the main window: millimetres to whole pixels,
// halves away from zero.
int MmAPx(double mm, int px, int mmPantalla) {
    // Example: 179.2 at 1920 px over 344 mm gives 1920 × 179.2 / 344 = 1000.19, which rounds to
    // 1000. An exact half such as 2.5 goes to 3, and −2.5 goes to −3.
    return static_cast<int>(std::round(static_cast<double>(px) * mm / mmPantalla));
}

// ---------------------------------------------------------------------------
// The worked example: an A4 project for a 600-dpi printer, 500 sheets, one
// variable-text label, saved on a screen of 1920 pixels over 344 mm.

const char* const kEjemplo[] = {
    "major_minor_version=1002",
    "[Impresora]",
    "PrinterName=Office printer",
    "dmOrientation=1",
    "dmPaperSize=9",
    "PaperSize=A4",
    "PrintableArea=210 × 297  mm",
    "papermmx=209.973",
    "papermmy=297.011",
    "n_pliegos=500",
    "[Imagen]",
    "Path=",
    "ImprimirImagen=1",
    "img_Left=0",
    "img_Top=0",
    "img_Width=1172",
    "img_Height=1658",
    "borde_left=0",
    "borde_top=0",
    "borde_right=0",
    "borde_bottom=0",
    "ajuste_predeterminado=1",
    "[Etiqueta_0]",
    "Type=1",
    "vDataSize=2",
    "vDataItem=Madrid",
    "vDataItem=Lima",
    "Texto=City: Madrid",
    "X_mm=179.2",
    "Y_mm=107.5",
    "Width=163",
    "Desde=0",
    "Hasta=0",
    "Incremento=1",
    "Digitos=4",
    "CompletarCon=0",
    "TextoPrevio=City: ",
    "TextoSig=",
    "Font_name=Arial",
    "Font_size=20",
    "Font_style=fsBold|",
    "Font_color_r=0",
    "Font_color_g=0",
    "Font_color_b=0",
    "Inclinacion=0",
    "Alignment=0",
    "Numeracion=0",
};

// Builds the exact bytes the writer must give for kEjemplo: the mark, each line followed by LF,
// then the closing CR LF.
QByteArray BytesEjemplo() {
    QByteArray b("\xEF\xBB\xBF");
    for (const char* l : kEjemplo)
        b += QByteArray(l) + '\n';
    return b + "\r\n";
}

// The in-memory project whose written form must equal BytesEjemplo(). Each set field matches one
// line of kEjemplo. Fields left unset, such as the height and the blank flag, have no line in a
// variable-text section.
DescripcionProyecto DescripcionEjemplo() {
    DescripcionProyecto p;
    CabeceraArchivo& c = p.cabecera;
    c.version = 1002;
    c.impresoras = {QStringLiteral("Office printer")};
    c.dmOrientation = 1;
    c.dmPaperSize = 9;
    c.paperSize = QStringLiteral("A4");
    c.printableArea = QStringLiteral("210 × 297  mm");
    // A4 at 600 dpi: 4960 × 25.4 / 600 = 209.97333 mm, which FormaDecimal writes as 209.973.
    // Likewise 7016 px give 297.0107 mm and the line papermmy=297.011.
    c.papermmx = 4960 * 25.4 / 600;
    c.papermmy = 7016 * 25.4 / 600;
    c.nPliegos = 500;
    c.rutaFondo = QString();
    c.imprimirImagen = true;
    c.imgLeft = 0;
    c.imgTop = 0;
    c.imgWidth = 1172;
    c.imgHeight = 1658;
    c.bordeLeft = c.bordeTop = c.bordeRight = c.bordeBottom = 0;
    c.ajuste = 1;

    EtiquetaArchivo e;
    e.tipo = kTextoVariable;
    e.items = QStringList{QStringLiteral("Madrid"), QStringLiteral("Lima")};
    e.texto = QStringLiteral("City: Madrid");
    // Left 100 px and Top 60 px on a screen of 1920 px over 344 mm.
    e.x = Posicion{DecimasDeMm(344.0 * 100 / 1920), true};
    // 344 × 60 / 1920 = 10.75 mm, which DecimasDeMm turns into 107.5 tenths, the Y_mm=107.5 line.
    // The X above works the same way: 17.9167 mm becomes 179.2 tenths.
    e.y = Posicion{DecimasDeMm(344.0 * 60 / 1920), true};
    e.ancho = 163;
    e.desde = 0;
    e.hasta = 0;
    e.incremento = 1;
    e.digitos = 4;
    // Written as CompletarCon=0, with the fill character itself right after the '='.
    e.completarCon = QChar(u'0');
    e.textoPrevio = QStringLiteral("City: ");
    e.textoSig = QString();
    e.fuenteNombre = QStringLiteral("Arial");
    e.fuenteTamano = 20;
    // Bold alone, which the writer spells Font_style=fsBold| with the trailing bar.
    e.fuenteEstilo = EstiloFuente{true, false, false, false};
    // A colour of zero gives 0 on all three Font_color lines.
    e.fuenteColor = 0;
    e.inclinacion = 0;
    e.alineacion = 0;
    e.numeracion = 0;
    p.etiquetas.push_back(e);
    return p;
}

// Compares the writer byte for byte against the hand-built file and against the data file the
// window tests load. A change to key order, number forms or line ends shows up here.
TEST(ArchivoProyecto, ElEjemploSeEscribeByteAByte) {
    const QByteArray escrito = EscribeDescripcion(DescripcionEjemplo());
    EXPECT_EQ(escrito, BytesEjemplo());
    // The last key keeps its LF and the single CR LF follows it. The mark is directly followed by
    // the version line, with no blank line between.
    EXPECT_TRUE(escrito.endsWith("Numeracion=0\n\r\n"));
    EXPECT_TRUE(escrito.startsWith("\xEF\xBB\xBFmajor_minor_version=1002\n"));
    // The fixture file that the window tests open holds the same bytes.
    EXPECT_EQ(Lee(QStringLiteral(FOLIMATIC_TEST_DATA "/proyecto/ejemplo.fmc")), escrito);
}

TEST(ArchivoProyecto, ElEjemploSeLeeYVuelveAEscribirseIgual) {
    // The example is read, its values are checked, and the result is written again. The second
    // write must give exactly the original bytes, so nothing is lost or reformatted on the way.
    const LecturaProyecto r = LeeDescripcion(BytesEjemplo());
    ASSERT_FALSE(r.error) << r.error->toStdString();
    const CabeceraArchivo& c = r.proyecto.cabecera;
    EXPECT_EQ(c.version, 1002);
    EXPECT_EQ(c.impresoras, std::vector<QString>{QStringLiteral("Office printer")});
    EXPECT_EQ(c.paperSize, QStringLiteral("A4"));
    // papermmx comes back as the written 209.973, not the 209.97333 the example held. The exact
    // round trip therefore rests on the written text, not on the original double.
    EXPECT_DOUBLE_EQ(*c.papermmx, 209.973);
    EXPECT_EQ(c.nPliegos, 500u);
    EXPECT_FALSE(c.rutaFondo); // an empty Path= is ignored
    EXPECT_EQ(c.imgHeight, 1658);
    ASSERT_EQ(r.proyecto.etiquetas.size(), 1u);
    const EtiquetaArchivo& e = r.proyecto.etiquetas[0];
    EXPECT_EQ(e.tipo, kTextoVariable);
    EXPECT_EQ(*e.items, (QStringList{QStringLiteral("Madrid"), QStringLiteral("Lima")}));
    EXPECT_EQ(e.textoPrevio, QStringLiteral("City: "));
    EXPECT_EQ(e.fuenteEstilo, (EstiloFuente{true, false, false, false}));
    EXPECT_FALSE(e.alto); // a text section has no height
    // Lines 29 and 30 give Left 100 and Top 60 on the same screen.
    EXPECT_EQ(PixelesDePosicion(MmAPx(e.x->valor, 1920, 344), e.x->enDecimas), 100);
    // For Y, 1920 × 107.5 / 344 = 600 px of tenths, which becomes 60 after PixelesDePosicion
    // divides by ten. For X, 1000.19 rounds to 1000 and then becomes 100.
    EXPECT_EQ(PixelesDePosicion(MmAPx(e.y->valor, 1920, 344), e.y->enDecimas), 60);
    // Writing what was read must reproduce the original file to the byte.
    EXPECT_EQ(EscribeDescripcion(r.proyecto), BytesEjemplo());
}

// With no labels, the file is just kEjemplo's first 22 lines, up to ajuste_predeterminado=1, plus
// the closing CR LF. It reads back without error as a project with an empty label list.
TEST(ArchivoProyecto, UnProyectoSinEtiquetasSonLas22LineasDeCabecera) {
    DescripcionProyecto p = DescripcionEjemplo();
    p.etiquetas.clear();
    const QByteArray b = EscribeDescripcion(p);
    QByteArray esperado("\xEF\xBB\xBF");
    for (int i = 0; i < 22; ++i)
        esperado += QByteArray(kEjemplo[i]) + '\n';
    EXPECT_EQ(b, esperado + "\r\n");
    const LecturaProyecto r = LeeDescripcion(b);
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.proyecto.etiquetas.empty());
}

// ---------------------------------------------------------------------------
// Value forms

TEST(ArchivoProyecto, FormaDecimal) {
    // The cases follow six significant digits. 999999.4 stays 999999, but 999999.5 would need
    // seven digits and becomes 1e+06. 1e-5 takes the exponent form while 0.0001 does not. Trailing
    // zeros and a bare point are dropped, so 100.0 gives 100.
    const struct {
        double valor;
        const char* texto;
    } casos[] = {
        {209.97333, "209.973"},
        {297, "297"},
        {179.2, "179.2"},
        {0.0001, "0.0001"},
        {1e6, "1e+06"},
        {1234567, "1.23457e+06"},
        {1e-5, "1e-05"},
        {0, "0"},
        {-0.5, "-0.5"},
        {999999.4, "999999"},
        {999999.5, "1e+06"},
        {123456, "123456"},
        {0.000123456789, "0.000123457"},
        {1.5e300, "1.5e+300"},
        {-2.5e-7, "-2.5e-07"},
        {100.0, "100"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormaDecimal(c.valor), QString::fromLatin1(c.texto)) << c.texto;
}

// Switches Qt's default locale and, when one exists, the C library's numeric locale to
// decimal-comma ones. Number writing and reading must still use a point.
TEST(ArchivoProyecto, LosNumerosNoDependenDeLaConfiguracionRegional) {
    const QLocale previo;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    // The C library's own locale too, when the system has one with a decimal comma.
    const std::string cPrevio = std::setlocale(LC_NUMERIC, nullptr);
    bool conComa = false;
    // The earlier C setting was copied into a std::string because the pointer setlocale returns
    // may be overwritten by the next call. The loop keeps the first decimal-comma locale the
    // system accepts; with none, only Qt's locale is changed and a note is printed.
    for (const char* nombre : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "es_ES.UTF-8"})
        if (std::setlocale(LC_NUMERIC, nombre)) {
            conComa = true;
            break;
        }
    EXPECT_EQ(FormaDecimal(209.97333), QStringLiteral("209.973"));
    EXPECT_EQ(FormaDecimal(1234567), QStringLiteral("1.23457e+06"));
    EXPECT_DOUBLE_EQ(NumeroInicialDecimal(u"297.011"), 297.011);
    EXPECT_DOUBLE_EQ(NumeroInicialDecimal(u"1,5"), 1.0); // a comma is no decimal point
    // The file is written while both locales are changed but compared only after both are
    // restored. The byte check is therefore made under the original settings.
    const QByteArray b = EscribeDescripcion(DescripcionEjemplo());
    std::setlocale(LC_NUMERIC, cPrevio.c_str());
    QLocale::setDefault(previo);
    EXPECT_EQ(b, BytesEjemplo());
    if (!conComa)
        std::cout << "[   NOTA   ] no C locale with a decimal comma on this system\n";
}

// ---------------------------------------------------------------------------
// Read forms

TEST(ArchivoProyecto, EnteroCompleto) {
    // The value must be an integer as a whole. Leading blanks and one sign are allowed. Anything
    // after the digits, an empty value, a lone sign, a non-ASCII digit or a value beyond 32 bits
    // gives the fallback, here 99.
    const struct {
        const char16_t* valor;
        std::int32_t esperado;
    } casos[] = {
        {u"12", 12},
        {u"  -7", -7},
        {u"+5", 5},
        {u"7x", 99},
        {u"", 99},
        {u" ", 99},
        {u"-", 99},
        {u"1 ", 99}, // nothing may follow the digits
        {u"0x10", 99},
        {u"1.0", 99},
        {u"2147483647", 2147483647},
        {u"2147483648", 99},
        {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {u"-2147483649", 99},
        {u"99999999999999999999999", 99},
        {u"\u0663", 99}, // only ASCII digits
    };
    for (const auto& c : casos)
        EXPECT_EQ(EnteroCompleto(c.valor, 99), c.esperado)
            << QString::fromUtf16(c.valor).toStdString();

    // The 64-bit form has the same rules with 64-bit limits: 5000000000 fits, and one past the
    // maximum gives the fallback 1.
    EXPECT_EQ(EnteroCompleto64(u"9223372036854775807", 1),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(EnteroCompleto64(u"-9223372036854775808", 1),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(EnteroCompleto64(u"9223372036854775808", 1), 1);
    EXPECT_EQ(EnteroCompleto64(u"5000000000", 1), 5000000000);
}

// Only the digits at the start count, whatever follows them. No digits give 0. Values beyond 32
// bits saturate at the limits instead of failing.
TEST(ArchivoProyecto, NumeroInicial) {
    const struct {
        const char16_t* valor;
        std::int32_t esperado;
        bool blanco;
    } casos[] = {
        {u"12abc", 12, false},
        {u"  -3.7", -3, false},
        {u"abc", 0, false},
        {u"", 0, true},
        {u"  \t", 0, true},
        {u"+", 0, false},
        {u"-x5", 0, false},
        {u"99999999999", std::numeric_limits<std::int32_t>::max(), false},
        {u"-99999999999", std::numeric_limits<std::int32_t>::min(), false},
        {u"007", 7, false},
    };
    for (const auto& c : casos) {
        // The flag starts at the opposite of the expected value, so each case proves NumeroInicial
        // writes it. It is true only for an empty or all-blank value and false for text such as
        // abc.
        bool blanco = !c.blanco;
        EXPECT_EQ(NumeroInicial(c.valor, &blanco), c.esperado)
            << QString::fromUtf16(c.valor).toStdString();
        EXPECT_EQ(blanco, c.blanco) << QString::fromUtf16(c.valor).toStdString();
    }
    // The 64-bit leading read saturates too: one below the minimum, with junk after it, still
    // gives the minimum.
    EXPECT_EQ(NumeroInicial64(u"-9223372036854775809x"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(NumeroInicial64(u" 123456789012 "), 123456789012);

    constexpr auto maximo = std::numeric_limits<std::uint64_t>::max();
    // The unsigned read saturates at 2^64 − 1, both for one past that value and for a leading
    // minus sign. It also takes the leading 12 of "12 pliegos".
    EXPECT_EQ(NumeroInicialSinSigno(u"18446744073709551615"), maximo);
    EXPECT_EQ(NumeroInicialSinSigno(u"18446744073709551616"), maximo);
    EXPECT_EQ(NumeroInicialSinSigno(u"-1"), maximo);
    EXPECT_EQ(NumeroInicialSinSigno(u"12 pliegos"), 12u);
    EXPECT_EQ(NumeroInicialSinSigno(u"abc"), 0u);
}

// A leading decimal may have digits on either side of the point or on one side only. An incomplete
// exponent is ignored, so "1e+" gives 1. inf, nan and hexadecimal forms give 0, and a comma ends
// the number.
TEST(ArchivoProyecto, NumeroInicialDecimal) {
    const struct {
        const char16_t* valor;
        double esperado;
    } casos[] = {
        {u"209.973", 209.973},
        {u" 1e+06x", 1e6},
        {u"1e", 1},
        {u"1e+", 1},
        {u"-.5", -0.5},
        {u".", 0},
        {u"5.", 5},
        {u"1.5e-3mm", 1.5e-3},
        {u"inf", 0},
        {u"nan", 0},
        {u"0x1p3", 0},
        {u"1,5", 1},
        {u"+2.5", 2.5},
        {u"abc", 0},
        {u"-0.0001", -0.0001},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(NumeroInicialDecimal(c.valor), c.esperado)
            << QString::fromUtf16(c.valor).toStdString();
    // An exponent too large saturates at ±max double and one too small gives 0, so a file value
    // never reads back as infinity.
    EXPECT_EQ(NumeroInicialDecimal(u"1e999"), std::numeric_limits<double>::max());
    EXPECT_EQ(NumeroInicialDecimal(u"-1e999"), -std::numeric_limits<double>::max());
    EXPECT_EQ(NumeroInicialDecimal(u"1e-999"), 0.0);
    // ... which its written form gives back.
    EXPECT_DOUBLE_EQ(NumeroInicialDecimal(FormaDecimal(std::numeric_limits<double>::max())),
                     1.79769e308);
    // An all-blank value sets the decimal read's blank flag too.
    bool blanco = false;
    NumeroInicialDecimal(u"   ", &blanco);
    EXPECT_TRUE(blanco);
}

// Like NumeroInicial, the strict read accepts a leading number with anything after it. It throws
// ErrorConversion when no digit starts the value or the value leaves 32 bits, and the message
// quotes the offending text.
TEST(ArchivoProyecto, EnteroEstricto) {
    EXPECT_EQ(EnteroEstricto(u"0"), 0);
    EXPECT_EQ(EnteroEstricto(u" 5abc"), 5);
    EXPECT_EQ(EnteroEstricto(u"-2147483648"), std::numeric_limits<std::int32_t>::min());
    for (const char16_t* malo : {u"abc", u"", u"  ", u"-", u"2147483648", u"x1"}) {
        try {
            EnteroEstricto(malo);
            ADD_FAILURE() << QString::fromUtf16(malo).toStdString();
        } catch (const ErrorConversion& e) {
            EXPECT_TRUE(e.mensaje.contains(QString::fromUtf16(malo))) << e.mensaje.toStdString();
        }
    }
}

// Both readers take the value after a key already matched at the given offset. An empty or blank
// value leaves the target untouched (42 stays 42), a non-number writes 0, and out-of-range values
// saturate.
TEST(ArchivoProyecto, LeeEnteroLargoYLeeEntero) {
    const QString clave = QStringLiteral("borde_left=");
    const struct {
        const char* resto;
        std::int32_t inicial, esperado;
    } casos[] = {
        {"", 42, 42},
        {"   ", 42, 42},
        {"x", 42, 0},
        {"-250mm", 42, -250},
        {"99999999999", 0, std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", 0, std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : casos) {
        const QString linea = clave + QString::fromLatin1(c.resto);
        // Both targets start from the same value, so each case also shows whether the reader
        // writes the target at all.
        std::int32_t largo = c.inicial, corto = c.inicial;
        LeeEnteroLargo(linea, clave.size(), largo);
        LeeEntero(linea, clave.size(), corto);
        EXPECT_EQ(largo, c.esperado) << c.resto;
        EXPECT_EQ(corto, c.esperado) << c.resto;
    }
    std::int32_t n = 0;
    // An offset past the end of the line, here one beyond "borde_left=", throws std::out_of_range
    // instead of reading nothing.
    EXPECT_THROW(LeeEnteroLargo(clave, clave.size() + 1, n), std::out_of_range);
    EXPECT_THROW(LeeEntero(clave, clave.size() + 1, n), std::out_of_range);
}

// The file's Type codes 0 to 5 map one-to-one onto the six kinds and back.
TEST(ArchivoProyecto, CodigosDeTipo) {
    const std::pair<std::int32_t, std::int32_t> casos[] = {
        {0, kNumero},     {1, kTextoVariable}, {2, kImagenVariable},
        {3, kQRVariable}, {4, kCode39},        {5, kCode128},
    };
    for (const auto& [codigo, tipo] : casos) {
        EXPECT_EQ(TipoDeCodigo(codigo), tipo);
        EXPECT_EQ(CodigoDeTipo(tipo), codigo);
    }
    // Any other code gives an empty result. The reader then keeps the kind it had, as the
    // order-rule test shows with Type=6.
    EXPECT_FALSE(TipoDeCodigo(6));
    EXPECT_FALSE(TipoDeCodigo(-1));
}

// A position is stored in tenths of a millimetre with one decimal. 10.746 mm is 107.46 tenths,
// kept as 107.5; −1.236 mm is −12.36, kept as −12.4.
TEST(ArchivoProyecto, PosicionesEnDecimasConRedondeoHaciaArriba) {
    const struct {
        double mm, decimas;
    } casos[] = {
        {10.746, 107.5}, {10.744, 107.4}, {17.9167, 179.2}, {10.75, 107.5},
        {0, 0},          {-1.234, -12.3}, {-1.236, -12.4},  {2500.004, 25000},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(DecimasDeMm(c.mm), c.decimas) << c.mm;
    // In tenths, PixelesDePosicion divides by ten and rounds halves upward: 1005 is 100.5 → 101,
    // and −1005 is −100.5 → −100. Whole-millimetre values (false) pass through unchanged.
    EXPECT_EQ(PixelesDePosicion(1000, true), 100);
    EXPECT_EQ(PixelesDePosicion(1005, true), 101);
    EXPECT_EQ(PixelesDePosicion(-1005, true), -100);
    EXPECT_EQ(PixelesDePosicion(1005, false), 1005);
    // Whatever a file holds, the screen conversion stays within 32 bits.
    for (double mm : {1e300, -1e300, HUGE_VAL, -HUGE_VAL}) {
        // AcotaMm bounds the millimetres so that 1920 × mm / 527 fits in an int, including for
        // infinities.
        const double acotado = AcotaMm(mm, 1920, 527);
        EXPECT_LE(std::abs(1920.0 * acotado / 527), 2147483647.0) << mm;
    }
    // NaN becomes 0, and an ordinary 210 mm is returned as it is.
    EXPECT_EQ(AcotaMm(std::nan(""), 1920, 527), 0);
    EXPECT_EQ(AcotaMm(210, 1920, 527), 210);
}

// All 16 flag combinations must survive flags → words → flags. In EstiloFuente's order, bits 1, 2,
// 4 and 8 set bold, italic, underline and strike-out.
TEST(ArchivoProyecto, PalabrasDeEstilo) {
    for (int bits = 0; bits < 16; ++bits) {
        const EstiloFuente e{bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8)};
        const QString palabras = PalabrasEstilo(e);
        EXPECT_EQ(EstiloDePalabras(palabras), e) << palabras.toStdString();
    }
    EXPECT_EQ(PalabrasEstilo({true, false, false, true}), QStringLiteral("fsBold|fsStrikeOut"));
    // Bold and italic are written with a trailing '|', underline and strike-out without one.
    // Underline followed by strike-out therefore runs together as fsUnderlinefsStrikeOut, and the
    // reader must still find both.
    EXPECT_EQ(PalabrasEstilo({false, false, true, true}), QStringLiteral("fsUnderlinefsStrikeOut"));
    EXPECT_EQ(PalabrasEstilo({true, true, true, true}),
              QStringLiteral("fsBold|fsItalic|fsUnderlinefsStrikeOut"));
    EXPECT_EQ(PalabrasEstilo({}), QString());
    // Each style word is found anywhere in the value, and case matters. Letters around fsItalic do
    // not stop it, and a plain "bold" sets nothing.
    EXPECT_EQ(EstiloDePalabras(u"xxfsItalicyy"), (EstiloFuente{false, true, false, false}));
    EXPECT_EQ(EstiloDePalabras(u"bold"), EstiloFuente{});
}

// ---------------------------------------------------------------------------
// Encodings and lines

TEST(ArchivoProyecto, LineasPartidasEnCrLfCrYLf) {
    // CR LF, a lone CR and a lone LF each end a line, and a final ending adds no empty line.
    // "a\n\r\n" ends "a" and then an empty line. "a\r\r\nb" has an empty line between its CR and
    // its CR LF.
    const struct {
        const char* texto;
        std::vector<QString> lineas;
    } casos[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},
        {"\n\n", {"", ""}},
        {"a\n\r\n", {"a", ""}},
        {"", {}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DivideLineas(QString::fromLatin1(c.texto)), c.lineas) << c.texto;
}

TEST(ArchivoProyecto, TextoSegunSuMarcaDeOrden) {
    // UTF-8 with its mark; without one, Windows-1252.
    EXPECT_EQ(DecodificaTexto(QByteArray("\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC")),
              QStringLiteral("é€"));
    // Windows-1252 gives € for 0x80 and Ÿ for 0x9F. The bytes it leaves undefined (0x81, 0x8D,
    // 0x8F, 0x90, 0x9D) come out as the code points of the same value.
    EXPECT_EQ(DecodificaTexto(QByteArray("\xE9\x80\x81\x8D\x8F\x90\x9D\x9F\xA0")),
              QString::fromUtf16(u"é€\u0081\u008D\u008F\u0090\u009DŸ\u00A0"));
    // UTF-8 without the mark is not recognised: each byte becomes one Windows-1252 character.
    EXPECT_EQ(DecodificaTexto(QByteArray("\xC3\xA9")), QStringLiteral("Ã©"));
    // UTF-16 little- and big-endian.
    EXPECT_EQ(DecodificaTexto(QByteArray("\xFF\xFE\xE9\x00\xAC\x20", 6)), QStringLiteral("é€"));
    EXPECT_EQ(DecodificaTexto(QByteArray("\xFE\xFF\x00\xE9\x20\xAC", 6)), QStringLiteral("é€"));
    // Empty input decodes to an empty string, with no mark to look at.
    EXPECT_EQ(DecodificaTexto(QByteArray()), QString());
}

// One project with a non-ASCII item is encoded four ways. Each decoding must give exactly the
// project read from the marked UTF-8 form.
TEST(ArchivoProyecto, ElMismoProyectoEnCadaCodificacion) {
    // mid(3) drops the UTF-8 mark before decoding, so it does not become a character at the start
    // of the text.
    const QString texto = QString::fromUtf8(BytesEjemplo().mid(3))
                              .replace(QStringLiteral("Lima"), QStringLiteral("Bogotá"));
    const LecturaProyecto utf8 = LeeDescripcion(QByteArray("\xEF\xBB\xBF") + texto.toUtf8());
    ASSERT_FALSE(utf8.error);
    ASSERT_EQ(utf8.proyecto.etiquetas.size(), 1u);
    EXPECT_EQ(utf8.proyecto.etiquetas[0].items->at(1), QStringLiteral("Bogotá"));

    // The encodings are built by hand. The UTF-16 forms split each code unit into two bytes behind
    // the matching mark. The unmarked form keeps only the low byte, which holds the whole
    // character for this text.
    QByteArray le("\xFF\xFE"), be("\xFE\xFF"), ansi;
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        le += char(u & 0xFF);
        le += char(u >> 8);
        be += char(u >> 8);
        be += char(u & 0xFF);
        ansi += char(u); // these Latin-1 letters are the same in 1252
    }
    // Every form must equal the UTF-8 reading as a whole project, header and labels alike.
    for (const QByteArray& bytes : {le, be, ansi}) {
        const LecturaProyecto r = LeeDescripcion(bytes);
        ASSERT_FALSE(r.error);
        EXPECT_EQ(r.proyecto, utf8.proyecto);
    }
}

// ---------------------------------------------------------------------------
// Order rules

TEST(ArchivoProyecto, UnaLineaVaciaAntesDeLaPrimeraEtiquetaVuelveALaCabecera) {
    // The empty line ends the label part; the next lines are header lines:
    // Type= and Texto= make nothing there, n_pliegos= is read.
    const LecturaProyecto r = LeeTexto(
        {"major_minor_version=1002", "[Etiqueta_0]", "", "Type=0", "Texto=A", "n_pliegos=7"});
    // After the empty line, Type= and Texto= are not label keys, so no label is made, and
    // n_pliegos=7 is taken as a header key.
    ASSERT_FALSE(r.error);
    EXPECT_TRUE(r.proyecto.etiquetas.empty());
    EXPECT_EQ(r.proyecto.cabecera.nPliegos, 7u);

    // Once a label exists, no line ends the label part: header keys after it
    // are not recognised.
    const LecturaProyecto s =
        LeeTexto({"[Etiqueta_0]", "Type=0", "Texto=A", "", "n_pliegos=7", "[Etiqueta_1]"});
    ASSERT_EQ(s.proyecto.etiquetas.size(), 1u);
    EXPECT_FALSE(s.proyecto.cabecera.nPliegos);
}

// The key search finds X_mm= and Width= inside the TextoPrevio and TextoSig values. The label
// takes 5 and 9 from them, while its prefix and suffix stay unset.
TEST(ArchivoProyecto, UnTextoPrevioQueContieneUnaClaveSeLeeComoEsaClave) {
    const LecturaProyecto r = LeeTexto({"major_minor_version=1002", "[Etiqueta_0]", "Type=0",
                                        "Texto=A", "TextoPrevio=X_mm=5", "TextoSig=Width=9"});
    ASSERT_EQ(r.proyecto.etiquetas.size(), 1u);
    const EtiquetaArchivo& e = r.proyecto.etiquetas[0];
    EXPECT_EQ(e.x, (Posicion{5, true}));
    EXPECT_FALSE(e.textoPrevio);
    EXPECT_EQ(e.ancho, 9);
    EXPECT_FALSE(e.textoSig);
}

// Traced. Texto=A makes label 0 and X_mm=10 sets it. X_mm=50 comes before Texto=B, so it still
// moves A. Type=6 is no code, so C keeps the number kind. Type=4 makes a Code 39 label on its own
// line, then its Width, Height and Desde are read. The last Type=6 keeps that Code 39 kind for D.
// Section numbers play no part in the order.
TEST(ArchivoProyecto, LasEtiquetasSeHacenEnSuLineaYLoAnteriorActuaSobreLaPrevia) {
    const LecturaProyecto r = LeeTexto({
        "major_minor_version=1002",
        "[Etiqueta_5]",
        "Type=0",
        "Texto=A",
        "X_mm=10",
        "[Etiqueta_2]",
        "Type=0",
        "X_mm=50",
        "Texto=B", // X_mm=50 acts on A
        "[Etiqueta_9]",
        "Type=6",
        "Texto=C", // keeps the kind read before
        "[Etiqueta_1]",
        "Type=4",
        "Width=77",
        "Height=22",
        "Desde=9",
        "[Etiqueta_3]",
        "Type=6",
        "Texto=D", // a Code 39 label by its Texto=
    });
    ASSERT_FALSE(r.error);
    const auto& et = r.proyecto.etiquetas;
    ASSERT_EQ(et.size(), 5u);
    EXPECT_EQ(et[0].texto, QStringLiteral("A"));
    EXPECT_EQ(et[0].x, (Posicion{50, true}));
    EXPECT_EQ(et[1].texto, QStringLiteral("B"));
    EXPECT_FALSE(et[1].x);
    EXPECT_EQ(et[2].tipo, kNumero);
    EXPECT_EQ(et[2].texto, QStringLiteral("C"));
    EXPECT_EQ(et[3].tipo, kCode39);
    EXPECT_EQ(et[3].ancho, 77);
    EXPECT_EQ(et[3].alto, 22);
    EXPECT_EQ(et[3].desde, 9);
    EXPECT_EQ(et[4].tipo, kCode39);
    EXPECT_EQ(et[4].texto, QStringLiteral("D"));
}

TEST(ArchivoProyecto, LineasEnLugaresFijos) {
    // Image section: the five lines after the items, each only with its key,
    // each used up all the same.
    const LecturaProyecto r = LeeTexto({
        "major_minor_version=1002",
        "[Etiqueta_0]",
        "Type=2",
        "vDataSize=0",
        "Y_mm=3", // the X_mm line: no X_mm
        "Y_mm=4",
        "Width=", // default 30
        "Height=11",
        "imagenEnBlanco=0",
        "X_mm=9", // a key-search line again
        "[Etiqueta_1]",
        "Type=5",
        "Height=7", // the Width line: no Width
        "Height=8",
        "Font_color_r=300", // low 8 bits
        "Font_color_g=-1",
        "X_mm=5", // the blue line: no blue, and no position read
        "Font_size=abc",
    });
    ASSERT_FALSE(r.error) << r.error->toStdString();
    const auto& et = r.proyecto.etiquetas;
    ASSERT_EQ(et.size(), 2u);
    EXPECT_EQ(et[0].tipo, kImagenVariable);
    EXPECT_EQ(et[0].items, QStringList());
    // X ends at 9, taken from the key-search line after the fixed ones. Y is 4 from the second
    // fixed place, because Y_mm=3 sat in the X place and set nothing.
    EXPECT_EQ(et[0].x, (Posicion{9, true}));
    EXPECT_EQ(et[0].y, (Posicion{4, true}));
    EXPECT_EQ(et[0].ancho, 30);
    EXPECT_EQ(et[0].alto, 11);
    EXPECT_EQ(et[0].imagenEnBlanco, false);
    EXPECT_EQ(et[1].tipo, kCode128);
    EXPECT_FALSE(et[1].ancho);
    EXPECT_EQ(et[1].alto, 8);
    // 300 & 0xFF = 44 for red in the low byte, and −1 & 0xFF = 255 for green in the next byte. The
    // blue place holds X_mm=5, so blue adds nothing and the label gets no position.
    EXPECT_EQ(et[1].fuenteColor, 44u | (255u << 8));
    EXPECT_FALSE(et[1].x);
    EXPECT_EQ(et[1].fuenteTamano, 8);
}

// Each case adds one line to a number label's section and checks the one field it sets. An empty
// or blank CompletarCon gives a space, and a longer value gives its first character.
TEST(ArchivoProyecto, ValoresDeLasClavesDeEtiqueta) {
    const struct {
        const char* linea;
        std::function<void(const EtiquetaArchivo&)> comprueba;
    } casos[] = {
        {"CompletarCon= ", [](auto& e) { EXPECT_EQ(e.completarCon, QChar(u' ')); }},
        {"CompletarCon=", [](auto& e) { EXPECT_EQ(e.completarCon, QChar(u' ')); }},
        {"CompletarCon=ab", [](auto& e) { EXPECT_EQ(e.completarCon, QChar(u'a')); }},
        {"Desde=x", [](auto& e) { EXPECT_EQ(e.desde, 1); }},
        {"Desde=-9223372036854775808",
         [](auto& e) { EXPECT_EQ(e.desde, std::numeric_limits<std::int64_t>::min()); }},
        {"Hasta=12abc", [](auto& e) { EXPECT_EQ(e.hasta, 12); }},
        {"Incremento=-3", [](auto& e) { EXPECT_EQ(e.incremento, -3); }},
        {"Digitos=", [](auto& e) { EXPECT_EQ(e.digitos, 0); }},
        {"Width=abc", [](auto& e) { EXPECT_EQ(e.ancho, 20); }},
        {"Font_name=Liberation Serif",
         [](auto& e) { EXPECT_EQ(e.fuenteNombre, QStringLiteral("Liberation Serif")); }},
        {"Font_style=fsItalic|fsUnderline",
         [](auto& e) {
             EXPECT_EQ(e.fuenteEstilo, (EstiloFuente{false, true, true, false}));
         }},
        {"Inclinacion=-900", [](auto& e) { EXPECT_EQ(e.inclinacion, -900); }},
        {"Aligment=1", [](auto& e) { EXPECT_EQ(e.alineacion, 2); }},
        {"Aligment=7", [](auto& e) { EXPECT_EQ(e.alineacion, 2); }},
        {"Aligment=0", [](auto& e) { EXPECT_EQ(e.alineacion, 0); }},
        {"Aligment=x", [](auto& e) { EXPECT_EQ(e.alineacion, 0); }},
        {"Alignment=1", [](auto& e) { EXPECT_EQ(e.alineacion, 1); }},
        {"Height=5", [](auto& e) { EXPECT_FALSE(e.alto); }}, // not a key of text sections
    };
    // Aligment with 1 or 7 gives 2, and with 0 or a non-number gives 0. Alignment=1 gives 1
    // directly.
    for (const auto& c : casos) {
        const LecturaProyecto r =
            LeeTexto({"major_minor_version=1002", "[Etiqueta_0]", "Type=0", "Texto=A", c.linea});
        ASSERT_FALSE(r.error) << c.linea;
        ASSERT_EQ(r.proyecto.etiquetas.size(), 1u) << c.linea;
        SCOPED_TRACE(c.linea);
        c.comprueba(r.proyecto.etiquetas[0]);
    }
}

// The cases set the version rules. No version line, an unreadable version, or one up to 102 keeps
// positions in whole millimetres; 103 and later use tenths. Before 302, Numeracion=1 reads as 3
// and 2 as nothing; from 302 the value is kept.
TEST(ArchivoProyecto, VersionesAntiguas) {
    const struct {
        const char* version;
        const char* numeracion;
        std::optional<std::int32_t> esperada;
        bool decimas;
    } casos[] = {
        {nullptr, "Numeracion=1", 3, false},
        {"major_minor_version=102", "Numeracion=1", 3, false},
        {"major_minor_version=103", "Numeracion=1", 3, true},
        {"major_minor_version=301", "Numeracion=0", 0, true},
        {"major_minor_version=301", "Numeracion=1", 3, true},
        {"major_minor_version=301", "Numeracion=2", std::nullopt, true},
        {"major_minor_version=302", "Numeracion=1", 1, true},
        {"major_minor_version=302", "Numeracion=2", 2, true},
        {"major_minor_version=1002", "Numeracion=1", 1, true},
        {"major_minor_version=abc", "Numeracion=2", std::nullopt, false},
    };
    for (const auto& c : casos) {
        QByteArray b("\xEF\xBB\xBF");
        if (c.version)
            b += QByteArray(c.version) + '\n';
        // Each file holds a number label with its Numeracion line, then a QR label. The QR label's
        // five fixed lines start with X_mm=50, and a key-search Y_mm=7 follows them.
        b += QByteArray("[Etiqueta_0]\nType=0\nTexto=A\nX_mm=50\n") + c.numeracion + "\n" +
             "[Etiqueta_1]\nType=3\nvDataSize=0\nX_mm=50\nY_mm=\nWidth=\nHeight=\nimagenEnBlanco=\n"
             "Y_mm=7\n";
        const LecturaProyecto r = LeeDescripcion(b);
        const std::string traza =
            std::string(c.version ? c.version : "(sin version)") + " " + c.numeracion;
        ASSERT_FALSE(r.error) << traza;
        ASSERT_EQ(r.proyecto.etiquetas.size(), 2u) << traza;
        const EtiquetaArchivo& numero = r.proyecto.etiquetas[0];
        EXPECT_EQ(numero.numeracion, c.esperada) << traza;
        EXPECT_EQ(numero.x, (Posicion{50, c.decimas})) << traza;
        // An image or QR section's fixed lines are always tenths; its later
        // key-search lines follow the version.
        const EtiquetaArchivo& qr = r.proyecto.etiquetas[1];
        EXPECT_EQ(qr.x, (Posicion{50, true})) << traza;
        EXPECT_EQ(qr.y, (Posicion{7, c.decimas})) << traza;
    }
    // Version 102 places X_mm=50 at 50 mm, 103 at 5 mm (1920 px over 527 mm).
    EXPECT_EQ(PixelesDePosicion(MmAPx(50, 1920, 527), false), 182);
    // Whole millimetres: 1920 × 50 / 527 = 182.16, which rounds to 182. Read as tenths, the same
    // 182 becomes 18.2 and then 18.
    EXPECT_EQ(PixelesDePosicion(MmAPx(50, 1920, 527), true), 18);
}

TEST(ArchivoProyecto, ClavesDeCabecera) {
    const LecturaProyecto r = LeeTexto({
        "[Impresora]", // the version key below is within a line: no project without it
        "PrinterName=x PaperSize=y",
        "PrinterName=Segunda",
        "dmOrientation=65538", // low 16 bits
        "dmPaperSize=abc",
        "PaperSize=Carta",
        "Path=/a/b.png",
        "Path=",
        "n_pliegos=abc",
        "papermmx=",
        "papermmy=  ",
        "ImprimirImagen=0",
        "img_Left=-5px",
        "img_Top=",
        "borde_left=-99999999999",
        "borde_top=",
        "borde_right=abc",
        "ajuste_predeterminado=",
        "xx major_minor_version=405 yy",
    });
    ASSERT_FALSE(r.error);
    // PrinterName keeps everything after its first '=', and each such line adds one printer. An
    // empty Path= keeps the earlier path. An empty papermmx, img_Top or borde_top leaves that
    // field unset, while a non-number n_pliegos or borde_right gives 0.
    const CabeceraArchivo& c = r.proyecto.cabecera;
    EXPECT_EQ(c.impresoras,
              (std::vector<QString>{QStringLiteral("x PaperSize=y"), QStringLiteral("Segunda")}));
    // 65538 keeps its low 16 bits: 65538 − 65536 = 2.
    EXPECT_EQ(c.dmOrientation, 2);
    EXPECT_EQ(c.dmPaperSize, 9);
    EXPECT_EQ(c.paperSize, QStringLiteral("Carta"));
    EXPECT_EQ(c.rutaFondo, QStringLiteral("/a/b.png"));
    EXPECT_EQ(c.nPliegos, 0u);
    EXPECT_FALSE(c.papermmx);
    EXPECT_FALSE(c.papermmy);
    EXPECT_EQ(c.imprimirImagen, false);
    EXPECT_EQ(c.imgLeft, -5);
    EXPECT_FALSE(c.imgTop);
    EXPECT_EQ(c.bordeLeft, std::numeric_limits<std::int32_t>::min());
    EXPECT_FALSE(c.bordeTop);
    EXPECT_EQ(c.bordeRight, 0);
    EXPECT_EQ(c.ajuste, 0);
    EXPECT_EQ(c.version, 0); // the value must be an integer as a whole
    EXPECT_FALSE(c.printableArea);

    // An empty n_pliegos sets nothing, so the later maximum value stands. ImprimirImagen=5 counts
    // as true, and a non-number dmOrientation gives 1.
    const LecturaProyecto s = LeeTexto({"[Impresora]", "n_pliegos=", "ImprimirImagen=5",
                                        "n_pliegos=18446744073709551615", "dmOrientation=x"});
    EXPECT_EQ(s.proyecto.cabecera.nPliegos, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(s.proyecto.cabecera.imprimirImagen, true);
    EXPECT_EQ(s.proyecto.cabecera.dmOrientation, 1);
}

// Absurd numbers are kept within what a sheet and a window hold; ordinary
// ones are read as they are.
TEST(ArchivoProyecto, LoLeidoQuedaDentroDeLoQueCabeEnUnaHoja) {
    // The largest sheet side (100 mm more in tenths) and window side.
    const double mm = TFPapel::MaximoMm, decimas = 10 * (TFPapel::MaximoMm + 100);
    const double px = QWIDGETSIZE_MAX;
    using Campo = std::function<double(const DescripcionProyecto&)>;
    // Each Campo picks one value from the project that was read. value() and at() throw when the
    // field or label is missing, which gtest reports as a failure of that case.
    const Campo x = [](const DescripcionProyecto& p) { return p.etiquetas.at(0).x.value().valor; };
    const Campo y = [](const DescripcionProyecto& p) { return p.etiquetas.at(0).y.value().valor; };
    const Campo ancho = [](const DescripcionProyecto& p) {
        return double(p.etiquetas.at(0).ancho.value());
    };
    const Campo alto = [](const DescripcionProyecto& p) {
        return double(p.etiquetas.at(0).alto.value());
    };
    const Campo papelX = [](const DescripcionProyecto& p) { return *p.cabecera.papermmx; };
    const Campo papelY = [](const DescripcionProyecto& p) { return *p.cabecera.papermmy; };
    const Campo imgLeft = [](const DescripcionProyecto& p) { return double(*p.cabecera.imgLeft); };
    const Campo imgWidth = [](const DescripcionProyecto& p) {
        return double(*p.cabecera.imgWidth);
    };
    // The three lines that make a number label, shared by the position and width cases.
    const char* const numero[] = {"[Etiqueta_0]", "Type=0", "Texto=A"};
    const struct {
        const char* version;
        std::vector<const char*> lineas; // after the version line
        Campo campo;
        double esperado;
    } casos[] = {
        // Whole millimetres (up to version 102) and tenths.
        {"102", {numero[0], numero[1], numero[2], "X_mm=1e12"}, x, mm},
        {"102", {numero[0], numero[1], numero[2], "Y_mm=-1e300"}, y, -mm},
        {"102", {numero[0], numero[1], numero[2], "X_mm=9999.5"}, x, 9999.5},
        {"1002", {numero[0], numero[1], numero[2], "X_mm=1e12"}, x, decimas},
        {"1002", {numero[0], numero[1], numero[2], "Y_mm=-1.7e308"}, y, -decimas},
        {"1002", {numero[0], numero[1], numero[2], "X_mm=100999.5"}, x, 100999.5},
        {"1002", {numero[0], numero[1], numero[2], "Width=2147483647"}, ancho, px},
        // The fixed lines of a picture and of a barcode section.
        {"102",
         {"[Etiqueta_0]", "Type=2", "vDataSize=0", "X_mm=1e12",
          "Y_mm=", "Width=", "Height=", "imagenEnBlanco="},
         x,
         decimas},
        {"1002",
         {"[Etiqueta_0]", "Type=3", "vDataSize=0", "X_mm=", "Y_mm=", "Width=-2147483648",
          "Height=", "imagenEnBlanco="},
         ancho,
         -px},
        {"1002", {"[Etiqueta_0]", "Type=4", "Width=", "Height=2147483647"}, alto, px},
        {"1002", {"[Etiqueta_0]", "Type=5", "Width=16777215", "Height="}, ancho, px},
        // The paper and the background picture.
        {"1002", {"[Impresora]", "papermmx=1e12"}, papelX, mm},
        {"1002", {"[Impresora]", "papermmy=-5e5"}, papelY, -mm},
        {"1002", {"[Impresora]", "papermmx=297.04"}, papelX, 297.04},
        {"1002", {"[Imagen]", "img_Left=2147483647"}, imgLeft, px},
        {"1002", {"[Imagen]", "img_Width=-99999999999"}, imgWidth, -px},
        {"1002", {"[Imagen]", "img_Width=1658"}, imgWidth, 1658},
    };
    // Each case is a marked version line followed by its own lines, without the closing CR LF.
    for (const auto& c : casos) {
        QByteArray archivo = QByteArray("\xEF\xBB\xBFmajor_minor_version=") + c.version + '\n';
        for (const char* l : c.lineas)
            archivo += QByteArray(l) + '\n';
        SCOPED_TRACE(archivo.toStdString());
        const LecturaProyecto r = LeeDescripcion(archivo);
        ASSERT_FALSE(r.error) << r.error->toStdString();
        EXPECT_EQ(c.campo(r.proyecto), c.esperado);
        // What is written of it reads back the same.
        const QByteArray escrito = EscribeDescripcion(r.proyecto);
        EXPECT_EQ(EscribeDescripcion(LeeDescripcion(escrito).proyecto), escrito);
    }
}

// A vDataItem= value is kept whole, blanks and '=' included. A second Texto= in the same section
// makes another label with the same items. A negative vDataSize gives an empty list and reads no
// item line, so Texto=tres is still found.
TEST(ArchivoProyecto, ListasDeDatosVariables) {
    const LecturaProyecto r = LeeTexto({
        "major_minor_version=1002", "[Etiqueta_0]", "Type=1", "vDataSize=2", "vDataItem= a=b ",
        "vDataItem=Texto=X_mm=1", "Texto=uno",
        "Texto=dos", // a second label of the same section shares its items
        "[Etiqueta_1]", "Type=1",
        "vDataSize=-3", // no item line is read
        "Texto=tres", "[Etiqueta_2]", "Type=0",
        "Texto=cuatro", // a number label takes no items
    });
    ASSERT_FALSE(r.error) << r.error->toStdString();
    const auto& et = r.proyecto.etiquetas;
    ASSERT_EQ(et.size(), 4u);
    const QStringList items{QStringLiteral(" a=b "), QStringLiteral("Texto=X_mm=1")};
    EXPECT_EQ(et[0].items, items);
    EXPECT_EQ(et[1].items, items);
    // A zero-item list stays a set, empty list.
    EXPECT_EQ(et[2].items, QStringList());
    // A number label's items are unset, not an empty list.
    EXPECT_FALSE(et[3].items);
    EXPECT_EQ(et[3].tipo, kNumero);
}

// ---------------------------------------------------------------------------
// Errors

// The error of a file that is no project, in the interface language.
QString NoEsProyecto() {
    // Looked up on every call, so the text follows IdiomaActual at the moment of the comparison.
    return TextoIdioma(197);
}

// A settings file and a desktop entry: keys a project has too, no section or
// version line of one.
const QByteArray kAjustesIni("[General]\r\nWidth=800\r\nHeight=600\r\nPath=/home/ana/fotos\r\n");
const QByteArray kEntradaEscritorio("[Desktop Entry]\nType=Application\nName=Visor\n"
                                    "Exec=visor %f\nPath=/opt/visor\nTexto=hola\n");

// Every file the writer or the Windows version writes, and what an editor
// leaves of one, opens: the version line or a section first (a byte-order
// mark, doubled or not, UTF-16 either way, CR LF or CR line ends), or a
// header key line first.
TEST(ArchivoProyecto, LaPrimeraLineaDeUnProyectoLoHaceProyecto) {
    // Here the first non-blank line is the version line, even with a non-integer value such as
    // 2_5, or a section line with only spaces or tabs after it, or a header key other than Path.
    // Marks and blank lines before it do not matter.
    const QByteArray casos[] = {
        Archivo({"major_minor_version=0"}),
        Archivo({"major_minor_version=2_5"}),
        Archivo({"[Impresora]"}),
        Archivo({"[Imagen] \t", "hola"}, false),
        Archivo({"[Etiqueta_0]"}),
        QByteArray("\xFF\xFE[\0I\0m\0a\0g\0e\0n\0]\0", 18),
        QByteArray("\r\n  \r\n\t\r\n[Etiqueta_12]  \r\nadiós\r\n"),
        QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[Impresora]\r\nPrinterName=PDF\r\n"),
        QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFmajor_minor_version=1002\r\n"),
        QByteArray("\xFF\xFE\r\0\n\0[\0E\0t\0i\0q\0u\0e\0t\0a\0_\0003\0]\0\r\0\n\0", 34),
        QByteArray("\xFE\xFF\0[\0I\0m\0p\0r\0e\0s\0o\0r\0a\0]\0\r\0\n", 28),
        QByteArray("\r\r[Etiqueta_0]\rType=0\r"),
        // A file that lost its first lines.
        Archivo({"PrinterName=PDF", "dmOrientation=1"}),
        Archivo({"PrintableArea="}),
        QByteArray("n_pliegos=9\n[Etiqueta_0]\nType=4"),
        Archivo({"ajuste_predeterminado=1", "[Etiqueta_0]", "Type=0", "Texto=A"}, false),
    };
    for (const QByteArray& archivo : casos) {
        const LecturaProyecto r = LeeDescripcion(archivo);
        // Only the refusal is ruled out. Other errors are allowed, such as "Type=4" at the last
        // line running past its fixed Width line.
        EXPECT_NE(r.error, NoEsProyecto()) << archivo.toStdString();
    }
}

// A file is a project only when its first line that is not blank (empty, or
// spaces and tabs) is one: a page that documents the format, notes, settings
// files. Nothing of such a file is taken.
TEST(ArchivoProyecto, UnTextoQueNoEmpiezaComoProyectoNoEsUnProyecto) {
    // Leading spaces, tabs, form feeds, vertical tabs, a no-break space or an ideographic space
    // keep the first line from counting. So does a form feed or vertical tab after a section name,
    // and so do Path, Width or a key after text.
    const QByteArray casos[] = {
        // A Markdown page with an indented example.
        QByteArray("# How a project looks\n\n    [Impresora]\n    PrinterName=Office\n\n"
                   "More text.\n"),
        QByteArray("    [Impresora]\n    PrinterName=Office\n    n_pliegos=5\n"),
        // A tab-indented label section, first or after a title.
        QByteArray("\t[Etiqueta_3]\n\tType=0\n\tTexto=A\n"),
        QByteArray("Labels\n\n\t[Etiqueta_3]\n\tType=0\n\tTexto=A\n"),
        // An indented version line.
        QByteArray("  major_minor_version=2_5\n[Impresora]\n"),
        QByteArray("\tmajor_minor_version=302\r\n"),
        QByteArray("\xEF\xBB\xBF \tmajor_minor_version=405 yy\n"),
        // A flush-left section inside a fence: the fence comes first.
        QByteArray("```\n[Impresora]\nPrinterName=Office\nn_pliegos=5\n```\n"),
        QByteArray("\xEF\xBB\xBF\r\n```ini\r\n[Etiqueta_0]\r\nType=0\r\nTexto=A\r\n```\r\n"),
        // A Spanish page whose line [Imagen] is a reference-style link.
        QByteArray("Cómo poner un fondo\n===================\n\nVéase la figura:\n\n[Imagen]\n\n"
                   "[Imagen]: fondo.png \"El fondo\"\n"),
        QByteArray("[Imagen]: https://ejemplo.org/fondo.png\n\n[Imagen]\n"),
        // Form-feed or vertical-tab padding around a section line.
        QByteArray("\f[Impresora]\f\nPrinterName=Office\nn_pliegos=5\n"),
        QByteArray("\f\n[Impresora]\n\f\nPrinterName=Office\n"),
        QByteArray("\v\n[Etiqueta_0]\nType=0\nTexto=A\n"),
        QByteArray("[Imagen]\v\nPath=/tmp/x.png\n"),
        QByteArray("\xFF\xFE\f\0[\0I\0m\0a\0g\0e\0n\0]\0", 20),
        // A no-break space or another blank before the section.
        QByteArray("\xA0[Imagen]\xA0\r\n"),
        QByteArray("\xFF\xFE \0[\0E\0t\0i\0q\0u\0e\0t\0a\0_\0003\0]\0\r\0\n\0", 32),
        QByteArray("\xEF\xBB\xBF\xE3\x80\x80[Impresora]\n"),
        // Text first, a project's lines below it.
        Archivo({"hola", " [Imagen]\t", "adiós"}, false),
        QByteArray("hola\r\n  [Etiqueta_12]  \r\nadiós\r\n"),
        Archivo({"Notes", "major_minor_version=1002", "[Impresora]", "PrinterName=PDF"}),
        // Keys of the format alone, or one that settings files share.
        Archivo({"Path="}),
        Archivo({"Path=/home/ana/fotos", "[Impresora]"}),
        Archivo({"hola", "n_pliegos=3", "adiós"}, false),
        Archivo({"Width=800", "Height=600", "[Etiqueta_0]"}),
        Archivo({"[Impresoras]", "x[Imagen]", "major_minor_version"}),
        Archivo({"xx major_minor_version=405 yy"}),
        kAjustesIni,
        kEntradaEscritorio,
        QByteArray(),
        QByteArray("\xEF\xBB\xBF\r\n \t\r\n"),
    };
    // Puts the interface language back to 0 when the test ends, also when an ASSERT ends it early,
    // so later tests run with the default language.
    const struct Idioma {
        ~Idioma() { IdiomaActual = 0; }
    } restaura;
    // The same files are refused under each of the three interface languages, each time with that
    // language's message.
    for (const std::int32_t idioma : {0, 1, 2}) {
        IdiomaActual = idioma;
        for (const QByteArray& archivo : casos) {
            SCOPED_TRACE(archivo.toStdString());
            const LecturaProyecto r = LeeDescripcion(archivo);
            EXPECT_EQ(r.error, NoEsProyecto());
            // Nothing of a refused file is kept: the project equals a default-constructed one.
            EXPECT_EQ(r.proyecto, DescripcionProyecto{});
        }
    }
}

// Every fixture, as the writer and Windows leave it and as an editor may save
// it again, reads the same: without its byte-order mark, with CR LF or CR
// line ends, in UTF-16, with blank lines before it and around its header's
// sections, with blanks after a section line.
TEST(ArchivoProyecto, LasFormasDeUnProyectoGuardadoSeLeenIgual) {
    // Runs over every .fmc data file in the folder. The ASSERT below keeps an empty folder from
    // passing the test without checking anything.
    const QDir datos(QStringLiteral(FOLIMATIC_TEST_DATA "/proyecto"));
    const QStringList fixtures = datos.entryList({QStringLiteral("*.fmc")}, QDir::Files);
    ASSERT_FALSE(fixtures.isEmpty());
    // Encodes the decoded text as UTF-16 behind the mark of the chosen byte order, one code unit
    // per QChar.
    const auto utf16 = [](const QString& texto, bool little) {
        QByteArray b = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : texto) {
            const char alto = char(c.unicode() >> 8), bajo = char(c.unicode() & 0xFF);
            b += little ? bajo : alto;
            b += little ? alto : bajo;
        }
        return b;
    };
    for (const QString& nombre : fixtures) {
        SCOPED_TRACE(nombre.toStdString());
        const QByteArray bytes = Lee(datos.filePath(nombre));
        // The data files are saved with the UTF-8 mark, as the writer leaves them.
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        const LecturaProyecto original = LeeDescripcion(bytes);
        ASSERT_FALSE(original.error) << original.error->toStdString();
        ASSERT_FALSE(original.proyecto.etiquetas.empty());
        const QString texto = DecodificaTexto(bytes);
        // Without a mark the file is read as Windows-1252: the fixtures' own
        // characters are all Latin-1 outside 0x80 to 0x9F, the same there.
        ASSERT_TRUE(std::all_of(texto.begin(), texto.end(), [](QChar c) {
            return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
        }));
        // Rebuilds the text with blanks around the sections. [Impresora] and [Imagen] get a line
        // holding one space before them, trailing " \t" and a line holding one tab after them.
        // Each label section line gets an empty line before it and two trailing spaces.
        QString rodeadas;
        for (const QString& l : DivideLineas(texto)) {
            if (l == QStringLiteral("[Impresora]") || l == QStringLiteral("[Imagen]"))
                rodeadas += QStringLiteral("\n \n") + l + QStringLiteral(" \t\n\t\n");
            else if (l.startsWith(QStringLiteral("[Etiqueta_")))
                rodeadas += QStringLiteral("\n") + l + QStringLiteral("  \n");
            else
                rodeadas += l + QStringLiteral("\n");
        }
        const QByteArray conMarca("\xEF\xBB\xBF");
        // Without the mark, the text is stored as Latin-1 bytes and the reader decodes it as
        // Windows-1252, which the character check above makes give the same characters.
        const struct {
            const char* forma;
            QByteArray bytes;
        } formas[] = {
            {"sin marca", texto.toLatin1()},
            {"CR LF", conMarca + QString(texto).replace(u'\n', QStringLiteral("\r\n")).toUtf8()},
            {"CR LF sin marca", QString(texto).replace(u'\n', QStringLiteral("\r\n")).toLatin1()},
            {"CR", conMarca + QString(texto).replace(u'\n', u'\r').toUtf8()},
            {"UTF-16 LE", utf16(texto, true)},
            {"UTF-16 BE", utf16(texto, false)},
            {"líneas en blanco antes", conMarca + "\n\r\n \t\n" + texto.toUtf8()},
            {"líneas en blanco antes, sin marca", "\r\n\r\n" + texto.toLatin1()},
            {"marca doble", conMarca + conMarca + texto.toUtf8()},
            {"secciones rodeadas de blancos", conMarca + rodeadas.toUtf8()},
        };
        // Every altered form must read as the same project, field for field.
        for (const auto& f : formas) {
            SCOPED_TRACE(f.forma);
            const LecturaProyecto r = LeeDescripcion(f.bytes);
            ASSERT_FALSE(r.error) << r.error->toStdString();
            EXPECT_EQ(r.proyecto, original.proyecto);
        }
        // Older versions: no version line, the file starting at its first
        // section; and a file that starts at a header key.
        const qsizetype impresora = texto.indexOf(QStringLiteral("[Impresora]"));
        const qsizetype printer = texto.indexOf(QStringLiteral("PrinterName="));
        // [Impresora] is not at the very start of a data file, so cutting there drops the version
        // line, and both cut files must read as version 0.
        ASSERT_GT(impresora, 0);
        // Cutting at PrinterName= also drops the [Impresora] line. A header key first still makes
        // a project, with the same printers, sheet count and number of labels.
        for (const QString& resto : {texto.mid(impresora), texto.mid(printer)}) {
            const LecturaProyecto r = LeeDescripcion(conMarca + resto.toUtf8());
            ASSERT_FALSE(r.error) << r.error->toStdString();
            EXPECT_EQ(r.proyecto.cabecera.version, 0);
            EXPECT_EQ(r.proyecto.cabecera.impresoras, original.proyecto.cabecera.impresoras);
            EXPECT_EQ(r.proyecto.cabecera.nPliegos, original.proyecto.cabecera.nPliegos);
            EXPECT_EQ(r.proyecto.etiquetas.size(), original.proyecto.etiquetas.size());
        }
    }
}

// A text that only names a section or the version key within its lines is
// no project, whatever it names: notes, a README, a commented settings file.
// Nothing of it is read (not even a "Path=" that would load as a picture).
TEST(ArchivoProyecto, UnTextoQueNombraUnaSeccionNoEsUnProyecto) {
    // Files that name a section or the version key anywhere but on their first non-blank line, or
    // that hold near misses of those lines, must be refused in all three languages.
    const QByteArray notas("Notas de impresion\nRevisar el texto de [Etiqueta_3] antes de "
                           "imprimir.\nLlamar al cliente.\n");
    const QByteArray leeme(
        "# Folimatic\n\n"
        "A project starts with `major_minor_version=1002` and has one `[Etiqueta_1]`\n"
        "section per label; major_minor_version= tells older files apart.\n"
        "The background picture is named by Path= in the [Imagen] part, e.g.\n"
        "Path=/home/ana/fondo.png\n\n"
        "- [Etiqueta_1] holds the first label\n"
        "> [Impresora] comes first\n"
        "    `[Imagen]`\n");
    // The notes with CR LF line ends, as little-endian UTF-16 behind the FF FE mark, one code unit
    // per character.
    QByteArray notasUtf16("\xFF\xFE", 2);
    const QString notasCrLf = QString::fromLatin1(QByteArray(notas).replace("\n", "\r\n"));
    for (const QChar c : notasCrLf) {
        notasUtf16 += char(c.unicode() & 0xFF);
        notasUtf16 += char(c.unicode() >> 8);
    }
    const QByteArray casos[] = {
        notas,
        QByteArray(notas).replace("\n", "\r\n"),
        QByteArray("\xEF\xBB\xBF") + notas,
        notasUtf16,
        leeme,
        QByteArray(leeme).replace("\n", "\r\n"),
        // Near misses of a section line or the version line.
        Archivo({"[Etiqueta_]", "[Etiqueta_x]", "[Etiqueta_-1]", "[Etiqueta_ 1]", "[Etiqueta_1"}),
        Archivo({"[Etiqueta_1] Type=0", "Etiqueta_1]", "[etiqueta_1]", "[IMPRESORA]", "[Imagen]."}),
        Archivo({"; major_minor_version=1002", "#major_minor_version=1002",
                 "MAJOR_MINOR_VERSION=1002", "major_minor_version 1002", "n_pliegos=3"}),
        QByteArray("[General]\r\n; saved with major_minor_version=1002\r\nPath=/tmp\r\n"),
    };
    const struct Idioma {
        ~Idioma() { IdiomaActual = 0; }
    } restaura;
    for (const std::int32_t idioma : {0, 1, 2}) {
        IdiomaActual = idioma;
        for (const QByteArray& archivo : casos) {
            SCOPED_TRACE(archivo.toStdString());
            const LecturaProyecto r = LeeDescripcion(archivo);
            ASSERT_TRUE(r.error);
            EXPECT_FALSE(r.error->isEmpty());
            EXPECT_EQ(*r.error, NoEsProyecto());
            EXPECT_EQ(r.proyecto, DescripcionProyecto{});
        }
    }
    // The refusal speaks each interface language.
    IdiomaActual = 0;
    const QString es = NoEsProyecto();
    IdiomaActual = 2;
    const QString fr = NoEsProyecto();
    // The refusal of language 1 must differ from those of languages 0 and 2.
    IdiomaActual = 1;
    EXPECT_NE(es, NoEsProyecto());
    EXPECT_NE(fr, NoEsProyecto());
}

// Each case gives the exact error text and the number of labels that survive, since the reader
// keeps what it made before failing.
TEST(ArchivoProyecto, ErroresDeLectura) {
    const struct {
        QByteArray archivo;
        QString error;
        std::size_t etiquetas; // made before the failure
    } casos[] = {
        {Archivo({"[Etiqueta_0]", "Type=2", "X_mm=1"}), QStringLiteral("No vDataSize"), 0},
        {Archivo({"[Etiqueta_0]", "Type=0", "Texto=A", "[Etiqueta_1]", "Type=3", "vDataSize=3",
                  "vDataItem=a", "vDataItem=b", "X_mm=1", "Y_mm=1", "Width=1", "Height=1",
                  "imagenEnBlanco=1"}),
         QStringLiteral("Error reading variable data"), 1},
        // A file of a few bytes claiming two billion items.
        {Archivo({"[Etiqueta_0]", "Type=1", "vDataSize=2147483647", "vDataItem=a"}),
         QStringLiteral("Error reading variable data"), 0},
        // Lines read at fixed places beyond the last line.
        {QByteArray("[Etiqueta_0]\nType=4"), QStringLiteral("List index out of bounds (2)"), 1},
        {QByteArray("[Etiqueta_0]\nType=1\nvDataSize=2000000000\n"),
         QStringLiteral("List index out of bounds (3)"), 0},
        {QByteArray("[Etiqueta_0]\nType=3\nvDataSize=0\nX_mm=1\nY_mm=1"),
         QStringLiteral("List index out of bounds (5)"), 1},
        {QByteArray("[Etiqueta_0]\nType=0\nTexto=A\nFont_color_r=1\nFont_color_g=1"),
         QStringLiteral("List index out of bounds (5)"), 1},
        {QByteArray("[Etiqueta_0]\nType=1"), QStringLiteral("List index out of bounds (2)"), 0},
        // Strict integers.
        {Archivo({"[Imagen]", "ImprimirImagen="}),
         QStringLiteral("'' is not a valid integer value"), 0},
        {Archivo({"[Imagen]", "ImprimirImagen=sí"}),
         QStringLiteral("'sí' is not a valid integer value"), 0},
        {Archivo({"[Etiqueta_0]", "Type=abc"}),
         QStringLiteral("'abc' is not a valid integer value"), 0},
        {Archivo({"[Etiqueta_0]", "Type=1", "vDataSize=9999999999"}),
         QStringLiteral("'9999999999' is out of range"), 0},
        // Files without one key of a project: empty, text, a picture, label
        // keys outside any label section.
        {QByteArray(), NoEsProyecto(), 0},
        {Archivo({}), NoEsProyecto(), 0},
        {QByteArray("Lista de la compra\r\npan = 2\r\n"), NoEsProyecto(), 0},
        {muestras::Trama("png"), NoEsProyecto(), 0},
        {Archivo({"Type=0", "Texto=A", "X_mm=3"}), NoEsProyecto(), 0},
    };
    for (const auto& c : casos) {
        const LecturaProyecto r = LeeDescripcion(c.archivo);
        ASSERT_TRUE(r.error) << c.archivo.toStdString();
        EXPECT_EQ(*r.error, c.error) << c.archivo.toStdString();
        EXPECT_EQ(r.proyecto.etiquetas.size(), c.etiquetas) << c.archivo.toStdString();
    }
}

// The header values and the first label survive. Desde=7 comes after the failing vDataSize line,
// which has no '=', and is never applied.
TEST(ArchivoProyecto, UnErrorConservaLoLeidoHastaEl) {
    const LecturaProyecto r =
        LeeTexto({"n_pliegos=12", "PaperSize=A5", "[Etiqueta_0]", "Type=0", "Texto=A", "Desde=5",
                  "[Etiqueta_1]", "Type=2", "vDataSize", "Desde=7"});
    ASSERT_TRUE(r.error);
    // "vDataSize" without its '=' is not taken as the key, so the image section has no item count.
    EXPECT_EQ(*r.error, QStringLiteral("No vDataSize"));
    EXPECT_EQ(r.proyecto.cabecera.nPliegos, 12u);
    EXPECT_EQ(r.proyecto.cabecera.paperSize, QStringLiteral("A5"));
    ASSERT_EQ(r.proyecto.etiquetas.size(), 1u);
    EXPECT_EQ(r.proyecto.etiquetas[0].desde, 5);
}

// ---------------------------------------------------------------------------
// Round trip

EtiquetaArchivo EtiquetaCompleta(std::int32_t tipo) {
    // Sets every field whatever the kind, so ComoSeLee can show which fields each kind's section
    // drops.
    EtiquetaArchivo e;
    e.tipo = tipo;
    e.x = Posicion{DecimasDeMm(12.3456), true};
    e.y = Posicion{DecimasDeMm(-0.5), true};
    e.ancho = 163;
    e.alto = 57;
    e.imagenEnBlanco = true;
    e.desde = 1;
    e.hasta = 1000;
    e.incremento = 1;
    e.digitos = 4;
    e.completarCon = QChar(u'0');
    e.textoPrevio = QString();
    e.textoSig = QString();
    e.texto = QStringLiteral("0001");
    e.fuenteNombre = QStringLiteral("Arial");
    e.fuenteTamano = 20;
    e.fuenteEstilo = EstiloFuente{};
    e.fuenteColor = 0;
    e.inclinacion = 0;
    e.alineacion = 0;
    e.numeracion = 0;
    e.items = QStringList();
    return e;
}

// What the reader gives back of a label: the values its kind's section holds.
EtiquetaArchivo ComoSeLee(EtiquetaArchivo e) {
    // The three groups split the six kinds: number and variable text, the two barcodes, and
    // variable image and QR.
    const bool numero = e.tipo == kNumero || e.tipo == kTextoVariable;
    const bool barras = e.tipo == kCode39 || e.tipo == kCode128;
    const bool imagen = e.tipo == kImagenVariable || e.tipo == kQRVariable;
    // Only image and QR sections carry the blank flag, and number and text sections have no
    // height.
    if (!imagen)
        e.imagenEnBlanco.reset();
    if (numero)
        e.alto.reset();
    // Image, QR and barcode sections hold no text or font fields. Barcodes keep their count range,
    // step, digits, fill, prefix, suffix and angle; image and QR sections drop those too.
    if (imagen || barras) {
        e.texto.reset();
        for (auto* campo : {&e.desde, &e.hasta})
            if (imagen)
                campo->reset();
        if (imagen) {
            e.incremento.reset();
            e.digitos.reset();
            e.completarCon.reset();
            e.textoPrevio.reset();
            e.textoSig.reset();
            e.inclinacion.reset();
        }
        e.fuenteNombre.reset();
        e.fuenteTamano.reset();
        e.fuenteEstilo.reset();
        e.fuenteColor.reset();
        e.alineacion.reset();
        e.numeracion.reset();
    }
    // Items survive only for variable text, image and QR labels.
    if (e.tipo == kNumero || barras)
        e.items.reset();
    return e;
}

// One project holds each kind once, every style combination, extreme values and awkward items.
// Reading it back must give each label as ComoSeLee predicts, and a second write must give the
// same bytes.
TEST(ArchivoProyecto, IdaYVueltaDeCadaClaseYCadaValor) {
    DescripcionProyecto p = DescripcionEjemplo();
    p.cabecera.rutaFondo = QStringLiteral("/home/ana/fondos/formulario 2.png");
    p.cabecera.nPliegos = std::numeric_limits<std::uint64_t>::max();
    p.cabecera.bordeLeft = -1500;
    p.cabecera.papermmx = 1.234567e-5; // written 1.23457e-05
    p.cabecera.imprimirImagen = false;
    p.etiquetas.clear();
    for (std::int32_t tipo :
         {kNumero, kCode39, kCode128, kTextoVariable, kImagenVariable, kQRVariable})
        p.etiquetas.push_back(EtiquetaCompleta(tipo));

    // Every style combination, in number and variable-text labels.
    for (int bits = 0; bits < 16; ++bits) {
        // Odd bits make number labels and even ones text labels, so both kinds carry styles of
        // every sort.
        EtiquetaArchivo e = EtiquetaCompleta(bits % 2 ? kNumero : kTextoVariable);
        e.fuenteEstilo =
            EstiloFuente{bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8)};
        // Colour and size change with the bits as well, so no two of these labels are equal.
        e.fuenteColor = 0x00102030u + std::uint32_t(bits);
        e.fuenteNombre = QStringLiteral("DejaVu Sans Mono");
        e.fuenteTamano = 6 + bits;
        p.etiquetas.push_back(e);
    }
    // Blank fill, negative increment, 64-bit values, blanks at both ends,
    // non-Latin text, angles, numeral systems and alignments.
    EtiquetaArchivo raro = EtiquetaCompleta(kNumero);
    // The 64-bit extremes, a negative step, blanks at both ends of the prefix and suffix, and
    // non-Latin text must all come back unchanged through their key=value lines.
    raro.completarCon = QChar(u' ');
    raro.incremento = -7;
    raro.desde = std::numeric_limits<std::int64_t>::min();
    raro.hasta = std::numeric_limits<std::int64_t>::max();
    raro.digitos = 0;
    raro.textoPrevio = QStringLiteral("  N° = ");
    raro.textoSig = QString::fromUtf16(u" 号码 №ß 🚀 ");
    raro.texto = QStringLiteral("  N° = -9223372036854775808");
    raro.inclinacion = -2700;
    raro.alineacion = 2;
    raro.numeracion = 3;
    raro.fuenteColor = 0x00FFFFFF;
    p.etiquetas.push_back(raro);
    // Barcode labels with a falling range beyond 32 bits, so the 64-bit count fields are exercised
    // in those sections too.
    for (std::int32_t tipo : {kCode39, kCode128}) {
        EtiquetaArchivo b = EtiquetaCompleta(tipo);
        b.completarCon = QChar(u' ');
        b.incremento = -1;
        b.desde = 5000000000;
        b.hasta = -5000000000;
        b.textoPrevio = QStringLiteral(" SN-");
        b.textoSig = QStringLiteral("= ");
        b.inclinacion = 900;
        p.etiquetas.push_back(b);
    }
    // Items with "=", keys inside, blanks at both ends, non-Latin text, empty items.
    EtiquetaArchivo lista = EtiquetaCompleta(kQRVariable);
    // Items that look like keys, contain '=' or are empty or blank must stay items in their
    // places.
    lista.imagenEnBlanco = false;
    lista.items = QStringList{QStringLiteral("a=b=c"),
                              QStringLiteral(" Type=1 "),
                              QString(),
                              QStringLiteral("vDataItem=x"),
                              QString::fromUtf16(u"Ελλάδα 日本 \\n 😀"),
                              QStringLiteral("   ")};
    p.etiquetas.push_back(lista);
    EtiquetaArchivo imagenes = EtiquetaCompleta(kImagenVariable);
    imagenes.items =
        QStringList{QStringLiteral("C:\\scans\\form.png"), QStringLiteral("/tmp/é.png")};
    p.etiquetas.push_back(imagenes);

    // Write, then read. The second write at the end must match these bytes.
    const QByteArray bytes = EscribeDescripcion(p);
    const LecturaProyecto r = LeeDescripcion(bytes);
    ASSERT_FALSE(r.error) << r.error->toStdString();
    ASSERT_EQ(r.proyecto.etiquetas.size(), p.etiquetas.size());
    for (std::size_t i = 0; i < p.etiquetas.size(); ++i)
        EXPECT_EQ(r.proyecto.etiquetas[i], ComoSeLee(p.etiquetas[i])) << "etiqueta " << i;
    EXPECT_EQ(r.proyecto.cabecera.nPliegos, p.cabecera.nPliegos);
    EXPECT_EQ(r.proyecto.cabecera.rutaFondo, p.cabecera.rutaFondo);
    EXPECT_EQ(r.proyecto.cabecera.bordeLeft, -1500);
    EXPECT_DOUBLE_EQ(*r.proyecto.cabecera.papermmx, 1.23457e-5);
    EXPECT_EQ(r.proyecto.cabecera.imprimirImagen, false);
    EXPECT_EQ(EscribeDescripcion(r.proyecto), bytes);
    // A blank fill is written as a single space right after the '='.
    EXPECT_TRUE(bytes.contains("CompletarCon= \n"));
    EXPECT_TRUE(bytes.contains("Font_style=fsBold|fsItalic|fsUnderlinefsStrikeOut\n"));
}

// One label with 100000 items, each on its own line. They must read back in order, and a second
// write must give the same bytes.
TEST(ArchivoProyecto, IdaYVueltaDeCienMilItems) {
    DescripcionProyecto p = DescripcionEjemplo();
    QStringList items;
    // Zero-padded to six digits, as in "Item 000042 = ñ". The '=' and the ñ in each item test the
    // value split and the UTF-8 path.
    for (int i = 0; i < 100000; ++i)
        items.append(QStringLiteral("Item %1 = ñ").arg(i, 6, 10, QLatin1Char('0')));
    p.etiquetas[0].items = items;
    const QByteArray bytes = EscribeDescripcion(p);
    const LecturaProyecto r = LeeDescripcion(bytes);
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.proyecto.etiquetas.size(), 1u);
    EXPECT_EQ(*r.proyecto.etiquetas[0].items, items);
    EXPECT_EQ(EscribeDescripcion(r.proyecto), bytes);
}

// ---------------------------------------------------------------------------
// Writing the file

// Files of this process cannot grow beyond `bytes` while it lives, as on a
// disk that fills up: a write past it fails (EFBIG) instead of raising
// SIGXFSZ, which is ignored meanwhile.
class TamanoLimitado {
public:
    // SIGXFSZ is ignored first, so that once the limit is in force a write past it fails with
    // EFBIG instead of ending the process. Then only the soft limit of RLIMIT_FSIZE is lowered.
    explicit TamanoLimitado(rlim_t bytes) {
        struct sigaction ignora {};
        ignora.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignora, &previa_);
        getrlimit(RLIMIT_FSIZE, &anterior_);
        rlimit limite{};
        limite.rlim_cur = bytes;
        // The hard limit stays as it was. An unprivileged process cannot raise a lowered hard
        // limit again, and the destructor must be able to restore the soft limit.
        limite.rlim_max = anterior_.rlim_max;
        // Records whether the limit took effect. Each test asserts it before relying on the cut.
        puesto_ = setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    // The size limit comes back before the signal action, so by the time SIGXFSZ has its earlier
    // action the low limit is already gone.
    ~TamanoLimitado() {
        setrlimit(RLIMIT_FSIZE, &anterior_);
        sigaction(SIGXFSZ, &previa_, nullptr);
    }
    // Not copyable, since each copy would restore the saved limit and signal action again when
    // destroyed.
    TamanoLimitado(const TamanoLimitado&) = delete;
    TamanoLimitado& operator=(const TamanoLimitado&) = delete;
    bool puesto() const { return puesto_; }

private:
    struct sigaction previa_ {};
    rlimit anterior_{};
    bool puesto_ = false;
};

class GuardaArchivoPrueba : public ::testing::Test {
protected:
    // Each test starts with a projects folder that holds plan.fmc with the example's bytes.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Every user may go through the test folder.
        ::chmod(QFile::encodeName(tmp.path()).constData(), 0755);
        carpeta = QDir(tmp.path()).filePath(QStringLiteral("proyectos"));
        ASSERT_TRUE(QDir().mkpath(carpeta));
        ruta = QDir(carpeta).filePath(QStringLiteral("plan.fmc"));
        Escribe(ruta, viejo);
    }
    // Lists every file in the folder, hidden ones included, so a file left behind by a save would
    // show up.
    QStringList Archivos() const {
        return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The save must throw EInOutError whose message starts with TextoIdioma(97) followed by the
    // path. Returning normally is a failure.
    void EsperaError(const std::function<void()>& guardar) {
        try {
            guardar();
            ADD_FAILURE() << "the save did not fail";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message.startsWith(TextoIdioma(97) + ruta)) << e.Message.toStdString();
        }
    }
    QTemporaryDir tmp;
    QString carpeta, ruta;
    const QByteArray viejo = BytesEjemplo();
    // A short valid project, much smaller than viejo, so the file's bytes show which save
    // happened.
    const QByteArray nuevo = Archivo({"major_minor_version=1002", "n_pliegos=1"});
};

// A normal save replaces the content, keeps the 0640 mode and leaves no other file in the folder.
// Saving to a path that did not exist creates the file.
TEST_F(GuardaArchivoPrueba, ReemplazaElArchivoEntero) {
    // The new file keeps the old one's permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0640), 0);
    GuardaArchivo(ruta, nuevo);
    EXPECT_EQ(Lee(ruta), nuevo);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0);
    // 07777 keeps only the permission bits and drops st_mode's file-type bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("plan.fmc")});
    const QString otro = QDir(carpeta).filePath(QStringLiteral("nuevo.fmc"));
    GuardaArchivo(otro, nuevo);
    EXPECT_EQ(Lee(otro), nuevo);
}

TEST_F(GuardaArchivoPrueba, UnaCarpetaDeSoloLecturaConElArchivoEscribibleSeGuardaEnSuSitio) {
    // The file itself may be written; only a new file cannot be made beside
    // it. Run as an unprivileged user, whom the folder's permissions stop.
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0555), 0);
    {
        // The unprivileged identity lasts only for the save. The checks and the chmod back run
        // with the test's own rights.
        SinPrivilegios usuario;
        GuardaArchivo(ruta, nuevo);
    }
    EXPECT_EQ(Lee(ruta), nuevo);
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("plan.fmc")});

    // A file that may not be written either keeps its bytes.
    Escribe(ruta, viejo);
    // The file was rewritten with the old bytes while still writable. Now it loses write
    // permission, so an in-place write is refused too.
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0444), 0);
    {
        SinPrivilegios usuario;
        EsperaError([&] { GuardaArchivo(ruta, nuevo); });
    }
    ::chmod(QFile::encodeName(carpeta).constData(), 0755);
    // Read after the folder has its write bit back, which removing the temporary folder later also
    // needs.
    EXPECT_EQ(Lee(ruta), viejo);
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("plan.fmc")});
}

// Here a new file could be made beside the old one and renamed over it, since renaming needs only
// the folder's permission. The save must still refuse and leave the file's bytes and mode as they
// were.
TEST_F(GuardaArchivoPrueba, UnArchivoDeSoloLecturaNoSeReemplaza) {
    // The folder would take a new file, but the file is read-only.
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0444), 0);
    {
        SinPrivilegios usuario;
        EsperaError([&] { GuardaArchivo(ruta, nuevo); });
    }
    EXPECT_EQ(Lee(ruta), viejo);
    // The save must not have given the read-only file write permission.
    EXPECT_EQ(QFileInfo(ruta).permissions() & QFile::WriteOwner, 0);
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("plan.fmc")});
}

TEST_F(GuardaArchivoPrueba, UnaEscrituraEnSuSitioQueSeCortaDevuelveLosBytesViejos) {
    // Written in place (the folder takes no new file) and cut at 64 KiB, as
    // a disk that fills up: the old bytes are put back.
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0555), 0);
    QByteArray grande = nuevo;
    // 1 MiB beyond the small project, far past the 64 KiB limit below. The old bytes fit under the
    // limit, so they can be written back.
    grande += QByteArray(1 << 20, 'x');
    {
        // The limit, the unprivileged user and the save all end with this block, so the checks
        // after it read files with no limit.
        TamanoLimitado limite(64 * 1024);
        ASSERT_TRUE(limite.puesto());
        SinPrivilegios usuario;
        EsperaError([&] { GuardaArchivo(ruta, grande); });
    }
    ::chmod(QFile::encodeName(carpeta).constData(), 0755);
    EXPECT_EQ(Lee(ruta), viejo);
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("plan.fmc")});
}

TEST_F(GuardaArchivoPrueba, UnaCarpetaQueDesapareceDejaElArchivoViejoIntacto) {
    const QString movida = carpeta + QStringLiteral("-movida");
    ASSERT_TRUE(QDir().rename(carpeta, movida));
    // The folder was moved away, so the path no longer exists. The save must fail, leave the moved
    // file intact and not create the folder again.
    EsperaError([&] { GuardaArchivo(ruta, nuevo); });
    EXPECT_EQ(Lee(QDir(movida).filePath(QStringLiteral("plan.fmc"))), viejo);
    EXPECT_FALSE(QFileInfo::exists(carpeta));
}

TEST_F(GuardaArchivoPrueba, UnaEscrituraQueSeCortaDejaElArchivoViejoIntacto) {
    // A disk that fills up: writes beyond 64 KiB fail.
    QByteArray grande = nuevo;
    // The folder takes new files here, unlike in the in-place case. After the cut, plan.fmc must
    // be unchanged and no other file may remain beside it.
    grande += QByteArray(1 << 20, 'x');
    {
        TamanoLimitado limite(64 * 1024);
        ASSERT_TRUE(limite.puesto());
        EsperaError([&] { GuardaArchivo(ruta, grande); });
    }
    EXPECT_EQ(Lee(ruta), viejo);
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("plan.fmc")});
}

// A project of `n` labels, each with its own text.
DescripcionProyecto ProyectoDe(int n, const QString& texto) {
    // Repeats the example label n times with the texts texto0, texto1 and so on. Only the text
    // differs between labels.
    DescripcionProyecto p = DescripcionEjemplo();
    const EtiquetaArchivo modelo = p.etiquetas.front();
    p.etiquetas.clear();
    for (int i = 0; i < n; ++i) {
        EtiquetaArchivo e = modelo;
        e.texto = texto + QString::number(i);
        p.etiquetas.push_back(e);
    }
    return p;
}

// Parameterised on the number of labels in the project.
class DiscoLlenoProyecto : public ::testing::TestWithParam<int> {};

// On a small filesystem, the old project is saved and the disk is filled. A larger save must then
// fail with the ENOSPC message and leave the old file and no leftover. Once space is freed, the
// same save goes through.
TEST_P(DiscoLlenoProyecto, ElArchivoViejoQuedaEnteroYSeDiceLaRazon) {
    // 1 MiB holds the 400 labels' file (about 200 KB) twice over.
    DiscoLleno disco(1024);
    // Skipped, with its reason, where the small filesystem cannot be mounted.
    if (!disco.Montado())
        GTEST_SKIP() << disco.Motivo().toStdString();
    const int n = GetParam();
    const QString ruta = QDir(disco.Carpeta()).filePath(QStringLiteral("plan.fmc"));
    const QByteArray viejo = EscribeDescripcion(ProyectoDe(n, QStringLiteral("viejo ")));
    // The longer text makes the new file bigger than the old one for every label count.
    const QByteArray nuevo = EscribeDescripcion(ProyectoDe(n, QStringLiteral("nuevo, más largo ")));
    GuardaArchivo(ruta, viejo);
    ASSERT_EQ(Lee(ruta), viejo);
    // Fills the remaining space. The listing below expects the filler file relleno beside
    // plan.fmc.
    ASSERT_TRUE(disco.Llena());

    try {
        GuardaArchivo(ruta, nuevo);
        ADD_FAILURE() << "a save on a full disk did not fail";
    } catch (const EInOutError& e) {
        // The exact message: TextoIdioma(97) and the path, a newline, then the system's ENOSPC
        // text in parentheses.
        EXPECT_EQ(e.Message, TextoIdioma(97) + ruta + QStringLiteral("\n(") +
                                 QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                                 QStringLiteral(")"));
    }
    EXPECT_EQ(Lee(ruta), viejo);
    const QStringList archivos =
        QDir(disco.Carpeta()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(archivos, (QStringList{QStringLiteral("plan.fmc"), QStringLiteral("relleno")}));

    // With room again, the same save goes through.
    disco.Vacia();
    GuardaArchivo(ruta, nuevo);
    EXPECT_EQ(Lee(ruta), nuevo);
}

// One, five and 400 labels, so both small and large files are saved on the full disk.
INSTANTIATE_TEST_SUITE_P(Etiquetas, DiscoLlenoProyecto, ::testing::Values(1, 5, 400));

TEST(DiscoLlenoEnSuSitio, LosBytesViejosVuelven) {
    // A folder that takes no new file on a full disk: the file is written in
    // place until the disk refuses, then its old bytes are put back.
    DiscoLleno disco(256);
    // Skipped, with its reason, where the small filesystem cannot be mounted.
    if (!disco.Montado())
        GTEST_SKIP() << disco.Motivo().toStdString();
    const QString carpeta = QDir(disco.Carpeta()).filePath(QStringLiteral("compartida"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("plan.fmc"));
    const QByteArray viejo = EscribeDescripcion(ProyectoDe(5, QStringLiteral("viejo ")));
    // 400 labels against 5, so writing in place must grow the file past the space the full disk
    // has left.
    const QByteArray nuevo = EscribeDescripcion(ProyectoDe(400, QStringLiteral("nuevo ")));
    Escribe(ruta, viejo);
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0666), 0);
    // The file is writable by all but the folder is not, so the unprivileged save cannot make a
    // new file and writes in place.
    ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0555), 0);
    ASSERT_TRUE(disco.Llena());
    {
        SinPrivilegios usuario;
        try {
            GuardaArchivo(ruta, nuevo);
            ADD_FAILURE() << "a save on a full disk did not fail";
        } catch (const EInOutError& e) {
            // Only the end of the message is checked here: the ENOSPC text in parentheses.
            EXPECT_TRUE(e.Message.endsWith(QStringLiteral("(") +
                                           QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                                           QStringLiteral(")")))
                << e.Message.toStdString();
        }
    }
    // The old five-label bytes must be back after the failed in-place write.
    EXPECT_EQ(Lee(ruta), viejo);
    ::chmod(QFile::encodeName(carpeta).constData(), 0755);
}

} // namespace
