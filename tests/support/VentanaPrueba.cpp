/*
 * Builds and takes apart the main window of each PruebaVentana test. SetUp saves the language and
 * sets 0, removes the preferences file, installs the scripted dialogs and the fixed screen, and
 * only then makes the window, so the window starts with all of them in place. TearDown closes the
 * window before it drops the dialogs and the screen, then restores the language, removes any
 * preferences file again and sets FijaDetener back to 0.
 */
#include "support/VentanaPrueba.h"

#include "app/Aplicacion.h"
#include "app/Controles.h"
#include "app/Preferencias.h"
#include "platform/Pantalla.h"
#include "print/Detener.h"
#include "texts/Textos.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

void PruebaVentana::SetUp() {
    idiomaPrevio_ = IdiomaActual;
    IdiomaActual = 0;
    // Every test starts as a first run: no preferences file.
    QFile::remove(RutaPreferencias());
    FijaDetener(0);
    dialogos_ = std::make_unique<DialogosInstalados>();
    plataforma::FijaMedidasPantalla(plataforma::MedidasPantalla{mmPantalla, pxPantalla});
    NuevaVentana();
}

void PruebaVentana::CierraVentana() {
    if (!ventana_)
        return;
    // Nothing modified: the window closes without a question.
    ventana_->Guardar1->setEnabled(false);
    ventana_.reset();
}

void PruebaVentana::NuevaVentana(bool atiende) {
    CierraVentana();
    ventana_ = std::make_unique<TFFolimatic>();
    ventana_->show();
    if (atiende)
        QCoreApplication::processEvents();
}

void PruebaVentana::TearDown() {
    CierraVentana();
    dialogos_.reset();
    plataforma::FijaMedidasPantalla(std::nullopt);
    // The language and Qt's own texts as before; a language chosen from the
    // menu leaves no preferences file behind.
    FijaIdioma(idiomaPrevio_);
    QFile::remove(RutaPreferencias());
    FijaDetener(0);
}

QAction* PruebaVentana::OpcionDe(int tipo) {
    auto& v = ventana();
    QAction* opciones[] = {v.Sequential1,       v.Code39,     v.Code128, v.Variabledata1,
                           v.EImagenMenuOption, v.VariableQR1};
    // `tipo` must be 0 to 5, the order of this array: 0 is Sequential1 and 5 is VariableQR1.
    return opciones[tipo];
}

MyLabel* PruebaVentana::Coloca(int tipo, QPoint enHoja) {
    auto& v = ventana();
    v.PageControl1->setCurrentIndex(2);
    OpcionDe(tipo)->trigger();
    // The click lands relative to Shape1: a sheet point of (100, 100) with Shape1 at (20, 30) is
    // clicked at (80, 70).
    QTest::mouseClick(v.Shape1, Qt::LeftButton, {}, enHoja - v.Shape1->pos());
    return v.etiquetaSeleccionada;
}

void PruebaVentana::EligeIdioma(std::int32_t idioma) {
    auto& v = ventana();
    // Emitted first, as when the menu opens, before the item is triggered. 1 picks English, 2
    // French, and any other value Spanish.
    emit v.Idioma1->aboutToShow();
    (idioma == 1 ? v.English1 : idioma == 2 ? v.French1 : v.castellano1)->trigger();
}

void PruebaVentana::Espera(int ms) {
    QElapsedTimer t;
    t.start();
    // Each pass handles events for at most 5 ms, so the wait ends at `ms` or a little after it.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
