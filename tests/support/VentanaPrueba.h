#pragma once
// A fresh main window for each test: scripted dialogs, a fixed screen of
// 1920 pixels over 527 millimetres, Spanish texts, no preferences file.
#include "app/Main.h"
#include "support/DialogosGuionados.h"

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
    // Makes a new window (the old one is closed without questions).
    void NuevaVentana();
    // The new-label menu item of a label kind.
    QAction* OpcionDe(int tipo);
    // Chooses the kind from the new-label menu and clicks the sheet at `enHoja`
    // (sheet coordinates), as a user places a label; the label made.
    MyLabel* Coloca(int tipo, QPoint enHoja = {100, 100});
    // Picks a language item from the Language menu, as the user does.
    void EligeIdioma(std::int32_t idioma);
    // Runs the event loop for about `ms` milliseconds.
    static void Espera(int ms);

    // Screen used by the window; change it before `NuevaVentana`.
    static constexpr int pxPantalla = 1920;
    static constexpr int mmPantalla = 527;

private:
    void CierraVentana();
    std::unique_ptr<TFFolimatic> ventana_;
    std::unique_ptr<DialogosInstalados> dialogos_;
    int idiomaPrevio_ = 0;
};
