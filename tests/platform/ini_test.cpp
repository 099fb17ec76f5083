// Settings files of the Windows kind, read and written key by key.
#include "platform/ArchivoIni.h"
#include "support/DiscoLleno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plataforma;

namespace {

struct CasoEntero {
    const char* texto;
    std::optional<std::int32_t> valor;
};

// Gtest prints each case as its quoted text, so a failing row shows exactly which input was
// parsed.
void PrintTo(const CasoEntero& c, std::ostream* os) {
    *os << '"' << c.texto << '"';
}

class EnteroIniTabla : public ::testing::TestWithParam<CasoEntero> {};

// The parsed value must match the row exactly; std::nullopt means EnteroIni rejects the text
// rather than returning some number.
TEST_P(EnteroIniTabla, NumeroEnteroOHexadecimal) {
    EXPECT_EQ(EnteroIni(QString::fromLatin1(GetParam().texto)), GetParam().valor);
}

// Blanks around the number, a leading sign and leading zeros are accepted ("007" is 7, read as
// decimal). A hex value takes all 32 bits, so "0xFFFFFFFF" is -1. "0x100000000" needs 33 bits and
// is rejected. In decimal, "2147483648" is one past INT32_MAX and is also rejected. Tests are
// named by index because gtest allows only letters, digits and underscores in names, and texts
// such as "-" or "$10" have none to offer.
INSTANTIATE_TEST_SUITE_P(
    Valores, EnteroIniTabla,
    ::testing::Values(CasoEntero{"0", 0}, CasoEntero{"2", 2}, CasoEntero{"-120", -120},
                      CasoEntero{"+7", 7}, CasoEntero{" 42 ", 42}, CasoEntero{"007", 7},
                      CasoEntero{"2147483647", 2147483647}, CasoEntero{"-2147483648", INT32_MIN},
                      CasoEntero{"0x1F", 31}, CasoEntero{"0X1f", 31}, CasoEntero{"0xFFFFFFFF", -1},
                      CasoEntero{"2147483648", std::nullopt},
                      CasoEntero{"0x100000000", std::nullopt}, CasoEntero{"x1", std::nullopt},
                      CasoEntero{"0x", std::nullopt}, CasoEntero{"0xG", std::nullopt},
                      CasoEntero{"1.5", std::nullopt}, CasoEntero{"12abc", std::nullopt},
                      CasoEntero{"", std::nullopt}, CasoEntero{"-", std::nullopt},
                      CasoEntero{"$10", std::nullopt}),
    [](const ::testing::TestParamInfo<CasoEntero>& i) { return std::to_string(i.index); });

// Each test gets its own temporary folder, and Ruta is pref.ini inside it, so no test sees
// another's file.
class Ini : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(carpeta.isValid()); }
    QString Ruta() const { return QDir(carpeta.path()).filePath(QStringLiteral("pref.ini")); }
    // The bytes are written unchanged, so a test sets byte-order marks and line ends exactly. The
    // file closes when f leaves scope.
    void Escribe(const QByteArray& contenido) {
        QFile f(Ruta());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }
    // A missing file reads as "(missing)" rather than as empty, so it can never match an expected
    // empty content.
    QByteArray Lee() {
        QFile f(Ruta());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    QTemporaryDir carpeta;
};

// Top is 12, not 999 or 56. The [Otra] section's Top must not leak into Pref. The header matches
// despite case and blanks inside the brackets, and the first of two equal keys wins.
TEST_F(Ini, LeeUnArchivoDeOtroPrograma) {
    // A byte-order mark, CR LF, blanks everywhere, names in another case,
    // a value in quotes, a second key of the same name and another section.
    Escribe("\xEF\xBB\xBF; comment\r\n[Otra]\r\nTop=999\r\n  [ pref ]  \r\n  TOP  =  12  \r\n"
            "left=\"34\"\r\ntop=56\r\nRaro=0x10\r\nVacio=\r\n");
    const ArchivoIni ini(Ruta());
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("Top"), -1), 12);
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("Left"), -1), 34);
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("Raro"), -1), 16);
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("Vacio"), -1), -1);
    EXPECT_EQ(ini.LeeTexto(QStringLiteral("Pref"), QStringLiteral("Vacio")), QString());
    EXPECT_EQ(ini.LeeTexto(QStringLiteral("Pref"), QStringLiteral("Width")), std::nullopt);
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Otra"), QStringLiteral("Top"), -1), 999);
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Nada"), QStringLiteral("Top"), -1), -1);
}

// Any nonzero number is true. For "si", and for the absent E, the default comes back whichever it
// is.
TEST_F(Ini, BooleanoEsCualquierNumeroDistintoDeCero) {
    Escribe("[Pref]\nA=1\nB=0\nC=-3\nD=si\n");
    const ArchivoIni ini(Ruta());
    const QString p = QStringLiteral("Pref");
    EXPECT_TRUE(ini.LeeBooleano(p, QStringLiteral("A"), false));
    EXPECT_FALSE(ini.LeeBooleano(p, QStringLiteral("B"), true));
    EXPECT_TRUE(ini.LeeBooleano(p, QStringLiteral("C"), false));
    EXPECT_TRUE(ini.LeeBooleano(p, QStringLiteral("D"), true)); // not a number: the default
    EXPECT_FALSE(ini.LeeBooleano(p, QStringLiteral("D"), false));
    EXPECT_TRUE(ini.LeeBooleano(p, QStringLiteral("E"), true));
}

// With no file, the first write creates it with the section header and plain "\n" line ends. The
// second write lands in the same section, after lang.
TEST_F(Ini, SinArchivoTodoEsElPredeterminadoYLaEscrituraLoCrea) {
    ArchivoIni ini(Ruta());
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), 5), 5);
    ASSERT_TRUE(ini.EscribeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), 2));
    ASSERT_TRUE(ini.EscribeEntero(QStringLiteral("Pref"), QStringLiteral("Top"), -8));
    EXPECT_EQ(Lee(), QByteArray("[Pref]\nlang=2\nTop=-8\n"));
}

// The file bytes before the write, the key and value written into section Pref, and the exact
// bytes expected afterwards.
struct CasoEscritura {
    const char* nombre;
    const char* antes;
    const char* clave;
    const char* valor;
    const char* despues;
};

void PrintTo(const CasoEscritura& c, std::ostream* os) {
    *os << c.nombre;
}

class EscrituraIni : public Ini, public ::testing::WithParamInterface<CasoEscritura> {};

// The value must read back twice: from the same object, showing its memory was updated, and from a
// fresh object parsing the file, showing the bytes on disk hold it.
TEST_P(EscrituraIni, CambiaSoloSuClave) {
    const CasoEscritura& c = GetParam();
    Escribe(QByteArray(c.antes));
    ArchivoIni ini(Ruta());
    ASSERT_TRUE(ini.EscribeTexto(QStringLiteral("Pref"), QString::fromLatin1(c.clave),
                                 QString::fromLatin1(c.valor)));
    EXPECT_EQ(Lee(), QByteArray(c.despues));
    // What was written reads back, from the object and from the file.
    EXPECT_EQ(ini.LeeTexto(QStringLiteral("Pref"), QString::fromLatin1(c.clave)),
              QString::fromLatin1(c.valor));
    EXPECT_EQ(ArchivoIni(Ruta()).LeeTexto(QStringLiteral("Pref"), QString::fromLatin1(c.clave)),
              QString::fromLatin1(c.valor));
}

// A replaced line is rewritten as key=value, dropping its blanks and trailing comment (" top = 1 ;
// old" becomes "Top=7"). Other bytes stay, such as the \xE9 in another section. A new key goes
// after its section's last key, before the blank line. Only the first of two equal keys changes.
// Line ends follow the file: CR LF, lone CR, or none on a last line that had none. With
// "[Pref]\nTop=1\r" the new line ends in "\n", like the first line. Keys are trimmed, and values
// with edge blanks or quotes are wrapped in double quotes so they read back whole.
INSTANTIATE_TEST_SUITE_P(
    Escrituras, EscrituraIni,
    ::testing::Values(
        CasoEscritura{"ReemplazaLaLineaEnSuSitio", "[Pref]\nTop=1\nLeft=2\n", "Top", "50",
                      "[Pref]\nTop=50\nLeft=2\n"},
        CasoEscritura{"ConservaComentariosOtrasSeccionesYBytes",
                      "; mine\n[Otra]\nTop=1\nN=\xE9t\xE9\n\n[Pref]\n  top = 1 ; old\nlang=2\n",
                      "Top", "7", "; mine\n[Otra]\nTop=1\nN=\xE9t\xE9\n\n[Pref]\nTop=7\nlang=2\n"},
        CasoEscritura{"AnadeLaClaveAlFinalDeSuSeccion", "[Pref]\nTop=1\n\n[Otra]\nx=1\n", "Width",
                      "900", "[Pref]\nTop=1\nWidth=900\n\n[Otra]\nx=1\n"},
        CasoEscritura{"AnadeLaSeccionAlFinal", "[Otra]\nx=1", "lang", "1",
                      "[Otra]\nx=1\n[Pref]\nlang=1\n"},
        CasoEscritura{"SigueLosCrLf", "\xEF\xBB\xBF[Pref]\r\nTop=1\r\n", "InitMax", "0",
                      "\xEF\xBB\xBF[Pref]\r\nTop=1\r\nInitMax=0\r\n"},
        CasoEscritura{"UltimaLineaSinSalto", "[Pref]\nTop=1", "Left", "3", "[Pref]\nTop=1\nLeft=3"},
        CasoEscritura{"PrimeraDeDosClavesIguales", "[Pref]\nlang=1\nlang=2\n", "lang", "0",
                      "[Pref]\nlang=0\nlang=2\n"},
        CasoEscritura{"SoloCr", "[Pref]\rTop=1\r", "lang", "2", "[Pref]\rTop=1\rlang=2\r"},
        CasoEscritura{"SoloCrReemplaza", "[Pref]\rlang=1\rTop=1\r", "lang", "2",
                      "[Pref]\rlang=2\rTop=1\r"},
        CasoEscritura{"SoloCrSeccionNueva", "[Otra]\rx=1\r", "lang", "2",
                      "[Otra]\rx=1\r[Pref]\rlang=2\r"},
        CasoEscritura{"UltimaLineaConCrSuelto", "[Pref]\nTop=1\r", "lang", "2",
                      "[Pref]\nTop=1\rlang=2\n"},
        CasoEscritura{"ClaveConBlancos", "[Pref]\nTop=1\n", " lang ", "2",
                      "[Pref]\nTop=1\nlang=2\n"},
        CasoEscritura{"ClaveConBlancosReemplaza", "[Pref]\nlang=1\n", "\tlang  ", "0",
                      "[Pref]\nlang=0\n"},
        CasoEscritura{"ValorConBlancos", "[Pref]\n", "Nombre", " a b ",
                      "[Pref]\nNombre=\" a b \"\n"},
        CasoEscritura{"ValorEntreComillas", "[Pref]\n", "Nombre", "'x'",
                      "[Pref]\nNombre=\"'x'\"\n"}),
    [](const ::testing::TestParamInfo<CasoEscritura>& i) { return std::string(i.param.nombre); });

// Each input mixes or omits line ends. Three writes, one of them a new key given with blanks and
// one replacing Top, must leave all four keys readable. The initializer list holds a copy of ini
// and an object freshly read from the file.
TEST_F(Ini, CadaClaveSigueLegibleTrasEscribir) {
    // Line ends of every kind: the keys that were there and the ones written
    // all read back, from the object and from the file.
    for (const char* antes : {"[Pref]\rTop=1\rLeft=5\r", "[Pref]\rTop=1\rLeft=5",
                              "[Pref]\nTop=1\nLeft=5\r", "[Pref]\r\nTop=1\rLeft=5\n"}) {
        SCOPED_TRACE(antes);
        Escribe(QByteArray(antes));
        ArchivoIni ini(Ruta());
        ASSERT_TRUE(ini.EscribeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), 2));
        ASSERT_TRUE(ini.EscribeEntero(QStringLiteral("Pref"), QStringLiteral(" Width "), 800));
        ASSERT_TRUE(ini.EscribeEntero(QStringLiteral("Pref"), QStringLiteral("Top"), 7));
        for (const ArchivoIni& leido : {ini, ArchivoIni(Ruta())}) {
            EXPECT_EQ(leido.LeeEntero(QStringLiteral("Pref"), QStringLiteral("Top"), -1), 7);
            EXPECT_EQ(leido.LeeEntero(QStringLiteral("Pref"), QStringLiteral("Left"), -1), 5);
            EXPECT_EQ(leido.LeeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), -1), 2);
            EXPECT_EQ(leido.LeeEntero(QStringLiteral("Pref"), QStringLiteral("Width"), -1), 800);
        }
    }
}

// Each refused write would break a line. A newline in the value would add a Top=9 key, "a=b" could
// not be split back, "  " is empty once trimmed, and "]" would end the header early. None of them
// touches the file.
TEST_F(Ini, LoQueNingunaLineaPuedeGuardarNoSeEscribe) {
    Escribe("[Pref]\nTop=1\n");
    ArchivoIni ini(Ruta());
    const QString p = QStringLiteral("Pref");
    EXPECT_FALSE(ini.EscribeTexto(p, QStringLiteral("lang"), QStringLiteral("1\nTop=9")));
    EXPECT_FALSE(ini.EscribeTexto(p, QStringLiteral("a=b"), QStringLiteral("1")));
    EXPECT_FALSE(ini.EscribeTexto(p, QStringLiteral("  "), QStringLiteral("1")));
    EXPECT_FALSE(ini.EscribeTexto(QStringLiteral("A]B"), QStringLiteral("x"), QStringLiteral("1")));
    EXPECT_EQ(Lee(), QByteArray("[Pref]\nTop=1\n"));
}

// Once the disk is full, the write fails and the old bytes stay. The object does not keep the
// failed key either, so lang reads -1. The file count, hidden files included, checks that nothing
// extra was left in the folder.
TEST_F(Ini, UnDiscoLlenoDejaElArchivoComoEstaba) {
    DiscoLleno disco(64);
    if (!disco.Montado())
        GTEST_SKIP() << disco.Motivo().toStdString();
    const QString ruta = QDir(disco.Carpeta()).filePath(QStringLiteral("pref.ini"));
    const QByteArray viejo("[Pref]\nTop=10\nLeft=20\n");
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(viejo), viejo.size());
    }
    ArchivoIni ini(ruta);
    ASSERT_TRUE(disco.Llena());
    EXPECT_FALSE(ini.EscribeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), 2));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), viejo);
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), -1), -1);
    EXPECT_EQ(QDir(disco.Carpeta()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The failed key is not kept in memory, so the default 0 comes back.
TEST_F(Ini, UnArchivoQueNoSePuedeEscribirQuedaComoEstaba) {
    // The folder does not exist: nothing can be written, nothing is made.
    const QString ruta = QDir(carpeta.path()).filePath(QStringLiteral("falta/pref.ini"));
    ArchivoIni ini(ruta);
    EXPECT_FALSE(ini.EscribeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), 1));
    EXPECT_FALSE(QFile::exists(ruta));
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), 0), 0);
    // A folder where the file should be.
    ASSERT_TRUE(QDir(carpeta.path()).mkdir(QStringLiteral("pref.ini")));
    ArchivoIni carpetaEnSuLugar(Ruta());
    EXPECT_FALSE(carpetaEnSuLugar.EscribeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), 1));
    EXPECT_TRUE(QFileInfo(Ruta()).isDir());
}

// Reading follows the symbolic link. Writing changes the target's bytes while the path stays a
// link rather than becoming a plain file.
TEST_F(Ini, UnEnlaceSeSigueYSeConserva) {
    const QString destino = QDir(carpeta.path()).filePath(QStringLiteral("real.ini"));
    {
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Pref]\nlang=2\n");
    }
    ASSERT_TRUE(QFile::link(destino, Ruta()));
    ArchivoIni ini(Ruta());
    EXPECT_EQ(ini.LeeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), 0), 2);
    ASSERT_TRUE(ini.EscribeEntero(QStringLiteral("Pref"), QStringLiteral("lang"), 1));
    EXPECT_TRUE(QFileInfo(Ruta()).isSymLink());
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Pref]\nlang=1\n"));
}

} // namespace
