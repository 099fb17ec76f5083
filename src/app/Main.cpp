/*
 * Builds the main window and connects its commands. The constructor makes the widgets, then the
 * menus, then runs FormCreate, which translates every text and starts an empty project.
 * TraduceInterfaz needs all of these to exist, so this order must hold. The global FFolimatic
 * points at the window from the constructor until the destructor; CursorOcupado uses it to reach
 * the ruler timer. Opening a project or a dropped picture is queued on a single-shot timer, and a
 * newer request replaces an older one. Each File command first applies any value typed and not yet
 * confirmed, through Archivo1Click.
 */
#include "app/Main.h"

#include "app/Aplicacion.h"
#include "app/Controles.h"
#include "app/ListasVariables.h"
#include "app/Mnemonicos.h"
#include "app/Pirulos.h"
#include "app/Preferencias.h"
#include "model/MyLabel.h"
#include "platform/Excepciones.h"
#include "print/Detener.h"
#include "print/RetenidosCups.h"
#include "texts/Textos.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

// Set by the constructor and cleared by the destructor. CursorOcupado checks it for null, so a
// busy state made with no window touches no timer.
TFFolimatic* FFolimatic = nullptr;
// FormCreate opens a project only when this holds exactly one argument.
QStringList TFFolimatic::argumentos;

// ---------------------------------------------------------------------------
// Busy state

CursorOcupado::CursorOcupado() : timer(FFolimatic ? FFolimatic->TimerReglas : nullptr) {
    // Qt keeps a stack of override cursors, so each constructor must be matched by one restore in
    // the destructor, even when busy states are nested.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (timer)
        timer->stop();
}

// Restarts the timer captured at construction, whether or not it was running before.
CursorOcupado::~CursorOcupado() {
    QGuiApplication::restoreOverrideCursor();
    if (timer)
        timer->start();
}

// ---------------------------------------------------------------------------
// Construction

TFFolimatic::TFFolimatic(QWidget* owner) : QMainWindow(owner) {
    // The global is set first, so code that runs during construction can reach the window through
    // it. Until CreaControles makes TimerReglas, a CursorOcupado finds no timer.
    FFolimatic = this;
    setObjectName(QStringLiteral("FFolimatic"));
    // Controls come before menus, because ConectaEdicion wires the new-label button that
    // CreaPanelPropiedades makes. FormCreate runs last, because it needs pirulos and every control
    // and menu.
    CreaControles();
    CreaMenus();
    bmpFondo = std::make_unique<QImage>();
    pirulos = std::make_unique<Pirulos>(this);
    FormCreate();
}

void TFFolimatic::CreaControles() {
    // AjustaAPantalla later fits this minimum size, and the window's size, to the screen's
    // available area.
    setMinimumSize(800, 680);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5)); // white smoke
    setPalette(paleta);
    setWindowIcon(QIcon(QStringLiteral(":/folimatic-128.png")));

    auto* central = new QWidget(this);
    auto* fila = new QHBoxLayout(central);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    setCentralWidget(central);

    // Side panel with its three tabs.
    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // As wide as its tabs and the property box need in the current language.
    Panel1->setMinimumWidth(233);
    // The panel does not widen with the window. The sheet area, added with stretch 1, takes the
    // extra width.
    Panel1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* lateral = new QVBoxLayout(Panel1);
    lateral->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    lateral->addWidget(PageControl1);
    fila->addWidget(Panel1);

    // Printer tab.
    TabSheet1 = new QWidget;
    auto* v1 = new QVBoxLayout(TabSheet1);
    GroupBox1 = new QGroupBox(TabSheet1);
    auto* g1 = new QVBoxLayout(GroupBox1);
    BtnConfigurarImpresora = new QPushButton(GroupBox1);
    BtnConfigurarImpresora->setObjectName(QStringLiteral("BtnConfigurarImpresora"));
    LabelImpresora = new QLabel(GroupBox1);
    LabelImpresora->setObjectName(QStringLiteral("LabelImpresora"));
    LabelImpresora->setWordWrap(true);
    Label20 = new QLabel(GroupBox1);
    LabelPapel = new QLabel(GroupBox1);
    LabelPapel->setObjectName(QStringLiteral("LabelPapel"));
    Label21 = new QLabel(GroupBox1);
    LabelImprimible = new QLabel(GroupBox1);
    LabelImprimible->setObjectName(QStringLiteral("LabelImprimible"));
    Label15 = new QLabel(GroupBox1);
    Edit10 = new QLineEdit(GroupBox1);
    Edit10->setObjectName(QStringLiteral("Edit10"));
    BitBtn1 = new QPushButton(GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    for (QWidget* w : std::initializer_list<QWidget*>{BtnConfigurarImpresora, LabelImpresora,
                                                      Label20, LabelPapel, Label21, LabelImprimible,
                                                      Label15, Edit10, BitBtn1})
        g1->addWidget(w);
    g1->addStretch();
    v1->addWidget(GroupBox1);
    // Tab titles are left empty here. TraduceInterfaz fills them by index 0, 1 and 2, so the tab
    // order must match those indices.
    PageControl1->addTab(TabSheet1, QString());

    // Background picture tab.
    TabSheet2 = new QWidget;
    auto* v2 = new QVBoxLayout(TabSheet2);
    GroupBox2 = new QGroupBox(TabSheet2);
    auto* g2 = new QVBoxLayout(GroupBox2);
    BtnAbrirImagen = new QPushButton(GroupBox2);
    LblFile = new QLabel(GroupBox2);
    LblFile->setObjectName(QStringLiteral("LblFile"));
    LblFile->setWordWrap(true);
    Label17 = new QLabel(GroupBox2);
    Label17->setObjectName(QStringLiteral("Label17"));
    SpeedButton4 = new QPushButton(GroupBox2);
    IncluirImagen = new QCheckBox(GroupBox2);
    IncluirImagen->setObjectName(QStringLiteral("IncluirImagen"));
    BtnEliminarImagen = new QPushButton(GroupBox2);
    Label4 = new QLabel(GroupBox2);
    for (QWidget* w :
         std::initializer_list<QWidget*>{BtnAbrirImagen, LblFile, Label17, SpeedButton4,
                                         IncluirImagen, BtnEliminarImagen, Label4})
        g2->addWidget(w);
    g2->setAlignment(BtnEliminarImagen, Qt::AlignLeft); // a button the size of its icon
    g2->addStretch();
    v2->addWidget(GroupBox2);
    PageControl1->addTab(TabSheet2, QString());

    // Labels tab.
    TabSheet3 = new QWidget;
    auto* v3 = new QVBoxLayout(TabSheet3);
    Etiqueta = new QPushButton(TabSheet3);
    BCancelar = new QPushButton(TabSheet3);
    GroupBox4 = new QGroupBox(TabSheet3);
    auto* g4 = new QVBoxLayout(GroupBox4);
    PageControl2 = new QTabWidget(GroupBox4);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    TabSheet4 = new QWidget;
    TabSheet5 = new QWidget;
    TabSheet6 = new QWidget;
    TabSheet7 = new QWidget;
    ComboLang = new QComboBox(TabSheet4);
    ComboLang->setObjectName(QStringLiteral("ComboLang"));
    (new QVBoxLayout(TabSheet4))->addWidget(ComboLang);
    ListBox1 = new ListaItems(TabSheet5);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    (new QVBoxLayout(TabSheet5))->addWidget(ListBox1);
    ListBox2 = new ListaItems(TabSheet6);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    (new QVBoxLayout(TabSheet6))->addWidget(ListBox2);
    ListBox3 = new ListaItems(TabSheet7);
    ListBox3->setObjectName(QStringLiteral("ListBox3"));
    (new QVBoxLayout(TabSheet7))->addWidget(ListBox3);
    // TraduceInterfaz and TextosPorTipo address these pages by index 0 to 3, in this order.
    for (QWidget* t : {TabSheet4, TabSheet5, TabSheet6, TabSheet7})
        PageControl2->addTab(t, QString());
    g4->addWidget(PageControl2);
    v3->addWidget(Etiqueta);
    v3->addWidget(GroupBox4);
    v3->addWidget(BCancelar);
    PageControl1->addTab(TabSheet3, QString());

    // The sheet area: rulers, the white sheet and the progress panel.
    ScrollBox1 = new QScrollArea(central);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The scrolled widget keeps the size it is given instead of following the viewport, so scroll
    // bars appear when the sheet is larger than the view.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->horizontalScrollBar()->setSingleStep(68);
    ScrollBox1->verticalScrollBar()->setSingleStep(8);
    HojaScroll = new QWidget;
    HojaScroll->setObjectName(QStringLiteral("HojaScroll"));
    ScrollBox1->setWidget(HojaScroll);
    // Wheel events on the viewport reach eventFilter before the scroll area can scroll by itself.
    ScrollBox1->viewport()->installEventFilter(this);
    fila->addWidget(ScrollBox1, 1);

    ReglaHor = new CajaPintura(HojaScroll);
    ReglaHor->setObjectName(QStringLiteral("ReglaHor"));
    // The horizontal ruler starts at x 25 and the vertical one at y 21, the same offsets as Panel2
    // below, so the marks line up with the sheet's origin. Their lengths stay zero until they are
    // sized elsewhere.
    ReglaHor->setGeometry(25, 0, 0, 15);
    // Painting only copies the cached image; DibujaReglaHor builds that image, so a paint event
    // never recomputes the ruler.
    ReglaHor->alPintar = [this](QPainter& p) { p.drawImage(0, 0, bmpReglaHor); };
    ReglaVert = new CajaPintura(HojaScroll);
    ReglaVert->setObjectName(QStringLiteral("ReglaVert"));
    ReglaVert->setGeometry(0, 21, 15, 0);
    ReglaVert->setAutoFillBackground(true);
    ReglaVert->alPintar = [this](QPainter& p) { p.drawImage(0, 0, bmpReglaVert); };

    Panel2 = new QWidget(HojaScroll);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(25, 21, 0, 0);
    Panel2->setAutoFillBackground(true);
    QPalette blanca = Panel2->palette();
    blanca.setColor(QPalette::Window, Qt::white);
    Panel2->setPalette(blanca);
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 0, 0);
    Shape1 = new MarcoImprimible(Panel2);
    Shape1->setObjectName(QStringLiteral("Shape1"));

    // The parent is the scroll area, not HojaScroll, so the progress panel stays in place while
    // the sheet scrolls. It is hidden between print runs.
    PProgress = new QWidget(ScrollBox1);
    PProgress->setObjectName(QStringLiteral("PProgress"));
    PProgress->setAutoFillBackground(true);
    auto* progreso = new QHBoxLayout(PProgress);
    LabelProgreso = new QLabel(PProgress);
    SpeedButton3 = new QPushButton(PProgress);
    SpeedButton3->setText(QStringLiteral("X"));
    PonHint(SpeedButton3, QStringLiteral("Cancelar"));
    progreso->addWidget(LabelProgreso);
    progreso->addWidget(SpeedButton3);
    PProgress->hide();

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    // Every 500 ms TimerReglasTimer runs. Each CursorOcupado stops the timer for the length of a
    // long operation.
    TimerReglas = new QTimer(this);
    TimerReglas->setObjectName(QStringLiteral("TimerReglas"));
    TimerReglas->setInterval(500);
    connect(TimerReglas, &QTimer::timeout, this, &TFFolimatic::TimerReglasTimer);
    TimerReglas->start();

    connect(IncluirImagen, &QCheckBox::clicked, this, &TFFolimatic::IncluirImagenClick);
    // Typed values, including the sheet count in Edit10, are applied before printing. Both steps
    // run inside one EjecutaProtegido call.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        EjecutaProtegido([this] {
            Archivo1Click(); // what was typed is printed
            Imprimir1Click();
        });
    });
    connect(SpeedButton3, &QPushButton::clicked, this, &TFFolimatic::SpeedButton3Click);

    // The property box, the pop-up menus and the buttons of the side panel.
    CreaPanelPropiedades();
    CreaListasVariables();
}

void TFFolimatic::CreaMenus() {
    // Makes a named action, with a shortcut only when one is given, and adds it to the menu. A
    // null handler leaves the action unconnected; ConectaEdicion wires the Edit items later.
    auto accion = [this](QMenu* menu, const char* nombre, QKeySequence atajo,
                         void (TFFolimatic::*manejador)()) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(nombre));
        if (!atajo.isEmpty())
            a->setShortcut(atajo);
        // A command of the File menu, by menu or by shortcut, first applies a
        // value typed in the property panel and not yet confirmed, as Enter
        // and opening the menu do.
        const bool archivo = menu == Archivo1;
        if (manejador)
            connect(a, &QAction::triggered, this, [this, manejador, archivo] {
                EjecutaProtegido([&] {
                    if (archivo)
                        Archivo1Click();
                    (this->*manejador)();
                });
            });
        menu->addAction(a);
        return a;
    };

    Archivo1 = menuBar()->addMenu(QString());
    Archivo1->setObjectName(QStringLiteral("Archivo1"));
    Nuevo1 =
        accion(Archivo1, "Nuevo1", QKeySequence(Qt::CTRL | Qt::Key_N), &TFFolimatic::Nuevo1Click);
    Abrir1 = accion(Archivo1, "Abrir1", {}, &TFFolimatic::Abrir1Click);
    Archivo1->addSeparator();
    Guardar1 = accion(Archivo1, "Guardar1", QKeySequence(Qt::CTRL | Qt::Key_S),
                      &TFFolimatic::Guardar1Click);
    // Save starts disabled, and its enabled state is the project's modified flag (see Modificado).
    Guardar1->setEnabled(false);
    Guardarcomo1 = accion(Archivo1, "Guardarcomo1", {}, &TFFolimatic::Guardarcomo1Click);
    Cerrar1 = accion(Archivo1, "Cerrar1", {}, &TFFolimatic::Cerrar1Click);
    Archivo1->addSeparator();
    Imprimir1 = accion(Archivo1, "Imprimir1", QKeySequence(Qt::CTRL | Qt::Key_P),
                       &TFFolimatic::Imprimir1Click);
    Archivo1->addSeparator();
    Salir1 =
        accion(Archivo1, "Salir1", QKeySequence(Qt::ALT | Qt::Key_F4), &TFFolimatic::Salir1Click);

    Edicin1 = menuBar()->addMenu(QString());
    Edicin1->setObjectName(QStringLiteral("Edicin1"));
    // These actions have no handler here; ConectaEdicion, called below, connects them.
    Cortar1 = accion(Edicin1, "Cortar1", QKeySequence::Cut, nullptr);
    Copiar1 = accion(Edicin1, "Copiar1", QKeySequence::Copy, nullptr);
    Pegar1 = accion(Edicin1, "Pegar1", QKeySequence::Paste, nullptr);
    Eliminar1 = accion(Edicin1, "Eliminar1", {}, nullptr);
    ConectaEdicion();

    Idioma1 = menuBar()->addMenu(QString());
    Idioma1->setObjectName(QStringLiteral("Idioma1"));
    castellano1 = accion(Idioma1, "castellano1", {}, &TFFolimatic::castellano1Click);
    English1 = accion(Idioma1, "English1", {}, &TFFolimatic::English1Click);
    French1 = accion(Idioma1, "French1", {}, &TFFolimatic::French1Click);
    // Each language is named in its own language and is never retranslated; TraduceInterfaz leaves
    // these three texts alone.
    castellano1->setText(QStringLiteral("Español"));
    English1->setText(QStringLiteral("English"));
    French1->setText(QStringLiteral("Français"));
    for (QAction* a : {castellano1, English1, French1})
        a->setCheckable(true);
    // Runs each time the Language menu is about to open.
    connect(Idioma1, &QMenu::aboutToShow, this, &TFFolimatic::Idioma1Click);

    Ayuda1 = menuBar()->addMenu(QString());
    Ayuda1->setObjectName(QStringLiteral("Ayuda1"));
    AyudadeFolimatic1 = accion(Ayuda1, "AyudadeFolimatic1", QKeySequence(Qt::Key_F1),
                               &TFFolimatic::AyudadeFolimatic1Click);
    WebSite1 = accion(Ayuda1, "WebSite1", {}, &TFFolimatic::WebSite1Click);
    WebSite1->setText(QStringLiteral("Web Site"));
    AcercadeFolimatic1 =
        accion(Ayuda1, "AcercadeFolimatic1", {}, &TFFolimatic::AcercadeFolimatic1Click);

    // Opening the File, Edit or Help menu applies what was typed.
    for (QMenu* m : {Archivo1, Edicin1, Ayuda1})
        connect(m, &QMenu::aboutToShow, this, &TFFolimatic::Archivo1Click);

    // The open dialog's title and filter stay fixed. The save and picture dialogs get theirs from
    // TraduceInterfaz. The filter holds a description and a pattern separated by "|".
    OpenDialog1.extensionPredeterminada = QStringLiteral("fmc");
    OpenDialog1.titulo = QStringLiteral("Abrir archivo de Folimatic");
    OpenDialog1.filtro = QStringLiteral("Archivo de Folimatic (*.fmc)|*.FMC");
    SaveDialog1.extensionPredeterminada = QStringLiteral("fmc");
}

void TFFolimatic::FormCreate() {
    // The resize handles are moved onto the sheet, so they are placed in the sheet's coordinates.
    pirulos->SetParent(Panel2);
    // The stored language is set before TraduceInterfaz reads texts in it.
    FijaIdioma(LeeIdioma());
    TraduceInterfaz();
    // TraduceInterfaz leaves the combo with no entry selected (index -1); this shows the first
    // entry.
    ComboLang->setCurrentIndex(0);
    // The default size is applied first; AjustaAPantalla then fits it to the screen, and
    // LeePreferencias runs after both.
    resize(1060, 670);
    AjustaAPantalla();
    LeePreferencias();
    // Print jobs left held by an instance that died are withdrawn, away from the window.
    retenidos::RetiraHuerfanosEnSegundoPlano();
    // A logout or a shutdown ends the program through its event loop.
    if (auto* app = qobject_cast<Aplicacion*>(QCoreApplication::instance()))
        connect(app, &Aplicacion::TerminacionPedida, this, &TFFolimatic::TerminaPorSenal);
    // The window always starts with an empty project. A file named on the command line replaces it
    // about 10 ms later, once the event loop runs.
    NuevoProyecto();
    // Zero arguments, or two or more, open nothing.
    if (argumentos.size() == 1) {
        rutaPendiente = argumentos.constFirst();
        ArmaTimerDiferido(&TFFolimatic::AbreProyectoDiferido);
    }
    // Drops are accepted only once the window is fully set up.
    setAcceptDrops(true);
}

TFFolimatic::~TFFolimatic() {
    // Yielding gives a running print thread a chance to see the stop request before the window
    // goes away.
    FijaDetener(1); // a print run still going stops
    QThread::yieldCurrentThread();
    setAcceptDrops(false);
    // The handles and the pending deferred timer are released before the QMainWindow base deletes
    // the child widgets. Deleting the timer also drops any deferred work that has not run.
    pirulos.reset();
    timerDiferido.reset();
    // The vector holds raw pointers; clearing it only forgets them and deletes no label.
    label_vector.clear();
    if (FFolimatic == this)
        FFolimatic = nullptr;
}

// ---------------------------------------------------------------------------
// Texts of the window

void TFFolimatic::TraduceInterfaz() {
    // Rebuilt on each language change. Example: text 88, then " - ", then the project's name.
    setWindowTitle(TextoIdioma(88) + QStringLiteral(" - ") + NombreProyecto());
    Archivo1->setTitle(TextoIdioma(0));
    Nuevo1->setText(TextoIdioma(1));
    Abrir1->setText(TextoIdioma(2));
    Guardar1->setText(TextoIdioma(3));
    Guardarcomo1->setText(TextoIdioma(4));
    Cerrar1->setText(TextoIdioma(5));
    Imprimir1->setText(TextoIdioma(6));
    Salir1->setText(TextoIdioma(7));
    Edicin1->setTitle(TextoIdioma(8));
    Cortar1->setText(TextoIdioma(9));
    Copiar1->setText(TextoIdioma(10));
    Pegar1->setText(TextoIdioma(12));
    Eliminar1->setText(TextoIdioma(52));
    Ayuda1->setTitle(TextoIdioma(28));
    AyudadeFolimatic1->setText(TextoIdioma(29));
    AcercadeFolimatic1->setText(TextoIdioma(31));
    Idioma1->setTitle(TextoIdioma(32));
    PageControl1->setTabText(0, TextoIdioma(39));
    PageControl1->setTabText(1, TextoIdioma(40));
    PageControl1->setTabText(2, TextoIdioma(41));
    GroupBox1->setTitle(TextoIdioma(43));
    BtnConfigurarImpresora->setText(TextoIdioma(44));
    // The printer label shows text 39 only while no printer is named; otherwise it keeps the
    // printer's name.
    if (PrinterName.isEmpty())
        LabelImpresora->setText(TextoIdioma(39));
    Label20->setText(TextoIdioma(45));
    Label21->setText(TextoIdioma(46));
    Label15->setText(TextoIdioma(47));
    BitBtn1->setText(TextoIdioma(6));
    GroupBox2->setTitle(TextoIdioma(48));
    BtnAbrirImagen->setText(TextoIdioma(49));
    PonTextoEtiqueta(LblFile, TextoIdioma(0));
    SpeedButton4->setText(TextoIdioma(50));
    IncluirImagen->setText(TextoIdioma(51));
    Label4->setText(TextoIdioma(52));
    OpenPictureDialog1.titulo = TextoIdioma(49);
    OpenPictureDialog1.filtro = TextoIdioma(92);
    SaveDialog1.filtro = TextoIdioma(37);
    SaveDialog1.titulo = TextoIdioma(38);
    LabelCopy->setText(TextoIdioma(33));
    EliminarImagendeFondo1->setText(TextoIdioma(36));
    Pegar2->setText(TextoIdioma(35));
    LabelEliminar->setText(TextoIdioma(34));
    Etiqueta->setText(TextoIdioma(53));
    BCancelar->setText(TextoIdioma(63));
    GroupBox4->setTitle(TextoIdioma(64));
    Label1->setText(TextoIdioma(65));
    Label2->setText(TextoIdioma(66));
    Label14->setText(TextoIdioma(67));
    Label12->setText(TextoIdioma(68));
    Label13->setText(TextoIdioma(69));
    Label6->setText(TextoIdioma(70));
    Label7->setText(TextoIdioma(71));
    Label3->setText(TextoIdioma(72));
    Label16->setText(TextoIdioma(73));
    AlignBtnLeft->setToolTip(TextoIdioma(75));
    AlignBtnCenter->setToolTip(TextoIdioma(76));
    AlignBtnRight->setToolTip(TextoIdioma(77));
    Label19->setText(TextoIdioma(74));
    Label5->setText(TextoIdioma(78));
    Label8->setText(TextoIdioma(81));
    // The combo is rebuilt from texts 82 to 85 in the new language, then left with nothing
    // selected.
    ComboLang->clear();
    for (int id : {82, 83, 84, 85})
        ComboLang->addItem(TextoIdioma(id));
    ComboLang->setCurrentIndex(-1);
    // The picture pages show height and width where the others show the texts before and after.
    if (PageControl2->isTabVisible(2))
        TextosPorTipo(2);
    else if (PageControl2->isTabVisible(3))
        TextosPorTipo(3);
    Label18->setText(TextoIdioma(52));
    Sequential1->setText(TextoIdioma(54));
    SequentialCode391->setTitle(TextoIdioma(55));
    Variabledata1->setText(TextoIdioma(60));
    EImagenMenuOption->setText(TextoIdioma(61));
    VariableQR1->setText(TextoIdioma(62));
    PageControl2->setTabText(0, TextoIdioma(54));
    PageControl2->setTabText(1, TextoIdioma(60));
    PageControl2->setTabText(2, TextoIdioma(61));
    PageControl2->setTabText(3, TextoIdioma(62));
    for (QPushButton* b : {SpeedButton5, SpeedButton6, SpeedButton7})
        b->setText(TextoIdioma(21));
    // Runs last, because it measures the texts just set in the new language.
    AjustaAnchoPanelLateral();
}

// ---------------------------------------------------------------------------
// Deferred work

void TFFolimatic::ArmaTimerDiferido(void (TFFolimatic::*trabajo)()) {
    CursorOcupado ocupado;
    auto nuevo = std::make_unique<QTimer>();
    nuevo->setSingleShot(true);
    // Single-shot, so the work runs on the event loop after the current drop, dialog or startup
    // step has returned.
    nuevo->setInterval(10);
    connect(nuevo.get(), &QTimer::timeout, this,
            [this, trabajo] { EjecutaProtegido([&] { (this->*trabajo)(); }); });
    // Records which work is pending; the path it reads is stored separately and read only when the
    // timer fires.
    trabajoDiferido = trabajo;
    // Assigning destroys the previous QTimer, which also drops its connection, so an earlier
    // request never fires. Example: a project dropped and then, within 10 ms, a picture: only the
    // picture loads.
    timerDiferido = std::move(nuevo); // the request that has not run yet is dropped
    timerDiferido->start();
}

void TFFolimatic::AbreProyectoDiferido() {
    timerDiferido->stop();
    // rutaPendiente is read when the timer fires, not when the request was made.
    AbreProyecto(rutaPendiente);
}

void TFFolimatic::CargaImagenDiferida() {
    timerDiferido->stop();
    ColocaImagenSoltada(rutaImagenPendiente);
}

void TFFolimatic::ArchivosSoltados(const QStringList& rutas) {
    // A drop of several files, or of none, is ignored.
    if (rutas.size() != 1)
        return;
    const QString ruta = rutas.constFirst();
    // The extension from the last point of the file name, compared in lower case.
    const QString nombre = ruta.mid(
        std::max(ruta.lastIndexOf(QLatin1Char('/')), ruta.lastIndexOf(QLatin1Char('\\'))) + 1);
    // Example: "C:\x.y\Foto.JPG" gives the name "Foto.JPG", the dot at 4 and the extension ".jpg".
    // A name with no dot gives an empty extension, which matches nothing. "a.tar.gz" gives ".gz".
    const int punto = nombre.lastIndexOf(QLatin1Char('.'));
    const QString ext = punto >= 0 ? nombre.mid(punto).toLower() : QString();
    // Built once. Any other extension, ".fmc" aside, is ignored.
    static const QStringList imagenes = {
        QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
        QStringLiteral(".bmp"), QStringLiteral(".tif"),  QStringLiteral(".tiff"),
        QStringLiteral(".wmf"), QStringLiteral(".emf"),  QStringLiteral(".pdf"),
        QStringLiteral(".xps"), QStringLiteral(".gif")};
    // A project opens as Open opens it, a run in progress stopped by its
    // closing; a picture does not replace the background of a sheet being
    // printed.
    if (ext == QLatin1String(".fmc")) {
        rutaPendiente = ruta;
        ArmaTimerDiferido(&TFFolimatic::AbreProyectoDiferido);
    } else if (imagenes.contains(ext) && !ImpresionEnCurso()) {
        rutaImagenPendiente = ruta;
        ArmaTimerDiferido(&TFFolimatic::CargaImagenDiferida);
    }
}

void TFFolimatic::dragEnterEvent(QDragEnterEvent* evento) {
    // Any drag that carries URLs is accepted here; the files are filtered only on drop.
    if (evento->mimeData()->hasUrls())
        evento->acceptProposedAction();
}

void TFFolimatic::dropEvent(QDropEvent* evento) {
    QStringList rutas;
    for (const QUrl& url : evento->mimeData()->urls())
        rutas << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    // The drop is accepted before it is handled, because the real work is deferred to the timer.
    evento->acceptProposedAction();
    ArchivosSoltados(rutas);
}

// ---------------------------------------------------------------------------
// Commands

bool TFFolimatic::Modificado() const {
    // Whatever enables or disables Save also marks the project as modified or unmodified.
    return Guardar1->isEnabled();
}
void TFFolimatic::MarcaModificado() {
    Guardar1->setEnabled(true);
}

void TFFolimatic::Archivo1Click() {
    // Nothing typed, nor the number of sheets, changes while a run prints.
    if (ImpresionEnCurso())
        return;
    // editPendiente is a QPointer, so it reads null once its edit is deleted. A selected label is
    // needed as well.
    if (editPendiente && etiquetaSeleccionada)
        ActualizaLabel(editPendiente);
    // The number of sheets is re-read from its edit; a text that is not a
    // whole 32-bit number keeps the current number.
    bool ok = false;
    // Examples: "12" sets 12; "", "abc" or "2147483648" fail the check and keep the current count.
    // "-1" passes the check and, sign-extended, becomes 18446744073709551615.
    const int n = Edit10->text().toInt(&ok);
    if (ok)
        n_pliegos = static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
}

void TFFolimatic::Nuevo1Click() {
    // The result of CierraProyecto is not used here.
    CierraProyecto();
}

void TFFolimatic::Abrir1Click() {
    // The file is chosen before the project closes, so cancelling the dialog leaves the project
    // untouched. If CierraProyecto returns false, the command stops.
    const QString ruta = plataforma::dialogos().AbrirArchivo(this, OpenDialog1);
    if (ruta.isEmpty())
        return;
    if (!CierraProyecto())
        return;
    // After closing, the printer tab is shown with the sheet count selected, so a count can be
    // typed at once.
    PageControl1->setEnabled(true);
    PageControl1->setCurrentIndex(0);
    Edit10->setFocus();
    Edit10->selectAll();
    rutaPendiente = ruta;
    ArmaTimerDiferido(&TFFolimatic::AbreProyectoDiferido);
}

void TFFolimatic::Guardar1Click() {
    // The result of GuardaProyecto is not used here.
    GuardaProyecto();
}
void TFFolimatic::Guardarcomo1Click() {
    GuardarComo();
}
void TFFolimatic::Cerrar1Click() {
    CierraProyecto();
}
void TFFolimatic::Salir1Click() {
    // Goes through closeEvent, so a modified project is asked about before the window closes.
    close();
}
void TFFolimatic::IncluirImagenClick() {
    // Toggling whether the picture is included marks the project as modified.
    MarcaModificado();
}

void TFFolimatic::closeEvent(QCloseEvent* evento) {
    // The program ends as a signal asked (a logout, a shutdown): nobody is
    // there to answer a question.
    if (terminacionPedida) {
        evento->accept();
        return;
    }
    // A value typed and not yet confirmed is applied first, as Enter does.
    // Ask to save while the project is modified; Cancel keeps the window open.
    EjecutaProtegido([this] { Archivo1Click(); });
    // Starts at idNo, so an unmodified project never shows the question. When modified,
    // EjecutaProtegido's result is used: false means the question or its save failed. Example: the
    // user answers Cancel, so the window stays open.
    int respuesta = plataforma::idNo;
    if (Modificado() && (!EjecutaProtegido([&] { respuesta = PreguntaGuardar(); }) ||
                         respuesta == plataforma::idCancel)) {
        evento->ignore(); // a save that failed keeps the window open as well
        return;
    }
    evento->accept();
    // Set only once the close is accepted.
    ventanaCerrada = true;
    FijaDetener(1); // a print run in progress stops and sends what it made
    // Preferences are saved only on this path. A close asked by a signal returns above without
    // reaching this line.
    GuardaPreferencias();
}

// ---------------------------------------------------------------------------
// Mouse wheel over the sheet

bool TFFolimatic::eventFilter(QObject* objeto, QEvent* evento) {
    // Only wheel events on the sheet's viewport are taken here; every other event goes to the base
    // class.
    if (objeto == ScrollBox1->viewport() && evento->type() == QEvent::Wheel) {
        auto* rueda = static_cast<QWheelEvent*>(evento);
        bool handled = false;
        // Both handlers run with the same handled flag, and the event is then consumed even if
        // neither set the flag, so the scroll area never scrolls on its own.
        ScrollBox1MouseWheel(rueda->angleDelta().y(), rueda->globalPosition().toPoint(), handled);
        RuedaHoja(rueda, handled);
        return true; // the sheet scrolls only through the rule above
    }
    return QMainWindow::eventFilter(objeto, evento);
}

// A wheel event elsewhere in the window is accepted only when RuedaHoja handles it; otherwise it
// propagates to the parent.
void TFFolimatic::wheelEvent(QWheelEvent* evento) {
    bool handled = false;
    RuedaHoja(evento, handled);
    evento->setAccepted(handled);
}
