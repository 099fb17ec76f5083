#include "app/Aplicacion.h"

#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "platform/Memoria.h"

Aplicacion::Aplicacion(int& argc, char** argv) : QApplication(argc, argv) {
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
