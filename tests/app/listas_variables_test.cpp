// The item lists of the variable labels: editing a list in the list editor and
// taking it back, clicks and keys that show an item on the label, the failed
// picture items drawn in red, double-clicks that open the editor, and hints.
#include "app/Controles.h"
#include "app/ListasVariables.h"
#include "app/Puntero.h"
#include "model/MyLabel.h"
#include "print/Detener.h"
#include "render/LimiteImagen.h"
#include "support/Escaner.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"
#include "vardata/CargaLista.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <stdexcept>

namespace {

class Listas : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        // Every picture and file the tests write goes into this temporary folder.
        ASSERT_TRUE(dir.isValid());
    }

    // The label's items, shown in its list as selecting the label shows them.
    void ConItems(MyLabel* e, const std::vector<QString>& items) {
        // Set directly on the label. MuestraPropiedades then fills the list the way selecting the
        // label does.
        e->vData = items;
        ventana().MuestraPropiedades(e);
        // Lets pending events be handled before the test reads or draws the list.
        QCoreApplication::processEvents();
    }

    QListWidget* ListaDe(int tipo) {
        auto& v = ventana();
        // Text labels use ListBox1 and image labels use ListBox2. Every other type, here the QR
        // label, uses ListBox3.
        return tipo == etTextoVariable    ? v.ListBox1
               : tipo == etImagenVariable ? v.ListBox2
                                          : v.ListBox3;
    }
    QPushButton* BotonDe(int tipo) {
        auto& v = ventana();
        // The Edit buttons follow the same mapping: SpeedButton5, SpeedButton6, then SpeedButton7
        // for any other type.
        return tipo == etTextoVariable    ? v.SpeedButton5
               : tipo == etImagenVariable ? v.SpeedButton6
                                          : v.SpeedButton7;
    }

    static QPoint PuntoDe(QListWidget* l, int fila) {
        // Scrolls first, so the item's rectangle lies inside the viewport before its centre is
        // taken.
        l->scrollToItem(l->item(fila));
        return l->visualItemRect(l->item(fila)).center();
    }
    static void Clic(QListWidget* l, int fila) {
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, PuntoDe(l, fila));
    }
    // A double-click as the mouse makes it: press, release, double-click, release.
    static void DobleClic(QListWidget* l, QPoint p) {
        // QTest::mouseDClick alone sends only the double-click event, so the press and release
        // that come before it in real use are sent explicitly.
        QTest::mousePress(l->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, p);
    }

    // What the editor was opened with.
    struct Apertura {
        QString titulo;
        QListWidget* lista;
        MyLabel* etiqueta;
        // Whether the ruler timer was running while the editor was open.
        bool reglasActivas;
    };
    // One entry per editor shown, in the order they were shown.
    std::vector<Apertura> aperturas;

    // The next editor loads its grid from the list, gets `cambios` and is
    // closed with OK (its OK button) or Cancel.
    void RespondeEditor(std::function<void(TFDatoVariable&)> cambios, bool aceptar = true) {
        // The script pops one queued response for each modal dialog it shows. The lambda's return
        // value becomes the dialog's result.
        guion().respuestasModal.push_back([this, cambios, aceptar](QDialog& d) {
            // A reference dynamic_cast throws std::bad_cast if some other dialog comes up, which
            // fails the test.
            auto& f = dynamic_cast<TFDatoVariable&>(d);
            aperturas.push_back(
                {f.windowTitle(), f.lista, f.etiqueta, ventana().TimerReglas->isActive()});
            // The grid is loaded from the list before the changes are applied, so the changes see
            // the current items, as the second edit in
            // AceptarLlevaLaListaEditadaALaListaYALaEtiqueta checks.
            f.CargaGrilla();
            if (cambios)
                cambios(f);
            // Cancel returns at once, so the editor's OK handling never runs.
            if (!aceptar)
                return TFDatoVariable::mrCancel;
            // OK goes through the button's handler, and the dialog's result is whatever that
            // handler set.
            f.BtnOKClick();
            return f.result();
        });
    }
    // Rows of the grid from the first one.
    static void Escribe(TFDatoVariable& f, const std::vector<QString>& filas) {
        // Fills rows 0 to n-1; rows past the given ones are left as the grid had them.
        for (std::size_t i = 0; i < filas.size(); ++i)
            f.FijaCelda(static_cast<int>(i), filas[i]);
    }

    // The message form's texts, recorded as it is shown.
    struct Mensaje {
        QString texto, titulo;
    };
    std::vector<Mensaje> mensajes;
    // Queues a response for the next modal dialog, which must be a TFPuntero. It records the
    // message and its title, then closes the dialog with result 1.
    void EsperaMensaje() {
        guion().respuestasModal.push_back([this](QDialog& d) {
            auto& f = dynamic_cast<TFPuntero&>(d);
            mensajes.push_back({f.Label1->text(), f.windowTitle()});
            return 1;
        });
    }

    // Picture files for the lists.
    QTemporaryDir dir;
    QString Png(const QString& nombre, QSize tam, QColor color) {
        // A solid colour of the given size. Saving under a name already used replaces the file,
        // which the test that reads a picture again relies on.
        QImage img(tam, QImage::Format_RGB32);
        img.fill(color);
        const QString ruta = dir.filePath(nombre);
        // EXPECT rather than ASSERT, since this function returns a value.
        EXPECT_TRUE(img.save(ruta, "PNG"));
        return ruta;
    }
    QString Archivo(const QString& nombre, const QByteArray& bytes) {
        // Any bytes under any name, for files whose extension does not match their content.
        const QString ruta = dir.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return ruta;
    }

    static bool EnBlanco(const MyLabel* e) {
        // The blank placeholder: the flag is set, Picture is one pixel larger than the label each
        // way (a 100 × 50 label gives 101 × 51), and its centre is white.
        return e->imagenEnBlanco && e->Picture.size() == e->size() + QSize(1, 1) &&
               e->Picture.pixelColor(e->width() / 2, e->height() / 2) == QColor(Qt::white);
    }
    static bool ImagenRota(const MyLabel* e) {
        // The broken-image picture, recognised by its 28 × 32 bitmap with the blank flag clear.
        return !e->imagenEnBlanco && e->pBitmap && e->pBitmap->size() == QSize(28, 32);
    }
    // A colour counts as reddish with red above 150 and both green and blue below 100.
    static bool Rojizo(QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; }
    // How many reddish pixels the list shows in the row's rectangle.
    static int PuntosRojos(QListWidget* l, int fila) {
        // Grabs what the viewport shows now. The row's rectangle is clipped to the grab, so no
        // pixel outside the image is read.
        const QImage img = l->viewport()->grab().toImage();
        const QRect r = l->visualItemRect(l->item(fila)).intersected(img.rect());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (Rojizo(img.pixelColor(x, y)))
                    ++n;
        return n;
    }
};

// ---------------------------------------------------------------------------
// Opening the editor and taking its list

TEST_F(Listas, CadaBotonEditarAbreElEditorDeSuTipo) {
    auto& v = ventana();
    for (int tipo : {etTextoVariable, etImagenVariable, etQRVariable}) {
        SCOPED_TRACE(tipo);
        aperturas.clear();
        // Each type goes to a different place, so its label does not land on the one placed before
        // it.
        MyLabel* e = Coloca(tipo, QPoint(100 + 60 * (tipo - 3), 100));
        // Cleared, so the check below proves the click set it.
        v.controlActivo = nullptr;
        RespondeEditor(nullptr, false);
        QTest::mouseClick(BotonDe(tipo), Qt::LeftButton);
        ASSERT_EQ(aperturas.size(), 1u);
        // The title is an interface text chosen by the label's type.
        EXPECT_EQ(aperturas[0].titulo, TextoIdioma(60 + tipo - 3));
        EXPECT_EQ(aperturas[0].lista, ListaDe(tipo));
        EXPECT_EQ(aperturas[0].etiqueta, e);
        EXPECT_FALSE(aperturas[0].reglasActivas); // the ruler timer rests meanwhile
        // The ruler timer runs again once the editor is closed.
        EXPECT_TRUE(v.TimerReglas->isActive());
        // Whichever button opened it, the Edit command remembers the first one.
        EXPECT_EQ(v.controlActivo, v.SpeedButton5);
    }
    // The last modal dialog the script saw was of class TFDatoVariable.
    EXPECT_EQ(guion().DeTipo(DialogoMostrado::Modal).back().clase,
              QStringLiteral("TFDatoVariable"));
}

TEST_F(Listas, SinEtiquetaSeleccionadaSeAvisaDelError) {
    auto& v = ventana();
    Coloca(etTextoVariable);
    v.etiquetaSeleccionada = nullptr;
    // Set beforehand, to show that the failed attempt leaves it as it was.
    v.controlActivo = v.Edit1;
    EsperaMensaje();
    // Calls the handler directly, since no label is selected for a click to act on.
    v.SpeedButton5Click();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].texto, TextoIdioma(109));
    EXPECT_EQ(mensajes[0].titulo, QStringLiteral("Error"));
    EXPECT_EQ(v.controlActivo, v.Edit1);
    // The editor never opened.
    EXPECT_TRUE(aperturas.empty());
}

TEST_F(Listas, UnErrorDelEditorSeAvisaYLasReglasVuelvenAAndar) {
    auto& v = ventana();
    MyLabel* e = Coloca(etTextoVariable);
    ConItems(e, {QStringLiteral("uno")});
    v.controlActivo = v.Edit1;
    // This response throws while the editor is up. The message shown below carries the exception's
    // own text.
    guion().respuestasModal.push_back(
        [](QDialog&) -> int { throw std::runtime_error("el editor falló"); });
    EsperaMensaje();
    QTest::mouseClick(v.SpeedButton5, Qt::LeftButton);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].texto, QStringLiteral("el editor falló"));
    EXPECT_EQ(mensajes[0].titulo, QStringLiteral("Error"));
    // The ruler timer is restarted on this failure path too.
    EXPECT_TRUE(v.TimerReglas->isActive());
    EXPECT_EQ(v.controlActivo, v.Edit1);
    // Neither the list nor the label's items changed.
    ASSERT_EQ(v.ListBox1->count(), 1);
    EXPECT_EQ(e->vData, std::vector<QString>{QStringLiteral("uno")});
}

TEST_F(Listas, AceptarLlevaLaListaEditadaALaListaYALaEtiqueta) {
    auto& v = ventana();
    MyLabel* e = Coloca(etTextoVariable);
    e->TextoPrevio = QStringLiteral("N.º ");
    e->TextoSig = QStringLiteral(" fin");
    v.Guardar1->setEnabled(false);
    // Inner empty items stay, empty rows after the last item do not.
    RespondeEditor([](TFDatoVariable& f) {
        // Four rows, where the empty one inside stays and the empty one at the end is dropped,
        // leaving 3 items.
        Escribe(f, {QStringLiteral("uno"), QString(), QStringLiteral("tres"), QString()});
    });
    QTest::mouseClick(v.SpeedButton5, Qt::LeftButton);

    const std::vector<QString> esperado = {QStringLiteral("uno"), QString(),
                                           QStringLiteral("tres")};
    ASSERT_EQ(v.ListBox1->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v.ListBox1->item(i)->text(), esperado[std::size_t(i)]);
    EXPECT_EQ(e->vData, esperado);
    // The first row is made current after the edit.
    EXPECT_EQ(v.ListBox1->currentRow(), 0);
    // The label shows prefix, first item and suffix: "N.º " + "uno" + " fin".
    EXPECT_EQ(e->Texto, QStringLiteral("N.º uno fin"));
    EXPECT_TRUE(v.Modificado());

    // A second edit starts from the list as it now is.
    RespondeEditor([](TFDatoVariable& f) {
        // The grid was loaded from the list as the first edit left it, so row 2 holds "tres".
        EXPECT_EQ(f.Celda(2), QStringLiteral("tres"));
        f.FijaCelda(0, QStringLiteral("cero"));
    });
    QTest::mouseClick(v.SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(e->vData.front(), QStringLiteral("cero"));
    EXPECT_EQ(e->Texto, QStringLiteral("N.º cero fin"));
}

// Long items, first or later, reach the list box and the label alike; one
// longer than a label draws is kept too, with the error shown.
TEST_F(Listas, LosItemsLargosLleganALaListaYALaEtiqueta) {
    auto& v = ventana();
    // 562 characters in all: "L " followed by 560 W's.
    const QString largo = QStringLiteral("L ") + QString(560, QLatin1Char('W'));
    // One character more than kCaracteresMaximosTexto.
    const QString enorme(kCaracteresMaximosTexto + 1, QLatin1Char('x'));
    const struct {
        const char* nombre;
        std::vector<QString> items;
        bool error;
    } casos[] = {
        {"long first item", {largo, QStringLiteral("b")}, false},
        {"long later item", {QStringLiteral("a"), largo}, false},
        {"item beyond the longest text", {enorme, QStringLiteral("b")}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes.clear();
        MyLabel* e = Coloca(etTextoVariable);
        v.Guardar1->setEnabled(false);
        RespondeEditor([&](TFDatoVariable& f) { Escribe(f, c.items); });
        // Only the case beyond the limit expects a message, so only that case queues a response
        // for it.
        if (c.error)
            EsperaMensaje();
        QTest::mouseClick(v.SpeedButton5, Qt::LeftButton);

        ASSERT_EQ(v.ListBox1->count(), int(c.items.size()));
        for (int i = 0; i < v.ListBox1->count(); ++i)
            EXPECT_EQ(v.ListBox1->item(i)->text(), c.items[std::size_t(i)]);
        EXPECT_EQ(e->vData, c.items);
        EXPECT_TRUE(v.Modificado());
        if (c.error) {
            ASSERT_EQ(mensajes.size(), 1u);
            // The item is kept in the list and the label even though this message is shown.
            EXPECT_EQ(mensajes[0].texto, QStringLiteral("Out of system resources"));
            // The click checks below apply only to items the label can draw.
            continue;
        }
        EXPECT_TRUE(mensajes.empty());
        // With no prefix or suffix set, the label text equals the first item.
        EXPECT_EQ(e->Texto, c.items.front());
        // A click shows each item on the label, the long one whole.
        for (int i = 0; i < 2; ++i) {
            Clic(v.ListBox1, i);
            EXPECT_EQ(e->Texto, c.items[std::size_t(i)]);
            if (e->Texto == largo) {
                // A width over 10000 pixels shows the whole long text was drawn.
                EXPECT_GT(e->width(), 10000);
            }
        }
        EXPECT_TRUE(mensajes.empty());
        EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Caja).empty());
    }
}

TEST_F(Listas, CancelarDejaListaEtiquetaEImagenComoEstaban) {
    auto& v = ventana();
    MyLabel* e = Coloca(etImagenVariable);
    const QString azul = Png(QStringLiteral("azul.png"), {40, 30}, Qt::blue);
    // One picture that exists and one path that does not.
    RespondeEditor([&](TFDatoVariable& f) { Escribe(f, {azul, QStringLiteral("/no/hay.png")}); });
    QTest::mouseClick(v.SpeedButton6, Qt::LeftButton);
    ASSERT_EQ(e->vData.size(), 2u);
    // Snapshots taken after the first edit, to compare with after the cancelled one.
    const QImage antes = e->Picture;
    const auto errores = e->ItemsConError;
    v.Guardar1->setEnabled(false);

    RespondeEditor([](TFDatoVariable& f) { Escribe(f, {QStringLiteral("otra.png")}); }, false);
    QTest::mouseClick(v.SpeedButton6, Qt::LeftButton);
    // The cancelled editor did open: this is the second opening.
    EXPECT_EQ(aperturas.size(), 2u);
    ASSERT_EQ(v.ListBox2->count(), 2);
    EXPECT_EQ(v.ListBox2->item(0)->text(), azul);
    EXPECT_EQ(e->vData, (std::vector<QString>{azul, QStringLiteral("/no/hay.png")}));
    EXPECT_EQ(e->Picture, antes);
    EXPECT_EQ(e->ItemsConError, errores);
    // Cancel does not mark the project modified.
    EXPECT_FALSE(v.Modificado());
}

TEST_F(Listas, LasRutasConProblemaQuedanMarcadasYSeDibujanEnRojo) {
    auto& v = ventana();
    MyLabel* e = Coloca(etImagenVariable);
    e->ItemsConError = {5}; // from an earlier list: forgotten by the edit
    const QString azul = Png(QStringLiteral("azul.png"), {40, 30}, Qt::blue);
    const QString falta = dir.filePath(QStringLiteral("falta.png"));
    const QString texto = dir.filePath(QStringLiteral("notas.txt"));
    RespondeEditor([&](TFDatoVariable& f) {
        Escribe(f, {azul, falta, azul, texto});
        // What the editor found while the user edited.
        f.conProblema = {falta, texto};
        // Only the missing file gets a stored reason; the text file is flagged without one.
        f.problemas[falta] = QStringLiteral("no está");
    });
    QTest::mouseClick(v.SpeedButton6, Qt::LeftButton);

    // Indices 1 and 3 are where the flagged paths sit in the new list. The old index 5 is gone.
    EXPECT_EQ(e->ItemsConError, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(e->ErroresItems[falta], QStringLiteral("no está"));
    // Index 2 holds the blue picture again and is not flagged.
    EXPECT_TRUE(v.EsItemConError(3));
    EXPECT_FALSE(v.EsItemConError(2));
    // The first item is shown: the blue picture at its own size, centred.
    EXPECT_FALSE(e->imagenEnBlanco);
    EXPECT_EQ(e->pBitmap->size(), QSize(40, 30));
    EXPECT_EQ(e->Picture.pixelColor(e->width() / 2, e->height() / 2), QColor(Qt::blue));

    QCoreApplication::processEvents();
    // Row 0 is the current row and is drawn in the selection colours, so it shows no red.
    EXPECT_EQ(PuntosRojos(v.ListBox2, 0), 0); // selected
    EXPECT_GT(PuntosRojos(v.ListBox2, 1), 0);
    EXPECT_EQ(PuntosRojos(v.ListBox2, 2), 0);
    EXPECT_GT(PuntosRojos(v.ListBox2, 3), 0);
    // A selected failed item is written in the selection's text colour.
    v.ListBox2->setCurrentRow(1);
    EXPECT_EQ(PuntosRojos(v.ListBox2, 1), 0);
}

TEST_F(Listas, UnPrimerItemConProblemaMuestraElHuecoSinCargarse) {
    auto& v = ventana();
    MyLabel* e = Coloca(etImagenVariable);
    const QString azul = Png(QStringLiteral("azul.png"), {40, 30}, Qt::blue);
    RespondeEditor([&](TFDatoVariable& f) {
        Escribe(f, {azul});
        // The only item is flagged, so the label shows the placeholder without trying to load it.
        f.conProblema = {azul};
    });
    QTest::mouseClick(v.SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(e->ItemsConError, (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(EnBlanco(e));
    // The bitmap is either absent or empty.
    EXPECT_TRUE(e->pBitmap == nullptr || e->pBitmap->isNull());
}

TEST_F(Listas, UnPrimerItemQueNoCargaMuestraLaImagenRotaYLoMarcaElClic) {
    auto& v = ventana();
    MyLabel* e = Coloca(etImagenVariable);
    // Content that is not a PNG under a .png name.
    const QString mala = Archivo(QStringLiteral("mala.png"), QByteArray("no es un PNG"));
    const QString azul = Png(QStringLiteral("azul.png"), {40, 30}, Qt::blue);
    RespondeEditor([&](TFDatoVariable& f) { Escribe(f, {mala, azul}); });
    QTest::mouseClick(v.SpeedButton6, Qt::LeftButton);
    // Failed without an error: the broken-image picture, not recorded yet.
    EXPECT_TRUE(ImagenRota(e));
    EXPECT_TRUE(e->ItemsConError.empty());
    EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Caja).empty());

    // The first click records it, the next one shows the placeholder.
    Clic(v.ListBox2, 0);
    EXPECT_TRUE(ImagenRota(e));
    // The click stores the item at index 0 with a non-empty reason.
    EXPECT_EQ(e->ItemsConError, (std::vector<std::int32_t>{0}));
    EXPECT_FALSE(e->ErroresItems[mala].isEmpty());
    // Now that it is recorded, the same item shows the blank placeholder instead of being loaded.
    Clic(v.ListBox2, 0);
    EXPECT_TRUE(EnBlanco(e));
    // A second click does not record the item twice.
    EXPECT_EQ(e->ItemsConError.size(), 1u);
    Clic(v.ListBox2, 1);
    // Row 0 is drawn red once row 1 is current. The label shows the blue picture.
    EXPECT_GT(PuntosRojos(v.ListBox2, 0), 0); // drawn red once it is not selected
    EXPECT_EQ(e->Picture.pixelColor(e->width() / 2, e->height() / 2), QColor(Qt::blue));
}

TEST_F(Listas, UnPrimerItemQueLanzaUnErrorSeAvisaYQuedaMarcado) {
    const struct {
        const char* nombre;
        QByteArray bytes;
        int texto;            // interface text after the path, -1: the error's own message
        const char* guardado; // the stored message; null: the error's own message
    } casos[] = {
        {"documento.xps", "PK no es XPS", 27, "Image Format Exception"},
        {"rota.tif", "II*\x01 no es un TIFF", -1, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new window for each case, so each first item is loaded fresh.
        NuevaVentana();
        mensajes.clear();
        auto& v = ventana();
        MyLabel* e = Coloca(etImagenVariable);
        const QString ruta = Archivo(QString::fromLatin1(c.nombre), c.bytes);
        RespondeEditor([&](TFDatoVariable& f) { Escribe(f, {ruta}); });
        EsperaMensaje();
        QTest::mouseClick(v.SpeedButton6, Qt::LeftButton);

        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].titulo, TextoIdioma(188));
        // The message is the path, a blank line, then the reason.
        ASSERT_TRUE(mensajes[0].texto.startsWith(ruta + QStringLiteral("\n\n")));
        // Skips the path and the two newlines, leaving only the reason.
        const QString motivo = mensajes[0].texto.mid(ruta.size() + 2);
        if (c.texto >= 0)
            EXPECT_EQ(motivo, TextoIdioma(c.texto));
        else
            EXPECT_FALSE(motivo.isEmpty());
        EXPECT_TRUE(EnBlanco(e));
        EXPECT_EQ(e->ItemsConError, (std::vector<std::int32_t>{0}));
        // For the .xps file a fixed text is stored. For the .tif file the error's own message is
        // stored, the same one that was shown.
        EXPECT_EQ(e->ErroresItems[ruta], c.guardado ? QString::fromLatin1(c.guardado) : motivo);
        // The new list stands.
        EXPECT_EQ(e->vData, std::vector<QString>{ruta});
    }
}

TEST_F(Listas, UnaListaQRMuestraElCodigoDeSuPrimerTexto) {
    auto& v = ventana();
    MyLabel* e = Coloca(etQRVariable);
    RespondeEditor([](TFDatoVariable& f) {
        Escribe(f, {QStringLiteral("SN-0001"), QStringLiteral("SN-0002")});
    });
    QTest::mouseClick(v.SpeedButton7, Qt::LeftButton);
    EXPECT_EQ(e->ItemActual, QStringLiteral("SN-0001"));
    EXPECT_FALSE(e->imagenEnBlanco);
    // LeeCodigo decodes the QR code drawn on the label.
    EXPECT_EQ(LeeCodigo(*e->pBitmap), QByteArray("SN-0001"));
    EXPECT_EQ(v.ListBox3->count(), 2);

    // A list emptied in the editor keeps one empty item; no code is made and
    // the label keeps its picture.
    const QImage antes = e->Picture;
    // Every row empty: trailing empties are dropped, yet the list keeps a single empty item.
    RespondeEditor([](TFDatoVariable& f) { Escribe(f, {QString(), QString()}); });
    QTest::mouseClick(v.SpeedButton7, Qt::LeftButton);
    ASSERT_EQ(v.ListBox3->count(), 1);
    EXPECT_EQ(v.ListBox3->item(0)->text(), QString());
    EXPECT_EQ(e->vData, std::vector<QString>{QString()});
    // The current item and the picture are left from the previous list.
    EXPECT_EQ(e->ItemActual, QStringLiteral("SN-0001"));
    EXPECT_EQ(e->Picture, antes);
}

// ---------------------------------------------------------------------------
// Double-clicks

TEST_F(Listas, UnDobleClicAbreElEditorUnaVez) {
    auto& v = ventana();
    for (int tipo : {etTextoVariable, etImagenVariable, etQRVariable}) {
        SCOPED_TRACE(tipo);
        aperturas.clear();
        MyLabel* e = Coloca(tipo, QPoint(100 + 60 * (tipo - 3), 100));
        QListWidget* l = ListaDe(tipo);
        // A new label's empty list opens the editor too.
        ASSERT_EQ(l->count(), 0);
        RespondeEditor([](TFDatoVariable& f) { Escribe(f, {QString(), QStringLiteral("b")}); });
        // Point (10,10) falls on the empty list, not on an item.
        DobleClic(l, QPoint(10, 10));
        ASSERT_EQ(aperturas.size(), 1u);
        // The double-clicked list becomes the active control.
        EXPECT_EQ(v.controlActivo, l);
        ASSERT_EQ(l->count(), 2);
        // On an item, and once more.
        RespondeEditor(nullptr, false);
        DobleClic(l, PuntoDe(l, 1));
        // Each double-click adds exactly one opening.
        EXPECT_EQ(aperturas.size(), 2u);
        RespondeEditor(nullptr, false);
        DobleClic(l, PuntoDe(l, 0));
        EXPECT_EQ(aperturas.size(), 3u);
        EXPECT_EQ(aperturas.back().etiqueta, e);
    }
    // Every queued response was used, so no editor opened too often or too rarely.
    EXPECT_TRUE(guion().respuestasModal.empty());
}

TEST_F(Listas, UnDobleClicEnLaEtiquetaVariableAbreSuEditor) {
    MyLabel* codigo = Coloca(etCode128, QPoint(300, 300));
    // A double-click on a label of another type opens nothing.
    QTest::mouseDClick(codigo, Qt::LeftButton);
    EXPECT_TRUE(aperturas.empty());
    MyLabel* e = Coloca(etImagenVariable);
    RespondeEditor(nullptr, false);
    QTest::mouseDClick(e, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(aperturas.size(), 1u);
    EXPECT_EQ(aperturas[0].lista, ventana().ListBox2);
    // The image label opens ListBox2's editor, yet the active control is SpeedButton5.
    EXPECT_EQ(ventana().controlActivo, ventana().SpeedButton5);
}

// ---------------------------------------------------------------------------
// Clicks and keys that show an item

TEST_F(Listas, UnClicEnUnTextoLoMuestraSinHacerloActual) {
    auto& v = ventana();
    MyLabel* e = Coloca(etTextoVariable);
    e->TextoPrevio = QStringLiteral("<");
    e->TextoSig = QStringLiteral(">");
    ConItems(e, {QStringLiteral("alfa"), QStringLiteral("beta"), QStringLiteral("gamma")});
    // Makes "alfa" the label's current item, so the clicks below can be seen not to change it.
    e->SeleccionaItem(0);
    const int ancho = e->width();
    Clic(v.ListBox1, 1);
    // The click only shows the item. IndiceItem and ItemActual still point at "alfa".
    EXPECT_EQ(e->Texto, QStringLiteral("<beta>"));
    EXPECT_EQ(e->IndiceItem, 0);
    EXPECT_EQ(e->ItemActual, QStringLiteral("alfa"));
    EXPECT_EQ(v.controlActivo, v.ListBox1);
    // The label is drawn again: a shorter text, a narrower label.
    Clic(v.ListBox1, 0);
    EXPECT_EQ(e->Texto, QStringLiteral("<alfa>"));
    // The shorter text gives a label no wider than before.
    EXPECT_LE(e->width(), ancho);

    // A click on the item already selected shows it again.
    e->Texto = QStringLiteral("otro");
    Clic(v.ListBox1, 0);
    EXPECT_EQ(e->Texto, QStringLiteral("<alfa>"));
    // So does a key that moves the selection.
    v.ListBox1->setFocus();
    // Key Down moves from row 0 to row 1; End moves to the last row.
    QTest::keyClick(v.ListBox1, Qt::Key_Down);
    EXPECT_EQ(e->Texto, QStringLiteral("<beta>"));
    QTest::keyClick(v.ListBox1, Qt::Key_End);
    EXPECT_EQ(e->Texto, QStringLiteral("<gamma>"));
}

TEST_F(Listas, UnClicEnUnaImagenLaCargaYLaPoneEnLaBarraDeEstado) {
    auto& v = ventana();
    MyLabel* e = Coloca(etImagenVariable);
    const QString azul = Png(QStringLiteral("azul.png"), {40, 30}, Qt::blue);
    const QString verde = Png(QStringLiteral("verde.png"), {300, 20}, Qt::green);
    ConItems(e, {azul, verde});
    e->SeleccionaItem(0);
    Clic(v.ListBox2, 1);
    // Shrunk to the label's width, centred.
    EXPECT_EQ(e->pBitmap->size(), QSize(300, 20));
    EXPECT_EQ(e->Picture.pixelColor(e->width() / 2, e->height() / 2), QColor(Qt::green));
    // A point 5 pixels from the top is white, outside the centred green strip.
    EXPECT_EQ(e->Picture.pixelColor(e->width() / 2, 5), QColor(Qt::white));
    // The status bar shows the path of the item clicked.
    EXPECT_EQ(v.statusBar()->currentMessage(), verde);
    EXPECT_TRUE(v.ListBox2->hasFocus());
    EXPECT_EQ(e->ItemActual, azul);
    EXPECT_EQ(e->IndiceItem, 0);
    EXPECT_TRUE(e->ItemsConError.empty());
    // The picture is read again at every click.
    Png(QStringLiteral("verde.png"), {30, 30}, Qt::red);
    Clic(v.ListBox2, 1);
    EXPECT_EQ(e->Picture.pixelColor(e->width() / 2, e->height() / 2), QColor(Qt::red));
}

TEST_F(Listas, UnClicEnUnaImagenQueLanzaUnErrorLaMarcaConAviso) {
    auto& v = ventana();
    MyLabel* e = Coloca(etImagenVariable);
    const QString azul = Png(QStringLiteral("azul.png"), {40, 30}, Qt::blue);
    // The bytes "PK" under a .xps name.
    const QString xps = Archivo(QStringLiteral("hoja.xps"), QByteArray("PK"));
    ConItems(e, {azul, xps});
    Clic(v.ListBox2, 0);
    EXPECT_EQ(v.statusBar()->currentMessage(), azul);
    Clic(v.ListBox2, 1);

    const auto cajas = guion().DeTipo(DialogoMostrado::Caja);
    ASSERT_EQ(cajas.size(), 1u);
    // The message is the path, a blank line and interface text 27, with the warning icon.
    EXPECT_EQ(cajas[0].texto, xps + QStringLiteral("\n\n") + TextoIdioma(27));
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("Error"));
    EXPECT_EQ(cajas[0].icono, plataforma::Icono::Aviso);
    EXPECT_TRUE(EnBlanco(e));
    EXPECT_EQ(e->ItemsConError, (std::vector<std::int32_t>{1}));
    // The reason stored differs from the text shown.
    EXPECT_EQ(e->ErroresItems[xps], QStringLiteral("Image Format Exception"));
    // The handler ends there: the status bar keeps the last item shown.
    EXPECT_EQ(v.statusBar()->currentMessage(), azul);
    // A failed item is not tried again.
    Clic(v.ListBox2, 1);
    EXPECT_EQ(guion().DeTipo(DialogoMostrado::Caja).size(), 1u);
    EXPECT_TRUE(EnBlanco(e));
    // This time the handler runs to the end and puts the path in the status bar.
    EXPECT_EQ(v.statusBar()->currentMessage(), xps);
}

TEST_F(Listas, UnClicEnUnTextoQRHaceSuCodigoOElHueco) {
    auto& v = ventana();
    MyLabel* e = Coloca(etQRVariable);
    // The third item holds a backslash followed by n, not a newline.
    ConItems(e, {QStringLiteral("A-1"), QString(), QStringLiteral("línea\\nsegunda")});
    Clic(v.ListBox3, 0);
    EXPECT_EQ(e->ItemActual, QStringLiteral("A-1"));
    EXPECT_EQ(LeeCodigo(*e->pBitmap), QByteArray("A-1"));
    EXPECT_FALSE(e->imagenEnBlanco);
    EXPECT_EQ(v.statusBar()->currentMessage(), QStringLiteral("A-1"));
    EXPECT_TRUE(v.ListBox3->hasFocus());

    Clic(v.ListBox3, 2);
    // The code holds a real newline where the item had the backslash and n.
    EXPECT_EQ(LeeCodigo(*e->pBitmap, true), QString::fromUtf8("línea\nsegunda").toUtf8());

    // The empty text: the blank placeholder, and the empty text is current.
    Clic(v.ListBox3, 1);
    EXPECT_EQ(e->ItemActual, QString());
    EXPECT_TRUE(EnBlanco(e));
}

// ---------------------------------------------------------------------------
// Drawing and hints

TEST_F(Listas, LasListasDeImagenYQRDibujanFilasDe15PixelesYNadaMientrasSeDetiene) {
    auto& v = ventana();
    MyLabel* e = Coloca(etImagenVariable);
    ConItems(e, {QStringLiteral("/a.png"), QStringLiteral("/b.png"), QStringLiteral("/c.png")});
    // Marks index 1 directly, without an edit.
    e->ItemsConError = {1};
    // Row 0 is made current, so row 1 is drawn as an unselected row.
    v.ListBox2->setCurrentRow(0);
    QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v.ListBox2->visualItemRect(v.ListBox2->item(i)).height(), 15);
    EXPECT_GT(PuntosRojos(v.ListBox2, 1), 0);

    // While a print run is being stopped the rows stay empty.
    FijaDetener(1);
    const QImage img = v.ListBox2->viewport()->grab().toImage();
    const QColor fondo = v.ListBox2->palette().color(QPalette::Base);
    const QRect filas = v.ListBox2->visualItemRect(v.ListBox2->item(0))
                            .united(v.ListBox2->visualItemRect(v.ListBox2->item(2)))
                            .intersected(img.rect());
    // Counts the pixels in the rows' area that differ from the list's Base colour.
    int distintos = 0;
    for (int y = filas.top(); y <= filas.bottom(); ++y)
        for (int x = filas.left(); x <= filas.right(); ++x)
            distintos += img.pixelColor(x, y) != fondo;
    EXPECT_EQ(distintos, 0);
    // Once the stop is cleared, the marked row is drawn red again.
    FijaDetener(0);
    EXPECT_GT(PuntosRojos(v.ListBox2, 1), 0);

    // The QR list never marks items.
    MyLabel* q = Coloca(etQRVariable, QPoint(300, 300));
    ConItems(q, {QStringLiteral("x"), QStringLiteral("y")});
    // Marked like the image list above, yet the QR list draws no red.
    q->ItemsConError = {1};
    QCoreApplication::processEvents();
    EXPECT_EQ(v.ListBox3->visualItemRect(v.ListBox3->item(1)).height(), 15);
    EXPECT_EQ(PuntosRojos(v.ListBox3, 1), 0);
}

TEST_F(Listas, SoloLosItemsDeMasDe35CaracteresSonSuPropioHint) {
    auto& v = ventana();
    MyLabel* e = Coloca(etTextoVariable);
    // 36 and 35 characters, one on each side of the limit.
    const QString largo36 = QString(36, QLatin1Char('x'));
    const QString largo35 = QString(35, QLatin1Char('y'));
    ConItems(e, {largo36, largo35});
    QListWidget* l = v.ListBox1;
    // A move with no button pressed, sent straight to the viewport.
    const auto mueve = [&](QPoint p) {
        QMouseEvent ev(QEvent::MouseMove, p, l->viewport()->mapToGlobal(p), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &ev);
    };
    const struct {
        QPoint punto;
        QString hint;
    } casos[] = {
        {PuntoDe(l, 0), largo36},
        {PuntoDe(l, 1), QString()},
        {PuntoDe(l, 0), largo36},
        {QPoint(5, l->viewport()->height() - 3), QString()}, // below the items
    };
    for (const auto& c : casos) {
        mueve(c.punto);
        // The tool tip is set on every move. Returning to row 0 after row 1 sets it again.
        EXPECT_EQ(l->toolTip(), c.hint) << c.punto.y();
    }
    // The hint shows as the list's tool tip.
    mueve(PuntoDe(l, 0));
    // A ToolTip help event sent to the viewport makes Qt show the list's tool tip.
    QHelpEvent ayuda(QEvent::ToolTip, PuntoDe(l, 0), l->viewport()->mapToGlobal(PuntoDe(l, 0)));
    QApplication::sendEvent(l->viewport(), &ayuda);
    EXPECT_EQ(QToolTip::text(), largo36);
    // Hidden, so the tip does not stay up into later tests.
    QToolTip::hideText();
}

} // namespace
