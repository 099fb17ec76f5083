#pragma once
// The main window: the side panel with its three tabs, the sheet with its
// rulers, the progress panel, the status bar and the menus. It holds the sheet
// settings of the project and its labels.
#include "platform/Dialogos.h"
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QToolButton;
class QContextMenuEvent;
class QMouseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QWheelEvent;
class MyLabel;
class Pirulos;
class CajaPintura;
class MarcoImprimible;
class TrabajoImpresion;
class CacheImpresion;
namespace archivo {
struct DescripcionProyecto;
}

class TFFolimatic : public QMainWindow {
    Q_OBJECT
public:
    explicit TFFolimatic(QWidget* owner = nullptr);
    ~TFFolimatic() override;

    // Runs the window's creation steps; the constructor calls it.
    void FormCreate();

    // --- Project life cycle ---
    void NuevoProyecto();
    // The new project's printer: the default one, with its paper.
    void PoneImpresoraPredeterminada();
    // A step that set the project's printer with what the print system last
    // answered (or without the answer it never gave) runs again once the
    // print system answers: `paso`, or nothing more when it is empty.
    void EsperaImpresora(std::function<void()> paso);
    void RetomaPasoImpresora();
    // A read project's printers (the file's printer keys, in order): the last
    // one is chosen when it is installed; true when it is.
    bool EligeImpresoraDelProyecto(const std::vector<QString>& impresoras);
    // The printable-area frame: the printer's, or the whole sheet when its
    // printer is not found or its measures are not known yet.
    void PonMarcoImprimible(bool impresoraEncontrada);
    // A read project's printer and its stored paper, set again once the
    // print system answers what it did not answer while the file was read.
    void PoneImpresoraDelProyecto(const std::vector<QString>& impresoras, int codigo, int ancho,
                                  int largo, int orientacion, const QString& papel);
    bool CierraProyecto();
    // Asks to save a modified project (Yes, No, Cancel); `despues`, when
    // given, runs once the command goes on: after No, after a save that was
    // made, or at once when there is nothing to save.
    int PreguntaGuardar(const std::function<void()>& despues = {});
    int GuardarComo();
    // Saves to the project's file, or asks for one (GuardarComo) when it has
    // none; idYes when saved, idCancel when that Save dialog was cancelled.
    // Raises EInOutError when the file cannot be written.
    int GuardaProyecto();
    QString NombreProyecto() const;

    // --- Sheet coordinates and rulers ---
    double PxAMmX(int px) const;
    double PxAMmY(int px) const;
    int MmAPxX(double mm) const;
    int MmAPxY(double mm) const;
    void DibujaReglas();
    void DibujaReglaHor();
    void DibujaReglaVert();
    void TimerReglasTimer();
    void ScrollBox1MouseWheel(int wheelDelta, QPoint posRaton, bool& handled);
    void FormMouseWheel(int wheelDelta, QPoint posRaton, bool& handled);
    // A wheel or touchpad event over the window: each whole notch (120) scrolls
    // by the rule of FormMouseWheel, smaller deltas add up until they make one,
    // a sideways delta scrolls sideways, and a touchpad that reports pixels
    // scrolls by those pixels.
    void RuedaHoja(const QWheelEvent* evento, bool& handled);

    // --- Printer and paper ---
    void ConfiguraImpresora();
    void LeePapelImpresora();
    QRect AreaImprimible();
    // Writes a paper into the printer named by PrinterName. Several papers may
    // share a standard code (US Letter and ANSI A are both 1): the paper name
    // `nombre` chooses among them, else the printer's first paper of the code.
    void ConfiguraPapel(int codigo, int ancho, int largo, int orientacion,
                        const QString& nombre = QString());

    // --- Texts of the window ---
    void TraduceInterfaz();

    // --- Deferred work ---
    void ArmaTimerDiferido(void (TFFolimatic::*trabajo)());
    void AbreProyectoDiferido();
    void CargaImagenDiferida();
    void AbreProyecto(const QString& ruta);
    void CargaImagenFondo(const QString& ruta, QImage* bitmap);
    // A dropped file list, as the window's drop event hands it on.
    void ArchivosSoltados(const QStringList& rutas);

    // --- Commands ---
    void Archivo1Click();
    void Nuevo1Click();
    void Abrir1Click();
    void Guardar1Click();
    void Guardarcomo1Click();
    void Cerrar1Click();
    void Salir1Click();
    void IncluirImagenClick();
    void AyudadeFolimatic1Click();
    void WebSite1Click();
    void AcercadeFolimatic1Click();

    // --- Placing, moving and copying labels (app/Edicion.cpp) ---
    void LabelClic(MyLabel* etiqueta);
    void LabelMouseDown(MyLabel* etiqueta, QMouseEvent* evento);
    void LabelMouseMove(MyLabel* etiqueta, QMouseEvent* evento);
    void LabelMouseUp(MyLabel* etiqueta, QMouseEvent* evento);
    void LabelContextPopup(MyLabel* etiqueta, QContextMenuEvent* evento);
    void EncuadraEtiquetas();
    void EtiquetaClick();
    void Sequential1Click();
    // Tells Code 39 from Code 128 by the object name of the item that fired it.
    void Code39Click(QObject* sender);
    void Variabledata1Click();
    void EImagenMenuOptionClick();
    void VariableQR1Click();
    void BCancelarClick();
    // A click on the bare sheet or on the background picture; `posGlobal` is
    // where the mouse was, in screen coordinates.
    void Image1Click(QPoint posGlobal);
    void Shape1MouseDown(Qt::MouseButton boton, QPoint posGlobal);
    void Panel2ContextPopup(QPoint posGlobal);
    void Copiar1Click();
    void Cortar1Click();
    void Pegar1Click();
    void Eliminar1Click();
    void Eliminar_etiquetaExecute();
    void BitBtn11Click();
    void BitBtn6Click();
    // A new label of the kind `tipoNuevaEtiqueta` with its top-left corner at
    // `posGlobal` (screen coordinates).
    void CreaEtiqueta(QPoint posGlobal);
    void PegaEtiqueta();
    // Builds the pop-up menus of the new-label button, the labels and the sheet.
    void CreaMenusEmergentes();
    // (end of placing, moving and copying)

    // --- Property panel (app/PanelPropiedades.cpp, app/EditsPropiedades.cpp) ---
    void MuestraPropiedades(MyLabel* etiqueta);
    void MuestraPosicion(MyLabel* etiqueta);
    void MuestraTabSecuencial();
    void MuestraTabTextoVariable();
    void MuestraTabImagenVariable();
    void MuestraTabQRVariable();
    void TextosPorTipo(int pagina);
    void AjustaControlesPorTipo(MyLabel* etiqueta);
    // Gives the side panel the width that its widest property page needs in
    // the current language, so that the sheet does not move with the selection.
    void AjustaAnchoPanelLateral();
    void ActualizaLabel(QWidget* control);
    void ActualizaLabelBarras(QWidget* control);
    void AsignaIncremento(const QString& texto);
    static QString TextoSinSeleccion(const QLineEdit* edit);
    // Key filters of the property edits: `tecla` is the typed character; set
    // to 0 it is swallowed.
    void Edit1KeyPress(QObject* sender, QChar& tecla);
    void Edit9KeyPress(QObject* sender, QChar& tecla);
    void Edit1Enter(QObject* sender);
    void Edit1MouseDown(QObject* sender);
    void Edit1Exit(QObject* sender);
    void Edit6Change();
    void ComboLangChange();
    void AlignBtnLeftClick(QObject* sender);
    void Edit10KeyDown();
    void Edit10KeyPress();
    void Edit10Change();
    void PageControl1Changing();
    void PageControl1Change();
    void Image_LeftExecute();
    void Image_RightExecute();
    void Image_UpExecute();
    void Image_DownExecute();
    // The buttons of the printer and picture tabs (print/ConfigurarPagina.cpp,
    // print/ImagenFondo.cpp).
    void Eliminar_imagenExecute();
    void BtnConfigurarImpresoraClick();
    void BtnAbrirImagenClick();
    void SpeedButton4Click();
    // Installs the key and focus filter of the property edits.
    void InstalaFiltroEdits();
    // Builds the property box, the pop-up menus and the editing actions;
    // called once while the window's controls are made.
    void CreaPanelPropiedades();
    // Wires the Edit menu and the new-label button; called once the menus exist.
    void ConectaEdicion();
    // (end of property panel)

    // --- Background picture and margins (print/ImagenFondo.cpp) ---
    void AbreImagenFondo();
    void RecargaImagenFondo();
    void DibujaImagenFondo(QImage* imagen, QLabel* vista);
    int AjustaImagen();
    // A picture dropped on the window, loaded by the deferred timer. When it
    // cannot be loaded, the picture that was there stays.
    void ColocaImagenSoltada(const QString& ruta);
    // (end of background picture)

    // --- Project files (model/LeeProyecto.cpp, model/GuardaProyecto.cpp) ---
    void CargaImagenesVariables(const std::vector<MyLabel*>& etiquetas);
    void CargaQRVariables(const std::vector<MyLabel*>& etiquetas);
    // The project as its file stores it: the sheet settings, captions and labels.
    archivo::DescripcionProyecto DescribeProyecto() const;
    // Applies a project read from `ruta` to the window, which holds the new
    // empty project: settings, labels made, paper and sheet set, labels
    // rendered, the first one selected, pictures loaded, labels shown.
    void AplicaDescripcion(const QString& ruta, const archivo::DescripcionProyecto& proyecto);
    // The untitled name that the current project got when it was started.
    QString rutaSinNombre;
    // (end of project files)

    // --- Printing (print/) ---
    void Imprimir1Click();
    void SpeedButton3Click();
    void ImprimePliegos(std::int32_t primerPliego, std::int32_t ultimoPliego, std::int32_t series,
                        bool intercalar);
    void ImprimeEtiquetas();
    void SiguientePliego();
    QString verificaLabels();
    // A command that closes the project stops the run in progress as Cancel
    // does, but withdrawing its job: the labels are back on their first
    // values and the run ends at its next step without a message. False when
    // no run is in progress.
    bool DetieneImpresion();
    // The program is asked to end by a signal (a logout, a shutdown): a run
    // in progress stops, its job withdrawn (or, its document whole, left to
    // print), and the program ends once the run has, without questions.
    void TerminaPorSenal();
    // (end of printing)

    // --- Variable-data lists and resizing picture labels (app/ListasVariables.cpp) ---
    // Edits the selected variable label's items in the list editor; raises
    // interface text 109 when no label is selected.
    void EditaDatosVariables();
    // True when item `indice` of the selected label failed to load.
    bool EsItemConError(std::int32_t indice) const;
    void SpeedButton5Click();
    void ListBox1DblClick(QObject* sender);
    void ListBox1MouseDown(QObject* sender);
    // `pos` in the list's client coordinates.
    void ListBox1MouseMove(QObject* sender, QPoint pos);
    void ListBox1Click();
    void ListBox2Click();
    void ListBox3Click();
    // The drag of a resize handle; positions in screen coordinates.
    void PiruloMouseDown(QObject* sender, QPoint posGlobal);
    void PiruloMouseMove(QObject* sender, Qt::MouseButtons botones, QPoint posGlobal);
    void PiruloMouseUp(QObject* sender);
    void TimerQRTimer();
    // Wires the three lists and makes `TimerQR`; called once the property box exists.
    void CreaListasVariables();
    // (end of variable-data lists)

    // --- Preferences and language (app/Preferencias.cpp, app/Idioma.cpp) ---
    void LeePreferencias();
    // The window's size, and its minimum size, within its screen's available area.
    void AjustaAPantalla();
    void GuardaPreferencias();
    // Raises plataforma::EIniFileException when the language cannot be written.
    void GuardaIdioma(std::int32_t idioma);
    void Idioma1Click();
    void castellano1Click();
    void English1Click();
    void French1Click();
    // What the three language items do, for the language number given.
    void EligeIdioma(std::int32_t idioma);
    // (end of preferences and language)

    // The project counts as modified while Save is enabled.
    bool Modificado() const;
    void MarcaModificado();

    // --- A print run under way (app/OrdenesEdicion.cpp) ---
    // True while a print run prints the labels: from the moment it takes the
    // window's controls until it gives them back, however it ends. Nothing
    // may then change the labels, the sheet or the project that it prints:
    // the commands that edit are disabled, and their handlers return at once,
    // so that a shortcut, a mouse click or a queued event cannot slip
    // through. Cancel, the commands that close the project or the window,
    // Save and Help stay.
    bool ImpresionEnCurso() const { return impresionEnCurso; }
    // The run begins (true) or ends (false).
    void FijaImpresionEnCurso(bool enCurso);
    // Enables each command that edits as the window's state allows it now.
    void ActualizaOrdenesDeEdicion();

    // ---- Own fields ----
    int mmPantallaX = 0;
    int pxPantallaX = 0;
    int escalaPxX = 0, escalaMmX = 0, escalaPxY = 0, escalaMmY = 0;
    QPoint arrastrePos;
    QPoint arrastreOffset;
    QString PrinterName;
    QString PaperSize;
    QString nombrePapel;
    std::int16_t dmOrientation = 0;
    std::int32_t dmPaperSize = 0;
    double papermmx = 0, papermmy = 0;
    QImage bmpReglaHor, bmpReglaVert;
    std::unique_ptr<QImage> bmpFondo;
    std::uint8_t fondoCargado = 0;
    std::uint8_t colocandoEtiqueta = 0;
    std::vector<MyLabel*> label_vector;
    MyLabel* etiquetaSeleccionada = nullptr;
    MyLabel* etiquetaCopiada = nullptr;
    QPointer<QLineEdit> editPendiente;
    QPointer<QWidget> controlActivo;
    std::uint64_t n_pliegos = 0;
    std::unique_ptr<QTimer> timerDiferido;
    QString rutaPendiente;
    QString rutaImagenPendiente;
    QString rutaProyecto;
    QString rutaFondo;
    std::int32_t borde_left = 0, borde_top = 0, borde_right = 0, borde_bottom = 0;
    std::int32_t ajuste_predeterminado = 0;
    std::unique_ptr<Pirulos> pirulos;

    // ---- Controls ----
    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* BtnConfigurarImpresora = nullptr;
    QLabel* LabelImpresora = nullptr;
    QLabel *Label20 = nullptr, *LabelPapel = nullptr;
    QLabel *Label21 = nullptr, *LabelImprimible = nullptr;
    QLabel* Label15 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* BtnAbrirImagen = nullptr;
    QLabel *LblFile = nullptr, *Label17 = nullptr, *Label4 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QCheckBox* IncluirImagen = nullptr;
    QPushButton* BtnEliminarImagen = nullptr;
    QPushButton* Etiqueta = nullptr;
    QPushButton* BCancelar = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget *TabSheet4 = nullptr, *TabSheet5 = nullptr, *TabSheet6 = nullptr, *TabSheet7 = nullptr;
    QComboBox* ComboLang = nullptr;
    QListWidget *ListBox1 = nullptr, *ListBox2 = nullptr, *ListBox3 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* HojaScroll = nullptr; // the scrolled area that holds rulers and sheet
    CajaPintura* ReglaHor = nullptr;
    CajaPintura* ReglaVert = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Image1 = nullptr;
    MarcoImprimible* Shape1 = nullptr;
    QWidget* PProgress = nullptr;
    QLabel* LabelProgreso = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QTimer* TimerReglas = nullptr;

    QMenu *Archivo1 = nullptr, *Edicin1 = nullptr, *Idioma1 = nullptr, *Ayuda1 = nullptr;
    QAction *Nuevo1 = nullptr, *Abrir1 = nullptr, *Guardar1 = nullptr, *Guardarcomo1 = nullptr,
            *Cerrar1 = nullptr, *Imprimir1 = nullptr, *Salir1 = nullptr;
    QAction *Cortar1 = nullptr, *Copiar1 = nullptr, *Pegar1 = nullptr, *Eliminar1 = nullptr;
    QAction *castellano1 = nullptr, *English1 = nullptr, *French1 = nullptr;
    QAction *AyudadeFolimatic1 = nullptr, *WebSite1 = nullptr, *AcercadeFolimatic1 = nullptr;

    // The project file dialogs and the background picture dialog.
    plataforma::OpcionesArchivo OpenDialog1, SaveDialog1, OpenPictureDialog1;

    // The program's command-line arguments (without the program's name).
    static QStringList argumentos;

    // ---- Fields and controls of the editing of the sheet and the property panel ----
    std::int32_t tipoNuevaEtiqueta = 0;   // kind of the label that the next placing click makes
    QColor ColorDialog1Color = Qt::black; // the colour the colour dialog showed last
    QLabel *Label9 = nullptr, *Label10 = nullptr; // "X [mm]", "Y [mm]"
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label14 = nullptr, *Label12 = nullptr,
           *Label13 = nullptr, *Label8 = nullptr;
    QLineEdit *Edit3 = nullptr, *Edit4 = nullptr, *Edit9 = nullptr, *Edit5 = nullptr,
              *Edit6 = nullptr;
    QLabel *Label6 = nullptr, *Label7 = nullptr, *Label5 = nullptr;
    QLineEdit *Edit7 = nullptr, *Edit8 = nullptr, *Edit11 = nullptr;
    QLabel *Label3 = nullptr, *Label16 = nullptr, *Label19 = nullptr, *Label18 = nullptr;
    QToolButton *BitBtn11 = nullptr, *BitBtn6 = nullptr;
    QFrame* Panel4 = nullptr; // the label's font colour; a click works as BitBtn6
    QToolButton *AlignBtnLeft = nullptr, *AlignBtnCenter = nullptr, *AlignBtnRight = nullptr;
    QPushButton* Button2 = nullptr; // deletes the selected label
    QPushButton *SpeedButton5 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr;
    QMenu *PopupMenu1 = nullptr, *SequentialCode391 = nullptr;
    QAction *Sequential1 = nullptr, *Code39 = nullptr, *Code128 = nullptr, *N8 = nullptr,
            *Variabledata1 = nullptr, *EImagenMenuOption = nullptr, *VariableQR1 = nullptr;
    QMenu *LabelPopupMenu = nullptr, *PanelPopupMenu = nullptr;
    QAction *LabelCopy = nullptr, *LabelEliminar = nullptr, *Pegar2 = nullptr, *N5 = nullptr,
            *EliminarImagendeFondo1 = nullptr;
    QAction *Eliminar_etiqueta = nullptr, *Eliminar_imagen = nullptr;
    // Ctrl+Left, Ctrl+Right, Ctrl+Up and Ctrl+Down move the selected label by one pixel.
    QAction *Image_Left = nullptr, *Image_Right = nullptr, *Image_Up = nullptr,
            *Image_Down = nullptr;
    QAction* TeclaEscape = nullptr; // Escape presses BCancelar while it is shown
    // (end of editing fields)

    // ---- Fields and controls of the background picture ----
    // (end of background fields)

    // ---- Fields and controls of printing ----
    // Makes the job of a print run. Empty: a job on the project's CUPS queue;
    // a PDF file job (print/TrabajoImpresion.h) prints without a scheduler.
    std::function<std::unique_ptr<TrabajoImpresion>()> fabricaTrabajo;
    // The job of the run in progress and the pictures it keeps; null between runs.
    TrabajoImpresion* trabajoImpresion = nullptr;
    // The printer step waiting for the print system's answer (EsperaImpresora).
    std::function<void()> pasoImpresora;
    CacheImpresion* cacheImpresion = nullptr;
    // (end of printing fields)

    // ---- Fields and controls of the variable-data lists ----
    // The handle being dragged: its tag (10 to 17), whether a drag is on, and
    // the drag's reference point in screen coordinates.
    std::int32_t Tag = 0;
    std::uint8_t arrastrandoPirulo = 0;
    QPoint puntoPirulo;
    // One tick after a resize step rebuilds the picture of an image or QR label.
    QTimer* TimerQR = nullptr;
    // (end of variable-data fields)

protected:
    void closeEvent(QCloseEvent* evento) override;
    void dragEnterEvent(QDragEnterEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;
    void wheelEvent(QWheelEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CreaControles();
    void CreaMenus();
    void AjustaHoja(); // sizes the scrolled area to the sheet
    void (TFFolimatic::*trabajoDiferido)() = nullptr;
    QPoint ruedaAcumulada; // wheel deltas that have not made a whole notch yet
    bool ventanaCerrada = false;
    bool impresionEnCurso = false;  // see ImpresionEnCurso
    bool terminacionPedida = false; // a signal asked the program to end
    // Ends the program as a signal asks: the preferences saved, no question.
    void Termina();
};

// The one main window of the program.
extern TFFolimatic* FFolimatic;

// The busy state around long operations: hourglass cursor and the ruler timer
// stopped; on exit the cursor comes back and the ruler timer runs again.
class CursorOcupado {
public:
    CursorOcupado();
    ~CursorOcupado();
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;

private:
    QTimer* timer;
};
