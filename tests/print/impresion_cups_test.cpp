// Printing through the real CUPS scheduler: the test queue PDF (cups-pdf)
// writes every job into $HOME/PDF under the job's title, where the pages are
// read back with pdftotext and their codes with zbarimg. Queues of their own
// are made, stopped and removed to see the failures.
#include "ColaCups.h"
#include "ImpresionPrueba.h"
#include "app/Puntero.h"
#include "platform/Impresora.h"
#include "print/TFPrint.h"
#include "print/TrabajoCups.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

// A title of this test run's own, so that its output file can be found.
QString TituloUnico(const char* prefijo) {
    static int n = 0;
    // Ends with a letter, so that no title is the beginning of another.
    return QStringLiteral("folimatic-%1-%2-%3-f")
        .arg(QString::fromLatin1(prefijo))
        .arg(QCoreApplication::applicationPid())
        .arg(++n);
}

QString CarpetaCupsPdf() {
    return QDir::homePath() + QStringLiteral("/PDF");
}

// The files cups-pdf wrote for a title.
QStringList SalidasDe(const QString& titulo) {
    return QDir(CarpetaCupsPdf())
        .entryList({titulo + QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Deletes what cups-pdf wrote for a title.
void BorraSalidas(const QString& titulo) {
    for (const QString& f : SalidasDe(titulo))
        QFile::remove(CarpetaCupsPdf() + QLatin1Char('/') + f);
}

// Waits for cups-pdf's file of a job: present, and no longer growing.
QString EsperaSalida(const QString& titulo, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    qint64 tamano = -1;
    while (t.elapsed() < ms) {
        const QStringList archivos = SalidasDe(titulo);
        if (!archivos.isEmpty()) {
            const QString ruta = CarpetaCupsPdf() + QLatin1Char('/') + archivos.first();
            const qint64 ahora = QFileInfo(ruta).size();
            if (ahora > 0 && ahora == tamano && !TextoDePaginas(ruta).isEmpty())
                return ruta;
            tamano = ahora;
        }
        QThread::msleep(250);
    }
    return QString();
}

// The jobs of a queue that are not finished yet.
int TrabajosPendientes(const QString& cola) {
    cups_job_t* trabajos = nullptr;
    const QByteArray nombre = cola.toUtf8();
    const int n =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, nombre.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(n, trabajos);
    return n;
}

// The size of the document the scheduler received for the job titled
// `titulo` on `cola`, in kilobytes; -1 when there is no such job.
int KilobytesDe(const QString& cola, const QString& titulo) {
    cups_job_t* trabajos = nullptr;
    const QByteArray nombre = cola.toUtf8();
    const int n =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, nombre.constData(), 0, CUPS_WHICHJOBS_ALL);
    int kb = -1;
    for (int i = 0; i < n; ++i)
        if (trabajos[i].title && QString::fromUtf8(trabajos[i].title) == titulo)
            kb = trabajos[i].size;
    cupsFreeJobs(n, trabajos);
    return kb;
}

// A 2000 × 1500 JPEG photo with a fine grain (about 600 KB), of its own `semilla`.
QString Foto(const QString& ruta, int semilla) {
    QImage foto(2000, 1500, QImage::Format_RGB32);
    quint32 azar = 2654435761u * quint32(semilla + 1);
    for (int y = 0; y < foto.height(); ++y) {
        auto* linea = reinterpret_cast<QRgb*>(foto.scanLine(y));
        for (int x = 0; x < foto.width(); ++x) {
            azar = azar * 1664525u + 1013904223u;
            const int grano = int(azar >> 28) - 8;
            linea[x] = qRgb(std::clamp(x / 8 + grano, 0, 255), std::clamp(y / 6 + grano, 0, 255),
                            std::clamp(128 + 40 * semilla + grano, 0, 255));
        }
    }
    QImageWriter escritor(ruta, "jpeg");
    escritor.setQuality(88);
    EXPECT_TRUE(escritor.write(foto));
    return ruta;
}

class ImpresionCups : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        auto& v = ventana();
        ASSERT_EQ(v.PrinterName, QStringLiteral("PDF")) << "the test scheduler's default printer";
        numero = Numero(v, 1, 1, 60, 40, QStringLiteral("S"));
        code128 = Barras(v, etCode128, 1, 60, 140, QStringLiteral("C"));
        code128->resize(320, 80);
        code39 = Barras(v, etCode39, 1, 60, 300, QStringLiteral("K"));
        code39->resize(420, 80);
        qr = Variable(v, etQRVariable,
                      {"QR-1 Folimatic https://example.org/x?n=000001",
                       "QR-2 Folimatic https://example.org/x?n=000002",
                       "QR-3 Folimatic https://example.org/x?n=000003"},
                      480, 140);
        v.Edit10->setText(QStringLiteral("3"));
        guion().respuestaPredeterminada = plataforma::idYes;
        for (int i = 0; i < 6; ++i)
            guion().respuestasModal.push_back([this](QDialog& d) { return Responde(d); });
    }
    void TearDown() override {
        PruebaVentana::TearDown();
        plataforma::Printer().Reinicia();
    }

    // Names the project, so that the job's title is its own.
    QString Titulo(const char* prefijo) {
        const QString t = TituloUnico(prefijo);
        ventana().rutaProyecto = QDir::tempPath() + QLatin1Char('/') + t + QStringLiteral(".fmc");
        return t;
    }
    // Prints on a queue of the test's own.
    void UsaCola(const ColaCups& cola) {
        auto& imp = plataforma::Printer();
        imp.SetPrinterIndex(imp.IndiceDe(cola.nombre()));
        ventana().PrinterName = cola.nombre();
    }

    int Responde(QDialog& d) {
        if (auto* p = qobject_cast<TFPrint*>(&d)) {
            p->SpinEdit1->setValue(copias);
            p->BtnPrint->click();
            return p->result();
        }
        if (auto* m = qobject_cast<TFPuntero*>(&d))
            mensajes << m->Label1->text();
        return QDialog::Accepted;
    }

    MyLabel *numero, *code128, *code39, *qr;
    int copias = 1;
    QStringList mensajes;
};

TEST_F(ImpresionCups, LasPaginasSalenEnOrdenConSusCodigosLegibles) {
    auto& v = ventana();
    const QString titulo = Titulo("orden");
    plataforma::Printer().qprinter().setCopyCount(3);
    v.ImprimePliegos(1, 3, 2, true);
    ASSERT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    const QString pdf = EsperaSalida(titulo);
    ASSERT_FALSE(pdf.isEmpty()) << "no output for " << titulo.toStdString();
    EXPECT_EQ(NumerosDe(pdf), (QStringList{"0001", "0002", "0003", "0001", "0002", "0003"}));
    // The first and the last sheet, read as a scanner reads them.
    EXPECT_EQ(CodigosDePagina(pdf, 1),
              (QStringList{"CODE-128:C0001", "CODE-39:K0001",
                           "QR-Code:QR-1 Folimatic https://example.org/x?n=000001"}));
    EXPECT_EQ(CodigosDePagina(pdf, 6),
              (QStringList{"CODE-128:C0003", "CODE-39:K0003",
                           "QR-Code:QR-3 Folimatic https://example.org/x?n=000003"}));
    // The printer prints the job once: the copies are pages.
    EXPECT_EQ(plataforma::Printer().qprinter().copyCount(), 1);
    BorraSalidas(titulo);
}

// Cancel pressed in the message loop before a page, with a background or
// without: the scheduler prints the pages made before it, every one with its
// number and its barcodes.
TEST_F(ImpresionCups, CancelarImprimeLasPaginasHechasConSusNumeros) {
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("6"));
    numero->Hasta = code128->Hasta = code39->Hasta = 6;
    qr->vData.resize(1);
    for (const auto& [fondo, pasada] : {std::pair{false, 3}, std::pair{true, 4}}) {
        SCOPED_TRACE(testing::Message()
                     << (fondo ? "background" : "no background") << ", pass " << pasada);
        v.bmpFondo.reset();
        v.fondoCargado = 0;
        if (fondo) {
            v.bmpFondo = std::make_unique<QImage>(120, 160, QImage::Format_RGB32);
            v.bmpFondo->fill(qRgb(255, 240, 200));
            v.fondoCargado = 1;
            v.IncluirImagen->setChecked(true);
        }
        const QString titulo = Titulo("cancelar");
        guion().respuestasModal.push_back([this](QDialog& d) { return Responde(d); });
        bool cancelado = false;
        {
            AntesDeCadaPagina antes(v, [&](int p) {
                if (p == pasada && !cancelado) {
                    cancelado = true;
                    QTest::mouseClick(v.SpeedButton3, Qt::LeftButton);
                }
            });
            v.Imprimir1Click();
        }
        ASSERT_TRUE(cancelado);
        ASSERT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
        const QString pdf = EsperaSalida(titulo);
        ASSERT_FALSE(pdf.isEmpty()) << "no output for " << titulo.toStdString();
        QStringList hechas;
        for (int n = 1; n < pasada; ++n)
            hechas << QStringLiteral("000%1").arg(n);
        EXPECT_EQ(NumerosDe(pdf).join(u'|').toStdString(), hechas.join(u'|').toStdString());
        // The barcodes of the last page made.
        EXPECT_EQ(CodigosDePagina(pdf, pasada - 1).mid(0, 2).join(u'|').toStdString(),
                  QStringLiteral("CODE-128:C000%1|CODE-39:K000%1").arg(pasada - 1).toStdString());
        BorraSalidas(titulo);
    }
}

// A photo on each sheet reaches the scheduler at the size it prints at (its
// 40 × 30 mm box at 600 pixels per inch), not whole: a few hundred kilobytes
// a sheet, not the photo's own megabytes.
TEST_F(ImpresionCups, LasFotosLleganAlTamanoAlQueSeImprimen) {
    auto& v = ventana();
    QTemporaryDir fotos;
    QStringList rutas;
    for (int i = 0; i < 3; ++i)
        rutas << Foto(fotos.filePath(QStringLiteral("foto%1.jpg").arg(i)), i);
    MyLabel* foto = Variable(v, etImagenVariable, rutas, 60, 500);
    foto->resize(v.MmAPxX(40), v.MmAPxY(30));
    const QString titulo = Titulo("fotos");
    v.ImprimePliegos(1, 3, 1, true);
    ASSERT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    const QString pdf = EsperaSalida(titulo);
    ASSERT_FALSE(pdf.isEmpty()) << "no output for " << titulo.toStdString();
    EXPECT_EQ(NumerosDe(pdf), (QStringList{"0001", "0002", "0003"}));
    const int kb = KilobytesDe(v.PrinterName, titulo);
    ASSERT_GT(kb, 0);
    // Each photo stored whole would take some 800 KB (2000 × 1500 at quality 94).
    EXPECT_LT(kb, 3 * 250) << kb << " KB for three sheets";
    BorraSalidas(titulo);
}

// The size of a PDF file's first page in points as it is seen (a page turned
// a quarter shows its box's sides the other way round), as pdfinfo reads it.
QSizeF TamanoPagina(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tamano(
        QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    static const QRegularExpression giro(QStringLiteral("Page rot:\\s+(\\d+)"));
    const auto m = tamano.match(info);
    if (!m.hasMatch())
        return {};
    const QSizeF caja(m.captured(1).toDouble(), m.captured(2).toDouble());
    const int grados = giro.match(info).captured(1).toInt();
    return grados % 180 == 90 ? caja.transposed() : caja;
}

TEST_F(ImpresionCups, UnaMedidaPropiaSaleConSuTamano) {
    auto& v = ventana();
    // A form of 150 × 120 mm chosen in the printer set-up dialog.
    guion().respuestasModal.push_front(
        EligeMedidaPropia(QStringLiteral("PDF"), QStringLiteral("150"), QStringLiteral("120")));
    v.ConfiguraImpresora();
    ASSERT_EQ(v.dmPaperSize, 256);
    const QString titulo = Titulo("medidapropia");
    v.Edit10->setText(QStringLiteral("2"));
    v.ImprimePliegos(1, 2, 1, true);
    ASSERT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    const QString pdf = EsperaSalida(titulo);
    ASSERT_FALSE(pdf.isEmpty()) << "no output for " << titulo.toStdString();
    // 150 × 120 mm are 425.2 × 340.2 points; the queue keeps whole points.
    const QSizeF pagina = TamanoPagina(pdf);
    EXPECT_NEAR(pagina.width(), 425.2, 1) << pagina.width() << " × " << pagina.height();
    EXPECT_NEAR(pagina.height(), 340.2, 1) << pagina.width() << " × " << pagina.height();
    EXPECT_EQ(NumerosDe(pdf), (QStringList{"0001", "0002"}));
    // The labels were brought inside the smaller sheet and still read.
    const QStringList codigos = CodigosDePagina(pdf, 2);
    EXPECT_TRUE(codigos.contains(QStringLiteral("CODE-128:C0002")))
        << codigos.join(' ').toStdString();
    BorraSalidas(titulo);
}

TEST_F(ImpresionCups, SinIntercalarYUnRango) {
    auto& v = ventana();
    const QString sinIntercalar = Titulo("sinintercalar");
    v.ImprimePliegos(1, 3, 2, false);
    v.Edit10->setText(QStringLiteral("10"));
    numero->Hasta = 10;
    const QString rango = Titulo("rango");
    v.ImprimePliegos(3, 5, 1, true);
    ASSERT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    const QString pdf1 = EsperaSalida(sinIntercalar);
    const QString pdf2 = EsperaSalida(rango);
    EXPECT_EQ(NumerosDe(pdf1), (QStringList{"0001", "0001", "0002", "0002", "0003", "0003"}));
    EXPECT_EQ(NumerosDe(pdf2), (QStringList{"0003", "0004", "0005"}));
    BorraSalidas(sinIntercalar);
    BorraSalidas(rango);
}

// An item of hundreds of characters prints like any other: the part of the
// text that falls on the paper.
TEST_F(ImpresionCups, UnItemDeTextoLargoSeImprime) {
    auto& v = ventana();
    const QString largo = QStringLiteral("T-2 ") + QString(560, QLatin1Char('W'));
    Variable(v, etTextoVariable, {QStringLiteral("T-1"), largo, QStringLiteral("T-3")}, 60, 420);
    const QString titulo = Titulo("largo");
    v.ImprimePliegos(1, 3, 1, true);
    ASSERT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    const QString pdf = EsperaSalida(titulo);
    ASSERT_FALSE(pdf.isEmpty()) << "no output for " << titulo.toStdString();
    const QStringList paginas = TextoDePaginas(pdf);
    ASSERT_EQ(paginas.size(), 3);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("T-1")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("T-2 WWWWWWWWWW"))) << paginas[1].toStdString();
    EXPECT_TRUE(paginas[2].contains(QStringLiteral("T-3")));
    EXPECT_EQ(NumerosDe(pdf), (QStringList{"0001", "0002", "0003"}));
    BorraSalidas(titulo);
}

// A sheet whose labels cannot be made never reaches the printer: the
// scheduler prints the whole sheets before it, each with its number, its
// barcodes and its Roman numeral (sheet 3 would carry −1, which has none).
TEST_F(ImpresionCups, UnPliegoQueNoSePuedeHacerNoLlegaALaImpresora) {
    auto& v = ventana();
    MyLabel* romano = Numero(v, 1, -1, 480, 40, QStringLiteral("R"));
    romano->Numeracion = 3;
    romano->Hasta = -10;
    const QString titulo = Titulo("fallido");
    v.ImprimePliegos(1, 3, 1, true);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0], TextoIdioma(105) + QStringLiteral("\n") +
                               TextoIdioma(198).arg(QStringLiteral("3"), QStringLiteral("2")) +
                               QStringLiteral("\n") + TextoIdioma(106));
    const QString pdf = EsperaSalida(titulo);
    ASSERT_FALSE(pdf.isEmpty()) << "no output for " << titulo.toStdString();
    EXPECT_EQ(NumerosDe(pdf), (QStringList{"0001", "0002"}));
    const QStringList paginas = TextoDePaginas(pdf);
    ASSERT_EQ(paginas.size(), 2);
    static const QRegularExpression romanoDe(QStringLiteral("\\bR(I|Nulla)\\b"));
    EXPECT_EQ(romanoDe.match(paginas[0]).captured(1), QStringLiteral("I"));
    EXPECT_EQ(romanoDe.match(paginas[1]).captured(1), QStringLiteral("Nulla"));
    EXPECT_EQ(CodigosDePagina(pdf, 2),
              (QStringList{"CODE-128:C0002", "CODE-39:K0002",
                           "QR-Code:QR-2 Folimatic https://example.org/x?n=000002"}));
    BorraSalidas(titulo);
}

TEST_F(ImpresionCups, LaColaBorradaDuranteLaImpresion) {
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-borrada-")));
    ASSERT_TRUE(cola.creada());
    UsaCola(cola);
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("6"));
    const QString titulo = Titulo("borrada");
    bool borrada = false;
    {
        AntesDeCadaPagina antes(v, [&](int pagina) {
            if (!borrada && pagina == 2) {
                borrada = true;
                cola.Borra();
                // The queue is asked again after this long.
                QThread::msleep(TrabajoCups::intervaloMs + 50);
            }
        });
        v.Imprimir1Click();
    }
    ASSERT_TRUE(borrada);
    ASSERT_EQ(mensajes.size(), 1);
    const QString prefijo =
        TextoIdioma(105) + QStringLiteral("\n") + TextoIdioma(102) + QStringLiteral("\n\n");
    EXPECT_TRUE(mensajes[0].startsWith(prefijo)) << mensajes[0].toStdString();
    EXPECT_GT(mensajes[0].size(), prefijo.size()) << "the scheduler's own text follows";
    // The controls are back, and the labels on their first values.
    EXPECT_TRUE(v.Imprimir1->isEnabled());
    EXPECT_TRUE(v.BitBtn1->isEnabled());
    EXPECT_TRUE(v.PageControl1->isEnabled());
    EXPECT_TRUE(numero->isEnabled());
    EXPECT_FALSE(v.PProgress->isVisible());
    EXPECT_EQ(numero->ValorActual, 1);
    EXPECT_EQ(numero->Texto, QStringLiteral("S0001"));
    EXPECT_EQ(code128->ValorActual, 1);
    EXPECT_EQ(code128->ItemActual, QStringLiteral("C0001"));
    EXPECT_TRUE(SalidasDe(titulo).isEmpty());
}

TEST_F(ImpresionCups, UnTrabajoCanceladoDesdeFueraLoDiceConPalabras) {
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-cancelado-")));
    ASSERT_TRUE(cola.creada());
    UsaCola(cola);
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("6"));
    const QString titulo = Titulo("cancelado");
    int cancelado = 0;
    AntesDeCadaPagina antes(v, [&](int pagina) {
        if (cancelado || pagina != 2)
            return;
        // Someone cancels the job from the queue's window.
        cups_job_t* trabajos = nullptr;
        const QByteArray nombre = cola.nombre().toUtf8();
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, nombre.constData(), 0,
                                   CUPS_WHICHJOBS_ACTIVE);
        if (n == 1 && cupsCancelJob2(CUPS_HTTP_DEFAULT, nombre.constData(), trabajos[0].id, 0) ==
                          IPP_STATUS_OK)
            cancelado = trabajos[0].id;
        cupsFreeJobs(n, trabajos);
        QThread::msleep(TrabajoCups::intervaloMs + 50);
    });
    v.Imprimir1Click();
    ASSERT_GT(cancelado, 0);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0],
              TextoIdioma(105) + QStringLiteral("\n") + TextoIdioma(102) +
                  QStringLiteral("\n\nEl trabajo de impresión %1 fue cancelado.").arg(cancelado));
    EXPECT_TRUE(SalidasDe(titulo).isEmpty());
    EXPECT_TRUE(v.Imprimir1->isEnabled());
}

TEST(TrabajoCups, ElEstadoDeUnTrabajoRetiradoEnPalabrasDeCadaIdioma) {
    const std::int32_t idioma = IdiomaActual;
    struct Caso {
        std::int32_t idioma;
        int estado;
        const char* mensaje;
        const char16_t* esperado;
    };
    const Caso casos[] = {
        {0, IPP_JSTATE_CANCELED, "", u"El trabajo de impresión 12 fue cancelado."},
        {1, IPP_JSTATE_CANCELED, "Job canceled by user.", u"Print job 12 was cancelled."},
        {2, IPP_JSTATE_CANCELED, "", u"La tâche d’impression 12 a été annulée."},
        // A bare keyword adds nothing; the scheduler's sentence gives the cause.
        {1, IPP_JSTATE_ABORTED, "processing-to-stop-point",
         u"Print job 12 was aborted by the print system."},
        {0, IPP_JSTATE_ABORTED, "Job submission timed out.",
         u"El trabajo de impresión 12 fue interrumpido por el sistema de impresión. Job "
         u"submission timed out."},
        {2, 0, "", u"La tâche d’impression 12 n’est plus dans la file d’impression."},
        // A job that still prints is not described.
        {1, IPP_JSTATE_HELD, "job-hold-until-specified", u"job-hold-until-specified"},
    };
    for (const Caso& c : casos) {
        IdiomaActual = c.idioma;
        EXPECT_EQ(TextoEstadoTrabajo(12, c.estado, QString::fromUtf8(c.mensaje)),
                  QString::fromUtf16(c.esperado))
            << c.idioma << " " << c.estado;
    }
    IdiomaActual = idioma;
}

TEST_F(ImpresionCups, UnaColaQueNoAceptaTrabajosFallaAlEmpezar) {
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-rechaza-")));
    ASSERT_TRUE(cola.creada());
    QProcess::execute(QStringLiteral("cupsreject"), {cola.nombre()});
    UsaCola(cola);
    Titulo("rechaza");
    ventana().Imprimir1Click();
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0], TextoIdioma(105) + QStringLiteral("\n") + TextoIdioma(110) +
                               QStringLiteral("\n\nDestination \"") + cola.nombre() +
                               QStringLiteral("\" is not accepting jobs."));
    EXPECT_EQ(TrabajosPendientes(cola.nombre()), 0);
    EXPECT_TRUE(ventana().Imprimir1->isEnabled());
}

TEST(TrabajoCups, UnTrabajoRetiradoAntesDeEntregarseNoSeDaPorImpreso) {
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-retirado-")));
    ASSERT_TRUE(cola.creada());
    TrabajoCups trabajo(cola.nombre(), PaginaA4(), 300);
    trabajo.BeginDoc(TituloUnico("retirado"));
    ASSERT_TRUE(trabajo.Printing());
    const int numero = trabajo.Numero();
    ASSERT_GT(numero, 0);
    trabajo.Canvas()->drawText(100, 100, QStringLiteral("S0001"));
    // Someone cancels the job while it waits for its pages.
    const QByteArray nombre = cola.nombre().toUtf8();
    ASSERT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, nombre.constData(), numero, 0), IPP_STATUS_OK);
    EXPECT_THROW(trabajo.EndDoc(), Exception);
    EXPECT_FALSE(trabajo.Printing());
    EXPECT_FALSE(TextoUltimoError().isEmpty());
}

TEST(TrabajoCups, SinColaAlTerminarElTrabajoFalla) {
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-sincola-")));
    ASSERT_TRUE(cola.creada());
    TrabajoCups trabajo(cola.nombre(), PaginaA4(), 300);
    trabajo.BeginDoc(TituloUnico("sincola"));
    ASSERT_TRUE(trabajo.Printing());
    const int numero = trabajo.Numero();
    cola.Borra();
    try {
        trabajo.EndDoc();
        ADD_FAILURE() << "a job without its queue was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Job #%1 does not exist.").arg(numero));
    }
    EXPECT_FALSE(trabajo.Printing());
}

TEST(TrabajoCups, AbortarRetiraElTrabajoDeLaCola) {
    ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-aborta-")));
    ASSERT_TRUE(cola.creada());
    TrabajoCups trabajo(cola.nombre(), PaginaA4(), 300);
    trabajo.BeginDoc(TituloUnico("aborta"));
    ASSERT_TRUE(trabajo.Printing());
    const int numero = trabajo.Numero();
    EXPECT_EQ(TrabajosPendientes(cola.nombre()), 1);
    // Withdrawn away from the caller, which goes on at once.
    trabajo.Abort();
    EXPECT_FALSE(trabajo.Printing());
    QElapsedTimer t;
    t.start();
    while (EstadoDe(cola.nombre(), numero) == IPP_JSTATE_HELD && t.elapsed() < 20000)
        QThread::msleep(50);
    EXPECT_EQ(TrabajosPendientes(cola.nombre()), 0);
    EXPECT_EQ(EstadoDe(cola.nombre(), numero), IPP_JSTATE_CANCELED);
}

TEST(TrabajoCups, LaColaInexistenteNoAbreTrabajo) {
    TrabajoCups trabajo(QStringLiteral("folimatic-no-existe"), PaginaA4(), 300);
    FijaUltimoError(0);
    trabajo.BeginDoc(QStringLiteral("nada"));
    EXPECT_FALSE(trabajo.Printing());
    EXPECT_EQ(trabajo.Numero(), 0);
    EXPECT_EQ(TextoUltimoError(), QStringLiteral("The printer or class does not exist."));
}

TEST(TrabajoCups, LasMedidasSonLasDeLaImpresora) {
    auto& imp = plataforma::Printer();
    imp.Reinicia();
    QPrinter& qp = imp.qprinter();
    QPageLayout pagina = qp.pageLayout();
    pagina.setMargins(pagina.minimumMargins());
    const MedidasPagina m = MedidasDe(pagina, qp.resolution());
    using plataforma::Capacidad;
    EXPECT_EQ(m.anchoFisico, imp.GetDeviceCaps(Capacidad::PHYSICALWIDTH));
    EXPECT_EQ(m.altoFisico, imp.GetDeviceCaps(Capacidad::PHYSICALHEIGHT));
    EXPECT_EQ(m.desplazamientoX, imp.GetDeviceCaps(Capacidad::PHYSICALOFFSETX));
    EXPECT_EQ(m.desplazamientoY, imp.GetDeviceCaps(Capacidad::PHYSICALOFFSETY));
    EXPECT_EQ(m.pixelesX, imp.GetDeviceCaps(Capacidad::LOGPIXELSX));
    imp.Reinicia();
}

TEST(TrabajoCups, CapacidadesDeCopiasDeLaColaDePrueba) {
    const CapacidadesCopias c = LeeCapacidadesCopias(QStringLiteral("PDF"));
    EXPECT_TRUE(c.copias);
    EXPECT_TRUE(c.intercalar);
    const CapacidadesCopias nada = LeeCapacidadesCopias(QStringLiteral("folimatic-no-existe"));
    EXPECT_FALSE(nada.copias);
    EXPECT_FALSE(nada.intercalar);
}

} // namespace
