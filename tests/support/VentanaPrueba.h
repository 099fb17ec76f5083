#pragma once
// A fresh main window for each test: scripted dialogs, a fixed screen of
// 1920 pixels over 527 millimetres, Spanish texts, no preferences file.
#include "app/Main.h"
#include "support/DialogosGuionados.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QAction;
class MyLabel;

class PruebaVentana : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TFFolimatic& ventana() { return *ventana_; }
    DialogosGuionados& guion() { return dialogos_->guion(); }
    // Makes a new window (the old one is closed without questions), shows it
    // and runs the message loop once; `atiende` false leaves the loop to the
    // test, as the program's own start leaves it to the application.
    void NuevaVentana(bool atiende = true);
    // The new-label menu item of a label kind.
    QAction* OpcionDe(int tipo);
    // Chooses the kind from the new-label menu and clicks the sheet at `enHoja`
    // (sheet coordinates), as a user places a label; the label made.
    MyLabel* Coloca(int tipo, QPoint enHoja = {100, 100});
    // Picks a language item from the Language menu, as the user does.
    void EligeIdioma(std::int32_t idioma);
    // Runs the event loop for about `ms` milliseconds.
    static void Espera(int ms);
    // Runs `abre` with Qt's own dialogs installed; once a modal dialog of type
    // `D` is up, `responde` acts on it and must close it. Whatever is still
    // open after 20 seconds is closed. False when no such dialog showed.
    template <class D>
    static bool AtiendeDialogoReal(const std::function<void()>& abre,
                                   const std::function<void(D&)>& responde) {
        DialogosInstalados reales(std::make_unique<plataforma::DialogosQt>());
        bool visto = false;
        QTimer espera;
        espera.setInterval(20);
        QObject::connect(&espera, &QTimer::timeout, [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            espera.stop();
            visto = true;
            responde(*d);
        });
        // Never left waiting: whatever is still open after 20 seconds is closed.
        QTimer salvavidas;
        salvavidas.setSingleShot(true);
        QObject::connect(&salvavidas, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget())
                m->close();
        });
        espera.start();
        salvavidas.start(20000);
        abre();
        return visto;
    }

    // Screen used by the window; change it before `NuevaVentana`.
    static constexpr int pxPantalla = 1920;
    static constexpr int mmPantalla = 527;

private:
    void CierraVentana();
    std::unique_ptr<TFFolimatic> ventana_;
    std::unique_ptr<DialogosInstalados> dialogos_;
    int idiomaPrevio_ = 0;
};
