#pragma once
// The CSV import form: one column of a CSV or other delimited text file as the
// item list of a variable label. The file is read whole as bytes, its
// character set guessed, and it is parsed again from the start whenever the
// user changes an option (character set, separator, text delimiter, header
// row); up to 20 rows are shown and the user picks a column.
#include "vardata/Csv.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ModeloVistaCsv;

// One entry of the character-set list: the name shown and its code page.
struct JuegoCaracteres {
    const char* nombre;
    std::int32_t codePage;
};
// The 22 character sets, in the order of the list.
extern const JuegoCaracteres JuegosCaracteres[22];

class TFImportCSV : public QDialog {
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    // The preview shows at most this many rows, whatever the file holds.
    static constexpr int kFilasVista = 20;
    // The preview draws at most this many characters of a cell (the rows keep
    // every cell whole). It offers every column of the data, drawing only the
    // columns in sight.
    static constexpr int kCaracteresVista = 256;

    // `nombreArchivo` is not copied: the caller keeps it alive while the form is open.
    TFImportCSV(QWidget* owner, const QString* nombreArchivo);
    ~TFImportCSV() override;

    // For every data row of the last parse, the cell of the chosen column
    // (UTF-8), or "" when the row is shorter or no column is chosen.
    std::vector<std::string> ColumnaSeleccionada() const;

    // Steps and events of the form.
    void FormCreate();
    void LlenaJuegosCaracteres();
    void SeleccionaJuegoDetectado(std::int32_t codigo);
    void Reprocesa();
    void LlenaVistaPrevia(TablaCsv&& tabla);
    void MuestraCantidadFilas();
    // Sizes the columns in sight that have not been sized yet to their widest
    // shown text; the others keep the default width until they come into sight.
    void AjustaAnchoColumnas();
    void ComboCharSetChange();
    void RadioGroup1Click(int item);
    void Edit1Change();
    void CbDelimiterChange();
    void chkHeaderClick();
    // A click on a cell of the preview: `columna` counts the fixed column, so
    // the first data column is 1.
    void gridPreviewClick(int columna);
    // A click on a cell of the fixed header row; column 0 clears the choice.
    void gridPreviewFixedCellClick(int columna);
    void ButtonOKClick();
    void ButtonCancelClick();

    // ---- Fields ----
    // The parser's options: separator, trimming and text delimiter; line
    // breaks always end a row and quoted cells always lose their quotes.
    char separator = ',';
    bool trim = true;
    char quoteChar = '"';
    std::int32_t columnNameIdx = -1; // 0 while the header row is skipped
    std::int32_t rowNameIdx = -1;    // no row-name column
    const QString* nombreArchivo;
    // The file as stored, never changed; the parse's text and cells share it
    // when it needs no conversion.
    std::shared_ptr<const std::string> bytes;
    TablaCsv filas;      // every data row of the last parse
    int columnaSel = -1; // the chosen grid column (1 the first data column), -1 none

    // ---- Controls ----
    QWidget* Panel1 = nullptr;
    QLabel* LabelImport = nullptr;
    QLabel* LabelCharSet = nullptr;
    QComboBox* ComboCharSet = nullptr;
    QLabel* LabelEncoding = nullptr;
    QCheckBox* chkHeader = nullptr;
    QLabel* LabelSeparator = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* RadioItems = nullptr; // the five items of RadioGroup1, ids 0 to 4
    QLineEdit* Edit1 = nullptr;
    QLabel* LabelDelimiter = nullptr;
    QComboBox* CbDelimiter = nullptr;
    QLabel* LabelColSeleccionada = nullptr;
    QLabel* LabelCol = nullptr;
    QLabel* Lbl20deX = nullptr;
    QTableView* gridPreview = nullptr;
    ModeloVistaCsv* modeloVista = nullptr; // the preview's cells, read from `filas`
    QWidget* Panel2 = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

public slots:
    void reject() override; // Esc and closing the window: Cancel

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool PreparaTexto(std::int32_t codePage);
    OpcionesCsv Opciones() const;
    void ElegirColumna(int columna);

    // The text the parser takes for the code page `cpTexto` (-1: none yet), so
    // that a change of separator, delimiter or header row does not convert
    // the file again: `textoCsv` from byte `desdeCsv` on. It is `bytes` itself
    // when the file needs no conversion.
    std::vector<bool> columnaMedida; // the preview's columns already sized
    std::int32_t cpTexto = -1;
    std::shared_ptr<const std::string> textoCsv;
    std::size_t desdeCsv = 0;
};
