#include "print/RetenidosCups.h"

#include "platform/TareasFondo.h"
#include "print/ConexionHilo.h"
#include "print/PeticionesCups.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <iterator>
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

// The file of this process's record of key `clave` (a job-uuid).
QString Ruta(const QString& clave) {
    QString nombre = clave;
    nombre.remove(QStringLiteral("urn:uuid:"));
    nombre.remove(QLatin1Char('-'));
    nombre.remove(QLatin1Char('.'));
    nombre.remove(QLatin1Char('/'));
    return Carpeta() + QStringLiteral("/trabajo-%1-%2").arg(::getpid()).arg(nombre);
}

QString ClaveNumero(const QString& servidor, int puerto, int numero) {
    return servidor + QLatin1Char(':') + QString::number(puerto) + QLatin1Char('#') +
           QString::number(numero);
}

// The records of this process's jobs by their number, once it is known.
QHash<QString, QString> porNumero;

struct Registro {
    QString ruta;
    QString servidor;
    int puerto = 0;
    int numero = 0;
    qint64 pid = 0;
    QByteArray inicio;
    QByteArray arranque;
    QByteArray maquina;
    QString usuario;
    QString nombre;
    QString uuid;
    qint64 desde = 0;
    qint64 creado = 0;

    // What tells its job from another of the same number, owner and name
    // (missing in the files of the earlier version).
    bool Identifica() const { return !uuid.isEmpty() || creado > 0; }
};

QString Texto(const QByteArray& valor) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(valor));
}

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
        else if (clave == "maquina")
            r.maquina = QByteArray::fromPercentEncoding(valor);
        else if (clave == "usuario")
            r.usuario = Texto(valor);
        else if (clave == "nombre")
            r.nombre = Texto(valor);
        else if (clave == "uuid")
            r.uuid = Texto(valor);
        else if (clave == "desde")
            r.desde = valor.toLongLong();
        else if (clave == "creado")
            r.creado = valor.toLongLong();
    }
    // A job without its number yet is named by its job-uuid.
    return !r.servidor.isEmpty() && (r.numero > 0 || !r.uuid.isEmpty());
}

// The records of this machine that no running process has open.
QList<Registro> Huerfanos() {
    QList<Registro> lista;
    const QDir carpeta(Carpeta());
    const QStringList nombres =
        carpeta.entryList({QStringLiteral("trabajo-*")}, QDir::Files, QDir::Name);
    const QByteArray maquina = Maquina();
    std::lock_guard<std::mutex> g(bloqueo);
    for (const QString& nombre : nombres) {
        Registro r;
        const QString ruta = carpeta.filePath(nombre);
        // A record being written (its temporary file) or not one of ours.
        if (nombre.contains(QLatin1Char('.')) || !Lee(ruta, r))
            continue;
        // Another machine's runs are that machine's to look after, whatever
        // its boot. A record that does not say its machine (the earlier
        // version's) is this one's only when it is of this boot.
        if (r.maquina.isEmpty() ? r.arranque != Arranque() : r.maquina != maquina)
            continue;
        const bool mio = r.pid == ::getpid() && r.inicio == MiInicio() && r.arranque == Arranque();
        if (mio ? abiertos.contains(ruta) : Vive(r.pid, r.inicio, r.arranque))
            continue;
        lista << r;
    }
    return lista;
}

enum class Resultado { Queda, Resuelto, Retirado };

// Whether a job of the scheduler's is the one that `r` records.
bool EsSuyo(const Registro& r, const QString& usuario, const QString& nombre, const QString& uuid,
            qint64 creado) {
    if (!r.Identifica() || usuario != r.usuario || nombre != r.nombre)
        return false;
    if (!r.uuid.isEmpty() && uuid.compare(r.uuid, Qt::CaseInsensitive) != 0)
        return false;
    if (r.creado > 0 && creado != r.creado)
        return false;
    // Made before the record was written: another job.
    return r.desde <= 0 || creado >= r.desde;
}

// Withdraws the job of `r` over `conexion`, if the scheduler still holds it
// and it is the very job that `r` records.
Resultado Retira(http_t* conexion, const Registro& r, const std::function<void()>& respondio) {
    const auto respuesta = [&](bool hubo) {
        if (hubo && respondio)
            respondio();
    };
    int numero = r.numero;
    if (numero > 0) {
        const RespuestaTrabajo estado = ConsultaTrabajo(conexion, numero);
        respuesta(estado.tipo != RespuestaTrabajo::SinRespuesta);
        if (estado.tipo == RespuestaTrabajo::NoExiste)
            return Resultado::Resuelto;
        if (estado.tipo != RespuestaTrabajo::Estado)
            return Resultado::Queda;
        // The number now names a job of someone else's, or another job of
        // ours or of another program (the scheduler's numbers start again
        // after a reset): not ours to stop.
        if (!EsSuyo(r, estado.usuario, estado.nombre, estado.uuid, estado.creado))
            return Resultado::Resuelto;
        // A job already released prints: it is not ours to stop.
        if (estado.estado != IPP_JSTATE_HELD)
            return Resultado::Resuelto;
    } else {
        // The job was asked for, and its number never came: the scheduler
        // may have made it. The jobs that are the record's, as the scheduler
        // lists them; more than one cannot be told apart, and none is touched.
        QList<TrabajoEnCola> trabajos;
        bool hubo = false;
        const bool listados = TrabajosSinTerminar(conexion, trabajos, &hubo);
        respuesta(hubo);
        if (!listados)
            return Resultado::Queda;
        QList<TrabajoEnCola> suyos;
        for (const TrabajoEnCola& t : trabajos)
            if (EsSuyo(r, t.usuario, t.nombre, t.uuid, t.creado))
                suyos << t;
        if (suyos.isEmpty())
            return Resultado::Resuelto; // never made, or already gone
        if (suyos.size() > 1)
            return Resultado::Queda;
        if (suyos.first().estado != IPP_JSTATE_HELD)
            return Resultado::Resuelto;
        numero = suyos.first().numero;
    }
    bool hubo = false;
    const bool retirado = CancelaTrabajo(conexion, numero, &hubo);
    respuesta(hubo);
    return retirado ? Resultado::Retirado : Resultado::Queda;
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

QByteArray Maquina() {
    const QByteArray propia = qgetenv("FOLIMATIC_MAQUINA");
    if (!propia.isEmpty())
        return propia;
    static const QByteArray maquina = [] {
        QFile f(QStringLiteral("/etc/machine-id"));
        QByteArray id = f.open(QIODevice::ReadOnly) ? f.read(256).trimmed() : QByteArray();
        if (id.isEmpty())
            id = QSysInfo::machineHostName().toUtf8();
        return id;
    }();
    return maquina;
}

bool Anota(const Nota& n) {
    const QString ruta = Ruta(n.clave);
    QSaveFile f(ruta);
    const QByteArray texto =
        "servidor=" + n.servidor.toUtf8() + "\npuerto=" + QByteArray::number(n.puerto) +
        "\ntrabajo=" + QByteArray::number(n.numero) + "\npid=" + QByteArray::number(::getpid()) +
        "\ninicio=" + MiInicio() + "\narranque=" + Arranque() +
        "\nmaquina=" + Maquina().toPercentEncoding() +
        "\nusuario=" + n.usuario.toUtf8().toPercentEncoding() +
        "\nnombre=" + n.nombre.toUtf8().toPercentEncoding() +
        "\nuuid=" + n.uuid.toUtf8().toPercentEncoding() + "\ndesde=" + QByteArray::number(n.desde) +
        "\ncreado=" + QByteArray::number(n.creado) + '\n';
    std::lock_guard<std::mutex> g(bloqueo);
    abiertos.insert(ruta);
    if (n.numero > 0)
        porNumero.insert(ClaveNumero(n.servidor, n.puerto, n.numero), ruta);
    return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size() && f.commit();
}

namespace {

// With `bloqueo` held.
QString RutaDeNumero(const QString& servidor, int puerto, int numero, bool quita) {
    const QString clave = ClaveNumero(servidor, puerto, numero);
    return quita ? porNumero.take(clave) : porNumero.value(clave);
}

void SueltaRuta(const QString& ruta) {
    abiertos.remove(ruta);
}

void OlvidaRuta(const QString& ruta) {
    abiertos.remove(ruta);
    for (auto i = porNumero.begin(); i != porNumero.end();)
        i = i.value() == ruta ? porNumero.erase(i) : std::next(i);
    QFile::remove(ruta);
}

} // namespace

void Suelta(const QString& clave) {
    std::lock_guard<std::mutex> g(bloqueo);
    SueltaRuta(Ruta(clave));
}

void Suelta(const QString& servidor, int puerto, int numero) {
    std::lock_guard<std::mutex> g(bloqueo);
    const QString ruta = RutaDeNumero(servidor, puerto, numero, false);
    if (!ruta.isEmpty())
        SueltaRuta(ruta);
}

void Olvida(const QString& clave) {
    std::lock_guard<std::mutex> g(bloqueo);
    OlvidaRuta(Ruta(clave));
}

void Olvida(const QString& servidor, int puerto, int numero) {
    std::lock_guard<std::mutex> g(bloqueo);
    const QString ruta = RutaDeNumero(servidor, puerto, numero, true);
    if (!ruta.isEmpty())
        OlvidaRuta(ruta);
}

int RetiraHuerfanos(http_t* conexion, const QString& servidor, int puerto,
                    const std::function<void()>& respondio) {
    int retirados = 0;
    // A connection for each other scheduler, whose questions wait at most ten
    // seconds, and not once the program ends.
    std::map<QString, std::unique_ptr<ConexionHilo>> propias;
    for (const Registro& r : Huerfanos()) {
        if (plataforma::tareas::Parar())
            break;
        http_t* h = nullptr;
        if (conexion && (r.servidor != servidor || r.puerto != puerto))
            continue; // left to the look at start-up
        if (!r.Identifica()) {
            // The earlier version's record: its job cannot be told from
            // another that the scheduler numbers the same, and is left alone.
            QFile::remove(r.ruta);
            continue;
        }
        if (conexion) {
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
        const Resultado resultado = h ? Retira(h, r, respondio) : Resultado::Queda;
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
