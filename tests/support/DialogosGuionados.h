#pragma once
// Dialogs answered by a script, for tests: every message box, plain message,
// modal form, file dialog and desktop request is recorded, and answered by the
// next scripted answer of its kind (or a default when the script has none).
#include "platform/Dialogos.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct DialogoMostrado {
    enum Tipo { Caja, Simple, Modal, Abrir, Guardar, Carpeta, Fuente, Color, Escritorio } tipo;
    QString texto;  // message text; file dialog title; the opened address
    QString titulo; // caption; file dialog filter
    plataforma::Botones botones = plataforma::Botones::OK;
    plataforma::Icono icono = plataforma::Icono::Ninguno;
    QString clase; // class name of a modal form
};

class DialogosGuionados : public plataforma::Dialogos {
public:
    // Answers, taken in order. A message box with no answer left gets
    // `respuestaPredeterminada`; a modal form with none is rejected.
    std::deque<int> respuestasCaja;
    std::deque<std::function<int(QDialog&)>> respuestasModal;
    std::deque<QString> archivosAbrir;   // "" = cancelled
    std::deque<QString> archivosGuardar; // "" = cancelled
    std::deque<QString> carpetas;
    // Font dialogs: each answer gets the dialog's font and colour; it may
    // return nullopt (Cancel) or throw. A font dialog with no answer left is cancelled.
    std::deque<std::function<std::optional<plataforma::FuenteElegida>(const QFont&, const QColor&)>>
        respuestasFuente;
    std::deque<std::optional<QColor>> respuestasColor; // nullopt = cancelled
    int respuestaPredeterminada = plataforma::idCancel;
    bool escritorioResponde = true; // result of AbreConEscritorio
    QString aplicacionPdf = QStringLiteral("org.gnome.Evince.desktop");

    std::vector<DialogoMostrado> mostrados;
    std::vector<plataforma::OpcionesArchivo> opcionesArchivo;
    // What each font dialog and each colour dialog opened with, in order.
    std::vector<plataforma::FuenteElegida> fuentesIniciales;
    std::vector<QColor> coloresIniciales;

    int CajaMensaje(QWidget*, const QString& texto, const QString& titulo,
                    plataforma::Botones botones, plataforma::Icono icono) override;
    void MensajeSimple(const QString& texto) override;
    int EjecutaModal(QDialog& forma) override;
    QString AbrirArchivo(QWidget*, const plataforma::OpcionesArchivo& o) override;
    QString GuardarArchivo(QWidget*, const plataforma::OpcionesArchivo& o) override;
    QString Carpeta(QWidget*, const QString& titulo, const QString& inicial) override;
    std::optional<plataforma::FuenteElegida> Fuente(QWidget*, const QFont& inicial,
                                                    const QColor& colorInicial) override;
    std::optional<QColor> Color(QWidget*, const QColor& inicial) override;
    bool AbreConEscritorio(const QUrl& direccion) override;
    QString AplicacionPredeterminada(const QString& tipoMime) override;

    // The dialogs shown of one kind.
    std::vector<DialogoMostrado> DeTipo(DialogoMostrado::Tipo tipo) const;
};

// Installs dialogs for as long as it lives and puts the previous ones back at
// its end, also when a test stops early. Made without arguments it installs a
// fresh `DialogosGuionados`.
class DialogosInstalados {
public:
    DialogosInstalados();
    explicit DialogosInstalados(std::unique_ptr<plataforma::Dialogos> propios);
    ~DialogosInstalados();
    DialogosInstalados(const DialogosInstalados&) = delete;
    DialogosInstalados& operator=(const DialogosInstalados&) = delete;

    // The scripted dialogs installed by the constructor without arguments.
    DialogosGuionados& guion() { return *guion_; }

private:
    DialogosGuionados* guion_ = nullptr;
    std::unique_ptr<plataforma::Dialogos> previos_;
};
