#pragma once
// The variable-data editor: the modal form in which the user edits the item
// list of one variable label (texts, picture paths or QR texts) in a
// two-column grid: row numbers and items. The clipboard, row insertion and
// deletion, select all, thumbnails of picture and QR items, folders of
// pictures, the problems of picture paths and the CSV import are at hand.
//
// The main window makes it with its list box of the label's kind and the
// label, shows it modally and, on OK, takes `ObtieneLista` and, for picture
// lists, the set `conProblema`; OK has already written the problem messages
// into the label's `ErroresItems`.
#include "vardata/ModeloLista.h"

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DelegadoLista;
class MyLabel;
class QAction;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTableView;

class TFDatoVariable : public QDialog {
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    static constexpr int kFilasIniciales = 84;
    static constexpr int kFilasReserva = 16; // empty rows after a loaded list
    static constexpr int kLadoMiniatura = 114;

    // `lista` is the main window's list box that holds the label's items;
    // neither it nor the label is owned.
    TFDatoVariable(QWidget* owner, QListWidget* lista, MyLabel* etiqueta);
    ~TFDatoVariable() override;

    // The edited list: the items from the first row through the last row whose
    // item is not empty (a blank counts), empty items between included, texts
    // exactly as typed. Every item empty: one empty item.
    std::vector<QString> ObtieneLista() const;
    // Copies the problem messages into the label, then closes with OK.
    void BtnOKClick();

    // ---- The grid's operations ----
    void CargaGrilla();
    void CopiaSeleccion();
    void BorraSeleccion();
    void PegaPortapapeles();
    void InsertaFilaArriba();
    void InsertaFilaAbajo();
    void EliminaFilas();
    void SeleccionaTodo();
    void LeeDirectorio();
    void LeeCarpetas(const QStringList& carpetas);
    void BtnLoadCSVClick();
    void CargaCSV(const std::vector<std::string>& columna);
    void ActivaEdicion(bool activa);
    bool EdicionActiva() const;

    // ---- Problems of picture paths and the thumbnail ----
    bool TieneProblema(const QString& ruta);
    bool HayProblemas();
    void ActualizaMiniatura();
    void MuestraMiniatura(const QString& item);
    void MuestraImagenRotaMiniatura();
    void ImgThumbnailDblClick();

    // ---- Events ----
    void FormShow();
    void Edit1Click();
    // A key in the grid or in its cell editor; true when it was used here.
    bool gridImageListKeyDown(QKeyEvent* evento, bool enEditor);
    void gridImageListSelectCell(int fila);
    void gridImageListMouseDown(const QPoint& posicion);
    void gridImageListDblClick();
    void gridImageListEnter();

    // ---- The grid for callers and tests ----
    int FilasGrilla() const;
    QString Celda(int fila) const;
    void FijaCelda(int fila, const QString& texto);
    int FilaActual() const;
    void FijaFilaActual(int fila);
    // The top and bottom rows of the selection (the current row when nothing
    // else is selected).
    std::pair<int, int> Seleccion() const;
    // Marks rows `arriba` to `abajo` as the selection, the current row on top.
    void FijaSeleccion(int arriba, int abajo);

    // ---- Fields ----
    MyLabel* etiqueta;
    std::int32_t tipo;
    std::unique_ptr<QImage> bmpMiniatura;
    QListWidget* lista;
    std::set<QString> conProblema;
    std::map<QString, QString> problemas;

    // ---- Controls ----
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Edit1 = nullptr; // the File menu
    QMenu* Edit2 = nullptr; // the Edit menu
    QAction* ReadDirectory1 = nullptr;
    QAction *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr, *SelectAll1 = nullptr;
    QAction *InsertRowAbove1 = nullptr, *InsertRowBelow1 = nullptr, *DeleteRow1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *Cut2 = nullptr, *Copy2 = nullptr, *Paste2 = nullptr, *SelectAll2 = nullptr;
    QAction *InsertRowAbove2 = nullptr, *InsertRowBelow2 = nullptr, *DeleteRow2 = nullptr;
    QWidget* PanelInfo = nullptr;
    QLabel* LabelInfo = nullptr;
    QWidget* Panel2 = nullptr;
    QTableView* gridImageList = nullptr;
    ModeloLista* modelo = nullptr;
    QLineEdit* EditError = nullptr;
    QPushButton* BtnDir = nullptr;
    QPushButton* BtnLoadCSV = nullptr;
    QLabel* LabelProblemas = nullptr;
    ImagenMiniatura* ImgThumbnail = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;

public slots:
    void reject() override; // closing the window: Cancel

protected:
    void showEvent(QShowEvent* evento) override;
    void wheelEvent(QWheelEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    friend class DelegadoLista;

    // Size and time of a file, to tell whether it changed.
    struct FirmaArchivo {
        qint64 tamano = -1;
        QDateTime modificado;
        bool operator==(const FirmaArchivo&) const = default;
    };
    static FirmaArchivo Firma(const QString& ruta);

    bool EsImagenes() const { return tipo == 4; }
    bool TieneMiniatura() const { return tipo == 4 || tipo == 5; }
    void OlvidaProblema(const QString& ruta);
    void RegistraFallo(const QString& ruta, const QString& mensaje);
    void ReevaluaProblemas();
    // The problems label shown while a path has a problem; without any, the
    // label and the error line cleared.
    void MuestraProblemas();
    void LimpiaMiniatura();
    void AjustaColumnaNumeros();
    void CierraEditor();
    QWidget* EditorAbierto() const;
    bool DentroDeGrilla(const QWidget* w) const;

    bool cargada = false;            // the grid took the list box's items
    QPointer<QWidget> editorAbierto; // the cell editor last made
    bool cerrandoEditor = false;
    // Paths whose picture failed to load, with the file as it was then: they
    // stay problems until the file changes.
    std::map<QString, FirmaArchivo> fallosCarga;
    // The picture now in the thumbnail, so that showing it again does not
    // read the file again.
    QString itemMiniatura;
    FirmaArchivo firmaMiniatura;
};

// True when the extension (with its point), in lower case, is one of the nine
// picture types that folders of pictures list: .png .jpg .jpeg .bmp .tif .tiff
// .wmf .emf .gif.
bool EsExtensionImagen(const QString& extension);
// The extension of a path's file name with its point, "" when it has none.
QString ExtensionDe(const QString& ruta);

// Where a picture of size `fuente` goes in a thumbnail of size `caja`: its own
// size when it fits, else shrunk keeping its proportions, centred.
QRect RectanguloMiniatura(QSize fuente, QSize caja);
// Draws `fuente` into the thumbnail `imagen` on white; a missing or empty
// source clears the thumbnail.
void DibujaMiniatura(const QImage* fuente, QLabel* imagen);

// The lines of a text: a line ends at LF, CR or CR LF; text after the last
// line break is one more line, a break at the very end adds none.
std::vector<QString> LineasDe(const QString& texto);
