#pragma once
// A CUPS queue made for one test and deleted after it: a cups-pdf queue,
// optionally with a changed copy of its PPD (unprintable strips on A4, other
// limits for sizes of its own, or none). Tests that
// make queues do not disturb each other (see CerrojoColas).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

// One lock for the whole machine around the CUPS queues that tests make:
// while a test holds it, no other test (of this run, or of another run on the
// same scheduler) adds or removes a queue. A test whose result depends on
// the whole list of queues (its length, its first printer) holds it as well.
// Taken again in the same process it only counts.
class CerrojoColas {
public:
    CerrojoColas() { Toma(); }
    ~CerrojoColas() { Suelta(); }
    CerrojoColas(const CerrojoColas&) = delete;
    CerrojoColas& operator=(const CerrojoColas&) = delete;

    static void Toma() {
        if (Cuenta()++ > 0)
            return;
        const char* ruta = "/tmp/folimatic-cups-colas.lock";
        int fd = ::open(ruta, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fd = ::open(ruta, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return; // no lock to be had: the tests run without it
        QElapsedTimer espera;
        espera.start();
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (espera.elapsed() > 120000) {
                ADD_FAILURE() << "another test held " << ruta << " for two minutes";
                ::close(fd);
                return;
            }
            QThread::msleep(20);
        }
        Descriptor() = fd;
    }
    static void Suelta() {
        if (Cuenta() == 0 || --Cuenta() > 0)
            return;
        if (Descriptor() >= 0) {
            ::flock(Descriptor(), LOCK_UN);
            ::close(Descriptor());
            Descriptor() = -1;
        }
    }

private:
    static int& Cuenta() {
        static int n = 0;
        return n;
    }
    static int& Descriptor() {
        static int fd = -1;
        return fd;
    }
};

class ColaCups {
public:
    // `ppd`: a PPD file to use, or empty for the cups-pdf model. The queues
    // lock (CerrojoColas) is held from before the queue is made until it is
    // deleted.
    explicit ColaCups(const QString& nombre, const QString& ppd = QString(), bool detenida = false)
        : nombre_(nombre) {
        CerrojoColas::Toma();
        cerrojo_ = true;
        // pdftocairo keeps the printed text readable by pdftotext.
        QStringList args{QStringLiteral("-p"),
                         nombre,
                         QStringLiteral("-v"),
                         QStringLiteral("cups-pdf:/"),
                         QStringLiteral("-E"),
                         QStringLiteral("-o"),
                         QStringLiteral("pdftops-renderer-default=pdftocairo")};
        if (ppd.isEmpty())
            args << QStringLiteral("-m") << QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd");
        else
            args << QStringLiteral("-P") << ppd;
        creada_ = Ejecuta(QStringLiteral("lpadmin"), args);
        // A stopped queue keeps its jobs until it is deleted: nothing is printed.
        if (creada_ && detenida)
            creada_ = Ejecuta(QStringLiteral("cupsdisable"), {nombre});
    }
    ~ColaCups() { Borra(); }
    ColaCups(const ColaCups&) = delete;
    ColaCups& operator=(const ColaCups&) = delete;

    bool creada() const { return creada_ && !QPrinterInfo::printerInfo(nombre_).isNull(); }
    const QString& nombre() const { return nombre_; }

    void Borra() {
        if (creada_)
            Ejecuta(QStringLiteral("lpadmin"), {QStringLiteral("-x"), nombre_});
        creada_ = false;
        if (cerrojo_)
            CerrojoColas::Suelta();
        cerrojo_ = false;
    }

    // A unique queue name of the given length, starting with `prefijo`.
    static QString NombreUnico(const QString& prefijo, int largo = 0) {
        QString n = prefijo + QString::number(QCoreApplication::applicationPid()) +
                    QStringLiteral("-") + QString::number(contador()++);
        while (n.size() < largo)
            n += QLatin1Char('x');
        return n;
    }

    // A copy of the cups-pdf PPD whose A4 paper leaves 12 pt at the left,
    // 18 pt at the right, 36 pt at the top and 24 pt at the bottom.
    static QString PpdConMargenes(const QTemporaryDir& carpeta) {
        return CopiaPpd(carpeta, QStringLiteral("margenes.ppd"), [](QByteArray& texto) {
            texto.replace("*ImageableArea A4/A4: \"0 0 595 842\"",
                          "*ImageableArea A4/A4: \"12 24 577 806\"");
        });
    }

    // A copy of the cups-pdf PPD that takes sizes of its own from `anchoMin`
    // to `anchoMax` points wide and `altoMin` to `altoMax` points high (the
    // original takes 36 to 100000 points both ways).
    static QString PpdConMedidasPropias(const QTemporaryDir& carpeta, int anchoMin, int anchoMax,
                                        int altoMin, int altoMax) {
        return CopiaPpd(carpeta, QStringLiteral("medidas.ppd"), [=](QByteArray& texto) {
            texto.replace("*MaxMediaWidth: 100000",
                          "*MaxMediaWidth: " + QByteArray::number(anchoMax));
            texto.replace("*MaxMediaHeight: 100000",
                          "*MaxMediaHeight: " + QByteArray::number(altoMax));
            texto.replace("*ParamCustomPageSize Width: 1 points 36 100000",
                          "*ParamCustomPageSize Width: 1 points " + QByteArray::number(anchoMin) +
                              " " + QByteArray::number(anchoMax));
            texto.replace("*ParamCustomPageSize Height: 2 points 36 100000",
                          "*ParamCustomPageSize Height: 2 points " + QByteArray::number(altoMin) +
                              " " + QByteArray::number(altoMax));
        });
    }

    // A copy of the cups-pdf PPD that takes its listed papers only: no
    // CustomPageSize, no variable paper size.
    static QString PpdSinMedidasPropias(const QTemporaryDir& carpeta) {
        return CopiaPpd(carpeta, QStringLiteral("fijas.ppd"), [](QByteArray& texto) {
            const qsizetype desde = texto.indexOf("*VariablePaperSize: True");
            const QByteArray ultima = "*ParamCustomPageSize HeightOffset: 5 points 0 0\n";
            const qsizetype hasta = texto.indexOf(ultima);
            if (desde < 0 || hasta < desde)
                texto.clear(); // not the PPD these tests know: no file
            else
                texto.remove(desde, hasta + ultima.size() - desde);
        });
    }

private:
    // The cups-pdf PPD, changed by `cambia`, written into `carpeta` as
    // `nombre`; empty when it cannot be made.
    template <typename Cambio>
    static QString CopiaPpd(const QTemporaryDir& carpeta, const QString& nombre, Cambio cambia) {
        QFile origen(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
        if (!origen.open(QIODevice::ReadOnly))
            return QString();
        QByteArray texto = origen.readAll();
        const QByteArray antes = texto;
        cambia(texto);
        if (texto.isEmpty() || texto == antes)
            return QString();
        const QString ruta = QDir(carpeta.path()).filePath(nombre);
        QFile destino(ruta);
        if (!destino.open(QIODevice::WriteOnly) || destino.write(texto) != texto.size())
            return QString();
        return ruta;
    }
    static bool Ejecuta(const QString& programa, const QStringList& args) {
        QProcess p;
        p.start(programa, args);
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            ADD_FAILURE() << programa.toStdString() << " " << args.join(' ').toStdString() << ": "
                          << p.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }
    static int& contador() {
        static int c = 0;
        return c;
    }
    QString nombre_;
    bool creada_ = false;
    bool cerrojo_ = false;
};

// The state of a job on `cola` of the scheduler this process talks to
// (IPP_JSTATE_*), 0 when the scheduler does not know it.
inline int EstadoDe(const QString& cola, int numero) {
    cups_job_t* trabajos = nullptr;
    const QByteArray nombre = cola.toUtf8();
    const int n =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, nombre.constData(), 0, CUPS_WHICHJOBS_ALL);
    int estado = 0;
    for (int i = 0; i < n; ++i)
        if (trabajos[i].id == numero)
            estado = trabajos[i].state;
    cupsFreeJobs(n, trabajos);
    return estado;
}
