#pragma once
// Dialogs for the benchmarks: every question is answered at once and every
// message only counted, so that a run never waits for a screen. A message
// during a measured run means the run failed.
#include "platform/Dialogos.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>
#include <QUrl>
#include <optional>

class DialogosMudos : public plataforma::Dialogos {
public:
    int CajaMensaje(QWidget*, const QString&, const QString&, plataforma::Botones,
                    plataforma::Icono) override {
        ++mensajes;
        return respuestaCaja;
    }
    void MensajeSimple(const QString&) override { ++mensajes; }
    int EjecutaModal(QDialog&) override { return resultadoModal; }
    QString AbrirArchivo(QWidget*, const plataforma::OpcionesArchivo&) override { return {}; }
    QString GuardarArchivo(QWidget*, const plataforma::OpcionesArchivo&) override { return {}; }
    QString Carpeta(QWidget*, const QString&, const QString&) override { return {}; }
    std::optional<plataforma::FuenteElegida> Fuente(QWidget*, const QFont&,
                                                    const QColor&) override {
        return std::nullopt;
    }
    std::optional<QColor> Color(QWidget*, const QColor&) override { return std::nullopt; }
    bool AbreConEscritorio(const QUrl&) override { return false; }
    QString AplicacionPredeterminada(const QString&) override { return {}; }

    int mensajes = 0;
    int respuestaCaja = plataforma::idOK;   // the answer of every message box
    int resultadoModal = QDialog::Rejected; // the modal result of every form
};
