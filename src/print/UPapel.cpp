/*
 * Shows a fixed-size dialog that asks for a paper's width and height, with 210 and 297 already
 * filled in, and texts taken from the language table. Its OK and Cancel buttons end it with mrOk
 * or mrCancel. Ancho and Alto read the two fields through StrToIntDef, so empty or malformed text
 * gives 0.
 */
#include "print/UPapel.h"

#include "texts/Textos.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace {
QFont Tahoma(int pixeles) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixeles);
    return f;
}

template <typename T> T* Nombrado(T* control, const char* nombre) {
    control->setObjectName(QString::fromLatin1(nombre));
    return control;
}
} // namespace

// Skips leading spaces and takes one optional sign, then accepts only digits. Empty text, a lone
// sign, a trailing space or an out-of-range number all give `predeterminado`: "  -12" gives -12,
// while "12 " and "2147483648" give the default.
int StrToIntDef(const QString& texto, int predeterminado) {
    int i = 0;
    while (i < texto.size() && texto[i] == QLatin1Char(' '))
        ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+'))) {
        negativo = texto[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= texto.size())
        return predeterminado;
    long long valor = 0;
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return predeterminado;
        valor = valor * 10 + (c.unicode() - '0');
        // The bound is INT_MAX + 1 so that "-2147483648" still parses, while stopping long before
        // long long could overflow.
        if (valor > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return predeterminado;
    }
    if (negativo)
        valor = -valor;
    if (valor > std::numeric_limits<int>::max() || valor < std::numeric_limits<int>::min())
        return predeterminado;
    return static_cast<int>(valor);
}

TFPapel::TFPapel(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("FPapel"));
    setFont(Tahoma(11));
    setFixedSize(451, 184);

    Label5 = Nombrado(new QLabel(this), "Label5");
    Label5->setFont(Tahoma(12));
    Label5->setWordWrap(true);
    Label5->setGeometry(12, 8, 427, 34);

    GroupBox1 = Nombrado(new QGroupBox(this), "GroupBox1");
    GroupBox1->setGeometry(12, 46, 427, 92);
    Label1 = Nombrado(new QLabel(GroupBox1), "Label1");
    Label1->setGeometry(16, 26, 110, 21);
    Edit1 = Nombrado(new QLineEdit(QStringLiteral("210"), GroupBox1), "Edit1");
    Edit1->setGeometry(132, 24, 80, 23);
    Label3 = Nombrado(new QLabel(GroupBox1), "Label3");
    Label3->setGeometry(222, 26, 190, 21);
    Label2 = Nombrado(new QLabel(GroupBox1), "Label2");
    Label2->setGeometry(16, 58, 110, 21);
    Edit2 = Nombrado(new QLineEdit(QStringLiteral("297"), GroupBox1), "Edit2");
    Edit2->setGeometry(132, 56, 80, 23);
    Label4 = Nombrado(new QLabel(GroupBox1), "Label4");
    Label4->setGeometry(222, 58, 190, 21);
    // The buddies let each label's mnemonic move focus into its field.
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);

    Button1 = Nombrado(new QPushButton(this), "Button1");
    Button1->setGeometry(276, 148, 78, 27);
    Button1->setDefault(true);
    Button2 = Nombrado(new QPushButton(this), "Button2");
    Button2->setGeometry(361, 148, 78, 27);
    // The value of exec tells which button closed the dialog.
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    FormCreate();
}

void TFPapel::FormCreate() {
    setWindowTitle(TextoIdioma(138));
    Label5->setText(TextoIdioma(139));
    GroupBox1->setTitle(TextoIdioma(140));
    Label1->setText(TextoIdioma(141));
    Label2->setText(TextoIdioma(142));
    Label3->setText(TextoIdioma(143));
    Label4->setText(TextoIdioma(143));
    Button1->setText(TextoIdioma(135));
    Button2->setText(TextoIdioma(63));
}

// Returns 0 when the field is empty or is not a whole number that fits in an int.
int TFPapel::Ancho() const {
    return StrToIntDef(Edit1->text(), 0);
}
int TFPapel::Alto() const {
    return StrToIntDef(Edit2->text(), 0);
}
