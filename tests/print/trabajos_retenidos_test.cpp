// A program that dies while its CUPS job is held leaves no job held once the
// program starts again; the held job of an instance still running is left
// alone. The dying program is trabajo_hijo, printing on a scheduler of the
// test's own; the records go into a runtime folder of the test's own.
#include "ProgramadorPropio.h"
#include "ProxyCups.h"
#include "print/RetenidosCups.h"
#include "support/VentanaPrueba.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class TrabajosRetenidos : public PruebaVentana {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        previo = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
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
        qputenv("XDG_RUNTIME_DIR", previo);
    }

    // Starts the printing program on the scheduler at `servidor`: the number
    // of its job once it is open, 0 when it does not open one.
    int Arranca(const QString& servidor, int paginas, int pausaMs) {
        hijo.setProgram(QStringLiteral(FOLIMATIC_BIN_DIR "/trabajo_hijo"));
        hijo.setArguments({servidor, cola, QString::number(paginas), QString::number(pausaMs)});
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        hijo.start();
        QElapsedTimer t;
        t.start();
        QByteArray salida;
        while (t.elapsed() < 20000 && hijo.state() != QProcess::NotRunning) {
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
        return QDir(runtime.path() + QStringLiteral("/folimatic"))
            .entryList({QStringLiteral("trabajo-*")}, QDir::Files);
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
    QTemporaryDir runtime;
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
            proxy = std::make_unique<ProxyCups>(programador->Socket(),
                                                runtime.path() + QStringLiteral("/proxy.sock"));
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
    QFile registro(runtime.path() + QStringLiteral("/folimatic/") + Registros().first());
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    QByteArray texto = registro.readAll();
    registro.close();
    const qsizetype inicio = texto.indexOf("inicio=");
    ASSERT_GE(inicio, 0);
    texto.truncate(inicio);
    texto += "inicio=1\n";
    ASSERT_TRUE(registro.open(QIODevice::WriteOnly | QIODevice::Truncate));
    registro.write(texto);
    registro.close();
    EXPECT_EQ(retenidos::RetiraHuerfanos(), 1);
    EXPECT_EQ(EstadoDe(cola, numero), IPP_JSTATE_CANCELED);
    EXPECT_TRUE(Registros().isEmpty());
}

} // namespace
