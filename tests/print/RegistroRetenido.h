#pragma once
// Records of held jobs as the program leaves them behind, written by a test
// (a record of another machine, of the earlier version, one that names a job
// it did not make), and what the test's scheduler says of its jobs.
#include "print/RetenidosCups.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <cups/cups.h>

// When process `pid` started, as /proc tells.
inline QByteArray InicioDeProceso(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray linea = f.readAll();
    const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 1).simplified().split(' ');
    return campos.size() > 19 ? campos[19] : QByteArray();
}

// The number of a process that has ended.
inline qint64 ProcesoTerminado() {
    QProcess p;
    p.start(QStringLiteral("true"));
    p.waitForStarted(10000);
    const qint64 pid = p.processId();
    p.waitForFinished(10000);
    return pid;
}

// A record left by process `pid` (one that has ended, unless told) of this
// boot and this machine, for job `numero` of the scheduler `servidor`. What
// is left empty or 0 is not written: a record of the earlier version has no
// machine, job-uuid nor creation time.
struct RegistroRetenido {
    QString servidor;
    int puerto = ippPort();
    int numero = 0;
    qint64 pid = 0;
    QByteArray arranque = retenidos::Arranque();
    QByteArray maquina = retenidos::Maquina();
    QString usuario = QString::fromUtf8(cupsUser());
    QString nombre;
    QString uuid;
    qint64 desde = 0;
    qint64 creado = 0;

    // Writes it into the state folder under `archivo` ("trabajo-..."); its path.
    QString Escribe(const QString& archivo) const {
        const QString ruta = retenidos::Carpeta() + QLatin1Char('/') + archivo;
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        const qint64 proceso = pid > 0 ? pid : ProcesoTerminado();
        QByteArray texto =
            "servidor=" + servidor.toUtf8() + "\npuerto=" + QByteArray::number(puerto) +
            "\ntrabajo=" + QByteArray::number(numero) + "\npid=" + QByteArray::number(proceso) +
            "\ninicio=" + InicioDeProceso(proceso) + "\narranque=" + arranque +
            "\nusuario=" + usuario.toUtf8().toPercentEncoding() +
            "\nnombre=" + nombre.toUtf8().toPercentEncoding() + '\n';
        if (!maquina.isEmpty())
            texto += "maquina=" + maquina.toPercentEncoding() + '\n';
        if (!uuid.isEmpty())
            texto += "uuid=" + uuid.toUtf8().toPercentEncoding() + '\n';
        if (desde > 0)
            texto += "desde=" + QByteArray::number(desde) + '\n';
        if (creado > 0)
            texto += "creado=" + QByteArray::number(creado) + '\n';
        return f.write(texto) == texto.size() ? ruta : QString();
    }
};

// A held job of the test's own on `cola` of the scheduler at `socket`, named
// `nombre`: its number (0 when it could not be made).
inline int TrabajoRetenido(const QString& socket, const QString& cola, const QString& nombre) {
    QProcess lp;
    lp.start(QStringLiteral("lp"),
             {QStringLiteral("-h"), socket, QStringLiteral("-d"), cola, QStringLiteral("-H"),
              QStringLiteral("indefinite"), QStringLiteral("-t"), nombre});
    lp.write("retenido\n");
    lp.closeWriteChannel();
    if (!lp.waitForFinished(20000) || lp.exitCode() != 0)
        return 0;
    // "request id is <queue>-<number> (1 file(s))"
    const QString texto = QString::fromUtf8(lp.readAllStandardOutput());
    static const QRegularExpression id(QStringLiteral("-(\\d+) \\("));
    const auto m = id.match(texto);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// A job as this process's scheduler tells it.
struct TrabajoVisto {
    int numero = 0;
    int estado = 0;
    QString nombre;
    QString uuid;
    qint64 creado = 0;
};

// Every job of queue `cola`, in the order of their numbers.
inline QList<TrabajoVisto> TrabajosDe(const QString& cola) {
    QList<TrabajoVisto> lista;
    cups_job_t* trabajos = nullptr;
    const QByteArray nombre = cola.toUtf8();
    const int n =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, nombre.constData(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i) {
        TrabajoVisto t;
        t.numero = trabajos[i].id;
        t.estado = trabajos[i].state;
        t.nombre = QString::fromUtf8(trabajos[i].title);
        ipp_t* pedido = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(t.numero);
        ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
        ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     cupsUser());
        if (ipp_t* r = cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/")) {
            if (ipp_attribute_t* a = ippFindAttribute(r, "job-uuid", IPP_TAG_URI))
                t.uuid = QString::fromUtf8(ippGetString(a, 0, nullptr));
            if (ipp_attribute_t* a = ippFindAttribute(r, "time-at-creation", IPP_TAG_INTEGER))
                t.creado = ippGetInteger(a, 0);
            ippDelete(r);
        }
        lista << t;
    }
    cupsFreeJobs(n, trabajos);
    std::sort(lista.begin(), lista.end(),
              [](const TrabajoVisto& a, const TrabajoVisto& b) { return a.numero < b.numero; });
    return lista;
}

// Job `numero` of queue `cola`; numbered 0 when there is none.
inline TrabajoVisto TrabajoDe(const QString& cola, int numero) {
    for (const TrabajoVisto& t : TrabajosDe(cola))
        if (t.numero == numero)
            return t;
    return {};
}
