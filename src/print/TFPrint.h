#pragma once
// The print dialog: the project's printer and paper, the number of sheets of
// the job, all sheets or a range of them, the number of copies of the run and
// collation. It starts nothing itself: the Print command reads its controls
// once it was confirmed. Every edit of its sheet count goes at once into the
// main window's sheet count; closed without printing while that count cannot
// be printed (empty, 0, too large), the main window gets back the count it had
// when the dialog opened.
#include <QDialog>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <utility>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class TFFolimatic;

class TFPrint : public QDialog {
    Q_OBJECT
public:
    explicit TFPrint(QWidget* owner);

    void CheckBox1Click();
    void SpinEdit1Change();
    void ENPliegosChange();
    void BtnPrintClick();

    TFFolimatic* principal = nullptr; // the owner as main window, or null

    QWidget* Panel1 = nullptr; // the white panel under the controls
    QGroupBox* GroupBox1 = nullptr;
    QLabel* LPrinter = nullptr;
    QLabel* LFormat = nullptr;
    QLabel* LPaperSize = nullptr;
    QLabel* LNPliegos = nullptr;
    QLineEdit* ENPliegos = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* LInstructions = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* LNCopies = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QPixmap ImageList1[2]; // 0 collated, 1 not collated
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnCancel = nullptr;

    // Every way the dialog closes: Print, Cancel, Escape, the close box.
    void done(int resultado) override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Sets copies and collation as the printer offers them: false while that
    // is not known yet.
    bool AplicaCapacidades();
    QString impresoraCapacidades;
    QTimer* esperaCapacidades = nullptr;
    bool tocadas = false;   // the user set copies or collation
    QString pliegosAlAbrir; // the main window's sheet count when the dialog opened
};

// A range text: "10-20" gives (10, 20), "7" (7, 7), "5-" (5, 0), "-5" (0, 5),
// "1-2-3" (1, 0); a part that is not a whole number counts as 0.
std::pair<std::int32_t, std::int32_t> LeeRango(const QString& texto);
// The message for a range whose first sheet comes after its last: it holds
// no sheet, and nothing would print.
QString MensajeRangoSinPliegos(std::int32_t primero, std::int32_t ultimo);

// The pictures of collated and uncollated copies: three sheets, twice.
QPixmap DibujaCopias(bool intercaladas);
