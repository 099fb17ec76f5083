// The Print command, the print run and the Cancel button of the progress panel.
#include "app/Aplicacion.h"
#include "app/Main.h"
#include "app/Puntero.h"
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "platform/Impresora.h"
#include "print/ConfigurarPagina.h"
#include "print/Detener.h"
#include "print/ImpresorDIB.h"
#include "print/TFPrint.h"
#include "print/TextoUltimoError.h"
#include "print/TrabajoCups.h"
#include "print/UPapel.h"
#include "print/ValoresPliego.h"
#include "render/ImpresionEtiquetas.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

// A whole number of up to 128 bits as decimal text.
QString Decimal(__int128 valor) {
    if (valor == 0)
        return QStringLiteral("0");
    const bool negativo = valor < 0;
    unsigned __int128 v =
        negativo ? -static_cast<unsigned __int128>(valor) : static_cast<unsigned __int128>(valor);
    QString cifras;
    while (v != 0) {
        cifras.prepend(QChar(u'0' + static_cast<char16_t>(v % 10)));
        v /= 10;
    }
    return negativo ? QStringLiteral("-") + cifras : cifras;
}

// The job of a run on the project's printer: a CUPS job whose pages are laid
// out as the printer's paper, the printer's unprintable strips as margins.
// The printer is the one chosen, as it was chosen: the print system is not
// asked on the window's thread (a printer gone is found out by the job).
std::unique_ptr<TrabajoImpresion> TrabajoDeLaImpresora() {
    auto& impresora = plataforma::Printer();
    QPrinter* elegida = impresora.Elegida();
    const QString nombre = elegida ? impresora.NombreElegido() : impresora.NombreActual();
    QPrinter& qp = elegida ? *elegida : impresora.qprinter();
    QPageLayout pagina = qp.pageLayout();
    pagina.setMode(QPageLayout::StandardMode);
    pagina.setMargins(pagina.minimumMargins());
    return std::make_unique<TrabajoCups>(nombre, pagina, qp.resolution());
}

// The job of a run, named after the project, on the printer chosen (the
// default one when none is) or from the window's job maker. Not begun yet.
std::unique_ptr<TrabajoImpresion> NuevoTrabajo(TFFolimatic& ventana) {
    auto& impresora = plataforma::Printer();
    const QString titulo = ventana.NombreProyecto();
    const bool propio = static_cast<bool>(ventana.fabricaTrabajo);
    QPrinter* qp = nullptr;
    if (!propio) {
        qp = impresora.Elegida();
        if (!qp)
            qp = &impresora.qprinter();
        qp->setDocName(titulo);
    }
    std::unique_ptr<TrabajoImpresion> trabajo =
        propio ? ventana.fabricaTrabajo() : TrabajoDeLaImpresora();
    if (impresora.Printing())
        impresora.Abort();
    // The copies are printed as pages: the printer prints the job once.
    if (qp)
        qp->setCopyCount(1);
    return trabajo;
}

// Begins the job; the window goes on while the print system makes it. False
// when a command (closing the project, the window, the program) ended the
// run meanwhile; a job that cannot begin raises Exception.
bool AbreTrabajo(TFFolimatic& ventana, TrabajoImpresion& trabajo) {
    trabajo.BeginDoc(ventana.NombreProyecto());
    if (trabajo.Printing())
        return true;
    if (DetenerActivo())
        return false;
    throw Exception(TextoIdioma(110) + QStringLiteral("\n\n") + TextoUltimoError());
}

// An error's message under a title: the title once, when the error's own text
// begins with the same words.
QString ConTitulo(const QString& titulo, const QString& texto) {
    if (texto.section(QLatin1Char('\n'), 0, 0) == titulo)
        return texto;
    return titulo + QLatin1Char('\n') + texto;
}

// While the run prints, nothing can change what it prints: the window's
// commands that edit, Print and the side panel are disabled and ignored.
// Every way out of the run gives them back as the window's state then has
// them.
class ControlesDeImpresion {
public:
    explicit ControlesDeImpresion(TFFolimatic& v) : ventana(v) {
        ventana.FijaImpresionEnCurso(true);
    }
    ~ControlesDeImpresion() { ventana.FijaImpresionEnCurso(false); }

private:
    TFFolimatic& ventana;
};

// The job of the run, known to the window (the sheet renderer draws on it)
// and to the printer object (a new project aborts it) while it is open.
class RegistroTrabajo {
public:
    RegistroTrabajo(TFFolimatic& v, TrabajoImpresion* trabajo, CacheImpresion* cache) : ventana(v) {
        ventana.trabajoImpresion = trabajo;
        ventana.cacheImpresion = cache;
        plataforma::Printer().RegistraTrabajo(trabajo);
    }
    ~RegistroTrabajo() {
        plataforma::Printer().RegistraTrabajo(nullptr);
        ventana.trabajoImpresion = nullptr;
        ventana.cacheImpresion = nullptr;
    }

private:
    TFFolimatic& ventana;
};

// The progress panel, shown for the run; its caption comes back afterwards.
// It keeps the size of its longest text, so that a new text repaints the
// panel alone and not the sheet and the scroll bars around it. The text
// follows the pages at the pace of the eye: it is set on the first page, then
// at most every tenth of a second and on the last page, so that the message
// loop that runs before every page does not repaint it each time.
class PanelDeProgreso {
public:
    PanelDeProgreso(TFFolimatic& v, const QString& total)
        : ventana(v), total(total), previo(v.LabelProgreso->text()),
          minimo(v.PProgress->minimumSize()), maximo(v.PProgress->maximumSize()),
          minimoTexto(v.LabelProgreso->minimumSize()), maximoTexto(v.LabelProgreso->maximumSize()) {
        // Sized from the longest text itself, not from the label's present
        // size: a panel that was never shown has not been laid out yet.
        ventana.LabelProgreso->setText(Texto(QString(total.size() + 1, QLatin1Char('8'))));
        ventana.LabelProgreso->setMinimumSize(0, 0);
        ventana.LabelProgreso->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        ventana.LabelProgreso->setFixedSize(ventana.LabelProgreso->sizeHint());
        ventana.PProgress->setMinimumSize(0, 0);
        ventana.PProgress->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (QLayout* distribucion = ventana.PProgress->layout())
            distribucion->activate();
        ventana.PProgress->setFixedSize(ventana.PProgress->sizeHint());
        ventana.PProgress->move(0, 0);
        ventana.PProgress->show();
        ventana.PProgress->raise();
    }
    ~PanelDeProgreso() {
        ventana.PProgress->hide();
        ventana.PProgress->setMinimumSize(minimo);
        ventana.PProgress->setMaximumSize(maximo);
        ventana.LabelProgreso->setMinimumSize(minimoTexto);
        ventana.LabelProgreso->setMaximumSize(maximoTexto);
        ventana.LabelProgreso->setText(previo);
    }
    // Page `k` of the run is next; `ultima` when it is the run's last.
    void Muestra(std::int64_t k, bool ultima) {
        if (reloj.isValid() && !ultima && reloj.elapsed() < 100)
            return;
        reloj.start();
        ventana.LabelProgreso->setText(Texto(QString::number(k)));
    }

private:
    QString Texto(const QString& k) const {
        return TextoIdioma(117) + QLatin1Char(' ') + k + QLatin1Char(' ') + TextoIdioma(118) +
               QLatin1Char(' ') + total;
    }

    TFFolimatic& ventana;
    QString total;
    QString previo;
    QSize minimo, maximo, minimoTexto, maximoTexto;
    QElapsedTimer reloj;
};

// The sheet on screen follows the printed labels at the pace of the eye: its
// repaints are held back between pages and let through every tenth of a
// second, when the message loop runs before a page; the text labels' pictures
// are drawn then too, with the texts they printed last, and once more at the
// end so that the sheet shows where the run stopped. The progress panel and
// the rest of the window repaint as usual.
class HojaEnPantalla {
public:
    HojaEnPantalla(TFFolimatic& v, CacheImpresion& cache)
        : ventana(v), hoja(v.Panel2), cache(cache) {
        hoja->setUpdatesEnabled(false);
        reloj.start();
    }
    ~HojaEnPantalla() {
        try {
            MuestraTextosImpresos(ventana.label_vector, cache);
        } catch (...) {
            // A text that cannot be drawn has already stopped the run.
        }
        hoja->setUpdatesEnabled(true);
    }
    // Runs the message loop once, the sheet's repaint included when due.
    void MensajesPendientes() {
        const bool toca = reloj.elapsed() >= 100;
        if (toca) {
            MuestraTextosImpresos(ventana.label_vector, cache);
            hoja->setUpdatesEnabled(true);
            reloj.restart();
        }
        QCoreApplication::processEvents();
        if (toca)
            hoja->setUpdatesEnabled(false);
    }

private:
    TFFolimatic& ventana;
    QWidget* hoja;
    CacheImpresion& cache;
    QElapsedTimer reloj;
};

// The labels cannot be touched while they are printed.
class EtiquetasDeshabilitadas {
public:
    explicit EtiquetasDeshabilitadas(TFFolimatic& v) : ventana(v) {
        for (MyLabel* e : ventana.label_vector)
            e->setEnabled(false);
    }
    ~EtiquetasDeshabilitadas() {
        for (MyLabel* e : ventana.label_vector)
            e->setEnabled(true);
    }

private:
    TFFolimatic& ventana;
};

// Where a run stopped when a sheet failed: the sheet (0: none failed), the
// pages made whole before it, and whether its own page had been begun.
struct PliegoFallido {
    std::int64_t pliego = 0;
    std::int64_t paginas = 0;
    bool empezado = false;
};

// The pages of a run on its open job: the range's sheets in passes, each
// sheet in copies, each copy on a page of its own. Before each page the
// message loop runs (Cancel, Close, the screen) and the run makes its one
// stop test; then the sheet's labels are made, before its page is begun, and
// the page once begun gets its background and its labels with no message
// loop in between: a cancelled run leaves no page without its numbers, and a
// sheet whose labels cannot be made leaves no page at all (`fallo` says
// which, for the run to send the pages before it).
class PaginasDeLaCorrida {
public:
    PaginasDeLaCorrida(TFFolimatic& v, TrabajoImpresion& t, CacheImpresion& c, PanelDeProgreso& p,
                       HojaEnPantalla& h, ImpresorDIB* f, PliegoFallido& fallo)
        : ventana(v), trabajo(t), cache(c), progreso(p), hoja(h), fondo(f), fallo(fallo) {}

    // Sheets `primero` to `ultimo`, `pasadas` times over, `copias` pages each;
    // whether a page was made.
    bool Imprime(std::int32_t primero, std::int32_t ultimo, std::int32_t pasadas,
                 std::int32_t copias) {
        const std::int64_t pliegos =
            std::max<std::int64_t>(0, std::int64_t{ultimo} - std::int64_t{primero} + 1);
        ultima = pliegos * copias * pasadas;
        primerPliego = primero;
        for (std::int32_t pasada = 0; pasada < pasadas; ++pasada)
            for (std::int64_t pliego = primero; pliego <= ultimo; ++pliego) {
                if (!ImprimeCopias(pliego, copias, pliego == primero))
                    return hecha;
                ventana.SiguientePliego();
            }
        return hecha;
    }

private:
    // The copies of sheet `pliego`, which the labels stand on; the first
    // sheet of a pass first sets them on it. False once the run stops.
    bool ImprimeCopias(std::int64_t pliego, std::int32_t copias, bool inicioDePasada) {
        for (std::int32_t copia = 0; copia < copias; ++copia) {
            if (!Sigue())
                return false;
            if (inicioDePasada && copia == 0)
                AlPrimerPliego();
            fallo = {pliego, k - 1, false};
            etiquetas.Prepara(ventana, trabajo, cache);
            if (!Abierto()) {
                fallo = {};
                return false;
            }
            // Made: only now is its page begun (the first one by BeginDoc).
            fallo.empezado = true;
            if (hecha)
                trabajo.NewPage();
            if (fondo)
                fondo->Imprime();
            etiquetas.Dibuja(trabajo);
            fallo = {};
            hecha = true;
            ++k;
        }
        return true;
    }

    // The stop test, before page k: the message loop runs, then the run goes
    // on while it was not stopped and its job is open. A job that was lost
    // ends the run with its reason; a job withdrawn by a command that closed
    // the project (DetieneImpresion) ends it quietly.
    bool Sigue() {
        progreso.Muestra(k, k == ultima);
        hoja.MensajesPendientes();
        trabajo.EsperaEnvio();
        return !DetenerActivo() && Abierto();
    }

    // Whether the job is still open; a job that was lost raises its reason.
    bool Abierto() {
        if (trabajo.Printing())
            return true;
        if (trabajo.Perdido())
            throw Exception(TextoIdioma(102) + QStringLiteral("\n\n") + TextoUltimoError());
        return false;
    }

    // Every pass starts again at the range's first sheet.
    void AlPrimerPliego() {
        const std::int64_t n = primerPliego;
        for (MyLabel* e : ventana.label_vector) {
            if (e->Tipo <= etCode128)
                e->ValorActual = ValorEnPliego(e->Desde, e->Incremento, primerPliego);
            else if (e->vData.size() >= static_cast<std::uint64_t>(n))
                e->SeleccionaItem(static_cast<std::uint64_t>(n - 1));
        }
    }

    TFFolimatic& ventana;
    TrabajoImpresion& trabajo;
    CacheImpresion& cache;
    PanelDeProgreso& progreso;
    HojaEnPantalla& hoja;
    ImpresorDIB* fondo;
    PliegoFallido& fallo;
    EtiquetasPreparadas etiquetas; // the sheet's labels, made for its page
    std::int64_t k = 1;            // the run's next page
    std::int64_t ultima = 0;       // the run's last page
    std::int32_t primerPliego = 1;
    bool hecha = false;
};

// The message of a run stopped by sheet `fallo`: the run's title, what became
// of the sheet and of the job, then the error's own text (`mensaje`, which
// begins with the title). `enviadas`: whether the pages before it went out.
QString MensajeDePliego(const QString& mensaje, const PliegoFallido& fallo, bool enviadas) {
    const QString titulo = TextoIdioma(105);
    const QString pliego = QString::number(fallo.pliego);
    QString queFue;
    if (enviadas)
        queFue = TextoIdioma(198).arg(pliego, QString::number(fallo.paginas));
    else if (fallo.empezado && fallo.paginas > 0)
        queFue = TextoIdioma(200).arg(pliego);
    else
        queFue = TextoIdioma(199).arg(pliego);
    return titulo + QLatin1Char('\n') + queFue + mensaje.mid(titulo.size());
}

} // namespace

void TFFolimatic::Imprimir1Click() {
    if (ImpresionEnCurso())
        return;
    if (ImpresoraNoEncontrada(LabelImpresora)) {
        MuestraMensaje(this, TextoIdioma(94), TextoIdioma(39));
        return;
    }
    auto dialogo = std::make_unique<TFPrint>(this);
    if (plataforma::dialogos().EjecutaModal(*dialogo) != QDialog::Accepted)
        return;

    FijaDetener(0);
    ValoresPliego valores(&label_vector); // from here on every way out restores the labels

    const std::int32_t series = dialogo->SpinEdit1->value();
    const bool intercalar = dialogo->CheckBox1->isChecked();
    std::int32_t ultimoPliego = StrToIntDef(Edit10->text(), 1);
    std::int32_t primerPliego = 1;
    if (dialogo->RadioButton2->isChecked()) {
        std::tie(primerPliego, ultimoPliego) = LeeRango(dialogo->Edit1->text());
        valores.IrAPliego(primerPliego);
    }
    dialogo.reset();

    try {
        ImprimePliegos(primerPliego, ultimoPliego, series, intercalar);
    } catch (const Exception& e) {
        MuestraMensaje(this, TextoIdioma(95) + e.Message, TextoIdioma(39));
    }
}

void TFFolimatic::TerminaPorSenal() {
    terminacionPedida = true;
    if (trabajoImpresion) {
        FijaDetener(1);
        if (!trabajoImpresion->DocumentoEntero() && trabajoImpresion->Printing())
            trabajoImpresion->Abort();
        return; // the run ends, and the program after it
    }
    Termina();
}

void TFFolimatic::Termina() {
    terminacionPedida = true;
    ventanaCerrada = true;
    FijaDetener(1);
    EjecutaProtegido([this] { GuardaPreferencias(); });
    // Not quit(): it would close the windows first, and the main window asks
    // whether to save.
    QCoreApplication::exit(0);
}

bool TFFolimatic::DetieneImpresion() {
    if (!trabajoImpresion)
        return false;
    FijaDetener(1);
    if (trabajoImpresion->Printing())
        trabajoImpresion->Abort();
    RestauraValores(label_vector);
    return true;
}

void TFFolimatic::SpeedButton3Click() {
    FijaDetener(1);
    PProgress->hide();
    QThread::msleep(500);
    QThread::yieldCurrentThread();
    QCoreApplication::processEvents();
}

void TFFolimatic::ImprimePliegos(std::int32_t primerPliego, std::int32_t ultimoPliego,
                                 std::int32_t series, bool intercalar) {
    // A signal that asked the program to end during the run ends it once the
    // run is over.
    struct AlTerminar {
        TFFolimatic& v;
        ~AlTerminar() {
            if (v.terminacionPedida)
                QTimer::singleShot(0, &v, [v = &v] { v->Termina(); });
        }
    } alTerminar{*this};
    CursorOcupado ocupado;
    FijaDetener(0);
    const std::int32_t pasadas = intercalar ? series : 1;
    const std::int32_t copiasPorPliego = intercalar ? 1 : series;

    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);

    n_pliegos =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(StrToIntDef(Edit10->text(), 0)));
    if (n_pliegos == 0) {
        MuestraMensaje(this, TextoIdioma(119), TextoIdioma(47));
        PageControl1->setCurrentIndex(0);
        Edit10->setFocus();
        Edit10->selectAll();
        return;
    }
    // A range whose first sheet comes after its last holds none: said
    // before anything is asked or any job made.
    if (primerPliego > ultimoPliego) {
        MuestraMensaje(this, MensajeRangoSinPliegos(primerPliego, ultimoPliego), TextoIdioma(6));
        return;
    }
    for (MyLabel* e : label_vector)
        e->n_pliegos = n_pliegos;

    const QString pregunta = verificaLabels();
    if (!pregunta.isEmpty() && plataforma::dialogos().CajaMensaje(
                                   this, pregunta, TextoIdioma(107), plataforma::Botones::YesNo,
                                   plataforma::Icono::Pregunta) != plataforma::idYes)
        return;

    ControlesDeImpresion controles(*this);
    std::unique_ptr<TrabajoImpresion> trabajo;
    PliegoFallido fallo;
    QString mensaje, aviso;
    // The run's last word, once its panel and controls are back: in the
    // message form, or on standard error when a signal ends the program
    // (nobody is there to close a form at a logout).
    const auto dice = [this](const QString& texto) {
        if (terminacionPedida) {
            std::fprintf(stderr, "%s: %s\n", TextoIdioma(43).toLocal8Bit().constData(),
                         texto.toLocal8Bit().constData());
            std::fflush(stderr);
            return;
        }
        try {
            MuestraMensaje(this, texto, TextoIdioma(43));
        } catch (const Exception& e) {
            plataforma::dialogos().MensajeSimple(e.Message);
        }
    };
    try {
        trabajo = NuevoTrabajo(*this);
        CacheImpresion cache;
        RegistroTrabajo registro(*this, trabajo.get(), &cache);
        if (!AbreTrabajo(*this, *trabajo))
            return;
        // Copies × the job's sheets, whatever the range.
        PanelDeProgreso progreso(
            *this, Decimal(static_cast<__int128>(series) * static_cast<__int128>(n_pliegos)));
        EtiquetasDeshabilitadas etiquetas(*this);
        HojaEnPantalla hoja(*this, cache);
        std::unique_ptr<ImpresorDIB> fondo;
        if (fondoCargado && IncluirImagen->isChecked() && bmpFondo) {
            // Part of every sheet: a background that cannot be made stops the
            // run at its first sheet.
            fallo.pliego = primerPliego;
            const std::int32_t margenes[4] = {borde_left, borde_top, borde_right, borde_bottom};
            fondo = std::make_unique<ImpresorDIB>(*bmpFondo, *trabajo, margenes, true);
            fallo = {};
        }

        const bool algoImpreso =
            PaginasDeLaCorrida(*this, *trabajo, cache, progreso, hoja, fondo.get(), fallo)
                .Imprime(primerPliego, ultimoPliego, pasadas, copiasPorPliego);

        // A cancelled run sends the pages made so far; a job with nothing on
        // it is withdrawn rather than printed as a blank sheet.
        if (trabajo->Printing()) {
            if (algoImpreso)
                trabajo->EndDoc();
            else
                trabajo->Abort();
        } else if (trabajo->Perdido()) {
            throw Exception(TextoIdioma(102) + QStringLiteral("\n\n") + TextoUltimoError());
        }
        // A job handed on that will not print at once says so.
        aviso = trabajo->Aviso();
    } catch (const Exception& e) {
        mensaje = ConTitulo(TextoIdioma(105), e.Message);
    } catch (const std::exception& e) {
        mensaje = ConTitulo(TextoIdioma(105), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        mensaje = TextoIdioma(105) + QStringLiteral("\n\n") + TextoUltimoError();
    }
    if (mensaje.isEmpty()) {
        if (!aviso.isEmpty())
            dice(aviso);
        return;
    }

    // The pages made so far go out, each whole: a sheet that failed before
    // its page was begun leaves the pages before it, and a job with none is
    // withdrawn; a page begun and not finished withdraws the whole job. A job
    // that cannot end is withdrawn.
    bool enviadas = false;
    if (trabajo && trabajo->Printing()) {
        const bool enteras = fallo.pliego == 0 || (!fallo.empezado && fallo.paginas > 0);
        if (enteras) {
            try {
                trabajo->EndDoc();
                enviadas = true;
            } catch (const Exception& e) {
                // Then nothing went out: its reason follows the sheet's.
                if (fallo.pliego != 0)
                    mensaje += QLatin1Char('\n') + e.Message;
            } catch (...) {
            }
        }
        if (trabajo->Printing())
            trabajo->Abort();
    }
    if (fallo.pliego != 0)
        mensaje = MensajeDePliego(mensaje, fallo, enviadas);
    // The pages that went out may wait on a paused queue, or their handing
    // over may be unconfirmed: that is said too.
    if (enviadas && !(aviso = trabajo->Aviso()).isEmpty())
        mensaje += QStringLiteral("\n\n") + aviso;
    dice(mensaje);
}
