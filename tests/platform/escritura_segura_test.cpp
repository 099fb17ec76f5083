// Saving a whole file on real file systems: what a size limit, a killed save,
// a long name, another owner, group, ACL or hard link, a shared sticky folder,
// a file system out of inodes, a USB stick's FAT and a file system that
// refuses permissions do to the file and its folder.
#include "platform/EscrituraSegura.h"

#include "model/ArchivoProyecto.h"
#include "platform/Excepciones.h"
#include "support/DiscoFat.h"
#include "support/DiscoImagen.h"
#include "support/DiscoLleno.h"
#include "support/EspejoFuse.h"
#include "support/VigiaArchivos.h"
#include "texts/Textos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using plataforma::EscribeArchivoSeguro;

namespace {

QByteArray Lee(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("(no se pudo leer)");
    return f.readAll();
}

void Escribe(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    ASSERT_TRUE(f.flush());
    ASSERT_EQ(::fsync(f.handle()), 0);
}

// Every file of a folder, hidden ones too, in the order of their names.
std::vector<std::string> Archivos(const QString& carpeta) {
    std::vector<std::string> nombres;
    for (const QString& n : QDir(carpeta).entryList(
             QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        nombres.push_back(n.toStdString());
    return nombres;
}
using Nombres = std::vector<std::string>;

QByteArray Bytes(qsizetype n, char c) {
    QByteArray b(n, c);
    for (qsizetype i = 0; i < n; i += 97)
        b[i] = '\n';
    return b;
}

struct Usuario {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> grupos;
};
const Usuario kRoot{0, 0, {}};
const Usuario kNobody{65534, 65534, {}};

// Runs `orden` in a child process as `quien`. The child's exit status (0 when
// everything held), or minus the signal that killed it.
int EnHijo(const Usuario& quien, const std::function<int()>& orden) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(quien.grupos.size(), quien.grupos.data()) != 0 ||
            ::setresgid(quien.gid, quien.gid, quien.gid) != 0 ||
            ::setresuid(quien.uid, quien.uid, quien.uid) != 0)
            ::_exit(100);
        ::_exit(orden());
    }
    int estado = 0;
    if (pid < 0 || ::waitpid(pid, &estado, 0) != pid)
        return 101;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -WTERMSIG(estado);
}

// ---------------------------------------------------------------------------
// A file-size limit

struct CasoLimite {
    const char* nombre;
    bool enSuSitio;  // a second hard link makes the save write in place
    qsizetype viejo; // the old file's size
};

void PrintTo(const CasoLimite& c, std::ostream* os) {
    *os << c.nombre;
}

class LimiteDeTamano : public ::testing::TestWithParam<CasoLimite> {};

TEST_P(LimiteDeTamano, LaEscrituraFallaConSuRazonYElArchivoViejoQueda) {
    // The test programs start through the program's own application object,
    // as the program does. Under `ulimit -f 16` a save of 420 KB fails with
    // "File too large" instead of killing the program; the old bytes stay.
    // Written in place, a file already past the limit keeps its bytes past
    // it, which the write never reached: only what it changed goes back, and
    // the save merely failed, the file is not damaged.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString ruta = tmp.filePath(QStringLiteral("plan.fmc"));
    const QByteArray viejo = Bytes(GetParam().viejo, 'v');
    const QByteArray nuevo = Bytes(420000, 'n');
    Escribe(ruta, viejo);
    if (GetParam().enSuSitio) {
        ASSERT_EQ(::link(QFile::encodeName(ruta).constData(),
                         QFile::encodeName(tmp.filePath(QStringLiteral("copia.fmc"))).constData()),
                  0);
    }
    const Nombres antes = Archivos(tmp.path());
    const QString esperado = TextoIdioma(97) + ruta + QStringLiteral("\n(") +
                             QString::fromLocal8Bit(std::strerror(EFBIG)) + QStringLiteral(")");
    const int estado = EnHijo(kRoot, [&] {
        rlimit limite{};
        ::getrlimit(RLIMIT_FSIZE, &limite);
        limite.rlim_cur = 16 * 1024;
        if (::setrlimit(RLIMIT_FSIZE, &limite) != 0)
            return 10;
        try {
            archivo::GuardaArchivo(ruta, nuevo);
            return 11; // the save did not fail
        } catch (const EInOutError& e) {
            if (e.Message != esperado)
                return 12;
        }
        return Lee(ruta) == viejo ? 0 : 13;
    });
    EXPECT_EQ(estado, 0) << "(-" << SIGXFSZ << ": killed by SIGXFSZ; 11: saved; 12: another "
                         << "message; 13: the old bytes changed)";
    EXPECT_EQ(Lee(ruta), viejo);
    EXPECT_EQ(Archivos(tmp.path()), antes);
}

INSTANTIATE_TEST_SUITE_P(Guardado, LimiteDeTamano,
                         ::testing::Values(CasoLimite{"ArchivoTemporal", false, 10000},
                                           CasoLimite{"EnSuSitio", true, 10000},
                                           CasoLimite{"EnSuSitioMayorQueElLimite", true, 40000}),
                         [](const ::testing::TestParamInfo<CasoLimite>& i) {
                             return std::string(i.param.nombre);
                         });

// ---------------------------------------------------------------------------
// Killed saves

// A child that saves `a` and `b` into `ruta` in turn, `veces` times each
// (forever with 0); exit status 1 when a save fails.
pid_t GuardaSinParar(const QString& ruta, const QByteArray& a, const QByteArray& b, int veces) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int i = 0; veces == 0 || i < veces; ++i)
            if (EscribeArchivoSeguro(ruta, a) || EscribeArchivoSeguro(ruta, b))
                ::_exit(1);
        ::_exit(0);
    }
    return pid;
}

void Espera(pid_t pid) {
    int estado = 0;
    ::waitpid(pid, &estado, 0);
}

// Kills `rondas` saves at random moments; the file always holds one whole
// version.
void MataGuardados(const QString& ruta, const QByteArray& a, const QByteArray& b, int rondas) {
    for (int ronda = 0; ronda < rondas; ++ronda) {
        const pid_t pid = GuardaSinParar(ruta, a, b, 0);
        ASSERT_GT(pid, 0);
        ::usleep(2000 + QRandomGenerator::global()->bounded(20000));
        ::kill(pid, SIGKILL);
        Espera(pid);
        const QByteArray leido = Lee(ruta);
        ASSERT_TRUE(leido == a || leido == b) << "round " << ronda;
    }
}

TEST(GuardadoInterrumpido, UnGuardadoMatadoNoDejaNadaEnLaCarpeta) {
    DiscoLleno disco(96 * 1024);
    if (!disco.Montado())
        GTEST_SKIP() << disco.Motivo().toStdString();
    const QString ruta = QDir(disco.Carpeta()).filePath(QStringLiteral("plan.fmc"));
    const QByteArray a = Bytes(8 << 20, 'a'), b = Bytes((8 << 20) + 5, 'b');
    Escribe(ruta, a);
    MataGuardados(ruta, a, b, 30);
    EXPECT_EQ(Archivos(disco.Carpeta()), Nombres{"plan.fmc"});
}

// Whether another process holds `ruta` locked (flock).
bool Bloqueado(const QString& ruta) {
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bloqueado = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return bloqueado;
}

TEST(GuardadoInterrumpido, SinArchivosSinNombreElSiguienteGuardadoBorraLosRestos) {
    // Without unnamed files the new bytes go to a hidden temporary name.
    EspejoFuse disco;
    if (!disco.Montado())
        GTEST_SKIP() << disco.Motivo().toStdString();
    const QString ruta = QDir(disco.Carpeta()).filePath(QStringLiteral("plan.fmc"));
    const QByteArray a = Bytes(4 << 20, 'a'), b = Bytes((4 << 20) + 5, 'b');
    Escribe(ruta, a);
    MataGuardados(ruta, a, b, 15);
    // Whatever the killed saves left goes with the next save of the file;
    // another file's save leaves them alone.
    const QString otro = QDir(disco.Carpeta()).filePath(QStringLiteral("otro.fmc"));
    Nombres restos = Archivos(disco.Carpeta());
    ASSERT_FALSE(EscribeArchivoSeguro(otro, a));
    restos.push_back("otro.fmc");
    std::sort(restos.begin(), restos.end());
    EXPECT_EQ(Archivos(disco.Carpeta()), restos);
    ASSERT_TRUE(QFile::remove(otro));
    ASSERT_FALSE(EscribeArchivoSeguro(ruta, b));
    EXPECT_EQ(Archivos(disco.Carpeta()), Nombres{"plan.fmc"});
    EXPECT_EQ(Lee(ruta), b);

    // The temporary file of a save still going on (stopped here, its file
    // locked) is not a leftover: it stays, and that save then ends well.
    int vistos = 0;
    for (int ronda = 0; ronda < 40 && vistos < 3; ++ronda) {
        const pid_t pid = GuardaSinParar(ruta, a, b, 3);
        ASSERT_GT(pid, 0);
        ::usleep(1000 + QRandomGenerator::global()->bounded(8000));
        ::kill(pid, SIGSTOP);
        Nombres enCurso;
        for (const std::string& n : Archivos(disco.Carpeta()))
            if (n != "plan.fmc" &&
                Bloqueado(QDir(disco.Carpeta()).filePath(QString::fromStdString(n))))
                enCurso.push_back(n);
        if (!enCurso.empty()) {
            ++vistos;
            EXPECT_FALSE(EscribeArchivoSeguro(ruta, a));
            const Nombres despues = Archivos(disco.Carpeta());
            for (const std::string& n : enCurso)
                EXPECT_NE(std::find(despues.begin(), despues.end(), n), despues.end()) << n;
        }
        ::kill(pid, SIGCONT);
        int estado = 0;
        ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "round " << ronda;
        EXPECT_EQ(Archivos(disco.Carpeta()), Nombres{"plan.fmc"});
    }
    EXPECT_GT(vistos, 0) << "no save was stopped while it wrote";
}

// ---------------------------------------------------------------------------
// Long names

class NombreLargo : public ::testing::TestWithParam<bool> {};

TEST_P(NombreLargo, UnNombreDe250BytesSeGuarda) {
    // 123 two-byte letters and ".fmc": 250 bytes, 5 short of the limit.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString nombre = QString(123, QChar(0xF1)) + QStringLiteral(".fmc");
    ASSERT_EQ(QFile::encodeName(nombre).size(), 250);
    const QString ruta = tmp.filePath(nombre);
    const bool existe = GetParam();
    if (existe)
        Escribe(ruta, "viejo");
    const std::optional<plataforma::ErrorEscritura> error = EscribeArchivoSeguro(ruta, "nuevo");
    EXPECT_FALSE(error) << error->razon.toStdString();
    EXPECT_EQ(Lee(ruta), QByteArray("nuevo"));
    EXPECT_EQ(Archivos(tmp.path()), Nombres{nombre.toStdString()});
}

INSTANTIATE_TEST_SUITE_P(Guardado, NombreLargo, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "QueExiste" : "Nuevo");
                         });

// ---------------------------------------------------------------------------
// What the file keeps: owner, group, mode, ACL, attributes, links

// All that a save must keep of a file but its bytes.
struct Estado {
    uid_t uid;
    gid_t gid;
    mode_t modo;
    nlink_t enlaces;
    std::map<QByteArray, QByteArray> atributos;
    bool operator==(const Estado&) const = default;
};

void PrintTo(const Estado& e, std::ostream* os) {
    *os << e.uid << ":" << e.gid << " mode " << std::oct << e.modo << std::dec << ", " << e.enlaces
        << " links, attributes:";
    for (const auto& [nombre, valor] : e.atributos)
        *os << " " << nombre.toStdString() << "=" << valor.toHex().toStdString();
}

Estado EstadoDe(const QString& ruta) {
    const QByteArray r = QFile::encodeName(ruta);
    struct stat st {};
    Estado e{};
    if (::stat(r.constData(), &st) != 0)
        return e;
    e = {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_nlink, {}};
    char nombres[4096];
    const ssize_t n = ::listxattr(r.constData(), nombres, sizeof nombres);
    for (const QByteArray& nombre : QByteArray(nombres, n > 0 ? n : 0).split('\0')) {
        if (nombre.isEmpty())
            continue;
        char valor[4096];
        const ssize_t m = ::getxattr(r.constData(), nombre.constData(), valor, sizeof valor);
        e.atributos[nombre] = QByteArray(valor, m > 0 ? m : 0);
    }
    return e;
}

// Runs a tool; "" or why it could not.
QString Herramienta(const QString& programa, const QStringList& argumentos) {
    if (QStandardPaths::findExecutable(programa).isEmpty())
        return programa + QStringLiteral(" is not installed");
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return programa + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString();
}

QString Cambia(int resultado, const char* que) {
    return resultado == 0 ? QString()
                          : QString::fromLatin1(que) + QStringLiteral(": ") +
                                QString::fromLocal8Bit(std::strerror(errno));
}

struct CasoConserva {
    const char* nombre;
    // Prepares the folder and the file (the old bytes are in it); "" or why
    // the case cannot be made here.
    std::function<QString(const QByteArray& carpeta, const QByteArray& ruta)> prepara;
    Usuario quien;
    const char* opcionesDisco = "";
};

void PrintTo(const CasoConserva& c, std::ostream* os) {
    *os << c.nombre;
}

class Conserva : public ::testing::TestWithParam<CasoConserva> {};

TEST_P(Conserva, ElArchivoGuardadoSoloCambiaSusBytes) {
    const CasoConserva& c = GetParam();
    DiscoLleno disco(4096, c.opcionesDisco);
    if (!disco.Montado())
        GTEST_SKIP() << disco.Motivo().toStdString();
    const QString carpeta = QDir(disco.Carpeta()).filePath(QStringLiteral("compartida"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("plan.fmc"));
    const QByteArray viejo = Bytes(20000, 'v'), nuevo = Bytes(30000, 'n');
    Escribe(ruta, viejo);
    if (const QString motivo = c.prepara(QFile::encodeName(carpeta), QFile::encodeName(ruta));
        !motivo.isEmpty())
        GTEST_SKIP() << motivo.toStdString();
    const Estado antes = EstadoDe(ruta);
    const Nombres archivos = Archivos(carpeta);

    const int estado = EnHijo(c.quien, [&] {
        const std::optional<plataforma::ErrorEscritura> error = EscribeArchivoSeguro(ruta, nuevo);
        if (error)
            std::fprintf(stderr, "save failed: %s\n", error->razon.toLocal8Bit().constData());
        return error ? 1 : 0;
    });
    EXPECT_EQ(estado, 0);
    EXPECT_EQ(Lee(ruta), nuevo);
    EXPECT_EQ(EstadoDe(ruta), antes);
    EXPECT_EQ(Archivos(carpeta), archivos);
    // Every other name of the file has the new bytes too.
    for (const std::string& otro : archivos)
        if (antes.enlaces > 1 && otro.starts_with("enlace")) {
            EXPECT_EQ(Lee(QDir(carpeta).filePath(QString::fromStdString(otro))), nuevo) << otro;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Guardado, Conserva,
    ::testing::Values(
        CasoConserva{"OtroDuenoGuardadoPorRoot",
                     [](const QByteArray&, const QByteArray& r) {
                         return Cambia(::chown(r.constData(), 65534, 65534) ||
                                           ::chmod(r.constData(), 0640),
                                       "chown");
                     },
                     kRoot},
        CasoConserva{"GrupoCompartidoGuardadoPorOtroMiembro",
                     // The folder and the file belong to group 3000, the file
                     // to user 2001; user 2002 of the group saves it.
                     [](const QByteArray& d, const QByteArray& r) {
                         return Cambia(
                             ::chown(d.constData(), 0, 3000) || ::chmod(d.constData(), 0770) ||
                                 ::chown(r.constData(), 2001, 3000) || ::chmod(r.constData(), 0660),
                             "chown");
                     },
                     Usuario{2002, 2002, {3000}}},
        CasoConserva{"AclConUsuarioNombrado",
                     [](const QByteArray&, const QByteArray& r) {
                         return Herramienta(QStringLiteral("setfacl"),
                                            {QStringLiteral("-m"),
                                             QStringLiteral("u:nobody:rw-,g::---,m::rw-"),
                                             QString::fromLocal8Bit(r)});
                     },
                     kRoot},
        CasoConserva{"AtributoDeUsuario",
                     [](const QByteArray&, const QByteArray& r) {
                         return Cambia(::setxattr(r.constData(), "user.origen", "escaner", 7, 0),
                                       "setxattr");
                     },
                     kRoot},
        CasoConserva{"DosEnlaces",
                     [](const QByteArray& d, const QByteArray& r) {
                         return Cambia(::link(r.constData(), (d + "/enlace.fmc").constData()),
                                       "link");
                     },
                     kRoot},
        CasoConserva{"CarpetaConStickyBitYArchivoDeOtro",
                     // A shared folder: root's file, writable by all, saved by
                     // another user, whom the folder lets make files but not
                     // replace root's.
                     [](const QByteArray& d, const QByteArray& r) {
                         return Cambia(::chmod(d.constData(), 01777) ||
                                           ::chmod(r.constData(), 0666),
                                       "chmod");
                     },
                     kNobody},
        CasoConserva{"SinInodos",
                     // No new file can be made, the file can be written.
                     [](const QByteArray& d, const QByteArray&) {
                         for (int i = 0; i < 100; ++i) {
                             const int fd = ::open((d + "/i" + QByteArray::number(i)).constData(),
                                                   O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                             if (fd < 0)
                                 return errno == ENOSPC ? QString() : Cambia(-1, "creating files");
                             ::close(fd);
                         }
                         return QStringLiteral("the file system did not run out of inodes");
                     },
                     kRoot, "nr_inodes=16"}),
    [](const ::testing::TestParamInfo<CasoConserva>& i) { return std::string(i.param.nombre); });

TEST(Guardado, UnaEscrituraEnSuSitioQueNoPuedeDevolverLosBytesViejosLoDice) {
    // A file of two names, written in place, in a shared folder (FUSE, which
    // reserves no space) of a copy-on-write disk (btrfs) that fails every
    // new write: neither the new bytes nor the old ones can go back on the
    // disk. The error says that the file may be damaged, not that the save
    // merely failed.
    DiscoImagen disco(QStringLiteral("btrfs"), 128, 24);
    if (!disco.Montado())
        GTEST_SKIP() << disco.Motivo().toStdString();
    EspejoFuse compartida(disco.Carpeta());
    if (!compartida.Montado())
        GTEST_SKIP() << compartida.Motivo().toStdString();
    const QString ruta = QDir(compartida.Carpeta()).filePath(QStringLiteral("plan.fmc"));
    Escribe(ruta, Bytes(20000, 'v'));
    ASSERT_EQ(::link(QFile::encodeName(ruta).constData(),
                     QFile::encodeName(ruta + QStringLiteral(".enlace")).constData()),
              0);
    ASSERT_TRUE(disco.LlenaLoDeDebajo());
    try {
        archivo::GuardaArchivo(ruta, Bytes(300000, 'n'));
        ADD_FAILURE() << "the save did not fail";
    } catch (const EInOutError& e) {
        EXPECT_FALSE(TextoIdioma(196).isEmpty());
        EXPECT_TRUE(e.Message.startsWith(TextoIdioma(196).arg(ruta) + QStringLiteral("\n(")))
            << e.Message.toStdString();
        EXPECT_TRUE(e.Message.endsWith(QStringLiteral(")"))) << e.Message.toStdString();
    }
}

TEST(Guardado, ElArchivoViejoNoSeAbreParaEscribir) {
    // Sync tools and file servers take a file closed after writing for a
    // changed one: a save that replaces the file never opens the old one for
    // writing, to see whether it may be written or otherwise.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString ruta = tmp.filePath(QStringLiteral("plan.fmc"));
    Escribe(ruta, "viejo");
    VigiaArchivos vigia(ruta, IN_CLOSE_WRITE | IN_MODIFY);
    ASSERT_TRUE(vigia.Vigilando());
    EXPECT_FALSE(EscribeArchivoSeguro(ruta, "nuevo"));
    EXPECT_EQ(Lee(ruta), QByteArray("nuevo"));
    for (const VigiaArchivos::Suceso& s : vigia.Sucesos())
        EXPECT_EQ(s.mascara & (IN_CLOSE_WRITE | IN_MODIFY), 0u) << std::hex << s.mascara;
}

// ---------------------------------------------------------------------------
// Permissions that the file system will not change

struct CasoFat {
    const char* nombre;
    qsizetype viejo, nuevo;
};

void PrintTo(const CasoFat& c, std::ostream* os) {
    *os << c.nombre;
}

class MemoriaFat : public ::testing::TestWithParam<CasoFat> {};

TEST_P(MemoriaFat, ElProyectoSeGuardaEnteroEnLaMemoria) {
    // A USB stick's FAT through FUSE shows every file with the same owner and
    // permissions and changes neither ("Function not implemented"): the new
    // file has the old one's already, and the save replaces the file.
    if (DiscoFat::SinFuse())
        GTEST_SKIP() << "no FUSE here (/dev/fuse is missing)";
    DiscoFat disco;
    ASSERT_TRUE(disco.Montado()) << disco.Motivo().toStdString();
    const QString ruta = QDir(disco.Carpeta()).filePath(QStringLiteral("plan.fmc"));
    const QByteArray viejo = Bytes(GetParam().viejo, 'v'), nuevo = Bytes(GetParam().nuevo, 'n');
    Escribe(ruta, viejo);
    try {
        archivo::GuardaArchivo(ruta, nuevo);
    } catch (const EInOutError& e) {
        ADD_FAILURE() << e.Message.toStdString();
    }
    EXPECT_TRUE(Lee(ruta) == nuevo) << Lee(ruta).size() << " bytes";
    EXPECT_EQ(Archivos(disco.Carpeta()), Nombres{"plan.fmc"});
    // On the image itself, whole, and the file system sound.
    const QString fallo = disco.Remonta();
    ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    EXPECT_TRUE(Lee(ruta) == nuevo) << Lee(ruta).size() << " bytes";
    EXPECT_EQ(Archivos(disco.Carpeta()), Nombres{"plan.fmc"});
}

INSTANTIATE_TEST_SUITE_P(Guardado, MemoriaFat,
                         ::testing::Values(CasoFat{"MasLargo", 20000, 300000},
                                           CasoFat{"MasCorto", 300000, 20000}),
                         [](const ::testing::TestParamInfo<CasoFat>& i) {
                             return std::string(i.param.nombre);
                         });

TEST(Guardado, UnArchivoCuyosPermisosElSistemaRehusaSeEscribeEnSuSitio) {
    // A folder through FUSE that refuses every chmod ("Operation not
    // permitted"), and a file with permissions that no new file gets (no new
    // file has execute bits): the file is written in place and keeps them.
    QTemporaryDir origen;
    ASSERT_TRUE(origen.isValid());
    EspejoFuse espejo(origen.path(), {QStringLiteral("--chmod-deny")});
    if (!espejo.Montado())
        GTEST_SKIP() << espejo.Motivo().toStdString();
    const QString ruta = QDir(espejo.Carpeta()).filePath(QStringLiteral("plan.fmc"));
    const QByteArray debajo = QFile::encodeName(origen.filePath(QStringLiteral("plan.fmc")));
    const QByteArray nuevo = Bytes(30000, 'n');
    Escribe(ruta, Bytes(20000, 'v'));
    ASSERT_EQ(::chmod(debajo.constData(), 0751), 0);
    ASSERT_NE(::chmod(QFile::encodeName(ruta).constData(), 0640), 0);
    struct stat antes {};
    ASSERT_EQ(::stat(debajo.constData(), &antes), 0);
    try {
        archivo::GuardaArchivo(ruta, nuevo);
    } catch (const EInOutError& e) {
        ADD_FAILURE() << e.Message.toStdString();
    }
    EXPECT_TRUE(Lee(ruta) == nuevo) << Lee(ruta).size() << " bytes";
    struct stat despues {};
    ASSERT_EQ(::stat(debajo.constData(), &despues), 0);
    EXPECT_EQ(despues.st_ino, antes.st_ino) << "the file was replaced";
    EXPECT_EQ(despues.st_mode & 07777, 0751u) << std::oct << despues.st_mode;
    EXPECT_EQ(Archivos(espejo.Carpeta()), Nombres{"plan.fmc"});
}

} // namespace
