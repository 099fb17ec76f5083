// The Help menu of the main window: the help document, the maker's web page
// and the about box.
#include "app/ABOUT.h"
#include "app/Main.h"
#include "app/Puntero.h"
#include "model/Archivos.h"
#include "platform/Dialogos.h"
#include "platform/Sistema.h"
#include "texts/Textos.h"

#include <QFileInfo>
#include <QUrl>
#include <memory>

void TFFolimatic::AyudadeFolimatic1Click() {
    if (!HayLectorPdf()) {
        MuestraMensaje(this, TextoIdioma(91), TextoIdioma(89));
        return;
    }
    // The help document of the current language, beside the program.
    const QString ruta = plataforma::CarpetaPrograma() + QLatin1Char('/') + TextoIdioma(90);
    if (!QFileInfo(ruta).isFile()) {
        // Say so rather than asking the desktop to open nothing.
        MuestraMensaje(this, TextoIdioma(100) + QStringLiteral("\n\n") + ruta, TextoIdioma(89));
        return;
    }
    plataforma::dialogos().AbreConEscritorio(QUrl::fromLocalFile(ruta));
}

void TFFolimatic::WebSite1Click() {
    plataforma::dialogos().AbreConEscritorio(QUrl(TextoIdioma(160)));
}

void TFFolimatic::AcercadeFolimatic1Click() {
    auto caja = std::make_unique<TAboutBox>(nullptr);
    plataforma::dialogos().EjecutaModal(*caja);
}
