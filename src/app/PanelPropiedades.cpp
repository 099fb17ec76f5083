// The property panel: the selected label's properties, typed and applied.
#include "app/PanelPropiedades.h"

#include "app/Aplicacion.h"
#include "app/Main.h"
#include "app/Pirulos.h"
#include "app/Puntero.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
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
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <limits>
#include <typeinfo>

// ---------------------------------------------------------------------------
// Number texts

namespace panel {

double NumeroDecimal(const QString& texto) {
    int i = 0;
    const int n = static_cast<int>(texto.size());
    while (i < n && texto[i].isSpace())
        ++i;
    const int inicio = i;
    const auto digito = [&](int k) { return k < n && texto[k] >= u'0' && texto[k] <= u'9'; };
    if (i < n && (texto[i] == u'+' || texto[i] == u'-'))
        ++i;
    int cifras = 0;
    while (digito(i)) {
        ++i;
        ++cifras;
    }
    if (i < n && texto[i] == u'.') {
        ++i;
        while (digito(i)) {
            ++i;
            ++cifras;
        }
    }
    if (cifras == 0)
        return 0;
    int fin = i;
    if (i < n && (texto[i] == u'e' || texto[i] == u'E')) {
        int j = i + 1;
        if (j < n && (texto[j] == u'+' || texto[j] == u'-'))
            ++j;
        if (digito(j)) {
            while (digito(j))
                ++j;
            fin = j;
        }
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(texto.mid(inicio, fin - inicio), &ok);
    if (!std::isfinite(v))
        return 0;
    if (!ok && v != 0)
        return 0;
    return v;
}

namespace {
// The integer reading that the edits use: blanks, a sign, then decimal digits,
// or hexadecimal ones after "$", "x" or "0x". A hexadecimal value may use every
// bit of the type; a decimal one must lie inside its range.
template <typename T> std::optional<T> Entero(const QString& texto) {
    using Sin = std::make_unsigned_t<T>;
    int i = 0;
    const int n = static_cast<int>(texto.size());
    while (i < n && (texto[i] == u' ' || texto[i] == u'\t'))
        ++i;
    bool negativo = false;
    if (i < n && (texto[i] == u'+' || texto[i] == u'-')) {
        negativo = texto[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && texto[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (texto[i] == u'x' || texto[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && texto[i] == u'0' && (texto[i + 1] == u'x' || texto[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    Sin valor = 0;
    const Sin tope = base == 16 ? std::numeric_limits<Sin>::max()
                                : static_cast<Sin>(std::numeric_limits<T>::max()) + 1;
    for (; i < n; ++i) {
        const char16_t c = texto[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            return std::nullopt;
        if (valor > (tope - static_cast<Sin>(d)) / static_cast<Sin>(base))
            return std::nullopt;
        valor = valor * static_cast<Sin>(base) + static_cast<Sin>(d);
    }
    if (base == 10 && !negativo && valor > static_cast<Sin>(std::numeric_limits<T>::max()))
        return std::nullopt;
    const Sin resultado = negativo ? static_cast<Sin>(Sin{0} - valor) : valor;
    return static_cast<T>(resultado);
}
} // namespace

std::optional<std::int32_t> Entero32(const QString& texto) {
    return Entero<std::int32_t>(texto);
}

std::optional<std::int64_t> Entero64(const QString& texto) {
    return Entero<std::int64_t>(texto);
}

QString FormatoUnDecimal(double valor) {
    QString texto = QLocale::c().toString(valor, 'f', 1);
    if (texto.endsWith(QLatin1String(".0")))
        texto.chop(2);
    if (texto == QLatin1String("-0"))
        texto = QStringLiteral("0");
    return texto;
}

QString FormatoEntero(double valor) {
    const double r = std::round(valor);
    if (r == 0 || !std::isfinite(r))
        return {};
    return QString::number(r, 'f', 0);
}

std::int32_t DiezVeces(std::int32_t valor) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(valor) * 10));
}

} // namespace panel

using panel::Entero32;
using panel::Entero64;

namespace {

// A typed position or size beyond a kilometre is taken as a kilometre: its
// pixels must still fit the sheet's integer coordinates.
constexpr double LimiteMm = 1.0e6;
double AcotaMm(double mm) {
    return std::clamp(mm, -LimiteMm, LimiteMm);
}

bool EsEtiquetaImagen(const MyLabel* e) {
    return e->Tipo == etImagenVariable || e->Tipo == etQRVariable;
}

bool EsEtiquetaBarras(const MyLabel* e) {
    return e->Tipo == etCode39 || e->Tipo == etCode128;
}

void PonHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

void PonColor(QFrame* panel, const QColor& color) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, color);
    panel->setPalette(p);
}

// The name of an error's class, as the message of a failed edit shows it.
QString NombreClase(const std::exception& e) {
    const char* nombre = typeid(e).name();
    int estado = 0;
    char* legible = abi::__cxa_demangle(nombre, nullptr, nullptr, &estado);
    QString r = QString::fromLatin1(estado == 0 && legible ? legible : nombre);
    std::free(legible);
    return r;
}

// The system's text for the last error, empty when there is none.
QString TextoErrorSistema() {
    const int codigo = errno;
    return codigo == 0 ? QString() : qt_error_string(codigo);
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
        const int x = alineacion == 0 ? 2 : (alineacion == 1 ? (16 - largo) / 2 : 14 - largo);
        p.drawLine(x, 3 + i * 3, x + largo, 3 + i * 3);
    }
    return QIcon(pm);
}

// Shows an error raised while an edit was applied, as the panel reports it.
template <typename F> void AplicaMostrandoErrores(TFFolimatic& v, F&& aplica) {
    try {
        aplica();
    } catch (const Exception& e) {
        MuestraMensaje(&v,
                       TextoIdioma(99) + QStringLiteral("\n") + NombreClase(e) +
                           QStringLiteral("\n") + e.Message,
                       QStringLiteral("ActualizaLabel()"));
    } catch (const std::exception& e) {
        MuestraMensaje(&v,
                       TextoIdioma(99) + QStringLiteral("\n") + QString::fromLocal8Bit(e.what()),
                       QStringLiteral("ActualizaLabel()"));
    } catch (...) {
        MuestraMensaje(&v, TextoIdioma(99), QStringLiteral("ActualizaLabel()"));
    }
}

// The key and focus events of the property edits and of the number of sheets.
class FiltroEdits : public QObject {
public:
    explicit FiltroEdits(TFFolimatic& v) : QObject(&v), v_(v) {}

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        auto* edit = qobject_cast<QLineEdit*>(objeto);
        if (!edit || FFolimatic != &v_) // nothing more while the window is destroyed
            return false;
        switch (evento->type()) {
        case QEvent::ShortcutOverride:
            // The window's shortcuts (Edit menu, Ctrl+arrows) win over the
            // edit's own use of the same keys.
            if (EsAtajoDeVentana(static_cast<QKeyEvent*>(evento))) {
                evento->ignore();
                return true;
            }
            return false;
        case QEvent::KeyPress: {
            bool tragada = false;
            EjecutaProtegido([&] { tragada = Tecla(edit, static_cast<QKeyEvent*>(evento)); });
            return tragada;
        }
        case QEvent::FocusIn:
            v_.Edit1Enter(edit);
            return false;
        case QEvent::FocusOut: {
            const Qt::FocusReason razon = static_cast<QFocusEvent*>(evento)->reason();
            if (edit != v_.Edit10 && razon != Qt::ActiveWindowFocusReason &&
                razon != Qt::PopupFocusReason && razon != Qt::MenuBarFocusReason)
                EjecutaProtegido([&] { v_.Edit1Exit(edit); });
            return false;
        }
        case QEvent::MouseButtonPress:
            if (edit != v_.Edit10 && edit != v_.Edit11)
                v_.Edit1MouseDown(edit);
            return false;
        default:
            return false;
        }
    }

private:
    bool EsAtajoDeVentana(const QKeyEvent* k) const {
        const QKeySequence tecla(k->keyCombination());
        for (QAction* a : {v_.Cortar1, v_.Copiar1, v_.Pegar1, v_.Eliminar1, v_.Image_Left,
                           v_.Image_Right, v_.Image_Up, v_.Image_Down}) {
            if (!a)
                continue;
            for (const QKeySequence& atajo : a->shortcuts())
                if (atajo.matches(tecla) == QKeySequence::ExactMatch)
                    return true;
        }
        return false;
    }

    // True when the key is swallowed.
    bool Tecla(QLineEdit* edit, QKeyEvent* k) {
        if (edit == v_.Edit10) {
            v_.Edit10KeyDown();
            const QChar c = Caracter(k);
            if (c.isNull())
                return false;
            v_.Edit10KeyPress();
            return RefusaSiSoloDigitos(edit, c);
        }
        QChar c = Caracter(k);
        if (c.isNull()) {
            // Editing commands typed with Ctrl still make the edit pending.
            if (EsOrden(k))
                v_.editPendiente = edit;
            return false;
        }
        if (edit == v_.Edit9 || edit == v_.Edit11)
            v_.Edit9KeyPress(edit, c);
        else
            v_.Edit1KeyPress(edit, c);
        if (c.isNull())
            return true;
        return RefusaSiSoloDigitos(edit, c);
    }

    static bool EsOrden(const QKeyEvent* k) {
        const auto m = k->modifiers();
        return (m & (Qt::ControlModifier | Qt::MetaModifier)) && !(m & Qt::AltModifier);
    }

    // The character a key types: Backspace and Enter as their control
    // characters; a null character for keys that type nothing (arrows,
    // Delete, Tab, Escape) and for editing commands typed with Ctrl.
    static QChar Caracter(const QKeyEvent* k) {
        switch (k->key()) {
        case Qt::Key_Backspace:
            return QChar(u'\b');
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QChar(u'\r');
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Delete:
            return {};
        default:
            break;
        }
        if (EsOrden(k) || k->text().isEmpty())
            return {};
        const QChar c = k->text().at(0);
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
        return c;
    }

    // An edit that takes digits only refuses any other typed character.
    static bool RefusaSiSoloDigitos(const QLineEdit* edit, QChar c) {
        if (!edit->property("soloDigitos").toBool())
            return false;
        if (c.unicode() < 0x20 || (c >= u'0' && c <= u'9'))
            return false;
        QApplication::beep();
        return true;
    }

    TFFolimatic& v_;
};

// The colour swatch of the property box: a click works as the colour button.
class FiltroPanel4 : public QObject {
public:
    explicit FiltroPanel4(TFFolimatic& v) : QObject(&v), v_(v) {}
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (FFolimatic != &v_)
            return false;
        if (objeto == v_.Panel4 && evento->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(evento);
            if (m->button() == Qt::LeftButton &&
                v_.Panel4->rect().contains(m->position().toPoint()))
                EjecutaProtegido([this] { v_.BitBtn6Click(); });
            return true;
        }
        return false;
    }

private:
    TFFolimatic& v_;
};

QLineEdit* NuevoEdit(QWidget* padre, const char* nombre, int ancho) {
    auto* e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    // The width comes from the box, not from the edit's own wish.
    e->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    e->setMinimumWidth(ancho);
    return e;
}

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
        t->tabBar()->setElideMode(Qt::ElideNone);
        t->setUsesScrollButtons(false);
    }

    // New-label button with the cancel button beside it.
    Etiqueta->setObjectName(QStringLiteral("Etiqueta"));
    BCancelar->setObjectName(QStringLiteral("BCancelar"));
    auto* v3 = qobject_cast<QVBoxLayout*>(TabSheet3->layout());
    v3->removeWidget(Etiqueta);
    v3->removeWidget(BCancelar);
    auto* filaEtiqueta = new QHBoxLayout;
    filaEtiqueta->addWidget(Etiqueta);
    filaEtiqueta->addWidget(BCancelar);
    filaEtiqueta->addStretch(1);
    v3->insertLayout(0, filaEtiqueta);
    v3->addStretch(1);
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
    posicion->setColumnStretch(1, 1);
    posicion->setColumnStretch(3, 1);
    g4->insertLayout(0, posicion);

    // Page 0: sequential values.
    auto* v4 = qobject_cast<QVBoxLayout*>(TabSheet4->layout());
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
        auto* v = qobject_cast<QVBoxLayout*>(lista->parentWidget()->layout());
        auto* filaBoton = new QHBoxLayout;
        filaBoton->addWidget(boton);
        filaBoton->addStretch(1);
        v->addLayout(filaBoton);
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
    Panel4->installEventFilter(new FiltroPanel4(*this));
    connect(BitBtn11, &QToolButton::clicked, this,
            [this] { EjecutaProtegido([this] { BitBtn11Click(); }); });
    connect(BitBtn6, &QToolButton::clicked, this,
            [this] { EjecutaProtegido([this] { BitBtn6Click(); }); });
    Label19 = NuevaEtiqueta(GroupBox4, "Label19");
    AlignBtnLeft = new QToolButton(GroupBox4);
    AlignBtnCenter = new QToolButton(GroupBox4);
    AlignBtnRight = new QToolButton(GroupBox4);
    auto* grupoAlineacion = new QButtonGroup(GroupBox4);
    grupoAlineacion->setExclusive(true);
    const std::pair<QToolButton*, const char*> alineaciones[] = {{AlignBtnLeft, "AlignBtnLeft"},
                                                                 {AlignBtnCenter, "AlignBtnCenter"},
                                                                 {AlignBtnRight, "AlignBtnRight"}};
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
    const QIcon papelera = style()->standardIcon(QStyle::SP_TrashIcon);
    if (papelera.isNull())
        Button2->setText(QStringLiteral("X"));
    else
        Button2->setIcon(papelera);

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
    resto->setColumnStretch(4, 1);
    g4->addLayout(resto);
    GroupBox4->hide();

    // The key filters and the focus of the edits.
    auto* filtro = new FiltroEdits(*this);
    for (QLineEdit* e :
         {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit11, Edit10})
        e->installEventFilter(filtro);
    Edit10->setProperty("soloDigitos", true);
    connect(Edit6, &QLineEdit::textChanged, this,
            [this] { EjecutaProtegido([this] { Edit6Change(); }); });
    connect(Edit10, &QLineEdit::textChanged, this,
            [this] { EjecutaProtegido([this] { Edit10Change(); }); });
    connect(ComboLang, &QComboBox::activated, this,
            [this] { EjecutaProtegido([this] { ComboLangChange(); }); });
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
    TeclaEscape->setEnabled(false);
    addAction(TeclaEscape);
    connect(TeclaEscape, &QAction::triggered, this, [this] {
        if (BCancelar->isVisible() && BCancelar->isEnabled())
            BCancelar->click();
    });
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
    for (QWidget* w : {static_cast<QWidget*>(BtnAbrirImagen), static_cast<QWidget*>(SpeedButton4),
                       static_cast<QWidget*>(BtnEliminarImagen)})
        w->setEnabled(true);

    CreaMenusEmergentes();
}

// ---------------------------------------------------------------------------
// Filling the box

void TFFolimatic::MuestraPropiedades(MyLabel* e) {
    if (!e)
        return;
    MuestraPosicion(e);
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
    if (e->Tipo >= etNumero && e->Tipo <= etTextoVariable) {
        Edit7->setText(e->TextoPrevio);
        Edit8->setText(e->TextoSig);
        PonColor(Panel4, e->CanvasFontColor);
        (e->Alignment == 2   ? AlignBtnRight
         : e->Alignment == 1 ? AlignBtnCenter
                             : AlignBtnLeft)
            ->setChecked(true);
        Edit11->setText(QString::number(e->Inclinacion / 10));
        AjustaControlesPorTipo(e);
        return;
    }
    if (e->Tipo == etImagenVariable) {
        MuestraTabImagenVariable();
        LlenaListaItems(ListBox2, e);
    } else if (e->Tipo == etQRVariable) {
        MuestraTabQRVariable();
        LlenaListaItems(ListBox3, e);
    } else {
        return;
    }
    Edit7->setText(panel::FormatoEntero(PxAMmY(e->height())));
    Edit8->setText(panel::FormatoEntero(PxAMmX(e->width())));
}

void TFFolimatic::MuestraPosicion(MyLabel* e) {
    if (!e)
        return;
    Edit1->setText(panel::FormatoUnDecimal(PxAMmX(e->x())));
    Edit2->setText(panel::FormatoUnDecimal(PxAMmY(e->y())));
}

namespace {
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
    const QSignalBlocker bloqueo(PageControl2);

    GroupBox4->setHidden(false);
    const QString hint11 = Edit11->toolTip();
    int ancho = 233;
    for (std::int32_t tipo = etNumero; tipo <= etQRVariable; ++tipo) {
        const int pagina = tipo <= etCode128 ? 0 : tipo - etTextoVariable + 1;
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
        ancho = std::max(ancho, Panel1->layout()->sizeHint().width());
    }
    PonHint(Edit11, hint11);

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
// Key filters and applying a typed value

QString TFFolimatic::TextoSinSeleccion(const QLineEdit* edit) {
    if (!edit || !edit->hasSelectedText())
        return edit ? edit->text() : QString();
    const QString texto = edit->text();
    const int inicio = edit->selectionStart();
    const int largo = static_cast<int>(edit->selectedText().size());
    return texto.left(inicio) + texto.mid(inicio + largo);
}

namespace {
// The Backspace and Enter steps shared by both key filters. True when the
// filter has nothing more to do.
bool TeclaComun(TFFolimatic& v, QLineEdit* edit, QChar& tecla) {
    v.editPendiente = edit;
    if (!edit)
        return true;
    if (tecla == u'\b')
        return true;
    if (tecla == u'\r') {
        edit->selectAll();
        v.ActualizaLabel(v.editPendiente);
        tecla = QChar();
        return true;
    }
    return false;
}
} // namespace

void TFFolimatic::Edit1KeyPress(QObject* sender, QChar& tecla) {
    auto* edit = qobject_cast<QLineEdit*>(sender);
    if (TeclaComun(*this, edit, tecla))
        return;
    const bool numerico = edit != Edit6 && edit != Edit7 && edit != Edit8;
    if (numerico && !((tecla >= u'0' && tecla <= u'9') || tecla == u'-' || tecla == u'.')) {
        tecla = QChar();
        return;
    }
    controlActivo = edit;
    MarcaModificado();
}

void TFFolimatic::Edit9KeyPress(QObject* sender, QChar& tecla) {
    auto* edit = qobject_cast<QLineEdit*>(sender);
    if (TeclaComun(*this, edit, tecla))
        return;
    const QString t = TextoSinSeleccion(edit);
    if (tecla == u'-' && t.isEmpty()) {
        // A lone minus sign may start a negative number.
    } else if (tecla == u'-' && t.contains(u'-')) {
        tecla = QChar();
        return;
    } else {
        const int inicio =
            edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        QString nuevo = t;
        nuevo.insert(std::min(inicio, static_cast<int>(nuevo.size())), tecla);
        if (!Entero32(nuevo)) {
            tecla = QChar();
            return;
        }
    }
    controlActivo = edit;
    MarcaModificado();
}

void TFFolimatic::Edit1Enter(QObject* sender) {
    if (auto* w = qobject_cast<QWidget*>(sender))
        controlActivo = w;
}

void TFFolimatic::Edit1MouseDown(QObject* sender) {
    if (auto* w = qobject_cast<QWidget*>(sender))
        controlActivo = w;
}

void TFFolimatic::Edit1Exit(QObject*) {
    if (!editPendiente)
        return;
    ActualizaLabel(editPendiente);
    MarcaModificado();
}

void TFFolimatic::Edit6Change() {
    if (!Edit6->isModified())
        return;
    const QString texto = Edit6->text();
    if (texto.size() < 2)
        return;
    Edit6->setText(texto.left(1));
    Edit6->selectAll();
    MarcaModificado();
}

void TFFolimatic::ComboLangChange() {
    MyLabel* e = etiquetaSeleccionada;
    if (!e)
        return;
    MarcaModificado();
    e->Numeracion = ComboLang->currentIndex();
    e->Texto = e->GeneraTexto(e->Desde);
    e->Redibuja();
    controlActivo = ComboLang;
}

void TFFolimatic::AlignBtnLeftClick(QObject* sender) {
    auto* boton = qobject_cast<QToolButton*>(sender);
    if (!boton || !etiquetaSeleccionada)
        return;
    if (editPendiente) {
        ActualizaLabel(editPendiente);
        editPendiente = nullptr;
    }
    if (!etiquetaSeleccionada)
        return;
    etiquetaSeleccionada->Alignment = boton->property("Tag").toInt();
    MarcaModificado();
    controlActivo = boton;
}

void TFFolimatic::AsignaIncremento(const QString& texto) {
    if (!etiquetaSeleccionada)
        throw Exception(TextoIdioma(109));
    etiquetaSeleccionada->Incremento = Entero32(texto, 0);
}

namespace {

bool EsEditDelPanel(const TFFolimatic& v, const QLineEdit* e) {
    for (const QLineEdit* p : {v.Edit1, v.Edit2, v.Edit3, v.Edit4, v.Edit5, v.Edit6, v.Edit7,
                               v.Edit8, v.Edit9, v.Edit11})
        if (e == p)
            return true;
    return false;
}

void MuestraManijas(TFFolimatic& v, const MyLabel* e) {
    if (v.pirulos)
        v.pirulos->Muestra(e->x(), e->y(), e->width(), e->height());
}

// X and Y: the label moves, nothing is drawn again. True when the edit was one of them.
bool AplicaPosicion(TFFolimatic& v, MyLabel* e, const QLineEdit* pendiente, const QString& texto) {
    if (pendiente == v.Edit1) {
        e->move(v.MmAPxX(AcotaMm(panel::NumeroDecimal(texto))), e->y());
        return true;
    }
    if (pendiente == v.Edit2) {
        e->move(e->x(), v.MmAPxY(AcotaMm(panel::NumeroDecimal(texto))));
        return true;
    }
    return false;
}

// Writes a sequential field of the pending edit into the label; true when it was one.
bool AplicaCampoSecuencial(TFFolimatic& v, MyLabel* e, const QLineEdit* pendiente,
                           const QString& texto) {
    if (pendiente == v.Edit3) {
        e->Desde = Entero64(texto, 0);
        e->ValorActual = e->Desde;
    } else if (pendiente == v.Edit4) {
        e->Hasta = Entero64(texto, 0);
    } else if (pendiente == v.Edit9) {
        v.AsignaIncremento(v.Edit9->text());
    } else if (pendiente == v.Edit5) {
        e->Digitos = Entero32(texto, 0);
    } else if (pendiente == v.Edit6) {
        e->CompletarCon = texto.isEmpty() ? QChar(u' ') : texto.at(0);
    } else if (pendiente == v.Edit7) {
        e->TextoPrevio = texto;
    } else if (pendiente == v.Edit8) {
        e->TextoSig = texto;
    } else {
        return false;
    }
    return true;
}

void AplicaBarras(TFFolimatic& v, QWidget* control) {
    MyLabel* e = v.etiquetaSeleccionada;
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit || !e)
        return;
    const QString texto = edit->text();
    e->n_pliegos = v.n_pliegos;
    const QLineEdit* pendiente = v.editPendiente;

    if (AplicaPosicion(v, e, pendiente, texto)) {
        MuestraManijas(v, e);
        return;
    }
    if (pendiente == v.Edit11) {
        const std::int32_t a = Entero32(texto, 0);
        const std::int32_t r = panel::DiezVeces(a) % 3600;
        if (r == e->Inclinacion) {
            v.editPendiente = nullptr;
            return;
        }
        if (r != 0 && r != 900 && r != 1800 && r != 2700) {
            v.Edit11->setFocus();
            v.Edit11->selectAll();
            MuestraMensaje(&v, TextoIdioma(79), TextoIdioma(78));
            return;
        }
        const std::int64_t giro = std::abs(static_cast<std::int64_t>(e->Inclinacion) - r);
        if (giro == 900 || giro == 2700) {
            e->resize(e->height(), e->width());
            e->update();
        }
        e->Inclinacion = r;
        v.Panel2->update();
    } else {
        AplicaCampoSecuencial(v, e, pendiente, texto);
    }

    e->Texto = e->GeneraTexto(e->Desde);
    e->GeneraCodigoBarras(e->Texto, e->Tipo);
    e->update();
    e->Picture = e->pBitmap ? *e->pBitmap : QImage();
    MuestraManijas(v, e);
    e->update();
    v.editPendiente = nullptr;
}

void AplicaEdit(TFFolimatic& v, QWidget* control) {
    MyLabel* e = v.etiquetaSeleccionada;
    if (!v.editPendiente || !e)
        return;
    if (EsEtiquetaBarras(e)) {
        AplicaBarras(v, control);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit || !EsEditDelPanel(v, edit))
        return;
    const QString texto = edit->text();
    e->n_pliegos = v.n_pliegos;
    QLineEdit* pendiente = v.editPendiente;

    if (AplicaPosicion(v, e, pendiente, texto)) {
        if (EsEtiquetaImagen(e))
            MuestraManijas(v, e);
        return;
    }

    if (EsEtiquetaImagen(e)) {
        const double mm = AcotaMm(Entero32(texto, 0));
        if (pendiente == v.Edit7)
            e->resize(e->width(), v.MmAPxY(mm));
        else if (pendiente == v.Edit8)
            e->resize(v.MmAPxX(mm), e->height());
        MuestraManijas(v, e);
        if (e->imagenEnBlanco) {
            e->DibujaImagenEnBlanco();
            e->update();
        } else if (e->pBitmap) {
            try {
                e->DibujaImagen();
            } catch (const Exception&) {
                e->MuestraImagenRota();
            }
        }
        v.editPendiente = nullptr;
        return;
    }

    if (pendiente == v.Edit11) {
        const std::int32_t angulo = panel::DiezVeces(Entero32(texto, 0));
        e->Inclinacion = angulo;
        const QString t = e->Tipo == etNumero ? e->GeneraTexto(e->Desde) : e->Texto;
        e->DibujaTextoRotado(t, e->CanvasFont, angulo, true);
        e->Redibuja();
        e->update();
        v.editPendiente = nullptr;
        return;
    }

    if (!AplicaCampoSecuencial(v, e, pendiente, texto))
        return;
    if (e->Tipo == etTextoVariable) {
        if (v.ListBox1->count() > 0)
            e->Texto = e->GeneraTextoVariable(v.ListBox1->item(0)->text());
    } else if (e->Tipo == etNumero) {
        e->Texto = e->GeneraTexto(e->Desde);
    }
    e->Redibuja();
    e->update();
}

} // namespace

void TFFolimatic::ActualizaLabel(QWidget* control) {
    AplicaMostrandoErrores(*this, [&] { AplicaEdit(*this, control); });
}

void TFFolimatic::ActualizaLabelBarras(QWidget* control) {
    AplicaMostrandoErrores(*this, [&] { AplicaBarras(*this, control); });
}

// ---------------------------------------------------------------------------
// Number of sheets

void TFFolimatic::Edit10KeyDown() {
    Edit10Change();
}

void TFFolimatic::Edit10KeyPress() {
    MarcaModificado();
}

void TFFolimatic::Edit10Change() {
    // A 32-bit number widened with its sign: -3 becomes 2^64 - 3.
    n_pliegos = static_cast<std::uint64_t>(static_cast<std::int64_t>(Entero32(Edit10->text(), 0)));
    for (MyLabel* e : label_vector)
        e->n_pliegos = n_pliegos;
    if (etiquetaCopiada)
        etiquetaCopiada->n_pliegos = n_pliegos;
    MarcaModificado();
}

// ---------------------------------------------------------------------------
// Side-panel tabs

void TFFolimatic::PageControl1Changing() {
    if (label_vector.empty())
        GroupBox4->hide();
    Image1->unsetCursor();
    if (editPendiente)
        ActualizaLabel(editPendiente);
}

void TFFolimatic::PageControl1Change() {
    if (PageControl1->currentIndex() != 2)
        return;
    if (MyLabel* e = etiquetaSeleccionada) {
        e->BorraMarco();
        e->Selecciona();
        MuestraPropiedades(e);
    }
    GroupBox4->setVisible(etiquetaSeleccionada != nullptr);
}

// ---------------------------------------------------------------------------
// Ctrl+arrows

namespace {
// Moves the selected label by (dx, dy) when the labels tab is shown and
// `puede` says the move keeps it inside the sheet.
void MueveUnPixel(TFFolimatic& v, int dx, int dy, bool (*puede)(const MyLabel*, int, int)) {
    MyLabel* e = v.etiquetaSeleccionada;
    if (v.PageControl1->currentIndex() != 2 || !e)
        return;
    const int W = v.MmAPxX(v.papermmx);
    const int H = v.MmAPxY(v.papermmy);
    if (!puede(e, W, H))
        return;
    e->DibujaMarco();
    e->move(e->x() + dx, e->y() + dy);
    v.MuestraPosicion(e);
    v.MarcaModificado();
}
} // namespace

void TFFolimatic::Image_LeftExecute() {
    MueveUnPixel(*this, -1, 0, [](const MyLabel* e, int, int) { return e->x() > 0; });
}
void TFFolimatic::Image_RightExecute() {
    MueveUnPixel(*this, 1, 0, [](const MyLabel* e, int W, int) { return e->x() + e->width() < W; });
}
void TFFolimatic::Image_UpExecute() {
    MueveUnPixel(*this, 0, -1, [](const MyLabel* e, int, int) { return e->y() > 0; });
}
void TFFolimatic::Image_DownExecute() {
    MueveUnPixel(*this, 0, 1,
                 [](const MyLabel* e, int, int H) { return e->y() + e->height() < H; });
}

// ---------------------------------------------------------------------------
// Background picture and printer buttons

void TFFolimatic::Eliminar_imagenExecute() {
    if (!fondoCargado)
        return;
    IncluirImagen->setChecked(false);
    Image1->clear();
    rutaFondo.clear();
    LblFile->setText(TextoIdioma(0));
    Label17->setText(QStringLiteral("[px]"));
    bmpFondo = std::make_unique<QImage>();
    // Nothing is placed on the sheet any more.
    fondoCargado = 0;
    MarcaModificado();
}

void TFFolimatic::BtnConfigurarImpresoraClick() {
    const auto muestra = [this](const QString& texto) {
        plataforma::dialogos().CajaMensaje(this, texto, QStringLiteral("Printer Error"),
                                           plataforma::Botones::OK, plataforma::Icono::Error);
    };
    const QString sinInformacion = QStringLiteral("Error retrieving printer information.\n\n");
    try {
        ConfiguraImpresora();
    } catch (const Exception&) {
        muestra(sinInformacion + TextoErrorSistema());
    } catch (const std::exception& e) {
        muestra(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        muestra(sinInformacion + TextoErrorSistema());
    }
}

void TFFolimatic::BtnAbrirImagenClick() {
    AbreImagenFondo();
}

void TFFolimatic::SpeedButton4Click() {
    const auto muestra = [this](const QString& texto) {
        plataforma::dialogos().CajaMensaje(this, texto, plataforma::TituloAplicacion(),
                                           plataforma::Botones::OK, plataforma::Icono::Ninguno);
    };
    try {
        if (AjustaImagen() == 1)
            DibujaImagenFondo(bmpFondo.get(), Image1);
    } catch (const Exception& e) {
        muestra(QStringLiteral("Error:\n") + e.Message);
    } catch (const std::exception& e) {
        muestra(QStringLiteral("Error:\n") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        muestra(TextoIdioma(93));
    }
}
