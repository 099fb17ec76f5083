// Placing, selecting, dragging, copying and deleting labels on the sheet.
#include "app/Aplicacion.h"
#include "app/Controles.h"
#include "app/Main.h"
#include "app/Pirulos.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace {

// The mouse on the bare sheet, the background picture and the printable-area
// frame; it also keeps the drag cursor of the placing mode.
class FiltroHoja : public QObject {
public:
    // Parented to the window, so it is destroyed with it; the object name is how Filtro finds it
    // again.
    explicit FiltroHoja(TFFolimatic& v) : QObject(&v), v_(v) {
        setObjectName(QStringLiteral("FiltroHoja"));
    }
    // Restores the override cursor if placing mode is still on, so the drag cursor does not
    // outlive the window.
    ~FiltroHoja() override { QuitaCursor(); }

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (FFolimatic != &v_) // nothing more while the window is destroyed
            return false;
        // Panel2 and Image1 both count as the bare sheet; Shape1 is handled apart, since a press
        // on it acts at once while a sheet click waits for the release.
        const bool hoja = objeto == v_.Panel2 || objeto == v_.Image1;
        switch (evento->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(evento);
            if (objeto == v_.Shape1) {
                const QPoint pos = m->globalPosition().toPoint();
                EjecutaProtegido([&] { v_.Shape1MouseDown(m->button(), pos); });
                return true;
            }
            // Only a left press is remembered; it is consumed so nothing below reacts, and whether
            // it was a click is decided on release.
            if (hoja && m->button() == Qt::LeftButton) {
                pulsado_ = objeto;
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(evento);
            if (hoja && m->button() == Qt::LeftButton) {
                // A click needs press and release on the same widget with the release still inside
                // it: pressing on Image1 and releasing on Panel2, or dragging off the widget, does
                // nothing.
                const bool clic =
                    pulsado_ == objeto &&
                    static_cast<QWidget*>(objeto)->rect().contains(m->position().toPoint());
                pulsado_ = nullptr;
                if (clic) {
                    const QPoint pos = m->globalPosition().toPoint();
                    EjecutaProtegido([&] { v_.Image1Click(pos); });
                }
                return true;
            }
            // Shape1's releases are consumed too, matching its consumed presses.
            return objeto == v_.Shape1;
        }
        case QEvent::ContextMenu:
            // Only the bare panel opens the paste menu; context requests on Image1 or Shape1 pass
            // on.
            if (objeto == v_.Panel2) {
                auto* c = static_cast<QContextMenuEvent*>(evento);
                const QPoint pos = c->globalPos();
                EjecutaProtegido([&] { v_.Panel2ContextPopup(pos); });
                c->accept();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    // QGuiApplication keeps override cursors as a stack; the flag keeps at most one entry pushed
    // by this filter, so a second call replaces it and a single restore in QuitaCursor removes it.
    void PonCursor() {
        if (cursorArrastre_) {
            QGuiApplication::changeOverrideCursor(Qt::DragMoveCursor);
            return;
        }
        QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
        cursorArrastre_ = true;
    }
    void QuitaCursor() {
        if (!cursorArrastre_)
            return;
        QGuiApplication::restoreOverrideCursor();
        cursorArrastre_ = false;
    }

private:
    TFFolimatic& v_;
    QObject* pulsado_ = nullptr;
    bool cursorArrastre_ = false;
};

// Null until CreaMenusEmergentes has made the filter; the cast relies on the only direct child
// with this name being that filter.
FiltroHoja* Filtro(TFFolimatic& v) {
    return static_cast<FiltroHoja*>(
        v.findChild<QObject*>(QStringLiteral("FiltroHoja"), Qt::FindDirectChildrenOnly));
}

// The screen cursor back to the default one.
void CursorPredeterminado(TFFolimatic& v) {
    if (FiltroHoja* f = Filtro(v))
        f->QuitaCursor();
}

// The sheet's size in screen pixels.
QSize Hoja(const TFFolimatic& v) {
    // The paper size in millimetres converted through the window's own scale; callers keep labels
    // within these bounds.
    return {v.MmAPxX(v.papermmx), v.MmAPxY(v.papermmy)};
}

// A new clipboard copy of a label; the copy it replaces is freed unless it
// has been pasted meanwhile.
void CopiaAlPortapapeles(TFFolimatic& v, const MyLabel* origen) {
    auto* copia = new MyLabel(*origen);
    MyLabel* previa = v.etiquetaCopiada;
    v.etiquetaCopiada = copia;
    // A previous copy that was pasted is in label_vector and is now a label on the sheet, so only
    // an unpasted one is freed.
    if (previa &&
        std::find(v.label_vector.begin(), v.label_vector.end(), previa) == v.label_vector.end())
        delete previa;
}

// Enters the placing mode; false, and nothing done, while a print run prints.
bool EntraModoColocar(TFFolimatic& v) {
    if (v.ImpresionEnCurso())
        return false;
    // Marks placing mode; the next left click on the sheet or inside the frame creates a label of
    // tipoNuevaEtiqueta and clears the mark.
    v.colocandoEtiqueta = 1;
    if (FiltroHoja* f = Filtro(v))
        f->PonCursor();
    // Cancel and Escape become available; Escape clicks BCancelar only while it is visible.
    v.BCancelar->show();
    v.TeclaEscape->setEnabled(true);
    return true;
}

// Leaves placing mode's controls; callers reset colocandoEtiqueta themselves.
void OcultaBCancelar(TFFolimatic& v) {
    v.BCancelar->hide();
    v.TeclaEscape->setEnabled(false);
}

} // namespace

// ---------------------------------------------------------------------------
// Menus and wiring

void TFFolimatic::CreaMenusEmergentes() {
    // Each action is parented to the window and its handler runs under EjecutaProtegido; an empty
    // key sequence leaves it without a shortcut, and a null handler leaves it unconnected.
    auto item = [this](QMenu* menu, const char* nombre, QKeySequence atajo,
                       std::function<void()> manejador) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(nombre));
        if (!atajo.isEmpty())
            a->setShortcut(atajo);
        if (manejador)
            connect(a, &QAction::triggered, this,
                    [manejador] { EjecutaProtegido([&] { manejador(); }); });
        menu->addAction(a);
        return a;
    };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sequential1 = item(PopupMenu1, "Sequential1", {}, [this] { Sequential1Click(); });
    // A submenu for the two barcode kinds; its title is left empty here.
    SequentialCode391 = PopupMenu1->addMenu(QString());
    SequentialCode391->setObjectName(QStringLiteral("SequentialCode391"));
    Code39 = item(SequentialCode391, "Code39", {}, nullptr);
    Code128 = item(SequentialCode391, "Code128", {}, nullptr);
    // Both barcode actions share one handler that receives the action itself, and Code39Click
    // tells the kind apart by object name, so these names must stay as set above.
    for (QAction* a : {Code39, Code128})
        connect(a, &QAction::triggered, this,
                [this, a] { EjecutaProtegido([&] { Code39Click(a); }); });
    Code39->setText(QStringLiteral("Code 39"));
    Code128->setText(QStringLiteral("Code 128"));
    N8 = PopupMenu1->addSeparator();
    N8->setObjectName(QStringLiteral("N8"));
    Variabledata1 = item(PopupMenu1, "Variabledata1", {}, [this] { Variabledata1Click(); });
    EImagenMenuOption =
        item(PopupMenu1, "EImagenMenuOption", {}, [this] { EImagenMenuOptionClick(); });
    VariableQR1 = item(PopupMenu1, "VariableQR1", {}, [this] { VariableQR1Click(); });

    LabelPopupMenu = new QMenu(this);
    LabelPopupMenu->setObjectName(QStringLiteral("LabelPopupMenu"));
    LabelCopy = item(LabelPopupMenu, "LabelCopy", QKeySequence(Qt::CTRL | Qt::Key_C),
                     [this] { Copiar1Click(); });
    LabelEliminar = item(LabelPopupMenu, "LabelEliminar", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                         [this] { Eliminar_etiqueta->trigger(); });

    PanelPopupMenu = new QMenu(this);
    PanelPopupMenu->setObjectName(QStringLiteral("PanelPopupMenu"));
    Pegar2 = item(PanelPopupMenu, "Pegar2", QKeySequence(Qt::CTRL | Qt::Key_V),
                  [this] { Pegar1Click(); });
    N5 = PanelPopupMenu->addSeparator();
    N5->setObjectName(QStringLiteral("N5"));
    EliminarImagendeFondo1 =
        item(PanelPopupMenu, "EliminarImagendeFondo1", {}, [this] { Eliminar_imagen->trigger(); });

    // The sheet's mouse. The printable-area frame takes the presses inside it.
    auto* filtro = new FiltroHoja(*this);
    // A widget transparent for the mouse hands its presses to what lies below and the filter on it
    // would never see them, so the flag is cleared.
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    for (QWidget* w : {Panel2, static_cast<QWidget*>(Image1), static_cast<QWidget*>(Shape1)})
        w->installEventFilter(filtro);
}

void TFFolimatic::ConectaEdicion() {
    // Each Edit-menu action paired with its handler; the handlers dispatch on controlActivo, so
    // one action acts on an edit or on a label.
    const std::pair<QAction*, void (TFFolimatic::*)()> ordenes[] = {
        {Cortar1, &TFFolimatic::Cortar1Click},
        {Copiar1, &TFFolimatic::Copiar1Click},
        {Pegar1, &TFFolimatic::Pegar1Click},
        {Eliminar1, &TFFolimatic::Eliminar1Click}};
    for (const auto& [accion, manejador] : ordenes) {
        connect(accion, &QAction::triggered, this,
                [this, m = manejador] { EjecutaProtegido([&] { (this->*m)(); }); });
        accion->setEnabled(true);
    }
    Eliminar1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Etiqueta->setEnabled(true);
    BCancelar->setEnabled(true);
    connect(Etiqueta, &QPushButton::clicked, this,
            [this] { EjecutaProtegido([this] { EtiquetaClick(); }); });
    connect(BCancelar, &QPushButton::clicked, this,
            [this] { EjecutaProtegido([this] { BCancelarClick(); }); });
    connect(TeclaEscape, &QAction::triggered, this, [this] {
        // Escape does nothing outside placing mode, when BCancelar is hidden.
        if (BCancelar->isVisible() && BCancelar->isEnabled())
            BCancelar->click();
    });
}

// ---------------------------------------------------------------------------
// Choosing the kind of a new label and placing it

void TFFolimatic::EtiquetaClick() {
    if (ImpresionEnCurso())
        return;
    // Drops the kind menu below the button, from its bottom-left corner.
    PopupMenu1->popup(Etiqueta->mapToGlobal(QPoint(0, Etiqueta->height())));
}

void TFFolimatic::Sequential1Click() {
    // The kind is set only if placing mode was entered; during a print run nothing changes.
    if (EntraModoColocar(*this))
        tipoNuevaEtiqueta = etNumero;
}

void TFFolimatic::Code39Click(QObject* sender) {
    if (!EntraModoColocar(*this))
        return;
    // A sender that is neither barcode action leaves placing mode on with the previous kind.
    const QString nombre = sender ? sender->objectName() : QString();
    if (nombre == QLatin1String("Code39"))
        tipoNuevaEtiqueta = etCode39;
    else if (nombre == QLatin1String("Code128"))
        tipoNuevaEtiqueta = etCode128;
}

void TFFolimatic::Variabledata1Click() {
    if (EntraModoColocar(*this))
        tipoNuevaEtiqueta = etTextoVariable;
}

void TFFolimatic::EImagenMenuOptionClick() {
    if (EntraModoColocar(*this))
        tipoNuevaEtiqueta = etImagenVariable;
}

void TFFolimatic::VariableQR1Click() {
    if (EntraModoColocar(*this))
        tipoNuevaEtiqueta = etQRVariable;
}

void TFFolimatic::BCancelarClick() {
    colocandoEtiqueta = 0;
    CursorPredeterminado(*this);
    OcultaBCancelar(*this);
    // With BCancelar as the active control, Copy, Cut, Paste and Delete find neither an edit nor a
    // label and do nothing.
    controlActivo = BCancelar;
}

void TFFolimatic::Image1Click(QPoint posGlobal) {
    if (ImpresionEnCurso())
        return;
    // A click while placing creates the label there and ends the mode; otherwise the selected
    // label loses its highlight and shows only its frame.
    if (colocandoEtiqueta == 1) {
        CreaEtiqueta(posGlobal);
        colocandoEtiqueta = 0;
    } else if (MyLabel* e = etiquetaSeleccionada) {
        e->QuitaResalte();
        e->DibujaMarco();
    }
    // A value typed and left pending is applied now to the selected label, which this click did
    // not change.
    if (editPendiente) {
        ActualizaLabel(editPendiente);
        editPendiente = nullptr;
    }
}

void TFFolimatic::Shape1MouseDown(Qt::MouseButton boton, QPoint posGlobal) {
    if (ImpresionEnCurso())
        return;
    if (boton != Qt::LeftButton)
        return;
    // Inside the frame a placing click creates the label and stops, so any pending edit waits for
    // a later event.
    if (colocandoEtiqueta == 1) {
        CreaEtiqueta(posGlobal);
        colocandoEtiqueta = 0;
        return;
    }
    if (editPendiente)
        ActualizaLabel(editPendiente);
    if (MyLabel* e = etiquetaSeleccionada) {
        e->QuitaResalte();
        // Picture and QR labels are left without the frame once the highlight is removed.
        if (e->Tipo != etImagenVariable && e->Tipo != etQRVariable)
            e->DibujaMarco();
    }
}

void TFFolimatic::CreaEtiqueta(QPoint posGlobal) {
    if (ImpresionEnCurso())
        return;
    // The previous label is deselected before the new one becomes etiquetaSeleccionada, so two are
    // not shown selected.
    if (etiquetaSeleccionada)
        etiquetaSeleccionada->Deselecciona();
    etiquetaSeleccionada = nullptr;
    // Parented to Panel2 and listed in label_vector below; it takes the current number of sheets
    // and the kind chosen from the menu.
    auto* e = new MyLabel(n_pliegos, Panel2, static_cast<TipoEtiqueta>(tipoNuevaEtiqueta), true);
    etiquetaSeleccionada = e;
    // The label's top-left corner under the cursor; no clamping to the sheet.
    e->move(Panel2->mapFromGlobal(posGlobal));
    MuestraPropiedades(e);
    label_vector.push_back(e);
    // Ends placing mode's cursor and Cancel button; both callers then set colocandoEtiqueta to
    // zero.
    CursorPredeterminado(*this);
    OcultaBCancelar(*this);
    GroupBox4->show();
    e->Selecciona();
    controlActivo = e;
    MarcaModificado();
}

// ---------------------------------------------------------------------------
// Selecting and dragging

void TFFolimatic::LabelClic(MyLabel*) {}

void TFFolimatic::LabelMouseDown(MyLabel* etiqueta, QMouseEvent* evento) {
    if (!etiqueta || ImpresionEnCurso())
        return;
    controlActivo = etiqueta;
    if (editPendiente) {
        // Still applied to the label selected until now.
        ActualizaLabel(editPendiente);
        editPendiente = nullptr;
    }
    DeseleccionaTodas(label_vector);
    etiquetaSeleccionada = etiqueta;
    etiqueta->DibujaMarco();
    // Also shows the page of the label's kind with its list refilled.
    MuestraPropiedades(etiqueta);
    // Tab 2 shows the label properties; the switch is made with signals blocked and
    // PageControl1Changing then called directly, so that handler runs once per switch.
    if (PageControl1->currentIndex() != 2) {
        {
            const QSignalBlocker sinAvisos(PageControl1);
            PageControl1->setCurrentIndex(2);
        }
        PageControl1Changing();
    }
    GroupBox4->show();
    // The offset from the label's top-left to the global press point: a press at (500, 300) on a
    // label at (120, 80) gives (380, 220), and a move to (510, 305) puts it at (130, 85).
    if (evento && evento->button() == Qt::LeftButton)
        arrastreOffset = evento->globalPosition().toPoint() - etiqueta->pos();
}

void TFFolimatic::LabelMouseMove(MyLabel* etiqueta, QMouseEvent* evento) {
    // Only the selected label is dragged, and only with the left button held; other moves are
    // ignored.
    if (!etiqueta || !evento || etiqueta != etiquetaSeleccionada ||
        !(evento->buttons() & Qt::LeftButton) || ImpresionEnCurso())
        return;
    etiqueta->DibujaMarco();
    arrastrePos = evento->globalPosition().toPoint() - arrastreOffset;
    const QSize hoja = Hoja(*this);
    const int W = hoja.width(), H = hoja.height();
    int x = arrastrePos.x();
    // Each axis is clamped to the sheet: on a sheet 800 pixels wide with a label 100 wide, a
    // target x of 750 becomes 700 and one of -20 becomes 0.
    if (arrastrePos.x() < 0)
        x = 0;
    else if (W - arrastrePos.x() < etiqueta->width())
        x = W - etiqueta->width();
    int y = arrastrePos.y();
    if (arrastrePos.y() < 0)
        y = 0;
    else if (H - arrastrePos.y() < etiqueta->height())
        y = H - etiqueta->height();
    etiqueta->move(x, y);
    MuestraPosicion(etiqueta);
    controlActivo = etiqueta;
    MarcaModificado();
}

void TFFolimatic::LabelMouseUp(MyLabel* etiqueta, QMouseEvent*) {
    if (!etiqueta || ImpresionEnCurso())
        return;
    // On release the label is marked selected again and the frame drawn during the drag is
    // removed.
    etiqueta->Selecciona();
    etiqueta->BorraMarco();
}

void TFFolimatic::LabelContextPopup(MyLabel* etiqueta, QContextMenuEvent* evento) {
    if (!etiqueta || ImpresionEnCurso())
        return;
    // Without an event the menu opens at the current cursor position.
    LabelPopupMenu->popup(evento ? evento->globalPos() : QCursor::pos());
    if (evento)
        evento->accept();
    controlActivo = etiqueta;
}

void TFFolimatic::Panel2ContextPopup(QPoint posGlobal) {
    if (ImpresionEnCurso())
        return;
    // Paste is enabled only while a label copy is held.
    Pegar2->setEnabled(etiquetaCopiada != nullptr);
    PanelPopupMenu->popup(posGlobal);
}

void TFFolimatic::EncuadraEtiquetas() {
    const QSize hoja = Hoja(*this);
    const int W = hoja.width(), H = hoja.height();
    // Brings every label back onto the sheet: one 50 pixels wide at x 780 on an 800-pixel sheet
    // moves to x 750, and one at x -5 moves to 0.
    for (MyLabel* e : label_vector) {
        if (e->x() + e->width() > W)
            e->move(W - e->width(), e->y());
        else if (e->x() < 0)
            e->move(0, e->y());
        if (e->y() + e->height() > H)
            e->move(e->x(), H - e->height());
        else if (e->y() < 0)
            e->move(e->x(), 0);
    }
}

// ---------------------------------------------------------------------------
// The label clipboard and the Edit menu

void TFFolimatic::Copiar1Click() {
    if (ImpresionEnCurso())
        return;
    QWidget* c = controlActivo;
    if (!c)
        return;
    // An edit copies through the system clipboard, a label into etiquetaCopiada; any other active
    // control does nothing.
    if (auto* edit = qobject_cast<QLineEdit*>(c))
        edit->copy();
    else if (auto* etiqueta = qobject_cast<MyLabel*>(c))
        CopiaAlPortapapeles(*this, etiqueta);
}

void TFFolimatic::Cortar1Click() {
    if (ImpresionEnCurso())
        return;
    QWidget* c = controlActivo;
    if (!c)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        edit->cut();
        // The edit becomes pending and is applied at once, so the cut text reaches the selected
        // label.
        editPendiente = edit;
        ActualizaLabel(edit);
    } else if (auto* etiqueta = qobject_cast<MyLabel*>(c);
               etiqueta && etiqueta == etiquetaSeleccionada) {
        CopiaAlPortapapeles(*this, etiqueta);
        Eliminar_etiquetaExecute();
    }
}

void TFFolimatic::Pegar1Click() {
    if (ImpresionEnCurso())
        return;
    MarcaModificado();
    QWidget* c = controlActivo;
    if (!c)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        edit->paste();
        controlActivo = edit;
        editPendiente = edit;
        ActualizaLabel(edit);
    } else if (qobject_cast<MyLabel*>(c)) {
        PegaEtiqueta();
    }
}

void TFFolimatic::PegaEtiqueta() {
    if (ImpresionEnCurso())
        return;
    MyLabel* e = etiquetaCopiada;
    if (!e)
        return;
    // The clipboard copy itself goes on the sheet, and etiquetaCopiada is replaced below; the
    // previous selection only loses its highlight.
    if (etiquetaSeleccionada)
        etiquetaSeleccionada->QuitaResalte();
    etiquetaSeleccionada = e;
    e->move(e->x() + 10, e->y() + 10);
    e->show();
    e->Selecciona();
    MuestraPropiedades(e);
    // A label already in the list is not added twice.
    if (std::find(label_vector.begin(), label_vector.end(), e) == label_vector.end())
        label_vector.push_back(e);
    // The next paste lands another 10 pixels right and down.
    etiquetaCopiada = new MyLabel(*e);
    MarcaModificado();
}

void TFFolimatic::Eliminar1Click() {
    if (ImpresionEnCurso())
        return;
    QWidget* c = controlActivo;
    if (!c)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        // An edit without focus is left alone; with focus, only selected text is removed before
        // the edit is applied to the label.
        if (!edit->hasFocus())
            return;
        if (edit->hasSelectedText())
            edit->del();
        editPendiente = edit;
        ActualizaLabel(edit);
    } else if (qobject_cast<MyLabel*>(c) && c == etiquetaSeleccionada) {
        Eliminar_etiquetaExecute();
    }
}

void TFFolimatic::Eliminar_etiquetaExecute() {
    if (ImpresionEnCurso())
        return;
    MyLabel* e = etiquetaSeleccionada;
    if (!e)
        return;
    // Every occurrence is erased from label_vector and controlActivo cleared before the delete, so
    // neither keeps a pointer to the freed label.
    label_vector.erase(std::remove(label_vector.begin(), label_vector.end(), e),
                       label_vector.end());
    etiquetaSeleccionada = nullptr;
    if (controlActivo == e)
        controlActivo = nullptr;
    delete e;
    if (label_vector.empty()) {
        // With no labels left the GroupBox4 panel is hidden.
        GroupBox4->hide();
    } else {
        // The last label in the list, the latest added of those left, becomes the selection.
        MyLabel* ultima = label_vector.back();
        etiquetaSeleccionada = ultima;
        MuestraPropiedades(ultima);
        ultima->Selecciona();
        controlActivo = ultima;
    }
    MarcaModificado();
}

// ---------------------------------------------------------------------------
// Font and colour of a text label

void TFFolimatic::BitBtn11Click() {
    if (ImpresionEnCurso())
        return;
    MyLabel* e = etiquetaSeleccionada;
    if (!e)
        return;
    // Starts as the label's current font and colour, which stand if the dialog throws.
    plataforma::FuenteElegida elegida{e->CanvasFont, e->CanvasFontColor};
    try {
        const auto respuesta =
            plataforma::dialogos().Fuente(this, e->CanvasFont, e->CanvasFontColor);
        // A cancelled dialog leaves the label untouched.
        if (!respuesta)
            return;
        elegida = *respuesta;
    } catch (...) {
        // The dialog could not be shown: the steps go on as after OK, with
        // the font unchanged.
    }
    // The stored picture is cleared to the label colour before the new font is drawn.
    if (!e->Picture.isNull())
        e->Picture.fill(ColorEtiqueta);
    e->CanvasFontColor = elegida.color;
    e->CambiaFuente(elegida.fuente);
    e->CanvasFont.setFamily(elegida.fuente.family());
    e->ColorFuente = elegida.color;
    e->Selecciona();
    // Panel4's background shows the chosen colour.
    QPalette p = Panel4->palette();
    p.setColor(QPalette::Window, elegida.color);
    Panel4->setPalette(p);
    MarcaModificado();
    controlActivo = BitBtn11;
}

void TFFolimatic::BitBtn6Click() {
    if (ImpresionEnCurso())
        return;
    MyLabel* e = etiquetaSeleccionada;
    if (!e)
        return;
    // The dialog opens on the last colour chosen, remembered in ColorDialog1Color; a cancel
    // returns nothing and the label is kept.
    const std::optional<QColor> color = plataforma::dialogos().Color(this, ColorDialog1Color);
    if (!color)
        return;
    ColorDialog1Color = *color;
    QPalette p = Panel4->palette();
    p.setColor(QPalette::Window, *color);
    Panel4->setPalette(p);
    e->CanvasFontColor = *color;
    e->Redibuja();
    MarcaModificado();
    controlActivo = BitBtn6;
}
