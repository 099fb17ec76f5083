/*
 * Builds the printer set-up dialog and keeps its paper list in step with what the print-system
 * queries know of the printer shown. LlenaPapeles records that printer together with its
 * description and size limits, and MuestraPapeles rebuilds the list from them. The size-of-own
 * entry is appended after the listed papers, so its index equals papeles.size(). PapelElegido
 * copies a listed paper's size into the spin boxes and enables them for that last entry only.
 * TomaRespuestas re-runs the display on each answer and keeps the user's current choice. On OK,
 * Execute calls AplicaEleccion, which writes the printer, paper and orientation into the platform
 * printer object.
 */
#include "print/DialogoImpresora.h"

#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "print/ConfigurarPagina.h"
#include "texts/Textos.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Captions that the text tables do not hold: Spanish, English, French.
QString Texto3(const char* es, const char* en, const char* fr) {
    // Language 1 is English and 2 is French; any other value falls back to Spanish.
    switch (IdiomaActual) {
    case 1:
        return QString::fromUtf8(en);
    case 2:
        return QString::fromUtf8(fr);
    default:
        return QString::fromUtf8(es);
    }
}

// A length in millimetres to a tenth, with the system's decimal separator.
QString Mm(double valor) {
    // The separator swap makes 12.7 read "12,7" under a locale whose decimal point is a comma.
    return DecimasATexto(valor).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// The unit's caption with the limits of a length: "milímetros (12.7 – 3276.7)".
QString TextoLimites(double minimo, double maximo) {
    return TextoIdioma(143) + QStringLiteral(" (") + Mm(minimo) + QStringLiteral(" – ") +
           Mm(maximo) + QStringLiteral(")");
}

// The range is left unset here; MuestraPapeles sets it from the printer's limits.
QDoubleSpinBox* EditMm(const char* nombre, QWidget* padre) {
    auto* e = new QDoubleSpinBox(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setDecimals(1); // the paper keeps tenths of a millimetre
    e->setSingleStep(1);
    e->setAccelerated(true);
    e->setMinimumWidth(90);
    return e;
}
} // namespace

QString TPrinterSetupDialog::TextoMedidaPropia() {
    return Texto3("Tamaño personalizado", "Custom size", "Taille personnalisée");
}

// The size-of-own entry exists only while limites is set, and it sits after every listed paper:
// with 5 papers it is index 5. Without limites this is false even when the index happens to equal
// papeles.size().
bool TPrinterSetupDialog::MedidaPropia() const {
    return limites && ComboPapel->currentIndex() == static_cast<int>(papeles.size());
}

TPrinterSetupDialog::TPrinterSetupDialog(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("TPrinterSetupDialog"));
    auto& impresora = plataforma::Printer();
    impresora.Refresca();
    // The chosen printer and its paper; raises EPrinter without a printer.
    QString actual;
    plataforma::ModoDispositivo modo;
    try {
        actual = impresora.NombreActual();
        modo = impresora.GetPrinter();
    } catch (const ESinRespuesta&) {
        // Chosen while the print system did not answer: its default paper, upright.
        actual = impresora.NombreElegido();
        // With no chosen name to fall back on, the ESinRespuesta is rethrown and the dialog is
        // never built.
        if (actual.isEmpty())
            throw;
        // Form names are cut to 32 characters, the same width that the paper comparisons and
        // AplicaEleccion use.
        if (const auto d = consultas::DescripcionConocida(actual))
            modo.dmFormName = d->predeterminado.name().left(32);
    }

    setWindowTitle(Texto3("Configurar impresión", "Print Setup", "Configuration de l'impression"));

    LabelImpresora = new QLabel(TextoIdioma(39), this);
    ComboImpresora = new QComboBox(this);
    ComboImpresora->setObjectName(QStringLiteral("ComboImpresora"));
    ComboImpresora->addItems(impresora.Printers());
    // A name missing from the list gives findText -1, which leaves the combo with no current
    // printer.
    ComboImpresora->setCurrentIndex(ComboImpresora->findText(actual, Qt::MatchExactly));
    LabelImpresora->setBuddy(ComboImpresora);

    LabelPapel = new QLabel(TextoIdioma(140), this);
    ComboPapel = new QComboBox(this);
    ComboPapel->setObjectName(QStringLiteral("ComboPapel"));
    LabelPapel->setBuddy(ComboPapel);

    // The size of the user's own, with the paper form's captions.
    GrupoMedida = new QGroupBox(TextoIdioma(138), this);
    GrupoMedida->setObjectName(QStringLiteral("GrupoMedida"));
    LabelAncho = new QLabel(TextoIdioma(141), GrupoMedida);
    EditAncho = EditMm("EditAncho", GrupoMedida);
    LabelUnidadAncho = new QLabel(GrupoMedida);
    LabelAlto = new QLabel(TextoIdioma(142), GrupoMedida);
    EditAlto = EditMm("EditAlto", GrupoMedida);
    LabelUnidadAlto = new QLabel(GrupoMedida);
    LabelAncho->setBuddy(EditAncho);
    LabelAlto->setBuddy(EditAlto);
    auto* medida = new QGridLayout(GrupoMedida);
    medida->addWidget(LabelAncho, 0, 0);
    medida->addWidget(EditAncho, 0, 1);
    medida->addWidget(LabelUnidadAncho, 0, 2);
    medida->addWidget(LabelAlto, 1, 0);
    medida->addWidget(EditAlto, 1, 1);
    medida->addWidget(LabelUnidadAlto, 1, 2);
    medida->setColumnStretch(2, 1);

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

    LabelEstado = new QLabel(this);
    LabelEstado->setObjectName(QStringLiteral("LabelEstado"));
    LabelEstado->setWordWrap(true);
    // Stays hidden until MuestraPapeles finds that the shown printer's last question went
    // unanswered.
    LabelEstado->hide();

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
    todo->addWidget(LabelEstado);
    todo->addWidget(GrupoMedida);
    todo->addWidget(GrupoOrientacion);
    todo->addLayout(botones);
    setMinimumWidth(420);

    // A paper that the printer does not list is a size of its own.
    std::optional<QSize> propia;
    // The mode gives the custom width and length in tenths of a millimetre, and propia keeps that
    // unit.
    if (modo.dmPaperSize == plataforma::DMPAPER_USER)
        propia = QSize(modo.dmPaperWidth, modo.dmPaperLength);
    // The first fill uses the mode's form name and custom size. The signals are connected
    // afterwards, so choosing the printer above does not start a second fill that would drop them.
    LlenaPapeles(actual, modo.dmFormName, propia);
    connect(ComboImpresora, &QComboBox::currentTextChanged, this,
            [this](const QString& nombre) { LlenaPapeles(nombre, QString()); });
    connect(ComboPapel, &QComboBox::currentIndexChanged, this,
            [this](int indice) { PapelElegido(indice); });
    connect(&consultas::avisos(), &consultas::Avisos::Respuesta, this,
            &TPrinterSetupDialog::TomaRespuestas);
}

void TPrinterSetupDialog::LlenaPapeles(const QString& impresora, const QString& seleccion,
                                       std::optional<QSize> propia) {
    // TomaRespuestas later asks again about this printer by this name.
    mostrada = impresora;
    const auto d = consultas::Describe(impresora);
    const auto m = consultas::Medidas(impresora);
    descripcion = d.valor;
    medidas = m.valor;
    // The shown printer counts as unanswered when either query was not fresh; an empty printer
    // name never does.
    sinRespuesta = !impresora.isEmpty() && (!d.fresca || !m.fresca);
    MuestraPapeles(seleccion, propia);
}

void TPrinterSetupDialog::MuestraPapeles(const QString& seleccion, std::optional<QSize> propia) {
    // No description means no listed papers, and the list then holds at most the size-of-own
    // entry.
    papeles = descripcion ? plataforma::Impresora::PapelesDe(descripcion->tamanos)
                          : std::vector<plataforma::PapelImpresora>();
    // medidas is nested: the outer level says whether the limits are known at all, and the inner
    // one whether the printer takes a size of its own. limites keeps only the inner value.
    limites = medidas ? *medidas : std::nullopt;
    // The blocker keeps clear, addItem and setCurrentIndex from firing PapelElegido on a
    // half-built list; PapelElegido is called once at the end instead.
    const QSignalBlocker bloqueo(ComboPapel);
    ComboPapel->clear();
    for (const auto& papel : papeles)
        ComboPapel->addItem(papel.nombre);
    GrupoMedida->setVisible(limites.has_value());
    if (limites) {
        ComboPapel->addItem(TextoMedidaPropia());
        // The ranges are set before any value, so the setValue calls below clamp to the printer's
        // limits.
        EditAncho->setRange(limites->anchoMin, limites->anchoMax);
        EditAlto->setRange(limites->altoMin, limites->altoMax);
        LabelUnidadAncho->setText(TextoLimites(limites->anchoMin, limites->anchoMax));
        LabelUnidadAlto->setText(TextoLimites(limites->altoMin, limites->altoMax));
    }
    int indice = -1;
    // A custom size is honoured only where the printer takes one; otherwise the name search runs,
    // and with an empty selection it lands on the default paper.
    if (propia && limites) {
        indice = static_cast<int>(papeles.size());
        // Tenths become millimetres here: 2100 gives 210.0.
        EditAncho->setValue(propia->width() / 10.0);
        EditAlto->setValue(propia->height() / 10.0);
    } else {
        QString buscado = seleccion;
        if (buscado.isEmpty() && descripcion)
            buscado = descripcion->predeterminado.name();
        for (int i = 0; i < static_cast<int>(papeles.size()); ++i) {
            // Case-insensitive, on the first 32 characters, because the names kept in the mode are
            // cut to that width.
            if (papeles[i].nombre.left(32).compare(buscado, Qt::CaseInsensitive) == 0) {
                indice = i;
                break;
            }
        }
    }
    // When no name matches, the index stays -1 and no paper is selected.
    ComboPapel->setCurrentIndex(indice);
    PapelElegido(indice);
    // Nothing to choose while the printer's papers are not known.
    LabelEstado->setText(TextoSinRespuesta(descripcion.has_value()));
    LabelEstado->setVisible(sinRespuesta);
    // OK stays disabled while the shown printer's papers are unknown, unless no printer name is
    // shown at all.
    BotonAceptar->setEnabled(descripcion.has_value() || mostrada.isEmpty());
}

void TPrinterSetupDialog::TomaRespuestas() {
    // The printer list, when the printer shown is still in it.
    if (const std::optional<QStringList> nombres = consultas::NombresConocidos()) {
        QStringList lista;
        for (int i = 0; i < ComboImpresora->count(); ++i)
            lista << ComboImpresora->itemText(i);
        // The list is replaced only when it changed and still holds the shown printer, so the
        // user's choice survives the replacement.
        if (*nombres != lista && nombres->contains(ComboImpresora->currentText())) {
            const QString actual = ComboImpresora->currentText();
            // Blocked so that replacing the items does not fire currentTextChanged and refill the
            // papers with the default paper.
            const QSignalBlocker bloqueo(ComboImpresora);
            ComboImpresora->clear();
            ComboImpresora->addItems(*nombres);
            ComboImpresora->setCurrentIndex(ComboImpresora->findText(actual, Qt::MatchExactly));
        }
    }
    // The papers of the printer shown, the user's choice kept.
    const std::optional<consultas::Descripcion> d = consultas::DescripcionConocida(mostrada);
    const auto m = consultas::MedidasConocidas(mostrada);
    // True when the last question had gone unanswered and the system now answers with both the
    // description and the limits known, and no question about this printer is still pending.
    const bool respondida =
        sinRespuesta && consultas::Responde() && d && m && !consultas::Preguntando(mostrada);
    // Skipping here when nothing changed avoids a rebuild that would reset what the user picked.
    if (d == descripcion && m == medidas && !respondida)
        return;
    QString seleccion;
    std::optional<QSize> propia;
    const int actual = ComboPapel->currentIndex();
    // Millimetres go back to tenths for MuestraPapeles: 210.0 becomes 2100.
    if (MedidaPropia())
        propia = QSize(static_cast<int>(std::lround(EditAncho->value() * 10)),
                       static_cast<int>(std::lround(EditAlto->value() * 10)));
    else if (actual >= 0 && actual < static_cast<int>(papeles.size()))
        seleccion = papeles[actual].nombre.left(32);
    descripcion = d;
    medidas = m;
    // The state line clears only on that transition; otherwise sinRespuesta keeps its value.
    if (respondida)
        sinRespuesta = false;
    MuestraPapeles(seleccion, propia);
}

QString TPrinterSetupDialog::TextoSinRespuesta(bool conocidos) {
    return conocidos ? Texto3("El sistema de impresión no responde: se muestran los papeles "
                              "que la impresora ofrecía la última vez.",
                              "The print system does not answer: the printer's papers are "
                              "shown as it last gave them.",
                              "Le système d'impression ne répond pas : les papiers de "
                              "l'imprimante sont ceux qu'elle offrait la dernière fois.")
                     : Texto3("El sistema de impresión no responde: los papeles de la "
                              "impresora se mostrarán cuando responda.",
                              "The print system does not answer: the printer's papers will "
                              "be shown when it does.",
                              "Le système d'impression ne répond pas : les papiers de "
                              "l'imprimante s'afficheront quand il répondra.");
}

void TPrinterSetupDialog::PapelElegido(int indice) {
    // A listed paper's size is where a size of the user's own starts from.
    if (indice >= 0 && indice < static_cast<int>(papeles.size()) && papeles[indice].mm.isValid()) {
        EditAncho->setValue(papeles[indice].mm.width());
        EditAlto->setValue(papeles[indice].mm.height());
    }
    GrupoMedida->setEnabled(MedidaPropia());
}

bool TPrinterSetupDialog::Execute() {
    // Any result other than Accepted returns false and leaves the printer object untouched.
    if (plataforma::dialogos().EjecutaModal(*this) != QDialog::Accepted)
        return false;
    AplicaEleccion();
    return true;
}

void TPrinterSetupDialog::AplicaEleccion() {
    auto& impresora = plataforma::Printer();
    // The printer is looked up by name; a name no longer in the printer object's list gives a
    // negative index.
    const int indice = impresora.IndiceDe(ComboImpresora->currentText());
    if (indice < 0)
        throw EPrinter(QStringLiteral("Printer selected is not valid"));
    impresora.SetPrinterIndex(indice);
    // The mode is read after the printer is selected, so the changes below apply on top of that
    // printer's own mode.
    plataforma::ModoDispositivo modo = impresora.GetPrinter();
    const int papel = ComboPapel->currentIndex();
    if (MedidaPropia()) {
        // Tenths of a millimetre, within the printer's limits.
        EditAncho->interpretText();
        EditAlto->interpretText();
        modo.dmFormName.clear();
        modo.dmPaperSize = static_cast<short>(plataforma::DMPAPER_USER);
        // Rounded to tenths: 215.9 mm becomes 2159.
        modo.dmPaperWidth = static_cast<short>(std::lround(EditAncho->value() * 10));
        modo.dmPaperLength = static_cast<short>(std::lround(EditAlto->value() * 10));
        modo.dmFields = plataforma::DM_ORIENTATION | plataforma::DM_PAPERSIZE |
                        plataforma::DM_PAPERWIDTH | plataforma::DM_PAPERLENGTH;
    } else if (papel >= 0 && papel < static_cast<int>(papeles.size())) {
        modo.dmFormName = papeles[papel].nombre.left(32);
        modo.dmPaperSize = static_cast<short>(papeles[papel].codigo);
        modo.dmFields = plataforma::DM_ORIENTATION | plataforma::DM_PAPERSIZE;
    }
    modo.dmOrientation =
        Horizontal->isChecked() ? plataforma::DMORIENT_LANDSCAPE : plataforma::DMORIENT_PORTRAIT;
    // OR-ed in so that the orientation is flagged even when neither paper branch ran, and any
    // field flags already set are kept.
    modo.dmFields |= plataforma::DM_ORIENTATION;
    impresora.SetPrinter(modo);
}
