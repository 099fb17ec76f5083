// Writing the project file.
#include "app/Main.h"
#include "model/ArchivoProyecto.h"
#include "model/Archivos.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Sistema.h"
#include "texts/Textos.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

namespace {

// The text a label is saved with: the one of its first value or item. During
// a print run the number, barcode and variable-text labels carry the sheet
// being printed; the project keeps their first values all the same. A text
// that cannot be made keeps the one the label has.
QString TextoGuardado(MyLabel* e, bool imprimiendo) {
    const QString actual = e->Texto;
    if (!imprimiendo)
        return actual;
    QString primero = actual;
    try {
        if (e->Tipo == etNumero || e->Tipo == etCode39 || e->Tipo == etCode128)
            primero = e->GeneraTexto(e->Desde);
        else if (e->Tipo == etTextoVariable)
            primero = e->GeneraTextoVariable(e->vData.empty() ? TextoIdioma(80) : e->vData.front());
    } catch (...) {
    }
    e->Texto = actual;
    return primero;
}

} // namespace

archivo::DescripcionProyecto TFFolimatic::DescribeProyecto() const {
    archivo::DescripcionProyecto p;
    archivo::CabeceraArchivo& c = p.cabecera;
    const VersionArchivo version(plataforma::RutaPrograma());
    c.version = 100 * version.major + version.minor;
    c.impresoras = {LabelImpresora->text()};
    c.dmOrientation = dmOrientation;
    c.dmPaperSize = dmPaperSize;
    c.paperSize = LabelPapel->text();
    c.printableArea = LabelImprimible->text();
    c.papermmx = papermmx;
    c.papermmy = papermmy;
    c.nPliegos = n_pliegos;
    c.rutaFondo = rutaFondo;
    c.imprimirImagen = IncluirImagen->isChecked();
    c.imgLeft = Image1->x();
    c.imgTop = Image1->y();
    c.imgWidth = Image1->width();
    c.imgHeight = Image1->height();
    c.bordeLeft = borde_left;
    c.bordeTop = borde_top;
    c.bordeRight = borde_right;
    c.bordeBottom = borde_bottom;
    c.ajuste = ajuste_predeterminado;

    p.etiquetas.reserve(label_vector.size());
    for (MyLabel* e : label_vector) {
        archivo::EtiquetaArchivo d;
        d.tipo = e->Tipo;
        d.texto = TextoGuardado(e, trabajoImpresion != nullptr);
        d.x = archivo::Posicion{archivo::DecimasDeMm(PxAMmX(e->x())), true};
        d.y = archivo::Posicion{archivo::DecimasDeMm(PxAMmY(e->y())), true};
        d.ancho = e->width();
        d.alto = e->height();
        d.imagenEnBlanco = e->imagenEnBlanco;
        d.desde = e->Desde;
        d.hasta = e->Hasta;
        d.incremento = e->Incremento;
        d.digitos = e->Digitos;
        d.completarCon = e->CompletarCon;
        d.textoPrevio = e->TextoPrevio;
        d.textoSig = e->TextoSig;
        // The canvas font: the one the label's text is drawn with.
        const QFont& f = e->CanvasFont;
        d.fuenteNombre = f.family();
        d.fuenteTamano = f.pointSize() > 0 ? f.pointSize() : -f.pixelSize();
        d.fuenteEstilo = archivo::EstiloFuente{f.bold(), f.italic(), f.underline(), f.strikeOut()};
        const QColor color = e->CanvasFontColor;
        d.fuenteColor = std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) |
                        (std::uint32_t(color.blue()) << 16);
        d.inclinacion = e->Inclinacion;
        d.alineacion = e->Alignment;
        d.numeracion = e->Numeracion;
        d.items = QStringList(e->vData.begin(), e->vData.end());
        p.etiquetas.push_back(std::move(d));
    }
    return p;
}

int TFFolimatic::GuardaProyecto() {
    // A project without a file gets a name first.
    if (rutaProyecto.isEmpty() || rutaProyecto == rutaSinNombre)
        return GuardarComo();
    // Written whole to a temporary file that replaces the old one only when
    // complete and on the disk: a failed save raises EInOutError and leaves
    // the old file and the modified state as they were.
    archivo::GuardaArchivo(rutaProyecto, archivo::EscribeDescripcion(DescribeProyecto()));
    Guardar1->setEnabled(false);
    return plataforma::idYes;
}
