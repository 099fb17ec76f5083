#pragma once
// The small modal message form: a presenter pointing at the message, and an OK
// button. `MuestraMensaje` is the program's usual way to show a message under
// a caption.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class TFPuntero : public QDialog {
    Q_OBJECT
public:
    explicit TFPuntero(QWidget* owner = nullptr);

    QLabel* Image1 = nullptr;       // the presenter picture, 150 x 130
    QLabel* Label1 = nullptr;       // the message, 248 x 105, words wrapped
    QPushButton* Button1 = nullptr; // closes the form with OK

protected:
    void showEvent(QShowEvent* evento) override;
};

// Shows `texto` under the caption `titulo` in a new message form without an
// owner and returns when the user closes it. `forma` (the caller) is not used.
void MuestraMensaje(QWidget* forma, const QString& texto, const QString& titulo);

// Centres a form that has no owner over the program's main window, when one is
// shown; otherwise leaves the placement to the window system.
void CentraSobreVentanaPrincipal(QWidget& forma);
