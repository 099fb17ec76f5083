// Starting, closing and saving a project: the save question and the empty
// project with the default printer.
#include "app/Aplicacion.h"
#include "app/Controles.h"
#include "app/Main.h"
#include "app/Mnemonicos.h"
#include "model/ArchivoProyecto.h"
#include "model/Archivos.h"
#include "model/MyLabel.h"
#include "platform/Excepciones.h"
#include "platform/Impresora.h"
#include "platform/Pantalla.h"
#include "print/ConfigurarPagina.h"
#include "print/ConsultasCups.h"
#include "print/Detener.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

QString TFFolimatic::NombreProyecto() const {
    return NombreSinExtension(rutaProyecto);
}

int TFFolimatic::PreguntaGuardar(const std::function<void()>& despues) {
    int respuesta = plataforma::idNo;
    if (Modificado()) {
        respuesta = plataforma::dialogos().CajaMensaje(
            this, TextoIdioma(116) + NombreProyecto() + QStringLiteral("?"), TextoIdioma(88),
            plataforma::Botones::YesNoCancel, plataforma::Icono::Pregunta);
        if (respuesta == plataforma::idCancel)
            return plataforma::idCancel;
        // Yes saves (asking for a name when the project has none); Cancel in
        // that Save dialog cancels the whole question, and a save that fails
        // throws: in both cases `despues` does not run.
        if (respuesta == plataforma::idYes)
            respuesta = GuardaProyecto();
        if (respuesta == plataforma::idCancel)
            return plataforma::idCancel;
    }
    if (despues)
        despues();
    return respuesta;
}

int TFFolimatic::GuardarComo() {
    plataforma::OpcionesArchivo opciones = SaveDialog1;
    opciones.nombreInicial =
        rutaProyecto.mid(std::max(rutaProyecto.lastIndexOf(QLatin1Char('/')),
                                  rutaProyecto.lastIndexOf(QLatin1Char('\\'))) +
                         1);
    const QString ruta = plataforma::dialogos().GuardarArchivo(this, opciones);
    if (ruta.isEmpty())
        return plataforma::idCancel;
    // The project takes the new name once it is saved there; a failed save
    // (EInOutError) keeps the name it had.
    archivo::GuardaArchivo(ruta, archivo::EscribeDescripcion(DescribeProyecto()));
    rutaProyecto = ruta;
    setWindowTitle(TextoIdioma(88) + QStringLiteral(" - ") + NombreProyecto());
    Guardar1->setEnabled(false);
    return plataforma::idYes;
}

bool TFFolimatic::CierraProyecto() {
    // A print run in progress stops only once the save is settled: Cancel in
    // the question or in the Save dialog, or a save that fails, leaves the
    // project and the run going. The labels are saved on their first values,
    // not on those of the sheet being printed; the job is then withdrawn.
    if (PreguntaGuardar([this] { DetieneImpresion(); }) == plataforma::idCancel)
        return false;
    FijaDetener(1); // a print run in progress stops

    // The clipboard copy is a hidden label of the sheet as well.
    if (std::find(label_vector.begin(), label_vector.end(), etiquetaCopiada) == label_vector.end())
        delete etiquetaCopiada;
    for (MyLabel* etiqueta : label_vector)
        delete etiqueta; // controlActivo forgets a destroyed label by itself
    label_vector.clear();
    etiquetaSeleccionada = nullptr;
    etiquetaCopiada = nullptr;

    Image1->clear();
    IncluirImagen->setChecked(false);
    PonTextoEtiqueta(LblFile, TextoIdioma(0));
    bmpFondo.reset();

    ListBox1->clear();
    ListBox2->clear();
    PageControl1->setCurrentIndex(0);

    NuevoProyecto();
    Guardar1->setEnabled(false);
    return true;
}

void TFFolimatic::NuevoProyecto() {
    rutaProyecto = TextoIdioma(115);
    rutaSinNombre = rutaProyecto; // a save asks for a name while the project keeps it
    setWindowTitle(TextoIdioma(88) + QStringLiteral(" - ") + NombreProyecto());
    rutaFondo.clear();

    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    PageControl2->setTabVisible(0, true);
    PageControl2->setTabVisible(1, false);

    ListBox1->clear();
    ListBox2->clear();
    ListBox3->clear();
    arrastrePos = QPoint(0, 0);

    // One ratio, the horizontal one, serves both axes.
    const plataforma::MedidasPantalla pantalla = plataforma::LeeMedidasPantalla();
    mmPantallaX = static_cast<int>(std::lround(pantalla.mm));
    pxPantallaX = pantalla.px;
    escalaPxX = escalaPxY = pantalla.pxRazon > 0 ? pantalla.pxRazon : pxPantallaX;
    escalaMmX = escalaMmY = pantalla.mmRazon > 0 ? pantalla.mmRazon : mmPantallaX;

    fondoCargado = 0;
    Image1->setGeometry(0, 0, 0, 0);

    colocandoEtiqueta = 0;
    n_pliegos = 0;
    Edit10->clear();

    PonTextoEtiqueta(LblFile, TextoIdioma(0));
    Label17->setText(QStringLiteral("[px]"));
    IncluirImagen->setChecked(true);
    Guardar1->setEnabled(false);
    arrastreOffset = QPoint(0, 0);

    PoneImpresoraPredeterminada();

    borde_left = borde_top = borde_right = borde_bottom = 0;
    ajuste_predeterminado = 1;
}

void TFFolimatic::PoneImpresoraPredeterminada() {
    const consultas::Vigia vigia;
    bool hecho = true;
    const std::optional<QString> predeterminada = plataforma::ImpresoraPredeterminada();
    if (predeterminada) {
        try {
            PrinterName = *predeterminada;
            LabelImpresora->setText(PrinterName);
            // The new project's printer is installed: no printer-not-found
            // state stays from a project read before.
            MarcaImpresoraNoEncontrada(LabelImpresora, false);
            LabelImpresora->setToolTip(MuestraNombreComoPista(PrinterName) ? PrinterName
                                                                           : QString());
            FijaDetener(1);
            if (plataforma::Printer().Printing())
                plataforma::Printer().Abort();
            FijaDetener(0);
            plataforma::Printer().SetPrinterIndex(plataforma::Printer().IndiceDe(PrinterName));
            LeePapelImpresora();
            ScrollBox1->verticalScrollBar()->setValue(0);
            Shape1->setGeometry(0, 0, MmAPxX(papermmx), MmAPxY(papermmy));
            DibujaReglas();
        } catch (const ESinRespuesta&) {
            // The printer's name shows; its paper comes when the print system answers.
            hecho = false;
        } catch (const Exception& e) {
            LabelImpresora->setText(TextoIdioma(121));
            plataforma::dialogos().MensajeSimple(e.Message);
        }
    } else {
        LabelImpresora->setText(TextoIdioma(121));
    }
    // What the print system did not answer in time (the default printer
    // itself, or its paper) is taken when it does.
    EsperaImpresora(hecho && !vigia.SinRespuesta() ? std::function<void()>()
                                                   : [this] { PoneImpresoraPredeterminada(); });
}

void TFFolimatic::EsperaImpresora(std::function<void()> paso) {
    pasoImpresora = std::move(paso);
    if (pasoImpresora)
        connect(&consultas::avisos(), &consultas::Avisos::Respuesta, this,
                &TFFolimatic::RetomaPasoImpresora, Qt::UniqueConnection);
}

void TFFolimatic::RetomaPasoImpresora() {
    if (!pasoImpresora)
        return;
    // Not inside a print run, nor under a dialog: a while later.
    if (trabajoImpresion || QApplication::activeModalWidget()) {
        QTimer::singleShot(500, this, &TFFolimatic::RetomaPasoImpresora);
        return;
    }
    const std::function<void()> paso = std::move(pasoImpresora);
    pasoImpresora = nullptr;
    EjecutaProtegido(paso);
}
