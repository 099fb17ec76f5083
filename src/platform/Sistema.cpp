/*
 * Finds the executable's path and folder through Qt, and the XDG configuration folder for the
 * program's preferences, which it creates.
 */
#include "platform/Sistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace plataforma {

QString RutaPrograma() {
    QString ruta = QCoreApplication::applicationFilePath();
    if (ruta.isEmpty())
        ruta = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return ruta;
}

QString CarpetaPrograma() {
    QString carpeta = QCoreApplication::applicationDirPath();
    if (carpeta.isEmpty())
        carpeta = QFileInfo(RutaPrograma()).absolutePath();
    return carpeta;
}

QString CarpetaConfiguracion() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QString carpeta = base + QStringLiteral("/Vorlantix/Folimatic");
    // Parents are created too; a failure is not reported, and the path is returned anyway.
    QDir().mkpath(carpeta);
    return carpeta;
}

} // namespace plataforma
