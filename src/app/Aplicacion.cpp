#include "app/Aplicacion.h"

#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "platform/Memoria.h"
#include "platform/TareasFondo.h"
#include "texts/Textos.h"

#include <QLibraryInfo>
#include <QMetaMethod>
#include <QPointer>
#include <QSocketNotifier>
#include <QTranslator>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signals that end the program, and the pipe that carries them from
// their handler to the event loop.
constexpr int SenalesDeFin[] = {SIGTERM, SIGINT, SIGHUP};
int tuberiaSenales[2] = {-1, -1};

void AlRecibirSenal(int senal) {
    const int guardado = errno;
    const unsigned char c = static_cast<unsigned char>(senal);
    (void)!::write(tuberiaSenales[1], &c, 1);
    errno = guardado;
}

} // namespace

Aplicacion::Aplicacion(int& argc, char** argv) : QApplication(argc, argv) {
    // A file-size limit (ulimit -f) must not kill the program in the middle of
    // a save: ignored, it makes the write fail (EFBIG) like any other.
    std::signal(SIGXFSZ, SIG_IGN);
    plataforma::AjustaMemoria();
    // The pictures are compiled into the static library: register them by hand.
    Q_INIT_RESOURCE(folimatic);
    setApplicationName(QStringLiteral("Folimatic"));
    setOrganizationName(QStringLiteral("Vorlantix"));
    // Not the display name: Qt would append it to every window title.
    plataforma::FijaTituloAplicacion(QString::fromUtf8(TituloProducto));
    setApplicationVersion(QStringLiteral("10.2"));

    if (tuberiaSenales[0] < 0 && ::pipe2(tuberiaSenales, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* aviso = new QSocketNotifier(tuberiaSenales[0], QSocketNotifier::Read, this);
        connect(aviso, &QSocketNotifier::activated, this, [this] {
            unsigned char c = 0;
            int senal = 0;
            while (::read(tuberiaSenales[0], &c, 1) == 1)
                senal = c;
            if (senal == 0)
                return;
            if (isSignalConnected(QMetaMethod::fromSignal(&Aplicacion::TerminacionPedida))) {
                emit TerminacionPedida();
                return;
            }
            std::signal(senal, SIG_DFL);
            std::raise(senal);
        });
        struct sigaction accion = {};
        accion.sa_handler = &AlRecibirSenal;
        sigemptyset(&accion.sa_mask);
        accion.sa_flags = SA_RESTART;
        for (int senal : SenalesDeFin)
            ::sigaction(senal, &accion, nullptr);
    }
}

Aplicacion::~Aplicacion() {
    plataforma::tareas::Termina(esperaFinalMs);
    for (int senal : SenalesDeFin)
        std::signal(senal, SIG_DFL);
}

void Aplicacion::MuestraExcepcion(const QString& texto) {
    plataforma::dialogos().CajaMensaje(activeWindow(), texto, plataforma::TituloAplicacion(),
                                       plataforma::Botones::OK, plataforma::Icono::Error);
}

bool Aplicacion::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const Exception& e) {
        MuestraExcepcion(e.Message);
    } catch (const std::exception& e) {
        MuestraExcepcion(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        MuestraExcepcion(QStringLiteral("Error desconocido"));
    }
    return false;
}

bool EjecutaProtegido(const std::function<void()>& orden) {
    try {
        orden();
        return true;
    } catch (const Exception& e) {
        Aplicacion::MuestraExcepcion(e.Message);
    } catch (const std::exception& e) {
        Aplicacion::MuestraExcepcion(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Aplicacion::MuestraExcepcion(QStringLiteral("Error desconocido"));
    }
    return false;
}

namespace {
// Qt's own texts in the interface language, but for the names of papers:
// those stay Qt's English names, because a paper's code is found by its name
// and the catalogs give two papers the same name (Spanish "Arquitecto C" for
// both Architect C and D, French "Legal Extra" for Letter Extra too).
class TraduccionQt : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* contexto, const char* texto, const char* desambiguacion,
                      int n) const override {
        if (qstrcmp(contexto, "QPageSize") == 0)
            return QString();
        return QTranslator::translate(contexto, texto, desambiguacion, n);
    }
};

// Qt's translations installed for the interface language, if any.
QPointer<QTranslator>& traduccionQt() {
    static QPointer<QTranslator> t;
    return t;
}
} // namespace

void FijaIdioma(std::int32_t idioma) {
    IdiomaActual = idioma;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QPointer<QTranslator>& actual = traduccionQt();
    if (actual) {
        QCoreApplication::removeTranslator(actual);
        delete actual;
    }
    // English is Qt's own language; Spanish stands for every other number.
    if (idioma == 1)
        return;
    const QString catalogo =
        idioma == 2 ? QStringLiteral("qtbase_fr") : QStringLiteral("qtbase_es");
    auto* nueva = new TraduccionQt(app);
    if (!nueva->load(catalogo, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete nueva;
        return;
    }
    QCoreApplication::installTranslator(nueva);
    actual = nueva;
}
