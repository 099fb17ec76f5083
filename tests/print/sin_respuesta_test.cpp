// The window while the print system does not answer: a scheduler of the
// test's own, stopped (SIGSTOP) as a busy or distant print server is. New,
// Close, Open, the printer set-up and closing the project during a stalled
// run come back at once with what was last known; what the scheduler answers
// once it goes on is taken then.
#include "ImpresionPrueba.h"
#include "ProgramadorPropio.h"
#include "app/Controles.h"
#include "platform/Impresora.h"
#include "print/ConfigurarPagina.h"
#include "print/DialogoImpresora.h"
#include "print/TrabajoCups.h"
#include "support/Sanitizadores.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using plataforma::Printer;

namespace {

// A command is back within this: the short wait for an answer and the
// command's own work on a loaded machine, far from the scheduler's minute.
constexpr int kPlazoOrden = 5000 * kFactorTiempo;
// How long a stopped scheduler stays stopped at most, whatever the test does.
constexpr int kDetencionMaxima = 20000;

class SinRespuesta : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        // Records of held jobs go into a state folder of the test's own.
        ASSERT_TRUE(carpetaEstado.isValid());
        previo = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", carpetaEstado.path().toUtf8());
        programador = std::make_unique<ProgramadorPropio>();
        if (!programador->Error().isEmpty())
            GTEST_SKIP() << "no scheduler of the test's own: "
                         << programador->Error().toStdString();
        for (const QString& nombre : {cola, otra, tercera})
            ASSERT_TRUE(
                Lpadmin({QStringLiteral("-p"), nombre, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                         QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")}))
                << programador->Registro().toStdString();
        ASSERT_TRUE(Lpadmin({QStringLiteral("-d"), cola}));
        // The window starts on this scheduler, which answers.
        Printer().Reinicia();
        NuevaVentana();
        ASSERT_EQ(ventana().PrinterName, cola);
        ASSERT_EQ(ventana().nombrePapel, QStringLiteral("A4"));
    }
    void TearDown() override {
        Continua();
        PruebaVentana::TearDown();
        Printer().Reinicia();
        programador.reset();
        if (carpetaEstado.isValid())
            qputenv("XDG_STATE_HOME", previo);
    }

    bool Lpadmin(QStringList argumentos) {
        argumentos.prepend(programador->Socket());
        argumentos.prepend(QStringLiteral("-h"));
        QProcess p;
        p.start(QStringLiteral("lpadmin"), argumentos);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    // The scheduler stops answering; whatever the test does, it goes on after
    // kDetencionMaxima.
    void Detiene() {
        ASSERT_TRUE(programador->Senal(SIGSTOP));
        sigue = false;
        ProgramadorPropio* p = programador.get();
        detenido = std::thread([this, p] {
            std::unique_lock<std::mutex> g(m);
            cambio.wait_for(g, std::chrono::milliseconds(kDetencionMaxima),
                            [this] { return sigue; });
            p->Senal(SIGCONT);
        });
    }
    // The scheduler answers again.
    void Continua() {
        {
            std::lock_guard<std::mutex> g(m);
            sigue = true;
        }
        cambio.notify_all();
        if (detenido.joinable())
            detenido.join();
    }

    // Runs the event loop until `listo` or `ms` milliseconds.
    static bool EsperaA(const std::function<bool()>& listo, int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (!listo() && t.elapsed() < ms)
            QTest::qWait(20);
        return listo();
    }

    // A project file on the printer `impresora` with an A5 paper across.
    QString Proyecto(const QString& impresora) {
        const QString ruta = carpetaEstado.filePath(QStringLiteral("pedido.fmc"));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBFmajor_minor_version=1002\r\n[Impresora]\r\nPrinterName=" +
                impresora.toUtf8() +
                "\r\ndmOrientation=2\r\ndmPaperSize=11\r\nPaperSize=A5\r\n"
                "papermmx=210\r\npapermmy=148\r\nn_pliegos=5\r\n");
        return ruta;
    }

    static QString PapelDeLaImpresora() {
        const QPrinter* p = Printer().Elegida();
        return p ? p->pageLayout().pageSize().name() : QString();
    }
    static bool ApaisadaLaImpresora() {
        const QPrinter* p = Printer().Elegida();
        return p && p->pageLayout().orientation() == QPageLayout::Landscape;
    }

    const QString cola = QStringLiteral("folimatic-mudo");
    const QString otra = QStringLiteral("folimatic-mudo-otra");
    const QString tercera = QStringLiteral("folimatic-mudo-tercera");
    std::unique_ptr<ProgramadorPropio> programador;
    QTemporaryDir carpetaEstado;
    QByteArray previo;
    std::thread detenido;
    std::mutex m;
    std::condition_variable cambio;
    bool sigue = true;
};

// New and Close start the empty project at once, with the default printer
// and its paper as the print system last gave them; nothing is asked of the
// user.
TEST_F(SinRespuesta, NuevoYCerrarVuelvenEnseguidaConLaImpresoraConocida) {
    auto& v = ventana();
    const std::pair<const char*, void (TFFolimatic::*)()> ordenes[] = {
        {"New", &TFFolimatic::Nuevo1Click}, {"Close", &TFFolimatic::Cerrar1Click}};
    Detiene();
    for (const auto& [nombre, orden] : ordenes) {
        SCOPED_TRACE(nombre);
        v.PrinterName.clear();
        v.LabelImpresora->clear();
        v.papermmx = v.papermmy = 0;
        QElapsedTimer t;
        t.start();
        (v.*orden)();
        EXPECT_LT(t.elapsed(), kPlazoOrden) << "the window waited for the stopped scheduler";
        EXPECT_EQ(v.PrinterName, cola);
        EXPECT_EQ(v.LabelImpresora->text(), cola);
        EXPECT_FALSE(ImpresoraNoEncontrada(v.LabelImpresora));
        EXPECT_EQ(v.nombrePapel, QStringLiteral("A4"));
        EXPECT_NEAR(v.papermmx, 210, 0.2);
        EXPECT_NEAR(v.papermmy, 297, 0.2);
        EXPECT_EQ(v.Panel2->width(), v.MmAPxX(v.papermmx));
        EXPECT_EQ(Printer().NombreElegido(), cola);
    }
    EXPECT_TRUE(guion().mostrados.empty());
}

// Open reads the project at once. Its printer, which the window never used,
// is chosen by its name from the list last given, nothing prints meanwhile
// on another printer, and once the scheduler answers the printer takes the
// project's paper.
TEST_F(SinRespuesta, AbrirLeeElProyectoYSuImpresoraTomaElPapelCuandoResponde) {
    auto& v = ventana();
    const QString ruta = Proyecto(tercera);
    Detiene();
    guion().archivosAbrir.push_back(ruta);
    QElapsedTimer t;
    t.start();
    v.Abrir1Click();
    EXPECT_TRUE(
        EsperaA([&] { return v.windowTitle().endsWith(QStringLiteral("pedido")); }, kPlazoOrden));
    EXPECT_LT(t.elapsed(), kPlazoOrden) << "the window waited for the stopped scheduler";
    EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Simple).empty());
    EXPECT_EQ(v.PrinterName, tercera);
    EXPECT_EQ(v.LabelImpresora->text(), tercera);
    EXPECT_FALSE(ImpresoraNoEncontrada(v.LabelImpresora));
    EXPECT_EQ(v.LabelPapel->text(), QStringLiteral("A5"));
    EXPECT_EQ(v.Edit10->text(), QStringLiteral("5"));
    // The printer object has the project's printer, not the one before.
    EXPECT_EQ(Printer().NombreElegido(), tercera);
    EXPECT_EQ(Printer().Elegida(), nullptr) << "a Qt printer made without the print system";

    Continua();
    EXPECT_TRUE(EsperaA([] { return PapelDeLaImpresora() == QStringLiteral("A5"); }))
        << PapelDeLaImpresora().toStdString();
    EXPECT_TRUE(ApaisadaLaImpresora());
    EXPECT_EQ(Printer().NombreElegido(), tercera);
    EXPECT_EQ(v.PrinterName, tercera);
    EXPECT_FALSE(v.Modificado());
}

// A project whose printer the list last given does not hold: the print
// system cannot say whether it is installed, so its name stays, in red
// (nothing prints), and the answer decides once it comes.
TEST_F(SinRespuesta, UnaImpresoraFueraDeLaListaConocidaEsperaLaRespuesta) {
    auto& v = ventana();
    // Installed after the window last read the list.
    const QString nueva = QStringLiteral("folimatic-mudo-nueva");
    ASSERT_TRUE(Lpadmin({QStringLiteral("-p"), nueva, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                         QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")}));
    const QString ruta = Proyecto(nueva);
    Detiene();
    QElapsedTimer t;
    t.start();
    v.AbreProyecto(ruta);
    EXPECT_LT(t.elapsed(), kPlazoOrden) << "the window waited for the stopped scheduler";
    EXPECT_EQ(v.LabelImpresora->text(), nueva);
    EXPECT_TRUE(ImpresoraNoEncontrada(v.LabelImpresora));

    Continua();
    EXPECT_TRUE(EsperaA([&] { return !ImpresoraNoEncontrada(v.LabelImpresora); }));
    EXPECT_EQ(v.LabelImpresora->text(), nueva);
    EXPECT_TRUE(EsperaA([] { return PapelDeLaImpresora() == QStringLiteral("A5"); }));
    EXPECT_EQ(Printer().NombreElegido(), nueva);
}

// The printer set-up opens at once with the printers and papers last given,
// and says that the print system does not answer.
TEST_F(SinRespuesta, LaConfiguracionDeImpresoraMuestraLoConocidoYLoDice) {
    auto& v = ventana();
    Detiene();
    bool visto = false;
    guion().respuestasModal.push_back([&](QDialog& d) {
        auto* dialogo = qobject_cast<TPrinterSetupDialog*>(&d);
        if (!dialogo) {
            ADD_FAILURE() << "not the printer set-up dialog";
            return static_cast<int>(QDialog::Rejected);
        }
        visto = true;
        EXPECT_GE(dialogo->ComboImpresora->findText(otra), 0);
        EXPECT_EQ(dialogo->ComboImpresora->currentText(), cola);
        EXPECT_GT(dialogo->ComboPapel->count(), 10);
        EXPECT_EQ(dialogo->ComboPapel->currentText(), QStringLiteral("A4"));
        EXPECT_FALSE(dialogo->LabelEstado->isHidden());
        EXPECT_EQ(dialogo->LabelEstado->text(), TPrinterSetupDialog::TextoSinRespuesta(true));
        EXPECT_TRUE(dialogo->BotonAceptar->isEnabled());
        return static_cast<int>(QDialog::Rejected);
    });
    QElapsedTimer t;
    t.start();
    v.ConfiguraImpresora();
    EXPECT_LT(t.elapsed(), kPlazoOrden) << "the window waited for the stopped scheduler";
    EXPECT_TRUE(visto);
    EXPECT_FALSE(v.Modificado());
    EXPECT_EQ(v.PrinterName, cola);
}

// In the printer set-up, a printer never asked about while the scheduler is
// stopped shows that its papers are awaited, and cannot be chosen; its paper
// list fills once the scheduler answers.
TEST_F(SinRespuesta, LaListaDePapelesSeLlenaCuandoLleganLosPapeles) {
    auto& v = ventana();
    bool visto = false;
    guion().respuestasModal.push_back([&](QDialog& d) {
        auto* dialogo = qobject_cast<TPrinterSetupDialog*>(&d);
        if (!dialogo) {
            ADD_FAILURE() << "not the printer set-up dialog";
            return static_cast<int>(QDialog::Rejected);
        }
        visto = true;
        EXPECT_TRUE(dialogo->LabelEstado->isHidden());
        Detiene();
        QElapsedTimer t;
        t.start();
        dialogo->ComboImpresora->setCurrentIndex(dialogo->ComboImpresora->findText(otra));
        EXPECT_LT(t.elapsed(), kPlazoOrden) << "the dialog waited for the stopped scheduler";
        EXPECT_EQ(dialogo->ComboPapel->count(), 0);
        EXPECT_FALSE(dialogo->LabelEstado->isHidden());
        EXPECT_EQ(dialogo->LabelEstado->text(), TPrinterSetupDialog::TextoSinRespuesta(false));
        EXPECT_FALSE(dialogo->BotonAceptar->isEnabled());

        Continua();
        EXPECT_TRUE(EsperaA([&] { return dialogo->LabelEstado->isHidden(); }));
        EXPECT_GT(dialogo->ComboPapel->count(), 10);
        EXPECT_EQ(dialogo->ComboPapel->currentText(), QStringLiteral("A4"));
        EXPECT_EQ(dialogo->ComboPapel->itemText(dialogo->ComboPapel->count() - 1),
                  TPrinterSetupDialog::TextoMedidaPropia());
        EXPECT_TRUE(dialogo->BotonAceptar->isEnabled());
        // The papers taken are the printer's own: choosing one works.
        dialogo->ComboPapel->setCurrentIndex(dialogo->ComboPapel->findText(QStringLiteral("A5")));
        return static_cast<int>(QDialog::Accepted);
    });
    v.ConfiguraImpresora();
    EXPECT_TRUE(visto);
    EXPECT_EQ(v.PrinterName, otra);
    EXPECT_EQ(v.nombrePapel, QStringLiteral("A5"));
    EXPECT_EQ(PapelDeLaImpresora(), QStringLiteral("A5"));
}

// A printer chosen in the set-up just as the scheduler stops: its Qt printer
// cannot be made, so the choice is not taken, the project keeps its printer
// and the user is told why, at once.
TEST_F(SinRespuesta, UnaEleccionQueElSistemaNoPuedeTomarLoDice) {
    auto& v = ventana();
    guion().respuestasModal.push_back([&](QDialog& d) {
        auto* dialogo = qobject_cast<TPrinterSetupDialog*>(&d);
        if (!dialogo) {
            ADD_FAILURE() << "not the printer set-up dialog";
            return static_cast<int>(QDialog::Rejected);
        }
        dialogo->ComboImpresora->setCurrentIndex(dialogo->ComboImpresora->findText(otra));
        EXPECT_EQ(dialogo->ComboPapel->currentText(), QStringLiteral("A4"));
        Detiene();
        return static_cast<int>(QDialog::Accepted);
    });
    QElapsedTimer t;
    t.start();
    v.ConfiguraImpresora();
    EXPECT_LT(t.elapsed(), kPlazoOrden) << "the window waited for the stopped scheduler";
    const auto cajas = guion().DeTipo(DialogoMostrado::Caja);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto, TextoIdioma(194));
    EXPECT_EQ(v.PrinterName, cola);
    EXPECT_EQ(v.LabelImpresora->text(), cola);
    EXPECT_FALSE(v.Modificado());
    EXPECT_EQ(Printer().NombreElegido(), cola);
    EXPECT_EQ(PapelDeLaImpresora(), QStringLiteral("A4"));
}

// The window starts while the print system does not answer: it comes up at
// once without a printer, and takes the default printer and its paper once
// the scheduler answers.
TEST_F(SinRespuesta, LaVentanaQueEmpiezaSinRespuestaTomaLaImpresoraCuandoResponde) {
    // A scheduler whose printers the program never heard of.
    programador.reset();
    programador = std::make_unique<ProgramadorPropio>();
    ASSERT_TRUE(programador->Error().isEmpty()) << programador->Error().toStdString();
    ASSERT_TRUE(Lpadmin({QStringLiteral("-p"), cola, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                         QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")}));
    ASSERT_TRUE(Lpadmin({QStringLiteral("-d"), cola}));
    Printer().Reinicia();
    Detiene();
    QElapsedTimer t;
    t.start();
    NuevaVentana();
    EXPECT_LT(t.elapsed(), kPlazoOrden) << "the window waited for the stopped scheduler";
    auto& v = ventana();
    EXPECT_EQ(v.LabelImpresora->text(), TextoIdioma(121));
    EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Simple).empty());

    Continua();
    EXPECT_TRUE(EsperaA([&] { return v.PrinterName == cola && v.nombrePapel == "A4"; }))
        << v.LabelImpresora->text().toStdString();
    EXPECT_EQ(v.LabelImpresora->text(), cola);
    EXPECT_NEAR(v.papermmx, 210, 0.2);
    EXPECT_EQ(v.Panel2->width(), v.MmAPxX(v.papermmx));
    EXPECT_EQ(PapelDeLaImpresora(), QStringLiteral("A4"));
    EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Simple).empty());
}

// Closing the project while its run waits for a stopped scheduler: the run
// stops, and the new project comes at once with the printer last known.
TEST_F(SinRespuesta, CerrarDuranteUnaImpresionDetenidaNoEspera) {
    auto& v = ventana();
    MyLabel* numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
    const int pliegos = 20000;
    numero->Hasta = pliegos;
    v.Edit10->setText(QString::number(pliegos));
    v.fabricaTrabajo = [this] { return std::make_unique<TrabajoCups>(cola, PaginaA4(), 300); };
    guion().respuestaPredeterminada = plataforma::idNo;
    qint64 duracion = -1;
    AntesDeCadaPagina antes(v, [&](int pagina) {
        if (pagina == 3)
            Detiene();
        if (pagina != 6 || duracion >= 0)
            return;
        QElapsedTimer t;
        t.start();
        v.Cerrar1Click();
        duracion = t.elapsed();
    });
    QElapsedTimer total;
    total.start();
    v.ImprimePliegos(1, pliegos, 1, true);
    EXPECT_LT(total.elapsed(), kDetencionMaxima) << "the run waited for the stopped scheduler";
    ASSERT_GE(duracion, 0) << "the run did not get to its sixth page";
    EXPECT_LT(duracion, kPlazoOrden) << "Close waited for the stopped scheduler";
    EXPECT_TRUE(v.label_vector.empty());
    EXPECT_EQ(v.PrinterName, cola);
    EXPECT_EQ(v.LabelImpresora->text(), cola);
    EXPECT_EQ(v.nombrePapel, QStringLiteral("A4"));
}

} // namespace
