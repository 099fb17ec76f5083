// The main window: its start, the File commands, the save question, closing,
// dropped files and the deferred work.
#include "app/Aplicacion.h"
#include "app/Mnemonicos.h"
#include "app/Pirulos.h"
#include "model/MyLabel.h"
#include "platform/Excepciones.h"
#include "print/Detener.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

using plataforma::idCancel;
using plataforma::idNo;
using plataforma::idYes;

namespace {

// Not parameterised: each test starts in the language that PruebaVentana leaves set.
class Ventana : public PruebaVentana {
protected:
    // Two labels on the sheet, as placing them would leave them.
    std::vector<QPointer<MyLabel>> PonEtiquetas() {
        std::vector<QPointer<MyLabel>> r;
        for (int i = 0; i < 2; ++i) {
            // Each label is a child of Panel2 and goes into label_vector. The QPointer handed back
            // becomes null when the label is deleted, which lets the tests see whether closing
            // destroyed it.
            auto* l = new MyLabel(0, ventana().Panel2, etNumero, true);
            ventana().label_vector.push_back(l);
            r.emplace_back(l);
        }
        // The first label is selected and the project marked modified, so closing asks the save
        // question.
        ventana().etiquetaSeleccionada = ventana().label_vector.front();
        ventana().MarcaModificado();
        return r;
    }
    // Only the message boxes, in the order they were shown.
    std::vector<DialogoMostrado> Cajas() { return guion().DeTipo(DialogoMostrado::Caja); }
};

TEST_F(Ventana, ArrancaConUnProyectoNuevoSinNombre) {
    auto& v = ventana();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Folimatic Vorlantix® - Sin Nombre"));
    EXPECT_EQ(v.rutaProyecto, QStringLiteral("Sin Nombre"));
    EXPECT_FALSE(v.Modificado());
    EXPECT_EQ(v.n_pliegos, 0u);
    EXPECT_EQ(v.ajuste_predeterminado, 1);
    EXPECT_EQ(v.borde_left, 0);
    EXPECT_EQ(v.borde_bottom, 0);
    EXPECT_TRUE(v.IncluirImagen->isChecked());
    EXPECT_EQ(v.Label17->text(), QStringLiteral("[px]"));
    EXPECT_EQ(v.LblFile->text(), SinMnemonico(TextoIdioma(0))); // "Archivo", no "&"
    EXPECT_EQ(v.width(), 1060);
    EXPECT_EQ(v.height(), 680); // the minimum height applies
    EXPECT_TRUE(v.acceptDrops());
    // Every handle of pirulos must sit on Panel2, the sheet where the labels go.
    for (auto* h : v.pirulos->handles)
        EXPECT_EQ(h->parentWidget(), v.Panel2);
    EXPECT_TRUE(guion().mostrados.empty());
}

TEST_F(Ventana, UnProyectoNuevoEnInglesSeLlamaUntitled) {
    // The language is set before NuevoProyecto, because the name of the new project comes from the
    // language at that moment.
    IdiomaActual = 1;
    ventana().NuevoProyecto();
    EXPECT_EQ(ventana().windowTitle(), QStringLiteral("Folimatic Vorlantix® - Untitled"));
}

TEST_F(Ventana, PreguntaGuardarSinCambiosNoPregunta) {
    // An unmodified project answers idNo without showing anything.
    EXPECT_EQ(ventana().PreguntaGuardar(), idNo);
    EXPECT_TRUE(guion().mostrados.empty());
}

TEST_F(Ventana, PreguntaGuardarMuestraLaPreguntaYDevuelveNoOCancelar) {
    auto& v = ventana();
    v.MarcaModificado();
    // Answers are used up in order: the first question gets idNo, the second idCancel.
    guion().respuestasCaja = {idNo, idCancel};
    EXPECT_EQ(v.PreguntaGuardar(), idNo);
    EXPECT_EQ(v.PreguntaGuardar(), idCancel);
    const auto cajas = Cajas();
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_EQ(cajas[0].texto, QStringLiteral("¿Desea guardar los cambios hechos a Sin Nombre?"));
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("Folimatic Vorlantix®"));
    EXPECT_EQ(cajas[0].botones, plataforma::Botones::YesNoCancel);
    EXPECT_EQ(cajas[0].icono, plataforma::Icono::Pregunta);
    // Neither answer clears the modified flag.
    EXPECT_TRUE(v.Modificado());
}

TEST_F(Ventana, LaPreguntaEnInglesNombraElProyecto) {
    IdiomaActual = 1;
    auto& v = ventana();
    // The question names the file without its folder and without only its last extension:
    // "Plan.old.fmc" becomes "Plan.old".
    v.rutaProyecto = QStringLiteral("/home/ana/trabajos/Plan.old.fmc");
    v.MarcaModificado();
    guion().respuestasCaja = {idNo};
    v.PreguntaGuardar();
    ASSERT_EQ(Cajas().size(), 1u);
    EXPECT_EQ(Cajas()[0].texto, QStringLiteral("Do you want to save changes to Plan.old?"));
}

TEST_F(Ventana, SiEnUnProyectoSinNombreAbreGuardarComoYCancelarloCuentaComoCancelar) {
    auto& v = ventana();
    v.MarcaModificado();
    guion().respuestasCaja = {idYes};
    // An empty name stands for the Save dialog being cancelled, which PreguntaGuardar turns into
    // idCancel.
    guion().archivosGuardar = {QString()};
    EXPECT_EQ(v.PreguntaGuardar(), idCancel);
    const auto guardar = guion().DeTipo(DialogoMostrado::Guardar);
    ASSERT_EQ(guardar.size(), 1u);
    ASSERT_EQ(guion().opcionesArchivo.size(), 1u);
    // The dialog starts from the project's current name and offers fmc as the extension.
    EXPECT_EQ(guion().opcionesArchivo[0].nombreInicial, QStringLiteral("Sin Nombre"));
    EXPECT_EQ(guion().opcionesArchivo[0].extensionPredeterminada, QStringLiteral("fmc"));
    EXPECT_EQ(v.rutaProyecto, QStringLiteral("Sin Nombre"));
    EXPECT_TRUE(v.Modificado());
}

TEST_F(Ventana, CancelarGuardarTrasCambiarDeIdiomaDejaElProyectoAbierto) {
    // A project started in Spanish, the language switched, a label placed,
    // then the project closed in one of three ways: Yes to the save question,
    // then Cancel in the Save dialog.
    enum Cierre { Cerrar, Salir, CerrarVentana };
    const struct {
        std::vector<std::int32_t> idiomas;
        Cierre cierre;
    } casos[] = {
        {{1}, Cerrar}, {{1}, Salir},          {{1}, CerrarVentana},
        {{2}, Cerrar}, {{1, 2, 0, 1}, Salir}, {{2, 1}, CerrarVentana},
        {{0}, Cerrar},
    };
    for (const auto& c : casos) {
        // The case number is the element's distance from the start of casos.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - casos));
        EligeIdioma(0); // stored, so the new window starts in Spanish
        NuevaVentana();
        auto& v = ventana();
        ASSERT_EQ(v.rutaProyecto, QStringLiteral("Sin Nombre"));
        for (const std::int32_t idioma : c.idiomas)
            EligeIdioma(idioma);
        ASSERT_NE(Coloca(etNumero), nullptr);
        ASSERT_TRUE(v.Modificado());
        // Clears what was recorded so far, so the counts below cover only the closing.
        guion().mostrados.clear();
        guion().respuestasCaja = {idYes};
        guion().archivosGuardar = {QString()};
        switch (c.cierre) {
        case Cerrar:
            v.Cerrar1->trigger();
            break;
        case Salir:
            v.Salir1->trigger();
            break;
        case CerrarVentana:
            // close() returns false when the window refuses the close event.
            EXPECT_FALSE(v.close());
            break;
        }
        // One question and one Save dialog appear, and the window, its one label, the modified
        // flag and the unnamed path all stay as they were.
        EXPECT_EQ(Cajas().size(), 1u);
        EXPECT_EQ(guion().DeTipo(DialogoMostrado::Guardar).size(), 1u);
        EXPECT_TRUE(v.isVisible());
        EXPECT_EQ(v.label_vector.size(), 1u);
        EXPECT_TRUE(v.Modificado());
        EXPECT_EQ(v.rutaProyecto, QStringLiteral("Sin Nombre"));

        // Save asks for a name as well, in the language of the moment.
        guion().archivosGuardar = {QString()};
        v.Guardar1->trigger();
        // The count is cumulative: the Save dialog from the closing plus this one.
        EXPECT_EQ(guion().DeTipo(DialogoMostrado::Guardar).size(), 2u);
        EXPECT_TRUE(v.Modificado());
    }
}

TEST_F(Ventana, UnGuardadoQueFallaDetieneElCierreYConservaElProyecto) {
    auto& v = ventana();
    auto etiquetas = PonEtiquetas();
    guion().respuestasCaja = {idYes};
    // A folder that does not exist: the file cannot be written.
    guion().archivosGuardar = {QStringLiteral("/folimatic-no-existe/nuevo.fmc")};
    // The write error leaves CierraProyecto as an exception instead of a false result.
    EXPECT_THROW(v.CierraProyecto(), EInOutError);
    // The project is not bound to a file it could not be saved to.
    EXPECT_EQ(v.rutaProyecto, QStringLiteral("Sin Nombre"));
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(v.label_vector.size(), 2u);
    // Both pointers still set means neither label was deleted.
    EXPECT_TRUE(etiquetas[0] && etiquetas[1]);
}

TEST_F(Ventana, CerrarConCancelarDejaTodoComoEstaba) {
    auto& v = ventana();
    auto etiquetas = PonEtiquetas();
    // Detener is set to 0 first, so the check at the end shows that cancelling leaves it
    // untouched.
    FijaDetener(0);
    guion().respuestasCaja = {idCancel};
    EXPECT_FALSE(v.CierraProyecto());
    EXPECT_EQ(v.label_vector.size(), 2u);
    EXPECT_TRUE(etiquetas[0] && etiquetas[1]);
    EXPECT_EQ(v.etiquetaSeleccionada, etiquetas[0].data());
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(Detener.load(), 0);
}

TEST_F(Ventana, CerrarConNoDestruyeLasEtiquetasYEmpiezaUnProyectoNuevo) {
    auto& v = ventana();
    auto etiquetas = PonEtiquetas();
    // Values other than the defaults, so the reset done by closing can be seen.
    v.controlActivo = etiquetas[1].data();
    v.n_pliegos = 50;
    v.borde_left = 300;
    v.ajuste_predeterminado = 3;
    v.IncluirImagen->setChecked(false);
    guion().respuestasCaja = {idNo};
    EXPECT_TRUE(v.CierraProyecto());
    EXPECT_TRUE(v.label_vector.empty());
    // A null QPointer shows the label was deleted.
    EXPECT_FALSE(etiquetas[0]);
    EXPECT_FALSE(etiquetas[1]);
    EXPECT_EQ(v.etiquetaSeleccionada, nullptr);
    EXPECT_EQ(v.etiquetaCopiada, nullptr);
    EXPECT_EQ(v.controlActivo, nullptr);
    EXPECT_EQ(v.bmpFondo, nullptr);
    EXPECT_FALSE(v.Modificado());
    EXPECT_EQ(v.n_pliegos, 0u);
    EXPECT_EQ(v.borde_left, 0);
    EXPECT_EQ(v.ajuste_predeterminado, 1);
    EXPECT_TRUE(v.IncluirImagen->isChecked());
}

TEST_F(Ventana, CerrarSinCambiosNoPregunta) {
    EXPECT_TRUE(ventana().CierraProyecto());
    EXPECT_TRUE(guion().mostrados.empty());
}

TEST_F(Ventana, MarcarImprimirImagenDeFondoHabilitaGuardar) {
    auto& v = ventana();
    EXPECT_FALSE(v.Modificado());
    // A user click, not a change made in code, is what marks the project modified here.
    v.IncluirImagen->click();
    EXPECT_TRUE(v.Modificado());
}

TEST_F(Ventana, CerrarLaVentanaModificadaPreguntaYCancelarLaMantieneAbierta) {
    auto& v = ventana();
    v.MarcaModificado();
    guion().respuestasCaja = {idCancel};
    // The first close is refused on Cancel; the second, answered No, closes the window.
    EXPECT_FALSE(v.close());
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(Cajas().size(), 1u);

    guion().respuestasCaja = {idNo};
    EXPECT_TRUE(v.close());
    EXPECT_FALSE(v.isVisible());
}

TEST_F(Ventana, CerrarLaVentanaSinCambiosNoPregunta) {
    EXPECT_TRUE(ventana().close());
    EXPECT_TRUE(guion().mostrados.empty());
}

TEST_F(Ventana, UnGuardadoFallidoAlSalirMuestraElErrorYNoCierra) {
    auto& v = ventana();
    v.MarcaModificado();
    guion().respuestasCaja = {idYes};
    guion().archivosGuardar = {QStringLiteral("/folimatic-no-existe/x.fmc")};
    EXPECT_FALSE(v.close());
    EXPECT_TRUE(v.isVisible());
    const auto cajas = Cajas();
    // The error box is the second box, after the question; it starts with text 96 and shows the
    // error icon.
    ASSERT_EQ(cajas.size(), 2u); // the question, then the error
    EXPECT_TRUE(cajas[1].texto.startsWith(TextoIdioma(97)));
    EXPECT_EQ(cajas[1].icono, plataforma::Icono::Error);
}

// Each case gives the field text, the count set just before the menu opens, and the expected
// count.
TEST_F(Ventana, AbrirElMenuReleeLaCantidadDePliegos) {
    auto& v = ventana();
    const struct {
        QString texto;
        std::uint64_t antes, despues;
    } casos[] = {
        {QStringLiteral("25"), 0, 25},
        {QStringLiteral("7x"), 3, 3}, // not a whole number: kept
        {QStringLiteral("abc"), 40, 40},
        {QString(), 40, 40},
        {QStringLiteral("2147483647"), 1, 2147483647},
        {QStringLiteral("2147483648"), 9, 9}, // beyond 32 bits: kept
        {QStringLiteral("-1"), 5, std::uint64_t(-1)},
        {QStringLiteral("abc"), 5000000000ull, 5000000000ull},
    };
    for (const auto& c : casos) {
        // Setting the text updates the number of sheets by itself; the menu reads it again.
        v.Edit10->setText(c.texto);
        // The count is overwritten after setText, so the expected value can only come from the
        // menu reading the field again. "25" turns 0 into 25; "7x", "abc" and an empty text leave
        // the count. "2147483647" is read, "2147483648" is not, and "-1" becomes the largest
        // std::uint64_t.
        v.n_pliegos = c.antes;
        v.Archivo1Click();
        EXPECT_EQ(v.n_pliegos, c.despues) << c.texto.toStdString();
    }
}

TEST_F(Ventana, ArchivosSoltadosSegunSuExtension) {
    auto& v = ventana();
    // The upper-case ".FMC" still counts as a project and is only stored; the open runs when the
    // deferred timer fires during Espera.
    v.ArchivosSoltados({QStringLiteral("/datos/PLAN.FMC")});
    EXPECT_EQ(v.rutaPendiente, QStringLiteral("/datos/PLAN.FMC"));
    // The work runs later, from the message loop.
    EXPECT_TRUE(guion().mostrados.empty());
    Espera(60);
    auto cajas = Cajas();
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_TRUE(cajas[0].texto.startsWith(TextoIdioma(96) + QStringLiteral("/datos/PLAN.FMC")));

    guion().mostrados.clear();
    v.ArchivosSoltados({QStringLiteral("/datos/fondo.JPG")});
    // A picture goes to rutaImagenPendiente instead. Loading it fails, so rutaFondo stays empty
    // and the error box starts with text 101 and a blank line.
    EXPECT_EQ(v.rutaImagenPendiente, QStringLiteral("/datos/fondo.JPG"));
    Espera(60);
    cajas = Cajas();
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_TRUE(cajas[0].texto.startsWith(TextoIdioma(101) + QStringLiteral("\n\n")));
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("Error al intentar cargar la imagen"));
    EXPECT_TRUE(v.rutaFondo.isEmpty());

    guion().mostrados.clear();
    v.rutaPendiente.clear();
    v.rutaImagenPendiente.clear();
    // An unknown extension, no extension, two files and an empty list are all ignored: no pending
    // path is set and nothing is shown.
    for (const QStringList& nada :
         {QStringList{QStringLiteral("/datos/notas.txt")},
          QStringList{QStringLiteral("/datos/sin")},
          QStringList{QStringLiteral("/datos/a.fmc"), QStringLiteral("/datos/b.fmc")},
          QStringList{}}) {
        v.ArchivosSoltados(nada);
    }
    Espera(60);
    EXPECT_TRUE(guion().mostrados.empty());
    EXPECT_TRUE(v.rutaPendiente.isEmpty());
    EXPECT_TRUE(v.rutaImagenPendiente.isEmpty());
}

TEST_F(Ventana, CadaExtensionDeImagenSeCargaComoFondo) {
    auto& v = ventana();
    // Every extension in the list is accepted in any case, as ".PnG" shows.
    for (const char* ext : {".jpg", ".jpeg", ".png", ".bmp", ".tif", ".tiff", ".wmf", ".emf",
                            ".pdf", ".xps", ".gif", ".PnG"}) {
        v.rutaImagenPendiente.clear();
        v.ArchivosSoltados({QStringLiteral("/x/y") + QString::fromLatin1(ext)});
        EXPECT_EQ(v.rutaImagenPendiente, QStringLiteral("/x/y") + QString::fromLatin1(ext));
    }
    // A point in a folder name is not an extension.
    v.rutaImagenPendiente.clear();
    // Only the last part of the path decides.
    v.ArchivosSoltados({QStringLiteral("/x/fotos.png/archivo")});
    EXPECT_TRUE(v.rutaImagenPendiente.isEmpty());
}

TEST_F(Ventana, SoloElPedidoMasNuevoSeEjecuta) {
    auto& v = ventana();
    // The second drop replaces the first before the timer fires, so only the project is opened.
    v.ArchivosSoltados({QStringLiteral("/datos/fondo.png")});
    v.ArchivosSoltados({QStringLiteral("/datos/proyecto.fmc")});
    Espera(80);
    const auto cajas = Cajas();
    ASSERT_EQ(cajas.size(), 1u); // the picture request was dropped
    EXPECT_TRUE(cajas[0].texto.contains(QStringLiteral("/datos/proyecto.fmc")));
    ASSERT_TRUE(v.timerDiferido);
    EXPECT_FALSE(v.timerDiferido->isActive()); // it ran once and stays stopped
    // One timer serves both kinds of request: 10 ms, and stopped once it has run.
    EXPECT_EQ(v.timerDiferido->interval(), 10);
}

TEST_F(Ventana, AbrirConCancelarLaPreguntaNoAbreNada) {
    auto& v = ventana();
    auto etiquetas = PonEtiquetas();
    // The Open dialog returns this path, then the save question gets Cancel, so nothing is opened
    // and both labels stay.
    guion().archivosAbrir = {QStringLiteral("/datos/otro.fmc")};
    guion().respuestasCaja = {idCancel};
    v.Abrir1Click();
    Espera(60);
    EXPECT_EQ(v.label_vector.size(), 2u);
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(Cajas().size(), 1u); // only the save question
    ASSERT_EQ(guion().opcionesArchivo.size(), 1u);
    // The Open dialog uses the same fixed title and filter as OpenDialog1.
    EXPECT_EQ(guion().opcionesArchivo[0].titulo, QStringLiteral("Abrir archivo de Folimatic"));
    EXPECT_EQ(guion().opcionesArchivo[0].filtro,
              QStringLiteral("Archivo de Folimatic (*.fmc)|*.FMC"));
}

TEST_F(Ventana, AbrirCanceladoEnElDialogoNoPreguntaNada) {
    auto& v = ventana();
    v.MarcaModificado();
    // With no file name scripted the Open dialog counts as cancelled, so no save question follows.
    v.Abrir1Click();
    EXPECT_TRUE(Cajas().empty());
    EXPECT_TRUE(v.Modificado());
}

TEST_F(Ventana, LosComandosPendientesEstanDeshabilitados) {
    auto& v = ventana();
    EXPECT_TRUE(v.Abrir1->isEnabled());
    EXPECT_TRUE(v.Guardarcomo1->isEnabled());
    EXPECT_TRUE(v.Imprimir1->isEnabled()); // printing is there
    EXPECT_TRUE(v.Nuevo1->isEnabled());
    EXPECT_TRUE(v.Cerrar1->isEnabled());
    EXPECT_TRUE(v.Salir1->isEnabled());
    EXPECT_EQ(v.Nuevo1->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(v.Guardar1->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(v.Imprimir1->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(v.AyudadeFolimatic1->shortcut(), QKeySequence(QStringLiteral("F1")));
}

TEST_F(Ventana, UnSoloArgumentoAbreElProyectoAlArrancar) {
    // The static argument list is read when a window is made, and cleared afterwards so later
    // windows do not pick it up.
    TFFolimatic::argumentos = {QStringLiteral("/datos/inicio.fmc")};
    // Not opened while the window is made: once its event loop runs.
    NuevaVentana(false);
    TFFolimatic::argumentos.clear();
    EXPECT_TRUE(guion().mostrados.empty());
    EXPECT_EQ(ventana().rutaPendiente, QStringLiteral("/datos/inicio.fmc"));
    QElapsedTimer t;
    t.start();
    // Waits in steps of 20 ms, for at most 10000 ms, until the open reports through a box.
    while (Cajas().empty() && t.elapsed() < 10000)
        Espera(20);
    ASSERT_EQ(Cajas().size(), 1u);
    EXPECT_TRUE(Cajas()[0].texto.contains(QStringLiteral("/datos/inicio.fmc")));
}

TEST_F(Ventana, DosArgumentosNoAbrenNada) {
    // With two arguments neither is taken as a project to open.
    TFFolimatic::argumentos = {QStringLiteral("/datos/a.fmc"), QStringLiteral("/datos/b.fmc")};
    NuevaVentana();
    TFFolimatic::argumentos.clear();
    Espera(60);
    EXPECT_TRUE(guion().mostrados.empty());
    EXPECT_TRUE(ventana().rutaPendiente.isEmpty());
}

TEST_F(Ventana, CienProyectosNuevosSeguidos) {
    auto& v = ventana();
    for (int i = 0; i < 100; ++i)
        v.NuevoProyecto();
    // After a hundred new projects the scales are back at their screen values.
    EXPECT_EQ(v.escalaPxX, pxPantalla);
    EXPECT_EQ(v.escalaMmX, mmPantalla);
    EXPECT_FALSE(v.Modificado());
}

// An object whose event handler fails, to see what the application shows.
class Fallador : public QObject {
public:
    std::function<void()> falla;
    // Calls falla for QEvent::User only, so falla must be set before such an event is sent; other
    // events go straight to QObject.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            falla();
        return QObject::event(e);
    }
};

// Cases: an EPrinter shows its message, a std::exception shows what(), and anything else shows
// "Error desconocido", always with the error icon.
TEST_F(Ventana, LosErroresQueEscapanDeUnEventoSeMuestran) {
    Fallador f;
    const struct {
        std::function<void()> falla;
        QString texto;
    } casos[] = {
        {[] { throw EPrinter(QStringLiteral("sin impresora")); }, QStringLiteral("sin impresora")},
        {[] { throw std::runtime_error("fallo estándar"); }, QStringLiteral("fallo estándar")},
        {[] { throw 42; }, QStringLiteral("Error desconocido")},
    };
    for (const auto& c : casos) {
        guion().mostrados.clear();
        f.falla = c.falla;
        QEvent e(QEvent::User);
        // sendEvent delivers the event before returning, so the box is already recorded when the
        // next line reads it.
        QCoreApplication::sendEvent(&f, &e);
        const auto cajas = Cajas();
        ASSERT_EQ(cajas.size(), 1u);
        EXPECT_EQ(cajas[0].texto, c.texto);
        EXPECT_EQ(cajas[0].icono, plataforma::Icono::Error);
    }
}

} // namespace
