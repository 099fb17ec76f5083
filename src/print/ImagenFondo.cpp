// The background picture under the sheet and its margins.
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QLabel>
#include <QWidget>

#include "app/Controles.h"

void TFFolimatic::CargaImagenFondo(const QString& ruta, QImage* bitmap) {
    Q_UNUSED(ruta);
    Q_UNUSED(bitmap);
    // Background pictures come with the picture loader; until then the load
    // fails the way a picture that cannot be read does.
    const QString mensaje =
        QStringLiteral("Esta versión de Folimatic todavía no carga imágenes de fondo.");
    PProgress->hide();
    rutaFondo.clear();
    Image1->clear();
    plataforma::dialogos().CajaMensaje(this, TextoIdioma(101) + QStringLiteral("\n\n") + mensaje,
                                       QStringLiteral("Error al intentar cargar la imagen"),
                                       plataforma::Botones::OK, plataforma::Icono::Error);
}

void TFFolimatic::AbreImagenFondo() {
    // Comes with the background picture.
}

void TFFolimatic::RecargaImagenFondo() {
    // Comes with the background picture.
}

void TFFolimatic::DibujaImagenFondo(QImage*, QLabel*) {
    // Comes with the background picture.
}

int TFFolimatic::AjustaImagen() {
    return 2; // Cancel: comes with the margins dialog
}
