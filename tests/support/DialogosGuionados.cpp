/*
 * Implements scripted platform dialogs: each call appends a record of what was asked to mostrados,
 * then answers from its own queue of prepared replies. When a queue is empty, a fixed fallback is
 * returned: the default response, Rejected, an empty string or nullopt. DialogosInstalados puts a
 * DialogosGuionados in place of the platform dialogs and restores the previous ones on
 * destruction. Tests script the queues beforehand and read mostrados, or DeTipo for one kind,
 * afterwards.
 */
#include "support/DialogosGuionados.h"

#include <QMetaObject>

namespace {
// Each call consumes one scripted answer in order. When none is left, siNoHay is returned.
template <typename T> T Toma(std::deque<T>& cola, T siNoHay) {
    if (cola.empty())
        return siNoHay;
    T v = std::move(cola.front());
    cola.pop_front();
    return v;
}
} // namespace

int DialogosGuionados::CajaMensaje(QWidget*, const QString& texto, const QString& titulo,
                                   plataforma::Botones botones, plataforma::Icono icono) {
    // The record is made before answering, so unscripted calls are still visible to the test.
    mostrados.push_back({DialogoMostrado::Caja, texto, titulo, botones, icono, {}});
    return Toma(respuestasCaja, respuestaPredeterminada);
}

void DialogosGuionados::MensajeSimple(const QString& texto) {
    mostrados.push_back({DialogoMostrado::Simple,
                         texto,
                         {},
                         plataforma::Botones::OK,
                         plataforma::Icono::Ninguno,
                         {}});
}

// The recorded text is the window title and the last field is the dialog's class name. With no
// script, the answer is Rejected and the dialog's result is left untouched.
int DialogosGuionados::EjecutaModal(QDialog& forma) {
    mostrados.push_back({DialogoMostrado::Modal,
                         forma.windowTitle(),
                         {},
                         plataforma::Botones::OK,
                         plataforma::Icono::Ninguno,
                         QString::fromLatin1(forma.metaObject()->className())});
    if (respuestasModal.empty())
        return QDialog::Rejected;
    auto respuesta = std::move(respuestasModal.front());
    respuestasModal.pop_front();
    // The scripted function receives the dialog itself, so it can fill fields before choosing the
    // result.
    const int r = respuesta(forma);
    // The result is also stored on the dialog, so code that reads forma.result() sees the same
    // value.
    forma.setResult(r);
    return r;
}

QString DialogosGuionados::AbrirArchivo(QWidget*, const plataforma::OpcionesArchivo& o) {
    // The filter goes into the field that holds a message box's title. The full options are kept
    // as well, in opcionesArchivo.
    mostrados.push_back({DialogoMostrado::Abrir,
                         o.titulo,
                         o.filtro,
                         plataforma::Botones::OK,
                         plataforma::Icono::Ninguno,
                         {}});
    opcionesArchivo.push_back(o);
    return Toma(archivosAbrir, QString());
}

QString DialogosGuionados::GuardarArchivo(QWidget*, const plataforma::OpcionesArchivo& o) {
    mostrados.push_back({DialogoMostrado::Guardar,
                         o.titulo,
                         o.filtro,
                         plataforma::Botones::OK,
                         plataforma::Icono::Ninguno,
                         {}});
    opcionesArchivo.push_back(o);
    return Toma(archivosGuardar, QString());
}

QString DialogosGuionados::Carpeta(QWidget*, const QString& titulo, const QString&) {
    mostrados.push_back({DialogoMostrado::Carpeta,
                         titulo,
                         {},
                         plataforma::Botones::OK,
                         plataforma::Icono::Ninguno,
                         {}});
    return Toma(carpetas, QString());
}

std::optional<plataforma::FuenteElegida> DialogosGuionados::Fuente(QWidget*, const QFont& inicial,
                                                                   const QColor& colorInicial) {
    mostrados.push_back(
        {DialogoMostrado::Fuente, {}, {}, plataforma::Botones::OK, plataforma::Icono::Ninguno, {}});
    fuentesIniciales.push_back({inicial, colorInicial});
    // With no script, the font dialog answers nullopt. Otherwise the function receives the initial
    // font and colour.
    if (respuestasFuente.empty())
        return std::nullopt;
    auto respuesta = std::move(respuestasFuente.front());
    respuestasFuente.pop_front();
    return respuesta(inicial, colorInicial);
}

std::optional<QColor> DialogosGuionados::Color(QWidget*, const QColor& inicial) {
    mostrados.push_back(
        {DialogoMostrado::Color, {}, {}, plataforma::Botones::OK, plataforma::Icono::Ninguno, {}});
    coloresIniciales.push_back(inicial);
    return Toma(respuestasColor, std::optional<QColor>());
}

bool DialogosGuionados::AbreConEscritorio(const QUrl& direccion) {
    mostrados.push_back({DialogoMostrado::Escritorio,
                         direccion.toString(),
                         {},
                         plataforma::Botones::OK,
                         plataforma::Icono::Ninguno,
                         {}});
    return escritorioResponde;
}

QString DialogosGuionados::AplicacionPredeterminada(const QString&) {
    // The argument is ignored; every query gives the same configured value.
    return aplicacionPdf;
}

std::vector<DialogoMostrado> DialogosGuionados::DeTipo(DialogoMostrado::Tipo tipo) const {
    std::vector<DialogoMostrado> r;
    for (const auto& d : mostrados)
        if (d.tipo == tipo)
            r.push_back(d);
    return r;
}

DialogosInstalados::DialogosInstalados() {
    auto guion = std::make_unique<DialogosGuionados>();
    // The raw pointer is taken before ownership moves to the platform.
    guion_ = guion.get();
    // InstalaDialogos returns the implementation it replaces, which is kept here for the
    // destructor.
    previos_ = plataforma::InstalaDialogos(std::move(guion));
}

DialogosInstalados::DialogosInstalados(std::unique_ptr<plataforma::Dialogos> propios)
    : previos_(plataforma::InstalaDialogos(std::move(propios))) {}

DialogosInstalados::~DialogosInstalados() {
    // Putting the previous dialogs back also releases the scripted ones.
    plataforma::InstalaDialogos(std::move(previos_));
}
