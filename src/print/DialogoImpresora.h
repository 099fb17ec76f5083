#pragma once
// The printer set-up dialog: the installed printers, the chosen printer's
// papers and the orientation. On OK the choice goes into the program's
// printer object.
#include "platform/Impresora.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TPrinterSetupDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the chosen printer (the default printer when none is chosen) with
    // its paper. Raises EPrinter when there is no printer.
    explicit TPrinterSetupDialog(QWidget* padre = nullptr);

    // Runs the dialog through the program's dialogs; on OK writes the choice
    // into the printer object and returns true.
    bool Execute();
    // Writes the choice into the printer object: the printer, then its paper
    // and orientation. Raises EPrinter when the printer is gone.
    void AplicaEleccion();

    QLabel* LabelImpresora = nullptr;
    QComboBox* ComboImpresora = nullptr;
    QLabel* LabelPapel = nullptr;
    QComboBox* ComboPapel = nullptr;
    QGroupBox* GrupoOrientacion = nullptr;
    QRadioButton* Vertical = nullptr;
    QRadioButton* Horizontal = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

private:
    // Fills the paper list with a printer's papers and selects `seleccion`
    // (by name) or else the printer's default paper.
    void LlenaPapeles(const QString& impresora, const QString& seleccion);
    std::vector<plataforma::PapelImpresora> papeles;
};
