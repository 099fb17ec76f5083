// While a print run prints, nothing changes the labels, the sheet or the
// project that it prints: the commands that edit, chosen from their menus or
// typed as their shortcuts, are disabled or do nothing; when the run ends,
// however it ends, they work again. The pages go into a PDF file, read back
// word by word with the place of each word.
#include "ImpresionPrueba.h"
#include "app/Controles.h"
#include "app/Pirulos.h"
#include "model/ArchivoProyecto.h"
#include "print/TFPrint.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A word of a PDF page and the top-left corner of its box, in points.
struct Palabra {
    QString texto;
    double x = 0, y = 0;
};

// The words of every page of a PDF file (pdftotext -bbox), page by page.
std::vector<std::vector<Palabra>> PalabrasDePaginas(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pagina(QStringLiteral("<page [^>]*>(.*?)</page>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression palabra(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    std::vector<std::vector<Palabra>> paginas;
    for (auto m = pagina.globalMatch(html); m.hasNext();) {
        const QString cuerpo = m.next().captured(1);
        std::vector<Palabra>& palabras = paginas.emplace_back();
        for (auto w = palabra.globalMatch(cuerpo); w.hasNext();) {
            const auto e = w.next();
            palabras.push_back({e.captured(3), e.captured(1).toDouble(), e.captured(2).toDouble()});
        }
    }
    return paginas;
}

class EdicionDuranteImpresion : public PruebaVentana {
protected:
    static constexpr int kPliegos = 8;

    void SetUp() override {
        PruebaVentana::SetUp();
        ASSERT_TRUE(carpeta.isValid());
        ruta = carpeta.filePath(QStringLiteral("trabajo.pdf"));
        rutaFondo = carpeta.filePath(QStringLiteral("fondo.png"));
        QImage fondo(120, 170, QImage::Format_RGB32);
        fondo.fill(qRgb(220, 235, 255));
        ASSERT_TRUE(fondo.save(rutaFondo));
        otraImagen = carpeta.filePath(QStringLiteral("otra.png"));
        fondo.fill(qRgb(255, 230, 200));
        ASSERT_TRUE(fondo.save(otraImagen));
        // The checks before the run are answered Yes.
        guion().respuestaPredeterminada = plataforma::idYes;
    }

    // A new window with a project: a background picture, a number label "S"
    // with four digits and a QR label, the number label selected with a
    // click, as many sheets as kPliegos, printed into a PDF file.
    void Prepara() {
        NuevaVentana();
        auto& v = ventana();
        v.bmpFondo = std::make_unique<QImage>(rutaFondo);
        v.rutaFondo = rutaFondo;
        v.DibujaImagenFondo(v.bmpFondo.get(), v.Image1);
        v.IncluirImagen->setChecked(true);
        numero = Numero(v, 1, 1, 150, 200, QStringLiteral("S"));
        numero->Digitos = 4;
        qr = Variable(v, etQRVariable, {"uno", "dos"}, 400, 600);
        v.Edit10->setText(QString::number(kPliegos));
        v.fabricaTrabajo = [this] { return std::make_unique<TrabajoPdf>(ruta, PaginaA4(), 300); };
        Activa();
        Pulsa(numero);
    }

    void Activa() {
        auto& v = ventana();
        v.activateWindow();
        QApplication::setActiveWindow(&v);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    }

    // A click on a label, as the user selects it.
    static void Pulsa(MyLabel* e) { QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(3, 3)); }

    // A key typed as the keyboard types it: to the widget with the focus in
    // the active window.
    void Teclea(Qt::Key tecla, int veces = 1) {
        for (int i = 0; i < veces; ++i) {
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco ? foco : &ventana(), tecla, Qt::ControlModifier);
        }
    }

    // A right click on the bare sheet: its pop-up menu, when it shows.
    void MenuDeLaHoja() {
        auto& v = ventana();
        const QPoint en(600, 900);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, en, v.Panel2->mapToGlobal(en));
        QApplication::sendEvent(v.Panel2, &menu);
    }

    // A file dragged onto the window and dropped there.
    void Suelta(const QString& archivo) {
        QMimeData datos;
        datos.setUrls({QUrl::fromLocalFile(archivo)});
        QDragEnterEvent entra(QPoint(500, 400), Qt::CopyAction, &datos, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&ventana(), &entra);
        QDropEvent suelta(QPointF(500, 400), Qt::CopyAction, &datos, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&ventana(), &suelta);
    }

    // The project as a save would write it.
    QString Proyecto() {
        return QString::fromUtf8(archivo::EscribeDescripcion(ventana().DescribeProyecto()));
    }

    // Prints every sheet from File > Print, the print dialog answered with its
    // defaults, running `accion(pagina)` in the message loop's pass before
    // each page.
    void Imprime(const std::function<void(int)>& accion) {
        guion().respuestasModal.push_back([](QDialog& d) {
            auto* p = qobject_cast<TFPrint*>(&d);
            if (!p) {
                ADD_FAILURE() << "not the print dialog";
                return static_cast<int>(QDialog::Rejected);
            }
            p->BtnPrint->click();
            return p->result();
        });
        AntesDeCadaPagina antes(ventana(), accion);
        ventana().Imprimir1->trigger();
    }

    // Every page holds the number of its sheet as its only text, where page 1
    // holds it.
    void EsperaPaginasEnteras() {
        const auto paginas = PalabrasDePaginas(ruta);
        ASSERT_EQ(paginas.size(), static_cast<std::size_t>(kPliegos));
        ASSERT_EQ(paginas[0].size(), 1u);
        for (int k = 0; k < kPliegos; ++k) {
            SCOPED_TRACE(testing::Message() << "page " << k + 1);
            QStringList textos;
            for (const Palabra& w : paginas[k])
                textos << w.texto;
            EXPECT_EQ(textos.join(u' ').toStdString(),
                      QStringLiteral("S%1").arg(k + 1, 4, 10, QLatin1Char('0')).toStdString());
            if (paginas[k].size() != 1)
                continue;
            EXPECT_NEAR(paginas[k][0].x, paginas[0][0].x, 0.01);
            EXPECT_NEAR(paginas[k][0].y, paginas[0][0].y, 0.01);
        }
    }

    // The commands that edit, disabled while a run prints.
    std::vector<QAction*> OrdenesQueEditan() {
        auto& v = ventana();
        return {v.Cortar1,
                v.Copiar1,
                v.Pegar1,
                v.Eliminar1,
                v.Image_Left,
                v.Image_Right,
                v.Image_Up,
                v.Image_Down,
                v.Eliminar_etiqueta,
                v.Eliminar_imagen,
                v.LabelCopy,
                v.LabelEliminar,
                v.Pegar2,
                v.EliminarImagendeFondo1,
                v.Sequential1,
                v.Code39,
                v.Code128,
                v.Variabledata1,
                v.EImagenMenuOption,
                v.VariableQR1,
                v.castellano1,
                v.English1,
                v.French1,
                v.Imprimir1};
    }
    // The commands that stay: closing the project or the window, saving, help.
    std::vector<QAction*> OrdenesQueQuedan() {
        auto& v = ventana();
        return {v.Nuevo1,       v.Abrir1,
                v.Guardarcomo1, v.Cerrar1,
                v.Salir1,       v.AyudadeFolimatic1,
                v.WebSite1,     v.AcercadeFolimatic1};
    }

    QTemporaryDir carpeta;
    QString ruta, rutaFondo, otraImagen;
    MyLabel* numero = nullptr;
    MyLabel* qr = nullptr;
};

// Each command, by its menu item or its shortcut, in the message loop's
// passes between the pages of a run: every page still has its number where
// the first had it, the numbering never restarts, and the project, as a save
// during the run or after it would write it, is the one the run began with,
// unmodified.
TEST_F(EdicionDuranteImpresion, LasOrdenesQueEditanNoCambianLoQueSeImprime) {
    struct Caso {
        const char* nombre;
        std::function<void()> antes; // before the run, after the project is made
        std::function<void(int)> durante;
    };
    const auto en = [](int pagina, std::function<void()> accion) {
        return [pagina, accion](int p) {
            if (p == pagina)
                accion();
        };
    };
    const Caso casos[] = {
        {"Edit > Delete", nullptr, en(3, [this] { ventana().Eliminar1->trigger(); })},
        {"Ctrl+Del", nullptr, en(3, [this] { Teclea(Qt::Key_Delete); })},
        {"Edit > Cut, then Edit > Paste", nullptr,
         [this](int p) {
             if (p == 3)
                 ventana().Cortar1->trigger();
             if (p == 5)
                 ventana().Pegar1->trigger();
         }},
        {"Ctrl+X, then Ctrl+V", nullptr,
         [this](int p) {
             if (p == 3)
                 Teclea(Qt::Key_X);
             if (p == 5)
                 Teclea(Qt::Key_V);
         }},
        {"Ctrl+Right x10", nullptr, en(3, [this] { Teclea(Qt::Key_Right, 10); })},
        {"Ctrl+Left, Ctrl+Up, Ctrl+Down", nullptr,
         [this](int p) {
             if (p == 3)
                 Teclea(Qt::Key_Left, 5);
             if (p == 4)
                 Teclea(Qt::Key_Up, 5);
             if (p == 5)
                 Teclea(Qt::Key_Down, 12);
         }},
        {"the label's pop-up menu, Delete", nullptr,
         en(3, [this] { ventana().LabelEliminar->trigger(); })},
        {"Edit > Copy, then Paste in the sheet's pop-up menu", nullptr,
         [this](int p) {
             if (p == 3)
                 ventana().Copiar1->trigger();
             if (p == 4) {
                 MenuDeLaHoja();
                 ventana().Pegar2->trigger();
                 ventana().PanelPopupMenu->hide();
             }
         }},
        {"the sheet's pop-up menu, Delete background picture", nullptr,
         en(3,
            [this] {
                MenuDeLaHoja();
                ventana().EliminarImagendeFondo1->trigger();
                ventana().PanelPopupMenu->hide();
            })},
        // A first value typed and applied with Enter stays to be applied again
        // by the opening of a menu.
        {"opening the File and Edit menus after typing the first value",
         [this] {
             auto& v = ventana();
             QTest::mouseClick(v.Edit3, Qt::LeftButton);
             v.Edit3->selectAll();
             QTest::keyClicks(v.Edit3, QStringLiteral("1"));
             QTest::keyClick(v.Edit3, Qt::Key_Return);
         },
         en(3,
            [this] {
                for (QMenu* m : {ventana().Archivo1, ventana().Edicin1}) {
                    m->popup(ventana().mapToGlobal(QPoint(20, 20)));
                    m->hide();
                }
            })},
        {"a click on the sheet in the placing mode",
         [this] {
             ventana().PageControl1->setCurrentIndex(2);
             ventana().Sequential1->trigger();
         },
         en(3,
            [this] {
                auto& v = ventana();
                QTest::mouseClick(v.Shape1, Qt::LeftButton, {}, QPoint(300, 800) - v.Shape1->pos());
            })},
        {"dragging a resize handle of the QR label", [this] { Pulsa(qr); },
         en(3,
            [this] {
                Pirulo* h = nullptr;
                for (Pirulo* p : ventana().pirulos->handles)
                    if (p->Tag == 16)
                        h = p;
                ASSERT_NE(h, nullptr);
                const QPoint inicio = h->mapToGlobal(QPoint(3, 3));
                QTest::mousePress(h, Qt::LeftButton, {}, QPoint(3, 3));
                QTest::mouseMove(h, h->mapFromGlobal(inicio + QPoint(60, 40)));
                QTest::mouseRelease(h, Qt::LeftButton, {},
                                    h->mapFromGlobal(inicio + QPoint(60, 40)));
            })},
        {"a picture dropped on the window", nullptr, en(3, [this] { Suelta(otraImagen); })},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Prepara();
        if (c.antes)
            c.antes();
        auto& v = ventana();
        v.Guardar1->setEnabled(false); // as the project was saved
        const QString antes = Proyecto();
        // A save between two pages, too, would write the project as it was.
        bool igual = true;
        Imprime([&](int pagina) {
            c.durante(pagina);
            igual = igual && Proyecto() == antes;
        });
        EXPECT_TRUE(igual);
        // A picture or project to be loaded from the message loop has been.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !v.timerDiferido || !v.timerDiferido->isActive(); }, 10000));
        EsperaPaginasEnteras();
        EXPECT_EQ(v.label_vector, (std::vector<MyLabel*>{numero, qr}));
        EXPECT_EQ(Proyecto().toStdString(), antes.toStdString());
        EXPECT_FALSE(v.Modificado());
    }
}

// While the run prints, the commands that edit are disabled and the others
// stay; once it ends, normally, by Cancel or by an error, each is as it
// should be and they work again.
TEST_F(EdicionDuranteImpresion, LasOrdenesVuelvenAlTerminarLaImpresion) {
    enum class Fin { Normal, Cancelar, Error };
    const std::pair<Fin, const char*> fines[] = {
        {Fin::Normal, "normal end"}, {Fin::Cancelar, "Cancel"}, {Fin::Error, "an error"}};
    for (const auto& [fin, nombre] : fines) {
        SCOPED_TRACE(nombre);
        Prepara();
        auto& v = ventana();
        std::unique_ptr<TrabajoPrueba> prueba;
        if (fin == Fin::Error) {
            prueba = std::make_unique<TrabajoPrueba>(60);
            prueba->pierdeTrasPaginas = 4; // the printer goes away
            v.fabricaTrabajo = [&] { return std::make_unique<TrabajoDelegado>(*prueba); };
        }
        const std::size_t mensajes = guion().DeTipo(DialogoMostrado::Modal).size();
        int vistas = 0;
        Imprime([&](int pagina) {
            if (pagina == 2) {
                ++vistas;
                for (QAction* a : OrdenesQueEditan())
                    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
                for (QAction* a : OrdenesQueQuedan())
                    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
                EXPECT_TRUE(v.SpeedButton3->isEnabled());
            }
            if (fin == Fin::Cancelar && pagina == 3)
                QTest::mouseClick(v.SpeedButton3, Qt::LeftButton);
        });
        EXPECT_EQ(vistas, 1);
        // The print dialog, and the error's message when there was one.
        EXPECT_EQ(guion().DeTipo(DialogoMostrado::Modal).size(),
                  mensajes + (fin == Fin::Error ? 2u : 1u));

        for (QAction* a : OrdenesQueEditan()) {
            if (a == v.Pegar2)
                EXPECT_FALSE(a->isEnabled()) << "nothing copied to paste";
            else
                EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
        EXPECT_TRUE(v.PageControl1->isEnabled());
        EXPECT_TRUE(v.BitBtn1->isEnabled());
        // And they work: a move, a copy pasted, the copy selected and
        // deleted, a label placed, the language changed.
        Activa();
        const QPoint donde = numero->pos();
        Teclea(Qt::Key_Right);
        EXPECT_EQ(numero->pos(), donde + QPoint(1, 0));
        v.Copiar1->trigger();
        v.Pegar1->trigger();
        ASSERT_EQ(v.label_vector.size(), 3u);
        EXPECT_EQ(v.etiquetaSeleccionada, v.label_vector.back());
        MenuDeLaHoja();
        EXPECT_TRUE(v.Pegar2->isEnabled());
        v.PanelPopupMenu->hide();
        Pulsa(v.label_vector.back());
        Teclea(Qt::Key_Delete);
        EXPECT_EQ(v.label_vector, (std::vector<MyLabel*>{numero, qr}));
        MyLabel* nueva = Coloca(etNumero, QPoint(300, 300));
        ASSERT_NE(nueva, nullptr);
        EXPECT_EQ(v.label_vector.size(), 3u);
        EligeIdioma(1);
        EXPECT_EQ(v.Archivo1->title(), TextoIdioma(0));
        EXPECT_EQ(IdiomaActual, 1);
        EligeIdioma(0);
    }
}

} // namespace
