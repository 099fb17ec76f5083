// Reading a project file into the main window.
#include "app/Controles.h"
#include "app/Main.h"
#include "model/ArchivoProyecto.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "platform/Impresora.h"
#include "print/ConfigurarPagina.h"
#include "print/ConsultasCups.h"
#include "print/UPapel.h"
#include "render/CargaImagen.h"
#include "render/QR.h"
#include "texts/Textos.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The file-name part of a path, Windows folders included.
QString NombreArchivo(const QString& ruta) {
    return ruta.mid(
        std::max(ruta.lastIndexOf(QLatin1Char('/')), ruta.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// A double truncated toward zero into 32 bits, out-of-range values to the nearest limit.
int Trunca(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double maximo = std::numeric_limits<int>::max();
    constexpr double minimo = std::numeric_limits<int>::min();
    return static_cast<int>(std::clamp(std::trunc(v), minimo, maximo));
}

static_assert(archivo::kMaximoMm == TFPapel::MaximoMm,
              "the reader keeps paper sizes within the largest sheet");

// The paper as the sheet shows it: a size the screen and the rulers can still hold.
double MmDeHoja(double mm) {
    if (std::isnan(mm))
        return 0;
    return std::clamp(mm, 0.0, double(TFPapel::MaximoMm));
}

void AplicaFuente(MyLabel& e, const archivo::EtiquetaArchivo& d) {
    QFont& f = e.CanvasFont;
    if (d.fuenteNombre)
        f.setFamily(*d.fuenteNombre);
    if (d.fuenteTamano) {
        // A negative size is a height in pixels, as Windows fonts have it.
        if (*d.fuenteTamano > 0)
            f.setPointSize(*d.fuenteTamano);
        else if (*d.fuenteTamano < 0 && *d.fuenteTamano > std::numeric_limits<int>::min())
            f.setPixelSize(-*d.fuenteTamano);
    }
    if (d.fuenteEstilo) {
        f.setBold(d.fuenteEstilo->negrita);
        f.setItalic(d.fuenteEstilo->cursiva);
        f.setUnderline(d.fuenteEstilo->subrayado);
        f.setStrikeOut(d.fuenteEstilo->tachado);
    }
    if (d.fuenteColor) {
        const std::uint32_t c = *d.fuenteColor;
        e.CanvasFontColor = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
}

// A label just read shows its first value or item; picture and QR labels are
// only collected, to be loaded together.
void DibujaEtiquetaLeida(MyLabel* e, std::vector<MyLabel*>& imagenes, std::vector<MyLabel*>& qrs) {
    switch (e->Tipo) {
    case etNumero:
        e->Texto = e->GeneraTexto(e->Desde);
        e->DibujaTextoRotado(e->Texto, e->CanvasFont, e->Inclinacion, false);
        e->QuitaResalte();
        break;
    case etCode39:
    case etCode128:
        e->Texto = e->GeneraTexto(e->Desde);
        e->GeneraCodigoBarras(e->Texto, e->Tipo);
        e->Picture = e->pBitmap ? *e->pBitmap : QImage();
        e->update();
        break;
    case etTextoVariable:
        e->Texto = e->GeneraTextoVariable(e->vData.empty() ? TextoIdioma(80) : e->vData.front());
        e->DibujaTextoRotado(e->Texto, e->CanvasFont, e->Inclinacion, false);
        e->QuitaResalte();
        break;
    case etImagenVariable:
        imagenes.push_back(e);
        break;
    case etQRVariable:
        qrs.push_back(e);
        break;
    default:
        break;
    }
}

} // namespace

void TFFolimatic::AbreProyecto(const QString& rutaPedida) {
    QString ruta = rutaPedida;
    if (ruta.isEmpty()) {
        ruta = plataforma::dialogos().AbrirArchivo(this, OpenDialog1);
        if (ruta.isEmpty())
            return;
    }
    if (!CierraProyecto())
        return;

    // The whole file is loaded first.
    QByteArray bytes;
    {
        QFile archivo(ruta);
        if (archivo.open(QIODevice::ReadOnly))
            bytes = archivo.readAll();
        if (archivo.error() != QFileDevice::NoError) {
            plataforma::dialogos().CajaMensaje(this,
                                               TextoIdioma(96) + ruta + QStringLiteral("\n(") +
                                                   archivo.errorString() + QStringLiteral(")"),
                                               TextoIdioma(88), plataforma::Botones::OK,
                                               plataforma::Icono::Error);
            return;
        }
    }

    auto falla = [this](const QString& texto) {
        plataforma::dialogos().MensajeSimple(TextoIdioma(98) + texto);
        // Nothing of a half-read file stays: the window is left with the new,
        // untitled, empty project, so that no save can overwrite the file with
        // part of it.
        Guardar1->setEnabled(false);
        CierraProyecto();
    };
    try {
        const archivo::LecturaProyecto lectura = archivo::LeeDescripcion(bytes);
        bytes = QByteArray();
        if (lectura.error) {
            falla(*lectura.error);
            return;
        }
        AplicaDescripcion(ruta, lectura.proyecto);
    } catch (const Exception& e) {
        falla(e.Message);
    } catch (const std::exception& e) {
        falla(QString::fromUtf8(e.what()));
    } catch (...) {
        falla(QString());
    }
}

void TFFolimatic::AplicaDescripcion(const QString& ruta, const archivo::DescripcionProyecto& p) {
    const archivo::CabeceraArchivo& c = p.cabecera;

    // Starting values.
    rutaFondo.clear();
    bmpFondo = std::make_unique<QImage>();
    rutaProyecto = ruta;
    setWindowTitle(TextoIdioma(88) + QStringLiteral(" - ") + NombreProyecto());
    PrinterName.clear();
    borde_left = borde_top = borde_right = borde_bottom = 0;
    ajuste_predeterminado = 1;

    // The header, in the order the reader takes its keys.
    const consultas::Vigia vigia;
    const bool impresoraEncontrada = EligeImpresoraDelProyecto(c.impresoras);
    if (c.dmOrientation)
        dmOrientation = *c.dmOrientation;
    if (c.dmPaperSize)
        dmPaperSize = *c.dmPaperSize;
    if (c.paperSize) {
        PaperSize = *c.paperSize;
        LabelPapel->setText(PaperSize);
        LabelPapel->setToolTip(PaperSize);
    }
    if (c.nPliegos) {
        n_pliegos = *c.nPliegos;
        // The edit's change handler takes the number of sheets from its text.
        Edit10->setText(QString::number(n_pliegos));
    }
    if (c.papermmx)
        papermmx = *c.papermmx;
    if (c.papermmy)
        papermmy = *c.papermmy;
    if (c.rutaFondo) {
        rutaFondo = *c.rutaFondo;
        LblFile->setText(NombreArchivo(rutaFondo));
    }
    if (c.imprimirImagen)
        IncluirImagen->setChecked(*c.imprimirImagen);
    Image1->setGeometry(c.imgLeft.value_or(Image1->x()), c.imgTop.value_or(Image1->y()),
                        c.imgWidth.value_or(Image1->width()),
                        c.imgHeight.value_or(Image1->height()));
    borde_left = c.bordeLeft.value_or(0);
    borde_top = c.bordeTop.value_or(0);
    borde_right = c.bordeRight.value_or(0);
    borde_bottom = c.bordeBottom.value_or(0);
    ajuste_predeterminado = c.ajuste.value_or(1);

    // The labels, hidden until the whole project is in place.
    for (const archivo::EtiquetaArchivo& d : p.etiquetas) {
        auto* e = new MyLabel(n_pliegos, Panel2, static_cast<TipoEtiqueta>(d.tipo), false);
        label_vector.push_back(e);
        if (d.texto)
            e->Texto = *d.texto;
        int left = e->x(), top = e->y();
        if (d.x)
            left = archivo::PixelesDePosicion(
                MmAPxX(archivo::AcotaMm(d.x->valor, escalaPxX, escalaMmX)), d.x->enDecimas);
        if (d.y)
            top = archivo::PixelesDePosicion(
                MmAPxY(archivo::AcotaMm(d.y->valor, escalaPxY, escalaMmY)), d.y->enDecimas);
        e->move(left, top);
        e->resize(d.ancho.value_or(e->width()), d.alto.value_or(e->height()));
        if (d.imagenEnBlanco)
            e->imagenEnBlanco = *d.imagenEnBlanco;
        if (d.desde)
            e->Desde = *d.desde;
        if (d.hasta)
            e->Hasta = *d.hasta;
        if (d.incremento)
            e->Incremento = *d.incremento;
        if (d.digitos)
            e->Digitos = *d.digitos;
        if (d.completarCon)
            e->CompletarCon = *d.completarCon;
        if (d.textoPrevio)
            e->TextoPrevio = *d.textoPrevio;
        if (d.textoSig)
            e->TextoSig = *d.textoSig;
        AplicaFuente(*e, d);
        if (d.inclinacion)
            e->Inclinacion = *d.inclinacion;
        if (d.alineacion)
            e->Alignment = *d.alineacion;
        if (d.numeracion)
            e->Numeracion = *d.numeracion;
        if (d.items)
            e->vData.assign(d.items->begin(), d.items->end());
    }

    // After the last line: the paper, the sheet and its rulers.
    // The stored paper name tells apart the papers that share a code.
    const int codigo = dmPaperSize, ancho = Trunca(papermmx * 10), largo = Trunca(papermmy * 10),
              orientacion = dmOrientation;
    const QString papel = c.paperSize.value_or(QString());
    ConfiguraPapel(codigo, ancho, largo, orientacion, papel);
    Panel2->resize(MmAPxX(MmDeHoja(papermmx)), MmAPxY(MmDeHoja(papermmy)));
    DibujaReglas();
    LabelImprimible->setText(TextoImprimible(papermmx, papermmy));
    PonMarcoImprimible(impresoraEncontrada);
    etiquetaSeleccionada = nullptr;
    // What the print system did not answer in time is taken when it does:
    // the printer and the stored paper are set again then.
    const std::vector<QString> impresoras = c.impresoras;
    EsperaImpresora(!vigia.SinRespuesta() ? std::function<void()>() : [=, this] {
        PoneImpresoraDelProyecto(impresoras, codigo, ancho, largo, orientacion, papel);
    });

    // The labels show their first value or item where they were stored. A
    // label too large to be drawn (a text beyond the longest a label draws, a
    // font larger than any picture) stays as stored, undrawn, and the project
    // opens all the same; the first such error is reported at the end. Other
    // errors (a value the numeral system cannot write) refuse the file.
    std::vector<MyLabel*> imagenes, qrs;
    QString errorDibujo;
    for (MyLabel* e : label_vector) {
        try {
            DibujaEtiquetaLeida(e, imagenes, qrs);
        } catch (const EOutOfResources& x) {
            if (errorDibujo.isEmpty())
                errorDibujo = x.Message;
        }
    }

    if (!label_vector.empty()) {
        MyLabel* primera = label_vector.front();
        etiquetaSeleccionada = primera;
        if (primera->Tipo != etImagenVariable) {
            primera->DibujaMarco();
            MuestraPropiedades(primera);
        }
    }
    if (!rutaFondo.isEmpty())
        RecargaImagenFondo();
    if (!imagenes.empty())
        CargaImagenesVariables(imagenes);
    if (!qrs.empty())
        CargaQRVariables(qrs);
    for (MyLabel* e : label_vector)
        e->show();
    Guardar1->setEnabled(false);
    if (!errorDibujo.isEmpty())
        plataforma::dialogos().MensajeSimple(errorDibujo);
}

bool TFFolimatic::EligeImpresoraDelProyecto(const std::vector<QString>& impresoras) {
    bool encontrada = false;
    for (const QString& nombre : impresoras) {
        const consultas::Vigia lista;
        PrinterName = nombre;
        auto& impresora = plataforma::Printer();
        int indice = impresora.IndiceDe(nombre);
        if (indice < 0) {
            // Printer names are compared without regard to case.
            const QStringList nombres = impresora.Printers();
            for (int i = 0; i < nombres.size(); ++i)
                if (nombres[i].compare(nombre, Qt::CaseInsensitive) == 0) {
                    indice = i;
                    break;
                }
        }
        encontrada = indice >= 0;
        if (encontrada) {
            try {
                impresora.SetPrinterIndex(indice);
            } catch (const ESinRespuesta&) {
                // Chosen; its paper comes when the print system answers.
            }
        }
        if (encontrada || lista.SinRespuesta()) {
            // A printer the print system did not say is installed keeps its
            // name, in red (nothing prints meanwhile), until it does.
            MarcaImpresoraNoEncontrada(LabelImpresora, !encontrada);
            LabelImpresora->setText(nombre);
            LabelImpresora->setToolTip(MuestraNombreComoPista(nombre) ? nombre : QString());
        } else {
            MarcaImpresoraNoEncontrada(LabelImpresora, true);
            LabelImpresora->setText(TextoIdioma(112));
            PrinterName.clear();
        }
    }
    return encontrada;
}

void TFFolimatic::PonMarcoImprimible(bool impresoraEncontrada) {
    try {
        if (impresoraEncontrada) {
            Shape1->setGeometry(AreaImprimible());
            return;
        }
    } catch (const ESinRespuesta&) {
        // The printer's measures are not known yet: the whole sheet meanwhile.
    }
    Shape1->setGeometry(0, 0, Panel2->width(), Panel2->height());
}

void TFFolimatic::PoneImpresoraDelProyecto(const std::vector<QString>& impresoras, int codigo,
                                           int ancho, int largo, int orientacion,
                                           const QString& papel) {
    const consultas::Vigia vigia;
    const bool encontrada = EligeImpresoraDelProyecto(impresoras);
    ConfiguraPapel(codigo, ancho, largo, orientacion, papel);
    PonMarcoImprimible(encontrada);
    EsperaImpresora(!vigia.SinRespuesta() ? std::function<void()>() : [=, this] {
        PoneImpresoraDelProyecto(impresoras, codigo, ancho, largo, orientacion, papel);
    });
}

void TFFolimatic::CargaImagenesVariables(const std::vector<MyLabel*>& etiquetas) {
    for (MyLabel* e : etiquetas) {
        if (e->imagenEnBlanco) {
            e->DibujaImagenEnBlanco();
        } else if (!e->vData.empty()) {
            e->pBitmap = std::make_unique<QImage>();
            const QString primera = e->vData.front();
            const ResultadoCarga r = CargaImagen(primera, *e->pBitmap, kCalidadPantalla);
            if (r.ok) {
                e->DibujaImagen();
            } else {
                e->MuestraImagenRota();
                e->ItemsConError.push_back(0);
                e->ErroresItems[primera] = r.mensaje;
            }
        }
    }
}

void TFFolimatic::CargaQRVariables(const std::vector<MyLabel*>& etiquetas) {
    for (MyLabel* e : etiquetas) {
        if (e->imagenEnBlanco) {
            e->DibujaImagenEnBlanco();
        } else if (!e->vData.empty()) {
            e->pBitmap = std::make_unique<QImage>();
            e->ItemActual = e->vData.front();
            if (GeneraQR(e->vData.front(), *e->pBitmap, e->width()))
                e->DibujaImagen();
        }
    }
}
