#pragma once
// A CUPS scheduler of a test's own: cupsd started on a socket in a temporary
// folder, with its own spool and its own settings (a short timeout for jobs
// that wait for their document, say), so that a test may change what the
// machine's scheduler cannot. While it lives, this process's CUPS calls go to
// it; its queues write their jobs into files of the folder. Killed and
// forgotten on destruction. The scheduler keeps every document it received in
// its spool, where the test reads it.
#include "ColaCups.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cups/cups.h>
#include <sys/prctl.h>
#include <unistd.h>

class ProgramadorPropio {
public:
    // `ajustes`: lines added to cupsd.conf ("MultipleOperationTimeout 2").
    explicit ProgramadorPropio(const QStringList& ajustes = {})
        : carpeta(QDir::tempPath() + QStringLiteral("/folimatic-cupsd-XXXXXX")) {
        if (!carpeta.isValid()) {
            error = QStringLiteral("no temporary folder");
            return;
        }
        if (::geteuid() != 0) {
            error = QStringLiteral("a scheduler of its own needs root");
            return;
        }
        const QString raiz = carpeta.path();
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "salida"})
            QDir(raiz).mkpath(QString::fromLatin1(sub));
        socket = raiz + QStringLiteral("/cups.sock");
        QStringList conf{
            QStringLiteral("Listen ") + socket,   QStringLiteral("LogLevel info"),
            QStringLiteral("Browsing Off"),       QStringLiteral("DefaultAuthType None"),
            QStringLiteral("WebInterface No"),    QStringLiteral("<Location />"),
            QStringLiteral("  Order allow,deny"), QStringLiteral("  Allow all"),
            QStringLiteral("</Location>"),        QStringLiteral("<Policy default>"),
            QStringLiteral("  <Limit All>"),      QStringLiteral("    Order deny,allow"),
            QStringLiteral("  </Limit>"),         QStringLiteral("</Policy>")};
        conf << QStringLiteral("PreserveJobFiles Yes") << ajustes;
        const QStringList archivos{
            QStringLiteral("ServerRoot ") + raiz,
            QStringLiteral("RequestRoot ") + raiz + QStringLiteral("/spool"),
            QStringLiteral("TempDir ") + raiz + QStringLiteral("/spool/tmp"),
            QStringLiteral("CacheDir ") + raiz + QStringLiteral("/cache"),
            QStringLiteral("StateDir ") + raiz + QStringLiteral("/state"),
            QStringLiteral("AccessLog ") + raiz + QStringLiteral("/log/access_log"),
            QStringLiteral("ErrorLog ") + raiz + QStringLiteral("/log/error_log"),
            QStringLiteral("PageLog ") + raiz + QStringLiteral("/log/page_log"),
            // Nothing of the machine's scheduler is written over (its process
            // number and certificates go into StateDir).
            QStringLiteral("Printcap ") + raiz + QStringLiteral("/printcap"),
            QStringLiteral("FileDevice Yes"), QStringLiteral("User lp"),
            QStringLiteral("Group lp")};
        if (!Escribe(raiz + QStringLiteral("/cupsd.conf"), conf) ||
            !Escribe(raiz + QStringLiteral("/cups-files.conf"), archivos)) {
            error = QStringLiteral("cannot write the scheduler's settings");
            return;
        }
        // The scheduler and its filters (user lp) work in the folder.
        QProcess::execute(QStringLiteral("chown"),
                          {QStringLiteral("-R"), QStringLiteral("root:lp"), raiz});
        QProcess::execute(QStringLiteral("chmod"),
                          {QStringLiteral("-R"), QStringLiteral("g+rwX"), raiz});
        QFile::setPermissions(raiz, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);

        cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // A test that dies (a crash, ctest's timeout) takes its scheduler along.
        cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        cupsd.start(QStringLiteral("cupsd"),
                    {QStringLiteral("-f"), QStringLiteral("-c"),
                     raiz + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                     raiz + QStringLiteral("/cups-files.conf")});
        if (!cupsd.waitForStarted(10000)) {
            error = QStringLiteral("cupsd does not start: ") + cupsd.errorString();
            return;
        }
        QElapsedTimer espera;
        espera.start();
        while (!Responde()) {
            if (cupsd.state() != QProcess::Running || espera.elapsed() > 15000) {
                error = QStringLiteral("cupsd does not answer: ") +
                        QString::fromLocal8Bit(cupsd.readAll());
                Detiene();
                return;
            }
            QThread::msleep(50);
        }
        const QByteArray servidor = socket.toUtf8();
        cupsSetServer(servidor.constData());
        activo = true;
    }
    ~ProgramadorPropio() { Detiene(); }
    ProgramadorPropio(const ProgramadorPropio&) = delete;
    ProgramadorPropio& operator=(const ProgramadorPropio&) = delete;

    // Empty when the scheduler runs; else why it does not.
    const QString& Error() const { return error; }
    // The socket it listens on.
    const QString& Socket() const { return socket; }
    // Sends the scheduler a signal (SIGSTOP, SIGCONT, SIGHUP).
    bool Senal(int senal) {
        return cupsd.state() == QProcess::Running &&
               ::kill(static_cast<pid_t>(cupsd.processId()), senal) == 0;
    }

    // A queue that prints nothing: its jobs' documents stay in the spool.
    bool CreaCola(const QString& nombre) {
        QProcess p;
        p.start(QStringLiteral("lpadmin"),
                {QStringLiteral("-h"), socket, QStringLiteral("-p"), nombre, QStringLiteral("-E"),
                 QStringLiteral("-v"), QStringLiteral("file:///dev/null"), QStringLiteral("-m"),
                 QStringLiteral("raw")});
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    // The document of the first job as the scheduler received it; empty
    // while there is none.
    QString Documento() const {
        const QDir spool(carpeta.path() + QStringLiteral("/spool"));
        const QStringList d = spool.entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name);
        return d.isEmpty() ? QString() : spool.filePath(d.first());
    }

    // The document of job `numero` as the scheduler received it; empty while
    // there is none.
    QString Documento(int numero) const {
        const QString ruta =
            carpeta.path() + QStringLiteral("/spool/d%1-001").arg(numero, 5, 10, QLatin1Char('0'));
        return QFileInfo::exists(ruta) ? ruta : QString();
    }

    // The largest file the scheduler is receiving or keeping in its spool:
    // the document of the one job of a test, while it arrives and after.
    qint64 MayorEnCola() const {
        qint64 mayor = 0;
        const QDir spool(carpeta.path() + QStringLiteral("/spool"));
        for (const QFileInfo& f : spool.entryInfoList(QDir::Files))
            mayor = std::max(mayor, f.size());
        return mayor;
    }

    // Waits until the job is no longer pending or processing; its state.
    static int EsperaFin(const QString& cola, int numero, int ms = 30000) {
        QElapsedTimer t;
        t.start();
        int estado = EstadoDe(cola, numero);
        while (estado > 0 && estado < IPP_JSTATE_STOPPED && t.elapsed() < ms) {
            QThread::msleep(50);
            estado = EstadoDe(cola, numero);
        }
        return estado;
    }

    QString Registro() const {
        QFile f(carpeta.path() + QStringLiteral("/log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    static bool Escribe(const QString& ruta, const QStringList& lineas) {
        QFile f(ruta);
        const QByteArray texto = lineas.join(QLatin1Char('\n')).toUtf8() + '\n';
        return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size() && f.flush();
    }
    bool Responde() const {
        const QByteArray s = socket.toUtf8();
        http_t* h = httpConnect2(s.constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                                 1, 1000, nullptr);
        if (!h)
            return false;
        httpClose(h);
        return true;
    }
    void Detiene() {
        if (activo) {
            // Back to the machine's scheduler, with a fresh connection.
            cupsSetServer(nullptr);
            activo = false;
        }
        if (cupsd.state() != QProcess::NotRunning) {
            cupsd.terminate();
            if (!cupsd.waitForFinished(10000)) {
                cupsd.kill();
                cupsd.waitForFinished(5000);
            }
        }
    }

    QTemporaryDir carpeta;
    QString socket;
    QProcess cupsd;
    QString error;
    bool activo = false;
};
