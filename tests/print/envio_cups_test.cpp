// A run's document reaches CUPS while the run goes on: seen in the spool of a
// scheduler of the test's own, which also times out jobs that wait for their
// document after two seconds instead of fifteen minutes.
#include "ImpresionPrueba.h"
#include "ProgramadorPropio.h"
#include "app/Puntero.h"
#include "print/TrabajoCups.h"
#include "support/VentanaPrueba.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QStringList Numeros(int desde, int hasta) {
    QStringList r;
    for (int n = desde; n <= hasta; ++n)
        r << QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    return r;
}

// The window printing on a queue of a scheduler of the test's own.
class EnvioCups : public PruebaVentana {
protected:
    void Prepara(const QStringList& ajustes) {
        programador = std::make_unique<ProgramadorPropio>(ajustes);
        if (!programador->Error().isEmpty())
            GTEST_SKIP() << "no scheduler of the test's own: "
                         << programador->Error().toStdString();
        ASSERT_TRUE(programador->CreaCola(cola)) << programador->Registro().toStdString();
        auto& v = ventana();
        numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
        v.fabricaTrabajo = [this] {
            auto t = std::make_unique<TrabajoCups>(cola, PaginaA4(), 300);
            trabajo = t.get();
            return t;
        };
        guion().respuestaPredeterminada = plataforma::idYes;
        for (int i = 0; i < 4; ++i)
            guion().respuestasModal.push_back([this](QDialog& d) {
                if (auto* m = qobject_cast<TFPuntero*>(&d))
                    mensajes << m->Label1->text();
                return static_cast<int>(QDialog::Accepted);
            });
    }
    void TearDown() override {
        PruebaVentana::TearDown();
        programador.reset();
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

    const QString cola = QStringLiteral("folimatic-envio");
    std::unique_ptr<ProgramadorPropio> programador;
    TrabajoCups* trabajo = nullptr;
    MyLabel* numero = nullptr;
    QStringList mensajes;
};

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
    // On the third page a question stays open for fifteen seconds, the menus
    // working as usual: the scheduler looks for late jobs every few seconds.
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
        QTimer::singleShot(15000, &pregunta, &QEventLoop::quit);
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

} // namespace
