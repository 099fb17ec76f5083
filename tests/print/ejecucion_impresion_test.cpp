// The Print command and the print run: passes, copies and collation, ranges,
// the progress text, Cancel, the controls during the run and every failure.
// The pages go into PDF files (read back with pdftotext) or into pictures.
#include "ImpresionPrueba.h"
#include "app/Puntero.h"
#include "print/ConfigurarPagina.h"
#include "print/Detener.h"
#include "print/TFPrint.h"
#include "render/ImpresionEtiquetas.h"
#include "support/DiscoLleno.h"
#include "support/Sanitizadores.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QStringList Numeros(std::initializer_list<int> lista) {
    QStringList r;
    for (int n : lista)
        r << QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    return r;
}

// Counts the paint events of the widgets it watches.
class Pintadas : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

// What the print dialog is answered with.
struct Eleccion {
    int copias = 1;
    bool intercalar = true;
    QString rango; // empty: all sheets
};

class Ejecucion : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        auto& v = ventana();
        numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
        texto = Variable(v, etTextoVariable, {"uno", "dos"}, 50, 150);
        v.Edit10->setText(QStringLiteral("3"));
        ruta = carpeta.filePath(QStringLiteral("trabajo.pdf"));
        UsaPdf();
        // The checks before the run are answered Yes unless a test says otherwise.
        guion().respuestaPredeterminada = plataforma::idYes;
        // Every modal form: the print dialog as `eleccion` says, the message
        // form recorded.
        for (int i = 0; i < 8; ++i)
            guion().respuestasModal.push_back([this](QDialog& d) { return Responde(d); });
    }
    void TearDown() override {
        espia.stop();
        PruebaVentana::TearDown();
    }

    void UsaPdf() {
        ventana().fabricaTrabajo = [this] {
            return std::make_unique<TrabajoPdf>(ruta, PaginaA4(), 300);
        };
    }
    // The run on a picture job kept by the test.
    TrabajoPrueba* UsaPrueba() {
        prueba = std::make_unique<TrabajoPrueba>(60);
        ventana().fabricaTrabajo = [this] { return std::make_unique<TrabajoDelegado>(*prueba); };
        return prueba.get();
    }

    int Responde(QDialog& d) {
        if (auto* p = qobject_cast<TFPrint*>(&d)) {
            ++dialogos;
            p->SpinEdit1->setValue(eleccion.copias);
            p->CheckBox1->setChecked(eleccion.intercalar);
            if (!eleccion.rango.isEmpty()) {
                p->RadioButton2->setChecked(true);
                p->Edit1->setText(eleccion.rango);
            }
            p->BtnPrint->click();
            return p->result();
        }
        if (auto* m = qobject_cast<TFPuntero*>(&d))
            mensajes << m->windowTitle() + QStringLiteral("|") + m->Label1->text();
        return QDialog::Accepted;
    }

    // Runs `accion` on every pass of the message loop during the run.
    void Espia(std::function<void()> accion) {
        espia.setInterval(0);
        QObject::connect(&espia, &QTimer::timeout, &espia, std::move(accion));
        espia.start();
    }

    // Prints from the Print command and runs `accion` once, in the message
    // loop's pass before page 3; whether it ran.
    bool ImprimeYEnElPliego3(const std::function<void()>& accion) {
        bool dado = false;
        AntesDeCadaPagina antes(ventana(), [&](int pagina) {
            if (pagina == 3 && !dado) {
                dado = true;
                accion();
            }
        });
        ventana().Imprimir1Click();
        return dado;
    }

    // The controls as the run leaves them.
    void EsperaControlesActivos() {
        auto& v = ventana();
        EXPECT_TRUE(v.Imprimir1->isEnabled());
        EXPECT_TRUE(v.BitBtn1->isEnabled());
        EXPECT_TRUE(v.PageControl1->isEnabled());
        EXPECT_TRUE(numero->isEnabled());
        EXPECT_TRUE(texto->isEnabled());
        EXPECT_FALSE(v.PProgress->isVisible());
        EXPECT_TRUE(v.TimerReglas->isActive());
    }
    void EsperaPrimerosValores() {
        EXPECT_EQ(numero->ValorActual, 1);
        EXPECT_EQ(numero->Texto, QStringLiteral("S0001"));
        EXPECT_EQ(texto->ItemActual, QStringLiteral("uno"));
        EXPECT_EQ(texto->Texto, QStringLiteral("uno"));
    }

    QTemporaryDir carpeta;
    QString ruta;
    MyLabel* numero = nullptr;
    MyLabel* texto = nullptr;
    std::unique_ptr<TrabajoPrueba> prueba;
    Eleccion eleccion;
    int dialogos = 0;
    QStringList mensajes; // caption|text of every message form
    QTimer espia;
};

TEST_F(Ejecucion, IntercaladoRepiteLaSerieYSinIntercalarRepiteCadaPliego) {
    ventana().ImprimePliegos(1, 3, 2, true);
    EXPECT_EQ(NumerosDe(ruta), Numeros({1, 2, 3, 1, 2, 3}));
    ventana().ImprimePliegos(1, 3, 2, false);
    EXPECT_EQ(NumerosDe(ruta), Numeros({1, 1, 2, 2, 3, 3}));
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
}

// The progress text before each page: its number against copies × sheets.
// Pages a tenth of a second apart or more each show their own number; faster
// pages change the text, and repaint it, at most every tenth of a second, the
// first and the last page always shown, and no text stays longer than that.
TEST_F(Ejecucion, ElProgresoCuentaLasPaginasContraCopiasPorPliegos) {
    struct Caso {
        int pliegos, copias;
        bool intercalar;
        int pausaMs; // spent in the message loop before each page
    };
    const Caso casos[] = {
        {3, 2, true, 110}, {2, 3, false, 110}, {100, 3, false, 3}, {150, 2, true, 2}};
    // Between the run's clock and the test's, and for the page being made.
    // Under the sanitizers a pass of the message loop may come a tenth of a
    // second late: a text then seems to stay longer, or the next one to come
    // sooner, by that much; there only the longest a text stays is checked.
    constexpr qint64 holgura = 25 * kFactorTiempo;
    static const QRegularExpression forma(QStringLiteral("^Imprimiendo (\\d+) de (\\d+)$"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.pliegos << " x " << c.copias << ", " << c.pausaMs);
        auto& v = ventana();
        const int paginas = c.pliegos * c.copias;
        numero->Hasta = c.pliegos;
        v.Edit10->setText(QString::number(c.pliegos));
        texto->vData.resize(1);
        UsaPrueba();
        // Before each page: the number shown, when, and when it was first seen.
        struct Visto {
            int k;
            qint64 ms, primeraVez;
        };
        std::vector<Visto> vistos;
        Pintadas pintadas;
        v.LabelProgreso->installEventFilter(&pintadas);
        QElapsedTimer reloj;
        reloj.start();
        {
            AntesDeCadaPagina antes(v, [&](int) {
                const auto m = forma.match(v.LabelProgreso->text());
                EXPECT_TRUE(m.hasMatch()) << v.LabelProgreso->text().toStdString();
                EXPECT_EQ(m.captured(2).toInt(), paginas);
                const int k = m.captured(1).toInt();
                const qint64 ms = reloj.elapsed();
                const bool nuevo = vistos.empty() || vistos.back().k != k;
                vistos.push_back({k, ms, nuevo ? ms : vistos.back().primeraVez});
                QThread::msleep(c.pausaMs);
            });
            v.ImprimePliegos(1, c.pliegos, c.copias, c.intercalar);
        }
        const qint64 ms = reloj.elapsed();
        v.LabelProgreso->removeEventFilter(&pintadas);
        // The label repaints for its new texts alone: the first, one a tenth
        // of a second and the last (and a few more for the window's own).
        EXPECT_LE(pintadas.n, 4 + ms / 100) << ms << " ms";
        EXPECT_EQ(prueba->paginas.size(), std::size_t(paginas));
        ASSERT_EQ(int(vistos.size()), paginas);
        EXPECT_EQ(vistos.front().k, 1);
        EXPECT_EQ(vistos.back().k, paginas);
        for (int i = 1; i < paginas; ++i) {
            const Visto& a = vistos[std::size_t(i - 1)];
            const Visto& b = vistos[std::size_t(i)];
            SCOPED_TRACE(testing::Message() << "page " << i + 1 << ": " << b.k);
            if (c.pausaMs >= 100) {
                EXPECT_EQ(b.k, i + 1);
            } else if (b.k != a.k) {
                EXPECT_EQ(b.k, i + 1) << "a new text is the page's own";
                if (i + 1 < paginas && !kConSanitizadores) {
                    EXPECT_GE(b.ms - a.primeraVez, 100 - holgura) << "after " << a.k;
                }
            } else {
                EXPECT_LT(b.ms - b.primeraVez, 100 + holgura);
            }
        }
    }
}

TEST_F(Ejecucion, UnRangoDeDiezPliegosConDosCopias) {
    ventana().Edit10->setText(QStringLiteral("10"));
    eleccion = {2, true, QStringLiteral("3-5")};
    QStringList progreso; // before each page
    {
        AntesDeCadaPagina antes(ventana(),
                                [&](int) { progreso << ventana().LabelProgreso->text(); });
        ventana().Imprimir1Click();
    }
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(NumerosDe(ruta), Numeros({3, 4, 5, 3, 4, 5}));
    // The total is copies × the job's sheets, not those of the range.
    ASSERT_EQ(progreso.size(), 6);
    EXPECT_EQ(progreso.first(), QStringLiteral("Imprimiendo 1 de 20"));
    EXPECT_EQ(progreso.last(), QStringLiteral("Imprimiendo 6 de 20"));
    EsperaPrimerosValores();
}

TEST_F(Ejecucion, ElTotalNoSeDesbordaEn32Bits) {
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("2147483647"));
    numero->Hasta = 1LL << 40;
    texto->vData.resize(1); // one item repeats without a question
    QStringList progreso;
    Espia([&] {
        if (v.PProgress->isVisible())
            progreso << v.LabelProgreso->text();
    });
    v.ImprimePliegos(1, 1, 3, true);
    ASSERT_FALSE(progreso.isEmpty());
    EXPECT_EQ(progreso.last(), QStringLiteral("Imprimiendo 3 de 6442450941"));
    EXPECT_EQ(v.n_pliegos, 2147483647u);
    EXPECT_EQ(numero->n_pliegos, 2147483647u);
    EXPECT_EQ(NumerosDe(ruta), Numeros({1, 1, 1}));
}

TEST_F(Ejecucion, UnaListaMasCortaQueElPrimerPliegoRepiteSuUltimoElemento) {
    ventana().Edit10->setText(QStringLiteral("10"));
    eleccion = {1, true, QStringLiteral("5-7")};
    TrabajoPrueba* t = UsaPrueba();
    std::vector<QString> textos;
    Espia([&] {
        if (ventana().PProgress->isVisible())
            textos.push_back(texto->ItemActual);
    });
    ventana().Imprimir1Click();
    ASSERT_EQ(t->paginas.size(), 3u);
    for (const QString& item : textos)
        EXPECT_EQ(item, QStringLiteral("dos"));
    EsperaPrimerosValores();
}

// A range whose first sheet comes after its last holds no sheet: the print
// dialog says so and stays open, and a run asked for one says so too, before
// any job is made.
TEST_F(Ejecucion, UnRangoAlRevesLoDiceSinHacerNingunTrabajo) {
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("12"));
    numero->Hasta = 12;
    texto->vData.resize(1); // one item repeats without a question
    int trabajos = 0;
    v.fabricaTrabajo = [&] {
        ++trabajos;
        return std::make_unique<TrabajoPdf>(ruta, PaginaA4(), 300);
    };
    eleccion = {1, true, QStringLiteral("12-5")};
    v.Imprimir1Click();
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(mensajes, QStringList{TextoIdioma(6) + QStringLiteral("|") +
                                    TextoIdioma(201).arg(QStringLiteral("12-5"))});
    mensajes.clear();
    v.ImprimePliegos(3, 2, 2, true);
    EXPECT_EQ(mensajes, QStringList{TextoIdioma(6) + QStringLiteral("|") +
                                    TextoIdioma(201).arg(QStringLiteral("3-2"))});
    EXPECT_EQ(trabajos, 0);
    EXPECT_FALSE(QFile::exists(ruta));
    EsperaControlesActivos();
    EsperaPrimerosValores();
}

TEST_F(Ejecucion, DuranteLaImpresionLosControlesEstanDesactivados) {
    auto& v = ventana();
    bool visto = false;
    Espia([&] {
        if (!v.PProgress->isVisible() || visto)
            return;
        visto = true;
        EXPECT_FALSE(v.Imprimir1->isEnabled());
        EXPECT_FALSE(v.BitBtn1->isEnabled());
        EXPECT_FALSE(v.PageControl1->isEnabled());
        EXPECT_FALSE(numero->isEnabled());
        EXPECT_FALSE(texto->isEnabled());
        EXPECT_FALSE(v.TimerReglas->isActive());
        // The rest of the main menu stays usable.
        EXPECT_TRUE(v.Cerrar1->isEnabled());
        EXPECT_TRUE(v.Nuevo1->isEnabled());
        EXPECT_EQ(v.PProgress->pos(), QPoint(0, 0));
    });
    v.ImprimePliegos(1, 3, 1, true);
    EXPECT_TRUE(visto);
    EsperaControlesActivos();
    EXPECT_EQ(v.LabelProgreso->text(), QString()); // its caption as before
}

TEST_F(Ejecucion, ElTextoDelProgresoSeMuestraEnteroEnCadaIdioma) {
    for (std::int32_t idioma : {0, 1, 2}) {
        SCOPED_TRACE(idioma);
        // The first run of a new window, in each language.
        NuevaVentana();
        EligeIdioma(idioma);
        auto& v = ventana();
        numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
        numero->Hasta = 200000;
        v.Edit10->setText(QStringLiteral("100000"));
        UsaPrueba();
        const QString largo = TextoIdioma(117) + QStringLiteral(" 99999 ") + TextoIdioma(118) +
                              QStringLiteral(" 100000");
        int vistos = 0;
        Espia([&] {
            if (!v.PProgress->isVisible() || vistos++ > 0)
                return;
            QLabel* l = v.LabelProgreso;
            const int ancho = l->contentsRect().width();
            // The text shown, and the longest text of the run, fit the label
            // whole; the Cancel button keeps its own size.
            EXPECT_TRUE(l->text().startsWith(TextoIdioma(117) + QStringLiteral(" 1 ")))
                << l->text().toStdString();
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), ancho);
            EXPECT_LE(l->fontMetrics().horizontalAdvance(largo), ancho) << largo.toStdString();
            EXPECT_LE(v.SpeedButton3->width(), v.SpeedButton3->sizeHint().width());
            EXPECT_TRUE(v.PProgress->rect().contains(v.SpeedButton3->geometry()));
        });
        v.ImprimePliegos(1, 2, 1, true);
        espia.stop();
        QObject::disconnect(&espia, nullptr, nullptr, nullptr);
        EXPECT_GT(vistos, 0);
        EXPECT_EQ(prueba->paginas.size(), 2u);
    }
}

// Cancel pressed in any pass of the message loop during the run, with a
// background or without, sends the pages made before it, each with its
// number: no page is left without its labels.
TEST_F(Ejecucion, CancelarEnviaLasPaginasHechas) {
    struct Caso {
        bool fondo;
        int copias;
        bool intercalar;
        int pasada; // of the message loop, from the first page on
    };
    std::vector<Caso> casos;
    for (bool fondo : {false, true})
        for (int pasada : {1, 2, 3, 4})
            casos.push_back({fondo, 1, true, pasada});
    casos.push_back({true, 2, false, 4});
    casos.push_back({true, 2, true, 5});
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("6"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message()
                     << (c.fondo ? "background" : "no background") << ", " << c.copias
                     << (c.intercalar ? " collated" : "") << ", pass " << c.pasada);
        v.bmpFondo.reset();
        v.fondoCargado = 0;
        if (c.fondo) {
            v.bmpFondo = std::make_unique<QImage>(200, 280, QImage::Format_RGB32);
            v.bmpFondo->fill(qRgb(200, 230, 255));
            v.fondoCargado = 1;
            v.IncluirImagen->setChecked(true);
        }
        eleccion = {c.copias, c.intercalar, QString()};
        ruta = carpeta.filePath(QStringLiteral("cancelado-%1-%2-%3-%4.pdf")
                                    .arg(c.fondo)
                                    .arg(c.copias)
                                    .arg(c.intercalar)
                                    .arg(c.pasada));
        mensajes.clear();
        guion().respuestasModal.push_back([this](QDialog& d) { return Responde(d); });
        bool cancelado = false;
        {
            AntesDeCadaPagina antes(v, [&](int pasada) {
                if (pasada == c.pasada && !cancelado) {
                    cancelado = true;
                    QTest::mouseClick(v.SpeedButton3, Qt::LeftButton);
                }
            });
            v.Imprimir1Click();
        }
        EXPECT_TRUE(cancelado);
        // The pages made before Cancel, in the run's order, each with its number.
        QStringList orden;
        for (int pliego = 1; pliego <= 6; ++pliego)
            for (int copia = 0; copia < (c.intercalar ? 1 : c.copias); ++copia)
                orden << QStringLiteral("%1").arg(pliego, 4, 10, QLatin1Char('0'));
        for (int serie = 1; c.intercalar && serie < c.copias; ++serie)
            orden += orden.mid(0, 6);
        EXPECT_EQ(NumerosDe(ruta).join(u'|').toStdString(),
                  orden.mid(0, c.pasada - 1).join(u'|').toStdString());
        EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
        EsperaControlesActivos();
        EsperaPrimerosValores();
    }
}

TEST_F(Ejecucion, UnFalloAlEmpezarDaLosTextos105Y110) {
    TrabajoPrueba* t = UsaPrueba();
    t->fallaAlEmpezar = true;
    t->motivo = QStringLiteral("The printer or class does not exist.");
    ventana().Imprimir1Click();
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0], TextoIdioma(43) + QStringLiteral("|") + TextoIdioma(105) +
                               QStringLiteral("\n") + TextoIdioma(110) +
                               QStringLiteral("\n\nThe printer or class does not exist."));
    EXPECT_FALSE(t->llamadas.contains(QStringLiteral("EndDoc")));
    EsperaControlesActivos();
    EsperaPrimerosValores();
}

TEST_F(Ejecucion, LaImpresoraPerdidaDuranteLaImpresion) {
    ventana().Edit10->setText(QStringLiteral("5"));
    TrabajoPrueba* t = UsaPrueba();
    t->pierdeTrasPaginas = 2;
    t->motivo = QStringLiteral("Job #7 does not exist.");
    ventana().Imprimir1Click();
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0], TextoIdioma(43) + QStringLiteral("|") + TextoIdioma(105) +
                               QStringLiteral("\n") + TextoIdioma(102) +
                               QStringLiteral("\n\nJob #7 does not exist."));
    EXPECT_EQ(t->paginas.size(), 2u);
    EXPECT_FALSE(t->llamadas.contains(QStringLiteral("EndDoc")));
    EsperaControlesActivos();
    EsperaPrimerosValores();
}

TEST_F(Ejecucion, UnTrabajoRechazadoAlFinalNoSeDaPorImpreso) {
    TrabajoPrueba* t = UsaPrueba();
    t->rechazaAlTerminar = true;
    t->motivo = QStringLiteral("Destination \"X\" is not accepting jobs.");
    ventana().Imprimir1Click();
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0], TextoIdioma(43) + QStringLiteral("|") + TextoIdioma(105) +
                               QStringLiteral("\nDestination \"X\" is not accepting jobs."));
    EsperaControlesActivos();
}

// The lines of a page's text, each trimmed, the empty ones left out.
QStringList LineasDe(const QString& pagina) {
    QStringList lineas;
    for (const QString& l : pagina.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lineas << l.trimmed();
    return lineas;
}

// A sheet whose labels cannot be made goes out neither in part nor blank, nor
// in a further copy: the pages before it go out whole, and the message names
// it and the pages printed; when it is the run's first sheet the job is
// withdrawn. A number "S" from 1 and a Roman numeral counting down from 3:
// sheet 5 would carry −1, which has no Roman numeral.
TEST_F(Ejecucion, UnPliegoQueNoSePuedeHacerNoSaleYLosAnterioresSalenEnteros) {
    NuevaVentana();
    UsaPdf();
    auto& v = ventana();
    numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
    MyLabel* romano = Numero(v, 3, -1, 50, 150, QStringLiteral("R"));
    romano->Numeracion = 3;
    romano->Hasta = -10;
    texto = romano;
    v.Edit10->setText(QStringLiteral("6"));
    const QStringList romanos = {QStringLiteral("RIII"), QStringLiteral("RII"),
                                 QStringLiteral("RI"), QStringLiteral("RNulla")};
    struct Caso {
        int primero, copias;
        bool intercalar;
        std::vector<int> pliegos; // the sheets on the pages that go out, in order
    };
    const Caso casos[] = {
        {1, 1, true, {1, 2, 3, 4}}, {1, 2, false, {1, 1, 2, 2, 3, 3, 4, 4}},
        {1, 2, true, {1, 2, 3, 4}}, {5, 1, true, {}},
        {5, 3, false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "from " << c.primero << ", " << c.copias
                                        << (c.intercalar ? " collated" : ""));
        mensajes.clear();
        QFile::remove(ruta);
        v.ImprimePliegos(c.primero, 6, c.copias, c.intercalar);
        const QString inicio =
            TextoIdioma(43) + QStringLiteral("|") + TextoIdioma(105) + QStringLiteral("\n");
        if (c.pliegos.empty()) {
            EXPECT_FALSE(QFile::exists(ruta)) << "the job is withdrawn";
            EXPECT_EQ(mensajes, QStringList{inicio + TextoIdioma(199).arg(QStringLiteral("5")) +
                                            QStringLiteral("\n") + TextoIdioma(106)});
        } else {
            const QStringList paginas = TextoDePaginas(ruta);
            ASSERT_EQ(paginas.size(), qsizetype(c.pliegos.size()));
            for (std::size_t i = 0; i < c.pliegos.size(); ++i) {
                const int n = c.pliegos[i];
                EXPECT_EQ(LineasDe(paginas[qsizetype(i)]),
                          QStringList({QStringLiteral("S000%1").arg(n), romanos[n - 1]}))
                    << "page " << i + 1;
            }
            EXPECT_EQ(mensajes,
                      QStringList{inicio +
                                  TextoIdioma(198).arg(QStringLiteral("5"),
                                                       QString::number(c.pliegos.size())) +
                                  QStringLiteral("\n") + TextoIdioma(106)});
        }
        EsperaControlesActivos();
    }
}

// Every kind of label that cannot be made stops its sheet alike: a barcode
// the library refuses, a picture that cannot be loaded, a QR code its text
// does not fit, and the background, which is part of every sheet.
TEST_F(Ejecucion, CadaEtiquetaQueNoSePuedeHacerDetieneSuPliego) {
    QTemporaryDir imagenes;
    const QString logo = imagenes.filePath(QStringLiteral("logo.png"));
    QImage dibujo(40, 30, QImage::Format_RGB32);
    dibujo.fill(Qt::red);
    ASSERT_TRUE(dibujo.save(logo));
    struct Caso {
        const char* nombre;
        std::function<void(TFFolimatic&)> pon;
        int pliego; // the sheet that fails
    };
    const Caso casos[] = {
        // Code 39 takes 85 characters at most: sheet 3 carries 86.
        {"Code 39",
         [](TFFolimatic& v) {
             Barras(v, etCode39, 9998, 300, 50, QString(81, QLatin1Char('K')))->resize(450, 60);
         },
         3},
        {"picture",
         [&](TFFolimatic& v) {
             Variable(v, etImagenVariable,
                      {logo, logo, imagenes.filePath(QStringLiteral("falta.png"))}, 300, 300)
                 ->resize(100, 100);
         },
         3},
        {"QR code",
         [](TFFolimatic& v) {
             Variable(
                 v, etQRVariable,
                 {QStringLiteral("QR-1"), QStringLiteral("QR-2"), QString(8000, QLatin1Char('x'))},
                 300, 500);
         },
         3},
        {"background",
         [](TFFolimatic& v) {
             v.bmpFondo = std::make_unique<QImage>(); // no picture to print
             v.fondoCargado = 1;
             v.IncluirImagen->setChecked(true);
         },
         1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        NuevaVentana();
        UsaPdf();
        auto& v = ventana();
        numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
        texto = numero;
        v.Edit10->setText(QStringLiteral("4"));
        c.pon(v);
        mensajes.clear();
        QFile::remove(ruta);
        v.ImprimePliegos(1, 4, 1, true);
        EXPECT_EQ(mensajes.size(), 1);
        if (mensajes.isEmpty())
            mensajes << QString();
        const QString pliego = QString::number(c.pliego);
        const QString prefijo =
            TextoIdioma(43) + QStringLiteral("|") + TextoIdioma(105) + QStringLiteral("\n") +
            (c.pliego == 1 ? TextoIdioma(199).arg(pliego)
                           : TextoIdioma(198).arg(pliego, QString::number(c.pliego - 1))) +
            QStringLiteral("\n");
        EXPECT_TRUE(mensajes[0].startsWith(prefijo)) << mensajes[0].toStdString();
        EXPECT_GT(mensajes[0].size(), prefijo.size()) << "the error's own text follows";
        if (c.pliego == 1)
            EXPECT_FALSE(QFile::exists(ruta)) << "the job is withdrawn";
        else
            EXPECT_EQ(NumerosDe(ruta), Numeros({1, 2}));
        EsperaControlesActivos();
    }
}

// Should a page fail once it is begun, no part of it goes out: the whole job
// is withdrawn, and the message says so.
TEST_F(Ejecucion, UnaPaginaQueFallaYaEmpezadaRetiraElTrabajo) {
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("5"));
    numero->Hasta = 5;
    texto->vData.resize(1);
    TrabajoPrueba* t = UsaPrueba();
    t->fallaAlEmpezarPagina = 3;
    t->motivo = QStringLiteral("The page could not be started.");
    v.Imprimir1Click();
    EXPECT_TRUE(t->abortado);
    EXPECT_FALSE(t->terminado);
    EXPECT_EQ(mensajes,
              QStringList{TextoIdioma(43) + QStringLiteral("|") + TextoIdioma(105) +
                          QStringLiteral("\n") + TextoIdioma(200).arg(QStringLiteral("3")) +
                          QStringLiteral("\nThe page could not be started.")});
    EsperaControlesActivos();
    EsperaPrimerosValores();
}

TEST_F(Ejecucion, LaPreguntaDeLaVerificacionRespondidaNo) {
    auto& v = ventana();
    numero->Hasta = 2; // three sheets, two numbers
    guion().respuestasCaja = {plataforma::idNo};
    int trabajos = 0;
    v.fabricaTrabajo = [&] {
        ++trabajos;
        return std::make_unique<TrabajoPrueba>(60);
    };
    v.ImprimePliegos(1, 3, 1, true);
    const auto cajas = guion().DeTipo(DialogoMostrado::Caja);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].titulo, TextoIdioma(107));
    EXPECT_EQ(cajas[0].botones, plataforma::Botones::YesNo);
    EXPECT_EQ(cajas[0].icono, plataforma::Icono::Pregunta);
    EXPECT_EQ(trabajos, 0);
    EsperaControlesActivos();
    // Yes prints.
    guion().respuestasCaja = {plataforma::idYes};
    v.ImprimePliegos(1, 3, 1, true);
    EXPECT_EQ(trabajos, 1);
}

TEST_F(Ejecucion, UnRangoImposibleLoMuestraLaOrdenDeImprimir) {
    auto& v = ventana();
    numero->Incremento = 0;
    numero->Hasta = 10;
    TrabajoPrueba* t = UsaPrueba();
    v.Imprimir1Click();
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0],
              TextoIdioma(39) + QStringLiteral("|") + TextoIdioma(95) + TextoIdioma(107));
    EXPECT_TRUE(t->llamadas.isEmpty());
    EsperaControlesActivos();
    EsperaPrimerosValores();
}

TEST_F(Ejecucion, SinPliegosNoSeAbreNingunTrabajo) {
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("0"));
    v.PageControl1->setCurrentIndex(2);
    TrabajoPrueba* t = UsaPrueba();
    v.ImprimePliegos(1, 3, 1, true);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0], TextoIdioma(47) + QStringLiteral("|") + TextoIdioma(119));
    EXPECT_EQ(v.PageControl1->currentIndex(), 0);
    EXPECT_EQ(v.Edit10->selectedText(), QStringLiteral("0"));
    EXPECT_TRUE(t->llamadas.isEmpty());
}

TEST_F(Ejecucion, ConLaImpresoraNoEncontradaNoSeMuestraElDialogo) {
    auto& v = ventana();
    MarcaImpresoraNoEncontrada(v.LabelImpresora, true);
    v.Imprimir1Click();
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(mensajes, QStringList{TextoIdioma(39) + QStringLiteral("|") + TextoIdioma(94)});
    MarcaImpresoraNoEncontrada(v.LabelImpresora, false);
}

TEST_F(Ejecucion, CancelarElDialogoNoImprime) {
    auto& v = ventana();
    guion().respuestasModal.clear();
    guion().respuestasModal.push_back([](QDialog&) { return QDialog::Rejected; });
    v.Imprimir1Click();
    EXPECT_FALSE(QFile::exists(ruta));
}

TEST_F(Ejecucion, CtrlPYElBotonDeLaImpresoraImprimen) {
    auto& v = ventana();
    ASSERT_TRUE(v.Imprimir1->isEnabled());
    EXPECT_EQ(v.Imprimir1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    v.Imprimir1->trigger();
    EXPECT_EQ(NumerosDe(ruta), Numeros({1, 2, 3}));
    QFile::remove(ruta);
    v.PageControl1->setCurrentIndex(0);
    QTest::mouseClick(v.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(NumerosDe(ruta), Numeros({1, 2, 3}));
    EXPECT_EQ(dialogos, 2);
}

TEST_F(Ejecucion, ElTituloDelTrabajoEsElNombreDelProyecto) {
    auto& v = ventana();
    v.rutaProyecto = QStringLiteral("/trabajos/Facturas 2024.fmc");
    TrabajoPrueba* t = UsaPrueba();
    v.ImprimePliegos(1, 1, 1, true);
    ASSERT_FALSE(t->llamadas.isEmpty());
    EXPECT_EQ(t->llamadas.first(), QStringLiteral("BeginDoc:Facturas 2024"));
}

TEST_F(PruebaVentana, UnProyectoLeidoDeSuArchivoSeImprime) {
    // The worked example, on the test scheduler's printer.
    QFile ejemplo(QStringLiteral(FOLIMATIC_TEST_DATA "/proyecto/ejemplo.fmc"));
    ASSERT_TRUE(ejemplo.open(QIODevice::ReadOnly));
    QByteArray texto = ejemplo.readAll();
    texto.replace("PrinterName=Office printer", "PrinterName=PDF");
    QTemporaryDir carpeta;
    const QString proyecto = carpeta.filePath(QStringLiteral("ciudades.fmc"));
    QFile copia(proyecto);
    ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
    copia.write(texto);
    copia.close();

    auto& v = ventana();
    v.AbreProyecto(proyecto);
    ASSERT_EQ(v.label_vector.size(), 1u);
    const QString pdf = carpeta.filePath(QStringLiteral("ciudades.pdf"));
    v.fabricaTrabajo = [pdf] { return std::make_unique<TrabajoPdf>(pdf, PaginaA4(), 300); };
    v.Edit10->setText(QStringLiteral("3"));
    guion().respuestasCaja = {plataforma::idYes}; // two cities for three sheets
    v.ImprimePliegos(1, 3, 1, true);
    const QStringList paginas = TextoDePaginas(pdf);
    ASSERT_EQ(paginas.size(), 3);
    EXPECT_EQ(paginas[0].trimmed(), QStringLiteral("City: Madrid"));
    EXPECT_EQ(paginas[1].trimmed(), QStringLiteral("City: Lima"));
    EXPECT_EQ(paginas[2].trimmed(), QStringLiteral("City: Lima"));
}

TEST_F(Ejecucion, ElFondoSeImprimeEnCadaPaginaYSeGuardaUnaVez) {
    auto& v = ventana();
    v.bmpFondo = std::make_unique<QImage>(200, 280, QImage::Format_RGB32);
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 200; ++x)
            v.bmpFondo->setPixel(x, y, qRgb(x, y % 256, 128));
    v.fondoCargado = 1;
    v.IncluirImagen->setChecked(true);
    v.borde_left = v.borde_top = 1000;
    v.ImprimePliegos(1, 3, 1, true);
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), ruta});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList lineas =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(lineas.size(), 3);
    QSet<QString> objetos;
    for (const QString& l : lineas)
        objetos << l.simplified().split(' ')[10];
    EXPECT_EQ(objetos.size(), 1);
    // Unticked, it is not printed.
    v.IncluirImagen->setChecked(false);
    v.ImprimePliegos(1, 3, 1, true);
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), ruta});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size(),
              2);
}

TEST_F(Ejecucion, CerrarNuevoYAbrirDuranteLaImpresionLaDetienenSinError) {
    const QString ejemplo = QStringLiteral(FOLIMATIC_TEST_DATA "/proyecto/ejemplo.fmc");
    struct Caso {
        const char* nombre;
        QAction* TFFolimatic::*orden;
        bool abre;
    };
    const Caso casos[] = {
        {"Cerrar", &TFFolimatic::Cerrar1, false},
        {"Nuevo", &TFFolimatic::Nuevo1, false},
        {"Abrir", &TFFolimatic::Abrir1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        NuevaVentana();
        auto& v = ventana();
        numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
        v.Edit10->setText(QStringLiteral("20"));
        numero->Hasta = 20;
        // The changed project is saved when the command asks.
        const QString guardado = carpeta.filePath(QStringLiteral("%1.fmc").arg(c.nombre));
        v.rutaProyecto = guardado;
        v.MarcaModificado();
        guion().respuestasCaja = {plataforma::idYes};
        if (c.abre)
            guion().archivosAbrir = {ejemplo};
        mensajes.clear();
        TrabajoPrueba* t = UsaPrueba();
        EXPECT_TRUE(ImprimeYEnElPliego3([&] { (v.*c.orden)->trigger(); }));
        // Stopped as Cancel stops, the job withdrawn instead of sent, and no
        // error box: the user asked for it.
        EXPECT_TRUE(t->abortado);
        EXPECT_FALSE(t->terminado);
        EXPECT_EQ(t->paginas.size(), 2u);
        EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
        EXPECT_TRUE(v.Imprimir1->isEnabled());
        EXPECT_TRUE(v.BitBtn1->isEnabled());
        EXPECT_TRUE(v.PageControl1->isEnabled());
        EXPECT_FALSE(v.PProgress->isVisible());
        // The project was saved with its labels on their first values, not on
        // the sheet being printed.
        QFile archivo(guardado);
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
        const QByteArray bytes = archivo.readAll();
        EXPECT_TRUE(bytes.contains("S0001"));
        EXPECT_FALSE(bytes.contains("S0003"));
        if (c.abre) {
            Espera(300); // the file opens from the message loop
            EXPECT_EQ(v.rutaProyecto, ejemplo);
            EXPECT_FALSE(v.label_vector.empty());
            for (MyLabel* e : v.label_vector)
                EXPECT_TRUE(e->isEnabled());
        } else {
            EXPECT_TRUE(v.label_vector.empty());
        }
    }
}

// Cancel in the save question of Close leaves the project and the run as
// they were: every sheet is printed and the job is sent.
TEST_F(Ejecucion, CancelarLaPreguntaDeCerrarDejaSeguirLaImpresion) {
    NuevaVentana();
    auto& v = ventana();
    numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
    v.Edit10->setText(QStringLiteral("5"));
    numero->Hasta = 5;
    v.MarcaModificado();
    guion().respuestasCaja = {plataforma::idCancel};
    mensajes.clear();
    TrabajoPrueba* t = UsaPrueba();
    EXPECT_TRUE(ImprimeYEnElPliego3([&] { v.Cerrar1->trigger(); }));
    EXPECT_FALSE(t->abortado);
    EXPECT_TRUE(t->terminado);
    EXPECT_EQ(t->paginas.size(), 5u);
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    EXPECT_EQ(v.label_vector.size(), 1u);
    EXPECT_TRUE(v.Modificado());
}

// Saving during a run, by the window's close, File > Exit or Save itself,
// writes the labels on their first values, not on the sheet being printed.
// The close stops the run and sends what it made; Save lets it go on.
TEST_F(Ejecucion, GuardarDuranteLaImpresionGuardaLosPrimerosValores) {
    struct Caso {
        const char* nombre;
        std::function<void(TFFolimatic&)> orden;
        bool cierra;
    };
    const Caso casos[] = {
        {"cierre de la ventana", [](TFFolimatic& v) { EXPECT_TRUE(v.close()); }, true},
        {"Salir", [](TFFolimatic& v) { v.Salir1->trigger(); }, true},
        {"Guardar", [](TFFolimatic& v) { v.Guardar1->trigger(); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        NuevaVentana();
        auto& v = ventana();
        numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
        texto = Variable(v, etTextoVariable, {"uno", "dos", "tres"}, 50, 150);
        v.Edit10->setText(QStringLiteral("6"));
        numero->Hasta = 6;
        const QString guardado = carpeta.filePath(QStringLiteral("%1.fmc").arg(c.nombre));
        v.rutaProyecto = guardado;
        v.MarcaModificado();
        mensajes.clear();
        TrabajoPrueba* t = UsaPrueba();
        // Every question is answered Yes: save.
        EXPECT_TRUE(ImprimeYEnElPliego3([&] {
            // The labels carry a sheet after the first one.
            EXPECT_NE(numero->Texto, QStringLiteral("S0001"));
            EXPECT_NE(texto->Texto, QStringLiteral("uno"));
            c.orden(v);
        }));
        QFile archivo(guardado);
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
        QStringList textos; // the Texto lines, in label order
        for (const QByteArray& linea : archivo.readAll().split('\n'))
            if (linea.trimmed().startsWith("Texto="))
                textos << QString::fromUtf8(linea.trimmed());
        EXPECT_EQ(textos,
                  (QStringList{QStringLiteral("Texto=S0001"), QStringLiteral("Texto=uno")}));
        EXPECT_FALSE(v.Modificado());
        EXPECT_TRUE(t->terminado);
        EXPECT_FALSE(t->abortado);
        // Closing stops the run before its end; Save lets it print every sheet.
        if (c.cierra)
            EXPECT_LT(t->paginas.size(), 6u);
        else
            EXPECT_EQ(t->paginas.size(), 6u);
        EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
        EsperaPrimerosValores();
    }
}

// Close, New, Open or the window's close during a run, Yes to the save
// question, then Cancel in the Save As dialog or a save that fails on a full
// disk: the command does not go on, so the project stays as it was and the run
// prints every sheet.
TEST_F(Ejecucion, UnGuardadoQueNoSeHaceDejaSeguirLaImpresion) {
    DiscoLleno disco(256);
    if (!disco.Montado())
        GTEST_SKIP() << disco.Motivo().toStdString();
    ASSERT_TRUE(disco.Llena());
    const QString ejemplo = QStringLiteral(FOLIMATIC_TEST_DATA "/proyecto/ejemplo.fmc");
    const QString lleno = disco.Carpeta() + QStringLiteral("/nuevo.fmc");
    struct Caso {
        const char* nombre;
        std::function<void(TFFolimatic&)> orden;
        QString guardarComo; // "" cancels the Save As dialog
    };
    const Caso casos[] = {
        {"Cerrar, Guardar como cancelado", [](TFFolimatic& v) { v.Cerrar1->trigger(); }, QString()},
        {"Nuevo, Guardar como cancelado", [](TFFolimatic& v) { v.Nuevo1->trigger(); }, QString()},
        {"Abrir, Guardar como cancelado", [](TFFolimatic& v) { v.Abrir1->trigger(); }, QString()},
        {"Cerrar, disco lleno", [](TFFolimatic& v) { v.Cerrar1->trigger(); }, lleno},
        {"Nuevo, disco lleno", [](TFFolimatic& v) { v.Nuevo1->trigger(); }, lleno},
        {"Abrir, disco lleno", [](TFFolimatic& v) { v.Abrir1->trigger(); }, lleno},
        {"cierre de la ventana, Guardar como cancelado",
         [](TFFolimatic& v) { EXPECT_FALSE(v.close()); }, QString()},
        {"cierre de la ventana, disco lleno", [](TFFolimatic& v) { EXPECT_FALSE(v.close()); },
         lleno},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        NuevaVentana();
        auto& v = ventana();
        numero = Numero(v, 1, 1, 50, 50, QStringLiteral("S"));
        texto = Variable(v, etTextoVariable, {"uno", "dos"}, 50, 150);
        v.Edit10->setText(QStringLiteral("5"));
        numero->Hasta = 5;
        const QString sinNombre = v.rutaProyecto;
        v.MarcaModificado();
        guion().archivosAbrir = {ejemplo};
        guion().archivosGuardar = {c.guardarComo};
        const std::size_t dialogosGuardar = guion().DeTipo(DialogoMostrado::Guardar).size();
        TrabajoPrueba* t = UsaPrueba();
        EXPECT_TRUE(ImprimeYEnElPliego3([&] { c.orden(v); }));
        EXPECT_EQ(guion().DeTipo(DialogoMostrado::Guardar).size(), dialogosGuardar + 1);
        EXPECT_FALSE(t->abortado);
        EXPECT_TRUE(t->terminado);
        EXPECT_EQ(t->paginas.size(), 5u);
        Espera(100); // nothing was left to open from the message loop
        EXPECT_EQ(v.label_vector, (std::vector<MyLabel*>{numero, texto}));
        EXPECT_EQ(v.rutaProyecto, sinNombre);
        EXPECT_TRUE(v.Modificado());
        EXPECT_FALSE(QFileInfo::exists(lleno));
        EsperaControlesActivos();
    }
}

TEST_F(Ejecucion, CerrarLaVentanaDuranteLaImpresionLaDetiene) {
    auto& v = ventana();
    v.Edit10->setText(QStringLiteral("20"));
    // Go on with the short list; do not save the changed project when closing.
    guion().respuestasCaja = {plataforma::idYes, plataforma::idNo};
    TrabajoPrueba* t = UsaPrueba();
    EXPECT_TRUE(ImprimeYEnElPliego3([&] { EXPECT_TRUE(v.close()); }));
    // The run stopped at its next test of the flag and sent what it had made,
    // as Cancel does: not the 20 sheets.
    EXPECT_TRUE(t->terminado);
    EXPECT_FALSE(t->abortado);
    EXPECT_LE(t->paginas.size(), 3u);
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    EsperaPrimerosValores();
}

} // namespace

namespace {

// A photo of `ancho` × `alto`: a colour gradient with grain, or its grey copy.
QString Foto(const QTemporaryDir& carpeta, const QString& nombre, int ancho, int alto, bool gris) {
    QImage foto(ancho, alto, QImage::Format_RGB32);
    quint32 azar = 12345;
    for (int y = 0; y < alto; ++y) {
        auto* linea = reinterpret_cast<QRgb*>(foto.scanLine(y));
        for (int x = 0; x < ancho; ++x) {
            azar = azar * 1664525u + 1013904223u;
            const int grano = int(azar >> 28);
            linea[x] = qRgb((x * 255 / ancho + grano) & 255, (y * 255 / alto + grano) & 255,
                            ((x + y) * 127 / (ancho + alto) + 64 + grano) & 255);
        }
    }
    if (gris)
        foto.convertTo(QImage::Format_Grayscale8);
    const QString ruta = carpeta.filePath(nombre);
    QImageWriter escritor(ruta, "jpeg");
    escritor.setQuality(90);
    EXPECT_TRUE(escritor.write(foto));
    return ruta;
}

// The pictures stored in a PDF file (pdfimages -list): page, width, height,
// object number and resolution on the page.
struct ImagenPdf {
    int pagina, ancho, alto, objeto;
    double pppX, pppY;
};
std::vector<ImagenPdf> ImagenesDe(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_TRUE(p.waitForFinished(60000));
    std::vector<ImagenPdf> r;
    const QStringList lineas =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
    for (const QString& l : lineas) {
        const QStringList c = l.simplified().split(' ');
        if (c.size() < 14 || c[2] != QLatin1String("image"))
            continue;
        r.push_back({c[0].toInt(), c[3].toInt(), c[4].toInt(), c[10].toInt(), c[12].toDouble(),
                     c[13].toDouble()});
    }
    return r;
}

} // namespace

// Photos in a picture label are stored at the size they print at: the box at
// the device's resolution, at most 600 pixels per inch, never more pixels than
// the file has; a photo repeated on the next sheets is stored once; the place
// and size on the page are those of the whole photo.
TEST_F(Ejecucion, LasFotosSeGuardanAlTamanoAlQueSeImprimen) {
    auto& v = ventana();
    QTemporaryDir fotos;
    const QString color = Foto(fotos, QStringLiteral("color.jpg"), 2000, 1500, false);
    const QString gris = Foto(fotos, QStringLiteral("gris.jpg"), 2000, 1500, true);
    const QString pequena = Foto(fotos, QStringLiteral("pequena.jpg"), 120, 90, false);
    MyLabel* e = Variable(v, etImagenVariable, {color, color, gris, pequena}, 100, 300);
    e->resize(v.MmAPxX(40), v.MmAPxY(30));
    v.Edit10->setText(QStringLiteral("4"));
    for (int ppp : {1200, 300}) {
        SCOPED_TRACE(ppp);
        v.fabricaTrabajo = [this, ppp] {
            return std::make_unique<TrabajoPdf>(ruta, PaginaA4(), ppp);
        };
        v.ImprimePliegos(1, 4, 1, true);
        const std::vector<ImagenPdf> imagenes = ImagenesDe(ruta);
        ASSERT_EQ(imagenes.size(), 4u);
        // 40 × 30 mm at 600 (or the device's 300) pixels per inch.
        const int ppi = std::min(ppp, 600);
        const QRect caja = CajaImagen(2000, 1500, e->width(), e->height());
        const double anchoMm = v.PxAMmX(caja.width()), altoMm = v.PxAMmY(caja.height());
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(imagenes[size_t(i)].pagina, i + 1);
            EXPECT_NEAR(imagenes[size_t(i)].ancho, anchoMm / 25.4 * ppi, 1.0);
            EXPECT_NEAR(imagenes[size_t(i)].alto, altoMm / 25.4 * ppi, 1.0);
            EXPECT_NEAR(imagenes[size_t(i)].pppX, ppi, 3);
            EXPECT_NEAR(imagenes[size_t(i)].pppY, ppi, 3);
        }
        // The same photo on sheets 1 and 2: one picture in the document.
        EXPECT_EQ(imagenes[0].objeto, imagenes[1].objeto);
        EXPECT_NE(imagenes[0].objeto, imagenes[2].objeto);
        // A photo smaller than its box keeps its own pixels, and its size on
        // the page (one screen pixel a pixel).
        EXPECT_EQ(imagenes[3].ancho, 120);
        EXPECT_EQ(imagenes[3].alto, 90);
        EXPECT_NEAR(imagenes[3].pppX, 25.4 / v.PxAMmX(1), 2);
    }
}
