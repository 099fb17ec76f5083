#include "print/RetenidosCups.h"

#include "platform/TareasFondo.h"
#include "print/ConexionHilo.h"
#include "print/PeticionesCups.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace retenidos {
namespace {

std::mutex bloqueo;
QSet<QString> abiertos; // the records of the jobs this process has open

// When process `pid` started (clock ticks after boot), as /proc tells; empty
// when there is no such process.
QByteArray InicioDe(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray linea = f.readAll();
    // The command's name may hold spaces and parentheses: the fields that
    // follow it start after its last parenthesis.
    const qsizetype fin = linea.lastIndexOf(')');
    if (fin < 0)
        return {};
    const QList<QByteArray> campos = linea.mid(fin + 1).simplified().split(' ');
    // Field 22 of the line, the start time, is the 20th after the name.
    return campos.size() > 19 ? campos[19] : QByteArray();
}

const QByteArray& MiInicio() {
    static const QByteArray inicio = InicioDe(::getpid());
    return inicio;
}

bool Vive(qint64 pid, const QByteArray& inicio, const QByteArray& arranque) {
    // A process of an earlier boot is gone, whatever number it had.
    if (arranque != Arranque())
        return false;
    if (pid <= 0)
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    return !inicio.isEmpty() && InicioDe(pid) == inicio;
}

QString Ruta(const QString& servidor, int puerto, int numero) {
    const QByteArray clave =
        QCryptographicHash::hash((servidor + QLatin1Char(':') + QString::number(puerto)).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    return Carpeta() + QStringLiteral("/trabajo-%1-%2-%3")
                           .arg(::getpid())
                           .arg(QString::fromLatin1(clave))
                           .arg(numero);
}

struct Registro {
    QString ruta;
    QString servidor;
    int puerto = 0;
    int numero = 0;
    qint64 pid = 0;
    QByteArray inicio;
    QByteArray arranque;
    QString usuario;
    QString nombre;
};

bool Lee(const QString& ruta, Registro& r) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4096)
        return false;
    r.ruta = ruta;
    const QList<QByteArray> lineas = f.readAll().split('\n');
    for (const QByteArray& l : lineas) {
        const qsizetype igual = l.indexOf('=');
        if (igual <= 0)
            continue;
        const QByteArray clave = l.left(igual), valor = l.mid(igual + 1);
        if (clave == "servidor")
            r.servidor = QString::fromUtf8(valor);
        else if (clave == "puerto")
            r.puerto = valor.toInt();
        else if (clave == "trabajo")
            r.numero = valor.toInt();
        else if (clave == "pid")
            r.pid = valor.toLongLong();
        else if (clave == "inicio")
            r.inicio = valor;
        else if (clave == "arranque")
            r.arranque = valor;
        else if (clave == "usuario")
            r.usuario = QString::fromUtf8(QByteArray::fromPercentEncoding(valor));
        else if (clave == "nombre")
            r.nombre = QString::fromUtf8(QByteArray::fromPercentEncoding(valor));
    }
    return !r.servidor.isEmpty() && r.numero > 0;
}

// The records that no running process has open.
QList<Registro> Huerfanos() {
    QList<Registro> lista;
    const QDir carpeta(Carpeta());
    const QStringList nombres =
        carpeta.entryList({QStringLiteral("trabajo-*")}, QDir::Files, QDir::Name);
    std::lock_guard<std::mutex> g(bloqueo);
    for (const QString& nombre : nombres) {
        Registro r;
        const QString ruta = carpeta.filePath(nombre);
        // A record being written (its temporary file) or not one of ours.
        if (nombre.contains(QLatin1Char('.')) || !Lee(ruta, r))
            continue;
        const bool mio = r.pid == ::getpid() && r.inicio == MiInicio() && r.arranque == Arranque();
        if (mio ? abiertos.contains(ruta) : Vive(r.pid, r.inicio, r.arranque))
            continue;
        lista << r;
    }
    return lista;
}

enum class Resultado { Queda, Resuelto, Retirado };

// Withdraws the job of `r` over `conexion`, if the scheduler still holds it
// as the record names it.
Resultado Retira(http_t* conexion, const Registro& r) {
    const RespuestaTrabajo estado = ConsultaTrabajo(conexion, r.numero);
    if (estado.tipo == RespuestaTrabajo::NoExiste)
        return Resultado::Resuelto;
    if (estado.tipo != RespuestaTrabajo::Estado)
        return Resultado::Queda;
    // The number now names a job of someone else's, or another job of ours
    // (the scheduler's numbers start again after a reset): not ours to stop.
    if (estado.usuario != r.usuario || estado.nombre != r.nombre)
        return Resultado::Resuelto;
    // A job already released prints: it is not ours to stop.
    if (estado.estado != IPP_JSTATE_HELD)
        return Resultado::Resuelto;
    return CancelaTrabajo(conexion, r.numero) ? Resultado::Retirado : Resultado::Queda;
}

} // namespace

QString Carpeta() {
    const QString base = qEnvironmentVariable("XDG_STATE_HOME");
    const QString carpeta = !base.isEmpty() && QDir::isAbsolutePath(base)
                                ? QDir::cleanPath(base) + QStringLiteral("/folimatic")
                                : QDir::homePath() + QStringLiteral("/.local/state/folimatic");
    QDir().mkpath(carpeta);
    return carpeta;
}

QByteArray Arranque() {
    static const QByteArray arranque = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }();
    return arranque;
}

bool Anota(const QString& servidor, int puerto, int numero, const QString& usuario,
           const QString& nombre) {
    const QString ruta = Ruta(servidor, puerto, numero);
    QSaveFile f(ruta);
    const QByteArray texto =
        "servidor=" + servidor.toUtf8() + "\npuerto=" + QByteArray::number(puerto) +
        "\ntrabajo=" + QByteArray::number(numero) + "\npid=" + QByteArray::number(::getpid()) +
        "\ninicio=" + MiInicio() + "\narranque=" + Arranque() +
        "\nusuario=" + usuario.toUtf8().toPercentEncoding() +
        "\nnombre=" + nombre.toUtf8().toPercentEncoding() + '\n';
    std::lock_guard<std::mutex> g(bloqueo);
    abiertos.insert(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size() && f.commit();
}

void Suelta(const QString& servidor, int puerto, int numero) {
    std::lock_guard<std::mutex> g(bloqueo);
    abiertos.remove(Ruta(servidor, puerto, numero));
}

void Olvida(const QString& servidor, int puerto, int numero) {
    const QString ruta = Ruta(servidor, puerto, numero);
    std::lock_guard<std::mutex> g(bloqueo);
    abiertos.remove(ruta);
    QFile::remove(ruta);
}

int RetiraHuerfanos(http_t* conexion, const QString& servidor, int puerto) {
    int retirados = 0;
    // A connection for each other scheduler, whose questions wait at most ten
    // seconds, and not once the program ends.
    std::map<QString, std::unique_ptr<ConexionHilo>> propias;
    for (const Registro& r : Huerfanos()) {
        if (plataforma::tareas::Parar())
            break;
        http_t* h = nullptr;
        if (conexion) {
            if (r.servidor != servidor || r.puerto != puerto)
                continue; // left to the look at start-up
            h = conexion;
        } else {
            const QString clave = r.servidor + QLatin1Char(':') + QString::number(r.puerto);
            std::unique_ptr<ConexionHilo>& propia = propias[clave];
            if (!propia) {
                // A scheduler that does not answer keeps its records for later.
                auto reloj = std::make_shared<QElapsedTimer>();
                propia = std::make_unique<ConexionHilo>(
                    [reloj] { return !plataforma::tareas::Parar() && reloj->elapsed() < 10000; });
                reloj->start();
                propia->Abre(r.servidor.toUtf8(), r.puerto, cupsEncryption(), 5000);
            }
            h = propia->Http();
        }
        const Resultado resultado = h ? Retira(h, r) : Resultado::Queda;
        if (resultado == Resultado::Queda)
            continue;
        QFile::remove(r.ruta);
        retirados += resultado == Resultado::Retirado;
    }
    return retirados;
}

void RetiraHuerfanosEnSegundoPlano() {
    if (Huerfanos().isEmpty())
        return;
    plataforma::tareas::Lanza([] {
        SinContrasenaEnEsteHilo();
        RetiraHuerfanos();
    });
}

} // namespace retenidos
