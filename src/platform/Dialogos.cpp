#include "platform/Dialogos.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>

namespace plataforma {

namespace {
std::unique_ptr<Dialogos>& actuales() {
    static std::unique_ptr<Dialogos> d = std::make_unique<DialogosQt>();
    return d;
}
} // namespace

Dialogos& dialogos() {
    return *actuales();
}

namespace {
QString& titulo() {
    static QString t;
    return t;
}
} // namespace

void FijaTituloAplicacion(const QString& t) {
    titulo() = t;
}
QString TituloAplicacion() {
    return titulo();
}

std::unique_ptr<Dialogos> InstalaDialogos(std::unique_ptr<Dialogos> nuevos) {
    auto previos = std::move(actuales());
    actuales() = nuevos ? std::move(nuevos) : std::make_unique<DialogosQt>();
    return previos;
}

namespace {
// The tokens of a pattern list: separated by ";" (Windows) or blanks.
QStringList Patrones(const QString& lista) {
    static const QRegularExpression separadores(QStringLiteral("[;\\s]+"));
    QStringList patrones;
    for (QString p : lista.split(separadores, Qt::SkipEmptyParts)) {
        p = p.toLower();
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*"); // every file, with or without an extension
        if (!patrones.contains(p))
            patrones << p;
    }
    return patrones;
}
} // namespace

QString FiltroQt(const QString& filtroWindows) {
    // A bracketed group at the end of a description.
    static const QRegularExpression grupoFinal(QStringLiteral("\\s*\\(([^()]*)\\)$"));
    const QStringList partes = filtroWindows.split(QLatin1Char('|'));
    QStringList filtros;
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        QString descripcion = partes[i].trimmed();
        QStringList patrones = Patrones(partes[i + 1]);
        if (patrones.isEmpty())
            patrones << QStringLiteral("*");
        // "Archivo de Folimatic (*.fmc)": the description already shows its
        // patterns; they are replaced by the whole list, never shown twice.
        const QRegularExpressionMatch grupo = grupoFinal.match(descripcion);
        if (grupo.hasMatch()) {
            const QStringList mostrados = Patrones(grupo.captured(1));
            const bool sonPatrones =
                !mostrados.isEmpty() &&
                std::all_of(mostrados.begin(), mostrados.end(),
                            [](const QString& p) { return p.contains(QLatin1Char('*')); });
            if (sonPatrones)
                descripcion.truncate(grupo.capturedStart());
        }
        const QString lista = patrones.join(QLatin1Char(' '));
        filtros << (descripcion.isEmpty() ? QStringLiteral("(%1)").arg(lista)
                                          : QStringLiteral("%1 (%2)").arg(descripcion, lista));
    }
    return filtros.join(QStringLiteral(";;"));
}

namespace {
// The folder of the file last chosen in a file dialog: the next dialog without
// a folder of its own opens there, as the desktop's dialogs do.
QString& UltimaCarpeta() {
    static QString carpeta;
    return carpeta;
}

QString Elegido(const QFileDialog& d) {
    if (d.result() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    const QString ruta = d.selectedFiles().constFirst();
    UltimaCarpeta() = QFileInfo(ruta).absolutePath();
    return ruta;
}
} // namespace

void PreparaDialogoArchivo(QFileDialog& d, const OpcionesArchivo& o) {
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setWindowTitle(o.titulo);
    // Without a folder of its own the dialog opens where the last file was
    // chosen, else in the working folder (the user's home when started from
    // the desktop), never on the empty list of drives.
    QString carpeta = o.carpetaInicial;
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        carpeta = UltimaCarpeta();
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        carpeta = QDir::currentPath();
    d.setDirectory(carpeta);
    d.setNameFilter(FiltroQt(o.filtro));
    // Names match the patterns whatever their case: "*.fmc" finds PLAN.FMC.
    d.setFilter(d.filter() & ~QDir::CaseSensitive);
    d.setDefaultSuffix(o.extensionPredeterminada);
    if (!o.nombreInicial.isEmpty())
        d.selectFile(o.nombreInicial);
}

namespace {
// While it lives, a dialog is open: when it ends, the window that was active
// before the dialog opened is active again, with the keyboard focus where it
// was. Without it the closed dialog may leave no window active (a dialog
// without an owner, or a window manager that does not hand the focus back),
// and the window's shortcuts, Ctrl+S among them, do nothing until a click.
class DevuelveTeclado {
public:
    explicit DevuelveTeclado(QWidget* padre)
        : ventana_(QApplication::activeWindow()), foco_(QApplication::focusWidget()) {
        if (!ventana_ && padre)
            ventana_ = padre->window();
    }
    ~DevuelveTeclado() {
        QWidget* ventana = ventana_.data();
        if (!ventana || !ventana->isVisible())
            return;
        // Another modal dialog still open keeps the keyboard.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != ventana)
            return;
        ventana->activateWindow();
        if (foco_ && foco_->window() == ventana && foco_->isVisible() && foco_->isEnabled())
            foco_->setFocus(Qt::ActiveWindowFocusReason);
    }
    DevuelveTeclado(const DevuelveTeclado&) = delete;
    DevuelveTeclado& operator=(const DevuelveTeclado&) = delete;

private:
    QPointer<QWidget> ventana_, foco_;
};
} // namespace

int DialogosQt::CajaMensaje(QWidget* padre, const QString& texto, const QString& titulo,
                            Botones botones, Icono icono) {
    const DevuelveTeclado teclado(padre);
    QMessageBox caja(padre);
    caja.setText(texto);
    caja.setWindowTitle(titulo.isEmpty() ? TituloAplicacion() : titulo);
    switch (icono) {
    case Icono::Informacion:
        caja.setIcon(QMessageBox::Information);
        break;
    case Icono::Aviso:
        caja.setIcon(QMessageBox::Warning);
        break;
    case Icono::Error:
        caja.setIcon(QMessageBox::Critical);
        break;
    case Icono::Pregunta:
        caja.setIcon(QMessageBox::Question);
        break;
    case Icono::Ninguno:
        break;
    }
    switch (botones) {
    case Botones::OK:
        caja.setStandardButtons(QMessageBox::Ok);
        break;
    case Botones::OKCancel:
        caja.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Botones::YesNo:
        caja.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Botones::YesNoCancel:
        caja.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (caja.exec()) {
    case QMessageBox::Yes:
        return idYes;
    case QMessageBox::No:
        return idNo;
    case QMessageBox::Ok:
        return idOK;
    default:
        return idCancel;
    }
}

void DialogosQt::MensajeSimple(const QString& texto) {
    const DevuelveTeclado teclado(nullptr);
    QMessageBox caja(QApplication::activeWindow());
    caja.setWindowTitle(TituloAplicacion());
    caja.setText(texto);
    caja.setStandardButtons(QMessageBox::Ok);
    caja.exec();
}

int DialogosQt::EjecutaModal(QDialog& forma) {
    const DevuelveTeclado teclado(forma.parentWidget());
    return forma.exec();
}

QString DialogosQt::AbrirArchivo(QWidget* padre, const OpcionesArchivo& o) {
    const DevuelveTeclado teclado(padre);
    QFileDialog d(padre);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    PreparaDialogoArchivo(d, o);
    d.exec();
    return Elegido(d);
}

QString DialogosQt::GuardarArchivo(QWidget* padre, const OpcionesArchivo& o) {
    const DevuelveTeclado teclado(padre);
    QFileDialog d(padre);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    PreparaDialogoArchivo(d, o);
    d.exec();
    return Elegido(d);
}

QString DialogosQt::Carpeta(QWidget* padre, const QString& titulo, const QString& inicial) {
    const DevuelveTeclado teclado(padre);
    // Qt's own dialogs speak the interface language; the desktop's would not.
    return QFileDialog::getExistingDirectory(
        padre, titulo, inicial, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

QStringList Dialogos::Carpetas(QWidget* padre, const QString& titulo, const QString& inicial) {
    const QString carpeta = Carpeta(padre, titulo, inicial);
    return carpeta.isEmpty() ? QStringList() : QStringList{carpeta};
}

QStringList DialogosQt::Carpetas(QWidget* padre, const QString& titulo, const QString& inicial) {
    const DevuelveTeclado teclado(padre);
    // Qt's own folder dialog, whose lists can take several folders at once.
    QFileDialog d(padre, titulo, inicial);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly, true);
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    for (auto* vista : d.findChildren<QAbstractItemView*>(QStringLiteral("listView")))
        vista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto* vista : d.findChildren<QAbstractItemView*>(QStringLiteral("treeView")))
        vista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (d.exec() != QDialog::Accepted)
        return {};
    return d.selectedFiles();
}

namespace {
// A family of the font database without its foundry: "Nimbus Sans [urw]" is
// "Nimbus Sans".
QString SinFundicion(const QString& familia) {
    const qsizetype corchete = familia.lastIndexOf(QLatin1String(" ["));
    if (corchete > 0 && familia.endsWith(QLatin1Char(']')))
        return familia.left(corchete);
    return familia;
}

// The font database's entry for a family: the name itself, else the family
// under its first foundry.
QString EntradaDeFamilia(const QString& familia) {
    const QStringList familias = QFontDatabase::families();
    if (familias.contains(familia))
        return familia;
    for (Qt::CaseSensitivity caso : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (const QString& f : familias)
            if (SinFundicion(f).compare(familia, caso) == 0)
                return f;
    return familia;
}

// The style of a family, by the family's own (untranslated) name, closest to
// the font's slant and weight; among equals the face the system draws the
// font with, then the plainest name ("Bold" before "Condensed Bold").
QString EstiloParecido(const QString& familia, const QFont& fuente) {
    const QString delSistema = QFontInfo(fuente).styleName();
    const bool inclinada = fuente.style() != QFont::StyleNormal;
    QString mejor;
    double mejorNota = 0;
    for (const QString& estilo : QFontDatabase::styles(familia)) {
        const QFont cara = QFontDatabase::font(familia, estilo, 12);
        const double nota = ((cara.style() != QFont::StyleNormal) != inclinada ? 1e7 : 0) +
                            1e3 * std::abs(cara.weight() - fuente.weight()) +
                            (estilo != delSistema ? 100 : 0) + estilo.size();
        if (mejor.isEmpty() || nota < mejorNota) {
            mejor = estilo;
            mejorNota = nota;
        }
    }
    return mejor;
}
} // namespace

QFont FuenteParaDialogo(const QFont& fuente) {
    QFont mostrada = fuente;
    const QString familia = EntradaDeFamilia(QFontInfo(fuente).family());
    mostrada.setFamilies(QStringList{familia});
    mostrada.setStyleName(EstiloParecido(familia, fuente));
    return mostrada;
}

QFont FuenteDevuelta(const QFont& inicial, const QFont& mostrada, const QFont& elegida) {
    QFont fuente = inicial;
    const QString familia = SinFundicion(elegida.family());
    const bool otraFamilia = familia != SinFundicion(mostrada.family());
    if (otraFamilia)
        fuente.setFamilies(QStringList{familia});
    // The project keeps bold and italic only: a face is bold from the weight
    // that Windows calls bold.
    if (otraFamilia || elegida.styleName() != mostrada.styleName()) {
        fuente.setBold(elegida.weight() >= QFont::Bold);
        fuente.setItalic(elegida.style() != QFont::StyleNormal);
    }
    if (elegida.pointSize() > 0 && elegida.pointSize() != mostrada.pointSize())
        fuente.setPointSize(elegida.pointSize());
    fuente.setUnderline(elegida.underline());
    fuente.setStrikeOut(elegida.strikeOut());
    return fuente;
}

std::optional<FuenteElegida> DialogosQt::Fuente(QWidget* padre, const QFont& inicial,
                                                const QColor& colorInicial) {
    const DevuelveTeclado teclado(padre);
    // The dialog opens on the face and style the font is drawn with, whatever
    // the language of its style names, and gives back the font it was given
    // with only what the user changed.
    QFontDialog d(FuenteParaDialogo(inicial), padre);
    d.setOption(QFontDialog::DontUseNativeDialog);
    const QFont mostrada = d.currentFont();
    QColor color = colorInicial.isValid() ? colorInicial : QColor(Qt::black);

    // Qt's font dialog has no colour of its own: a colour button joins its
    // effects (the group with the strike-out and underline boxes), and the
    // sample shows the text in the chosen colour.
    QGroupBox* efectos = nullptr;
    QLineEdit* muestra = nullptr;
    for (QGroupBox* g : d.findChildren<QGroupBox*>()) {
        if (!efectos && g->findChild<QCheckBox*>() && g->layout())
            efectos = g;
        else if (!muestra)
            muestra = g->findChild<QLineEdit*>();
    }
    if (efectos) {
        auto* boton =
            new QPushButton(QCoreApplication::translate("QColorDialog", "Select Color"), efectos);
        boton->setObjectName(QStringLiteral("colorFuente"));
        const auto pinta = [&color, boton, muestra] {
            QPixmap pm(16, 16);
            pm.fill(color);
            boton->setIcon(QIcon(pm));
            if (muestra) {
                QPalette p = muestra->palette();
                p.setColor(QPalette::Text, color);
                muestra->setPalette(p);
            }
        };
        pinta();
        efectos->layout()->addWidget(boton);
        QObject::connect(boton, &QPushButton::clicked, &d, [&d, &color, pinta] {
            const DevuelveTeclado teclado(&d);
            const QColor c =
                QColorDialog::getColor(color, &d, QString(), QColorDialog::DontUseNativeDialog);
            if (c.isValid()) {
                color = c;
                pinta();
            }
        });
    }
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return FuenteElegida{FuenteDevuelta(inicial, mostrada, d.selectedFont()), color};
}

std::optional<QColor> DialogosQt::Color(QWidget* padre, const QColor& inicial) {
    const DevuelveTeclado teclado(padre);
    QColor c = QColorDialog::getColor(inicial, padre, QString(), QColorDialog::DontUseNativeDialog);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool DialogosQt::AbreConEscritorio(const QUrl& direccion) {
    return QDesktopServices::openUrl(direccion);
}

QString DialogosQt::AplicacionPredeterminada(const QString& tipoMime) {
    // The desktop's association, as xdg-mime keeps it.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess p;
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), tipoMime});
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace plataforma
