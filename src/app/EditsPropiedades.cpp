// The property panel's edits: their key filters, and a typed value applied to
// the selected label; the number of sheets; Ctrl+arrows.
#include "app/NumerosPanel.h"

#include "app/Aplicacion.h"
#include "app/Main.h"
#include "app/Pirulos.h"
#include "app/Puntero.h"
#include "model/ArchivoProyecto.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

using panel::Entero32;
using panel::Entero64;

namespace {

// A typed size of a picture label beyond a kilometre is taken as a kilometre:
// its pixels must still fit the sheet's integer coordinates.
constexpr double LimiteTamanoMm = 1.0e6;
double AcotaTamanoMm(double mm) {
    return std::clamp(mm, -LimiteTamanoMm, LimiteTamanoMm);
}

// A typed position is kept within what the project file reads back, so that a
// label saves and reopens where it was put.
double AcotaPosicionMm(double mm) {
    return std::clamp(mm, -archivo::kMaximoPosicionMm, archivo::kMaximoPosicionMm);
}

bool EsEtiquetaImagen(const MyLabel* e) {
    return e->Tipo == etImagenVariable || e->Tipo == etQRVariable;
}

bool EsEtiquetaBarras(const MyLabel* e) {
    return e->Tipo == etCode39 || e->Tipo == etCode128;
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

// Whether the number an edit shows stays within the range of the field it
// sets, so that the label uses what the edit shows: 64-bit first and last
// values, 32-bit digits, increment, slant and number of sheets, picture sizes
// up to a kilometre, positions up to the farthest that a project file reads
// back (archivo::kMaximoPosicionMm), and finite. An empty text, or a lone
// minus sign, is a number still being typed. Edits of texts take anything.
bool TextoEnRango(const TFFolimatic& v, const QLineEdit* edit, const QString& texto) {
    if (texto.isEmpty() || texto == QStringLiteral("-"))
        return true;
    if (edit == v.Edit3 || edit == v.Edit4)
        return Entero64(texto).has_value();
    if (edit == v.Edit5 || edit == v.Edit9 || edit == v.Edit11 || edit == v.Edit10)
        return Entero32(texto).has_value();
    if (edit == v.Edit7 || edit == v.Edit8) {
        // The height and width of a picture label, in whole millimetres.
        if (!edit->property("soloDigitos").toBool())
            return true;
        const std::optional<std::int32_t> mm = Entero32(texto);
        return mm && std::abs(*mm) <= LimiteTamanoMm;
    }
    if (edit == v.Edit1 || edit == v.Edit2) {
        // A number too large for a double, an infinity or NaN is out of range.
        const std::optional<double> mm = panel::NumeroDecimal(texto);
        return mm && std::abs(*mm) <= archivo::kMaximoPosicionMm;
    }
    return true;
}

// Holds an edit to TextoEnRango whatever changes its text: a typed key, a
// paste (menu, shortcut, the edit's own menu), a dropped text. A text already
// beyond the range, as a file may bring it, can still be shortened; a text
// within it is never replaced by a shorter one beyond it (a paste over it).
class RangoDelCampo : public QValidator {
public:
    RangoDelCampo(const TFFolimatic& v, QLineEdit* edit)
        : QValidator(edit), v_(v), edit_(edit), previo_(edit->text()) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { previo_ = t; });
    }
    State validate(QString& texto, int&) const override {
        // The window destroyed while shown hides its edits from QWidget's
        // destructor, when it is a TFFolimatic no more: nothing to hold then.
        if (FFolimatic != &v_ || TextoEnRango(v_, edit_, texto))
            return Acceptable;
        return texto.size() < previo_.size() && !TextoEnRango(v_, edit_, previo_) ? Intermediate
                                                                                  : Invalid;
    }

private:
    const TFFolimatic& v_;
    const QLineEdit* edit_;
    QString previo_;
};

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

} // namespace

void TFFolimatic::InstalaFiltroEdits() {
    auto* filtro = new FiltroEdits(*this);
    for (QLineEdit* e :
         {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit11, Edit10}) {
        e->installEventFilter(filtro);
        e->setValidator(new RangoDelCampo(*this, e));
    }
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
// The edit's text once a typed character replaces its selection or goes in at
// the cursor.
QString TextoConTecla(const QLineEdit* edit, QChar tecla) {
    const int inicio = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    QString nuevo = TFFolimatic::TextoSinSeleccion(edit);
    nuevo.insert(std::min(inicio, static_cast<int>(nuevo.size())), tecla);
    return nuevo;
}

// The Backspace and Enter steps shared by both key filters (during a print
// run, every key swallowed). True when the filter has nothing more to do.
bool TeclaComun(TFFolimatic& v, QLineEdit* edit, QChar& tecla) {
    if (v.ImpresionEnCurso()) {
        tecla = QChar(); // nothing is typed into the labels while they print
        return true;
    }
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
    // Nor may a key take the number beyond the range of its field.
    if (!TextoEnRango(*this, edit, TextoConTecla(edit, tecla))) {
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
    if (ImpresionEnCurso())
        return;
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
    if (ImpresionEnCurso())
        return;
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
    if (!boton || !etiquetaSeleccionada || ImpresionEnCurso())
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

// X and Y: the label moves, nothing is drawn again. True when the edit was one
// of them. A text that reads as no finite number (which the edit refuses, but
// an edit shortened from a longer text may still hold) leaves the label where
// it is.
bool AplicaPosicion(TFFolimatic& v, MyLabel* e, const QLineEdit* pendiente, const QString& texto) {
    if (pendiente != v.Edit1 && pendiente != v.Edit2)
        return false;
    const std::optional<double> mm = panel::NumeroDecimal(texto);
    if (!mm)
        return true;
    if (pendiente == v.Edit1)
        e->move(v.MmAPxX(AcotaPosicionMm(*mm)), e->y());
    else
        e->move(e->x(), v.MmAPxY(AcotaPosicionMm(*mm)));
    return true;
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
        const double mm = AcotaTamanoMm(Entero32(texto, 0));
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
    // What was typed reaches the labels before a run begins (Print applies
    // it first), never while it prints them.
    if (ImpresionEnCurso())
        return;
    AplicaMostrandoErrores(*this, [&] { AplicaEdit(*this, control); });
}

void TFFolimatic::ActualizaLabelBarras(QWidget* control) {
    if (ImpresionEnCurso())
        return;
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
// Ctrl+arrows

namespace {
// Moves the selected label by (dx, dy) when the labels tab is shown, no
// print run prints it, and `puede` says the move keeps it inside the sheet.
void MueveUnPixel(TFFolimatic& v, int dx, int dy, bool (*puede)(const MyLabel*, int, int)) {
    MyLabel* e = v.etiquetaSeleccionada;
    if (v.PageControl1->currentIndex() != 2 || !e || v.ImpresionEnCurso())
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
