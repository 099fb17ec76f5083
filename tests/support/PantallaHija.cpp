/*
 * Runs a single test again in a child process of the same test binary, under Qt's offscreen
 * platform, with a screen described by PantallaHija, and reports how the child ended. Nombre and
 * Razon derive a label and the overall scale from the same fields the child's screen is configured
 * from.
 */
#include "support/PantallaHija.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdlib>

QString PantallaHija::Nombre() const {
    // A logical dpi other than 96 names the screen by its dpi, and otherwise by its scale: 144
    // with base 96 gives "dpi-144-base-96", while 96 with "1.5" gives "escala-1.5".
    QString nombre = dpiLogico != 96 ? QStringLiteral("dpi-%1").arg(dpiLogico)
                                     : QStringLiteral("escala-") + QString::fromLatin1(escala);
    if (dpiBase > 0 && dpiBase != dpiLogico)
        nombre += QStringLiteral("-base-%1").arg(dpiBase);
    return nombre;
}

double PantallaHija::Razon() const {
    // The scale factor times the dpi ratio, with a base of 0 counting as a ratio of 1: "1.5" at
    // 144 over 96 gives 2.25.
    return std::atof(escala) * (dpiBase > 0 ? double(dpiLogico) / dpiBase : 1.0);
}

ResultadoHijo EjecutaEnPantalla(const QString& filtro, const PantallaHija& pantalla,
                                const QMap<QString, QString>& extra) {
    ResultadoHijo r;
    // The folder and the screen file in it are removed when this returns, after the child has
    // finished.
    QTemporaryDir carpeta;
    const QString config = carpeta.filePath(QStringLiteral("pantalla.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        r.salida = QStringLiteral("no screen file in ") + carpeta.path();
        return r;
    }
    // The .arg calls fill %1 to %4 in order: the logical dpi, the base dpi (the logical one when
    // no base is set), the width and the height.
    f.write(QStringLiteral(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %3,)"
                           R"( "height": %4, "logicalDpi": %1, "logicalBaseDpi": %2,)"
                           R"( "dpr": 1}], "windowFrameMargins": true})")
                .arg(pantalla.dpiLogico)
                .arg(pantalla.dpiBase > 0 ? pantalla.dpiBase : pantalla.dpiLogico)
                .arg(pantalla.ancho)
                .arg(pantalla.alto)
                .toUtf8());
    f.close();

    QProcess hijo;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(pantalla.escala));
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=") + config);
    // The extra variables are inserted last, so they can replace the scale and platform set above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        entorno.insert(it.key(), it.value());
    hijo.setProcessEnvironment(entorno);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same executable, limited by the filter to the chosen test.
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=") + filtro});
    // A child still running after two minutes is killed, and salida holds its stdout and stderr
    // merged.
    r.terminado = hijo.waitForFinished(120000);
    if (!r.terminado)
        hijo.kill();
    r.codigo = hijo.exitCode();
    r.salida = QString::fromUtf8(hijo.readAll());
    return r;
}
