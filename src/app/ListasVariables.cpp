// The variable-data lists of the main window and the resizing of picture labels.
#include "app/ListasVariables.h"

#include "app/Aplicacion.h"
#include "app/Main.h"
#include "app/NumerosPanel.h"
#include "app/Pirulos.h"
#include "app/Puntero.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "print/Detener.h"
#include "render/CargaImagen.h"
#include "render/QR.h"
#include "texts/Textos.h"
#include "vardata/CargaLista.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// The lists

ListaItems::ListaItems(QWidget* padre) : QListWidget(padre) {
    // Single selection keeps one current row, and that row is the item the click handlers show on
    // the selected label.
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tracking is needed on both the widget and its viewport so that moves without a pressed
    // button reach mouseMoveEvent, where the hint is updated as the pointer crosses items.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

// The window records this list as the active control before the base class moves the selection.
void ListaItems::mousePressEvent(QMouseEvent* evento) {
    if (FFolimatic)
        FFolimatic->ListBox1MouseDown(this);
    QListWidget::mousePressEvent(evento);
}

void ListaItems::mouseMoveEvent(QMouseEvent* evento) {
    // The base class runs first, then the window sets the list's hint for the item under the
    // pointer at the integer position.
    QListWidget::mouseMoveEvent(evento);
    if (FFolimatic)
        FFolimatic->ListBox1MouseMove(this, evento->position().toPoint());
}

void ListaItems::mouseDoubleClickEvent(QMouseEvent* evento) {
    QListWidget::mouseDoubleClickEvent(evento);
    // The signal fires only for the left button, after the base class has handled the
    // double-click.
    if (evento->button() == Qt::LeftButton)
        emit dobleClic();
}

void ListaItems::keyPressEvent(QKeyEvent* evento) {
    // The row before the key is kept so the signal fires only when the key really moved the
    // current row to an item: Down from row 2 to row 3 emits, but Down on the last row leaves the
    // row unchanged and emits nothing.
    const int antes = currentRow();
    QListWidget::keyPressEvent(evento);
    if (currentRow() != antes && currentRow() >= 0)
        emit seleccionConTeclado();
}

bool ListaItems::viewportEvent(QEvent* evento) {
    // The list's own hint, which follows the item under the mouse.
    if (evento->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(evento);
        if (toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(ayuda->globalPos(), toolTip(), viewport());
        return true;
    }
    return QListWidget::viewportEvent(evento);
}

DelegadoItems::DelegadoItems(bool marcaErrores, QObject* padre)
    : QStyledItemDelegate(padre), marcaErrores_(marcaErrores) {}

void DelegadoItems::paint(QPainter* pintor, const QStyleOptionViewItem& opcion,
                          const QModelIndex& indice) const {
    // An invalid index, or a print run being stopped, leaves the row unpainted.
    if (!indice.isValid() || DetenerActivo())
        return;
    // Disabled lists use the disabled colours; enabled ones use the active or inactive group
    // depending on whether the window is active.
    const QPalette::ColorGroup grupo = !(opcion.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opcion.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const bool seleccionado = opcion.state & QStyle::State_Selected;
    pintor->save();
    pintor->fillRect(opcion.rect, opcion.palette.brush(grupo, seleccionado ? QPalette::Highlight
                                                                           : QPalette::Base));
    QColor color = opcion.palette.color(grupo, QPalette::Text);
    // The red for a failed picture comes before the selection check, so a selected row always uses
    // the selection's text colour instead.
    if (marcaErrores_ && FFolimatic && FFolimatic->EsItemConError(indice.row()))
        color = Qt::red;
    if (seleccionado)
        color = opcion.palette.color(grupo, QPalette::HighlightedText);
    pintor->setPen(color);
    pintor->setFont(opcion.font);
    pintor->drawText(opcion.rect.adjusted(2, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     indice.data(Qt::DisplayRole).toString());
    pintor->restore();
}

QSize DelegadoItems::sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const {
    // Width is the text's advance plus 4 pixels of margin, and height is always kAltoItem: a text
    // 18 pixels wide gives a 22 by 15 item.
    const int ancho =
        opcion.fontMetrics.horizontalAdvance(indice.data(Qt::DisplayRole).toString()) + 4;
    return {ancho, kAltoItem};
}

void TFFolimatic::CreaListasVariables() {
    // Only the picture list marks failed items in red; ListBox1 keeps Qt's default delegate.
    ListBox2->setItemDelegate(new DelegadoItems(true, ListBox2));
    ListBox3->setItemDelegate(new DelegadoItems(false, ListBox3));
    // Uniform item sizes let the view size every row from one item. Double-clicks are connected
    // only for lists that are ListaItems, since qobject_cast gives null for any other list.
    for (QListWidget* l : {ListBox1, ListBox2, ListBox3}) {
        l->setUniformItemSizes(true);
        auto* lista = qobject_cast<ListaItems*>(l);
        if (!lista)
            continue;
        connect(lista, &ListaItems::dobleClic, this,
                [this, lista] { EjecutaProtegido([&] { ListBox1DblClick(lista); }); });
    }
    // Each click handler is reached both by a mouse click and by a keyboard move of the selection,
    // so both take the same path to the label.
    const std::pair<QListWidget*, void (TFFolimatic::*)()> clics[] = {
        {ListBox1, &TFFolimatic::ListBox1Click},
        {ListBox2, &TFFolimatic::ListBox2Click},
        {ListBox3, &TFFolimatic::ListBox3Click}};
    for (const auto& [lista, manejador] : clics) {
        // The member pointer is copied into the lambda, so the connection does not refer to the
        // loop's binding once the loop ends.
        const auto clic = [this, m = manejador] { EjecutaProtegido([&] { (this->*m)(); }); };
        connect(lista, &QListWidget::clicked, this, clic);
        if (auto* propia = qobject_cast<ListaItems*>(lista))
            connect(propia, &ListaItems::seleccionConTeclado, this, clic);
    }

    // TimerQR is started by handle drags and stops itself on its first tick, so it acts as a 5 ms
    // single shot that merges many drag steps into one rebuild of the picture.
    TimerQR = new QTimer(this);
    TimerQR->setObjectName(QStringLiteral("TimerQR"));
    TimerQR->setInterval(5);
    connect(TimerQR, &QTimer::timeout, this,
            [this] { EjecutaProtegido([this] { TimerQRTimer(); }); });
}

// ---------------------------------------------------------------------------
// Editing a label's list

namespace {

// The picture of a label gives way to the blank placeholder.
void MuestraEnBlanco(MyLabel* e) {
    // The flag makes later redraws, such as those during a drag, draw the placeholder instead of a
    // picture.
    e->Picture = QImage();
    e->imagenEnBlanco = true;
    e->DibujaImagenEnBlanco();
}

} // namespace

// Linear search of the selected label's failed item indexes; with no label selected no item counts
// as failed. The delegate calls this for every row it paints.
bool TFFolimatic::EsItemConError(std::int32_t indice) const {
    const MyLabel* e = etiquetaSeleccionada;
    if (!e)
        return false;
    return std::find(e->ItemsConError.begin(), e->ItemsConError.end(), indice) !=
           e->ItemsConError.end();
}

void TFFolimatic::EditaDatosVariables() {
    // Throws when no label is selected, and returns without a dialog for label types that have no
    // item list.
    if (ImpresionEnCurso())
        return;
    MyLabel* e = etiquetaSeleccionada;
    if (!e)
        throw Exception(TextoIdioma(109));
    QListWidget* lista = e->Tipo == etTextoVariable    ? ListBox1
                         : e->Tipo == etImagenVariable ? ListBox2
                         : e->Tipo == etQRVariable     ? ListBox3
                                                       : nullptr;
    if (!lista)
        return;
    const int tipo = e->Tipo;

    TFDatoVariable forma(nullptr, lista, e);
    // The title text is 60, 61 or 62 for text, picture or QR lists.
    forma.setWindowTitle(TextoIdioma(tipo == etTextoVariable    ? 60
                                     : tipo == etImagenVariable ? 61
                                                                : 62));
    int resultado = 0;
    // The rules timer is paused while the modal dialog runs and restarted on both the normal path
    // and the exception path, so it is never left stopped.
    TimerReglas->stop();
    try {
        resultado = plataforma::dialogos().EjecutaModal(forma);
    } catch (...) {
        TimerReglas->start();
        throw;
    }
    TimerReglas->start();
    // Cancelling leaves both the list and the label as they were.
    if (resultado != TFDatoVariable::mrOk)
        return;

    lista->clear();
    const std::vector<QString> items = forma.ObtieneLista();
    // Only picture lists rebuild their failed indexes, from the dialog's conProblema set: items a,
    // b, c with b in the set give ItemsConError {1}.
    if (tipo == etImagenVariable)
        e->ItemsConError.clear();
    QStringList textos;
    textos.reserve(static_cast<qsizetype>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (tipo == etImagenVariable && forma.conProblema.count(items[i]))
            e->ItemsConError.push_back(static_cast<std::int32_t>(i));
        textos.append(items[i]);
    }
    // Repaints are turned off while the items are added in one batch.
    lista->setUpdatesEnabled(false);
    lista->addItems(textos);
    lista->setUpdatesEnabled(true);
    lista->setCurrentRow(0);

    // The first item on the label (a text label draws it when it takes the
    // list, below).
    const QString primero = items.front();
    if (tipo == etImagenVariable) {
        // A first item that is already known to have failed shows the placeholder without trying
        // to load it.
        if (EsItemConError(0)) {
            MuestraEnBlanco(e);
        } else {
            // A failure that raises an error is recorded; one that does not is
            // recorded by the next click on the item.
            const auto registra = [&](const QString& texto, const QString& guardado) {
                // A recorded failure shows the message, shows the placeholder, marks row 0 as
                // failed and stores the message under the item's path.
                MuestraMensaje(this, primero + QStringLiteral("\n\n") + texto, TextoIdioma(188));
                MuestraEnBlanco(e);
                e->ItemsConError.push_back(0);
                e->ErroresItems[primero] = guardado;
            };
            // Each load uses a new bitmap, so nothing from the previous picture remains.
            e->pBitmap = std::make_unique<QImage>();
            try {
                const ResultadoCarga r = CargaImagen(primero, *e->pBitmap, kCalidadPantalla);
                if (r.ok)
                    e->DibujaImagen();
                else
                    e->MuestraImagenRota();
            } catch (const ImageFormatException& x) {
                // The user sees text 27, while the stored error keeps the exception's own text.
                registra(TextoIdioma(27), QString::fromUtf8(x.what()));
            } catch (const Exception& x) {
                registra(x.Message, x.Message);
            } catch (const std::exception& x) {
                // Any other failure, too, leaves the new list in place.
                registra(QString::fromUtf8(x.what()), QString::fromUtf8(x.what()));
            }
        }
    } else if (tipo == etQRVariable) {
        e->pBitmap = std::make_unique<QImage>();
        // The QR code is drawn at the label's width. ItemActual is set only on success, and
        // TimerQRTimer later regenerates the code from it.
        if (GeneraQR(primero, *e->pBitmap, e->width())) {
            e->DibujaImagen();
            e->ItemActual = primero;
        }
    }
    // The label takes the list the box shows even when its first item cannot
    // be drawn: the edit is kept and the error shown.
    QString error;
    try {
        e->CargaItems(lista);
    } catch (const Exception& x) {
        error = x.Message;
    } catch (const std::exception& x) {
        error = QString::fromLocal8Bit(x.what());
    }
    // The repaint lets the delegate show the new failed rows in red. The document is marked
    // modified even when CargaItems failed.
    lista->viewport()->update();
    MarcaModificado();
    if (!error.isEmpty())
        MuestraMensaje(this, error, QStringLiteral("Error"));
}

void TFFolimatic::SpeedButton5Click() {
    // controlActivo changes only when the edit did not throw; errors are shown instead of being
    // propagated.
    try {
        EditaDatosVariables();
        controlActivo = SpeedButton5;
    } catch (const Exception& x) {
        MuestraMensaje(this, x.Message, QStringLiteral("Error"));
    } catch (const std::exception& x) {
        MuestraMensaje(this, QString::fromUtf8(x.what()), QStringLiteral("Error"));
    }
}

void TFFolimatic::ListBox1DblClick(QObject* sender) {
    // A sender that is not a list widget is ignored.
    auto* lista = qobject_cast<QListWidget*>(sender);
    if (!lista)
        return;
    try {
        EditaDatosVariables();
        controlActivo = lista;
    } catch (const Exception& x) {
        MuestraMensaje(this, x.Message, QStringLiteral("Error"));
    } catch (const std::exception& x) {
        MuestraMensaje(this, QString::fromUtf8(x.what()), QStringLiteral("Error"));
    }
}

void TFFolimatic::ListBox1MouseDown(QObject* sender) {
    if (auto* lista = qobject_cast<QListWidget*>(sender))
        controlActivo = lista;
}

void TFFolimatic::ListBox1MouseMove(QObject* sender, QPoint pos) {
    auto* lista = qobject_cast<QListWidget*>(sender);
    if (!lista)
        return;
    QString hint;
    // A hint is shown only for items longer than 35 characters, such as a 36-character path. Any
    // other position clears the hint, and viewportEvent then hides it.
    if (const QListWidgetItem* item = lista->itemAt(pos); item && item->text().size() > 35)
        hint = item->text();
    lista->setToolTip(hint);
}

// ---------------------------------------------------------------------------
// A click shows the item on the label

void TFFolimatic::ListBox1Click() {
    if (ImpresionEnCurso())
        return;
    const int i = ListBox1->currentRow();
    MyLabel* e = etiquetaSeleccionada;
    // Nothing happens without a current row, without a selected label, or when the label is not a
    // variable-text label.
    if (i < 0 || !e || e->Tipo != etTextoVariable)
        return;
    e->Texto = e->GeneraTextoVariable(ListBox1->item(i)->text());
    e->Redibuja();
}

void TFFolimatic::ListBox2Click() {
    if (ImpresionEnCurso())
        return;
    const int i = ListBox2->currentRow();
    MyLabel* e = etiquetaSeleccionada;
    if (i < 0 || !e || e->Tipo != etImagenVariable)
        return;
    const QString s = ListBox2->item(i)->text();
    // Failed items stay in the failed state until the list is edited again, because ItemsConError
    // is rebuilt only there.
    if (EsItemConError(i)) {
        // A failed item is not loaded again.
        MuestraEnBlanco(e);
    } else {
        const auto registra = [&](const QString& texto, const QString& guardado) {
            plataforma::dialogos().CajaMensaje(this, s + QStringLiteral("\n\n") + texto,
                                               QStringLiteral("Error"), plataforma::Botones::OK,
                                               plataforma::Icono::Aviso);
            MuestraEnBlanco(e);
            e->ItemsConError.push_back(i);
            e->ErroresItems[s] = guardado;
            ListBox2->viewport()->update();
        };
        e->pBitmap = std::make_unique<QImage>();
        try {
            const ResultadoCarga r = CargaImagen(s, *e->pBitmap, kCalidadPantalla);
            // Unlike EditaDatosVariables, a failed load that raises no error is recorded here at
            // once with the loader's message, and the repaint turns the row red.
            if (r.ok) {
                e->DibujaImagen();
            } else {
                e->MuestraImagenRota();
                e->ItemsConError.push_back(i);
                e->ErroresItems[s] = r.mensaje;
                ListBox2->viewport()->update();
            }
        } catch (const ImageFormatException& x) {
            registra(TextoIdioma(27), QString::fromUtf8(x.what()));
            // The early return skips the focus change and the status bar after a recorded failure.
            return;
        } catch (const Exception& x) {
            registra(x.Message, x.Message);
            return;
        }
        ListBox2->setFocus();
    }
    // The status bar shows the item's text both after a load and for a failed item shown as the
    // placeholder.
    statusBar()->showMessage(s);
}

void TFFolimatic::ListBox3Click() {
    if (ImpresionEnCurso())
        return;
    const int i = ListBox3->currentRow();
    MyLabel* e = etiquetaSeleccionada;
    if (i < 0 || !e || e->Tipo != etQRVariable)
        return;
    const QString s = ListBox3->item(i)->text();
    e->ItemActual = s;
    // An empty text clears ItemActual, so a later resize tick does not regenerate a code.
    if (s.isEmpty()) {
        MuestraEnBlanco(e);
        return;
    }
    e->pBitmap = std::make_unique<QImage>();
    // When GeneraQR fails, the label is not redrawn from the new, empty bitmap.
    if (GeneraQR(s, *e->pBitmap, e->width()))
        e->DibujaImagen();
    ListBox3->setFocus();
    statusBar()->showMessage(s);
}

// ---------------------------------------------------------------------------
// Resizing picture labels with the handles

namespace {

// Smallest width or height, in pixels, that a handle drag can leave.
constexpr int kLadoMinimo = 14;

// Handle tags run from 10 to 17 around the label: 10, 11 and 12 along the top, 13 on the left, 14,
// 15 and 16 along the bottom, and 17 on the right. Any other sender gives null.
Pirulo* ManijaDe(QObject* sender) {
    auto* h = qobject_cast<Pirulo*>(sender);
    return h && h->Tag >= 10 && h->Tag <= 17 ? h : nullptr;
}

} // namespace

void TFFolimatic::PiruloMouseDown(QObject* sender, QPoint posGlobal) {
    const Pirulo* h = ManijaDe(sender);
    if (!h || ImpresionEnCurso())
        return;
    // The handle's tag and the global start point are kept, and the drag state is set to 1 for
    // PiruloMouseMove.
    Tag = h->Tag;
    arrastrandoPirulo = 1;
    puntoPirulo = posGlobal;
}

void TFFolimatic::PiruloMouseMove(QObject* sender, Qt::MouseButtons botones, QPoint posGlobal) {
    // Moves count only during a handle drag with the left button held and no print run in
    // progress.
    if (arrastrandoPirulo != 1 || !ManijaDe(sender) || !(botones & Qt::LeftButton) ||
        ImpresionEnCurso())
        return;
    MyLabel* e = etiquetaSeleccionada;
    if (!e)
        return;
    const int x = posGlobal.x(), y = posGlobal.y();
    const int px = puntoPirulo.x(), py = puntoPirulo.y();
    int L = e->x(), T = e->y(), W = e->width(), H = e->height();
    // Both deltas are the previous point minus the current one, so they are positive when the
    // pointer moves left or up.
    const int dx = px - x, dy = py - y;
    const bool izquierdo = Tag == 10 || Tag == 13 || Tag == 14;
    const bool derecho = Tag == 12 || Tag == 16 || Tag == 17;
    const bool superior = Tag == 10 || Tag == 11 || Tag == 12;
    const bool inferior = Tag == 14 || Tag == 15 || Tag == 16;

    // An edge stops 14 pixels from the opposite one, and the reference point
    // stays with it.
    int nx = x, ny = y;
    // Left edge example: with W=50 and the pointer 40 to the right (dx=-40), W+dx=10 is below 14,
    // so cambio=-36. L moves right by 36, W becomes 14, and the reference point becomes px+36,
    // following the clamped edge instead of the pointer.
    if (izquierdo) {
        int cambio = dx;
        if (W + dx < kLadoMinimo) {
            cambio = kLadoMinimo - W;
            nx = px + W - kLadoMinimo;
        }
        L -= cambio;
        W += cambio;
    } else if (derecho) {
        // Right edge example: with W=50 and the pointer 40 to the left (dx=40), W-dx=10 is below
        // 14, so W becomes 14 and the reference point becomes px-36.
        if (W - dx >= kLadoMinimo) {
            W -= dx;
        } else {
            nx = px - W + kLadoMinimo;
            W = kLadoMinimo;
        }
    }
    if (superior) {
        int cambio = dy;
        if (H + dy < kLadoMinimo) {
            cambio = kLadoMinimo - H;
            ny = py + H - kLadoMinimo;
        }
        T -= cambio;
        H += cambio;
    } else if (inferior) {
        if (H - dy >= kLadoMinimo) {
            H -= dy;
        } else {
            ny = py - H + kLadoMinimo;
            H = kLadoMinimo;
        }
    }
    // The next step measures its delta from this point, so the pointer's excess travel past the
    // limit is not applied later.
    puntoPirulo = QPoint(nx, ny);

    // Only picture and QR labels show their size in the panel: left and top are floored
    // millimetres, and Edit7 and Edit8 hold height and width.
    if (e->Tipo == etImagenVariable || e->Tipo == etQRVariable) {
        Edit1->setText(QString::number(std::floor(PxAMmX(L)), 'g', 16));
        Edit2->setText(QString::number(std::floor(PxAMmY(T)), 'g', 16));
        Edit7->setText(panel::FormatoEntero(PxAMmY(H)));
        Edit8->setText(panel::FormatoEntero(PxAMmX(W)));
    }
    // The handles and the label both move to the new rectangle.
    pirulos->Muestra(L, T, W, H);
    e->setGeometry(L, T, W, H);

    if (e->imagenEnBlanco) {
        // The placeholder is cheap and is redrawn at every step; real pictures wait for the timer.
        e->DibujaImagenEnBlanco();
    } else if (e->Tipo == etImagenVariable || e->Tipo == etQRVariable) {
        // An armed timer is not restarted: the rebuild runs once per tick.
        if (!TimerQR->isActive()) {
            TimerQR->start();
            if (!TimerQR->isActive())
                e->MuestraImagenRota();
        }
    }
    MarcaModificado();
}

void TFFolimatic::PiruloMouseUp(QObject*) {
    // Ends the drag, so later moves are ignored until the next press.
    arrastrandoPirulo = 0;
}

void TFFolimatic::TimerQRTimer() {
    // The timer stops itself first, which makes each start a single tick. Text labels need no
    // rebuild, and barcodes only redraw.
    TimerQR->stop();
    MyLabel* e = etiquetaSeleccionada;
    if (!e || e->EsTexto())
        return;
    if (e->Tipo == etCode39 || e->Tipo == etCode128) {
        e->DibujaImagen();
        return;
    }
    // A QR code is regenerated at the new width from the stored text before it is drawn.
    if (e->Tipo == etQRVariable && !e->ItemActual.isEmpty() && e->pBitmap)
        GeneraQR(e->ItemActual, *e->pBitmap, e->width());
    try {
        e->DibujaImagen();
    } catch (const Exception&) {
        // No picture to fit (a QR text that cannot be encoded): the
        // broken-image picture, not an error at every step of the drag.
        e->MuestraImagenRota();
    }
}
