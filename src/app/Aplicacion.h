#pragma once
// The application object: sets the product title and shows the errors that
// escape an event handler, as the class library's standard exception report does.
#include <QApplication>
#include <cstdint>
#include <functional>

class Aplicacion : public QApplication {
    Q_OBJECT
public:
    Aplicacion(int& argc, char** argv);
    // Waits a while for the work left off the window's thread (a print job's
    // withdrawal) before the program ends.
    ~Aplicacion() override;
    bool notify(QObject* receptor, QEvent* evento) override;

    // How long the program waits at its end for the work of its own threads.
    static constexpr int esperaFinalMs = 5000;

signals:
    // SIGTERM, SIGINT or SIGHUP (a logout, a shutdown, Ctrl+C) asks the
    // program to end; told through the event loop, never inside the signal.
    // With nobody to hear it, the signal does what it does by default.
    void TerminacionPedida();

public:
    // Shows an error that no handler caught: its text in a message box with the
    // error icon under the application's title; "Error desconocido" for an
    // error that carries no text of the program's kind.
    static void MuestraExcepcion(const QString& texto);
};

// Runs a command; an error it raises is shown as above. False when it failed.
bool EjecutaProtegido(const std::function<void()>& orden);

// The product title: the application's title and the about box's name.
inline const char* const TituloProducto = "Folimatic Vorlantix®";

// Sets the interface language (`IdiomaActual`: 0 Spanish and every value but 1
// and 2, 1 English, 2 French) and Qt's own translations for it, so that the
// buttons of message boxes and Qt's file, colour and font dialogs speak the
// language of the interface. Without Qt's translation files they stay English.
void FijaIdioma(std::int32_t idioma);
