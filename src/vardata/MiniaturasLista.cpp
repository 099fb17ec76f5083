// The list editor's picture items: the problems of their paths and the
// thumbnail of the current item.
#include "vardata/CargaLista.h"

#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "render/CargaImagen.h"
#include "render/QR.h"
#include "texts/Textos.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <array>

namespace {

// The width of the QR code of the thumbnail: that of a new variable-QR label.
int AnchoEtiquetaQR() {
    // When FFolimatic is null, a fixed 200 pixels is used instead of converting 30 mm through it.
    return FFolimatic ? FFolimatic->MmAPxX(30) : 200;
}

} // namespace

// ---------------------------------------------------------------------------
// Picture paths and thumbnails

bool EsExtensionImagen(const QString& extension) {
    // The list holds lower-case extensions with their leading dot, so the argument is lowered
    // first; "PNG" without a dot never matches, while ".PNG" does.
    static const std::array<QString, 9> tipos = {
        QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
        QStringLiteral(".bmp"), QStringLiteral(".tif"), QStringLiteral(".tiff"),
        QStringLiteral(".wmf"), QStringLiteral(".emf"), QStringLiteral(".gif")};
    const QString minusculas = extension.toLower();
    return std::find(tipos.begin(), tipos.end(), minusculas) != tipos.end();
}

// Only the file name is searched, so dots in folder names are ignored. "C:/a.b/foto.Tar.PNG" gives
// ".PNG"; a name with no dot gives an empty string, which EsExtensionImagen rejects.
QString ExtensionDe(const QString& ruta) {
    const QString nombre = QFileInfo(ruta).fileName();
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    return punto < 0 ? QString() : nombre.mid(punto);
}

// Shrinks `fuente` to fit inside `caja`, keeping its proportions, and centres it; a source that
// already fits keeps its size and is only centred. For example, 400x200 in 100x100: the width
// overflows by 300 and the height by 100, so the width is set to 100 and the height to 100/2 = 50,
// giving QRect(0, 25, 100, 50). The height must not be 0; DibujaMiniatura does not call it then.
QRect RectanguloMiniatura(QSize fuente, QSize caja) {
    int w = fuente.width(), h = fuente.height();
    const int W = caja.width(), H = caja.height();
    if (w > W || h > H) {
        const double razon = double(w) / double(h);
        const auto ajustaAncho = [&] {
            w = W;
            h = int(W / razon);
        };
        const auto ajustaAlto = [&] {
            h = H;
            w = int(H * razon);
        };
        // The side that overflows by more pixels first (ties: the height).
        if (w - W > h - H) {
            ajustaAncho();
            // Truncating to int can leave the other side still over its limit, so that side is
            // checked and fitted too.
            if (h > H)
                ajustaAlto();
        } else {
            ajustaAlto();
            if (w > W)
                ajustaAncho();
        }
    }
    return QRect((W - w) / 2, (H - h) / 2, w, h);
}

// A null or empty source clears the label. Otherwise the picture is painted on a white canvas of
// the label's size, so the margins around the fitted rectangle stay white.
void DibujaMiniatura(const QImage* fuente, QLabel* imagen) {
    if (!fuente || fuente->width() == 0 || fuente->height() == 0) {
        imagen->clear();
        return;
    }
    const QSize caja = imagen->size();
    QImage lienzo(caja, QImage::Format_RGB32);
    lienzo.fill(Qt::white);
    {
        // The painter sits in its own block so that it ends before the canvas is turned into a
        // pixmap.
        QPainter p(&lienzo);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(RectanguloMiniatura(fuente->size(), caja), *fuente);
    }
    imagen->setPixmap(QPixmap::fromImage(lienzo));
}

// ---------------------------------------------------------------------------
// Problems of picture paths

TFDatoVariable::FirmaArchivo TFDatoVariable::Firma(const QString& ruta) {
    // A missing file gives the default signature. Otherwise the size and modification time are
    // used, so that a rewrite of the file compares unequal.
    const QFileInfo info(ruta);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified()};
}

// All three records are dropped, so the next TieneProblema judges the path from scratch.
void TFDatoVariable::OlvidaProblema(const QString& ruta) {
    conProblema.erase(ruta);
    problemas.erase(ruta);
    fallosCarga.erase(ruta);
}

// Results are remembered per path in conProblema and problemas. An empty path is never a problem.
// A path that is not a regular file, for example a folder, counts as missing.
bool TFDatoVariable::TieneProblema(const QString& ruta) {
    if (ruta.isEmpty())
        return false;
    const bool existe = QFileInfo(ruta).isFile();
    const bool tipoValido = EsExtensionImagen(ExtensionDe(ruta));
    // A path already marked is checked again. It is still a problem while it is missing, has an
    // unsupported type, or still has the same signature as when its load failed; otherwise it is
    // forgotten and counts as fine.
    if (conProblema.count(ruta)) {
        if (!existe || !tipoValido)
            return true;
        // A picture that failed to load stays a problem until its file changes.
        const auto fallo = fallosCarga.find(ruta);
        if (fallo != fallosCarga.end() && fallo->second == Firma(ruta))
            return true;
        OlvidaProblema(ruta);
        return false;
    }
    // A new missing path is recorded with the same text MuestraMiniatura shows for a missing file,
    // without the path in front.
    if (!existe) {
        conProblema.insert(ruta);
        problemas[ruta] = TextoIdioma(100);
        return true;
    }
    if (tipoValido)
        return false;
    conProblema.insert(ruta);
    problemas[ruta] = QStringLiteral("Unsupported image file format.");
    return true;
}

// Applies only to picture lists. It stops at the first row with a problem, so rows below it are
// not checked or recorded yet.
bool TFDatoVariable::HayProblemas() {
    if (!EsImagenes())
        return false;
    for (int r = 0; r < modelo->Filas(); ++r)
        if (TieneProblema(modelo->Item(r)))
            return true;
    return false;
}

void TFDatoVariable::ReevaluaProblemas() {
    LabelProblemas->setVisible(HayProblemas());
}

// Unlike ReevaluaProblemas, it also empties the error text when nothing is wrong.
void TFDatoVariable::MuestraProblemas() {
    if (HayProblemas()) {
        LabelProblemas->show();
    } else {
        LabelProblemas->hide();
        EditError->clear();
    }
}

// ---------------------------------------------------------------------------
// The thumbnail

void TFDatoVariable::LimpiaMiniatura() {
    ImgThumbnail->clear();
    itemMiniatura.clear();
}

// Does nothing when the form has no thumbnail. An empty current cell clears both the picture and
// the error text.
void TFDatoVariable::ActualizaMiniatura() {
    if (!TieneMiniatura())
        return;
    const QString item = Celda(FilaActual());
    if (item.isEmpty()) {
        LimpiaMiniatura();
        EditError->clear();
        return;
    }
    MuestraMiniatura(item);
}

// Shows the broken picture and marks the path. Only for picture lists with an existing file is the
// signature kept, so TieneProblema keeps reporting the path until the file changes; QR failures
// are not kept this way.
void TFDatoVariable::RegistraFallo(const QString& ruta, const QString& mensaje) {
    EditError->setText(mensaje);
    problemas[ruta] = mensaje;
    MuestraImagenRotaMiniatura();
    conProblema.insert(ruta);
    if (EsImagenes() && QFileInfo(ruta).isFile())
        fallosCarga[ruta] = Firma(ruta);
    LabelProblemas->show();
}

// The checks run in this order: empty item, known problem, then a readable picture to load, then
// an unloadable path. Picture lists load files; kind 5 draws a QR code from the item's text, and
// any other kind leaves the thumbnail as it is.
void TFDatoVariable::MuestraMiniatura(const QString& item) {
    if (item.isEmpty()) {
        LimpiaMiniatura();
        return;
    }
    if (EsImagenes()) {
        // A path already marked shows the broken picture and its saved message without touching
        // the file again.
        if (conProblema.count(item)) {
            MuestraImagenRotaMiniatura();
            LabelProblemas->show();
            const auto p = problemas.find(item);
            EditError->setText(p != problemas.end() ? p->second : QString());
            return;
        }
        const bool existe = QFileInfo(item).isFile();
        if (existe && EsExtensionImagen(ExtensionDe(item))) {
            const FirmaArchivo firma = Firma(item);
            // The same path with the same signature is already drawn, so it is not loaded again.
            // itemMiniatura is cleared whenever something else is drawn, which stops a stale
            // match.
            if (item == itemMiniatura && firma == firmaMiniatura) {
                EditError->clear(); // already in the thumbnail
                return;
            }
            // A new image replaces the last one before loading. itemMiniatura and firmaMiniatura
            // are updated only after a successful draw.
            bmpMiniatura = std::make_unique<QImage>();
            ResultadoCarga r;
            try {
                r = CargaImagen(item, *bmpMiniatura, kCalidadPantalla);
            } catch (const ImageFormatException& e) {
                RegistraFallo(item, QString::fromLatin1(e.what()));
                return;
            } catch (const Exception& e) {
                RegistraFallo(item, e.Message);
                return;
            }
            if (!r.ok) {
                RegistraFallo(item, r.mensaje);
                return;
            }
            DibujaMiniatura(bmpMiniatura.get(), ImgThumbnail);
            EditError->clear();
            itemMiniatura = item;
            firmaMiniatura = firma;
            return;
        }
        // The path is prefixed to the language text chosen by whether the file exists.
        const QString mensaje = item + QStringLiteral(" - ") + TextoIdioma(existe ? 27 : 100);
        EditError->setText(mensaje);
        problemas[item] = mensaje;
        MuestraImagenRotaMiniatura();
        conProblema.insert(item);
        LabelProblemas->show();
        return;
    }
    if (tipo == 5) {
        bmpMiniatura = std::make_unique<QImage>();
        try {
            // A QR code is generated at the QR label's width. itemMiniatura is cleared, so the
            // file cache can never match a QR thumbnail.
            if (GeneraQR(item, *bmpMiniatura, AnchoEtiquetaQR())) {
                DibujaMiniatura(bmpMiniatura.get(), ImgThumbnail);
                itemMiniatura.clear();
            }
        } catch (const ImageFormatException& e) {
            RegistraFallo(item, QString::fromLatin1(e.what()));
        } catch (const Exception& e) {
            RegistraFallo(item, e.Message);
        }
    }
}

// The resource bitmap is passed through ConFondoTransparente and then drawn like any thumbnail.
// itemMiniatura is cleared, so the next picture is loaded again.
void TFDatoVariable::MuestraImagenRotaMiniatura() {
    const QImage rota(QStringLiteral(":/BrokenImage.bmp"));
    const QImage transparente = ConFondoTransparente(rota);
    DibujaMiniatura(&transparente, ImgThumbnail);
    itemMiniatura.clear();
}

// Only for picture lists whose current item is an existing file. It opens that file with the
// desktop's handler through its absolute path as a local-file URL.
void TFDatoVariable::ImgThumbnailDblClick() {
    if (!EsImagenes())
        return;
    const QString item = Celda(FilaActual());
    if (item.isEmpty() || !QFileInfo(item).isFile())
        return;
    plataforma::dialogos().AbreConEscritorio(
        QUrl::fromLocalFile(QFileInfo(item).absoluteFilePath()));
}
