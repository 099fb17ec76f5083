// The background picture under the sheet: choosing it, loading and reloading
// it, drawing it inside its margins, and the margins dialog.
#include "app/Controles.h"
#include "app/Main.h"
#include "app/Mnemonicos.h"
#include "app/Puntero.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "print/Detener.h"
#include "print/Margenes.h"
#include "render/CargaImagen.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <optional>

namespace {

// The file name of a path written on this system or on Windows.
QString NombreDeArchivo(const QString& ruta) {
    const qsizetype barra =
        std::max(ruta.lastIndexOf(QLatin1Char('/')), ruta.lastIndexOf(QLatin1Char('\\')));
    return ruta.mid(barra + 1);
}

// A file `nombre` in `carpeta`. File names on Windows ignore case, so a
// project copied from there may name form.PNG for form.png: when the exact name
// is not there, the first file whose name differs only in case is taken.
QString BuscaEnCarpeta(const QString& carpeta, const QString& nombre) {
    if (nombre.isEmpty())
        return QString();
    const QDir dir(carpeta);
    const QString exacto = dir.filePath(nombre);
    if (QFileInfo(exacto).isFile())
        return exacto;
    const QStringList archivos = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& archivo : archivos)
        if (archivo.compare(nombre, Qt::CaseInsensitive) == 0)
            return dir.filePath(archivo);
    return QString();
}

// A path shortened for a message: at most 259 characters, then its middle
// left out until it fits 230 pixels of the message form's text.
QString AcortaRuta(const QString& ruta) {
    QFont fuente = QApplication::font();
    fuente.setPixelSize(13);
    return QFontMetrics(fuente).elidedText(ruta.left(259), Qt::ElideMiddle, 230);
}

void ColorTexto(QLabel* etiqueta, std::optional<QColor> color) {
    QPalette paleta = etiqueta->palette();
    paleta.setColor(QPalette::WindowText,
                    color ? *color : QApplication::palette(etiqueta).color(QPalette::WindowText));
    etiqueta->setPalette(paleta);
}

// The picture's file name in the picture tab; a name longer than 36
// characters shows whole as the hint.
void MuestraNombreFondo(QLabel* lblFile, const QString& ruta) {
    const QString nombre = QFileInfo(ruta).fileName();
    lblFile->setText(nombre);
    PonHint(lblFile, nombre.size() > 36 ? nombre : QString());
    ColorTexto(lblFile, std::nullopt);
}

// What the window shows of its background picture, kept while a new picture
// is tried, and put back when it cannot be loaded.
class EstadoFondo {
public:
    explicit EstadoFondo(const TFFolimatic& v)
        : bmp(v.bmpFondo ? std::optional<QImage>(*v.bmpFondo) : std::nullopt), ruta(v.rutaFondo),
          nombre(v.LblFile->text()), hint(v.LblFile->toolTip()), paletaNombre(v.LblFile->palette()),
          tamano(v.Label17->text()), vista(v.Image1->pixmap()), geometria(v.Image1->geometry()),
          visible(v.Image1->isVisibleTo(v.Panel2)),
          cargado(v.fondoCargado), margenes{v.borde_left, v.borde_top, v.borde_right,
                                            v.borde_bottom},
          ajuste(v.ajuste_predeterminado), guardar(v.Guardar1->isEnabled()),
          guardarComo(v.Guardarcomo1->isEnabled()) {}

    void Restaura(TFFolimatic& v) const {
        v.bmpFondo = bmp ? std::make_unique<QImage>(*bmp) : nullptr;
        v.rutaFondo = ruta;
        v.LblFile->setText(nombre);
        PonHint(v.LblFile, hint);
        v.LblFile->setPalette(paletaNombre);
        v.Label17->setText(tamano);
        v.Image1->setPixmap(vista);
        v.Image1->setGeometry(geometria);
        v.Image1->setVisible(visible);
        v.fondoCargado = cargado;
        v.borde_left = margenes[0];
        v.borde_top = margenes[1];
        v.borde_right = margenes[2];
        v.borde_bottom = margenes[3];
        v.ajuste_predeterminado = ajuste;
        v.Guardar1->setEnabled(guardar);
        v.Guardarcomo1->setEnabled(guardarComo);
    }

private:
    std::optional<QImage> bmp;
    QString ruta, nombre, hint;
    QPalette paletaNombre;
    QString tamano;
    QPixmap vista;
    QRect geometria;
    bool visible;
    std::uint8_t cargado;
    std::int32_t margenes[4];
    std::int32_t ajuste;
    bool guardar, guardarComo;
};

} // namespace

void TFFolimatic::CargaImagenFondo(const QString& ruta, QImage* bitmap) {
    const QString tituloError = QStringLiteral("Error al intentar cargar la imagen");
    const QString prefijo = TextoIdioma(101) + QStringLiteral("\n\n");
    QString texto, titulo;
    bool simple = false;
    try {
        ResultadoCarga r;
        if (bitmap)
            r = CargaImagen(ruta, *bitmap, kCalidadImpresion);
        if (r.ok && bitmap && !bitmap->isNull()) {
            DibujaImagenFondo(bitmap, Image1);
            rutaFondo = ruta;
            return;
        }
        texto = prefijo + r.mensaje;
        titulo = tituloError;
    } catch (const EOutOfResources& e) {
        texto = prefijo + e.Message;
        titulo = tituloError;
    } catch (const Exception& e) {
        texto = prefijo + e.Message;
        titulo = QStringLiteral("Exception");
    } catch (const std::exception& e) {
        texto = prefijo + QString::fromLocal8Bit(e.what());
        titulo = tituloError;
    } catch (...) {
        simple = true;
    }

    // The sheet is left without a background picture.
    PProgress->hide();
    rutaFondo.clear();
    Image1->clear();
    fondoCargado = 0;
    if (bitmap)
        *bitmap = QImage();
    // The message is read with the usual pointer, whatever busy state is on.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    try {
        if (simple)
            plataforma::dialogos().MensajeSimple(TextoIdioma(101));
        else
            plataforma::dialogos().CajaMensaje(this, texto, titulo, plataforma::Botones::OK,
                                               plataforma::Icono::Error);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
}

void TFFolimatic::AbreImagenFondo() {
    const QString ruta = plataforma::dialogos().AbrirArchivo(this, OpenPictureDialog1);
    if (ruta.isEmpty())
        return;
    FijaDetener(0);
    CursorOcupado ocupado;
    const EstadoFondo previo(*this);

    LeePapelImpresora();
    Image1->move(0, 0);
    rutaFondo = ruta;
    MuestraNombreFondo(LblFile, rutaFondo);
    Image1->clear();
    ScrollBox1->verticalScrollBar()->setValue(0);
    borde_left = borde_top = borde_right = borde_bottom = 0;
    ajuste_predeterminado = fondo::AnchoPagina;

    bmpFondo = std::make_unique<QImage>();
    CargaImagenFondo(rutaFondo, bmpFondo.get());
    if (rutaFondo.isEmpty()) {
        // The file could not be loaded (the message is shown): the picture
        // and the margins that were there stay.
        previo.Restaura(*this);
        return;
    }
    Image1->show();
    Image1->update();
    fondoCargado = 1;
    Guardar1->setEnabled(true);
    Guardarcomo1->setEnabled(true);
}

void TFFolimatic::ColocaImagenSoltada(const QString& ruta) {
    // The background of a sheet being printed stays.
    if (ImpresionEnCurso())
        return;
    const EstadoFondo previo(*this);
    bmpFondo = std::make_unique<QImage>();
    CargaImagenFondo(ruta, bmpFondo.get());
    if (rutaFondo.isEmpty()) {
        previo.Restaura(*this);
        return;
    }
    MuestraNombreFondo(LblFile, rutaFondo);
}

void TFFolimatic::RecargaImagenFondo() {
    bmpFondo = std::make_unique<QImage>();
    if (rutaFondo.isEmpty())
        return;

    QString ruta;
    if (QFileInfo(rutaFondo).isFile()) {
        ruta = rutaFondo;
    } else {
        // The picture moved with the project: look beside the project file.
        // An untitled project has no folder to look in.
        const qsizetype barra = rutaProyecto.lastIndexOf(QLatin1Char('/'));
        if (barra >= 0)
            ruta = BuscaEnCarpeta(rutaProyecto.left(barra + 1), NombreDeArchivo(rutaFondo));
    }
    if (!ruta.isEmpty()) {
        CargaImagenFondo(ruta, bmpFondo.get());
        if (!rutaFondo.isEmpty()) {
            Image1->show();
            fondoCargado = 1;
            MuestraNombreFondo(LblFile, rutaFondo);
        }
        return;
    }

    MuestraMensaje(this, TextoIdioma(100) + QStringLiteral("\n") + AcortaRuta(rutaFondo),
                   TextoIdioma(40));
    // The project goes on without its picture; the missing path shows in red.
    Image1->clear();
    Image1->update();
    fondoCargado = 0;
    LblFile->setText(rutaFondo);
    ColorTexto(LblFile, QColor(Qt::red));
    PonHint(LblFile, rutaFondo);
    rutaFondo.clear();
}

void TFFolimatic::DibujaImagenFondo(QImage* imagen, QLabel* vista) {
    vista->clear();
    if (!imagen || imagen->isNull()) {
        Label17->setText(QStringLiteral("[px]"));
        return;
    }
    const QSize hoja(MmAPxX(papermmx), MmAPxY(papermmy));
    vista->resize(hoja);
    vista->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label17->setText(QStringLiteral("%1 × %2 px").arg(imagen->width()).arg(imagen->height()));

    // The picture is scaled once here; repainting the sheet only copies it.
    const fondo::Colocacion colocacion = fondo::ColocaEnHoja(
        imagen->size(), fondo::Margenes{borde_left, borde_top, borde_right, borde_bottom}, papermmx,
        papermmy, fondo::EscalaDe(*this));
    const QImage lienzo = fondo::PintaHoja(hoja, *imagen, colocacion, vista->devicePixelRatioF());
    if (!lienzo.isNull())
        vista->setPixmap(QPixmap::fromImage(lienzo));

    vista->show();
    fondoCargado = 1;
    ScrollBox1->verticalScrollBar()->setValue(0);
    Guardar1->setEnabled(true);
    Guardarcomo1->setEnabled(true);
}

int TFFolimatic::AjustaImagen() {
    if (!bmpFondo || bmpFondo->width() == 0 || bmpFondo->height() == 0)
        return TFMargenes::mrCancel;
    std::int32_t margenes[4] = {borde_left, borde_top, borde_right, borde_bottom};
    std::int32_t ajuste = ajuste_predeterminado;
    TFMargenes forma(this, bmpFondo.get(), margenes, &ajuste);
    int resultado = plataforma::dialogos().EjecutaModal(forma);
    if (resultado != TFMargenes::mrOk)
        resultado = TFMargenes::mrCancel;
    else {
        borde_left = margenes[0];
        borde_top = margenes[1];
        borde_right = margenes[2];
        borde_bottom = margenes[3];
        ajuste_predeterminado = ajuste;
    }
    return resultado;
}

// ---------------------------------------------------------------------------
// The picture tab's buttons

void TFFolimatic::Eliminar_imagenExecute() {
    if (ImpresionEnCurso())
        return;
    if (!fondoCargado)
        return;
    IncluirImagen->setChecked(false);
    Image1->clear();
    rutaFondo.clear();
    PonTextoEtiqueta(LblFile, TextoIdioma(0));
    Label17->setText(QStringLiteral("[px]"));
    bmpFondo = std::make_unique<QImage>();
    // Nothing is placed on the sheet any more.
    fondoCargado = 0;
    MarcaModificado();
}

void TFFolimatic::BtnAbrirImagenClick() {
    if (ImpresionEnCurso())
        return;
    AbreImagenFondo();
}

void TFFolimatic::SpeedButton4Click() {
    if (ImpresionEnCurso())
        return;
    const auto muestra = [this](const QString& texto) {
        plataforma::dialogos().CajaMensaje(this, texto, plataforma::TituloAplicacion(),
                                           plataforma::Botones::OK, plataforma::Icono::Ninguno);
    };
    try {
        if (AjustaImagen() == 1)
            DibujaImagenFondo(bmpFondo.get(), Image1);
    } catch (const Exception& e) {
        muestra(QStringLiteral("Error:\n") + e.Message);
    } catch (const std::exception& e) {
        muestra(QStringLiteral("Error:\n") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        muestra(TextoIdioma(93));
    }
}
