#pragma once
// The printer set-up dialog: the installed printers, the chosen printer's
// papers and the orientation. A printer that takes sizes of its own also
// offers a size of the user's own, in millimetres within the printer's
// limits, kept as a paper of code DMPAPER_USER. On OK the choice goes into the
// program's printer object. The print system is asked away from the window
// (print/ConsultasCups.h): while it does not answer, the dialog shows what it
// last answered and says so, and takes the answer when it comes.
#include "platform/Impresora.h"
#include "print/ConsultasCups.h"

#include <QDialog>
#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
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
    // The size of the user's own: its group, shown for a printer that takes
    // one and enabled while the paper list's last entry (`MedidaPropia`) is
    // chosen; width and height in millimetres, with one decimal.
    QGroupBox* GrupoMedida = nullptr;
    QLabel *LabelAncho = nullptr, *LabelUnidadAncho = nullptr;
    QDoubleSpinBox* EditAncho = nullptr;
    QLabel *LabelAlto = nullptr, *LabelUnidadAlto = nullptr;
    QDoubleSpinBox* EditAlto = nullptr;
    QRadioButton* Vertical = nullptr;
    QRadioButton* Horizontal = nullptr;
    // Shown while the print system does not answer for the printer chosen
    // in the list; OK waits for that printer's papers.
    QLabel* LabelEstado = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    // The caption of the paper list's entry for a size of the user's own.
    static QString TextoMedidaPropia();
    // Whether that entry is chosen.
    bool MedidaPropia() const;
    // The texts of the state line: the printer does not answer, its papers as
    // last known or not known yet.
    static QString TextoSinRespuesta(bool conocidos);

private:
    // Fills the paper list with a printer's papers and selects `seleccion`
    // (by name) or else the printer's default paper; `propia` (tenths of a
    // millimetre) chooses the size of the user's own instead, where the
    // printer takes it.
    void LlenaPapeles(const QString& impresora, const QString& seleccion,
                      std::optional<QSize> propia = std::nullopt);
    // Shows a printer's papers as described, and the state line.
    void MuestraPapeles(const QString& seleccion, std::optional<QSize> propia);
    // Follows the chosen paper: its size goes into the width and height, which
    // are enabled for the size of the user's own only.
    void PapelElegido(int indice);
    // Takes what the print system answered since: the printer list, and the
    // papers of the printer shown.
    void TomaRespuestas();
    std::vector<plataforma::PapelImpresora> papeles;
    std::optional<plataforma::MedidasPropias> limites;
    // The printer whose papers are shown, and what was known of it then.
    QString mostrada;
    std::optional<consultas::Descripcion> descripcion;
    std::optional<std::optional<plataforma::MedidasPropias>> medidas;
    bool sinRespuesta = false; // its last question went unanswered
};
