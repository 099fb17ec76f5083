// Test main: a headless Qt application with its own empty settings folder.
#include "app/Aplicacion.h"
#include "render/DecodificadorExterno.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Without a display, a QApplication on xcb aborts; tests run offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);

    // Tests never read or write the user's own preferences.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QDir(config.path()).absolutePath().toLocal8Bit());

    Aplicacion app(argc, argv);
    // The picture decoder is not beside the test programs.
    decodificador::FijaRutaDecodificador(QStringLiteral(FOLIMATIC_BIN_DIR "/folimatic-decode"));
    // Tests run many at a time on busy machines: a large page may then take
    // longer than the program's own limit. Tests of the limit set their own.
    decodificador::FijaLimiteTiempo(std::chrono::seconds(60));
    return RUN_ALL_TESTS();
}
