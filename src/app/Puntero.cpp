/*
 * Builds a fixed-size message dialog: a presenter picture, a word-wrapped plain-text message and a
 * default OK button that accepts the dialog. MuestraMensaje makes an ownerless form, sets its text
 * and caption, runs it modally through the platform dialog service, and the unique_ptr deletes it
 * afterwards. An ownerless form centres itself, when shown, over the first visible main window
 * among the top-level widgets.
 */
#include "app/Puntero.h"

#include "platform/Dialogos.h"
#include "texts/Textos.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <memory>

namespace {
// The system's sans font at a size in pixels.
QFont FuentePx(int px) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    return f;
}

QPixmap PinturaPresentador() {
    // The size matches Image1's 150 x 130 geometry; if the SVG resource is invalid, the label
    // shows a transparent picture.
    QPixmap pixmap(150, 130);
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/Presentador.svg"));
    if (svg.isValid()) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
    }
    return pixmap;
}
} // namespace

TFPuntero::TFPuntero(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FPuntero"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(428, 169);
    setFont(FuentePx(12));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(PinturaPresentador());
    Image1->setGeometry(8, 0, 150, 130);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(164, 8, 248, 105);
    Label1->setFixedSize(248, 105);
    Label1->setFont(FuentePx(13));
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText); // a message is never markup
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Button1 = new QPushButton(TextoIdioma(135), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(337, 132, 75, 25);
    Button1->setDefault(true);
    // OK accepts the dialog, closing it with the Accepted result.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFPuntero::showEvent(QShowEvent* evento) {
    // A form with an owner is left to Qt's own placement.
    if (!parentWidget())
        CentraSobreVentanaPrincipal(*this);
    QDialog::showEvent(evento);
}

void MuestraMensaje(QWidget* /*forma*/, const QString& texto, const QString& titulo) {
    auto mensaje = std::make_unique<TFPuntero>(nullptr);
    mensaje->Label1->setText(texto);
    mensaje->setWindowTitle(titulo);
    plataforma::dialogos().EjecutaModal(*mensaje);
}

void CentraSobreVentanaPrincipal(QWidget& forma) {
    const auto ventanas = QApplication::topLevelWidgets();
    for (QWidget* w : ventanas) {
        auto* principal = qobject_cast<QMainWindow*>(w);
        // The form itself is skipped, and the first visible main window wins.
        if (principal && principal->isVisible() && principal != &forma) {
            QRect marco = forma.frameGeometry();
            // moveCenter keeps the frame's size and shifts only its position.
            marco.moveCenter(principal->frameGeometry().center());
            forma.move(marco.topLeft());
            return;
        }
    }
}
