// Test main: a headless Qt application with its own empty settings folder.
#include "app/Aplicacion.h"
#include "render/DecodificadorExterno.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Without a display, a QApplication on xcb aborts; tests run offscreen,
    // on a desktop screen of 1600 × 1000 pixels (the main window fits it).
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir carpetaPantalla;
    const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
    if (plataforma.isEmpty() || plataforma == "offscreen") {
        const QString ruta = carpetaPantalla.filePath(QStringLiteral("pantalla.json"));
        QFile pantalla(ruta);
        if (pantalla.open(QIODevice::WriteOnly) &&
            pantalla.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1600,)"
                           R"( "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96,)"
                           R"( "dpr": 1}]})") > 0 &&
            pantalla.flush())
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(ruta));
        else
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // Tests never read or write the user's own preferences.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QDir(config.path()).absolutePath().toLocal8Bit());
    // Nor the records of the user's held print jobs.
    QTemporaryDir estado;
    qputenv("XDG_STATE_HOME", QDir(estado.path()).absolutePath().toLocal8Bit());

    Aplicacion app(argc, argv);
    // The picture decoder is not beside the test programs.
    decodificador::FijaRutaDecodificador(QStringLiteral(FOLIMATIC_BIN_DIR "/folimatic-decode"));
    // Tests run many at a time on busy machines: a large page may then take
    // longer than the program's own limit. Tests of the limit set their own.
    decodificador::FijaLimiteTiempo(std::chrono::seconds(60));
    return RUN_ALL_TESTS();
}
