#pragma once
// The paper-size form: asks for the sheet's width and height in millimetres
// when no printer can be set up.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFPapel : public QDialog {
    Q_OBJECT
public:
    // Modal results of the two buttons.
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    // The largest sheet side, in millimetres, that the sheet is given.
    static constexpr int MaximoMm = 10000;

    explicit TFPapel(QWidget* padre = nullptr);

    // Sets the captions in the current language.
    void FormCreate();

    // The typed width and height as whole numbers of millimetres (0 when the
    // text is not a whole number).
    int Ancho() const;
    int Alto() const;

    QLabel* Label5 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel *Label1 = nullptr, *Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel *Label2 = nullptr, *Label4 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// A whole decimal number with an optional sign (leading blanks allowed), or
// `predeterminado` when the text is anything else or does not fit 32 bits.
int StrToIntDef(const QString& texto, int predeterminado);
