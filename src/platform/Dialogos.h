#pragma once
// Every message box, question, file dialog and modal form of the program goes
// through this one interface, so that tests can answer them without a screen.
// The real implementation (`DialogosQt`) shows Qt's dialogs.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class QDialog;
class QFileDialog;
class QWidget;

namespace plataforma {

// Results as the message boxes of the system give them.
enum Respuesta : int { idOK = 1, idCancel = 2, idYes = 6, idNo = 7 };

enum class Botones { OK, OKCancel, YesNo, YesNoCancel };
enum class Icono { Ninguno, Informacion, Aviso, Error, Pregunta };

// A file dialog: the filter is written as "description|patterns|description|patterns".
struct OpcionesArchivo {
    QString titulo;
    QString filtro;
    QString extensionPredeterminada; // without the point, e.g. "fmc"
    QString nombreInicial;           // offered file name
    QString carpetaInicial;
};

// What the font dialog gives back: the font and the colour of its text.
struct FuenteElegida {
    QFont fuente;
    QColor color;
};

class Dialogos {
public:
    virtual ~Dialogos() = default;

    // A message box: returns one of `Respuesta`.
    virtual int CajaMensaje(QWidget* padre, const QString& texto, const QString& titulo,
                            Botones botones, Icono icono) = 0;
    // The plain message dialog: the text under the application's title, OK only.
    virtual void MensajeSimple(const QString& texto) = 0;
    // Runs one of the program's own modal forms; returns its modal result.
    virtual int EjecutaModal(QDialog& forma) = 0;

    // File dialogs; an empty result means the user cancelled.
    virtual QString AbrirArchivo(QWidget* padre, const OpcionesArchivo& opciones) = 0;
    virtual QString GuardarArchivo(QWidget* padre, const OpcionesArchivo& opciones) = 0;
    virtual QString Carpeta(QWidget* padre, const QString& titulo, const QString& inicial) = 0;
    // A folder dialog in which several folders may be chosen, in the order the
    // dialog gives them; empty when cancelled. By default the one folder of `Carpeta`.
    virtual QStringList Carpetas(QWidget* padre, const QString& titulo, const QString& inicial);
    // The font dialog, with the text colour among its effects; nullopt when cancelled.
    virtual std::optional<FuenteElegida> Fuente(QWidget* padre, const QFont& inicial,
                                                const QColor& colorInicial) = 0;
    // The colour dialog; nullopt when cancelled.
    virtual std::optional<QColor> Color(QWidget* padre, const QColor& inicial) = 0;

    // Opens a file or address with the desktop's program for it.
    virtual bool AbreConEscritorio(const QUrl& direccion) = 0;
    // The desktop's default program for a MIME type ("application/pdf"), or "".
    virtual QString AplicacionPredeterminada(const QString& tipoMime) = 0;
};

// The dialogs in use. Tests install their own with `InstalaDialogos`.
Dialogos& dialogos();
// Installs a new implementation and returns the previous one.
std::unique_ptr<Dialogos> InstalaDialogos(std::unique_ptr<Dialogos> nuevos);

// The real dialogs of the desktop.
class DialogosQt : public Dialogos {
public:
    int CajaMensaje(QWidget* padre, const QString& texto, const QString& titulo, Botones botones,
                    Icono icono) override;
    void MensajeSimple(const QString& texto) override;
    int EjecutaModal(QDialog& forma) override;
    QString AbrirArchivo(QWidget* padre, const OpcionesArchivo& opciones) override;
    QString GuardarArchivo(QWidget* padre, const OpcionesArchivo& opciones) override;
    QString Carpeta(QWidget* padre, const QString& titulo, const QString& inicial) override;
    QStringList Carpetas(QWidget* padre, const QString& titulo, const QString& inicial) override;
    std::optional<FuenteElegida> Fuente(QWidget* padre, const QFont& inicial,
                                        const QColor& colorInicial) override;
    std::optional<QColor> Color(QWidget* padre, const QColor& inicial) override;
    bool AbreConEscritorio(const QUrl& direccion) override;
    QString AplicacionPredeterminada(const QString& tipoMime) override;
};

// The application's title: the caption of plain messages and error reports.
void FijaTituloAplicacion(const QString& titulo);
QString TituloAplicacion();

// Turns a Windows filter ("description|*.a;*.b|...") into Qt's form
// ("description (*.a *.b);;..."). Each pattern shows once, in lower case; a
// description that already shows its patterns in brackets keeps them without
// a second copy; "*.*" is every file. The dialogs match the patterns without
// regard to case, as Windows does.
QString FiltroQt(const QString& filtroWindows);

// The font dialog's start: the installed face that `fuente` resolves to (an
// alias such as "Arial" shows as the face the system draws it with, a family
// that is not installed as its stand-in), with that face's own style name for
// the font's weight and slant, so that the dialog selects it in any interface
// language; size, underline and strike-out as in `fuente`.
QFont FuenteParaDialogo(const QFont& fuente);

// The font the dialog gives back for a label whose font was `inicial`, when
// the dialog opened on `mostrada` and closed on `elegida`: `inicial` with only
// what the user changed. A family the user did not change keeps its stored
// name; bold and italic follow the chosen style only when the user changed
// the family or the style; the size changes only when the user changed it.
QFont FuenteDevuelta(const QFont& inicial, const QFont& mostrada, const QFont& elegida);

// Sets up Qt's own file dialog (not the desktop's, so that it speaks the
// interface language) with a title, filter, folder, suggested file and default
// extension; its patterns match upper- and lower-case names alike.
void PreparaDialogoArchivo(QFileDialog& dialogo, const OpcionesArchivo& opciones);

} // namespace plataforma
