// A run's document reaches CUPS while the run goes on: seen in the spool of a
// scheduler of the test's own, which also times out jobs that wait for their
// document after two seconds instead of fifteen minutes.
#include "ImpresionPrueba.h"
#include "ProgramadorPropio.h"
#include "ProxyCups.h"
#include "app/Puntero.h"
#include "print/RetenidosCups.h"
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
        // The records of held jobs go into a runtime folder of the test's own.
        ASSERT_TRUE(runtime.isValid());
        previo = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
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
        programador.reset();
        if (runtime.isValid())
            qputenv("XDG_RUNTIME_DIR", previo);
    }
    // Runs `accion` on every pass of the message loop during the run.
    void Espia(std::function<void()> accion) {
        espia.setInterval(0);
        QObject::connect(&espia, &QTimer::timeout, &espia, std::move(accion));
        espia.start();
    }
    QStringList Registros() const {
        return QDir(runtime.path() + QStringLiteral("/folimatic"))
            .entryList({QStringLiteral("trabajo-*")}, QDir::Files);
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
    TrabajoCups* trabajo = nullptr; // the run's job while it lives
    MyLabel* numero = nullptr;
    QStringList mensajes;
    QTimer espia;
    std::unique_ptr<AntesDeCadaPagina> enLaPagina;
    QTemporaryDir runtime;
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
    struct PlazoCorto {
        int antes = TrabajoCups::plazoSinRespuestaMs;
        PlazoCorto() { TrabajoCups::plazoSinRespuestaMs = 2000; }
        ~PlazoCorto() { TrabajoCups::plazoSinRespuestaMs = antes; }
    } plazo;
    Prepara({});
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("400"));
    numero->Hasta = 400;
    DetieneEnLaPagina(3, 8000);
    QElapsedTimer t;
    t.start();
    v.ImprimePliegos(1, 400, 1, true);
    const qint64 duracion = t.elapsed();
    // The run ended while the scheduler was still stopped.
    EXPECT_TRUE(enPausa);
    EXPECT_LT(duracion, 8000);
    EsperaReanudacion();
    EXPECT_LT(mayorPausa, 1000);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].contains(TextoIdioma(194))) << mensajes[0].toStdString();
    EXPECT_FALSE(HablaDelSistema(mensajes[0])) << mensajes[0].toStdString();
    // Its job is withdrawn once the scheduler answers again: by the request
    // left waiting, or at the next look, which also takes its record away.
    ASSERT_GT(numeroTrabajo, 0);
    retenidos::RetiraHuerfanos();
    EXPECT_EQ(EstadoDe(cola, numeroTrabajo), IPP_JSTATE_CANCELED);
    EXPECT_TRUE(Registros().isEmpty()) << Registros().join(' ').toStdString();
}

TEST_F(EnvioCups, UnaConsultaRespondidaConUnErrorDelProgramadorNoTerminaLaImpresion) {
    Prepara({});
    // The scheduler answers the second question on the job with an error of its own.
    ProxyCups proxy(programador->Socket(),
                    QFileInfo(programador->Socket()).absolutePath() + QStringLiteral("/p.sock"));
    ASSERT_TRUE(proxy.Activo());
    proxy.Falla(IPP_OP_GET_JOB_ATTRIBUTES, IPP_STATUS_ERROR_INTERNAL, 1);
    // A run slow enough for the job to be asked after on the way.
    Espia([] { QThread::msleep(2); });
    const QByteArray servidor = proxy.Socket().toUtf8();
    cupsSetServer(servidor.constData());
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("400"));
    numero->Hasta = 400;
    v.ImprimePliegos(1, 400, 1, true);
    EXPECT_EQ(proxy.Falladas(), 1);
    EXPECT_GT(proxy.Vistas(IPP_OP_GET_JOB_ATTRIBUTES), 2) << "the job was asked after again";
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    const QByteArray propio = programador->Socket().toUtf8();
    cupsSetServer(propio.constData());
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

// A command given while the scheduler is stopped is carried out at once, and
// the job's connections are left to the request that waits: Cancel sends the
// pages made so far once the scheduler goes on; closing the project (what
// Close, New and Open do to a run) withdraws the job then.
class OrdenDuranteLaEspera : public EnvioCups, public ::testing::WithParamInterface<bool> {};

TEST_P(OrdenDuranteLaEspera, SeAtiendeEnElActoYElTrabajoAcabaComoPide) {
    const bool cierra = GetParam();
    Prepara({});
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("400"));
    numero->Hasta = 400;
    DetieneEnLaPagina(3, 3000);
    bool dada = false, atendida = false;
    QTimer orden;
    orden.setInterval(50);
    QObject::connect(&orden, &QTimer::timeout, &orden, [&] {
        if (dada || !enPausa || reloj.elapsed() < 500)
            return;
        dada = true;
        if (cierra)
            v.DetieneImpresion();
        else
            QTest::mouseClick(v.SpeedButton3, Qt::LeftButton);
        atendida = enPausa;
    });
    orden.start();
    v.ImprimePliegos(1, 400, 1, true);
    orden.stop();
    EsperaReanudacion();
    ASSERT_TRUE(dada);
    EXPECT_TRUE(atendida) << "the command waited for the scheduler";
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    ASSERT_GT(numeroTrabajo, 0);
    const int estado = ProgramadorPropio::EsperaFin(cola, numeroTrabajo);
    if (cierra) {
        EXPECT_EQ(estado, IPP_JSTATE_CANCELED);
        return;
    }
    EXPECT_EQ(estado, IPP_JSTATE_COMPLETED);
    const QString pdf = EsperaSalida();
    ASSERT_FALSE(pdf.isEmpty()) << programador->Registro().toStdString();
    // The sheets numbered before Cancel, in order (a blank page left by the
    // cancelled sheet is the print loop's own matter).
    QStringList impresos = NumerosDe(pdf);
    impresos.removeAll(QString());
    EXPECT_LT(impresos.size(), 400);
    EXPECT_EQ(impresos, Numeros(1, static_cast<int>(impresos.size())));
}

INSTANTIATE_TEST_SUITE_P(CancelarOCerrar, OrdenDuranteLaEspera, ::testing::Bool(),
                         [](const auto& i) {
                             return std::string(i.param ? "CerrarElProyecto" : "Cancelar");
                         });

} // namespace
