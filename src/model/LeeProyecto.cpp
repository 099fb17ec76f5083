// Reading a project file into the main window.
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QLabel>
#include <QWidget>

void TFFolimatic::AbreProyecto(const QString& ruta) {
    // Reading project files comes with the project reader.
    plataforma::dialogos().CajaMensaje(
        this,
        TextoIdioma(96) + ruta +
            QStringLiteral("\n\nEsta versión de Folimatic todavía no lee archivos de proyecto."),
        TextoIdioma(88), plataforma::Botones::OK, plataforma::Icono::Error);
}

void TFFolimatic::CargaImagenesVariables(const std::vector<MyLabel*>&) {
    // Comes with the project reader.
}

void TFFolimatic::CargaQRVariables(const std::vector<MyLabel*>&) {
    // Comes with the project reader.
}
