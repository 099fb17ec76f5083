// The background picture in the main window: choosing it, dropping it,
// reloading it with a project, drawing it on the sheet, the margins dialog
// and the printer set-up that draws it again, against the CUPS queue PDF (A4).
#include "app/Puntero.h"
#include "platform/Impresora.h"
#include "print/ConfigurarPagina.h"
#include "print/DialogoImpresora.h"
#include "print/ImpresionPrueba.h"
#include "print/Margenes.h"
#include "render/DecodificadorExterno.h"
#include "support/MuestrasImagen.h"
#include "support/ResidenteProceso.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include <unistd.h>

using namespace plataforma;

namespace {

// A picture whose upper half is red and lower half blue.
QImage DosMitades(int ancho, int alto) {
    // Format_RGB32 gives an opaque picture. Rows from alto / 2 down are painted blue, so an odd
    // height puts the extra row in the blue half: alto 3 gives one red row and two blue rows.
    QImage img(ancho, alto, QImage::Format_RGB32);
    img.fill(Qt::red);
    QPainter p(&img);
    p.fillRect(0, alto / 2, ancho, alto - alto / 2, Qt::blue);
    return img;
}

// The mask drops the alpha byte, so results compare with plain 0xRRGGBB constants such as
// 0xFF0000u whatever alpha the sheet's image holds.
QRgb Pixel(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

// The fixture wraps the window fixture. Each test starts and ends with a reset printer, and works
// in a private temporary folder that holds the pictures it writes.
class FondoVentana : public PruebaVentana {
protected:
    void SetUp() override {
        // The printer is reset before the base SetUp builds the window, so the sheet is sized from
        // the default queue and not from what an earlier test chose.
        Printer().Reinicia();
        PruebaVentana::SetUp();
        ASSERT_TRUE(carpeta_.isValid());
        // Every pixel position in these tests assumes this 765 × 1082 sheet. If the default queue
        // or paper differs, the test stops here and does not fail later with confusing pixels.
        ASSERT_EQ(ventana().Panel2->size(), QSize(765, 1082)) << "the PDF queue's A4";
    }
    void TearDown() override {
        PruebaVentana::TearDown();
        // The reset is repeated after the window is gone, so a paper or queue chosen by a
        // ConfigurarImpresora test does not carry over.
        Printer().Reinicia();
    }

    // Writes a picture into the test folder and returns its path.
    QString Escribe(const QString& nombre, const QImage& img) {
        const QString ruta = carpeta_.filePath(nombre);
        // A save that fails is reported but does not stop the test. The path is returned anyway,
        // and later checks fail on the missing file.
        EXPECT_TRUE(img.save(ruta, "PNG")) << ruta.toStdString();
        return ruta;
    }
    // The bytes are written as given, with no check that they form a valid image. The
    // unreadable-file tests rely on this to hand the loader broken or foreign data.
    QString EscribeBytes(const QString& nombre, const QByteArray& bytes) {
        const QString ruta = carpeta_.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return ruta;
    }

    // The open-picture dialog answers `ruta`, then the picture is opened.
    void Abre(const QString& ruta) {
        // The scripted answer is queued before the call, because AbreImagenFondo asks the open
        // dialog synchronously. An empty path plays the part of a cancelled dialog.
        guion().archivosAbrir.push_back(ruta);
        ventana().AbreImagenFondo();
    }

    // What the sheet shows, one image pixel per screen pixel.
    QImage Vista() {
        QImage v = ventana().Image1->pixmap().toImage();
        // The ratio is forced to 1 so pixel coordinates index the image directly, whatever device
        // ratio the pixmap carried from the screen.
        v.setDevicePixelRatio(1);
        return v;
    }

    // A scripted answer for the message form: keeps its text and caption.
    std::function<int(QDialog&)> LeeMensaje(QString* texto, QString* titulo) {
        // The pointers are captured by value and written when the dialog is shown. The caller's
        // QStrings must therefore live until the call that opens the message. Accepting closes the
        // form as if the user pressed OK.
        return [texto, titulo](QDialog& d) {
            auto* mensaje = qobject_cast<TFPuntero*>(&d);
            EXPECT_NE(mensaje, nullptr) << "the message form";
            if (mensaje) {
                *texto = mensaje->Label1->text();
                *titulo = mensaje->windowTitle();
            }
            // Accepted is returned even when the dialog is not the message form, so the code under
            // test carries on and only the EXPECT above records the mismatch.
            return int(QDialog::Accepted);
        };
    }

    // The folder is created when the fixture is built and removed with everything in it when the
    // fixture is destroyed. SetUp asserts that it is valid.
    QTemporaryDir carpeta_;
};

// ---------------------------------------------------------------------------
// Choosing a picture

TEST_F(FondoVentana, AbrirImagenLaPoneAnchoDePagina) {
    TFFolimatic& v = ventana();
    // The margins and fit mode are set to non-default values first, so the checks below prove that
    // opening a picture resets them rather than leaving them as they were.
    v.borde_left = 500;
    v.borde_bottom = 700;
    v.ajuste_predeterminado = 3;
    const QString nombre = QStringLiteral("formulario-de-pedido-de-la-imprenta.png"); // 39
    // At page width, 2000 × 3000 scales to 765 × 1147.5. The red half then ends near row 574, so
    // rows 10 and 500 are red and row 1080 is blue.
    const QString ruta = Escribe(nombre, DosMitades(2000, 3000));
    ASSERT_FALSE(v.Modificado());

    Abre(ruta);

    const auto abiertos = guion().DeTipo(DialogoMostrado::Abrir);
    ASSERT_EQ(abiertos.size(), 1u);
    EXPECT_EQ(abiertos[0].texto, TextoIdioma(49));
    EXPECT_EQ(abiertos[0].titulo, TextoIdioma(92));
    EXPECT_EQ(v.rutaFondo, ruta);
    EXPECT_EQ(v.borde_left, 0);
    EXPECT_EQ(v.borde_top, 0);
    EXPECT_EQ(v.borde_right, 0);
    EXPECT_EQ(v.borde_bottom, 0);
    EXPECT_EQ(v.ajuste_predeterminado, 1);
    EXPECT_EQ(v.fondoCargado, 1);
    ASSERT_TRUE(v.bmpFondo);
    EXPECT_EQ(v.bmpFondo->size(), QSize(2000, 3000));
    EXPECT_EQ(v.LblFile->text(), nombre);
    EXPECT_EQ(v.LblFile->toolTip(), nombre);
    EXPECT_EQ(v.Label17->text(), QStringLiteral("2000 × 3000 px"));
    EXPECT_TRUE(v.Modificado());
    EXPECT_TRUE(v.Guardarcomo1->isEnabled());
    // Image1 covers the whole 765 × 1082 panel, which places the picture at the sheet's top-left
    // corner.
    EXPECT_TRUE(v.Image1->isVisible());
    EXPECT_EQ(v.Image1->geometry(), QRect(0, 0, 765, 1082));
    // The picture fills the page width; 1148 pixels high, it runs past the
    // sheet's lower edge (bottom margin 0).
    const QImage vista = Vista();
    ASSERT_EQ(vista.size(), QSize(765, 1082));
    EXPECT_EQ(Pixel(vista, 2, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(vista, 762, 500), 0xFF0000u);
    EXPECT_EQ(Pixel(vista, 400, 1080), 0x0000FFu);
    EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Caja).empty());
}

TEST_F(FondoVentana, PistaDelNombreSoloSiPasaDe36) {
    // The length counts the ".png" suffix, so 36 gives 32 'n' characters. The value 36 has no
    // tooltip, 37 has one, and 12 shows that a shorter name clears the tooltip the previous pass
    // left.
    for (int largo : {36, 37, 12}) {
        const QString nombre = QString(largo - 4, QLatin1Char('n')) + QStringLiteral(".png");
        Abre(Escribe(nombre, DosMitades(10, 10)));
        EXPECT_EQ(ventana().LblFile->text(), nombre);
        EXPECT_EQ(ventana().LblFile->toolTip(), largo > 36 ? nombre : QString()) << largo;
    }
}

TEST_F(FondoVentana, CancelarElDialogoNoCambiaNada) {
    TFFolimatic& v = ventana();
    v.borde_left = 500;
    // An empty answer stands for Cancel. borde_left stays at 500 because the margins are only
    // reset after a file has really been chosen.
    Abre(QString());
    EXPECT_TRUE(v.rutaFondo.isEmpty());
    EXPECT_EQ(v.borde_left, 500);
    EXPECT_EQ(v.fondoCargado, 0);
    EXPECT_FALSE(v.Modificado());
}

TEST_F(FondoVentana, EscaneoDe300ppp) {
    // A 300-dpi A4 scan of thin black and white lines is averaged to grey.
    QImage escaneo(2480, 3508, QImage::Format_RGB32);
    // Even columns are black and odd columns white. About 3.2 scan columns map to each screen
    // pixel, so an averaging scale lands near mid grey. Dropping pixels would give pure black or
    // white, outside 90 to 165.
    for (int y = 0; y < escaneo.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(escaneo.scanLine(y));
        for (int x = 0; x < escaneo.width(); ++x)
            fila[x] = (x % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    // This opens a very large picture, 2480 × 3508.
    Abre(Escribe(QStringLiteral("escaneo.png"), escaneo));
    EXPECT_EQ(ventana().Label17->text(), QStringLiteral("2480 × 3508 px"));
    const QImage vista = Vista();
    ASSERT_FALSE(vista.isNull());
    for (QPoint p : {QPoint(100, 100), QPoint(600, 900)}) {
        const int gris = qGray(vista.pixel(p));
        EXPECT_GT(gris, 90) << p.x();
        EXPECT_LT(gris, 165) << p.x();
    }
}

TEST_F(FondoVentana, ArchivoIlegibleDejaLaImagenQueHabia) {
    TFFolimatic& v = ventana();
    const QString buena = Escribe(QStringLiteral("buena.png"), DosMitades(200, 300));
    Abre(buena);
    // These changes come after a good picture has loaded. The failed open must not undo them,
    // since it must not reset the margins as a successful open does.
    v.borde_left = 1000; // margins the user set afterwards
    v.ajuste_predeterminado = 0;
    // Guardar1 is turned off here, and the failed open must leave Modificado() false.
    v.Guardar1->setEnabled(false);
    const QString rota = EscribeBytes(QStringLiteral("rota.png"), QByteArray("no es un PNG"));

    Abre(rota);

    const auto cajas = guion().DeTipo(DialogoMostrado::Caja);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_TRUE(cajas[0].texto.startsWith(TextoIdioma(101) + QStringLiteral("\n\n")))
        << cajas[0].texto.toStdString();
    // Beyond the fixed text and its blank line, the box carries a non-empty reason from the
    // loader.
    EXPECT_GT(cajas[0].texto.size(), TextoIdioma(101).size() + 2); // the loader's reason
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("Error al intentar cargar la imagen"));
    EXPECT_EQ(cajas[0].icono, Icono::Error);
    // The project is as it was.
    EXPECT_EQ(v.rutaFondo, buena);
    EXPECT_EQ(v.borde_left, 1000);
    EXPECT_EQ(v.ajuste_predeterminado, 0);
    EXPECT_EQ(v.fondoCargado, 1);
    ASSERT_TRUE(v.bmpFondo);
    EXPECT_EQ(v.bmpFondo->size(), QSize(200, 300));
    EXPECT_EQ(v.LblFile->text(), QStringLiteral("buena.png"));
    EXPECT_EQ(v.Label17->text(), QStringLiteral("200 × 300 px"));
    EXPECT_EQ(Pixel(Vista(), 100, 10), 0xFF0000u);
    EXPECT_FALSE(v.Modificado());
    // The loader sets a busy cursor. This check shows it is restored on the failure path too.
    EXPECT_FALSE(QGuiApplication::overrideCursor()) << "the busy cursor is gone";
}

TEST_F(FondoVentana, ArchivoIlegibleSinImagenPrevia) {
    TFFolimatic& v = ventana();
    // The length is given explicitly, so the two leading bytes and the rest are written exactly as
    // listed.
    Abre(EscribeBytes(QStringLiteral("rota.jpg"), QByteArray("\xFF\xD8 roto", 7)));
    EXPECT_EQ(guion().DeTipo(DialogoMostrado::Caja).size(), 1u);
    EXPECT_TRUE(v.rutaFondo.isEmpty());
    EXPECT_EQ(v.fondoCargado, 0);
    EXPECT_TRUE(v.Image1->pixmap().isNull());
    EXPECT_TRUE(!v.bmpFondo || v.bmpFondo->isNull());
    // Nothing to fit: the margins dialog does not open.
    EXPECT_EQ(v.AjustaImagen(), 2);
    EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Modal).empty());
}

TEST_F(FondoVentana, ArchivoXps) {
    // A file named .xps is rejected with this fixed reason. Its two-byte content is never decoded
    // as a picture.
    Abre(EscribeBytes(QStringLiteral("documento.xps"), QByteArray("PK")));
    const auto cajas = guion().DeTipo(DialogoMostrado::Caja);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto, TextoIdioma(101) + QStringLiteral("\n\nImage Format Exception"));
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("Error al intentar cargar la imagen"));
    EXPECT_TRUE(ventana().rutaFondo.isEmpty());
}

// ---------------------------------------------------------------------------
// Dropping a picture

TEST_F(FondoVentana, SoltarUnaImagenConservaLosMargenes) {
    TFFolimatic& v = ventana();
    // 1000 hundredths of a millimetre are 10 mm, about 36.4 screen pixels on A4's 765-pixel width.
    // Column 20 therefore stays white and column 50 is red.
    v.borde_left = 1000; // 36 pixels
    const QString ruta = Escribe(QStringLiteral("Soltada.PNG"), DosMitades(400, 400));
    v.ArchivosSoltados({ruta});
    // ArchivosSoltados only schedules the load. Espera runs the event loop for 100 ms so the
    // queued load can happen.
    EXPECT_TRUE(v.rutaFondo.isEmpty()) << "loaded later, from the event loop";
    Espera(100);
    EXPECT_EQ(v.rutaFondo, ruta);
    EXPECT_EQ(v.fondoCargado, 1);
    EXPECT_EQ(v.borde_left, 1000);
    EXPECT_EQ(v.LblFile->text(), QStringLiteral("Soltada.PNG"));
    EXPECT_TRUE(v.Modificado());
    const QImage vista = Vista();
    EXPECT_EQ(Pixel(vista, 20, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(vista, 50, 10), 0xFF0000u);

    // A file that cannot be read leaves that picture in place.
    v.ArchivosSoltados({EscribeBytes(QStringLiteral("mala.gif"), QByteArray("GIF89a"))});
    Espera(100);
    EXPECT_EQ(guion().DeTipo(DialogoMostrado::Caja).size(), 1u);
    EXPECT_EQ(v.rutaFondo, ruta);
    EXPECT_EQ(v.fondoCargado, 1);
    EXPECT_EQ(v.LblFile->text(), QStringLiteral("Soltada.PNG"));
    EXPECT_EQ(Pixel(Vista(), 50, 10), 0xFF0000u);
}

// ---------------------------------------------------------------------------
// Reloading with a project

TEST_F(FondoVentana, RecargaDesdeLaRutaGuardada) {
    TFFolimatic& v = ventana();
    // The stored path points at a file that exists, so no search or message is needed and the
    // reload happens without a dialog.
    v.rutaFondo = Escribe(QStringLiteral("fondo.png"), DosMitades(100, 100));
    v.RecargaImagenFondo();
    EXPECT_EQ(v.fondoCargado, 1);
    EXPECT_EQ(v.bmpFondo->size(), QSize(100, 100));
    EXPECT_EQ(v.LblFile->text(), QStringLiteral("fondo.png"));
    EXPECT_TRUE(v.Image1->isVisible());
    EXPECT_TRUE(guion().mostrados.empty());
}

TEST_F(FondoVentana, RecargaBuscaJuntoAlProyecto) {
    struct Caso {
        const char* guardada;
        const char* enCarpeta;
    } casos[] = {
        {"C:\\scans\\form.png", "form.png"},
        {"/home/otra/escaneos/form.png", "form.png"},
        // Windows ignores case in file names.
        {"C:\\scans\\FORM.PNG", "form.png"},
    };
    for (const Caso& c : casos) {
        // A fresh window for each case stops one case's loaded background from affecting the next.
        NuevaVentana();
        TFFolimatic& v = ventana();
        const QString ruta = Escribe(QString::fromLatin1(c.enCarpeta), DosMitades(50, 50));
        v.rutaProyecto = carpeta_.filePath(QStringLiteral("trabajo.fmc"));
        v.rutaFondo = QString::fromLatin1(c.guardada);
        v.RecargaImagenFondo();
        EXPECT_EQ(v.rutaFondo, ruta) << c.guardada;
        EXPECT_EQ(v.fondoCargado, 1) << c.guardada;
        EXPECT_EQ(v.bmpFondo->size(), QSize(50, 50)) << c.guardada;
        EXPECT_TRUE(guion().mostrados.empty()) << c.guardada;
        // Removing the file leaves the folder holding only the file the next case writes.
        QFile::remove(ruta);
    }
}

TEST_F(FondoVentana, RecargaSinArchivoLoMarcaEnRojo) {
    TFFolimatic& v = ventana();
    // A picture on the sheet before, and its file gone now.
    const QString ruta = Escribe(QStringLiteral("desaparece.png"), DosMitades(100, 100));
    Abre(ruta);
    QFile::remove(ruta);
    v.rutaProyecto = carpeta_.filePath(QStringLiteral("trabajo.fmc"));
    QString texto, titulo;
    // The message is modal, so its answer is queued before the reload that shows it.
    guion().respuestasModal.push_back(LeeMensaje(&texto, &titulo));

    v.RecargaImagenFondo();

    EXPECT_EQ(titulo, TextoIdioma(40));
    // The path, shortened in its middle to 230 pixels when it is longer.
    const QString prefijo = TextoIdioma(100) + QStringLiteral("\n");
    ASSERT_TRUE(texto.startsWith(prefijo)) << texto.toStdString();
    const QString mostrada = texto.mid(prefijo.size());
    // A short path is shown as it is. A long one has an ellipsis in its middle but keeps its end,
    // which the next check covers.
    EXPECT_TRUE(mostrada == ruta || mostrada.contains(QChar(0x2026))) << mostrada.toStdString();
    EXPECT_TRUE(mostrada.endsWith(QStringLiteral("e.png"))) << mostrada.toStdString();
    EXPECT_TRUE(v.rutaFondo.isEmpty());
    EXPECT_EQ(v.fondoCargado, 0);
    EXPECT_TRUE(v.Image1->pixmap().isNull());
    // After the failure, the missing path stays visible in the label and its tooltip, drawn in
    // red, while rutaFondo is cleared.
    EXPECT_EQ(v.LblFile->text(), ruta);
    EXPECT_EQ(v.LblFile->toolTip(), ruta);
    EXPECT_EQ(v.LblFile->palette().color(QPalette::WindowText), QColor(Qt::red));

    // A new picture shows its name in the usual colour again.
    Abre(Escribe(QStringLiteral("otra.png"), DosMitades(10, 10)));
    EXPECT_NE(v.LblFile->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(FondoVentana, RutaLargaSeAcortaParaElMensaje) {
    TFFolimatic& v = ventana();
    // The path is 11 + 280 + 10 = 301 characters. Cutting it to 259 drops the whole "/FINAL.png"
    // tail before the middle is elided.
    const QString ruta = QStringLiteral("/no/existe/") + QString(280, QLatin1Char('a')) +
                         QStringLiteral("/FINAL.png");
    v.rutaFondo = ruta;
    QString texto, titulo;
    guion().respuestasModal.push_back(LeeMensaje(&texto, &titulo));
    v.RecargaImagenFondo();
    ASSERT_TRUE(texto.startsWith(TextoIdioma(100) + QStringLiteral("\n/no/")))
        << texto.toStdString();
    // Cut to 259 characters, then its middle left out: the end never shows.
    EXPECT_FALSE(texto.contains(QStringLiteral("FINAL")));
    EXPECT_TRUE(texto.contains(QChar(0x2026)));
    QFont fuente = QApplication::font();
    fuente.setPixelSize(13);
    // The shown path must fit 230 pixels in the application font at 13 pixels, the measure the
    // elision is checked against.
    EXPECT_LE(QFontMetrics(fuente).horizontalAdvance(texto.mid(TextoIdioma(100).size() + 1)), 230);
    EXPECT_EQ(v.LblFile->text(), ruta);
}

TEST_F(FondoVentana, ProyectoSinTituloNoBuscaEnLaCarpetaActual) {
    TFFolimatic& v = ventana();
    Escribe(QStringLiteral("form.png"), DosMitades(10, 10));
    const QString actual = QDir::currentPath();
    // form.png sits in the current directory. An untitled project must not treat that directory as
    // its folder, even though the stored name matches.
    ASSERT_TRUE(QDir::setCurrent(carpeta_.path()));
    v.rutaFondo = QStringLiteral("C:\\scans\\form.png");
    // rutaProyecto holds the untitled-project text, not a real path.
    ASSERT_EQ(v.rutaProyecto, TextoIdioma(115));
    QString texto, titulo;
    guion().respuestasModal.push_back(LeeMensaje(&texto, &titulo));
    v.RecargaImagenFondo();
    // The working directory is restored before any EXPECT runs, so a failure does not leave later
    // tests in the temporary folder.
    QDir::setCurrent(actual);
    EXPECT_EQ(texto, TextoIdioma(100) + QStringLiteral("\nC:\\scans\\form.png"));
    EXPECT_EQ(v.fondoCargado, 0);
    EXPECT_TRUE(v.rutaFondo.isEmpty());
}

TEST_F(FondoVentana, RecargaDeUnArchivoIlegible) {
    TFFolimatic& v = ventana();
    // The file exists but cannot be decoded. Unlike a missing file, this shows the error box
    // rather than the red-path message, and the stored path is still dropped.
    v.rutaFondo = EscribeBytes(QStringLiteral("rota.bmp"), QByteArray("BM roto"));
    v.RecargaImagenFondo();
    EXPECT_EQ(guion().DeTipo(DialogoMostrado::Caja).size(), 1u);
    EXPECT_TRUE(v.rutaFondo.isEmpty());
    EXPECT_EQ(v.fondoCargado, 0) << "no picture is placed";
}

// ---------------------------------------------------------------------------
// Drawing inside the margins

TEST_F(FondoVentana, ElMargenInferiorTopaLaImagenDesdeUnPixel) {
    TFFolimatic& v = ventana();
    // 1000 × 2000 drawn 765 wide is 1530 pixels high, taller than the 1082-pixel sheet. The bottom
    // margin alone decides where the picture stops.
    v.bmpFondo = std::make_unique<QImage>(DosMitades(1000, 2000)); // 1530 pixels high
    struct Caso {
        std::int32_t inferior;
        QRgb abajo; // the sheet's second row from the bottom
    } casos[] = {{0, 0x0000FF}, {1, 0x0000FF}, {100, 0xFFFFFF}};
    for (const Caso& c : casos) {
        v.borde_bottom = c.inferior;
        // Calling DibujaImagenFondo directly marks the picture loaded and the project modified, as
        // the checks after the loop show.
        v.DibujaImagenFondo(v.bmpFondo.get(), v.Image1);
        EXPECT_EQ(Pixel(Vista(), 400, 1080), c.abajo) << c.inferior;
        EXPECT_EQ(Pixel(Vista(), 400, 1070), 0x0000FFu) << c.inferior;
    }
    EXPECT_EQ(v.fondoCargado, 1);
    EXPECT_TRUE(v.Modificado());
}

TEST_F(FondoVentana, MargenesEnLaHoja) {
    TFFolimatic& v = ventana();
    v.bmpFondo = std::make_unique<QImage>(DosMitades(1000, 2000));
    v.borde_left = 1000;
    v.borde_right = 1000;
    // The drawn area is 765 − 36 − 36 = 693 wide. The 1:2 picture is then 1386 high, placed at
    // (36, 18), so its right edge is column 729.
    v.borde_top = 500; // 36, 36 and 18 pixels: 693 × 1386 at (36, 18)
    v.DibujaImagenFondo(v.bmpFondo.get(), v.Image1);
    const QImage vista = Vista();
    EXPECT_EQ(Pixel(vista, 30, 100), 0xFFFFFFu);
    EXPECT_EQ(Pixel(vista, 40, 100), 0xFF0000u);
    EXPECT_EQ(Pixel(vista, 726, 100), 0xFF0000u);
    EXPECT_EQ(Pixel(vista, 732, 100), 0xFFFFFFu);
    EXPECT_EQ(Pixel(vista, 400, 15), 0xFFFFFFu);
    EXPECT_EQ(Pixel(vista, 400, 20), 0xFF0000u);
    // Margins wider than the paper leave a white sheet.
    v.borde_left = v.borde_right = 20000;
    v.DibujaImagenFondo(v.bmpFondo.get(), v.Image1);
    EXPECT_EQ(Pixel(Vista(), 400, 400), 0xFFFFFFu);
}

// ---------------------------------------------------------------------------
// The margins dialog from the window

TEST_F(FondoVentana, AjustaImagenSinImagen) {
    TFFolimatic& v = ventana();
    // A window that has just been built has no picture either, so both calls return 2 without
    // showing anything.
    EXPECT_EQ(v.AjustaImagen(), 2);
    v.bmpFondo.reset(); // a closed project has none
    EXPECT_EQ(v.AjustaImagen(), 2);
    EXPECT_TRUE(guion().mostrados.empty());
}

// Shows the dialog, presses `botones` with the mouse, and gives its result.
std::function<int(QDialog&)> Pulsa(std::vector<QPushButton * TFMargenes::*> botones) {
    // The member pointers choose which buttons to press, in order. The returned value is whatever
    // result the dialog set, so a press that closes it decides the answer.
    return [botones](QDialog& d) {
        auto* f = qobject_cast<TFMargenes*>(&d);
        EXPECT_NE(f, nullptr) << "the margins dialog";
        if (!f)
            return int(QDialog::Rejected);
        // The dialog is shown and exposed before clicking, so the mouse events reach real
        // on-screen buttons.
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        for (auto boton : botones) {
            QPushButton* b = f->*boton;
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        }
        return f->result();
    };
}

TEST_F(FondoVentana, AjustaImagenAceptarYCancelar) {
    TFFolimatic& v = ventana();
    Abre(Escribe(QStringLiteral("fondo.png"), DosMitades(100, 150)));
    // Guardar1 is turned off so the first Modificado() check can show that cancelling leaves the
    // project marked as not modified.
    v.Guardar1->setEnabled(false);

    guion().respuestasModal.push_back(
        Pulsa({&TFMargenes::BitBtn4, &TFMargenes::BitBtn4, &TFMargenes::Button2}));
    // Cancelling with Button2 returns 2. The margins and ajuste_predeterminado stay as they were,
    // even though BitBtn4 was pressed twice first.
    EXPECT_EQ(v.AjustaImagen(), 2);
    EXPECT_EQ(v.borde_top, 0);
    EXPECT_EQ(v.ajuste_predeterminado, 1);
    EXPECT_FALSE(v.Modificado());

    guion().respuestasModal.push_back(
        Pulsa({&TFMargenes::BitBtn4, &TFMargenes::BitBtn4, &TFMargenes::Button1}));
    // The same two presses, accepted with Button1, give top 200 and bottom −200 and switch the fit
    // mode to 0. AjustaImagen then returns 1.
    EXPECT_EQ(v.AjustaImagen(), 1);
    EXPECT_EQ(v.borde_top, 200);
    EXPECT_EQ(v.borde_bottom, -200);
    EXPECT_EQ(v.borde_left, 0);
    EXPECT_EQ(v.ajuste_predeterminado, 0);
    EXPECT_TRUE(v.Modificado());

    const auto modales = guion().DeTipo(DialogoMostrado::Modal);
    ASSERT_EQ(modales.size(), 2u);
    EXPECT_EQ(modales[0].clase, QStringLiteral("TFMargenes"));
    EXPECT_EQ(modales[0].texto, TextoIdioma(125));

    // Drawn again with the new margins: 200 hundredths are 7 pixels.
    v.DibujaImagenFondo(v.bmpFondo.get(), v.Image1);
    // 200 hundredths are 2 mm, about 7.3 pixels, so row 4 is white and row 9 is already red.
    EXPECT_EQ(Pixel(Vista(), 400, 4), 0xFFFFFFu);
    EXPECT_EQ(Pixel(Vista(), 400, 9), 0xFF0000u);
}

TEST_F(FondoVentana, ElDialogoMuestraElPapelDeLaVentana) {
    TFFolimatic& v = ventana();
    v.bmpFondo = std::make_unique<QImage>(DosMitades(100, 150));
    std::int32_t m[4] = {0, 0, 0, 0};
    std::int32_t ajuste = 1;
    // The dialog is built directly, on local margin and fit variables, so its titles can be read
    // without showing it.
    TFMargenes f(&v, v.bmpFondo.get(), m, &ajuste);
    // cups-pdf prints to the edges: the printable area is the paper.
    const QString papel = fondo::Centesimas(v.papermmx) + QStringLiteral(" × ") +
                          fondo::Centesimas(v.papermmy) + QStringLiteral(" mm");
    EXPECT_EQ(f.GroupBox3->title(), TextoIdioma(122) + QStringLiteral(": ") + papel);
    EXPECT_EQ(f.GroupBox4->title(), TextoIdioma(123) + QStringLiteral(": ") + papel);
    EXPECT_EQ(f.margenesFisicos.x, 0);
    EXPECT_TRUE(f.CheckBox1->isChecked());
}

// ---------------------------------------------------------------------------
// Printer set-up

// The printer set-up dialog's scripted answer: the PDF queue with a paper.
std::function<int(QDialog&)> EligePapel(const QString& papel, bool apaisado) {
    // Controls are found by object name. The queue is chosen by its visible text "PDF", and the
    // paper by its name in the paper list.
    return [=](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("ComboImpresora"));
        auto* papeles = d.findChild<QComboBox*>(QStringLiteral("ComboPapel"));
        auto* horizontal = d.findChild<QRadioButton*>(QStringLiteral("Horizontal"));
        auto* vertical = d.findChild<QRadioButton*>(QStringLiteral("Vertical"));
        // If a control is missing, the answer is Rejected, so the code under test sees a cancel
        // rather than an accepted dialog with no choice made.
        if (!combo || !papeles || !horizontal || !vertical) {
            ADD_FAILURE() << "the printer set-up dialog lacks its controls";
            return int(QDialog::Rejected);
        }
        combo->setCurrentIndex(combo->findText(QStringLiteral("PDF")));
        papeles->setCurrentIndex(papeles->findText(papel));
        (apaisado ? horizontal : vertical)->setChecked(true);
        return int(QDialog::Accepted);
    };
}

TEST_F(FondoVentana, ConfigurarImpresoraRedibujaElFondo) {
    TFFolimatic& v = ventana();
    const QString ruta = Escribe(QStringLiteral("fondo.png"), DosMitades(300, 200));
    Abre(ruta);
    guion().respuestasModal.push_back(EligePapel(QStringLiteral("A5"), true));

    // Landscape A5 swaps the paper to 210 × 148 mm. The sheet and its picture must be rebuilt at
    // the new size, and the existing file reloaded without any box.
    v.ConfiguraImpresora();

    EXPECT_NEAR(v.papermmx, 210, 0.2);
    EXPECT_NEAR(v.papermmy, 148, 0.2);
    EXPECT_EQ(v.Image1->size(), v.Panel2->size());
    EXPECT_EQ(Vista().size(), v.Panel2->size());
    EXPECT_EQ(v.rutaFondo, ruta);
    EXPECT_EQ(v.fondoCargado, 1);
    EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Caja).empty());
}

TEST_F(FondoVentana, ConfigurarImpresoraSinElArchivoDelFondo) {
    TFFolimatic& v = ventana();
    const QString ruta = Escribe(QStringLiteral("fondo.png"), DosMitades(300, 200));
    Abre(ruta);
    // With the file gone, the reload that ConfiguraImpresora starts shows the red-path message.
    // That is why a second modal answer is queued after the paper choice.
    QFile::remove(ruta);
    guion().respuestasModal.push_back(EligePapel(QStringLiteral("A4"), false));
    QString texto, titulo;
    guion().respuestasModal.push_back(LeeMensaje(&texto, &titulo));

    v.ConfiguraImpresora();

    EXPECT_EQ(titulo, TextoIdioma(40));
    EXPECT_TRUE(v.rutaFondo.isEmpty());
    EXPECT_EQ(v.fondoCargado, 0);
    EXPECT_EQ(v.LblFile->text(), ruta);
    // The background was cleared, so the project counts as changed after the set-up.
    EXPECT_TRUE(v.Modificado());
}

TEST_F(FondoVentana, ConfigurarImpresoraSinFondoNoBuscaNada) {
    TFFolimatic& v = ventana();
    guion().respuestasModal.push_back(EligePapel(QStringLiteral("A4"), false));
    v.ConfiguraImpresora();
    // The only entry in mostrados is the printer dialog. No reload or message happens when
    // rutaFondo is empty.
    EXPECT_EQ(guion().mostrados.size(), 1u) << "only the printer set-up dialog";
    EXPECT_EQ(v.fondoCargado, 0);
}

// ---------------------------------------------------------------------------
// Memory

// An A2 PDF page at print quality takes hundreds of MB in the program and in
// the decoder while it is the background; once it is deleted, replaced or its
// project closed, both give that memory back.
TEST_F(FondoVentana, FondoA2DevuelveLaMemoriaAlQuitarlo) {
    struct Caso {
        const char* nombre;
        std::function<void(TFFolimatic&, const QString& pequeno)> quita;
    } casos[] = {
        {"deleted", [](TFFolimatic& v, const QString&) { v.Eliminar_imagenExecute(); }},
        {"replaced",
         [this](TFFolimatic& v, const QString& pequeno) {
             // Replacing the background means opening the small PDF over the A2 one.
             Abre(pequeno);
             EXPECT_EQ(v.rutaFondo, pequeno);
         }},
        {"project closed", [](TFFolimatic& v, const QString&) { EXPECT_TRUE(v.CierraProyecto()); }},
        // A print run draws it at the printer's resolution from copies of its own.
        {"printed, then deleted",
         [](TFFolimatic& v, const QString&) {
             // The run frees the job it is handed; the pages stay with the
             // test (and go before the memory is measured).
             TrabajoPrueba trabajo(100);
             int trabajos = 0;
             v.fabricaTrabajo = [&trabajo, &trabajos] {
                 ++trabajos;
                 return std::make_unique<TrabajoDelegado>(trabajo);
             };
             v.IncluirImagen->setChecked(true);
             v.Edit10->setText(QStringLiteral("1")); // one sheet
             // Per the comment above, the print run frees the TrabajoDelegado it is handed, while
             // the pages stay in the local trabajo. They are freed when this lambda returns,
             // before the loop measures memory.
             v.ImprimePliegos(1, 1, 1, true);
             v.fabricaTrabajo = nullptr;
             EXPECT_EQ(trabajos, 1);
             EXPECT_TRUE(trabajo.terminado);
             EXPECT_EQ(trabajo.paginas.size(), 1u);
             v.Eliminar_imagenExecute();
         }},
    };
    const QString a2 = EscribeBytes(QStringLiteral("a2.pdf"), muestras::Pdf({1191, 1684}));
    // 2500 × 1667 pixels at print quality.
    const QString pequeno = EscribeBytes(QStringLiteral("pequeno.pdf"), muestras::Pdf({300, 200}));
    // Closing the project asks whether to save. No is the default answer, so the close goes ahead
    // without writing a file.
    guion().respuestaPredeterminada = idNo; // closing: not saved
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        TFFolimatic& v = ventana();
        // The program and its decoder as they are with a small background.
        Abre(pequeno);
        ASSERT_EQ(v.rutaFondo, pequeno);
        // Waiting twice the decoder's idle time lets it give back memory from earlier work, so the
        // baseline reflects only the small background.
        Espera(2 * decodificador::kEsperaOciosaMs);
        const double programa = ResidenteMb(::getpid());
        const double decodificador = ResidenteMb(decodificador::PidDecodificador());
        // The peak is reset here, so PicoResidenteMb below measures the most the decoder held
        // while it decoded the A2 page.
        ASSERT_TRUE(ReiniciaPicoResidente(decodificador::PidDecodificador()));

        Abre(a2);
        // The page's 8194 × 11585 size confirms the A2 file was rendered at full quality, not
        // reduced, before the memory checks are trusted.
        ASSERT_EQ(v.bmpFondo->size(), QSize(8194, 11585));
        const double programaCargado = ResidenteMb(::getpid());
        // The decoder may already have given its memory back when the
        // program is slow to take the page in: the most it held.
        const double decodificadorCargado = PicoResidenteMb(decodificador::PidDecodificador());
        // The page's 362 MB of pixels were in the memory of both.
        EXPECT_GT(programaCargado - programa, 300);
        // Both processes must have grown by over 300 MB. Otherwise the freeing checks below would
        // pass trivially.
        EXPECT_GT(decodificadorCargado - decodificador, 300);

        c.quita(v, pequeno);
        // The decoder gives its memory back once it has nothing to do.
        double programaDespues = 0, decodificadorDespues = 0;
        // Polling goes up to 100 × 50 ms, about 5 s, and stops early once both processes are
        // within 50 MB of their baselines. This allows for the decoder giving its memory back only
        // after it goes idle.
        for (int i = 0; i < 100; ++i) {
            Espera(50);
            programaDespues = ResidenteMb(::getpid());
            decodificadorDespues = ResidenteMb(decodificador::PidDecodificador());
            if (programaDespues < programa + 50 && decodificadorDespues < decodificador + 50)
                break;
        }
        EXPECT_LT(programaDespues, programa + 50)
            << "program " << programa << " -> " << programaCargado << " -> " << programaDespues
            << " MB";
        EXPECT_LT(decodificadorDespues, decodificador + 50)
            << "decoder " << decodificador << " -> " << decodificadorCargado << " -> "
            << decodificadorDespues << " MB";
    }
}

} // namespace
