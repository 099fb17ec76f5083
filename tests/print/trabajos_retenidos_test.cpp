// A program that dies while its CUPS job is held leaves no job held once the
// program starts again; the held job of an instance still running is left
// alone. The dying program is trabajo_hijo, printing on a scheduler of the
// test's own; the records go into a state folder of the test's own. The
// program's own end (a signal, its window closed) is seen on impresion_hija:
// it ends in time, whatever the print system does.
#include "ProgramadorPropio.h"
#include "ProxyCups.h"
#include "RegistroRetenido.h"
#include "app/Aplicacion.h"
#include "platform/TareasFondo.h"
#include "print/RetenidosCups.h"
#include "support/Sanitizadores.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace {

class TrabajosRetenidos : public PruebaVentana {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpetaEstado.isValid());
        previo = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", carpetaEstado.path().toUtf8());
        PruebaVentana::SetUp();
        programador = std::make_unique<ProgramadorPropio>();
        if (!programador->Error().isEmpty())
            GTEST_SKIP() << "no scheduler of the test's own: "
                         << programador->Error().toStdString();
        ASSERT_TRUE(programador->CreaCola(cola)) << programador->Registro().toStdString();
    }
    void TearDown() override {
        if (hijo.state() != QProcess::NotRunning) {
            hijo.kill();
            hijo.waitForFinished(5000);
        }
        PruebaVentana::TearDown();
        proxy.reset();
        programador.reset();
        qputenv("XDG_STATE_HOME", previo);
    }

    // Starts the printing program on the scheduler at `servidor`, as the
    // machine `maquina` when given: the number of its job once it is open, 0
    // when it does not open one within `esperaMs`.
    int Arranca(const QString& servidor, int paginas, int pausaMs, int esperaMs = 20000,
                const QByteArray& maquina = QByteArray()) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        if (!maquina.isEmpty())
            entorno.insert(QStringLiteral("FOLIMATIC_MAQUINA"), QString::fromUtf8(maquina));
        hijo.setProcessEnvironment(entorno);
        hijo.setProgram(QStringLiteral(FOLIMATIC_BIN_DIR "/trabajo_hijo"));
        hijo.setArguments({servidor, cola, QString::number(paginas), QString::number(pausaMs)});
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        hijo.start();
        QElapsedTimer t;
        t.start();
        QByteArray salida;
        while (t.elapsed() < esperaMs && hijo.state() != QProcess::NotRunning) {
            hijo.waitForReadyRead(100);
            salida += hijo.readAllStandardOutput();
            if (salida.startsWith("trabajo ") && salida.contains('\n'))
                return salida.mid(8, salida.indexOf('\n') - 8).toInt();
        }
        return 0;
    }
    void Mata() {
        ::kill(static_cast<pid_t>(hijo.processId()), SIGKILL);
        hijo.waitForFinished(10000);
    }
    QStringList Registros() const {
        return QDir(carpetaEstado.path() + QStringLiteral("/folimatic"))
            .entryList({QStringLiteral("trabajo-*")}, QDir::Files);
    }
    // Starts the program's window (impresion_hija) with `argumentos`, off
    // screen, its preferences in `config` and its records in the test's
    // state folder.
    void ArrancaVentana(QProcess& hija, const QTemporaryDir& config,
                        const QStringList& argumentos) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        entorno.insert(QStringLiteral("XDG_STATE_HOME"), carpetaEstado.path());
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        hija.setProcessEnvironment(entorno);
        hija.start(QStringLiteral(FOLIMATIC_BIN_DIR "/impresion_hija"), argumentos);
    }
    // Reads what the window says until a line starting with `linea` comes,
    // for at most `ms` milliseconds; what follows `linea` on that line, or
    // nothing when it does not come.
    static std::optional<QByteArray> EsperaLinea(QProcess& hija, QByteArray& salida,
                                                 const QByteArray& linea, int ms) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            salida += hija.readAllStandardOutput();
            qsizetype i = salida.startsWith(linea) ? 0 : salida.indexOf('\n' + linea);
            if (i > 0)
                ++i;
            if (i >= 0) {
                const qsizetype fin = salida.indexOf('\n', i);
                if (fin > 0)
                    return salida.mid(i + linea.size(), fin - i - linea.size());
            }
            if (t.elapsed() >= ms || hija.state() == QProcess::NotRunning)
                return std::nullopt;
            hija.waitForReadyRead(100);
        }
    }
    // The job's state once it is no longer held, or after `ms` milliseconds.
    int EsperaSinRetener(int numero, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        int estado = EstadoDe(cola, numero);
        while (estado == IPP_JSTATE_HELD && t.elapsed() < ms) {
            Espera(100);
            estado = EstadoDe(cola, numero);
        }
        return estado;
    }

    const QString cola = QStringLiteral("folimatic-retenidos");
    QTemporaryDir carpetaEstado;
    QByteArray previo;
    std::unique_ptr<ProgramadorPropio> programador;
    std::unique_ptr<ProxyCups> proxy;
    QProcess hijo;
};

TEST_F(TrabajosRetenidos, UnProgramaMuertoConSuTrabajoRetenidoNoLoDejaAlArrancarDeNuevo) {
    struct Caso {
        const char* cuando;
        bool documentoEntero; // killed between finishing the document and releasing it
    };
    const Caso casos[] = {{"mid-run", false}, {"with the document whole", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cuando);
        QString servidor = programador->Socket();
        if (c.documentoEntero) {
            // The release never gets an answer: the program is killed while it waits.
            proxy = std::make_unique<ProxyCups>(
                programador->Socket(), carpetaEstado.path() + QStringLiteral("/proxy.sock"));
            ASSERT_TRUE(proxy->Activo());
            proxy->Retiene(IPP_OP_RELEASE_JOB);
            servidor = proxy->Socket();
        }
        const int numero =
            Arranca(servidor, c.documentoEntero ? 5 : 100000, c.documentoEntero ? 0 : 20);
        ASSERT_GT(numero, 0);
        QElapsedTimer t;
        t.start();
        if (c.documentoEntero) {
            while (proxy->Vistas(IPP_OP_RELEASE_JOB) == 0 && t.elapsed() < 20000)
                Espera(20);
            ASSERT_EQ(proxy->Vistas(IPP_OP_RELEASE_JOB), 1);
        } else {
            while (programador->MayorEnCola() == 0 && t.elapsed() < 20000)
                Espera(20);
            Espera(500);
        }
        Mata();
        ASSERT_EQ(EstadoDe(cola, numero), IPP_JSTATE_HELD) << "the program died with its job held";

        // The program starts again: the job goes, without the window waiting.
        QElapsedTimer arranque;
        arranque.start();
        NuevaVentana();
        EXPECT_LT(arranque.elapsed(), 2000);
        EXPECT_EQ(EsperaSinRetener(numero), IPP_JSTATE_CANCELED);
        EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
        proxy.reset();
    }
}

TEST_F(TrabajosRetenidos, ElTrabajoDeOtraInstanciaEnMarchaQuedaSalvoQueSuNumeroSeaReusado) {
    const int numero = Arranca(programador->Socket(), 100000, 50);
    ASSERT_GT(numero, 0);
    ASSERT_EQ(Registros().size(), 1);
    // The other instance is alive: its job and its record stay.
    EXPECT_EQ(retenidos::RetiraHuerfanos(), 0);
    EXPECT_EQ(EstadoDe(cola, numero), IPP_JSTATE_HELD);
    ASSERT_EQ(Registros().size(), 1);

    // The same process number with another start time is another process
    // (the number was reused): the job is withdrawn.
    QFile registro(carpetaEstado.path() + QStringLiteral("/folimatic/") + Registros().first());
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    QByteArray texto = registro.readAll();
    registro.close();
    const qsizetype inicio = texto.indexOf("inicio=");
    ASSERT_GE(inicio, 0);
    texto.replace(inicio, texto.indexOf('\n', inicio) - inicio, "inicio=1");
    ASSERT_TRUE(registro.open(QIODevice::WriteOnly | QIODevice::Truncate));
    registro.write(texto);
    registro.close();
    EXPECT_EQ(retenidos::RetiraHuerfanos(), 1);
    EXPECT_EQ(EstadoDe(cola, numero), IPP_JSTATE_CANCELED);
    EXPECT_TRUE(Registros().isEmpty());
}

// A logout, a shutdown or Ctrl+C in the middle of a run: the program
// withdraws its job before it ends, through its event loop, and says nothing.
TEST_F(TrabajosRetenidos, UnaSenalDeFinDuranteLaImpresionRetiraElTrabajoAntesDeSalir) {
    for (const int senal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(senal);
        QTemporaryDir config;
        QProcess hija;
        hija.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ArrancaVentana(hija, config, {programador->Socket(), cola, QStringLiteral("100000")});
        QByteArray salida;
        int numero = 0;
        QElapsedTimer t;
        t.start();
        while (!numero && t.elapsed() < 30000 && hija.state() != QProcess::NotRunning) {
            hija.waitForReadyRead(100);
            salida += hija.readAllStandardOutput();
            const qsizetype i = salida.indexOf("trabajo ");
            if (i >= 0 && salida.indexOf('\n', i) > 0)
                numero = salida.mid(i + 8, salida.indexOf('\n', i) - i - 8).toInt();
        }
        ASSERT_GT(numero, 0) << salida.toStdString();
        // Once its pages reach the scheduler.
        while (programador->MayorEnCola() == 0 && t.elapsed() < 30000)
            Espera(20);
        Espera(300);
        ASSERT_EQ(EstadoDe(cola, numero), IPP_JSTATE_HELD);
        ::kill(static_cast<pid_t>(hija.processId()), senal);
        ASSERT_TRUE(hija.waitForFinished(30000));
        salida += hija.readAllStandardOutput();
        EXPECT_EQ(hija.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_TRUE(salida.contains("\nfin\n") && salida.contains("\nsalida\n"))
            << salida.toStdString();
        EXPECT_FALSE(salida.contains("mensaje")) << salida.toStdString();
        // Nobody is there to answer: the program ends without a question.
        EXPECT_TRUE(salida.contains("\npreguntas 0\n")) << salida.toStdString();
        // Withdrawn before the program ended, its record with it.
        EXPECT_EQ(EstadoDe(cola, numero), IPP_JSTATE_CANCELED);
        EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
    }
}

// The records outlive a logout and a restart: a record of an earlier boot
// names a process that is gone, whatever its number, and its job is
// withdrawn; one of this boot whose process lives is left alone.
TEST_F(TrabajosRetenidos, UnRegistroDeUnArranqueAnteriorSeRetira) {
    struct Caso {
        const char* que;
        QByteArray arranque;
        int esperado;
        bool quedaRegistro;
    };
    const Caso casos[] = {
        {"this boot, its process alive", retenidos::Arranque(), IPP_JSTATE_HELD, true},
        {"an earlier boot", QByteArray("00000000-1111-2222-3333-444444444444"), IPP_JSTATE_CANCELED,
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const QString nombre = QStringLiteral("folimatic-arranque");
        const int numero = TrabajoRetenido(programador->Socket(), cola, nombre);
        ASSERT_GT(numero, 0);
        const TrabajoVisto trabajo = TrabajoDe(cola, numero);
        ASSERT_FALSE(trabajo.uuid.isEmpty());
        // Process 1 lives, and started when the record says.
        RegistroRetenido r;
        r.servidor = programador->Socket();
        r.numero = numero;
        r.pid = 1;
        r.arranque = c.arranque;
        r.nombre = nombre;
        r.uuid = trabajo.uuid;
        r.creado = trabajo.creado;
        ASSERT_FALSE(r.Escribe(QStringLiteral("trabajo-1-%1").arg(numero)).isEmpty());
        retenidos::RetiraHuerfanos();
        EXPECT_EQ(EstadoDe(cola, numero), c.esperado);
        EXPECT_EQ(!Registros().isEmpty(), c.quedaRegistro) << Registros().join(' ').toStdString();
        for (const QString& r : Registros())
            QFile::remove(retenidos::Carpeta() + QLatin1Char('/') + r);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, cola.toUtf8().constData(), numero, 0);
    }
}

// A record withdraws only the very job it made: after a scheduler reset the
// recorded number may name another job (another user's, another program's
// with the same owner and name, another copy's of this program), and a
// record may be faked. Its number, owner, name, job-uuid and creation time
// must all be the job's. A record of the earlier version, which names no
// job-uuid nor creation time, never withdraws a job; it goes once it is
// known to be of this machine (of this boot), and stays otherwise.
TEST_F(TrabajosRetenidos, UnNumeroQueNombraOtroTrabajoNoSeToca) {
    const QString usuario = QString::fromUtf8(cupsUser());
    const QString nombre = QStringLiteral("folimatic-ajeno");
    const QByteArray otroArranque("00000000-1111-2222-3333-444444444444");
    enum Cambio { Ninguno, Usuario, Nombre, Uuid, Creado, Anterior, AnteriorDeOtroArranque };
    struct Caso {
        const char* que;
        Cambio cambio;
        int esperado;
        bool quedaRegistro;
    };
    const Caso casos[] = {
        {"the very job", Ninguno, IPP_JSTATE_CANCELED, false},
        {"another owner", Usuario, IPP_JSTATE_HELD, false},
        {"another name", Nombre, IPP_JSTATE_HELD, false},
        {"another job-uuid", Uuid, IPP_JSTATE_HELD, false},
        {"another creation time", Creado, IPP_JSTATE_HELD, false},
        {"the earlier version's, of this boot", Anterior, IPP_JSTATE_HELD, false},
        {"the earlier version's, of an earlier boot", AnteriorDeOtroArranque, IPP_JSTATE_HELD,
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // A held job that a program of the test's own made (lp -H indefinite -t).
        const int numero = TrabajoRetenido(programador->Socket(), cola, nombre);
        ASSERT_GT(numero, 0);
        const TrabajoVisto trabajo = TrabajoDe(cola, numero);
        ASSERT_FALSE(trabajo.uuid.isEmpty());
        ASSERT_GT(trabajo.creado, 0);
        // Left by a process that has ended.
        RegistroRetenido r;
        r.servidor = programador->Socket();
        r.numero = numero;
        r.usuario = c.cambio == Usuario ? QStringLiteral("alguien") : usuario;
        r.nombre = c.cambio == Nombre ? QStringLiteral("otro proyecto") : nombre;
        r.uuid = c.cambio == Uuid ? QStringLiteral("urn:uuid:0f0e0d0c-0b0a-4908-8706-050403020100")
                                  : trabajo.uuid;
        r.creado = c.cambio == Creado ? trabajo.creado - 5 : trabajo.creado;
        if (c.cambio == Anterior || c.cambio == AnteriorDeOtroArranque) {
            r.maquina.clear();
            r.uuid.clear();
            r.creado = 0;
        }
        if (c.cambio == AnteriorDeOtroArranque)
            r.arranque = otroArranque;
        ASSERT_FALSE(r.Escribe(QStringLiteral("trabajo-9-%1").arg(numero)).isEmpty());
        EXPECT_EQ(retenidos::RetiraHuerfanos(), c.esperado == IPP_JSTATE_CANCELED ? 1 : 0);
        EXPECT_EQ(EstadoDe(cola, numero), c.esperado);
        EXPECT_EQ(!Registros().isEmpty(), c.quedaRegistro) << Registros().join(' ').toStdString();
        for (const QString& f : Registros())
            QFile::remove(retenidos::Carpeta() + QLatin1Char('/') + f);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, cola.toUtf8().constData(), numero, 0);
    }
}

// The scheduler makes the job but its answer never comes: the program is
// recorded before it asks, and when it dies waiting, the next start withdraws
// the job it asked for, and only that one: held jobs of the same owner and
// name made before the record, or after it by another program, stay.
TEST_F(TrabajosRetenidos, UnTrabajoCuyaCreacionNoSeRespondioSeRetiraAlArrancarYSoloEse) {
    const QString nombre = QStringLiteral("hijo"); // the name trabajo_hijo prints under
    const int antes = TrabajoRetenido(programador->Socket(), cola, nombre);
    ASSERT_GT(antes, 0);
    proxy = std::make_unique<ProxyCups>(programador->Socket(),
                                        carpetaEstado.path() + QStringLiteral("/proxy.sock"));
    ASSERT_TRUE(proxy->Activo());
    proxy->RetrasaRespuesta(IPP_OP_CREATE_JOB, -1);
    EXPECT_EQ(Arranca(proxy->Socket(), 5, 0, 3000), 0) << "the job's number never came";
    ASSERT_EQ(hijo.state(), QProcess::Running);
    // The scheduler made the program's job: held, named as the other one.
    int suyo = 0;
    QElapsedTimer t;
    t.start();
    while (!suyo && t.elapsed() < 20000) {
        for (const TrabajoVisto& j : TrabajosDe(cola))
            if (j.numero != antes && j.nombre == nombre && j.estado == IPP_JSTATE_HELD)
                suyo = j.numero;
        Espera(50);
    }
    ASSERT_GT(suyo, 0);
    EXPECT_EQ(proxy->Vistas(IPP_OP_CREATE_JOB), 1);
    EXPECT_EQ(Registros().size(), 1) << "recorded before it was asked for";
    Mata();
    proxy->RetrasaRespuesta(-1, 0);
    const int despues = TrabajoRetenido(programador->Socket(), cola, nombre);
    ASSERT_GT(despues, 0);

    // The program starts again, its scheduler (reached through the same
    // go-between) answering everything.
    NuevaVentana();
    EXPECT_EQ(EsperaSinRetener(suyo), IPP_JSTATE_CANCELED);
    QElapsedTimer r;
    r.start();
    while (!Registros().isEmpty() && r.elapsed() < 20000)
        Espera(50);
    EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
    EXPECT_EQ(EstadoDe(cola, antes), IPP_JSTATE_HELD);
    EXPECT_EQ(EstadoDe(cola, despues), IPP_JSTATE_HELD);
    for (const int n : {antes, despues})
        cupsCancelJob2(CUPS_HTTP_DEFAULT, cola.toUtf8().constData(), n, 0);
}

// A home folder shared by machines: the records of another one are never
// swept, neither their job withdrawn nor their file deleted, whatever boot
// they name (another machine's boot is not this one's), whether their
// process lives or not, and whether or not this machine's scheduler knows
// their job. That machine's own look does.
TEST_F(TrabajosRetenidos, UnRegistroDeOtraMaquinaNoSeToca) {
    const QByteArray otra("otra-maquina"), tercera("tercera-maquina");
    // A program of another machine, mid-run; its record names its machine.
    const int numero = Arranca(programador->Socket(), 100000, 50, 20000, otra);
    ASSERT_GT(numero, 0);
    ASSERT_EQ(Registros().size(), 1);
    const QString suyo = retenidos::Carpeta() + QLatin1Char('/') + Registros().first();
    QFile f(suyo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\nmaquina=" + otra + '\n'));
    f.close();
    // Records of a third machine, of its own boot: one names that job as its
    // own, the other a job that the third machine's scheduler holds and this
    // one does not know.
    const TrabajoVisto trabajo = TrabajoDe(cola, numero);
    RegistroRetenido mismo;
    mismo.servidor = programador->Socket();
    mismo.numero = numero;
    mismo.arranque = "00000000-1111-2222-3333-444444444444";
    mismo.maquina = tercera;
    mismo.nombre = QStringLiteral("hijo");
    mismo.uuid = trabajo.uuid;
    mismo.creado = trabajo.creado;
    RegistroRetenido desconocido = mismo;
    desconocido.numero = numero + 1000;
    desconocido.uuid = QStringLiteral("urn:uuid:0f0e0d0c-0b0a-4908-8706-050403020100");
    desconocido.creado = 1;
    const QStringList terceros{mismo.Escribe(QStringLiteral("trabajo-9-mismo")),
                               desconocido.Escribe(QStringLiteral("trabajo-9-otro"))};
    ASSERT_FALSE(terceros.contains(QString()));

    // Looked at from this machine, while that run goes on and after it died.
    for (const bool vivo : {true, false}) {
        SCOPED_TRACE(vivo ? "its run going on" : "its program killed");
        if (!vivo)
            Mata();
        EXPECT_EQ(retenidos::RetiraHuerfanos(), 0);
        EXPECT_EQ(EstadoDe(cola, numero), IPP_JSTATE_HELD);
        EXPECT_TRUE(QFile::exists(suyo));
        for (const QString& r : terceros)
            EXPECT_TRUE(QFile::exists(r)) << r.toStdString();
        if (vivo) {
            EXPECT_EQ(hijo.state(), QProcess::Running) << "the other machine's run failed";
        }
    }

    // On each machine, its own records go: the dead program's job with its
    // record, and then the third machine's, whose jobs are gone.
    qputenv("FOLIMATIC_MAQUINA", otra);
    EXPECT_EQ(retenidos::RetiraHuerfanos(), 1);
    EXPECT_EQ(EstadoDe(cola, numero), IPP_JSTATE_CANCELED);
    EXPECT_FALSE(QFile::exists(suyo));
    for (const QString& r : terceros)
        EXPECT_TRUE(QFile::exists(r)) << r.toStdString();
    qputenv("FOLIMATIC_MAQUINA", tercera);
    EXPECT_EQ(retenidos::RetiraHuerfanos(), 0);
    qunsetenv("FOLIMATIC_MAQUINA");
    EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
}

// A logout or a shutdown while the finished document goes out to a
// scheduler that has stalled (its release unanswered): nobody is there to
// close a message box, so the run's last word goes to standard error, and
// the program ends within the job's bound and its grace at the end.
TEST_F(TrabajosRetenidos, UnaSenalMientrasSaleElFinalDelDocumentoDiceSuMensajeEnLaSalidaDeErrores) {
    const int plazo = 2000;
    for (const int senal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(senal);
        proxy = std::make_unique<ProxyCups>(programador->Socket(),
                                            carpetaEstado.path() + QStringLiteral("/proxy.sock"));
        ASSERT_TRUE(proxy->Activo());
        proxy->Retiene(IPP_OP_RELEASE_JOB);
        QTemporaryDir config;
        QProcess hija;
        ArrancaVentana(hija, config,
                       {proxy->Socket(), cola, QStringLiteral("20"), QStringLiteral("--plazo"),
                        QString::number(plazo)});
        QByteArray salida;
        const std::optional<QByteArray> numero =
            EsperaLinea(hija, salida, "trabajo ", 30000 * kFactorTiempo);
        ASSERT_TRUE(numero.has_value()) << salida.toStdString();
        // The document is whole and its release has gone out; the scheduler stalls.
        QElapsedTimer t;
        t.start();
        while (proxy->Vistas(IPP_OP_RELEASE_JOB) == 0 && t.elapsed() < 30000 * kFactorTiempo)
            Espera(20);
        ASSERT_GE(proxy->Vistas(IPP_OP_RELEASE_JOB), 1) << salida.toStdString();
        ASSERT_TRUE(programador->Senal(SIGSTOP));
        ::kill(static_cast<pid_t>(hija.processId()), senal);
        QElapsedTimer desdeLaSenal;
        desdeLaSenal.start();
        const int limite =
            (plazo + Aplicacion::esperaFinalMs + plataforma::tareas::graciaParadaMs + 5000) *
            kFactorTiempo;
        const bool terminada = hija.waitForFinished(limite);
        const qint64 duracion = desdeLaSenal.elapsed();
        if (!terminada) {
            hija.kill();
            hija.waitForFinished(5000);
        }
        programador->Senal(SIGCONT);
        salida += hija.readAllStandardOutput();
        const QString errores = QString::fromLocal8Bit(hija.readAllStandardError());
        EXPECT_TRUE(terminada) << "still running " << duracion << " ms after the signal";
        EXPECT_EQ(hija.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_TRUE(salida.contains("\nfin\n") && salida.contains("\nsalida\n"))
            << salida.toStdString();
        EXPECT_FALSE(salida.contains("mensaje"))
            << "a message box at the end: " << salida.toStdString();
        // What the run knows: the job was handed over, unconfirmed.
        const int n = numero->toInt();
        bool dicho = false;
        for (const auto* tabla : {&TextosES, &TextosEN, &TextosFR}) {
            const auto texto = tabla->find(202);
            dicho = dicho || (texto != tabla->end() && errores.contains(texto->second.arg(n)));
        }
        EXPECT_TRUE(dicho) << errores.toStdString();
        proxy.reset();
    }
}

// A scheduler whose packets are lost (a listener whose queue of connections
// is full: every further connection waits for an answer that never comes).
class ProgramadorSordo {
public:
    ProgramadorSordo() {
        escucha = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in d{};
        d.sin_family = AF_INET;
        d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof(d);
        if (escucha < 0 || ::bind(escucha, reinterpret_cast<sockaddr*>(&d), sizeof(d)) != 0 ||
            ::listen(escucha, 0) != 0 ||
            ::getsockname(escucha, reinterpret_cast<sockaddr*>(&d), &largo) != 0)
            return;
        puerto = ntohs(d.sin_port);
        // The queue fills; the connections that fill it are never taken.
        for (int i = 0; i < 3; ++i)
            llenas.push_back(Conecta(d));
    }
    ~ProgramadorSordo() {
        for (int fd : llenas)
            if (fd >= 0)
                ::close(fd);
        if (escucha >= 0)
            ::close(escucha);
    }
    // HOST:PORT, as CUPS takes it.
    QString Direccion() const { return QStringLiteral("127.0.0.1:%1").arg(puerto); }
    // Whether a connection to it gets nowhere within `ms` milliseconds.
    bool Sordo(int ms) const {
        sockaddr_in d{};
        d.sin_family = AF_INET;
        d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        d.sin_port = htons(puerto);
        const int fd = Conecta(d);
        if (fd < 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        const bool sordo = ::poll(&p, 1, ms) == 0;
        ::close(fd);
        return sordo;
    }

private:
    static int Conecta(const sockaddr_in& d) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&d), sizeof(d)) != 0 &&
            errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    int escucha = -1;
    quint16 puerto = 0;
    std::vector<int> llenas;
};

// The program closed while a question to a print system whose packets are
// lost is under way, or while its job is being made there: the program ends
// within its grace at the end (the copies question, which holds no job,
// within moments), never waiting for a connection that does not come.
TEST_F(TrabajosRetenidos, UnProgramadorQuePierdeLosPaquetesNoRetieneElFinDelPrograma) {
    ProgramadorSordo sordo;
    if (!sordo.Sordo(500))
        GTEST_SKIP() << "a full listening queue does not hold connections here";
    struct Caso {
        const char* orden;
        int limiteMs; // from the window's close to the program's end
    };
    const Caso casos[] = {
        {"pregunta", 5000},
        {"imprime", Aplicacion::esperaFinalMs + plataforma::tareas::graciaParadaMs + 4000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.orden);
        QTemporaryDir config;
        QProcess hija;
        hija.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ArrancaVentana(hija, config,
                       {programador->Socket(), cola, QStringLiteral("5"), QStringLiteral("--sordo"),
                        sordo.Direccion(), QStringLiteral("--orden"),
                        QString::fromLatin1(c.orden)});
        QByteArray salida;
        ASSERT_TRUE(EsperaLinea(hija, salida, "cerrada", 30000 * kFactorTiempo).has_value())
            << salida.toStdString();
        QElapsedTimer desdeElCierre;
        desdeElCierre.start();
        const bool terminada = hija.waitForFinished(c.limiteMs * kFactorTiempo);
        const qint64 duracion = desdeElCierre.elapsed();
        if (!terminada) {
            hija.kill();
            hija.waitForFinished(5000);
        }
        salida += hija.readAllStandardOutput();
        EXPECT_TRUE(terminada) << "still running " << duracion << " ms after the window closed";
        EXPECT_EQ(hija.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(hija.exitCode(), 0);
        EXPECT_TRUE(salida.contains("\nsalida\n")) << salida.toStdString();
        EXPECT_FALSE(salida.contains("mensaje")) << salida.toStdString();
    }
}

} // namespace
