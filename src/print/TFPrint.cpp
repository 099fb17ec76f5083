#include "print/TFPrint.h"

#include "app/Main.h"
#include "app/Puntero.h"
#include "platform/Impresora.h"
#include "print/TrabajoCups.h"
#include "print/UPapel.h"
#include "texts/Textos.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <limits>

QString MensajeRangoSinPliegos(std::int32_t primero, std::int32_t ultimo) {
    return TextoIdioma(201).arg(QString::number(primero) + QLatin1Char('-') +
                                QString::number(ultimo));
}

std::pair<std::int32_t, std::int32_t> LeeRango(const QString& texto) {
    const qsizetype p = texto.indexOf(QLatin1Char('-'));
    if (p < 0) {
        const int n = StrToIntDef(texto, 0);
        return {n, n};
    }
    return {StrToIntDef(texto.left(p), 0), StrToIntDef(texto.mid(p + 1), 0)};
}

QPixmap DibujaCopias(bool intercaladas) {
    // Three sheets twice, fanned out so that every sheet's number shows:
    // 1 2 3 and 1 2 3 when collated; 1 1, 2 2 and 3 3 when not.
    const int ancho = 22, alto = 30, paso = 11;
    QPixmap lienzo(160, 56);
    lienzo.fill(Qt::white);
    QPainter p(&lienzo);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    const int pilas = intercaladas ? 2 : 3;
    const int hojas = intercaladas ? 3 : 2;
    const int anchoPila = ancho + paso * (hojas - 1);
    const int hueco = (lienzo.width() - pilas * anchoPila) / (pilas + 1);
    for (int pila = 0; pila < pilas; ++pila) {
        const int x0 = hueco + pila * (anchoPila + hueco);
        // The first sheet in front, the others behind it to the right.
        for (int hoja = hojas - 1; hoja >= 0; --hoja) {
            const QRect r(x0 + hoja * paso, 12 - hoja * 3, ancho, alto);
            p.setPen(QPen(QColor(80, 80, 80), 1));
            p.setBrush(QColor(250, 250, 250));
            p.drawRect(r);
            const int numero = intercaladas ? hoja + 1 : pila + 1;
            p.setPen(QColor(30, 60, 140));
            p.drawText(QRect(r.right() - paso, r.top() + 2, paso, 12), Qt::AlignCenter,
                       QString::number(numero));
        }
    }
    return lienzo;
}

TFPrint::TFPrint(QWidget* owner) : QDialog(owner), principal(qobject_cast<TFFolimatic*>(owner)) {
    setObjectName(QStringLiteral("FPrint"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(517, 306);
    setWindowTitle(TextoIdioma(6));

    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 0, 517, 306);
    Panel1->setAutoFillBackground(true);
    QPalette blanca = Panel1->palette();
    blanca.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(blanca);

    GroupBox1 = new QGroupBox(TextoIdioma(148), Panel1);
    GroupBox1->setGeometry(8, 6, 501, 96);
    LPrinter = new QLabel(GroupBox1);
    LPrinter->setObjectName(QStringLiteral("LPrinter"));
    LPrinter->setGeometry(12, 22, 300, 20);
    LFormat = new QLabel(GroupBox1);
    LFormat->setObjectName(QStringLiteral("LFormat"));
    LFormat->setGeometry(12, 44, 300, 20);
    LPaperSize = new QLabel(GroupBox1);
    LPaperSize->setObjectName(QStringLiteral("LPaperSize"));
    LPaperSize->setGeometry(12, 66, 300, 20);
    LNPliegos = new QLabel(TextoIdioma(47), GroupBox1);
    LNPliegos->setGeometry(330, 22, 160, 20);
    ENPliegos = new QLineEdit(GroupBox1);
    ENPliegos->setObjectName(QStringLiteral("ENPliegos"));
    ENPliegos->setGeometry(330, 46, 120, 24);
    ENPliegos->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ENPliegos));

    GroupBox2 = new QGroupBox(TextoIdioma(149), Panel1);
    GroupBox2->setGeometry(8, 108, 260, 156);
    RadioButton1 = new QRadioButton(TextoIdioma(150), GroupBox2);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(12, 22, 240, 22);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(TextoIdioma(151), GroupBox2);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(12, 50, 90, 22);
    Edit1 = new QLineEdit(GroupBox2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(104, 49, 144, 24);
    LInstructions = new QLabel(TextoIdioma(152), GroupBox2);
    LInstructions->setWordWrap(true);
    LInstructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LInstructions->setGeometry(12, 82, 236, 64);

    GroupBox3 = new QGroupBox(TextoIdioma(153), Panel1);
    GroupBox3->setGeometry(276, 108, 233, 156);
    LNCopies = new QLabel(TextoIdioma(154), GroupBox3);
    LNCopies->setGeometry(12, 24, 130, 20);
    SpinEdit1 = new QSpinBox(GroupBox3);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(148, 22, 74, 24);
    SpinEdit1->setRange(1, 10000);
    SpinEdit1->setValue(1);
    SpinEdit1->setToolTip(TextoIdioma(155));
    CheckBox1 = new QCheckBox(TextoIdioma(156), GroupBox3);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(12, 60, 200, 22);
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    Image1 = new QLabel(GroupBox3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(36, 90, 160, 56);
    ImageList1[0] = DibujaCopias(true);
    ImageList1[1] = DibujaCopias(false);

    BtnPrint = new QPushButton(TextoIdioma(6), Panel1);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnPrint->setGeometry(346, 272, 78, 26);
    BtnPrint->setDefault(true);
    BtnCancel = new QPushButton(TextoIdioma(63), Panel1);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(431, 272, 78, 26);

    connect(CheckBox1, &QCheckBox::toggled, this, &TFPrint::CheckBox1Click);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TFPrint::SpinEdit1Change);
    connect(BtnPrint, &QPushButton::clicked, this, &TFPrint::BtnPrintClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->installEventFilter(this);

    if (principal) {
        ENPliegos->setText(principal->Edit10->text());
        LPrinter->setText(principal->LabelImpresora->text());
        LFormat->setText(principal->Label20->text() + QLatin1Char(' ') +
                         principal->LabelPapel->text());
        LPaperSize->setText(principal->Label21->text() + QLatin1Char(' ') +
                            principal->LabelImprimible->text());
        Edit1->setText(QStringLiteral("1-") + principal->Edit10->text());
    }

    // Copies and collation as the printer offers them, as far as they are
    // known: the print system is asked away from the window, and what it
    // answers while the dialog is open is taken then, unless the user has
    // set copies or collation meanwhile.
    CheckBox1->setChecked(false);
    CheckBox1Click();
    impresoraCapacidades = plataforma::Printer().NombreElegido();
    if (!AplicaCapacidades()) {
        PreguntaCapacidades(impresoraCapacidades);
        esperaCapacidades = new QTimer(this);
        esperaCapacidades->setInterval(100);
        connect(esperaCapacidades, &QTimer::timeout, this, [this] {
            if (AplicaCapacidades() || tocadas)
                esperaCapacidades->stop();
        });
        esperaCapacidades->start();
    }
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { tocadas = true; });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { tocadas = true; });

    // From here on, every edit of the sheet count goes to the main window.
    if (FFolimatic)
        pliegosAlAbrir = FFolimatic->Edit10->text();
    connect(ENPliegos, &QLineEdit::textChanged, this, &TFPrint::ENPliegosChange);
}

bool TFPrint::AplicaCapacidades() {
    const std::optional<CapacidadesCopias> capacidades = CapacidadesConocidas(impresoraCapacidades);
    if (!capacidades)
        return false;
    if (capacidades->copias) {
        const QPrinter* qp = plataforma::Printer().Elegida();
        const int copias = qp ? qp->copyCount() : 1;
        SpinEdit1->setValue(std::clamp(copias, SpinEdit1->minimum(), SpinEdit1->maximum()));
        SpinEdit1Change();
    }
    CheckBox1->setChecked(capacidades->intercalar);
    CheckBox1Click();
    return true;
}

void TFPrint::CheckBox1Click() {
    Image1->setPixmap(ImageList1[CheckBox1->isChecked() ? 0 : 1]);
}

void TFPrint::SpinEdit1Change() {
    CheckBox1->setEnabled(SpinEdit1->value() >= 2);
}

namespace {
// The largest number of sheets a run takes: its sheets are counted in 32 bits.
constexpr int kMaximoPliegos = std::numeric_limits<std::int32_t>::max();

// A number of sheets of digits beyond that: it is given, but too large.
bool PliegosDemasiados(const QString& texto) {
    const QString cifras = texto.trimmed();
    if (cifras.isEmpty() || StrToIntDef(cifras, 0) > 0)
        return false;
    return std::all_of(cifras.begin(), cifras.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; }) &&
           std::any_of(cifras.begin(), cifras.end(), [](QChar c) { return c != u'0'; });
}
} // namespace

void TFPrint::ENPliegosChange() {
    const QString texto = ENPliegos->text();
    // The main window takes only a count that its own field takes typed (the
    // field's validator says which); beyond that it keeps the last one it had,
    // which is what it saves and prints.
    if (FFolimatic) {
        QString paraVentana = texto;
        int posicion = 0;
        const QValidator* rango = FFolimatic->Edit10->validator();
        if (!rango || rango->validate(paraVentana, posicion) == QValidator::Acceptable)
            FFolimatic->Edit10->setText(texto);
    }
    // A number too large leaves Print enabled, so that it can say why.
    BtnPrint->setEnabled(!texto.isEmpty() &&
                         (StrToIntDef(texto, 0) > 0 || PliegosDemasiados(texto)));
    if (FFolimatic)
        Edit1->setText(QStringLiteral("1-") + FFolimatic->Edit10->text());
}

void TFPrint::BtnPrintClick() {
    if (PliegosDemasiados(ENPliegos->text())) {
        MuestraMensaje(this,
                       TextoIdioma(193).arg(QString::number(1), QString::number(kMaximoPliegos)),
                       TextoIdioma(6));
        ENPliegos->setFocus();
        ENPliegos->selectAll();
        return;
    }
    if (StrToIntDef(ENPliegos->text(), 0) == 0) {
        MuestraMensaje(this, TextoIdioma(111), TextoIdioma(6));
        ENPliegos->setFocus();
        return;
    }
    if (!RadioButton2->isChecked()) {
        accept();
        return;
    }
    const auto [primero, ultimo] = LeeRango(Edit1->text());
    const QString hojas = FFolimatic ? FFolimatic->Edit10->text() : ENPliegos->text();
    const int n = StrToIntDef(hojas, 0);
    if (primero >= 1 && primero <= n && ultimo >= 1 && ultimo <= n) {
        // A range that runs backwards holds no sheet: nothing would print.
        if (primero > ultimo) {
            MuestraMensaje(this, MensajeRangoSinPliegos(primero, ultimo), TextoIdioma(6));
            return;
        }
        accept();
        return;
    }
    MuestraMensaje(this, TextoIdioma(157) + QStringLiteral("1-") + hojas, TextoIdioma(6));
}

void TFPrint::done(int resultado) {
    // A count typed here stays in the main window when the dialog closes
    // without printing, unless it is one that cannot be printed: the window
    // would keep a count the user never meant (the last prefix of a number
    // too large, or none at all), so it gets back the one it had.
    if (resultado != QDialog::Accepted && FFolimatic && StrToIntDef(ENPliegos->text(), 0) <= 0 &&
        FFolimatic->Edit10->text() != pliegosAlAbrir)
        FFolimatic->Edit10->setText(pliegosAlAbrir);
    QDialog::done(resultado);
}

bool TFPrint::eventFilter(QObject* objeto, QEvent* evento) {
    // A key typed into the range selects "Pages".
    if (objeto == Edit1 && evento->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(evento)->text().isEmpty())
        RadioButton2->setChecked(true);
    return QDialog::eventFilter(objeto, evento);
}
