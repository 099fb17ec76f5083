#pragma once
// Runs one test of the current test program again in a child process on
// another screen: a desktop scale factor (QT_SCALE_FACTOR) and a font
// resolution (the offscreen screen's logical dots per inch), so that a test
// can compare what the program does on each.
#include <QMap>
#include <QString>

struct PantallaHija {
    const char* escala = "1"; // QT_SCALE_FACTOR
    // The desktop's font resolution (QImage and point sizes follow it).
    int dpiLogico = 96;
    int ancho = 1600, alto = 1000; // the screen in device pixels
    // The resolution that Qt takes for 100 %; 0: `dpiLogico`, so that the
    // font resolution scales nothing. 120 over 96 scales the screen by 1.25,
    // as Qt does on X11 with Xft.dpi: 120.
    int dpiBase = 0;
    // A name for messages and file names: "escala-1.5", "dpi-120".
    QString Nombre() const;
    // The device pixel ratio that the screen gets.
    double Razon() const;
};

// The screens that a project must look, save and print the same on.
inline constexpr PantallaHija kPantallasHijas[] = {
    {"1", 96}, {"1.5", 96}, {"2", 96}, {"1", 120}, {"1", 120, 1600, 1000, 96}};

struct ResultadoHijo {
    bool terminado = false;
    int codigo = -1;
    QString salida; // standard output and error
};

// Runs the tests of this program that `filtro` selects (--gtest_filter) on
// the screen `pantalla`, offscreen, with the extra
// environment variables `extra`.
ResultadoHijo EjecutaEnPantalla(const QString& filtro, const PantallaHija& pantalla,
                                const QMap<QString, QString>& extra = {});
