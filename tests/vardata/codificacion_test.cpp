// Reading text files byte for byte: the whole file, the guess of its encoding,
// code pages to UTF-8, UTF-16 to UTF-8 and the byte-order marks.
#include "vardata/Codificacion.h"

#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One char per int, keeping the low eight bits: B({0xC3, 0xA9}) is the two bytes C3 A9, and a 0x00
// stays in the string as a byte.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

// Bytes as hexadecimal pairs, for readable failures.
std::string Hex(const std::string& s) {
    // Each byte becomes two digits from its high and low nibbles, so "A\xFF" gives "41 FF".
    static const char* d = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : s) {
        if (!r.empty())
            r += ' ';
        r += d[c >> 4];
        r += d[c & 15];
    }
    return r;
}

QString Escribe(const QTemporaryDir& dir, const QString& nombre, const std::string& bytes) {
    const QString ruta = dir.filePath(nombre);
    QFile f(ruta);
    // EXPECT, not ASSERT: a helper that returns a value cannot use ASSERT, so a failure is
    // reported and the path is returned anyway.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes reach the disk when `f` is closed on return, before the caller uses the path.
    f.write(bytes.data(), qint64(bytes.size()));
    return ruta;
}

// ---------------------------------------------------------------------------
// DetectaCodificacion

struct CasoDeteccion {
    const char* nombre;
    std::string bytes;
    std::int32_t esperado;
};

TEST(DetectaCodificacion, PorMarcaYPorUtf8Estricto) {
    // The mark decides before any content is looked at: EF BB BF followed by invalid bytes is
    // still UTF-8, and FF FE wins whatever follows. Without a mark, the text must be strict UTF-8,
    // so overlong forms, surrogates, code points past U+10FFFF and sequences cut at the end are
    // all cdOtra. EF BB alone is not a mark but a cut three-byte sequence. 37 = 4 × 8 + 5, so the
    // byte after the x's sits at offset 37, off the eight-byte boundaries.
    const CasoDeteccion casos[] = {
        {"vacio", "", cdUtf8},
        {"solo ASCII", "a,b\r\nc,d", cdUtf8},
        {"un byte 41", "A", cdUtf8},
        {"marca UTF-8 y luego basura", B({0xEF, 0xBB, 0xBF, 0xFF, 0xC0}), cdUtf8},
        {"FF FE sola", B({0xFF, 0xFE}), cdUtf16LE},
        {"FF FE y cualquier cosa", B({0xFF, 0xFE, 0xC0, 0x80, 0xFF}), cdUtf16LE},
        {"FE FF", B({0xFE, 0xFF, 0x00, 0x41}), cdUtf16BE},
        {"EF BB sin el tercer byte", B({0xEF, 0xBB}), cdOtra},
        {"C3 A9", B({0xC3, 0xA9}), cdUtf8},
        {"C3 al final", B({0x41, 0xC3}), cdOtra},
        {"C0 80 (forma larga)", B({0xC0, 0x80}), cdOtra},
        {"C1 BF (forma larga)", B({0xC1, 0xBF}), cdOtra},
        {"E0 80 80 (forma larga)", B({0xE0, 0x80, 0x80}), cdOtra},
        {"E0 A0 80 (U+0800)", B({0xE0, 0xA0, 0x80}), cdUtf8},
        {"ED A0 80 (sustituto)", B({0xED, 0xA0, 0x80}), cdOtra},
        {"ED 9F BF (U+D7FF)", B({0xED, 0x9F, 0xBF}), cdUtf8},
        {"F0 80 80 80 (forma larga)", B({0xF0, 0x80, 0x80, 0x80}), cdOtra},
        {"F0 90 80 80 (U+10000)", B({0xF0, 0x90, 0x80, 0x80}), cdUtf8},
        {"F4 8F BF BF (U+10FFFF)", B({0xF4, 0x8F, 0xBF, 0xBF}), cdUtf8},
        {"F4 90 80 80 (mas alla de U+10FFFF)", B({0xF4, 0x90, 0x80, 0x80}), cdOtra},
        {"F5", B({0xF5, 0x80, 0x80, 0x80}), cdOtra},
        {"80 suelto", B({0x80}), cdOtra},
        {"continuacion que no es 80-BF", B({0xE2, 0x82, 0x41}), cdOtra},
        {"secuencia cortada al final", B({0x41, 0xE2, 0x82}), cdOtra},
        {"Windows-1252 E9", B({0x43, 0x61, 0x66, 0xE9}), cdOtra},
        // A UTF-16 text without mark whose characters are ASCII: its zero
        // bytes are ASCII too.
        {"UTF-16 LE sin marca en ASCII", B({0x41, 0x00, 0x42, 0x00}), cdUtf8},
        // ASCII long enough for the eight-byte steps, then a bad byte.
        {"ASCII largo y un byte malo", std::string(37, 'x') + B({0xFF}) + "yy", cdOtra},
        {"ASCII largo y UTF-8 bueno", std::string(37, 'x') + B({0xE2, 0x82, 0xAC}) + "yyy", cdUtf8},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DetectaCodificacion(c.bytes), c.esperado) << c.nombre;
}

// ---------------------------------------------------------------------------
// AgregaUtf8 and Utf16AUtf8

TEST(AgregaUtf8, UnoADosTresYCuatroBytes) {
    // Each case appends to a string that already holds "x", so AgregaUtf8 must add and not
    // replace. The values sit on each side of the one-, two-, three- and four-byte limits. For
    // example, 0xE9 is 11101001: its top two bits give C0 | 3 = C3, and its low six give 80 | 29 =
    // A9.
    const struct {
        char32_t codigo;
        std::string bytes;
    } casos[] = {
        {0x41, "A"},
        {0x7F, B({0x7F})},
        {0x80, B({0xC2, 0x80})},
        {0xE9, B({0xC3, 0xA9})},
        {0x7FF, B({0xDF, 0xBF})},
        {0x800, B({0xE0, 0xA0, 0x80})},
        {0x20AC, B({0xE2, 0x82, 0xAC})},
        {0xFFFF, B({0xEF, 0xBF, 0xBF})},
        {0x10000, B({0xF0, 0x90, 0x80, 0x80})},
        {0x1F600, B({0xF0, 0x9F, 0x98, 0x80})},
        {0x10FFFF, B({0xF4, 0x8F, 0xBF, 0xBF})},
    };
    for (const auto& c : casos) {
        std::string s = "x";
        AgregaUtf8(c.codigo, s);
        // Compared as hex so that a failure prints the bytes, with the code point also printed in
        // hexadecimal.
        EXPECT_EQ(Hex(s), Hex("x" + c.bytes)) << std::hex << unsigned(c.codigo);
    }
}

TEST(Utf16AUtf8, ParesSustitutosYBytesSueltos) {
    // D83D DE00 is a surrogate pair: ((0xD83D − 0xD800) << 10) + (0xDE00 − 0xDC00) + 0x10000 =
    // 0x1F600, written as F0 9F 98 80. A surrogate without its partner, or an odd last byte,
    // becomes U+FFFD (EF BF BD), and the unit after a lone high surrogate is kept. A zero unit
    // becomes a zero byte rather than ending the text.
    const struct {
        const char* nombre;
        std::string bytes; // without the mark
        bool littleEndian;
        std::string utf8;
    } casos[] = {
        {"ASCII LE", B({0x41, 0x00, 0x42, 0x00}), true, "AB"},
        {"ASCII BE", B({0x00, 0x41, 0x00, 0x42}), false, "AB"},
        {"e con tilde LE", B({0xE9, 0x00}), true, B({0xC3, 0xA9})},
        {"euro BE", B({0x20, 0xAC}), false, B({0xE2, 0x82, 0xAC})},
        {"par LE", B({0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}), true,
         B({0x41, 0xF0, 0x9F, 0x98, 0x80})},
        {"par BE", B({0xD8, 0x3D, 0xDE, 0x00}), false, B({0xF0, 0x9F, 0x98, 0x80})},
        {"alto al final", B({0x41, 0x00, 0x3D, 0xD8}), true, B({0x41, 0xEF, 0xBF, 0xBD})},
        {"alto y luego no bajo", B({0x3D, 0xD8, 0x41, 0x00}), true, B({0xEF, 0xBF, 0xBD, 0x41})},
        {"bajo suelto", B({0x00, 0xDE, 0x41, 0x00}), true, B({0xEF, 0xBF, 0xBD, 0x41})},
        {"byte impar al final", B({0x41, 0x00, 0x42}), true, B({0x41, 0xEF, 0xBF, 0xBD})},
        {"un solo byte", B({0x42}), false, B({0xEF, 0xBF, 0xBD})},
        {"nada", "", true, ""},
        {"cero", B({0x00, 0x00}), true, B({0x00})},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Hex(Utf16AUtf8(c.bytes.data(), c.bytes.size(), c.littleEndian)), Hex(c.utf8))
            << c.nombre;
}

// ---------------------------------------------------------------------------
// The text the CSV parser takes

TEST(LeeCsv, MarcasDeOrdenDeBytes) {
    // Both readers must agree: LeeCsv reading a stream, and TextoParaCsv given the bytes and a
    // scratch string. A UTF-8 mark is dropped only at the very start. FF FE or FE FF turn the rest
    // into UTF-8, with the same U+FFFD replacements as Utf16AUtf8.
    const struct {
        const char* nombre;
        std::string bytes;
        std::string texto;
    } casos[] = {
        {"sin marca", "a,b\nc", "a,b\nc"},
        {"marca UTF-8", B({0xEF, 0xBB, 0xBF}) + "a,b", "a,b"},
        {"solo la marca UTF-8", B({0xEF, 0xBB, 0xBF}), ""},
        {"marca UTF-8 dentro del texto se queda", "a" + B({0xEF, 0xBB, 0xBF}),
         "a" + B({0xEF, 0xBB, 0xBF})},
        {"UTF-16 LE", B({0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}),
         B({0x41, 0xF0, 0x9F, 0x98, 0x80})},
        {"UTF-16 LE corta", B({0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8}), B({0x41, 0xEF, 0xBF, 0xBD})},
        {"UTF-16 LE impar", B({0xFF, 0xFE, 0x41, 0x00, 0x42}), B({0x41, 0xEF, 0xBF, 0xBD})},
        {"solo FF FE", B({0xFF, 0xFE}), ""},
        {"UTF-16 BE", B({0xFE, 0xFF, 0x00, 0x41}), "A"},
        {"un byte", "A", "A"},
        {"vacio", "", ""},
    };
    for (const auto& c : casos) {
        std::istringstream flujo(c.bytes);
        EXPECT_EQ(Hex(LeeCsv(flujo)), Hex(c.texto)) << c.nombre;
        std::string convertido;
        EXPECT_EQ(Hex(std::string(TextoParaCsv(c.bytes, convertido))), Hex(c.texto)) << c.nombre;
    }
}

// ---------------------------------------------------------------------------
// ConvierteAUtf8: every code page of the list

struct CasoCodigo {
    const char* nombre;
    std::int32_t codePage;
    std::string bytes;
    const char* utf8;
};

TEST(ConvierteAUtf8, CadaJuegoDeCaracteresDeLaLista) {
    // cpAnsi reads like 1252 and cpOem like 850, as the bytes of those cases show.
    const CasoCodigo casos[] = {
        {"1252", 1252, B({0x43, 0x61, 0x66, 0xE9, 0x3B, 0x4E, 0x69, 0xF1, 0x6F, 0x80}),
         "Café;Niño€"},
        {"ANSI es 1252", cpAnsi, B({0xE9, 0x80, 0x9C}), "é€œ"},
        // Windows maps the undefined 0x81 to U+0081.
        {"1252 sin definir", 1252, B({0x81}), "\u0081"},
        {"OEM es 850", cpOem, B({0x82, 0xA4}), "éñ"},
        {"850", 850, B({0x43, 0x61, 0x66, 0x82, 0x3B, 0xA4}), "Caf\u00e9;\u00f1"},
        {"866", 866, B({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2}), "Привет"},
        {"1251", 1251, B({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}), "Привет"},
        {"1250", 1250, B({0xA3, 0xF3, 0x64, 0x9F}), "Łódź"},
        {"1253", 1253, B({0xC5, 0xEB, 0xEB, 0xDC, 0xE4, 0xE1}), "Ελλάδα"},
        {"1254", 1254, B({0xF0, 0xFD}), "ğı"},
        {"1256", 1256, B({0xDA}), "ع"},
        {"1257", 1257, B({0xE0}), "ą"},
        {"1258", 1258, B({0xD0}), "Đ"},
        {"ISO-8859-1", 28591, B({0xA4, 0xE9}), "¤é"},
        {"ISO-8859-15", 28605, B({0xA4, 0xBD}), "€œ"},
        {"ISO-8859-2", 28592, B({0xA3, 0xB1}), "Łą"},
        {"Shift-JIS", 932, B({0x93, 0xFA, 0x96, 0x7B, 0x2C, 0x83, 0x65, 0x83, 0x58, 0x83, 0x67}),
         "日本,テスト"},
        {"Shift-JIS media anchura", 932, B({0xB1}), "ｱ"},
        {"GBK", 936, B({0xD6, 0xD0, 0xCE, 0xC4}), "中文"},
        {"Big5", 950, B({0xA4, 0xA4, 0xA4, 0xE5}), "中文"},
        {"EUC-KR", 949, B({0xC7, 0xD1, 0xB1, 0xB9}), "한국"},
        // Bytes that do not map are replaced, never refused.
        {"Shift-JIS byte suelto", 932, B({0x41, 0x80, 0x42}), "A\uFFFDB"},
        {"Shift-JIS cortado al final", 932, B({0x41, 0x93}), "A\uFFFD"},
        {"1253 sin asignar", 1253, B({0x41, 0xFF}), "A\uFFFD"},
        {"GBK cortado", 936, B({0xD6}), "\uFFFD"},
        {"cero", 1252, B({0x41, 0x00, 0x42}), nullptr},
    };
    for (const auto& c : casos) {
        // Starts non-empty: the expected text is compared whole, so the conversion must replace
        // the old contents, not add to them.
        std::string utf8 = "antes";
        ASSERT_EQ(ConvierteAUtf8(c.bytes, c.codePage, utf8), Conversion::Correcta) << c.nombre;
        // nullptr selects "A\0B", which is built with its length 3 because a C string would end at
        // the zero byte.
        const std::string esperado = c.utf8 ? std::string(c.utf8) : std::string("A\0B", 3);
        EXPECT_EQ(Hex(utf8), Hex(esperado)) << c.nombre;
    }
}

// Every byte of Windows-1252 in one text, against the code page's own table:
// Latin-1 but for 0x80-0x9F; the five bytes Windows leaves undefined keep
// their C1 controls, as Windows does.
TEST(ConvierteAUtf8, LosDoscientosCincuentaYSeisBytesDeWindows1252) {
    static const char16_t c1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string bytes;
    std::string esperado;
    for (int b = 0; b < 256; ++b) {
        bytes += char(b);
        // Bytes 0x80 to 0x9F take their code point from c1, and all others map to the same number.
        // For example, 0x80 gives c1[0] = U+20AC, written E2 82 AC, and 0xE9 gives U+00E9.
        AgregaUtf8(b >= 0x80 && b < 0xA0 ? char32_t(c1[b - 0x80]) : char32_t(b), esperado);
    }
    bytes += bytes; // twice, so that each byte is met away from the start too
    esperado += esperado;
    std::string utf8;
    ASSERT_EQ(ConvierteAUtf8(bytes, 1252, utf8), Conversion::Correcta);
    EXPECT_EQ(Hex(utf8), Hex(esperado));
}

TEST(ConvierteAUtf8, TextoLargoConCaracteresDeDosBytesEnCualquierPosicion) {
    // 200,000 characters of two bytes after one of one: every piece boundary
    // of the conversion falls inside some character, and a byte cut at the end.
    std::string sjis = "A";
    std::string esperado = "A";
    // Each pass adds 4 bytes, which are two characters of two bytes each; after the leading "A",
    // every character starts at an odd offset.
    for (int i = 0; i < 100000; ++i) {
        sjis += B({0x93, 0xFA, 0x96, 0x7B});
        esperado += "日本";
    }
    // A lead byte with no second byte: the last character is cut and becomes U+FFFD.
    sjis += B({0x93});
    esperado += "\uFFFD";
    std::string utf8;
    ASSERT_EQ(ConvierteAUtf8(sjis, 932, utf8), Conversion::Correcta);
    // Expected size is 1 + 100,000 × 6 + 3 = 600,004 bytes. The size is checked first, then a
    // plain equality, because EXPECT_EQ on the strings would print hundreds of kilobytes on
    // failure.
    EXPECT_EQ(utf8.size(), esperado.size());
    EXPECT_TRUE(utf8 == esperado);
}

TEST(ConvierteAUtf8, LosDosFallosNoTocanElResultado) {
    std::string utf8 = "antes";
    // An empty file gives no text in any code page.
    EXPECT_EQ(ConvierteAUtf8("", 1252, utf8), Conversion::NoSeLee);
    // The empty input fails for a single-byte and a multibyte code page alike.
    EXPECT_EQ(ConvierteAUtf8("", 932, utf8), Conversion::NoSeLee);
    // A code page the program does not have.
    EXPECT_EQ(ConvierteAUtf8("abc", 12345, utf8), Conversion::NoSeLee);
    // cpUtf8 has no converter here, so it is NoSeLee too.
    EXPECT_EQ(ConvierteAUtf8("abc", cpUtf8, utf8), Conversion::NoSeLee);
    // None of the four failures wrote to `utf8`.
    EXPECT_EQ(utf8, "antes");
}

TEST(ConvierteAUtf8, CadaCodigoDeLaListaTieneConversor) {
    // Every code of the list must have a converter name and must pass ASCII and CR LF through
    // unchanged.
    for (std::int32_t cp : {0, 1, 28591, 850, 28605, 1250, 28592, 1251, 1252, 1253, 866, 1254, 1257,
                            1256, 1258, 932, 936, 950, 949}) {
        std::string utf8;
        EXPECT_NE(NombreConversor(cp), nullptr) << cp;
        EXPECT_EQ(ConvierteAUtf8("Abc,1\r\n", cp, utf8), Conversion::Correcta) << cp;
        EXPECT_EQ(utf8, "Abc,1\r\n") << cp;
    }
}

TEST(AAnsi, PrimerByteDelSeparadorEnWindows1252) {
    // Characters map to Windows-1252 bytes: € is 80, § is A7, and a character with no byte in that
    // code page becomes ?. As "€x" shows, every character is converted.
    EXPECT_EQ(AAnsi(QStringLiteral("|")), "|");
    EXPECT_EQ(Hex(AAnsi(QStringLiteral("€x"))), "80 78");
    EXPECT_EQ(Hex(AAnsi(QStringLiteral("§"))), "A7");
    EXPECT_EQ(AAnsi(QStringLiteral("中")), "?");
    EXPECT_EQ(AAnsi(QString()), "");
}

// ---------------------------------------------------------------------------
// LeeArchivo

class LeeArchivoPrueba : public ::testing::Test {
protected:
    // English texts, so the messages can be compared with the English TextoIdioma(96); TearDown
    // restores the language.
    void SetUp() override {
        idioma = IdiomaActual;
        IdiomaActual = 1;
    }
    void TearDown() override { IdiomaActual = idioma; }

    // The message of the exception that reading `ruta` raises, or "(none)".
    static QString Error(const QString& ruta) {
        try {
            LeeArchivo(ruta);
        } catch (const Exception& e) {
            // An exception of any other type is not caught here, and the test fails.
            return e.Message;
        }
        return QStringLiteral("(none)");
    }

    // A new temporary folder for each test, removed along with the fixture.
    QTemporaryDir dir;
    std::int32_t idioma = 0;
};

TEST_F(LeeArchivoPrueba, DevuelveLosBytesTalCual) {
    // A mark, a lone CR, a zero and an FF: none of them is removed or changed.
    const std::string bytes = B({0xEF, 0xBB, 0xBF, 'a', '\r', '\n', 0x00, 0xFF, '\r', 'b'});
    EXPECT_EQ(Hex(LeeArchivo(Escribe(dir, QStringLiteral("x.csv"), bytes))), Hex(bytes));
    EXPECT_EQ(LeeArchivo(Escribe(dir, QStringLiteral("vacio.csv"), "")), "");
    // More than one reading block.
    std::string grande(3 * 1024 * 1024 + 17, 'z');
    grande[1024 * 1024] = '\n';
    EXPECT_EQ(LeeArchivo(Escribe(dir, QStringLiteral("grande.csv"), grande)), grande);
}

TEST_F(LeeArchivoPrueba, LoQueNoSePuedeLeerDaElTexto96) {
    // The message alone, with no reason line after it, for each case down to the pipe.
    const QString texto96 = QStringLiteral("Error while trying to open file.\n\n");
    ASSERT_EQ(TextoIdioma(96), texto96);
    EXPECT_EQ(Error(dir.filePath(QStringLiteral("no-existe.csv"))), texto96);
    EXPECT_EQ(Error(QString()), texto96);
    EXPECT_EQ(Error(dir.path()), texto96); // a folder

    // A pipe would block a reader forever.
    const QString tubo = dir.filePath(QStringLiteral("tubo.csv"));
    ASSERT_EQ(mkfifo(QFile::encodeName(tubo).constData(), 0600), 0);
    // Returns only because LeeArchivo refuses the pipe; opening it for reading would wait for a
    // writer that never comes.
    EXPECT_EQ(Error(tubo), texto96);

    // A file larger than any list (sparse: it takes no disk): the reason line
    // gives its size and the limit. One of exactly the limit is read.
    const QString enorme = dir.filePath(QStringLiteral("enorme.csv"));
    {
        QFile f(enorme);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // As the message below shows, kTamanoMaximoArchivo is 268,435,456 bytes (256 MiB); one
        // byte more is shown as 256.0 MiB, with one decimal.
        ASSERT_TRUE(f.resize(kTamanoMaximoArchivo + 1));
    }
    EXPECT_EQ(Error(enorme),
              texto96 + QStringLiteral("The file is 268435457 bytes (256.0 MiB); a file may be at "
                                       "most 268435456 bytes (256 MiB)."));
    {
        QFile f(enorme);
        // Shrunk to exactly the limit, the same file is read whole.
        ASSERT_TRUE(f.resize(kTamanoMaximoArchivo));
    }
    EXPECT_EQ(LeeArchivo(enorme).size(), std::size_t(kTamanoMaximoArchivo));
}

TEST_F(LeeArchivoPrueba, SinPermisoDeLectura) {
    // Root reads the file despite mode 0, so the test would see no error.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString ruta = Escribe(dir, QStringLiteral("cerrado.csv"), "a,b");
    // Mode 0: no one but root may read the file.
    ASSERT_EQ(chmod(QFile::encodeName(ruta).constData(), 0), 0);
    EXPECT_EQ(Error(ruta), TextoIdioma(96));
}

} // namespace
