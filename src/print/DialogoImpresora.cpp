#include "print/DialogoImpresora.h"

#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Captions that the text tables do not hold: Spanish, English, French.
QString Texto3(const char* es, const char* en, const char* fr) {
    switch (IdiomaActual) {
    case 1:
        return QString::fromUtf8(en);
    case 2:
        return QString::fromUtf8(fr);
    default:
        return QString::fromUtf8(es);
    }
}
} // namespace

TPrinterSetupDialog::TPrinterSetupDialog(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("TPrinterSetupDialog"));
    auto& impresora = plataforma::Printer();
    impresora.Refresca();
    // The chosen printer and its paper; raises EPrinter without a printer.
    const QString actual = impresora.NombreActual();
    const plataforma::ModoDispositivo modo = impresora.GetPrinter();

    setWindowTitle(Texto3("Configurar impresión", "Print Setup", "Configuration de l'impression"));

    LabelImpresora = new QLabel(TextoIdioma(39), this);
    ComboImpresora = new QComboBox(this);
    ComboImpresora->setObjectName(QStringLiteral("ComboImpresora"));
    ComboImpresora->addItems(impresora.Printers());
    ComboImpresora->setCurrentIndex(ComboImpresora->findText(actual, Qt::MatchExactly));
    LabelImpresora->setBuddy(ComboImpresora);

    LabelPapel = new QLabel(TextoIdioma(140), this);
    ComboPapel = new QComboBox(this);
    ComboPapel->setObjectName(QStringLiteral("ComboPapel"));
    LabelPapel->setBuddy(ComboPapel);

    GrupoOrientacion = new QGroupBox(Texto3("Orientación", "Orientation", "Orientation"), this);
    Vertical = new QRadioButton(Texto3("Vertical", "Portrait", "Portrait"), GrupoOrientacion);
    Vertical->setObjectName(QStringLiteral("Vertical"));
    Horizontal = new QRadioButton(Texto3("Horizontal", "Landscape", "Paysage"), GrupoOrientacion);
    Horizontal->setObjectName(QStringLiteral("Horizontal"));
    auto* orientacion = new QVBoxLayout(GrupoOrientacion);
    orientacion->addWidget(Vertical);
    orientacion->addWidget(Horizontal);
    (modo.dmOrientation == plataforma::DMORIENT_LANDSCAPE ? Horizontal : Vertical)
        ->setChecked(true);

    BotonAceptar = new QPushButton(TextoIdioma(135), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonAceptar->setDefault(true);
    BotonCancelar = new QPushButton(TextoIdioma(63), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    connect(BotonAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BotonCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* rejilla = new QGridLayout;
    rejilla->addWidget(LabelImpresora, 0, 0);
    rejilla->addWidget(ComboImpresora, 0, 1);
    rejilla->addWidget(LabelPapel, 1, 0);
    rejilla->addWidget(ComboPapel, 1, 1);
    rejilla->setColumnStretch(1, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BotonAceptar);
    botones->addWidget(BotonCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(rejilla);
    todo->addWidget(GrupoOrientacion);
    todo->addLayout(botones);
    setMinimumWidth(420);

    LlenaPapeles(actual, modo.dmFormName);
    connect(ComboImpresora, &QComboBox::currentTextChanged, this,
            [this](const QString& nombre) { LlenaPapeles(nombre, QString()); });
}

void TPrinterSetupDialog::LlenaPapeles(const QString& impresora, const QString& seleccion) {
    papeles = plataforma::Impresora::PapelesDe(impresora);
    ComboPapel->clear();
    for (const auto& papel : papeles)
        ComboPapel->addItem(papel.nombre);
    QString buscado = seleccion;
    if (buscado.isEmpty())
        buscado = QPrinterInfo::printerInfo(impresora).defaultPageSize().name();
    int indice = -1;
    for (int i = 0; i < static_cast<int>(papeles.size()); ++i) {
        if (papeles[i].nombre.left(32).compare(buscado, Qt::CaseInsensitive) == 0) {
            indice = i;
            break;
        }
    }
    ComboPapel->setCurrentIndex(indice);
}

bool TPrinterSetupDialog::Execute() {
    if (plataforma::dialogos().EjecutaModal(*this) != QDialog::Accepted)
        return false;
    AplicaEleccion();
    return true;
}

void TPrinterSetupDialog::AplicaEleccion() {
    auto& impresora = plataforma::Printer();
    const int indice = impresora.IndiceDe(ComboImpresora->currentText());
    if (indice < 0)
        throw EPrinter(QStringLiteral("Printer selected is not valid"));
    impresora.SetPrinterIndex(indice);
    plataforma::ModoDispositivo modo = impresora.GetPrinter();
    const int papel = ComboPapel->currentIndex();
    if (papel >= 0 && papel < static_cast<int>(papeles.size())) {
        modo.dmFormName = papeles[papel].nombre.left(32);
        modo.dmPaperSize = static_cast<short>(papeles[papel].codigo);
        modo.dmFields = plataforma::DM_ORIENTATION | plataforma::DM_PAPERSIZE;
    }
    modo.dmOrientation =
        Horizontal->isChecked() ? plataforma::DMORIENT_LANDSCAPE : plataforma::DMORIENT_PORTRAIT;
    modo.dmFields |= plataforma::DM_ORIENTATION;
    impresora.SetPrinter(modo);
}
