/*
 * Edits a list of variable items, either picture paths or texts, in a modal dialog whose
 * two-column grid shows row numbers in column 0 and items in column 1, held by a ModeloLista. The
 * grid is filled from the given QListWidget on the first show, and can then be refilled from
 * folders of pictures or a CSV column, or extended from the clipboard. DelegadoLista draws the
 * cells and makes a line editor that writes each change to the item at once, so the form can close
 * it at any time without losing text. Keys from both the grid and the editor go to
 * gridImageListKeyDown. For picture lists, the messages of items with problems are kept in
 * `problemas` and are written to the label only by OK.
 */
#include "vardata/CargaLista.h"

#include "app/Aplicacion.h"
#include "app/Main.h"
#include "app/Puntero.h"
#include "model/Archivos.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "platform/OrdenNombres.h"
#include "render/CargaImagen.h"
#include "render/QR.h"
#include "texts/Textos.h"
#include "vardata/DatosVariables.h"
#include "vardata/SinRedibujo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>

namespace {

// Background of the number column (column 0), whether or not it is selected.
const QColor kColorFijo(248, 246, 247);
const QColor kColorSeleccion(166, 202, 240); // the class library's sky blue
// Text colour of LabelProblemas.
const QColor kColorProblemas(178, 31, 57);
// Text colour of LabelInfo.
const QColor kColorInfo(31, 57, 94);
// A cell draws at most this many characters: enough for any width of the grid,
// and a huge item never slows the drawing.
constexpr int kCaracteresDibujados = 2000;

// Sets the object name and hands back the same pointer, so a control can be made, named and stored
// in one expression.
template <typename T> T* Nombrado(T* control, const char* nombre) {
    control->setObjectName(QString::fromLatin1(nombre));
    return control;
}

} // namespace

// ---------------------------------------------------------------------------
// Free helpers

std::vector<QString> LineasDe(const QString& texto) {
    // Reads the text line by line with LeeLinea. Each line read, even an empty one, becomes an
    // entry, except an empty read at the end of the stream. That read ends the loop, so an empty
    // text gives no lines at all.
    std::vector<QString> lineas;
    std::wistringstream flujo(texto.toStdWString());
    std::wstring linea;
    for (;;) {
        LeeLinea(flujo, linea);
        if (flujo.eof() && linea.empty())
            break;
        lineas.push_back(QString::fromStdWString(linea));
        // The stream has failed after the line just kept, so there is nothing more to read.
        if (!flujo)
            break;
    }
    return lineas;
}

// ---------------------------------------------------------------------------
// Cell drawing and the cell editor

class DelegadoLista : public QStyledItemDelegate {
public:
    // Parented to the form, so Qt deletes it with the form. The form pointer is used to ask for
    // the list kind and problems, and to pass on keys.
    explicit DelegadoLista(TFDatoVariable* forma) : QStyledItemDelegate(forma), forma(forma) {}

    // Number cells always get the fixed grey. Selected item cells get sky blue. Unselected items
    // of a kind-4 list that have a problem keep the white background and are drawn in red, so
    // selection hides the red. The text is one line inset 4 pixels from the cell's left and top,
    // clipped to the cell.
    void paint(QPainter* p, const QStyleOptionViewItem& opcion,
               const QModelIndex& indice) const override {
        const QColor texto = opcion.palette.color(QPalette::Active, QPalette::WindowText);
        QString contenido = indice.data(Qt::DisplayRole).toString();
        QColor fondo = Qt::white;
        QColor tinta = texto;
        if (indice.column() == 0) {
            fondo = kColorFijo;
        } else if (opcion.state & QStyle::State_Selected) {
            fondo = kColorSeleccion;
        } else if (forma->tipo == 4 && forma->TieneProblema(contenido)) {
            tinta = Qt::red;
        }
        if (contenido.size() > kCaracteresDibujados)
            contenido.truncate(kCaracteresDibujados);
        // save and restore keep this cell's clip, pen and font from reaching the next cell the
        // view draws.
        p->save();
        p->fillRect(opcion.rect, fondo);
        p->setClipRect(opcion.rect);
        p->setPen(tinta);
        p->setFont(opcion.font);
        p->drawText(opcion.rect.adjusted(4, 4, 0, 0),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, contenido);
        p->restore();
    }

    QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // The form keeps this editor so that CierraEditor and gridImageListEnter can find out
        // whether one is open and close it.
        auto* editor = new QLineEdit(padre);
        forma->editorAbierto = editor;
        editor->setFrame(false);
        editor->setMaxLength(std::numeric_limits<int>::max()); // never cut an item
        // Every change reaches the item at once, as it is typed.
        auto* yo = const_cast<DelegadoLista*>(this);
        // textEdited fires only for changes made by the user, not for text the view puts in the
        // editor. Each of those changes is committed to the model at once.
        QObject::connect(editor, &QLineEdit::textEdited, yo,
                         [yo, editor] { emit yo->commitData(editor); });
        return editor;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& opcion,
                              const QModelIndex&) const override {
        // The editor covers the whole cell, with no margin.
        editor->setGeometry(opcion.rect);
    }

protected:
    // Return, F2 and Ctrl+C/X/V/A typed in the editor are handled by the form. Delete is left to
    // the editor, because gridImageListKeyDown returns false for it when called with enEditor
    // true, so it deletes characters instead of emptying rows.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // The keys of the cell editor go to the grid's handler first.
        if (evento->type() == QEvent::KeyPress &&
            forma->gridImageListKeyDown(static_cast<QKeyEvent*>(evento), true))
            return true;
        return QStyledItemDelegate::eventFilter(objeto, evento);
    }

private:
    // Not owned; the form owns this delegate.
    TFDatoVariable* forma;
};

namespace {

// True for Control with C, X, V or A. Other modifiers held with them do not matter, so
// Ctrl+Shift+C counts too.
bool EsTeclaDeMenu(const QKeyEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_A:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The form

TFDatoVariable::TFDatoVariable(QWidget* owner, QListWidget* lista_, MyLabel* etiqueta_)
    : QDialog(owner), etiqueta(etiqueta_), tipo(etiqueta_ ? etiqueta_->Tipo : etTextoVariable),
      lista(lista_) {
    setObjectName(QStringLiteral("FDatoVariable"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(340, 480);
    resize(689, 485);

    // Menus.
    MainMenu1 = Nombrado(new QMenuBar(this), "MainMenu1");
    // Edit1 holds only the folder command; Edit2 holds the editing commands, which the grid's
    // context menu repeats.
    Edit1 = Nombrado(MainMenu1->addMenu(QString()), "Edit1");
    ReadDirectory1 = Edit1->addAction(QString());
    Edit2 = Nombrado(MainMenu1->addMenu(QString()), "Edit2");
    PopupMenu1 = Nombrado(new QMenu(this), "PopupMenu1");
    // One editing command: its menu bar action, its context menu action, their shared icon name
    // and shortcut, and the member run when either is triggered.
    struct Orden {
        QAction** principal;
        QAction** emergente;
        const char* icono;
        QKeySequence atajo;
        void (TFDatoVariable::*accion)();
    };
    // An entry with no principal is a separator in both menus. Cut has no member of its own and is
    // built below as copy followed by clear.
    const Orden ordenes[] = {
        {&Cut1, &Cut2, "edit-cut", QKeySequence(Qt::CTRL | Qt::Key_X), nullptr},
        {&Copy1, &Copy2, "edit-copy", QKeySequence(Qt::CTRL | Qt::Key_C),
         &TFDatoVariable::CopiaSeleccion},
        {&Paste1, &Paste2, "edit-paste", QKeySequence(Qt::CTRL | Qt::Key_V),
         &TFDatoVariable::PegaPortapapeles},
        {nullptr, nullptr, nullptr, {}, nullptr},
        {&SelectAll1, &SelectAll2, "edit-select-all", QKeySequence(Qt::CTRL | Qt::Key_A),
         &TFDatoVariable::SeleccionaTodo},
        {nullptr, nullptr, nullptr, {}, nullptr},
        {&InsertRowAbove1, &InsertRowAbove2, "go-up", {}, &TFDatoVariable::InsertaFilaArriba},
        {&InsertRowBelow1, &InsertRowBelow2, "go-down", {}, &TFDatoVariable::InsertaFilaAbajo},
        {&DeleteRow1, &DeleteRow2, "edit-delete", {}, &TFDatoVariable::EliminaFilas},
    };
    for (const Orden& o : ordenes) {
        if (!o.principal) {
            Edit2->addSeparator();
            PopupMenu1->addSeparator();
            continue;
        }
        *o.principal = Edit2->addAction(QIcon::fromTheme(QString::fromLatin1(o.icono)), QString());
        *o.emergente =
            PopupMenu1->addAction(QIcon::fromTheme(QString::fromLatin1(o.icono)), QString());
        // Both actions of a command get the same shortcut and handler. Every handler runs through
        // EjecutaProtegido.
        for (QAction* a : {*o.principal, *o.emergente}) {
            a->setShortcut(o.atajo);
            a->setShortcutVisibleInContextMenu(true);
            if (o.accion) {
                const auto accion = o.accion;
                connect(a, &QAction::triggered, this, [this, accion] {
                    EjecutaProtegido([this, accion] { (this->*accion)(); });
                });
            } else { // Cut
                connect(a, &QAction::triggered, this, [this] {
                    EjecutaProtegido([this] {
                        CopiaSeleccion();
                        BorraSeleccion();
                    });
                });
            }
        }
    }
    // The folder command is enabled again each time the menu opens, so it follows the current list
    // kind.
    connect(Edit1, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
    connect(ReadDirectory1, &QAction::triggered, this,
            [this] { EjecutaProtegido([this] { LeeDirectorio(); }); });

    // Top to bottom: menu bar, 60-pixel info panel, body taking all spare height, button row,
    // status bar.
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->setMenuBar(MainMenu1);

    PanelInfo = Nombrado(new QWidget(this), "PanelInfo");
    PanelInfo->setFixedHeight(60);
    // LabelInfo is in no layout; it is positioned by hand with move further down.
    LabelInfo = Nombrado(new QLabel(PanelInfo), "LabelInfo");
    raiz->addWidget(PanelInfo);

    Panel2 = Nombrado(new QWidget(this), "Panel2");
    raiz->addWidget(Panel2, 1);
    auto* cuerpo = new QHBoxLayout(Panel2);
    cuerpo->setContentsMargins(8, 4, 8, 4);
    auto* izquierda = new QVBoxLayout;
    cuerpo->addLayout(izquierda, 1);

    modelo = new ModeloLista(this);
    gridImageList = Nombrado(new QTableView(Panel2), "gridImageList");
    gridImageList->setModel(modelo);
    gridImageList->setItemDelegate(new DelegadoLista(this));
    gridImageList->horizontalHeader()->hide();
    gridImageList->verticalHeader()->hide();
    gridImageList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridImageList->verticalHeader()->setDefaultSectionSize(
        std::max(24, gridImageList->fontMetrics().height() + 8));
    // Column 0 gets its width from AjustaColumnaNumeros; column 1 stretches over the rest.
    gridImageList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    gridImageList->horizontalHeader()->setStretchLastSection(true);
    gridImageList->setSelectionMode(QAbstractItemView::SingleSelection);
    gridImageList->setSelectionBehavior(QAbstractItemView::SelectItems);
    gridImageList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    gridImageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridImageList->setWordWrap(false);
    gridImageList->setTabKeyNavigation(false);
    gridImageList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key events arrive at the view and mouse presses at its viewport, so this form's eventFilter
    // watches both.
    gridImageList->installEventFilter(this);
    gridImageList->viewport()->installEventFilter(this);
    izquierda->addWidget(gridImageList, 1);

    EditError = Nombrado(new QLineEdit(Panel2), "EditError");
    EditError->setReadOnly(true);
    izquierda->addWidget(EditError);

    auto* derecha = new QVBoxLayout;
    cuerpo->addLayout(derecha);
    BtnDir = Nombrado(new QPushButton(Panel2), "BtnDir");
    BtnLoadCSV = Nombrado(new QPushButton(Panel2), "BtnLoadCSV");
    LabelProblemas = Nombrado(new QLabel(Panel2), "LabelProblemas");
    {
        QPalette pal = LabelProblemas->palette();
        pal.setColor(QPalette::WindowText, kColorProblemas);
        LabelProblemas->setPalette(pal);
    }
    LabelProblemas->hide();
    ImgThumbnail = Nombrado(new ImagenMiniatura(Panel2), "ImgThumbnail");
    ImgThumbnail->setFixedSize(kLadoMiniatura, kLadoMiniatura);
    ImgThumbnail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    derecha->addWidget(BtnDir);
    derecha->addWidget(BtnLoadCSV);
    derecha->addWidget(LabelProblemas);
    derecha->addStretch(1);
    derecha->addWidget(ImgThumbnail);

    Panel1 = Nombrado(new QWidget(this), "Panel1");
    raiz->addWidget(Panel1);
    auto* botones = new QHBoxLayout(Panel1);
    botones->setContentsMargins(8, 6, 8, 6);
    botones->addStretch(1);
    BtnOK = Nombrado(new QPushButton(Panel1), "BtnOK");
    BtnCancel = Nombrado(new QPushButton(Panel1), "BtnCancel");
    // With autoDefault off, Return in the grid does not press OK or Cancel and stays with the
    // grid's key handler.
    BtnOK->setAutoDefault(false);
    BtnCancel->setAutoDefault(false);
    botones->addWidget(BtnOK);
    botones->addWidget(BtnCancel);

    StatusBar1 = Nombrado(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    raiz->addWidget(StatusBar1);

    // Events.
    connect(BtnDir, &QPushButton::clicked, this,
            [this] { EjecutaProtegido([this] { LeeDirectorio(); }); });
    connect(BtnLoadCSV, &QPushButton::clicked, this,
            [this] { EjecutaProtegido([this] { BtnLoadCSVClick(); }); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ImgThumbnail, &ImagenMiniatura::dobleClic, this, [this] { ImgThumbnailDblClick(); });
    // Moving the current cell shows the thumbnail of the new row; an invalid index, such as after
    // a model reset, is ignored.
    connect(gridImageList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual) {
                if (actual.isValid())
                    gridImageListSelectCell(actual.row());
            });
    connect(gridImageList, &QTableView::clicked, this, [this] { ActualizaMiniatura(); });
    // Entering the grid from another control; focus moving between the grid
    // and its cell editor is not entering it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* ahora) {
        if (DentroDeGrilla(ahora) && !DentroDeGrilla(antes))
            gridImageListEnter();
    });
    connect(gridImageList, &QTableView::doubleClicked, this, [this] { gridImageListDblClick(); });
    connect(gridImageList, &QTableView::customContextMenuRequested, this,
            [this](QPoint p) { PopupMenu1->popup(gridImageList->viewport()->mapToGlobal(p)); });

    // 1-2. The grid: 84 numbered rows, the item column as wide as the rest.
    modelo->Reemplaza({}, kFilasIniciales);
    AjustaColumnaNumeros();
    // Editing is switched on before the first item becomes current, so the CurrentChanged trigger
    // opens the editor there.
    ActivaEdicion(true);
    gridImageList->setCurrentIndex(modelo->index(0, 1));

    // 3. Captions.
    BtnDir->setText(TextoIdioma(17));
    BtnDir->setToolTip(TextoIdioma(18));
    BtnLoadCSV->setText(TextoIdioma(19));
    BtnLoadCSV->setToolTip(TextoIdioma(20));
    BtnOK->setText(TextoIdioma(135));
    BtnCancel->setText(TextoIdioma(63));
    LabelProblemas->setText(TextoIdioma(26));
    Edit1->setTitle(TextoIdioma(0));
    Edit2->setTitle(TextoIdioma(8));
    ReadDirectory1->setText(TextoIdioma(17));
    for (QAction* a : {Cut1, Cut2})
        a->setText(TextoIdioma(9));
    for (QAction* a : {Copy1, Copy2})
        a->setText(TextoIdioma(10));
    for (QAction* a : {Paste1, Paste2})
        a->setText(TextoIdioma(12));
    for (QAction* a : {SelectAll1, SelectAll2})
        a->setText(TextoIdioma(13));
    for (QAction* a : {InsertRowAbove1, InsertRowAbove2})
        a->setText(TextoIdioma(14));
    for (QAction* a : {InsertRowBelow1, InsertRowBelow2})
        a->setText(TextoIdioma(15));
    for (QAction* a : {DeleteRow1, DeleteRow2})
        a->setText(TextoIdioma(16));

    // 4. The description of the list by kind.
    {
        QPalette pal = LabelInfo->palette();
        pal.setColor(QPalette::WindowText, kColorInfo);
        LabelInfo->setPalette(pal);
    }
    // Turns CR LF pairs into LF, so the label shows one break per line.
    const auto SinCR = [](QString t) {
        return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    // Picture lists show the folder button and their text from y 4. Other kinds start lower, at y
    // 23; kind 5 uses text 25 and every other kind uses text 23.
    if (EsImagenes()) {
        LabelInfo->move(8, 4);
        LabelInfo->setText(SinCR(TextoIdioma(24)));
        BtnDir->show();
    } else {
        LabelInfo->move(8, 23);
        LabelInfo->setText(SinCR(TextoIdioma(tipo == 5 ? 25 : 23)));
        BtnDir->hide();
    }
    LabelInfo->adjustSize();

    // 5. The label's failed pictures are known problems.
    if (EsImagenes() && etiqueta && lista) {
        // Indices outside the list are skipped. Each failed item's text is marked as a problem and
        // gets the label's stored message, or an empty message when the label has none. A repeated
        // text keeps a single entry.
        for (std::int32_t i : etiqueta->ItemsConError) {
            if (i < 0 || i >= lista->count())
                continue;
            const QString texto = lista->item(i)->text();
            conProblema.insert(texto);
            const auto e = etiqueta->ErroresItems.find(texto);
            problemas[texto] = e != etiqueta->ErroresItems.end() ? e->second : QString();
        }
    }
}

TFDatoVariable::~TFDatoVariable() {
    // QWidget's destructor moves the focus out of the grid's cell editor when
    // this is a TFDatoVariable no more: that is no entry into the grid.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// ---------------------------------------------------------------------------
// Showing, closing and the list

void TFDatoVariable::showEvent(QShowEvent* evento) {
    // The grid is loaded only on the first show the program itself makes (cargada). Shows caused
    // by the window system, such as restoring from minimized, are skipped, and so is showing again
    // after a hide. Either way the rows being edited are kept.
    if (!evento->spontaneous() && !cargada) {
        if (!parentWidget())
            CentraSobreVentanaPrincipal(*this);
        FormShow();
    }
    QDialog::showEvent(evento);
}

void TFDatoVariable::FormShow() {
    CargaGrilla();
}

void TFDatoVariable::CargaGrilla() {
    // Set before the early return, so an empty or missing list is not looked at again on a later
    // show.
    cargada = true;
    if (!lista || lista->count() == 0)
        return;
    SinRedibujo sinRedibujo(gridImageList);
    std::vector<QString> items;
    items.reserve(std::size_t(lista->count()) + kFilasReserva);
    for (int i = 0; i < lista->count(); ++i)
        items.push_back(lista->item(i)->text());
    // The list's n items are followed by kFilasReserva empty rows to type into.
    const int filas = int(items.size()) + kFilasReserva;
    modelo->Reemplaza(std::move(items), filas);
    AjustaColumnaNumeros();
    gridImageList->setCurrentIndex(modelo->index(0, 1));
    if (EsImagenes())
        LabelProblemas->setVisible(HayProblemas());
}

// Trailing empty items are dropped and empty items between others are kept: "a", "", "b", "", ""
// gives "a", "", "b". A grid with no text at all gives a single empty string, never an empty
// vector.
std::vector<QString> TFDatoVariable::ObtieneLista() const {
    int ultima = modelo->Filas() - 1;
    while (ultima >= 0 && modelo->Item(ultima).isEmpty())
        --ultima;
    if (ultima < 0)
        return {QString()};
    std::vector<QString> r;
    r.reserve(std::size_t(ultima) + 1);
    for (int i = 0; i <= ultima; ++i)
        r.push_back(modelo->Item(i));
    return r;
}

void TFDatoVariable::BtnOKClick() {
    // Adds or overwrites the label's message for each problem item, and removes none. Cancel
    // leaves the label untouched.
    if (etiqueta)
        for (const auto& [ruta, mensaje] : problemas)
            etiqueta->ErroresItems[ruta] = mensaje;
    done(mrOk);
}

// Escape and the window's close button come here, so they end the dialog with the same result as
// Cancel.
void TFDatoVariable::reject() {
    done(mrCancel);
}

void TFDatoVariable::Edit1Click() {
    ReadDirectory1->setEnabled(EsImagenes());
}

// ---------------------------------------------------------------------------
// Grid access

int TFDatoVariable::FilasGrilla() const {
    return modelo->Filas();
}

// A row outside the grid reads as an empty item.
QString TFDatoVariable::Celda(int fila) const {
    if (fila < 0 || fila >= modelo->Filas())
        return {};
    return modelo->Item(fila);
}

void TFDatoVariable::FijaCelda(int fila, const QString& texto) {
    // Writes column 1 through the model's setData in the edit role, the same path the cell
    // editor's commits take.
    modelo->setData(modelo->index(fila, 1), texto, Qt::EditRole);
}

int TFDatoVariable::FilaActual() const {
    const QModelIndex i = gridImageList->currentIndex();
    // -1 when the grid has no current cell.
    return i.isValid() ? i.row() : -1;
}

void TFDatoVariable::FijaFilaActual(int fila) {
    if (fila < 0 || fila >= modelo->Filas())
        return;
    gridImageList->setCurrentIndex(modelo->index(fila, 1));
}

// The top and bottom rows over all selection ranges, gaps included: ranges over rows 2-3 and row 7
// give (2, 7). With nothing selected, both are the current row, or row 0 when there is none.
std::pair<int, int> TFDatoVariable::Seleccion() const {
    const QItemSelection seleccion = gridImageList->selectionModel()->selection();
    int arriba = std::numeric_limits<int>::max(), abajo = -1;
    for (const QItemSelectionRange& rango : seleccion) {
        arriba = std::min(arriba, rango.top());
        abajo = std::max(abajo, rango.bottom());
    }
    if (abajo < 0) {
        const int actual = std::max(FilaActual(), 0);
        return {actual, actual};
    }
    return {arriba, abajo};
}

// Both ends are clamped into the grid, and the bottom is never above the top. In 10 rows, (-3, 40)
// becomes (0, 9). The current index moves with NoUpdate so it leaves the selection alone; the new
// range then replaces the old one.
void TFDatoVariable::FijaSeleccion(int arriba, int abajo) {
    const int ultima = modelo->Filas() - 1;
    arriba = std::clamp(arriba, 0, ultima);
    abajo = std::clamp(abajo, arriba, ultima);
    auto* sel = gridImageList->selectionModel();
    sel->setCurrentIndex(modelo->index(arriba, 1), QItemSelectionModel::NoUpdate);
    sel->select(QItemSelection(modelo->index(arriba, 1), modelo->index(abajo, 1)),
                QItemSelectionModel::ClearAndSelect);
}

// The number measured is the row count, the widest row number. With 84 rows the column is the
// width of "84" plus 8, but at least 32.
void TFDatoVariable::AjustaColumnaNumeros() {
    // 32 pixels, wider when the largest row number needs more.
    const int numero = gridImageList->fontMetrics().horizontalAdvance(
        QString::number(std::max(modelo->Filas(), 1)));
    gridImageList->setColumnWidth(0, std::max(32, numero + 8));
}

QWidget* TFDatoVariable::EditorAbierto() const {
    // Only an editor still shown counts as open; a hidden or deleted one gives null.
    return editorAbierto && !editorAbierto->isHidden() ? editorAbierto.data() : nullptr;
}

void TFDatoVariable::CierraEditor() {
    QWidget* editor = EditorAbierto();
    if (!editor)
        return;
    // Every change already reached the item: close without more.
    cerrandoEditor = true;
    // NoHint closes the editor without a final commit and without moving to another cell.
    // cerrandoEditor is true only while this signal is handled.
    emit gridImageList->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    cerrandoEditor = false;
}

// On: the editor opens on a new current cell, a double click, a click on the selected cell, F2 or
// any typed key. Off: an open editor is closed first, then no event opens one, so keys act on the
// whole selection.
void TFDatoVariable::ActivaEdicion(bool activa) {
    if (activa) {
        gridImageList->setEditTriggers(
            QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
            QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
            QAbstractItemView::AnyKeyPressed);
    } else {
        CierraEditor();
        gridImageList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

bool TFDatoVariable::EdicionActiva() const {
    return gridImageList->editTriggers() != QAbstractItemView::NoEditTriggers;
}

// ---------------------------------------------------------------------------
// Clipboard, rows and select all

void TFDatoVariable::CopiaSeleccion() {
    // The selected items, joined by CR LF with no break after the last. Rows 2 to 4 holding "a",
    // "" and "c" give "a\r\n\r\nc". Rows past the grid's end are skipped.
    const auto [arriba, abajo] = Seleccion();
    QString texto;
    for (int r = arriba; r <= abajo && r < modelo->Filas(); ++r) {
        if (r > arriba)
            texto += QStringLiteral("\r\n");
        texto += modelo->Item(r);
    }
    QGuiApplication::clipboard()->setText(texto);
}

void TFDatoVariable::BorraSeleccion() {
    const auto [arriba, abajo] = Seleccion();
    // Problems are forgotten while the rows still hold their texts; after Vacia the texts that key
    // them are gone.
    if (EsImagenes()) {
        for (int r = arriba; r <= abajo && r < modelo->Filas(); ++r)
            OlvidaProblema(modelo->Item(r));
        LimpiaMiniatura();
    }
    {
        SinRedibujo sinRedibujo(gridImageList);
        modelo->Vacia(arriba, abajo);
    }
    if (EsImagenes())
        MuestraProblemas();
    ActualizaMiniatura();
}

void TFDatoVariable::PegaPortapapeles() {
    const QMimeData* datos = QGuiApplication::clipboard()->mimeData();
    if (datos && datos->hasText()) {
        SinRedibujo sinRedibujo(gridImageList);
        // The pasted lines are written from the top of the selection down, whatever the
        // selection's height.
        const std::vector<QString> lineas = LineasDe(datos->text());
        const int arriba = Seleccion().first;
        // Closing the editor first keeps it from showing, and committing again later, the text
        // that the paste replaces.
        CierraEditor();
        // After writing row r the grid has at least r + 2 rows (r + 3 when it grows).
        int filas = modelo->Filas();
        for (int i = 0; i < int(lineas.size()); ++i) {
            const int r = arriba + i;
            if (filas < r + 2)
                filas = r + 3;
        }
        modelo->FijaFilas(filas);
        modelo->Escribe(arriba, lineas);
        AjustaColumnaNumeros();
    }
    // Even a clipboard with no text refreshes the problem label and the thumbnail.
    if (EsImagenes())
        LabelProblemas->setVisible(HayProblemas());
    ActualizaMiniatura();
}

void TFDatoVariable::InsertaFilaArriba() {
    const auto [arriba, abajo] = Seleccion();
    {
        SinRedibujo sinRedibujo(gridImageList);
        CierraEditor();
        // One empty row goes in at the top of the selection. The same row numbers are then
        // selected again, so the selection starts at the new empty row.
        modelo->InsertaFilas(arriba, 1);
        AjustaColumnaNumeros();
        FijaSeleccion(arriba, abajo);
    }
    ActualizaMiniatura();
}

void TFDatoVariable::InsertaFilaAbajo() {
    const auto [arriba, abajo] = Seleccion();
    {
        SinRedibujo sinRedibujo(gridImageList);
        CierraEditor();
        // The empty row goes under the selection, which keeps its rows and items.
        modelo->InsertaFilas(abajo + 1, 1);
        AjustaColumnaNumeros();
        FijaSeleccion(arriba, abajo);
    }
    if (EsImagenes())
        LabelProblemas->setVisible(HayProblemas());
    ActualizaMiniatura();
}

void TFDatoVariable::EliminaFilas() {
    const auto [arriba, abajo] = Seleccion();
    // Problems are forgotten before the rows, and so their texts, are removed.
    if (EsImagenes())
        for (int r = arriba; r <= abajo && r < modelo->Filas(); ++r)
            OlvidaProblema(modelo->Item(r));
    {
        SinRedibujo sinRedibujo(gridImageList);
        CierraEditor();
        // One removal of the top row per selected row; the grid keeps at least
        // one row, whose item is emptied instead.
        const int n = modelo->Filas();
        const int cuantas = abajo - arriba + 1;
        if (arriba == 0 && cuantas >= n) {
            // With the whole grid selected, all rows but one are removed and that one is emptied.
            // From 84 rows, 83 go and a single empty row is left.
            modelo->EliminaFilas(0, n - 1);
            modelo->Vacia(0, 0);
        } else {
            modelo->EliminaFilas(arriba, cuantas);
        }
        AjustaColumnaNumeros();
        // The selection shrinks to the first deleted row's number, clamped to the grid. In 10
        // rows, deleting rows 8 and 9 selects row 7.
        FijaSeleccion(arriba, arriba);
    }
    if (EsImagenes())
        MuestraProblemas();
    ActualizaMiniatura();
}

void TFDatoVariable::SeleccionaTodo() {
    // Keys act on the selection until double-click or F2.
    ActivaEdicion(false);
    FijaSeleccion(0, modelo->Filas() - 1);
}

// ---------------------------------------------------------------------------
// Folders of pictures and CSV columns

void TFDatoVariable::LeeDirectorio() {
    // The dialog may return several folders; an empty result means it was cancelled.
    const QStringList carpetas = plataforma::dialogos().Carpetas(this, TextoIdioma(17), QString());
    if (carpetas.isEmpty())
        return;
    LeeCarpetas(carpetas);
}

// Picture files from the folders, each folder sorted by name, become the whole list, one full path
// per row. Folders keep the order the dialog gave. On an error, the names read before it in that
// folder are still sorted and kept, later folders are skipped, and the message is shown. The
// problem label and thumbnail are then not refreshed.
void TFDatoVariable::LeeCarpetas(const QStringList& carpetas) {
    namespace fs = std::filesystem;
    std::vector<QString> rutas;
    QString error;
    {
        SinRedibujo sinRedibujo(gridImageList);
        CierraEditor();
        for (const QString& carpeta : carpetas) {
            // Paths are built on the folder's absolute path, so a relative folder still gives full
            // paths in the grid.
            const QDir base(QFileInfo(carpeta).absoluteFilePath());
            // Subfolders are not entered.
            std::vector<QString> nombres;
            try {
                for (const fs::directory_entry& entrada :
                     fs::directory_iterator(fs::path(QFile::encodeName(carpeta).toStdString()))) {
                    // The error_code form does not throw: an entry whose type cannot be read is
                    // skipped instead of stopping the read.
                    std::error_code ec;
                    if (!entrada.is_regular_file(ec)) // links to files count
                        continue;
                    // The name is decoded with the file system's own encoding, the same one used
                    // to encode the folder path.
                    const QString nombre =
                        QFile::decodeName(QByteArray::fromStdString(entrada.path().filename()));
                    if (EsExtensionImagen(ExtensionDe(nombre)))
                        nombres.push_back(nombre);
                }
            } catch (const std::exception& e) {
                error = QString::fromLocal8Bit(e.what());
            }
            // Sheet n gets picture n: each folder in name order, as an NTFS
            // folder lists on Windows, not in the file system's own order.
            plataforma::OrdenaNombres(nombres);
            for (const QString& nombre : nombres)
                rutas.push_back(base.filePath(nombre));
            if (!error.isEmpty())
                break;
        }
        const int n = int(rutas.size());
        // The rows read so far stay; a complete read adds 16 spare rows.
        const int filas = std::max(n, kFilasReserva) + (error.isEmpty() ? kFilasReserva : 0);
        modelo->Reemplaza(std::move(rutas), filas);
        AjustaColumnaNumeros();
        gridImageList->setCurrentIndex(modelo->index(0, 1));
    }
    if (!error.isEmpty()) {
        Aplicacion::MuestraExcepcion(error);
        return;
    }
    LabelProblemas->setVisible(HayProblemas());
    ActualizaMiniatura();
}

void TFDatoVariable::BtnLoadCSVClick() {
    plataforma::OpcionesArchivo opciones;
    opciones.titulo = QStringLiteral("Seleccionar archivo CSV");
    opciones.filtro = QStringLiteral("Archivos CSV|*.csv|Todos los archivos|*.*");
    opciones.extensionPredeterminada = QStringLiteral("csv");
    // An empty name means the file dialog was cancelled.
    const QString nombre = plataforma::dialogos().AbrirArchivo(this, opciones);
    if (nombre.isEmpty())
        return;
    std::vector<std::string> columna;
    bool aceptada = false;
    {
        // The chosen column is copied out while the import dialog still exists. The grid is filled
        // only after that dialog has been destroyed at the end of the block.
        TFImportCSV importa(this, &nombre);
        aceptada = plataforma::dialogos().EjecutaModal(importa) == TFImportCSV::mrOk;
        if (aceptada)
            columna = importa.ColumnaSeleccionada();
    }
    if (aceptada)
        CargaCSV(columna);
}

// Replaces the list with the CSV column, one value per row. No spare rows are added beyond the
// kFilasReserva minimum: 10 values give max(10, kFilasReserva) rows. The current row number is
// kept, but no further down than the last row.
void TFDatoVariable::CargaCSV(const std::vector<std::string>& columna) {
    {
        SinRedibujo sinRedibujo(gridImageList);
        CierraEditor();
        const int actual = std::max(FilaActual(), 0);
        std::vector<QString> items;
        items.reserve(columna.size());
        for (const std::string& valor : columna) {
            // A value is cut at its first NUL byte. With none, find gives npos and min keeps the
            // whole value; the rest is decoded as UTF-8.
            const std::size_t cero = valor.find('\0');
            items.push_back(
                QString::fromUtf8(valor.data(), qsizetype(std::min(cero, valor.size()))));
        }
        const int filas = std::max(int(items.size()), kFilasReserva);
        modelo->Reemplaza(std::move(items), filas);
        AjustaColumnaNumeros();
        gridImageList->setCurrentIndex(modelo->index(std::min(actual, filas - 1), 1));
        if (EsImagenes())
            LabelProblemas->setVisible(HayProblemas());
    }
    ActualizaMiniatura();
}

// ---------------------------------------------------------------------------
// Keys, mouse and wheel

bool TFDatoVariable::gridImageListKeyDown(QKeyEvent* e, bool enEditor) {
    const int tecla = e->key();
    if (tecla == Qt::Key_Delete) {
        if (enEditor)
            return false; // the editor deletes
        const auto [arriba, abajo] = Seleccion();
        modelo->Vacia(arriba, abajo);
        return true;
    }
    bool usada = true;
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        CierraEditor();
        const int actual = std::max(FilaActual(), 0);
        if (actual >= modelo->Filas() - 1) {
            modelo->FijaFilas(modelo->Filas() + 1);
            AjustaColumnaNumeros();
        }
        FijaFilaActual(actual + 1);
    } else if (tecla == Qt::Key_F2) {
        ActivaEdicion(true);
        gridImageList->edit(gridImageList->currentIndex());
    } else if (EsTeclaDeMenu(e)) {
        // The key is captured by value. Every key EsTeclaDeMenu admits other than C, X and V is A,
        // so the default case is select all.
        EjecutaProtegido([this, tecla] {
            switch (tecla) {
            case Qt::Key_C:
                CopiaSeleccion();
                break;
            case Qt::Key_X:
                CopiaSeleccion();
                BorraSeleccion();
                break;
            case Qt::Key_V:
                PegaPortapapeles();
                break;
            default:
                SeleccionaTodo();
                break;
            }
        });
    } else {
        usada = false;
    }
    ActualizaMiniatura();
    return usada;
}

void TFDatoVariable::gridImageListSelectCell(int fila) {
    // Lists with no thumbnail ignore row changes here.
    if (TieneMiniatura())
        MuestraMiniatura(Celda(fila));
}

// A press on a cell makes its row current. A press outside the cells only refreshes the thumbnail.
void TFDatoVariable::gridImageListMouseDown(const QPoint& posicion) {
    const QModelIndex i = gridImageList->indexAt(posicion);
    if (i.isValid())
        FijaFilaActual(i.row());
    ActualizaMiniatura();
}

void TFDatoVariable::gridImageListEnter() {
    ActualizaMiniatura();
    // The cell editor is always shown while editing is on.
    if (EdicionActiva() && !EditorAbierto())
        gridImageList->edit(gridImageList->currentIndex());
}

// Null is never inside. The grid's viewport and its cell editor are descendants, so focus moving
// among them is inside.
bool TFDatoVariable::DentroDeGrilla(const QWidget* w) const {
    return w && (w == gridImageList || gridImageList->isAncestorOf(w));
}

// Switches editing back on after SeleccionaTodo switched it off. The DoubleClicked trigger did not
// fire while triggers were off, so the editor is opened directly.
void TFDatoVariable::gridImageListDblClick() {
    ActivaEdicion(true);
    gridImageList->edit(gridImageList->currentIndex());
}

// Accepting ShortcutOverride for Ctrl+C/X/V/A stops the menu shortcuts from firing, and Qt then
// delivers the key to the grid as a KeyPress, handled just below. Presses in the number column are
// consumed after moving the current row, so the view neither selects nor edits the number cell.
bool TFDatoVariable::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == gridImageList) {
        switch (evento->type()) {
        case QEvent::ShortcutOverride:
            // Ctrl+C, X, V and A belong to the grid, not to the menus.
            if (EsTeclaDeMenu(static_cast<QKeyEvent*>(evento))) {
                evento->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (gridImageListKeyDown(static_cast<QKeyEvent*>(evento), false))
                return true;
            break;
        default:
            break;
        }
    } else if (objeto == gridImageList->viewport() && evento->type() == QEvent::MouseButtonPress) {
        const auto* raton = static_cast<QMouseEvent*>(evento);
        gridImageListMouseDown(raton->position().toPoint());
        // The number column only moves the current row.
        const QModelIndex i = gridImageList->indexAt(raton->position().toPoint());
        if (i.isValid() && i.column() == 0)
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFDatoVariable::wheelEvent(QWheelEvent* evento) {
    // The grid scrolls itself; the wheel anywhere else on the form does nothing.
    evento->accept();
}
