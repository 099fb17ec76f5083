// File helpers: the program's version, file names, the PDF reader check, line
// reading, UTF-8 conversion and written line breaks.
#include "model/Archivos.h"

#include "VersionPrograma.h"
#include "platform/Sistema.h"
#include "support/DialogosGuionados.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// Case values as they appear in the test names: letters, digits and a few
// marks as they are, every other code unit as %XX (or %uXXXX).
template <typename Unidad> std::string Legible(const Unidad* datos, std::size_t n) {
    // Legible builds r one code unit at a time, whatever the unit type. Letters, digits and the
    // listed marks are copied as they are, and anything else becomes an escape, so blanks and
    // control characters stay visible in gtest output.
    std::string r;
    for (std::size_t i = 0; i < n; ++i) {
        // Going through the unsigned type first stops a negative char or wchar_t from
        // sign-extending. For example, char 0xC3 becomes 0xC3 and prints as %C3, not as a huge
        // number.
        const auto c = std::uint32_t(std::make_unsigned_t<Unidad>(datos[i]));
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c == '.' || c == '_' || c == '-' || c == ':' || c == '/') {
            r += char(c);
        } else {
            char hex[16];
            // Units below 0x100 print as % and two hex digits, and larger ones as %u and at least
            // four. For example, 0x4E2D prints as %u4E2D. The 16-byte buffer also holds the longer
            // form that a wchar_t above 0xFFFF produces.
            std::snprintf(hex, sizeof hex, c < 0x100 ? "%%%02X" : "%%u%04X", unsigned(c));
            r += hex;
        }
    }
    // An empty input gives a fixed marker instead of an empty string, so an empty case still has a
    // visible name.
    return r.empty() ? std::string("(vacio)") : r;
}
// The three overloads only pass each string kind's data and length to the template, so UTF-16,
// wide and narrow cases print the same way.
std::string Legible(std::u16string_view t) {
    return Legible(t.data(), t.size());
}
std::string Legible(const std::wstring& t) {
    return Legible(t.data(), t.size());
}
std::string Legible(const std::string& t) {
    return Legible(t.data(), t.size());
}

// The expected version is built from the same version macros the build uses, so the tests can
// compare against the build as well as against a literal.
QString VersionCompilada() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(FOLIMATIC_VERSION_MAJOR)
        .arg(FOLIMATIC_VERSION_MINOR)
        .arg(FOLIMATIC_VERSION_RELEASE)
        .arg(FOLIMATIC_VERSION_BUILD);
}

// ---- VersionArchivo ----

TEST(VersionArchivoTest, ElProgramaEnMarchaTieneLaVersionCompilada) {
    // The running program's own path yields the version compiled into it, and after construction
    // the handle field is expected to be 0.
    const VersionArchivo v(plataforma::RutaPrograma());
    EXPECT_EQ(v.major, 10);
    EXPECT_EQ(v.minor, 2);
    EXPECT_EQ(v.release, 0);
    EXPECT_EQ(v.build, 1);
    EXPECT_EQ(v.ComoTexto(), QStringLiteral("10.2.0.1"));
    // The literal and the macro-built text are both checked, so changing the version macros also
    // means updating the literal numbers above.
    EXPECT_EQ(v.ComoTexto(), VersionCompilada());
    EXPECT_EQ(v.ruta, plataforma::RutaPrograma());
    EXPECT_EQ(v.handle, 0u);
}

TEST(VersionArchivoTest, OtraRutaAlMismoProgramaTambien) {
    // Paths are compared once canonical: a symbolic link and a relative path.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString enlace = dir.filePath(QStringLiteral("enlace"));
    // The symbolic link and, below, the relative path name the same running file in another
    // spelling, and both are expected to give the compiled version.
    ASSERT_TRUE(QFile::link(plataforma::RutaPrograma(), enlace));
    EXPECT_EQ(VersionArchivo(enlace).ComoTexto(), VersionCompilada());
    const QString relativa = QDir::current().relativeFilePath(plataforma::RutaPrograma());
    EXPECT_EQ(VersionArchivo(relativa).ComoTexto(), VersionCompilada());
}

// Only the running program yields a version. A byte-identical copy, a missing file, a directory,
// an empty path and the built binary that is not the one running all give zeros, while ruta keeps
// the path exactly as given.
TEST(VersionArchivoTest, CualquierOtroArchivoDaCeros) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A copy of the running program is another file.
    const QString copia = dir.filePath(QStringLiteral("copia"));
    ASSERT_TRUE(QFile::copy(plataforma::RutaPrograma(), copia));
    const QString casos[] = {
        copia,
        dir.filePath(QStringLiteral("no_existe.exe")),
        dir.path(),
        QString(),
        QStringLiteral(FOLIMATIC_BIN_DIR "/folimatic"), // the program, but not the one running
    };
    for (const QString& ruta : casos) {
        const VersionArchivo v(ruta);
        EXPECT_EQ(v.ComoTexto(), QStringLiteral("0.0.0.0")) << ruta.toStdString();
        EXPECT_EQ(v.major + v.minor + v.release + v.build, 0);
        EXPECT_EQ(v.ruta, ruta);
    }
}

// ruta keeps at most 259 characters. The 305-character path ("/tmp/" plus 300) is cut to its first
// 259, and a path of exactly 259 is kept whole.
TEST(VersionArchivoTest, LaRutaGuardaComoMucho259Caracteres) {
    const QString larga = QStringLiteral("/tmp/") + QString(300, u'x');
    const VersionArchivo v(larga);
    EXPECT_EQ(v.ruta, larga.left(259));
    EXPECT_EQ(v.ComoTexto(), QStringLiteral("0.0.0.0"));
    const QString justa = QString(259, u'y');
    EXPECT_EQ(VersionArchivo(justa).ruta, justa);
}

TEST(VersionArchivoTest, ComoTextoUneLosCuatroNumeros) {
    // The object built from an empty path only serves as a holder. Its fields are set by hand to
    // check the dotted formatting, including a negative major printed with its sign.
    VersionArchivo v(QString{});
    v.major = 3;
    v.minor = 14;
    v.release = 0;
    v.build = 2718;
    EXPECT_EQ(v.ComoTexto(), QStringLiteral("3.14.0.2718"));
    v.major = -1;
    EXPECT_EQ(v.ComoTexto(), QStringLiteral("-1.14.0.2718"));
}

// ---- NombreSinExtension ----

struct CasoNombre {
    // The paths are UTF-16 literals, so names such as "Año" need no conversion before
    // QString::fromUtf16.
    const char16_t* ruta;
    const char16_t* nombre;
};

// gtest calls PrintTo to show a parameter value, so a failing case shows its path in readable form
// instead of raw bytes.
void PrintTo(const CasoNombre& c, std::ostream* os) {
    *os << Legible(c.ruta);
}

class NombreSinExtensionTest : public ::testing::TestWithParam<CasoNombre> {};

TEST_P(NombreSinExtensionTest, SeparaComoElDivisorDeRutas) {
    const CasoNombre& c = GetParam();
    EXPECT_EQ(NombreSinExtension(QString::fromUtf16(c.ruta)), QString::fromUtf16(c.nombre));
}

// Backslash, slash and a colon all end a folder part, so "x:y.z" gives "y". The extension is only
// what follows the last dot of the last part, so "nombre.tar.gz" keeps "nombre.tar" and a dotted
// folder is ignored. A name that is only a dot part, such as ".fmc", gives an empty result, while
// ".." gives ".".
INSTANTIATE_TEST_SUITE_P(
    Casos, NombreSinExtensionTest,
    ::testing::Values(
        CasoNombre{u"C:\\Data\\Plan.old.fmc", u"Plan.old"}, CasoNombre{u"Plan", u"Plan"},
        CasoNombre{u"C:\\a.b\\c", u"c"}, CasoNombre{u"C:\\Data\\", u""},
        CasoNombre{u"/home/u/", u""}, CasoNombre{u"/home/u/x.fmc", u"x"}, CasoNombre{u".fmc", u""},
        CasoNombre{u"/home/u/.fmc", u""}, CasoNombre{u"Plan.", u"Plan"},
        CasoNombre{u"C:Plan.fmc", u"Plan"}, CasoNombre{u"C:", u""}, CasoNombre{u"", u""},
        CasoNombre{u"C:\\mixto/carpeta\\Año 2024.fmc", u"Año 2024"},
        CasoNombre{u"/a.b/c.d/e", u"e"}, CasoNombre{u"x:y.z", u"y"},
        CasoNombre{u"dir/sub.d\\nombre.tar.gz", u"nombre.tar"}, CasoNombre{u"..", u"."}));

// The result keeps at most 255 UTF-16 units: 300 'n's before ".fmc" give the first 255, and
// exactly 255 are kept whole.
TEST(NombreSinExtension, ElNombreGuardaComoMucho255Caracteres) {
    const QString nombre(300, u'n');
    EXPECT_EQ(NombreSinExtension(QStringLiteral("/tmp/") + nombre + QStringLiteral(".fmc")),
              nombre.left(255));
    const QString justo(255, u'n');
    EXPECT_EQ(NombreSinExtension(justo + QStringLiteral(".fmc")), justo);
    // A character outside the basic plane is never cut in half.
    const QString cortado = QString(254, u'n') + QString::fromUtf16(u"\U0001F600") + u'z';
    EXPECT_EQ(NombreSinExtension(cortado), QString(254, u'n'));
}

// ---- HayLectorPdf ----

// Answers the desktop's default program and records what was asked.
class DialogosPdf : public DialogosGuionados {
public:
    // The fake records every MIME type asked and answers with aplicacionPdf, which each case sets
    // before installing the fake.
    QString AplicacionPredeterminada(const QString& tipoMime) override {
        preguntas.push_back(tipoMime);
        return aplicacionPdf;
    }
    // preguntas holds the MIME types in the order they were asked.
    std::vector<QString> preguntas;
};

// An empty default application means no reader, and either desktop name shown counts as one. In
// every case exactly one question is asked, for application/pdf.
TEST(HayLectorPdfTest, SegunLaAplicacionPredeterminada) {
    struct Caso {
        QString aplicacion;
        bool hay;
    };
    const Caso casos[] = {{QString(), false},
                          {QStringLiteral("evince.desktop"), true},
                          {QStringLiteral("org.gnome.Evince.desktop"), true}};
    for (const Caso& c : casos) {
        // The unique_ptr is moved into DialogosInstalados, so the raw pointer is kept to set the
        // answer and read the questions.
        auto falsos = std::make_unique<DialogosPdf>();
        DialogosPdf* dialogos = falsos.get();
        dialogos->aplicacionPdf = c.aplicacion;
        bool hay = false;
        std::vector<QString> preguntas;
        {
            const DialogosInstalados instalados(std::move(falsos));
            hay = HayLectorPdf();
            preguntas = dialogos->preguntas;
        }
        EXPECT_EQ(hay, c.hay) << c.aplicacion.toStdString();
        EXPECT_EQ(preguntas, std::vector<QString>{QStringLiteral("application/pdf")});
        // Once the scope is left, the platform's dialogs must no longer be the fake.
        EXPECT_TRUE(dialogos != &plataforma::dialogos());
    }
}

// ---- LeeLinea ----

struct CasoLineas {
    const wchar_t* texto;
    std::vector<std::wstring> lineas;
};

void PrintTo(const CasoLineas& c, std::ostream* os) {
    *os << Legible(std::wstring(c.texto));
}

class LeeLineaTest : public ::testing::TestWithParam<CasoLineas> {};

TEST_P(LeeLineaTest, LineasHastaElFinDelArchivo) {
    const CasoLineas& c = GetParam();
    std::wistringstream flujo(c.texto);
    std::vector<std::wstring> leidas;
    // linea starts with junk so the test can see it emptied by the final read that hits the end.
    std::wstring linea = L"basura";
    // Every line is read without the end-of-file state; the call after the last
    // one reads nothing and sets it.
    for (std::size_t i = 0; i < c.lineas.size() + 5; ++i) {
        LeeLinea(flujo, linea);
        if (flujo.eof())
            break;
        leidas.push_back(linea);
    }
    EXPECT_TRUE(flujo.eof());
    EXPECT_EQ(linea, L"");
    EXPECT_EQ(leidas, c.lineas);
}

// Each of \r\n, lone \r and lone \n ends a line. So "a\r\r\nb" gives a, an empty line and b, and
// "a\n\rb" also gives a, empty, b. A trailing end adds no extra empty line, and blanks and tabs
// inside a line are kept.
INSTANTIATE_TEST_SUITE_P(Casos, LeeLineaTest,
                         ::testing::Values(CasoLineas{L"a\r\nb\rc\nd", {L"a", L"b", L"c", L"d"}},
                                           CasoLineas{L"a\n", {L"a"}},
                                           CasoLineas{L"\n\n", {L"", L""}}, CasoLineas{L"", {}},
                                           CasoLineas{L"solo", {L"solo"}}, CasoLineas{L"\r", {L""}},
                                           CasoLineas{L"a\r\r\nb", {L"a", L"", L"b"}},
                                           CasoLineas{L"a\n\rb", {L"a", L"", L"b"}},
                                           CasoLineas{L"x\r\n\r\n", {L"x", L""}},
                                           CasoLineas{L" dos  blancos \t\n", {L" dos  blancos \t"}},
                                           CasoLineas{L"A\u00F1o \U0001F600\r\n\u4E2D",
                                                      {L"A\u00F1o \U0001F600", L"\u4E2D"}}));

// A last line with no line end still comes back without eof. Only the next call, which finds
// nothing, sets eof and empties linea.
TEST(LeeLinea, UnaUltimaLineaSinFinNoMarcaElFinDelArchivo) {
    std::wistringstream flujo(L"uno\ndos");
    std::wstring linea;
    EXPECT_FALSE(LeeLinea(flujo, linea).eof());
    EXPECT_EQ(linea, L"uno");
    EXPECT_FALSE(LeeLinea(flujo, linea).eof());
    EXPECT_EQ(linea, L"dos");
    EXPECT_FALSE(flujo.fail());
    EXPECT_TRUE(LeeLinea(flujo, linea).eof());
    EXPECT_EQ(linea, L"");
    // Reading on after the end gives nothing more and never blocks.
    linea = L"resto";
    EXPECT_TRUE(LeeLinea(flujo, linea).eof());
    EXPECT_EQ(linea, L"");
}

// After "\r\n" both characters are consumed, while after a lone "\r" the next character 'c' is
// left unread in the stream.
TEST(LeeLinea, LoQueSigueAlFinDeLineaQuedaEnElFlujo) {
    std::wistringstream flujo(L"a\r\nb\rcd");
    std::wstring linea;
    LeeLinea(flujo, linea);
    EXPECT_EQ(flujo.peek(), std::wistream::traits_type::to_int_type(L'b'));
    LeeLinea(flujo, linea);
    EXPECT_EQ(flujo.peek(), std::wistream::traits_type::to_int_type(L'c'));
}

// A stream built on a null buffer starts in the bad state by the standard library's rules.
// LeeLinea is still expected to empty linea and leave the stream failed.
TEST(LeeLinea, UnFlujoSinBufferNoFalla) {
    std::wistream flujo(nullptr);
    std::wstring linea = L"x";
    LeeLinea(flujo, linea);
    EXPECT_TRUE(flujo.fail());
    EXPECT_EQ(linea, L"");
}

// ---- AUtf8 ----

struct CasoUtf8 {
    // The input is a wstring so cases can hold embedded NULs and out-of-range wchar_t values.
    std::wstring texto;
    std::string bytes;
};

void PrintTo(const CasoUtf8& c, std::ostream* os) {
    *os << Legible(c.texto);
}

class AUtf8Test : public ::testing::TestWithParam<CasoUtf8> {};

TEST_P(AUtf8Test, Convierte) {
    const CasoUtf8& c = GetParam();
    EXPECT_EQ(AUtf8(c.texto), c.bytes);
}

// A high then low surrogate pair in the wide text is joined into one code point, and an embedded
// NUL is encoded as itself. A lone or reversed surrogate, a value above 0x10FFFF, or wchar_t(-1)
// makes the whole result empty rather than partly converted.
INSTANTIATE_TEST_SUITE_P(
    Casos, AUtf8Test,
    ::testing::Values(CasoUtf8{L"A\u00F1o", "\x41\xC3\xB1\x6F"}, CasoUtf8{L"", ""},
                      CasoUtf8{L"abc", "abc"}, CasoUtf8{L"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
                      CasoUtf8{L"\uFFFF", "\xEF\xBF\xBF"},
                      CasoUtf8{L"\U0001F600", "\xF0\x9F\x98\x80"},
                      CasoUtf8{L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
                      CasoUtf8{std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
                      // A surrogate pair, as UTF-16 data would hold it.
                      CasoUtf8{std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},
                      // Rejected texts.
                      CasoUtf8{std::wstring{L'a', wchar_t(0xD800), L'b'}, ""},
                      CasoUtf8{std::wstring{L'a', wchar_t(0xDC00)}, ""},
                      CasoUtf8{std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, ""},
                      CasoUtf8{std::wstring{L'a', wchar_t(0x110000)}, ""},
                      CasoUtf8{std::wstring{wchar_t(-1)}, ""}));

// The QString overload follows the same rule: a lone surrogate, in the middle or at the end, gives
// an empty string.
TEST(AUtf8, DesdeQString) {
    EXPECT_EQ(AUtf8(QStringLiteral("Año")), "\x41\xC3\xB1\x6F");
    EXPECT_EQ(AUtf8(QString()), "");
    EXPECT_EQ(AUtf8(QString::fromUtf16(u"\U0001F600 \u20AC")), "\xF0\x9F\x98\x80 \xE2\x82\xAC");
    const QChar solo[] = {QChar(u'a'), QChar(0xD800), QChar(u'b')};
    EXPECT_EQ(AUtf8(QString(solo, 3)), "");
    const QChar final[] = {QChar(u'a'), QChar(0xD83D)};
    EXPECT_EQ(AUtf8(QString(final, 2)), "");
    // Both overloads agree on ordinary text.
    const QString texto = QStringLiteral("Étiquette «QR» № 7 — 東京");
    // On valid text the result must match both the wide-string overload and Qt's own toUtf8.
    EXPECT_EQ(AUtf8(texto), AUtf8(texto.toStdWString()));
    EXPECT_EQ(AUtf8(texto), texto.toUtf8().toStdString());
}

// ---- ExpandeSaltos ----

struct CasoSaltos {
    std::string texto;
    std::string esperado;
};

void PrintTo(const CasoSaltos& c, std::ostream* os) {
    *os << Legible(c.texto);
}

class ExpandeSaltosTest : public ::testing::TestWithParam<CasoSaltos> {};

TEST_P(ExpandeSaltosTest, Expande) {
    const CasoSaltos& c = GetParam();
    EXPECT_EQ(ExpandeSaltos(c.texto), c.esperado);
}

// Only a backslash followed by lower-case n turns into a line feed, scanning left to right. In
// "a\\\\nb" the second backslash and the n become the line feed and the first backslash stays.
// "\\N", "\\t", "\\r", a lone trailing backslash and a backslash before NUL are left unchanged.
INSTANTIATE_TEST_SUITE_P(
    Casos, ExpandeSaltosTest,
    ::testing::Values(CasoSaltos{"Line1\\nLine2", "Line1\nLine2"}, CasoSaltos{"C:\\new", "C:\new"},
                      CasoSaltos{"a\\\\nb", "a\\\nb"}, CasoSaltos{"\\\\n", "\\\n"},
                      CasoSaltos{"", ""}, CasoSaltos{"\\", "\\"}, CasoSaltos{"abc\\", "abc\\"},
                      CasoSaltos{"\\n", "\n"}, CasoSaltos{"\\n\\n\\n", "\n\n\n"},
                      CasoSaltos{"\\\\\\n", "\\\\\n"}, CasoSaltos{"\\N\\t\\r", "\\N\\t\\r"},
                      CasoSaltos{"nn\\\\", "nn\\\\"}, CasoSaltos{"x\\nn", "x\nn"},
                      CasoSaltos{std::string("\\\0n", 3), std::string("\\\0n", 3)},
                      CasoSaltos{"A\xC3\xB1o\\n\xE2\x82\xAC", "A\xC3\xB1o\n\xE2\x82\xAC"}));

// The restart-from-the-start search, done literally, as a reference.
std::string ExpandeReiniciando(std::string texto) {
    // Searching again from index 0 after each replacement is quadratic but simple, which makes it
    // a reference for the expected result.
    for (std::size_t p; (p = texto.find("\\n")) != std::string::npos;)
        texto.replace(p, 2, "\n");
    return texto;
}

// There are 4^n texts of each length n from 0 to 7, so 1+4+16+…+16384 = 21845 texts are compared
// in all.
TEST(ExpandeSaltos, IgualQueBuscarDesdeElPrincipioCadaVez) {
    // Every text of up to 7 characters over the alphabet {\, n, x, LF}.
    const char alfabeto[] = {'\\', 'n', 'x', '\n'};
    for (int largo = 0; largo <= 7; ++largo) {
        int total = 1;
        for (int i = 0; i < largo; ++i)
            total *= 4;
        for (int k = 0; k < total; ++k) {
            std::string texto;
            // k is read as base-4 digits, lowest first, each picking a letter. For example, k=6 at
            // length 2 gives digits 2 then 1, which is "xn".
            for (int i = 0, r = k; i < largo; ++i, r /= 4)
                texto += alfabeto[r % 4];
            ASSERT_EQ(ExpandeSaltos(texto), ExpandeReiniciando(texto)) << texto;
        }
    }
}

// There is no explicit time limit. A restart after every match, as in ExpandeReiniciando, would
// rescan up to 400000 characters for each of the 200000 matches, which shows up as a slow test.
TEST(ExpandeSaltos, UnTextoLargoEnTiempoLineal) {
    std::string texto;
    for (int i = 0; i < 200000; ++i)
        texto += "\\n";
    const std::string r = ExpandeSaltos(texto);
    EXPECT_EQ(r, std::string(200000, '\n'));
}

} // namespace
