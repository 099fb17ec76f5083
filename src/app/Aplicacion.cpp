#include "app/Aplicacion.h"

#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "platform/Memoria.h"
#include "texts/Textos.h"

#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <csignal>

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
