// The property panel: the property box built, filled from the selected label
// and sized; the side panel's tabs.
#include "app/NumerosPanel.h"

#include "app/Aplicacion.h"
#include "app/Controles.h"
#include "app/Main.h"
#include "app/Pirulos.h"
#include "app/Puntero.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

using panel::Entero32;
using panel::Entero64;

namespace {

// The swatch shows the colour through the palette's Window role, which a frame fills only when
// autoFillBackground is on, as it is set for Panel4 when the box is built.
void PonColor(QFrame* panel, const QColor& color) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, color);
    panel->setPalette(p);
}

// A small picture of four lines aligned to one side, for the alignment buttons.
QIcon IconoAlineacion(int alineacion) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    const int largos[] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
        const int largo = largos[i];
        // Index 0 puts each line at the left edge, 1 centres it, and any other value puts it at
        // the right. For the 8-pixel line: left gives x = 2 (to 10), centred (16 - 8) / 2 = 4 (to
        // 12), right 14 - 8 = 6 (to 14). The four lines sit at y = 3, 6, 9 and 12.
        const int x = alineacion == 0 ? 2 : (alineacion == 1 ? (16 - largo) / 2 : 14 - largo);
        p.drawLine(x, 3 + i * 3, x + largo, 3 + i * 3);
    }
    return QIcon(pm);
}

// The colour swatch of the property box: a click works as the colour button.
class FiltroPanel4 : public QObject {
public:
    // The filter is a child of the window, so it is deleted with it. It keeps a reference to the
    // window to reach Panel4 and the colour handler.
    explicit FiltroPanel4(TFFolimatic& v) : QObject(&v), v_(v) {}
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // Events pass through untouched unless the global FFolimatic points at the window this
        // filter was made for.
        if (FFolimatic != &v_)
            return false;
        // The filter acts on the release and not the press, and only when the release falls inside
        // the swatch, the way a button does. A press that is dragged off the swatch and released
        // outside it changes nothing.
        if (objeto == v_.Panel4 && evento->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(evento);
            if (m->button() == Qt::LeftButton &&
                v_.Panel4->rect().contains(m->position().toPoint()))
                EjecutaProtegido([this] { v_.BitBtn6Click(); });
            // Every release on the swatch is consumed, even one from another button or one outside
            // it, so the frame never receives it. All other events pass on.
            return true;
        }
        return false;
    }

private:
    TFFolimatic& v_;
};

// Every edit of the box is made here. The Ignored horizontal policy lets the grid give the edit
// any width, whatever its own size hint asks for. The minimum width is the only lower limit.
QLineEdit* NuevoEdit(QWidget* padre, const char* nombre, int ancho) {
    auto* e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    // The width comes from the box, not from the edit's own wish.
    e->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    e->setMinimumWidth(ancho);
    return e;
}

// Only the object name is set. The caption comes later, from the fixed texts below or from
// TextosPorTipo.
QLabel* NuevaEtiqueta(QWidget* padre, const char* nombre) {
    auto* l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

} // namespace

// ---------------------------------------------------------------------------
// Building the property box

void TFFolimatic::CreaPanelPropiedades() {
    // The side panel shows its tab captions whole: no eliding, no scrolling.
    for (QTabWidget* t : {PageControl1, PageControl2}) {
        // Whole captions with no scroll buttons make the tab bars ask for their full width. That
        // width takes part in the side panel's width that AjustaAnchoPanelLateral measures.
        t->tabBar()->setElideMode(Qt::ElideNone);
        t->setUsesScrollButtons(false);
    }

    // New-label button with the cancel button beside it.
    Etiqueta->setObjectName(QStringLiteral("Etiqueta"));
    BCancelar->setObjectName(QStringLiteral("BCancelar"));
    // TabSheet3's layout is used as a vertical box. The two buttons are taken out of it and put
    // back side by side in a row at the top, with the stretch keeping them at the left.
    auto* v3 = qobject_cast<QVBoxLayout*>(TabSheet3->layout());
    v3->removeWidget(Etiqueta);
    v3->removeWidget(BCancelar);
    auto* filaEtiqueta = new QHBoxLayout;
    filaEtiqueta->addWidget(Etiqueta);
    filaEtiqueta->addWidget(BCancelar);
    filaEtiqueta->addStretch(1);
    v3->insertLayout(0, filaEtiqueta);
    v3->addStretch(1);
    // The cancel button starts hidden. The Escape action below clicks it only while it is visible
    // and enabled.
    BCancelar->hide();

    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto* g4 = qobject_cast<QVBoxLayout*>(GroupBox4->layout());

    // Position.
    auto* posicion = new QGridLayout;
    Label9 = NuevaEtiqueta(GroupBox4, "Label9");
    Label9->setText(QStringLiteral("X [mm]"));
    Edit1 = NuevoEdit(GroupBox4, "Edit1", 56);
    Label10 = NuevaEtiqueta(GroupBox4, "Label10");
    Label10->setText(QStringLiteral("Y [mm]"));
    Edit2 = NuevoEdit(GroupBox4, "Edit2", 56);
    posicion->addWidget(Label9, 0, 0);
    posicion->addWidget(Edit1, 0, 1);
    posicion->addWidget(Label10, 0, 2);
    posicion->addWidget(Edit2, 0, 3);
    // Columns 1 and 3 share the extra width, so X and Y get equal edits.
    posicion->setColumnStretch(1, 1);
    posicion->setColumnStretch(3, 1);
    g4->insertLayout(0, posicion);

    // Page 0: sequential values.
    auto* v4 = qobject_cast<QVBoxLayout*>(TabSheet4->layout());
    // ComboLang leaves the page's own layout and becomes the last row of the grid, beside Label8.
    // It gets the same width rules as the edits.
    v4->removeWidget(ComboLang);
    auto* secuencial = new QGridLayout;
    Label1 = NuevaEtiqueta(TabSheet4, "Label1");
    Edit3 = NuevoEdit(TabSheet4, "Edit3", 90);
    Label2 = NuevaEtiqueta(TabSheet4, "Label2");
    Edit4 = NuevoEdit(TabSheet4, "Edit4", 90);
    Label14 = NuevaEtiqueta(TabSheet4, "Label14");
    Edit9 = NuevoEdit(TabSheet4, "Edit9", 90);
    Label12 = NuevaEtiqueta(TabSheet4, "Label12");
    Edit5 = NuevoEdit(TabSheet4, "Edit5", 90);
    Label13 = NuevaEtiqueta(TabSheet4, "Label13");
    Edit6 = NuevoEdit(TabSheet4, "Edit6", 90);
    Label8 = NuevaEtiqueta(TabSheet4, "Label8");
    ComboLang->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ComboLang->setMinimumWidth(90);
    const std::pair<QLabel*, QWidget*> filas[] = {{Label1, Edit3},  {Label2, Edit4},
                                                  {Label14, Edit9}, {Label12, Edit5},
                                                  {Label13, Edit6}, {Label8, ComboLang}};
    int fila = 0;
    for (const auto& [etiqueta, control] : filas) {
        secuencial->addWidget(etiqueta, fila, 0);
        secuencial->addWidget(control, fila, 1);
        ++fila;
    }
    secuencial->setColumnStretch(1, 1);
    v4->insertLayout(0, secuencial);
    v4->addStretch(1);
    // Only the page of the selected label's kind shows its tab.
    for (int i = 1; i < PageControl2->count(); ++i)
        PageControl2->setTabVisible(i, false);
    // A dynamic property on the widget. Edit7 and Edit8 get it per page in TextosPorTipo, and
    // Edit10 gets it further on.
    for (QLineEdit* e : {Edit3, Edit4, Edit5})
        e->setProperty("soloDigitos", true);

    // Pages 1 to 3: the lists and their Edit buttons.
    SpeedButton5 = new QPushButton(TabSheet5);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton6 = new QPushButton(TabSheet6);
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    SpeedButton7 = new QPushButton(TabSheet7);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    const std::pair<QListWidget*, QPushButton*> listas[] = {
        {ListBox1, SpeedButton5}, {ListBox2, SpeedButton6}, {ListBox3, SpeedButton7}};
    for (const auto& [lista, boton] : listas) {
        lista->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        lista->setMinimumSize(90, 120);
        // Each list's Edit button goes in a row below the list, in the vertical layout of the
        // list's own page.
        auto* v = qobject_cast<QVBoxLayout*>(lista->parentWidget()->layout());
        auto* filaBoton = new QHBoxLayout;
        filaBoton->addWidget(boton);
        filaBoton->addStretch(1);
        v->addLayout(filaBoton);
        // All three Edit buttons call SpeedButton5Click.
        connect(boton, &QPushButton::clicked, this,
                [this] { EjecutaProtegido([this] { SpeedButton5Click(); }); });
    }

    // Texts before and after (height and width of picture labels), slant,
    // font, colour, alignment and the delete button.
    auto* resto = new QGridLayout;
    Label6 = NuevaEtiqueta(GroupBox4, "Label6");
    Edit7 = NuevoEdit(GroupBox4, "Edit7", 90);
    Label7 = NuevaEtiqueta(GroupBox4, "Label7");
    Edit8 = NuevoEdit(GroupBox4, "Edit8", 90);
    Label5 = NuevaEtiqueta(GroupBox4, "Label5");
    Edit11 = NuevoEdit(GroupBox4, "Edit11", 56);
    Label3 = NuevaEtiqueta(GroupBox4, "Label3");
    BitBtn11 = new QToolButton(GroupBox4);
    BitBtn11->setObjectName(QStringLiteral("BitBtn11"));
    BitBtn11->setText(QStringLiteral("…"));
    Label16 = NuevaEtiqueta(GroupBox4, "Label16");
    BitBtn6 = new QToolButton(GroupBox4);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    BitBtn6->setText(QStringLiteral("…"));
    Panel4 = new QFrame(GroupBox4);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::Box);
    Panel4->setAutoFillBackground(true);
    Panel4->setFixedSize(22, 18);
    PonColor(Panel4, Qt::black);
    // The filter makes a click on the swatch do what BitBtn6 does.
    Panel4->installEventFilter(new FiltroPanel4(*this));
    connect(BitBtn11, &QToolButton::clicked, this,
            [this] { EjecutaProtegido([this] { BitBtn11Click(); }); });
    connect(BitBtn6, &QToolButton::clicked, this,
            [this] { EjecutaProtegido([this] { BitBtn6Click(); }); });
    Label19 = NuevaEtiqueta(GroupBox4, "Label19");
    AlignBtnLeft = new QToolButton(GroupBox4);
    AlignBtnCenter = new QToolButton(GroupBox4);
    AlignBtnRight = new QToolButton(GroupBox4);
    // The exclusive group keeps one alignment button checked at a time.
    auto* grupoAlineacion = new QButtonGroup(GroupBox4);
    grupoAlineacion->setExclusive(true);
    const std::pair<QToolButton*, const char*> alineaciones[] = {{AlignBtnLeft, "AlignBtnLeft"},
                                                                 {AlignBtnCenter, "AlignBtnCenter"},
                                                                 {AlignBtnRight, "AlignBtnRight"}};
    // The Tag values are 0, 1 and 2 for left, centre and right. The same numbers pick the icon
    // drawn by IconoAlineacion, and they match the Alignment values that MuestraPropiedades maps
    // back to a button.
    int tag = 0;
    for (const auto& [boton, nombre] : alineaciones) {
        boton->setObjectName(QString::fromLatin1(nombre));
        boton->setCheckable(true);
        boton->setIcon(IconoAlineacion(tag));
        boton->setProperty("Tag", tag++);
        grupoAlineacion->addButton(boton);
        connect(boton, &QToolButton::clicked, this,
                [this, boton = boton] { EjecutaProtegido([&] { AlignBtnLeftClick(boton); }); });
    }
    AlignBtnLeft->setChecked(true);
    Label18 = NuevaEtiqueta(GroupBox4, "Label18");
    Button2 = new QPushButton(GroupBox4);
    Button2->setObjectName(QStringLiteral("Button2"));
    // The label's delete button and the background picture's one show the
    // same wastebasket.
    const QIcon papelera = style()->standardIcon(QStyle::SP_TrashIcon);
    for (QPushButton* b : {Button2, BtnEliminarImagen}) {
        if (papelera.isNull())
            b->setText(QStringLiteral("X"));
        else
            b->setIcon(papelera);
    }

    resto->addWidget(Label6, 0, 0);
    resto->addWidget(Edit7, 0, 1, 1, 4);
    resto->addWidget(Label7, 1, 0);
    resto->addWidget(Edit8, 1, 1, 1, 4);
    resto->addWidget(Label5, 2, 0);
    resto->addWidget(Edit11, 2, 1, 1, 2);
    resto->addWidget(Label3, 3, 0);
    resto->addWidget(BitBtn11, 3, 1);
    resto->addWidget(Label16, 4, 0);
    auto* filaColor = new QHBoxLayout;
    filaColor->addWidget(BitBtn6);
    filaColor->addWidget(Panel4);
    filaColor->addStretch(1);
    resto->addLayout(filaColor, 4, 1, 1, 4);
    resto->addWidget(Label19, 5, 0);
    auto* filaAlineacion = new QHBoxLayout;
    filaAlineacion->addWidget(AlignBtnLeft);
    filaAlineacion->addWidget(AlignBtnCenter);
    filaAlineacion->addWidget(AlignBtnRight);
    filaAlineacion->addStretch(1);
    resto->addLayout(filaAlineacion, 5, 1, 1, 4);
    resto->addWidget(Label18, 6, 0);
    auto* filaBorrar = new QHBoxLayout;
    filaBorrar->addWidget(Button2);
    filaBorrar->addStretch(1);
    resto->addLayout(filaBorrar, 6, 1, 1, 4);
    // Only column 4 stretches. The edits and button rows that span up to it grow with the box,
    // while the captions in column 0 keep their width.
    resto->setColumnStretch(4, 1);
    g4->addLayout(resto);
    // The box stays hidden until PageControl1Change finds a selected label.
    GroupBox4->hide();

    // The key filters and the focus of the edits. Whatever changes an edit's
    // text as the user types (a digit, Backspace, Delete, a paste, an undo)
    // leaves the edit to be applied and the project modified.
    InstalaFiltroEdits();
    // textEdited fires only for the user's changes and not for setText. Filling the box in
    // MuestraPropiedades therefore neither marks the project modified nor leaves an edit pending.
    // The pending edit is applied by PageControl1Changing.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit11})
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            editPendiente = e;
            MarcaModificado();
        });
    Edit10->setProperty("soloDigitos", true);
    // textChanged also fires for setText. Edit6Change therefore runs when MuestraPropiedades fills
    // Edit6, as well as when the user types in it.
    connect(Edit6, &QLineEdit::textChanged, this,
            [this] { EjecutaProtegido([this] { Edit6Change(); }); });
    connect(Edit10, &QLineEdit::textChanged, this,
            [this] { EjecutaProtegido([this] { Edit10Change(); }); });
    // activated fires only for the user's choice, not for the setCurrentIndex in
    // MuestraPropiedades.
    connect(ComboLang, &QComboBox::activated, this,
            [this] { EjecutaProtegido([this] { ComboLangChange(); }); });
    // QTabWidget signals only after the page has changed. PageControl1Changing therefore also runs
    // after the switch, just before PageControl1Change.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        EjecutaProtegido([this] {
            PageControl1Changing();
            PageControl1Change();
        });
    });

    // Actions: deleting the selected label, removing the background picture
    // and moving the selected label by one pixel.
    auto accion = [this](const char* nombre, QKeySequence atajo, void (TFFolimatic::*manejador)()) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(nombre));
        if (!atajo.isEmpty()) {
            a->setShortcut(atajo);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this,
                [this, manejador] { EjecutaProtegido([&] { (this->*manejador)(); }); });
        return a;
    };
    Eliminar_etiqueta = accion("Eliminar_etiqueta", {}, &TFFolimatic::Eliminar_etiquetaExecute);
    Eliminar_imagen = accion("Eliminar_imagen", {}, &TFFolimatic::Eliminar_imagenExecute);
    // Ctrl with an arrow key moves the selected label by one pixel in that direction.
    Image_Left = accion("Image_Left", QKeySequence(Qt::CTRL | Qt::Key_Left),
                        &TFFolimatic::Image_LeftExecute);
    Image_Right = accion("Image_Right", QKeySequence(Qt::CTRL | Qt::Key_Right),
                         &TFFolimatic::Image_RightExecute);
    Image_Up =
        accion("Image_Up", QKeySequence(Qt::CTRL | Qt::Key_Up), &TFFolimatic::Image_UpExecute);
    Image_Down = accion("Image_Down", QKeySequence(Qt::CTRL | Qt::Key_Down),
                        &TFFolimatic::Image_DownExecute);
    TeclaEscape = new QAction(this);
    TeclaEscape->setObjectName(QStringLiteral("TeclaEscape"));
    TeclaEscape->setShortcut(QKeySequence(Qt::Key_Escape));
    TeclaEscape->setShortcutContext(Qt::WindowShortcut);
    // Escape starts disabled. The window does nothing with it until the action is enabled.
    TeclaEscape->setEnabled(false);
    addAction(TeclaEscape);
    connect(TeclaEscape, &QAction::triggered, this, [this] {
        if (BCancelar->isVisible() && BCancelar->isEnabled())
            BCancelar->click();
    });
    // The delete buttons fire the actions instead of calling the handlers directly. A click and a
    // menu choice then go down the same path.
    connect(Button2, &QPushButton::clicked, Eliminar_etiqueta, &QAction::trigger);
    connect(BtnEliminarImagen, &QPushButton::clicked, Eliminar_imagen, &QAction::trigger);

    // The buttons of the printer and picture tabs.
    connect(BtnConfigurarImpresora, &QPushButton::clicked, this,
            [this] { EjecutaProtegido([this] { BtnConfigurarImpresoraClick(); }); });
    connect(BtnAbrirImagen, &QPushButton::clicked, this,
            [this] { EjecutaProtegido([this] { BtnAbrirImagenClick(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { EjecutaProtegido([this] { SpeedButton4Click(); }); });
    BtnAbrirImagen->setObjectName(QStringLiteral("BtnAbrirImagen"));
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    BtnEliminarImagen->setObjectName(QStringLiteral("Button1"));
    // These three buttons are enabled here, whatever state they had before.
    for (QWidget* w : {static_cast<QWidget*>(BtnAbrirImagen), static_cast<QWidget*>(SpeedButton4),
                       static_cast<QWidget*>(BtnEliminarImagen)})
        w->setEnabled(true);

    CreaMenusEmergentes();
}

// ---------------------------------------------------------------------------
// Filling the box

void TFFolimatic::MuestraPropiedades(MyLabel* e) {
    // With no label there is nothing to show, and the box keeps its previous values.
    if (!e)
        return;
    MuestraPosicion(e);
    // Numbers and both barcode kinds share page 0. Variable text uses page 1 and fills ListBox1
    // with its items.
    switch (e->Tipo) {
    case etNumero:
    case etCode39:
    case etCode128:
        MuestraTabSecuencial();
        Edit3->setText(QString::number(e->Desde));
        Edit4->setText(QString::number(e->Hasta));
        Edit9->setText(QString::number(e->Incremento));
        Edit5->setText(QString::number(e->Digitos));
        Edit6->setText(QString(e->CompletarCon));
        if (e->Tipo == etNumero)
            ComboLang->setCurrentIndex(e->Numeracion);
        break;
    case etTextoVariable:
        MuestraTabTextoVariable();
        LlenaListaItems(ListBox1, e);
        break;
    default:
        break;
    }
    // The test relies on the kinds' order: numbers, barcodes and variable text, which lie in this
    // range, share the before and after texts, colour, alignment and slant. They return before the
    // size fields are written.
    if (e->Tipo >= etNumero && e->Tipo <= etTextoVariable) {
        Edit7->setText(e->TextoPrevio);
        Edit8->setText(e->TextoSig);
        PonColor(Panel4, e->CanvasFontColor);
        (e->Alignment == 2   ? AlignBtnRight
         : e->Alignment == 1 ? AlignBtnCenter
                             : AlignBtnLeft)
            ->setChecked(true);
        // The slant is shown as a tenth of its stored value. DiezVeces multiplies it back by ten.
        Edit11->setText(QString::number(e->Inclinacion / 10));
        AjustaControlesPorTipo(e);
        return;
    }
    // Picture and QR labels show their list. For them Edit7 and Edit8 hold the height and width
    // instead of texts. Any other kind returns with only the position shown.
    if (e->Tipo == etImagenVariable) {
        MuestraTabImagenVariable();
        LlenaListaItems(ListBox2, e);
    } else if (e->Tipo == etQRVariable) {
        MuestraTabQRVariable();
        LlenaListaItems(ListBox3, e);
    } else {
        return;
    }
    // Pixels become whole millimetres. A size that rounds to 0 gives an empty edit.
    Edit7->setText(panel::FormatoEntero(PxAMmY(e->height())));
    Edit8->setText(panel::FormatoEntero(PxAMmX(e->width())));
}

void TFFolimatic::MuestraPosicion(MyLabel* e) {
    if (!e)
        return;
    // Pixels become millimetres with at most one decimal: 12.44 gives "12.4" and 12.0 gives "12".
    Edit1->setText(panel::FormatoUnDecimal(PxAMmX(e->x())));
    Edit2->setText(panel::FormatoUnDecimal(PxAMmY(e->y())));
}

namespace {
// The page is made visible and current before the others are hidden, so the current index never
// rests on a tab that is being hidden. Then the captions and controls are adjusted for that page.
void MuestraPagina(TFFolimatic& v, int pagina) {
    v.PageControl2->setTabVisible(pagina, true);
    v.PageControl2->setCurrentIndex(pagina);
    for (int i = 0; i < v.PageControl2->count(); ++i)
        if (i != pagina)
            v.PageControl2->setTabVisible(i, false);
    v.TextosPorTipo(pagina);
}
} // namespace

void TFFolimatic::MuestraTabSecuencial() {
    MuestraPagina(*this, 0);
}
void TFFolimatic::MuestraTabTextoVariable() {
    MuestraPagina(*this, 1);
}
void TFFolimatic::MuestraTabImagenVariable() {
    MuestraPagina(*this, 2);
}
void TFFolimatic::MuestraTabQRVariable() {
    MuestraPagina(*this, 3);
}

void TFFolimatic::TextosPorTipo(int pagina) {
    // Pages 2 and 3, picture and QR, turn Label6 and Label7 into height and width captions in
    // millimetres. Their edits then take only digits, and the font, colour, alignment and slant
    // controls are hidden. Other pages show the before and after captions and those controls.
    // Label8 and ComboLang are left to ControlesPorTipo.
    const bool imagen = pagina == 2 || pagina == 3;
    if (imagen) {
        Label6->setText(TextoIdioma(142) + QStringLiteral(" [mm]"));
        Label7->setText(TextoIdioma(141) + QStringLiteral(" [mm]"));
    } else {
        Label6->setText(TextoIdioma(70));
        Label7->setText(TextoIdioma(71));
    }
    Edit7->setProperty("soloDigitos", imagen);
    Edit8->setProperty("soloDigitos", imagen);
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(BitBtn11),
                       static_cast<QWidget*>(Label16), static_cast<QWidget*>(BitBtn6),
                       static_cast<QWidget*>(Panel4), static_cast<QWidget*>(Label19),
                       static_cast<QWidget*>(AlignBtnLeft), static_cast<QWidget*>(AlignBtnCenter),
                       static_cast<QWidget*>(AlignBtnRight), static_cast<QWidget*>(Label5),
                       static_cast<QWidget*>(Edit11)})
        w->setVisible(!imagen);
}

namespace {
// The controls that only some sequential kinds show: the numeral system for
// numbers, and the font, colour and alignment, which barcodes lack.
void ControlesPorTipo(TFFolimatic& v, std::int32_t tipo) {
    // Numbers show the numeral system, font, colour and alignment. Barcodes hide them. Each of the
    // two kinds sets its own hint on the slant edit. Any other kind returns without changing
    // anything.
    bool mostrar = false;
    if (tipo == etNumero) {
        mostrar = true;
        PonHint(v.Edit11, TextoIdioma(86));
    } else if (tipo == etCode39 || tipo == etCode128) {
        PonHint(v.Edit11, TextoIdioma(87));
    } else {
        return;
    }
    for (QWidget* w :
         {static_cast<QWidget*>(v.Label8), static_cast<QWidget*>(v.ComboLang),
          static_cast<QWidget*>(v.Label3), static_cast<QWidget*>(v.BitBtn11),
          static_cast<QWidget*>(v.Label16), static_cast<QWidget*>(v.BitBtn6),
          static_cast<QWidget*>(v.Panel4), static_cast<QWidget*>(v.Label19),
          static_cast<QWidget*>(v.AlignBtnLeft), static_cast<QWidget*>(v.AlignBtnCenter),
          static_cast<QWidget*>(v.AlignBtnRight)})
        w->setVisible(mostrar);
}
} // namespace

void TFFolimatic::AjustaControlesPorTipo(MyLabel* e) {
    if (e)
        ControlesPorTipo(*this, e->Tipo);
}

void TFFolimatic::AjustaAnchoPanelLateral() {
    // The property box is laid out as it shows each kind of label; the widest
    // sets the panel's width. The
    // box's state is put back as it was. Sizes are measured with the style's
    // own fonts and margins, so the controls are polished first.
    Panel1->ensurePolished();
    // findChildren searches recursively, so every control inside the box is saved and restored.
    const QList<QWidget*> controles = GroupBox4->findChildren<QWidget*>();
    std::vector<bool> ocultos;
    ocultos.reserve(controles.size());
    for (QWidget* w : controles)
        ocultos.push_back(w->isHidden());
    const bool cajaOculta = GroupBox4->isHidden();
    std::vector<bool> pestanas;
    for (int i = 0; i < PageControl2->count(); ++i)
        pestanas.push_back(PageControl2->isTabVisible(i));
    const int actual = PageControl2->currentIndex();
    const QString texto6 = Label6->text(), texto7 = Label7->text();
    const QVariant digitos7 = Edit7->property("soloDigitos"),
                   digitos8 = Edit8->property("soloDigitos");
    // Blocking the tab widget's signals keeps the page switches made while measuring from emitting
    // currentChanged.
    const QSignalBlocker bloqueo(PageControl2);

    GroupBox4->setHidden(false);
    // ControlesPorTipo sets its own hint on Edit11. The hint read here is put back after the loop.
    const QString hint11 = Edit11->toolTip();
    // The panel is never narrower than 233 pixels, even if every kind measures less.
    int ancho = 233;
    for (std::int32_t tipo = etNumero; tipo <= etQRVariable; ++tipo) {
        // Numbers and barcodes map to page 0. Variable text maps to page 1, and each later kind to
        // one page more, up to QR on page 3.
        const int pagina = tipo <= etCode128 ? 0 : tipo - etTextoVariable + 1;
        // Each pass first unhides every control, so the hiding for one kind starts from the same
        // state as for any other.
        for (QWidget* w : controles)
            w->setHidden(false);
        for (int i = 0; i < PageControl2->count(); ++i)
            PageControl2->setTabVisible(i, i == pagina);
        PageControl2->setCurrentIndex(pagina);
        TextosPorTipo(pagina);
        ControlesPorTipo(*this, tipo);
        // Layouts keep the sizes they measured until they are activated, which
        // happens later: every control and layout is measured afresh now.
        for (QWidget* w : Panel1->findChildren<QWidget*>())
            w->updateGeometry();
        for (QLayout* l : Panel1->findChildren<QLayout*>())
            l->invalidate();
        // The widest hint over all kinds becomes the panel's minimum width.
        ancho = std::max(ancho, Panel1->layout()->sizeHint().width());
    }
    PonHint(Edit11, hint11);

    // Tabs, page, hide flags, captions and digit properties are restored from the values saved
    // before the loop.
    for (int i = 0; i < PageControl2->count(); ++i)
        PageControl2->setTabVisible(i, pestanas[static_cast<std::size_t>(i)]);
    PageControl2->setCurrentIndex(actual);
    for (qsizetype i = 0; i < controles.size(); ++i)
        controles[i]->setHidden(ocultos[static_cast<std::size_t>(i)]);
    GroupBox4->setHidden(cajaOculta);
    Label6->setText(texto6);
    Label7->setText(texto7);
    Edit7->setProperty("soloDigitos", digitos7);
    Edit8->setProperty("soloDigitos", digitos8);
    Panel1->setMinimumWidth(ancho);
}

// ---------------------------------------------------------------------------
// Side-panel tabs

void TFFolimatic::PageControl1Changing() {
    // With no labels left, the property box is hidden. An edit the user changed but did not apply
    // is written to its label before the page change goes on.
    if (label_vector.empty())
        GroupBox4->hide();
    Image1->unsetCursor();
    if (editPendiente)
        ActualizaLabel(editPendiente);
}

void TFFolimatic::PageControl1Change() {
    // Only the property tab, index 2, refreshes the box.
    if (PageControl1->currentIndex() != 2)
        return;
    if (MyLabel* e = etiquetaSeleccionada) {
        // The frame is cleared and the label selected again before its values fill the box.
        e->BorraMarco();
        e->Selecciona();
        MuestraPropiedades(e);
    }
    // The box is shown only while a label is selected.
    GroupBox4->setVisible(etiquetaSeleccionada != nullptr);
}
