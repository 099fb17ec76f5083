// Folimatic: numbering printed forms.
#include "app/Main.h"
#include "app/Aplicacion.h"

int main(int argc, char** argv) {
    Aplicacion app(argc, argv);
    // Arguments after the program's own path.
    TFFolimatic::argumentos = QCoreApplication::arguments().mid(1);
    int resultado = 0;
    {
        // The block destroys the window before the application object.
        TFFolimatic ventana;
        ventana.show();
        resultado = app.exec();
    }
    return resultado;
}
