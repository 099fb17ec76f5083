/*
 * Builds the about dialog at fixed pixel positions and sizes, fills its texts from the current
 * language's table, and makes two labels behave as links. The dialog installs itself as event
 * filter on those labels, so a left-button release over one is routed to Label1Click or
 * lblThirdPartyNoticesClick. Every text label is sized to its text through Ajusta, so a longer
 * translation widens the label from its fixed top-left corner. When shown without a parent, the
 * dialog centres itself over the main window.
 */
#include "app/ABOUT.h"

#include "app/Puntero.h"
#include "model/Archivos.h"
#include "platform/Dialogos.h"
#include "platform/Sistema.h"
#include "texts/Textos.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

namespace {
// Sizes are in pixels rather than points, so the text keeps its size against the fixed layout
// whatever the screen's DPI.
QFont FuentePx(int px, bool negrita = false) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setBold(negrita);
    return f;
}

// The label is owned by padre and keeps Qt's default size until Ajusta gives it its text. Plain
// text format means a translated text containing '<' is never taken for markup.
QLabel* Etiqueta(QWidget* padre, const char* nombre, int x, int y, const QFont& fuente) {
    auto* l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setFont(fuente);
    l->setTextFormat(Qt::PlainText);
    l->move(x, y);
    return l;
}

// Labels size themselves to their text.
void Ajusta(QLabel* l, const QString& texto) {
    l->setText(texto);
    l->adjustSize();
}
} // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(421, 266);
    setFont(FuentePx(12));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 14, 399, 213);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken); // lowered outer, raised inner bevel
    Panel1->setFont(FuentePx(13));

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(4, 10, 128, 125);
    ProgramIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A missing resource gives a null pixmap, and the icon label then stays empty; scaling keeps
    // the aspect ratio so the picture fits within the 128×125 label.
    const QPixmap icono(QStringLiteral(":/folimatic-128.png"));
    if (!icono.isNull())
        ProgramIcon->setPixmap(
            icono.scaled(128, 125, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    ProductName = Etiqueta(Panel1, "ProductName", 150, 10, FuentePx(15, true));
    Version = Etiqueta(Panel1, "Version", 150, 38, FuentePx(13));

    QFont fuenteEnlace = FuentePx(11, true);
    fuenteEnlace.setUnderline(true);
    Label1 = Etiqueta(Panel1, "Label1", 150, 100, fuenteEnlace);
    Label1->setCursor(Qt::PointingHandCursor);
    QPalette azul = Label1->palette();
    azul.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(azul);
    // A QLabel has no click signal, so this dialog's eventFilter sees the label's mouse events
    // instead.
    Label1->installEventFilter(this);

    Comments = Etiqueta(Panel1, "Comments", 97, 150, FuentePx(13, true));

    QFont fuenteAvisos = FuentePx(13);
    fuenteAvisos.setUnderline(true);
    lblThirdPartyNotices = Etiqueta(this, "lblThirdPartyNotices", 8, 238, fuenteAvisos);
    Ajusta(lblThirdPartyNotices, QStringLiteral("Third-party notices"));
    lblThirdPartyNotices->setCursor(Qt::PointingHandCursor);
    lblThirdPartyNotices->installEventFilter(this);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(332, 233, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // The texts of the current language.
    Ajusta(ProductName, TextoIdioma(88));
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, QColor(248, 246, 247));
    setPalette(fondo);
    setAutoFillBackground(true);
    // The version line is the language's prefix text, then the program file's version as text,
    // then the fixed " - 64 bit".
    Ajusta(Version, TextoIdioma(114) + VersionArchivo(plataforma::RutaPrograma()).ComoTexto() +
                        QStringLiteral(" - 64 bit"));
    setWindowTitle(TextoIdioma(31));
    Ajusta(Comments, TextoIdioma(189));
    Ajusta(Label1, TextoIdioma(160));
}

void TAboutBox::Label1Click() {
    // The same language text 160 that Label1 shows is used as the address, so the shown link and
    // the opened one match.
    plataforma::dialogos().AbreConEscritorio(QUrl(TextoIdioma(160)));
}

void TAboutBox::lblThirdPartyNoticesClick() {
    const QString ruta = plataforma::CarpetaPrograma() + QStringLiteral("/THIRD_PARTY_NOTICES.txt");
    const QString titulo = QStringLiteral("Folimatic");
    // A missing file gets its own warning, separate from the message for a file the desktop could
    // not open.
    if (!QFileInfo(ruta).isFile()) {
        plataforma::dialogos().CajaMensaje(
            this,
            QStringLiteral("No se encontró THIRD_PARTY_NOTICES.txt en la carpeta de instalación."),
            titulo, plataforma::Botones::OK, plataforma::Icono::Aviso);
        return;
    }
    if (!plataforma::dialogos().AbreConEscritorio(QUrl::fromLocalFile(ruta)))
        plataforma::dialogos().CajaMensaje(
            this, QStringLiteral("No se pudo abrir el archivo de avisos de terceros."), titulo,
            plataforma::Botones::OK, plataforma::Icono::Error);
}

bool TAboutBox::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease) {
        auto* raton = static_cast<QMouseEvent*>(evento);
        auto* control = qobject_cast<QWidget*>(objeto);
        // Only a left-button release still inside the label counts. Pressing and then dragging off
        // the label cancels the click, as with a button; the position is in the label's own
        // coordinates.
        if (raton->button() == Qt::LeftButton && control &&
            control->rect().contains(raton->position().toPoint())) {
            if (objeto == Label1) {
                Label1Click();
                // Returning true consumes the release; other events and objects fall through to
                // QDialog's handling.
                return true;
            }
            if (objeto == lblThirdPartyNotices) {
                lblThirdPartyNoticesClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TAboutBox::showEvent(QShowEvent* evento) {
    // A dialog with a parent is already placed by Qt relative to that parent, so only a parentless
    // one is centred here.
    if (!parentWidget())
        CentraSobreVentanaPrincipal(*this);
    QDialog::showEvent(evento);
}
