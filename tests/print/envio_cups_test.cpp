// A run's document reaches CUPS while the run goes on: seen in the spool of a
// scheduler of the test's own, which also times out jobs that wait for their
// document after two seconds instead of fifteen minutes.
#include "ImpresionPrueba.h"
#include "ProgramadorPropio.h"
#include "ProxyCups.h"
#include "RegistroRetenido.h"
#include "app/Puntero.h"
#include "platform/Impresora.h"
#include "platform/TareasFondo.h"
#include "print/RetenidosCups.h"
#include "print/TFPrint.h"
#include "print/TrabajoCups.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

QStringList Numeros(int desde, int hasta) {
    QStringList r;
    for (int n = desde; n <= hasta; ++n)
        r << QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    return r;
}

// A job on the queue that points the test's pointer at itself while it
// lives: the run frees its job, and the test's timers that look at the job
// may fire after that.
class TrabajoCupsSeguido : public TrabajoCups {
public:
    TrabajoCupsSeguido(TrabajoCups*& seguido, const QString& cola)
        : TrabajoCups(cola, PaginaA4(), 300), seguido_(seguido) {
        seguido_ = this;
    }
    ~TrabajoCupsSeguido() override { seguido_ = nullptr; }

private:
    TrabajoCups*& seguido_;
};

// The window printing on a queue of a scheduler of the test's own.
class EnvioCups : public PruebaVentana {
protected:
    void Prepara(const QStringList& ajustes) {
        // The records of held jobs go into a state folder of the test's own.
        ASSERT_TRUE(carpetaEstado.isValid());
        previo = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", carpetaEstado.path().toUtf8());
        programador = std::make_unique<ProgramadorPropio>(ajustes);
        if (!programador->Error().isEmpty())
            GTEST_SKIP() << "no scheduler of the test's own: "
                         << programador->Error().toStdString();
        ASSERT_TRUE(programador->CreaCola(cola)) << programador->Registro().toStdString();
        auto& v = ventana();
        numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
        v.fabricaTrabajo = [this] { return std::make_unique<TrabajoCupsSeguido>(trabajo, cola); };
        guion().respuestaPredeterminada = plataforma::idYes;
        for (int i = 0; i < 4; ++i)
            guion().respuestasModal.push_back([this](QDialog& d) {
                if (auto* m = qobject_cast<TFPuntero*>(&d))
                    mensajes << m->Label1->text();
                return static_cast<int>(QDialog::Accepted);
            });
    }
    void TearDown() override {
        EsperaReanudacion();
        espia.stop();
        enLaPagina.reset();
        PruebaVentana::TearDown();
        intermediario.reset();
        programador.reset();
        if (carpetaEstado.isValid())
            qputenv("XDG_STATE_HOME", previo);
    }
    // Notes the run's job number in `numeroTrabajo` once the job has one.
    void AnotaNumero() {
        if (trabajo && !numeroTrabajo)
            numeroTrabajo = trabajo->Numero();
    }
    // Runs `accion` on every pass of the message loop during the run.
    void Espia(std::function<void()> accion) {
        espia.setInterval(0);
        QObject::connect(&espia, &QTimer::timeout, &espia, std::move(accion));
        espia.start();
    }
    QStringList Registros() const {
        return QDir(carpetaEstado.path() + QStringLiteral("/folimatic"))
            .entryList({QStringLiteral("trabajo-*")}, QDir::Files);
    }
    // A go-between in front of the scheduler: this process's CUPS calls go
    // through it until `SinIntermediario`.
    ProxyCups& ConIntermediario() {
        intermediario = std::make_unique<ProxyCups>(
            programador->Socket(),
            QFileInfo(programador->Socket()).absolutePath() + QStringLiteral("/p.sock"));
        EXPECT_TRUE(intermediario->Activo());
        const QByteArray servidor = intermediario->Socket().toUtf8();
        cupsSetServer(servidor.constData());
        return *intermediario;
    }
    // The test's own questions straight to the scheduler again.
    void SinIntermediario() {
        const QByteArray propio = programador->Socket().toUtf8();
        cupsSetServer(propio.constData());
    }

    // The job's document as the scheduler received it.
    QString EsperaSalida(int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString ruta = programador->Documento();
            if (!ruta.isEmpty() && !TextoDePaginas(ruta).isEmpty())
                return ruta;
            QThread::msleep(100);
        }
        return QString();
    }

    // The document of job `numero` as the scheduler received it.
    QString EsperaDocumento(int numero, int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString ruta = programador->Documento(numero);
            if (!ruta.isEmpty() && !TextoDePaginas(ruta).isEmpty())
                return ruta;
            QThread::msleep(100);
        }
        return QString();
    }

    // At page `pagina` of the run, the scheduler is stopped (SIGSTOP) for
    // `ms` milliseconds; meanwhile the longest the window went without
    // handling its events goes into `mayorPausa`.
    void DetieneEnLaPagina(int pagina, int ms) {
        enLaPagina = std::make_unique<AntesDeCadaPagina>(ventana(), [this, pagina, ms](int pasada) {
            if (detenido.joinable() || pasada != pagina)
                return;
            numeroTrabajo = trabajo ? trabajo->Numero() : 0;
            ASSERT_TRUE(programador->Senal(SIGSTOP));
            enPausa = true;
            reloj.start();
            ProgramadorPropio* p = programador.get();
            detenido = std::thread([p, ms, this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                enPausa = false;
                p->Senal(SIGCONT);
            });
        });
        latido.setInterval(20);
        // Every gap between two turns of the event loop from the stop on, up to
        // the first turn after the scheduler goes on again.
        QObject::connect(&latido, &QTimer::timeout, &latido, [this] {
            if (!reloj.isValid() || medido)
                return;
            const qint64 ahora = reloj.elapsed();
            mayorPausa = std::max(mayorPausa, ahora - ultimoLatido);
            ultimoLatido = ahora;
            medido = !enPausa;
        });
        latido.start();
    }
    void EsperaReanudacion() {
        if (detenido.joinable())
            detenido.join();
        latido.stop();
    }

    const QString cola = QStringLiteral("folimatic-envio");
    std::unique_ptr<ProgramadorPropio> programador;
    std::unique_ptr<ProxyCups> intermediario;
    TrabajoCups* trabajo = nullptr; // the run's job while it lives
    MyLabel* numero = nullptr;
    QStringList mensajes;
    QTimer espia;
    std::unique_ptr<AntesDeCadaPagina> enLaPagina;
    QTemporaryDir carpetaEstado;
    QByteArray previo;
    std::thread detenido;
    std::atomic<bool> enPausa{false};
    QElapsedTimer reloj;
    qint64 mayorPausa = 0;
    qint64 ultimoLatido = 0;
    bool medido = false;
    QTimer latido;
    int numeroTrabajo = 0;
};

// The number printed on each page, however many digits it has (0 for a page
// without one).
std::vector<int> NumerosEnteros(const QString& pdf) {
    std::vector<int> numeros;
    static const QRegularExpression numero(QStringLiteral("S(\\d+)"));
    for (const QString& pagina : TextoDePaginas(pdf)) {
        const auto m = numero.match(pagina);
        numeros.push_back(m.hasMatch() ? m.captured(1).toInt() : 0);
    }
    return numeros;
}

// A bound of the test's own for a silent scheduler, while it lives.
struct PlazoCorto {
    int antes = TrabajoCups::plazoSinRespuestaMs;
    explicit PlazoCorto(int ms) { TrabajoCups::plazoSinRespuestaMs = ms; }
    ~PlazoCorto() { TrabajoCups::plazoSinRespuestaMs = antes; }
};

// The longest the window goes without handling its events, from its start
// until `Para`.
class MedidorDePausas {
public:
    MedidorDePausas() {
        latido.setInterval(20);
        QObject::connect(&latido, &QTimer::timeout, &latido, [this] {
            const qint64 ahora = reloj.elapsed();
            mayor = std::max(mayor, ahora - ultimo);
            ultimo = ahora;
        });
        reloj.start();
        latido.start();
    }
    qint64 Para() {
        mayor = std::max(mayor, reloj.elapsed() - ultimo);
        latido.stop();
        return mayor;
    }

private:
    QTimer latido;
    QElapsedTimer reloj;
    qint64 ultimo = 0, mayor = 0;
};

// The words of a system error, which say nothing to the user about a print.
bool HablaDelSistema(const QString& m) {
    for (const char* e : {"Success", "Bad file descriptor", "Broken pipe", "Connection reset"})
        if (m.contains(QLatin1String(e), Qt::CaseInsensitive))
            return true;
    return false;
}

TEST_F(EnvioCups, ElDocumentoCreceEnElProgramadorMientrasSeImprime) {
    Prepara({});
    auto& v = ventana();
    const int pliegos = 1500;
    v.Edit10->setText(QString::number(pliegos));
    numero->Hasta = pliegos;
    // What the scheduler holds of the job at every hundredth page.
    std::vector<qint64> recibido;
    {
        AntesDeCadaPagina antes(v, [&](int pagina) {
            if (pagina % 100 == 0)
                recibido.push_back(programador->MayorEnCola());
        });
        v.ImprimePliegos(1, pliegos, 1, true);
    }
    ASSERT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    ASSERT_GE(recibido.size(), 10u);
    // Well before the end the scheduler has part of the document, and more
    // of it as the run goes on.
    EXPECT_GT(recibido[4], 0);
    EXPECT_GT(recibido.back(), recibido[4]);
    EXPECT_GT(recibido[recibido.size() / 2], recibido[4]);

    const QString pdf = EsperaSalida();
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    EXPECT_EQ(NumerosDe(pdf), Numeros(1, pliegos));
}

TEST_F(EnvioCups, UnaPreguntaAbiertaMasQueLosPlazosDelProgramadorNoPierdeLaImpresion) {
    // The scheduler drops a job that waits two seconds for its document, and
    // closes a request that sends nothing for three.
    Prepara({QStringLiteral("MultipleOperationTimeout 2"), QStringLiteral("Timeout 3")});
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("5"));
    numero->Hasta = 5;
    // A background of noise: its picture alone opens the document on page 1.
    QRandomGenerator azar(7);
    v.bmpFondo = std::make_unique<QImage>(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            v.bmpFondo->setPixel(x, y, azar.generate() | 0xff000000u);
    v.fondoCargado = 1;
    v.IncluirImagen->setChecked(true);
    v.borde_left = v.borde_top = 1000;
    // On the third page a question stays open for five seconds, the menus
    // working as usual. The scheduler looks for late jobs every ten seconds,
    // and whenever a job comes: one comes after four, past its timeouts.
    bool abierta = false;
    qint64 recibido = 0;
    AntesDeCadaPagina antes(v, [&](int pagina) {
        if (abierta || pagina != 3)
            return;
        abierta = true;
        QEventLoop pregunta;
        // What the scheduler holds once the question has been open a second
        // (the pages before it still on their way on a loaded machine).
        QTimer::singleShot(1000, &pregunta, [&] { recibido = programador->MayorEnCola(); });
        QTimer::singleShot(4000, &pregunta, [this] {
            QProcess lp;
            lp.start(QStringLiteral("lp"),
                     {QStringLiteral("-h"), programador->Socket(), QStringLiteral("-d"), cola});
            lp.write("otro trabajo\n");
            lp.closeWriteChannel();
            lp.waitForFinished(5000);
        });
        QTimer::singleShot(5000, &pregunta, &QEventLoop::quit);
        pregunta.exec();
    });
    v.ImprimePliegos(1, 5, 1, true);
    ASSERT_TRUE(abierta);
    EXPECT_GE(recibido, 64 * 1024) << "the document was open during the question";
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    const QString pdf = EsperaSalida();
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    EXPECT_EQ(NumerosDe(pdf), Numeros(1, 5));
    // The background is in the document once, for every page.
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList lineas =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(lineas.size(), 5);
    QSet<QString> objetos;
    for (const QString& l : lineas)
        objetos << l.simplified().split(' ')[10];
    EXPECT_EQ(objetos.size(), 1);
}

TEST_F(EnvioCups, UnProgramadorDetenidoUnosSegundosNoCongelaLaVentanaYLaImpresionTermina) {
    Prepara({});
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("400"));
    numero->Hasta = 400;
    DetieneEnLaPagina(3, 4000);
    v.ImprimePliegos(1, 400, 1, true);
    EsperaReanudacion();
    EXPECT_GT(mayorPausa, 0) << "the window ran while the scheduler was stopped";
    EXPECT_LT(mayorPausa, 1000) << "the window stood still while the scheduler was stopped";
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    const QString pdf = EsperaSalida();
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    EXPECT_EQ(NumerosDe(pdf), Numeros(1, 400));
}

TEST_F(EnvioCups, UnProgramadorCalladoMasDelPlazoTerminaLaImpresionConElMotivoEnPalabras) {
    // One bound for the whole job, whatever its requests wait for: the
    // document's write, the job's question, the withdrawal.
    PlazoCorto plazo(3000);
    Prepara({});
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("400"));
    numero->Hasta = 400;
    DetieneEnLaPagina(3, 10000);
    v.ImprimePliegos(1, 400, 1, true);
    const qint64 trasLaParada = reloj.elapsed();
    // The run ended while the scheduler was still stopped, within the bound
    // (counted from the scheduler's last answer) and a second.
    EXPECT_TRUE(enPausa);
    EXPECT_LT(trasLaParada, 3000 + 1000);
    EsperaReanudacion();
    EXPECT_LT(mayorPausa, 1000);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].contains(TextoIdioma(194))) << mensajes[0].toStdString();
    EXPECT_FALSE(HablaDelSistema(mensajes[0])) << mensajes[0].toStdString();
    // Its job is withdrawn once the scheduler answers again, away from the
    // window, and its record goes then.
    ASSERT_GT(numeroTrabajo, 0);
    EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_CANCELED);
    QElapsedTimer t;
    t.start();
    while (!Registros().isEmpty() && t.elapsed() < 10000)
        Espera(50);
    EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
}

TEST_F(EnvioCups, UnaConsultaRespondidaConUnErrorDelProgramadorNoTerminaLaImpresion) {
    Prepara({});
    // The scheduler answers the second question on the job with an error of its own.
    ProxyCups& proxy = ConIntermediario();
    ASSERT_TRUE(proxy.Activo());
    proxy.Falla(IPP_OP_GET_JOB_ATTRIBUTES, IPP_STATUS_ERROR_INTERNAL, 1);
    // A run slow enough for the job to be asked after on the way.
    Espia([] { QThread::msleep(2); });
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("400"));
    numero->Hasta = 400;
    v.ImprimePliegos(1, 400, 1, true);
    EXPECT_EQ(proxy.Falladas(), 1);
    EXPECT_GT(proxy.Vistas(IPP_OP_GET_JOB_ATTRIBUTES), 2) << "the job was asked after again";
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    SinIntermediario();
    const QString pdf = EsperaSalida();
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    EXPECT_EQ(NumerosDe(pdf), Numeros(1, 400));
}

TEST_F(EnvioCups, UnaRecargaDelProgramadorDuranteLaImpresionNoDejaElTrabajoRetenido) {
    // A reload waits two seconds for the requests under way, not thirty.
    Prepara({QStringLiteral("ReloadTimeout 2")});
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("1500"));
    numero->Hasta = 1500;
    Espia([&] {
        // Once the document is on its way.
        if (numeroTrabajo || !trabajo || trabajo->Enviados() == 0)
            return;
        numeroTrabajo = trabajo->Numero();
        ASSERT_TRUE(programador->Senal(SIGHUP));
    });
    v.ImprimePliegos(1, 1500, 1, true);
    ASSERT_GT(numeroTrabajo, 0);
    for (const QString& m : mensajes)
        EXPECT_FALSE(HablaDelSistema(m)) << m.toStdString();
    // Printed whole, or withdrawn: never left held. (The test's own questions
    // wait for the scheduler to be back.)
    QElapsedTimer t;
    t.start();
    while (EstadoDe(cola, numeroTrabajo) == 0 && t.elapsed() < 20000)
        Espera(100);
    const int estado = ProgramadorPropio::EsperaFin(cola, numeroTrabajo);
    EXPECT_NE(estado, IPP_JSTATE_HELD) << mensajes.join('\n').toStdString();
    if (mensajes.isEmpty())
        EXPECT_EQ(estado, IPP_JSTATE_COMPLETED);
    else
        EXPECT_EQ(estado, IPP_JSTATE_CANCELED) << mensajes.join('\n').toStdString();
}

// A command given while the scheduler is stopped is carried out at once, the
// window never waiting for the scheduler: Cancel and closing the window send
// the pages made so far once the scheduler goes on, each with its number and
// none blank; closing the project (what Close, New and Open do to a run)
// withdraws the job.
enum class Orden { Cancelar, CerrarElProyecto, CerrarLaVentana };

class OrdenDuranteLaEspera : public EnvioCups, public ::testing::WithParamInterface<Orden> {};

TEST_P(OrdenDuranteLaEspera, SeAtiendeEnElActoYElTrabajoAcabaComoPide) {
    const Orden orden = GetParam();
    Prepara({});
    auto& v = ventana();
    const int pliegos = 20000;
    v.Edit10->setText(QString::number(pliegos));
    numero->Hasta = pliegos;
    DetieneEnLaPagina(3, 3000);
    bool dada = false, atendida = false;
    QTimer reloj;
    reloj.setInterval(50);
    QObject::connect(&reloj, &QTimer::timeout, &reloj, [&] {
        if (dada || !enPausa || this->reloj.elapsed() < 500)
            return;
        dada = true;
        switch (orden) {
        case Orden::Cancelar:
            QTest::mouseClick(v.SpeedButton3, Qt::LeftButton);
            break;
        case Orden::CerrarElProyecto:
            v.DetieneImpresion();
            break;
        case Orden::CerrarLaVentana:
            // Not saved: the window closes at once.
            guion().respuestasCaja.push_back(plataforma::idNo);
            v.close();
            EXPECT_FALSE(v.isVisible());
            break;
        }
        atendida = enPausa;
    });
    reloj.start();
    v.ImprimePliegos(1, pliegos, 1, true);
    reloj.stop();
    EsperaReanudacion();
    ASSERT_TRUE(dada);
    EXPECT_TRUE(atendida) << "the command waited for the scheduler";
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    ASSERT_GT(numeroTrabajo, 0);
    const int estado = ProgramadorPropio::EsperaFin(cola, numeroTrabajo);
    if (orden == Orden::CerrarElProyecto) {
        EXPECT_EQ(estado, IPP_JSTATE_CANCELED);
        return;
    }
    EXPECT_EQ(estado, IPP_JSTATE_COMPLETED);
    const QString pdf = EsperaSalida();
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    // The sheets numbered before the command, in order, none without its number.
    const std::vector<int> impresos = NumerosEnteros(pdf);
    EXPECT_LT(impresos.size(), std::size_t(pliegos));
    for (std::size_t i = 0; i < impresos.size(); ++i)
        if (impresos[i] != int(i) + 1) {
            ADD_FAILURE() << "page " << i + 1 << " of " << impresos.size() << " carries "
                          << impresos[i];
            break;
        }
}

INSTANTIATE_TEST_SUITE_P(Ordenes, OrdenDuranteLaEspera,
                         ::testing::Values(Orden::Cancelar, Orden::CerrarElProyecto,
                                           Orden::CerrarLaVentana),
                         [](const auto& i) {
                             switch (i.param) {
                             case Orden::Cancelar:
                                 return std::string("Cancelar");
                             case Orden::CerrarElProyecto:
                                 return std::string("CerrarElProyecto");
                             case Orden::CerrarLaVentana:
                                 return std::string("CerrarLaVentana");
                             }
                             return std::string();
                         });

// A page of three labels (two numbers and a barcode) that the scheduler
// leaves waiting while it is written, or that a sluggish scheduler keeps
// waiting again and again: Cancel then sends the pages made, every one with
// all its labels.
class PaginasEnteras : public EnvioCups {
protected:
    void Prepara3() {
        Prepara({});
        auto& v = ventana();
        barras = Barras(v, etCode128, 1, 50, 120, QStringLiteral("C"));
        zeta = Numero(v, 1, 1, 50, 260, QStringLiteral("Z-"));
        v.Edit10->setText(QString::number(pliegos));
        for (MyLabel* e : {numero, barras, zeta})
            e->Hasta = pliegos;
    }
    // The sheets of the document: all their labels on every page, 1…k in
    // order, the last page's barcode read back. The number of pages.
    int Comprueba(const QString& pdf) {
        const QStringList paginas = TextoDePaginas(pdf);
        EXPECT_FALSE(paginas.isEmpty());
        for (int i = 0; i < paginas.size(); ++i) {
            const QString n = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            EXPECT_TRUE(paginas[i].contains(QStringLiteral("S") + n) &&
                        paginas[i].contains(QStringLiteral("Z-") + n))
                << "page " << i + 1 << " of " << paginas.size() << ": "
                << paginas[i].simplified().toStdString();
        }
        if (!paginas.isEmpty()) {
            const int k = static_cast<int>(paginas.size());
            EXPECT_EQ(CodigosDePagina(pdf, k),
                      QStringList{QStringLiteral("CODE-128:C%1").arg(k, 4, 10, QLatin1Char('0'))})
                << "page " << k;
        }
        return static_cast<int>(paginas.size());
    }
    const int pliegos = 20000;
    MyLabel* barras = nullptr;
    MyLabel* zeta = nullptr;
};

TEST_F(PaginasEnteras, UnaParadaDentroDeLasEtiquetasYCancelar) {
    Prepara3();
    auto& v = ventana();
    // The scheduler stops once the document is on its way, most likely while
    // a page is being drawn; Cancel 0.3 s later; the scheduler goes
    // on two seconds after that.
    std::thread parada;
    std::atomic<bool> detenido{false};
    Espia([&] {
        if (parada.joinable() || !trabajo || trabajo->Enviados() == 0)
            return;
        numeroTrabajo = trabajo->Numero();
        ProgramadorPropio* p = programador.get();
        parada = std::thread([p, &detenido] {
            std::this_thread::sleep_for(std::chrono::milliseconds(37));
            p->Senal(SIGSTOP);
            detenido = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            p->Senal(SIGCONT);
        });
    });
    QTimer cancelar;
    cancelar.setInterval(20);
    QElapsedTimer desde;
    QObject::connect(&cancelar, &QTimer::timeout, &cancelar, [&] {
        if (!detenido)
            return;
        if (!desde.isValid())
            desde.start();
        else if (desde.elapsed() >= 300 && v.PProgress->isVisible())
            QTest::mouseClick(v.SpeedButton3, Qt::LeftButton);
    });
    cancelar.start();
    v.ImprimePliegos(1, pliegos, 1, true);
    cancelar.stop();
    espia.stop();
    if (parada.joinable())
        parada.join();
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    ASSERT_GT(numeroTrabajo, 0);
    EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_COMPLETED);
    const QString pdf = EsperaSalida();
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    EXPECT_LT(Comprueba(pdf), pliegos);
}

TEST_F(PaginasEnteras, UnProgramadorLentoYCancelarVariasVeces) {
    Prepara3();
    auto& v = ventana();
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        trabajo = nullptr;
        numeroTrabajo = 0;
        mensajes.clear();
        // Stopped 120 ms of every 150 ms from the start of the run on.
        std::atomic<bool> lento{true};
        ProgramadorPropio* p = programador.get();
        std::thread tropiezos([p, &lento] {
            while (lento) {
                p->Senal(SIGSTOP);
                std::this_thread::sleep_for(std::chrono::milliseconds(120));
                p->Senal(SIGCONT);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        });
        QElapsedTimer t;
        QTimer cancelar;
        cancelar.setInterval(20);
        QObject::connect(&cancelar, &QTimer::timeout, &cancelar, [&] {
            AnotaNumero();
            if (!t.isValid() && numeroTrabajo)
                t.start();
            // Cancel at a moment of its own in each pass, and before the run
            // is over on a machine fast enough to make its pages sooner.
            const bool mitad = trabajo && trabajo->Paginas() >= pliegos / 2 + 1000 * vez;
            if (t.isValid() && (t.elapsed() >= 800 + 200 * vez || mitad) &&
                v.PProgress->isVisible())
                QTest::mouseClick(v.SpeedButton3, Qt::LeftButton);
        });
        cancelar.start();
        v.ImprimePliegos(1, pliegos, 1, true);
        cancelar.stop();
        lento = false;
        tropiezos.join();
        p->Senal(SIGCONT);
        EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString() << "\n"
                                        << programador->Registro().right(6000).toStdString();
        ASSERT_GT(numeroTrabajo, 0);
        EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_COMPLETED);
        const QString pdf = EsperaDocumento(numeroTrabajo);
        ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
        EXPECT_LT(Comprueba(pdf), pliegos);
    }
}

// Closing the project while the finished document waits for the scheduler
// (its release unanswered): the run ends as the user asked, without an
// error, and the job is withdrawn.
TEST_F(EnvioCups, CerrarMientrasSaleElDocumentoNoEsUnError) {
    PlazoCorto plazo(3000);
    Prepara({});
    ProxyCups& proxy = ConIntermediario();
    ASSERT_TRUE(proxy.Activo());
    proxy.Retiene(IPP_OP_RELEASE_JOB);
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("50"));
    numero->Hasta = 50;
    bool cerrado = false;
    Espia([&] {
        if (cerrado || proxy.Vistas(IPP_OP_RELEASE_JOB) == 0)
            return;
        cerrado = true;
        numeroTrabajo = trabajo ? trabajo->Numero() : 0;
        v.DetieneImpresion();
    });
    v.ImprimePliegos(1, 50, 1, true);
    espia.stop();
    ASSERT_TRUE(cerrado);
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    ASSERT_GT(numeroTrabajo, 0);
    SinIntermediario();
    EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_CANCELED);
}

// The release of the whole document is sent and its answer is lost, comes
// after the bound, or comes about when the bound ends (where the window's
// clock and the job's thread's would race), or the scheduler stalls once it
// has the release: the job prints every page and is never withdrawn, and the
// run never says that it failed. A scheduler that answers again says how the
// job fares (it prints: nothing to say); one that stays silent leaves the
// run saying what it knows, that the job was handed over unconfirmed.
TEST_F(EnvioCups, UnaLiberacionSinRespuestaNoDaPorFallidoUnTrabajoQueSeImprime) {
    const int plazo = 2000;
    PlazoCorto corto(plazo);
    Prepara({});
    struct Caso {
        const char* que;
        int retrasoMs; // of the release's answer; lost when negative
        bool calla;    // the scheduler stops once it has the release, until the run ends
    };
    const Caso casos[] = {
        {"answer lost", -1, false},
        {"answer after the bound", plazo + 2000, false},
        {"answer about when the bound ends", plazo, false},
        {"scheduler stalled after the release", -1, true},
    };
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("20"));
    numero->Hasta = 20;
    const Caso* actual = nullptr;
    bool detenido = false;
    Espia([&] {
        AnotaNumero();
        if (actual->calla && !detenido && intermediario->Vistas(IPP_OP_RELEASE_JOB) > 0)
            detenido = programador->Senal(SIGSTOP);
    });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        actual = &c;
        detenido = false;
        trabajo = nullptr;
        numeroTrabajo = 0;
        mensajes.clear();
        ProxyCups& proxy = ConIntermediario();
        ASSERT_TRUE(proxy.Activo());
        proxy.RetrasaRespuesta(IPP_OP_RELEASE_JOB, c.retrasoMs);
        v.ImprimePliegos(1, 20, 1, true);
        if (detenido)
            programador->Senal(SIGCONT);
        SinIntermediario();
        ASSERT_GT(numeroTrabajo, 0);
        EXPECT_GE(proxy.Vistas(IPP_OP_RELEASE_JOB), 1);
        EXPECT_EQ(detenido, c.calla);
        EXPECT_LE(mensajes.size(), 1) << mensajes.join('\n').toStdString();
        if (c.calla) {
            EXPECT_EQ(mensajes.size(), 1);
        }
        for (const QString& m : mensajes)
            EXPECT_EQ(m.toStdString(), TextoIdioma(202).arg(numeroTrabajo).toStdString());
        EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_COMPLETED);
        const QString pdf = EsperaDocumento(numeroTrabajo);
        ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
        EXPECT_EQ(NumerosDe(pdf), Numeros(1, 20));
        // The job is asked after until the scheduler answers; then its
        // record goes. Never was it withdrawn.
        QElapsedTimer t;
        t.start();
        while (!Registros().isEmpty() && t.elapsed() < 20000)
            Espera(50);
        EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
        EXPECT_EQ(proxy.Vistas(IPP_OP_CANCEL_JOB), 0);
        intermediario.reset();
    }
    espia.stop();
}

// A queue that is paused (cupsdisable) takes the job, which waits there and
// prints once the queue is resumed: the run says so when it ends, so that
// the job is not printed twice.
TEST_F(EnvioCups, UnaColaEnPausaLoDiceAlTerminarYElTrabajoEsperaEnElla) {
    Prepara({});
    const auto orden = [this](const char* programa) {
        QProcess p;
        p.start(QString::fromLatin1(programa), {QStringLiteral("-h"), programador->Socket(), cola});
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    };
    ASSERT_TRUE(orden("cupsdisable"));
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("5"));
    numero->Hasta = 5;
    Espia([this] { AnotaNumero(); });
    v.ImprimePliegos(1, 5, 1, true);
    espia.stop();
    ASSERT_GT(numeroTrabajo, 0);
    ASSERT_EQ(mensajes.size(), 1) << mensajes.join('\n').toStdString();
    EXPECT_EQ(mensajes[0].toStdString(),
              TextoIdioma(203).arg(cola, QString::number(numeroTrabajo)).toStdString());
    // Released, waiting on its queue: nothing of it is left to withdraw.
    EXPECT_EQ(EstadoDe(cola, numeroTrabajo), IPP_JSTATE_PENDING);
    EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
    ASSERT_TRUE(orden("cupsenable"));
    EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_COMPLETED);
    const QString pdf = EsperaDocumento(numeroTrabajo);
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    EXPECT_EQ(NumerosDe(pdf), Numeros(1, 5));
}

// A scheduler whose every answer comes in two parts, its fields and then,
// 0.3 s later, the rest (a busy or distant one): the run takes each answer
// whole. Exactly one job is made, and it prints every sheet.
TEST_F(EnvioCups, UnaRespuestaQueLlegaEnDosTiemposSeLeeEntera) {
    PlazoCorto plazo(6000);
    Prepara({});
    const CapacidadesCopias directas = LeeCapacidadesCopias(cola);
    ASSERT_TRUE(directas.copias);
    ProxyCups& proxy = ConIntermediario();
    ASSERT_TRUE(proxy.Activo());
    proxy.Entrecorta(300);
    // What the queue offers, asked as the print dialog has it asked, reads
    // the same.
    PreguntaCapacidades(cola, true);
    QElapsedTimer espera;
    espera.start();
    while (!CapacidadesConocidas(cola) && espera.elapsed() < 10000)
        QThread::msleep(20);
    const std::optional<CapacidadesCopias> c = CapacidadesConocidas(cola);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->copias, directas.copias);
    EXPECT_EQ(c->intercalar, directas.intercalar);
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("3"));
    numero->Hasta = 3;
    Espia([this] { AnotaNumero(); });
    v.ImprimePliegos(1, 3, 1, true);
    espia.stop();
    proxy.Entrecorta(0);
    SinIntermediario();
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    EXPECT_EQ(proxy.Vistas(IPP_OP_CREATE_JOB), 1);
    ASSERT_GT(numeroTrabajo, 0);
    EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_COMPLETED);
    // No other job of the run's was left on the queue.
    cups_job_t* trabajos = nullptr;
    const QByteArray nombre = cola.toUtf8();
    const int n =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, nombre.constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<int> numeros;
    for (int i = 0; i < n; ++i)
        numeros << trabajos[i].id;
    cupsFreeJobs(n, trabajos);
    EXPECT_EQ(numeros, QList<int>{numeroTrabajo});
    const QString pdf = EsperaDocumento(numeroTrabajo);
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    EXPECT_EQ(NumerosEnteros(pdf), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
}

// The scheduler makes the job but answers its Create-Job after the bound, or
// never: the run ends saying that the print system stopped answering, and
// the job that the scheduler made is withdrawn all the same, its record with
// it: once the late answer is read, or, when none comes, by the next print's
// look for left-over jobs. No job is left held.
TEST_F(EnvioCups, UnTrabajoCuyaCreacionSeRespondeTardeNoQuedaRetenido) {
    struct Caso {
        const char* que;
        int retrasoMs; // < 0: never
    };
    const Caso casos[] = {{"answered late", 5000}, {"never answered", -1}};
    Prepara({});
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("3"));
    numero->Hasta = 3;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        mensajes.clear();
        ProxyCups& proxy = ConIntermediario();
        ASSERT_TRUE(proxy.Activo());
        proxy.RetrasaRespuesta(IPP_OP_CREATE_JOB, c.retrasoMs);
        {
            PlazoCorto plazo(2000);
            v.ImprimePliegos(1, 3, 1, true);
        }
        ASSERT_EQ(mensajes.size(), 1);
        EXPECT_TRUE(mensajes[0].contains(TextoIdioma(194))) << mensajes[0].toStdString();
        EXPECT_EQ(proxy.Vistas(IPP_OP_CREATE_JOB), 1);
        SinIntermediario();
        // The job the scheduler made, held while its number is unknown.
        QList<TrabajoVisto> trabajos;
        QElapsedTimer t;
        t.start();
        while (trabajos.isEmpty() && t.elapsed() < 10000) {
            Espera(50);
            trabajos = TrabajosDe(cola);
        }
        ASSERT_EQ(trabajos.size(), 1);
        const int hecho = trabajos.first().numero;
        if (c.retrasoMs < 0) {
            // The program waits for the answer up to ten bounds (its job's
            // threads end then); then the next print looks for the job.
            t.restart();
            while (plataforma::tareas::Pendientes() > 0 && t.elapsed() < 60000)
                Espera(100);
            ASSERT_EQ(plataforma::tareas::Pendientes(), 0);
            EXPECT_GE(t.elapsed(), 10 * 2000 - 5000) << "the answer was waited for past the bound";
            mensajes.clear();
            // A go-between afresh, on the same socket.
            intermediario.reset();
            ConIntermediario();
            Espia([this] { AnotaNumero(); });
            numeroTrabajo = 0;
            v.ImprimePliegos(1, 3, 1, true);
            espia.stop();
            SinIntermediario();
            EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
            ASSERT_GT(numeroTrabajo, hecho);
            EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_COMPLETED);
        }
        t.restart();
        while (EstadoDe(cola, hecho) == IPP_JSTATE_HELD && t.elapsed() < 30000)
            Espera(100);
        EXPECT_EQ(EstadoDe(cola, hecho), IPP_JSTATE_CANCELED);
        t.restart();
        while (!Registros().isEmpty() && t.elapsed() < 10000)
            Espera(50);
        EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
        for (const TrabajoVisto& j : TrabajosDe(cola))
            EXPECT_NE(j.estado, IPP_JSTATE_HELD) << "job " << j.numero << " left held";
        for (const TrabajoVisto& j : TrabajosDe(cola))
            cupsCancelJob2(CUPS_HTTP_DEFAULT, cola.toUtf8().constData(), j.numero, 1);
        intermediario.reset();
    }
}

// The look for jobs that earlier runs left held goes first on the job's own
// connection: each of its answers counts as the scheduler answering. Twelve
// left-over records, a scheduler that takes 0.4 s an answer and a bound of
// 3 s: the run prints, and the records go.
TEST_F(EnvioCups, LaBusquedaDeTrabajosAntiguosCuentaComoRespuesta) {
    PlazoCorto plazo(3000);
    Prepara({});
    ProxyCups& proxy = ConIntermediario();
    ASSERT_TRUE(proxy.Activo());
    // Left by programs that died, on this scheduler (through the same
    // go-between), for jobs that have gone since.
    for (int i = 0; i < 12; ++i) {
        RegistroRetenido r;
        r.servidor = proxy.Socket();
        r.numero = 900 + i;
        r.nombre = QStringLiteral("folimatic");
        r.uuid =
            QStringLiteral("urn:uuid:00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        r.creado = 1;
        ASSERT_FALSE(r.Escribe(QStringLiteral("trabajo-9-%1").arg(i)).isEmpty());
    }
    ASSERT_EQ(Registros().size(), 12);
    proxy.Entrecorta(400);
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("3"));
    numero->Hasta = 3;
    Espia([this] { AnotaNumero(); });
    v.ImprimePliegos(1, 3, 1, true);
    espia.stop();
    proxy.Entrecorta(0);
    SinIntermediario();
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    EXPECT_GE(proxy.Vistas(IPP_OP_GET_JOB_ATTRIBUTES), 12);
    ASSERT_GT(numeroTrabajo, 0);
    EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_COMPLETED);
    const QString pdf = EsperaDocumento(numeroTrabajo);
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    EXPECT_EQ(NumerosEnteros(pdf), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
}

// An error of a run says its first line once, in a language where the run's
// heading and the error's own are the same words.
TEST_F(EnvioCups, UnErrorDeLaImpresionDiceSuPrimeraLineaUnaVez) {
    const std::int32_t idioma = IdiomaActual;
    IdiomaActual = 1;
    Prepara({});
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("400"));
    numero->Hasta = 400;
    int cancelado = 0;
    AntesDeCadaPagina antes(v, [&](int pagina) {
        if (cancelado || pagina != 5 || !trabajo)
            return;
        // Someone cancels the job from the queue's window; the run hears of it.
        cancelado = trabajo->Numero();
        const QByteArray nombre = cola.toUtf8();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nombre.constData(), cancelado, 0);
        QElapsedTimer t;
        t.start();
        while (plataforma::Printer().Printing() && t.elapsed() < 20000)
            QThread::msleep(20);
    });
    v.ImprimePliegos(1, 400, 1, true);
    IdiomaActual = idioma;
    ASSERT_GT(cancelado, 0);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(
        mensajes[0],
        QStringLiteral("Error while printing.\n\nPrint job %1 was cancelled.").arg(cancelado));
}

// The print dialog opens at once while the scheduler is stopped: what the
// printer offers for copies is asked away from the window.
TEST_F(EnvioCups, ElDialogoDeImprimirNoEsperaAlProgramador) {
    Prepara({});
    auto& v = ventana();
    guion().respuestasModal.clear();
    bool abierto = false;
    guion().respuestasModal.push_back([&](QDialog& d) {
        abierto = qobject_cast<TFPrint*>(&d) != nullptr;
        return static_cast<int>(QDialog::Rejected);
    });
    ASSERT_TRUE(programador->Senal(SIGSTOP));
    // Whatever happens, the scheduler goes on after five seconds.
    ProgramadorPropio* p = programador.get();
    detenido = std::thread([p] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5000));
        p->Senal(SIGCONT);
    });
    MedidorDePausas pausas;
    v.Imprimir1Click();
    const qint64 mayor = pausas.Para();
    EXPECT_TRUE(abierto);
    EXPECT_LT(mayor, 1000) << "the window waited for the stopped scheduler";
}

// A run that begins while the scheduler is stopped: the window goes on while
// the job is asked for, and the run ends within the bound, saying why.
TEST_F(EnvioCups, UnaImpresionQueEmpiezaConElProgramadorDetenidoNoParaLaVentana) {
    PlazoCorto plazo(2000);
    Prepara({});
    auto& v = ventana();
    // The window's own printer, as a user prints.
    v.fabricaTrabajo = nullptr;
    v.Edit10->setText(QStringLiteral("5"));
    numero->Hasta = 5;
    ASSERT_TRUE(programador->Senal(SIGSTOP));
    ProgramadorPropio* p = programador.get();
    detenido = std::thread([p] {
        std::this_thread::sleep_for(std::chrono::milliseconds(8000));
        p->Senal(SIGCONT);
    });
    MedidorDePausas pausas;
    QElapsedTimer t;
    t.start();
    v.ImprimePliegos(1, 5, 1, true);
    const qint64 duracion = t.elapsed();
    EXPECT_LT(pausas.Para(), 1000) << "the window waited for the stopped scheduler";
    EXPECT_LT(duracion, 2000 + 1000);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].contains(TextoIdioma(194))) << mensajes[0].toStdString();
}

// A scheduler that asks who releases the job (HTTP 401) is answered with the
// connection's own credentials, and the job prints.
TEST_F(EnvioCups, UnProgramadorQuePideAutenticacionLaRecibe) {
    PlazoCorto plazo(3000);
    Prepara({});
    ProxyCups& proxy = ConIntermediario();
    ASSERT_TRUE(proxy.Activo());
    proxy.ExigeAutenticacion(IPP_OP_RELEASE_JOB, "PeerCred");
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("20"));
    numero->Hasta = 20;
    Espia([this] { AnotaNumero(); });
    v.ImprimePliegos(1, 20, 1, true);
    espia.stop();
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    EXPECT_GE(proxy.SinCredenciales(), 1);
    EXPECT_GE(proxy.Vistas(IPP_OP_RELEASE_JOB), 2) << "asked again with credentials";
    SinIntermediario();
    ASSERT_GT(numeroTrabajo, 0);
    EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_COMPLETED);
    const QString pdf = EsperaDocumento(numeroTrabajo);
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    EXPECT_EQ(NumerosDe(pdf), Numeros(1, 20));
}

// Credentials that cannot be given (a password) are a refusal, not silence:
// the run ends at once with the status in words, and the job is withdrawn.
TEST_F(EnvioCups, UnaAutenticacionQueNoSePuedeDarTerminaConSuEstadoEnPalabras) {
    PlazoCorto plazo(6000);
    Prepara({});
    ProxyCups& proxy = ConIntermediario();
    ASSERT_TRUE(proxy.Activo());
    proxy.ExigeAutenticacion(IPP_OP_GET_JOB_ATTRIBUTES, "Basic realm=\"CUPS\"");
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("400"));
    numero->Hasta = 400;
    Espia([this] {
        AnotaNumero();
        QThread::msleep(2);
    });
    QElapsedTimer t;
    t.start();
    v.ImprimePliegos(1, 400, 1, true);
    const qint64 duracion = t.elapsed();
    espia.stop();
    EXPECT_LT(duracion, 6000) << "taken for silence";
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].contains(QString::fromUtf8(httpStatus(HTTP_STATUS_UNAUTHORIZED))))
        << mensajes[0].toStdString();
    EXPECT_FALSE(mensajes[0].contains(TextoIdioma(194))) << mensajes[0].toStdString();
    SinIntermediario();
    ASSERT_GT(numeroTrabajo, 0);
    EXPECT_EQ(ProgramadorPropio::EsperaFin(cola, numeroTrabajo), IPP_JSTATE_CANCELED);
}

} // namespace
