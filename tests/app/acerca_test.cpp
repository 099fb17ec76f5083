// The about box, the message form, the Help menu commands, the pictures among
// the program's resources and the files that the build puts beside the program.
#include "app/ABOUT.h"
#include "app/Puntero.h"
#include "platform/Sistema.h"
#include "support/DialogosGuionados.h"
#include "support/VentanaPrueba.h"
#include "texts/Direcciones.h"
#include "texts/Textos.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLockFile>
#include <QPdfDocument>
#include <QProcess>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTest>
#include <QUrl>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

using plataforma::Botones;
using plataforma::Icono;

namespace {

// The expected message texts, compared exactly. The missing-file text is the same in every
// language.
const QString AvisoSinArchivo =
    QStringLiteral("No se encontró THIRD_PARTY_NOTICES.txt en la carpeta de instalación.");
const QString AvisoNoAbre = QStringLiteral("No se pudo abrir el archivo de avisos de terceros.");

// What a modal form showed when the scripted dialogs ran it.
struct FormaVista {
    // `clase` and `titulo` are filled from the form. `conDueno` starts true, so a form that was
    // never run does not pass a test that expects it to have no owner.
    QString clase, titulo, texto, boton;
    bool conDueno = true;
    int resultado = -1;
};

// A scripted answer that notes the message form's texts and presses its OK button.
std::function<int(QDialog&)> Anota(FormaVista& vista) {
    // `vista` is captured by reference and must outlive the modal run. Clicking Button1 sets the
    // form's result before it is read, and that result is returned as the modal's answer. Missing
    // controls leave their fields empty, so the comparisons fail.
    return [&vista](QDialog& forma) {
        vista.clase = QString::fromLatin1(forma.metaObject()->className());
        vista.titulo = forma.windowTitle();
        vista.conDueno = forma.parentWidget() != nullptr;
        if (auto* l = forma.findChild<QLabel*>(QStringLiteral("Label1")))
            vista.texto = l->text();
        if (auto* b = forma.findChild<QPushButton*>(QStringLiteral("Button1"))) {
            vista.boton = b->text();
            b->click();
        }
        vista.resultado = forma.result();
        return forma.result();
    };
}

// Files beside the test program (its own folder is the "program folder" here).
// The lock keeps tests that run at the same time in other processes from
// seeing each other's files; files made here are removed at the end.
class ArchivosPrograma {
public:
    // lock() waits while another process holds the lock file, so only one test at a time puts
    // files in the program folder.
    ArchivosPrograma()
        : bloqueo(plataforma::CarpetaPrograma() + QStringLiteral("/acerca_test.lock")) {
        bloqueo.lock();
    }
    // Only files this object created are removed, and the lock is released after this body runs,
    // because members are destroyed afterwards.
    ~ArchivosPrograma() {
        for (const QString& r : creados)
            QFile::remove(r);
    }
    static QString Ruta(const QString& nombre) {
        return plataforma::CarpetaPrograma() + QLatin1Char('/') + nombre;
    }
    // Makes the file (when it is not there) and returns its path.
    QString Crea(const QString& nombre) {
        // An existing file is left untouched and is not recorded, so files that were already there
        // survive the test.
        const QString ruta = Ruta(nombre);
        if (!QFileInfo::exists(ruta)) {
            QFile f(ruta);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(ruta);
            f.write("Folimatic\n");
            creados << ruta;
        }
        return ruta;
    }

private:
    QLockFile bloqueo;
    QStringList creados;
};

// Scripted dialogs and the language, restored after each test.
class ConDialogos : public ::testing::Test {
protected:
    // The fixture saves the language before each test and puts it back afterwards.
    void SetUp() override { idiomaPrevio = IdiomaActual; }
    void TearDown() override { IdiomaActual = idiomaPrevio; }
    // dialogos is declared before guion, so it is built first and guion can point into it for the
    // fixture's life.
    DialogosInstalados dialogos;
    DialogosGuionados* guion = &dialogos.guion();
    std::int32_t idiomaPrevio = 0;
};

// ---------------------------------------------------------------- about box

struct TextosAcerca {
    std::int32_t idioma;
    const char* titulo;
    const char* version;
    const char* comentario;
};

// Lets the test framework print a parameter as its language value.
void PrintTo(const TextosAcerca& t, std::ostream* os) {
    *os << "idioma=" << t.idioma;
}

class AcercaIdioma : public ConDialogos, public ::testing::WithParamInterface<TextosAcerca> {};

// Each language shows its own title, version and comment. The link text is whatever
// TextoIdioma(160) gives in that language.
TEST_P(AcercaIdioma, MuestraLosTextosDelIdiomaActual) {
    const TextosAcerca& t = GetParam();
    IdiomaActual = t.idioma;
    TAboutBox caja;
    EXPECT_EQ(caja.windowTitle(), QString::fromUtf8(t.titulo));
    EXPECT_EQ(caja.ProductName->text(), QStringLiteral("Folimatic Vorlantix®"));
    // The test program is our own executable: it carries the compiled-in version.
    EXPECT_EQ(caja.Version->text(), QString::fromUtf8(t.version));
    EXPECT_EQ(caja.Comments->text(), QString::fromUtf8(t.comentario));
    EXPECT_EQ(caja.Label1->text(), TextoIdioma(160));
    // The same in every language.
    EXPECT_EQ(caja.lblThirdPartyNotices->text(), QStringLiteral("Third-party notices"));
    EXPECT_EQ(caja.OKButton->text(), QStringLiteral("OK"));
}

INSTANTIATE_TEST_SUITE_P(
    Idiomas, AcercaIdioma,
    ::testing::Values(TextosAcerca{0, "Acerca de Folimatic Vorlantix®",
                                   "Versión: 10.2.0.1 - 64 bit", "Programa Folimatic de Impresos."},
                      TextosAcerca{1, "About Folimatic Vorlantix®", "Version: 10.2.0.1 - 64 bit",
                                   "Software for Numbering Printed Works."},
                      TextosAcerca{2, "À propos de Folimatic Vorlantix®",
                                   "Version : 10.2.0.1 - 64 bit",
                                   "Logiciel pour numérotation des travaux imprimés."},
                      // Any other language value reads as Spanish.
                      TextosAcerca{7, "Acerca de Folimatic Vorlantix®",
                                   "Versión: 10.2.0.1 - 64 bit",
                                   "Programa Folimatic de Impresos."}),
    [](const ::testing::TestParamInfo<TextosAcerca>& i) {
        // Gives test names such as "Idioma7".
        return "Idioma" + std::to_string(i.param.idioma);
    });

TEST_F(ConDialogos, AcercaTieneLaDisposicionYElAspectoDeLaForma) {
    IdiomaActual = 0;
    TAboutBox caja;
    // The form's fixed size, colours and control positions are checked in pixels.
    EXPECT_EQ(caja.size(), QSize(421, 266));
    EXPECT_EQ(caja.palette().color(QPalette::Window), QColor(248, 246, 247));
    EXPECT_EQ(caja.Panel1->geometry(), QRect(8, 14, 399, 213));
    EXPECT_EQ(caja.ProgramIcon->geometry(), QRect(4, 10, 128, 125));
    EXPECT_EQ(caja.ProgramIcon->parentWidget(), caja.Panel1);
    EXPECT_EQ(caja.ProductName->pos(), QPoint(150, 10));
    EXPECT_EQ(caja.Version->pos(), QPoint(150, 38));
    EXPECT_EQ(caja.Label1->pos(), QPoint(150, 100));
    EXPECT_EQ(caja.Comments->pos(), QPoint(97, 150));
    EXPECT_EQ(caja.lblThirdPartyNotices->pos(), QPoint(8, 238));
    EXPECT_EQ(caja.lblThirdPartyNotices->parentWidget(), &caja);
    EXPECT_EQ(caja.OKButton->geometry(), QRect(332, 233, 75, 25));
    EXPECT_TRUE(caja.OKButton->isDefault());

    // The icon comes from the resources and keeps its proportions.
    const QPixmap icono = caja.ProgramIcon->pixmap();
    ASSERT_FALSE(icono.isNull());
    // The resource icon is scaled to 125x125 to fit the 128x125 control without losing its square
    // shape.
    EXPECT_EQ(icono.size(), QSize(125, 125));

    EXPECT_TRUE(caja.ProductName->font().bold());
    EXPECT_EQ(caja.ProductName->font().pixelSize(), 15);
    const QFont enlace = caja.Label1->font();
    EXPECT_TRUE(enlace.bold());
    EXPECT_TRUE(enlace.underline());
    EXPECT_EQ(caja.Label1->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(caja.Label1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(caja.lblThirdPartyNotices->font().underline());
    EXPECT_EQ(caja.lblThirdPartyNotices->cursor().shape(), Qt::PointingHandCursor);
    // Each control must also be findable by its object name.
    for (const char* nombre : {"Panel1", "ProgramIcon", "ProductName", "Version", "Label1",
                               "Comments", "lblThirdPartyNotices", "OKButton"})
        EXPECT_NE(caja.findChild<QWidget*>(QString::fromLatin1(nombre)), nullptr) << nombre;
}

// Clicking OK accepts the box and hides it.
TEST_F(ConDialogos, AcercaElBotonOKCierraConOK) {
    TAboutBox caja;
    caja.show();
    QTest::mouseClick(caja.OKButton, Qt::LeftButton);
    EXPECT_EQ(caja.result(), QDialog::Accepted);
    EXPECT_FALSE(caja.isVisible());
}

// In language 1 the link opens the English address through the desktop, and no message box
// appears.
TEST_F(ConDialogos, AcercaElClicEnLaDireccionAbreLaPaginaDelIdioma) {
    IdiomaActual = 1;
    TAboutBox caja;
    caja.show();
    QTest::mouseClick(caja.Label1, Qt::LeftButton);
    const auto abiertos = guion->DeTipo(DialogoMostrado::Escritorio);
    ASSERT_EQ(abiertos.size(), 1u);
    EXPECT_EQ(abiertos[0].texto, QUrl(QString::fromUtf16(DireccionWebEN)).toString());
    EXPECT_TRUE(guion->DeTipo(DialogoMostrado::Caja).empty());
}

TEST_F(ConDialogos, AcercaUnaPaginaQueNoAbreNoDaMensaje) {
    // escritorioResponde set to false makes the scripted desktop refuse to open anything. The box
    // still shows no message, and the click is made through Label1Click without showing the form.
    guion->escritorioResponde = false;
    IdiomaActual = 0;
    TAboutBox caja;
    caja.Label1Click();
    const auto abiertos = guion->DeTipo(DialogoMostrado::Escritorio);
    ASSERT_EQ(abiertos.size(), 1u);
    EXPECT_EQ(abiertos[0].texto, QUrl(QString::fromUtf16(DireccionWebES)).toString());
    EXPECT_TRUE(guion->DeTipo(DialogoMostrado::Caja).empty());
}

// The notices link: missing file (in Spanish whatever the language), the file
// opened, and a failure to open it.
TEST_F(ConDialogos, AcercaElEnlaceDeAvisosAbreElArchivoOAvisa) {
    // The lock is held for the whole test, and the notices file must not exist at the start.
    ArchivosPrograma archivos;
    const QString ruta = ArchivosPrograma::Ruta(QStringLiteral("THIRD_PARTY_NOTICES.txt"));
    ASSERT_FALSE(QFileInfo::exists(ruta)) << "left over: " << qPrintable(ruta);

    // In each language a missing file gives the same Spanish warning box, and nothing is opened.
    for (std::int32_t idioma : {0, 1, 2}) {
        SCOPED_TRACE(idioma);
        IdiomaActual = idioma;
        guion->mostrados.clear();
        TAboutBox caja;
        caja.show();
        QTest::mouseClick(caja.lblThirdPartyNotices, Qt::LeftButton);
        const auto cajas = guion->DeTipo(DialogoMostrado::Caja);
        ASSERT_EQ(cajas.size(), 1u);
        EXPECT_EQ(cajas[0].texto, AvisoSinArchivo);
        EXPECT_EQ(cajas[0].titulo, QStringLiteral("Folimatic"));
        EXPECT_EQ(cajas[0].botones, Botones::OK);
        EXPECT_EQ(cajas[0].icono, Icono::Aviso);
        EXPECT_TRUE(guion->DeTipo(DialogoMostrado::Escritorio).empty());
    }

    // A folder of that name is no notices file.
    ASSERT_TRUE(QDir().mkdir(ruta));
    guion->mostrados.clear();
    {
        TAboutBox caja;
        caja.lblThirdPartyNoticesClick();
    }
    QDir().rmdir(ruta);
    ASSERT_EQ(guion->DeTipo(DialogoMostrado::Caja).size(), 1u);
    EXPECT_EQ(guion->DeTipo(DialogoMostrado::Caja)[0].texto, AvisoSinArchivo);
    EXPECT_TRUE(guion->DeTipo(DialogoMostrado::Escritorio).empty());

    // With a real file, its local-file URL is opened and no box appears.
    archivos.Crea(QStringLiteral("THIRD_PARTY_NOTICES.txt"));
    IdiomaActual = 1;
    guion->mostrados.clear();
    {
        TAboutBox caja;
        caja.lblThirdPartyNoticesClick();
    }
    auto abiertos = guion->DeTipo(DialogoMostrado::Escritorio);
    ASSERT_EQ(abiertos.size(), 1u);
    EXPECT_EQ(abiertos[0].texto, QUrl::fromLocalFile(ruta).toString());
    EXPECT_TRUE(guion->DeTipo(DialogoMostrado::Caja).empty());

    // When the desktop refuses to open the file, the open is still attempted once, then an error
    // box follows.
    guion->escritorioResponde = false;
    guion->mostrados.clear();
    {
        TAboutBox caja;
        caja.lblThirdPartyNoticesClick();
    }
    EXPECT_EQ(guion->DeTipo(DialogoMostrado::Escritorio).size(), 1u);
    const auto cajas = guion->DeTipo(DialogoMostrado::Caja);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto, AvisoNoAbre);
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("Folimatic"));
    EXPECT_EQ(cajas[0].botones, Botones::OK);
    EXPECT_EQ(cajas[0].icono, Icono::Error);
}

// ------------------------------------------------------------- message form

TEST_F(ConDialogos, MensajeMuestraTextoYTituloEnLaFormaSinDueno) {
    // Languages 1 and 2 share the "OK" button; language 0 has its own text.
    struct Caso {
        std::int32_t idioma;
        const char* boton;
    };
    for (const Caso& c : {Caso{0, "Aceptar"}, Caso{1, "OK"}, Caso{2, "OK"}}) {
        SCOPED_TRACE(c.idioma);
        IdiomaActual = c.idioma;
        FormaVista vista;
        guion->respuestasModal.push_back(Anota(vista));
        QWidget llamador;
        // The message form is created without an owner, even though a caller widget is passed.
        MuestraMensaje(&llamador, QStringLiteral("Primera línea\nSegunda línea"),
                       QStringLiteral("Impresión"));
        EXPECT_EQ(vista.clase, QStringLiteral("TFPuntero"));
        EXPECT_EQ(vista.titulo, QStringLiteral("Impresión"));
        EXPECT_EQ(vista.texto, QStringLiteral("Primera línea\nSegunda línea"));
        EXPECT_EQ(vista.boton, QString::fromUtf8(c.boton));
        EXPECT_FALSE(vista.conDueno); // the caller is not the owner
        EXPECT_EQ(vista.resultado, QDialog::Accepted);
    }
    // The shown list is not cleared in this loop, so it holds all three modal runs.
    EXPECT_EQ(guion->DeTipo(DialogoMostrado::Modal).size(), 3u);
}

TEST_F(ConDialogos, MensajeTieneLaDisposicionDeLaForma) {
    TFPuntero forma;
    EXPECT_EQ(forma.size(), QSize(428, 169));
    EXPECT_EQ(forma.Image1->geometry(), QRect(8, 0, 150, 130));
    EXPECT_EQ(forma.Label1->geometry(), QRect(164, 8, 248, 105));
    EXPECT_EQ(forma.Button1->geometry(), QRect(337, 132, 75, 25));
    EXPECT_TRUE(forma.Label1->wordWrap());
    for (const char* nombre : {"Image1", "Label1", "Button1"})
        EXPECT_NE(forma.findChild<QWidget*>(QString::fromLatin1(nombre)), nullptr) << nombre;

    // The presenter is drawn: some pixels are neither transparent nor white.
    const QImage dibujo = forma.Image1->pixmap().toImage();
    ASSERT_EQ(dibujo.size(), QSize(150, 130));
    int trazos = 0;
    for (int y = 0; y < dibujo.height(); ++y)
        for (int x = 0; x < dibujo.width(); ++x)
            if (qAlpha(dibujo.pixel(x, y)) > 128 && qGray(dibujo.pixel(x, y)) < 128)
                ++trazos;
    EXPECT_GT(trazos, 200);
}

TEST_F(ConDialogos, MensajeLargoSeCortaYNoSeLeeComoMarcado) {
    TFPuntero forma;
    // Sixty repetitions overflow the label on purpose.
    const QString largo = QStringLiteral("<b>no</b> es marcado. ").repeated(60);
    forma.Label1->setText(largo);
    forma.show();
    QCoreApplication::processEvents();
    // The label and the form keep their sizes, and plain-text format shows the tags literally.
    EXPECT_EQ(forma.Label1->size(), QSize(248, 105)); // the label does not grow
    EXPECT_EQ(forma.size(), QSize(428, 169));
    EXPECT_EQ(forma.Label1->textFormat(), Qt::PlainText);
}

// ---------------------------------------------------------------- Help menu

class MenuAyuda : public PruebaVentana {
protected:
    // Only the desktop opens are listed.
    std::vector<DialogoMostrado> Abiertos() { return guion().DeTipo(DialogoMostrado::Escritorio); }
};

TEST_F(MenuAyuda, SinLectorPdfMuestraElMensajeYNoAbreNada) {
    // Clearing aplicacionPdf simulates a system with no PDF reader. Each language then gets the
    // message form, and nothing is opened.
    guion().aplicacionPdf.clear();
    for (std::int32_t idioma : {0, 1, 2}) {
        SCOPED_TRACE(idioma);
        IdiomaActual = idioma;
        guion().mostrados.clear();
        FormaVista vista;
        guion().respuestasModal.push_back(Anota(vista));
        ventana().AyudadeFolimatic1Click();
        EXPECT_EQ(vista.clase, QStringLiteral("TFPuntero"));
        EXPECT_EQ(vista.titulo, TextoIdioma(89));
        EXPECT_EQ(vista.texto, TextoIdioma(91));
        EXPECT_TRUE(Abiertos().empty());
    }
    // Two of these texts are pinned to their exact wording.
    IdiomaActual = 0;
    EXPECT_EQ(TextoIdioma(89), QStringLiteral("Archivo de Ayuda"));
    IdiomaActual = 1;
    EXPECT_EQ(TextoIdioma(91), QStringLiteral("PDF Reader not found"));
}

TEST_F(MenuAyuda, AbreElDocumentoDelIdiomaDesdeLaCarpetaDelPrograma) {
    ArchivosPrograma archivos;
    struct Caso {
        std::int32_t idioma;
        const char* documento;
    };
    // Language 2 opens the English guide, as language 1 does.
    for (const Caso& c : {Caso{1, "Folimatic_en_hlp.pdf"}, Caso{2, "Folimatic_en_hlp.pdf"},
                          Caso{0, "Ayuda de Folimatic.pdf"}}) {
        SCOPED_TRACE(c.documento);
        IdiomaActual = c.idioma;
        // The guide file is made if it is missing, so the menu action finds it in the program
        // folder.
        const QString ruta = archivos.Crea(QString::fromUtf8(c.documento));
        guion().mostrados.clear();
        ventana().AyudadeFolimatic1->trigger();
        const auto abiertos = Abiertos();
        ASSERT_EQ(abiertos.size(), 1u);
        EXPECT_EQ(abiertos[0].texto, QUrl::fromLocalFile(ruta).toString());
        EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Modal).empty());
    }
}

TEST_F(MenuAyuda, SinElDocumentoLoDiceYNoAbreNada) {
    ArchivosPrograma archivos;
    for (std::int32_t idioma : {0, 2}) {
        SCOPED_TRACE(idioma);
        IdiomaActual = idioma;
        // TextoIdioma(90) is the guide's file name for the language. The message shows
        // TextoIdioma(100), a blank line, and then that path.
        const QString ruta = ArchivosPrograma::Ruta(TextoIdioma(90));
        ASSERT_FALSE(QFileInfo::exists(ruta)) << "left over: " << qPrintable(ruta);
        guion().mostrados.clear();
        FormaVista vista;
        guion().respuestasModal.push_back(Anota(vista));
        ventana().AyudadeFolimatic1Click();
        EXPECT_EQ(vista.clase, QStringLiteral("TFPuntero"));
        EXPECT_EQ(vista.titulo, TextoIdioma(89));
        EXPECT_EQ(vista.texto, TextoIdioma(100) + QStringLiteral("\n\n") + ruta);
        EXPECT_TRUE(Abiertos().empty());
    }
}

TEST_F(MenuAyuda, LaAyudaSeAbreConF1) {
    EXPECT_EQ(ventana().AyudadeFolimatic1->shortcut(), QKeySequence(Qt::Key_F1));
}

// Even when the desktop refuses, the web site is opened once per language with no message. The
// address matches both the language's constant and TextoIdioma(160).
TEST_F(MenuAyuda, WebSiteAbreLaPaginaDelIdiomaSinAvisarFallos) {
    guion().escritorioResponde = false;
    struct Caso {
        std::int32_t idioma;
        const char16_t* direccion;
    };
    for (const Caso& c :
         {Caso{0, DireccionWebES}, Caso{1, DireccionWebEN}, Caso{2, DireccionWebEN}}) {
        SCOPED_TRACE(c.idioma);
        IdiomaActual = c.idioma;
        guion().mostrados.clear();
        ventana().WebSite1->trigger();
        const auto abiertos = Abiertos();
        ASSERT_EQ(abiertos.size(), 1u);
        EXPECT_EQ(abiertos[0].texto, QUrl(QString::fromUtf16(c.direccion)).toString());
        EXPECT_EQ(abiertos[0].texto, QUrl(TextoIdioma(160)).toString());
        EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Caja).empty());
        EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Modal).empty());
    }
}

TEST_F(MenuAyuda, AcercaDeMuestraLaCajaSinDuenoEnElIdiomaActual) {
    IdiomaActual = 1;
    QString version;
    bool conDueno = true;
    // The scripted answer accepts without clicking anything, and records the version text and
    // whether the box has an owner.
    guion().respuestasModal.push_back([&](QDialog& forma) {
        conDueno = forma.parentWidget() != nullptr;
        if (auto* v = forma.findChild<QLabel*>(QStringLiteral("Version")))
            version = v->text();
        return int(QDialog::Accepted);
    });
    ventana().AcercadeFolimatic1->trigger();
    const auto modales = guion().DeTipo(DialogoMostrado::Modal);
    ASSERT_EQ(modales.size(), 1u);
    EXPECT_EQ(modales[0].clase, QStringLiteral("TAboutBox"));
    // The recorded text of a modal is its window title.
    EXPECT_EQ(modales[0].texto, QStringLiteral("About Folimatic Vorlantix®"));
    EXPECT_EQ(version, QStringLiteral("Version: 10.2.0.1 - 64 bit"));
    EXPECT_FALSE(conDueno);
}

// ------------------------------------------------------------------ pictures

// Bits per pixel, width and height from a BMP file's header.
struct CabeceraBmp {
    bool valida = false;
    int ancho = 0, alto = 0, bits = 0;
};

// Reads a BMP header from a file or resource path. Files shorter than 54 bytes (the 14-byte file
// header plus the 40-byte info header) or without the "BM" signature give an invalid result.
CabeceraBmp LeeCabeceraBmp(const QString& ruta) {
    QFile f(ruta);
    CabeceraBmp c;
    if (!f.open(QIODevice::ReadOnly))
        return c;
    const QByteArray d = f.readAll();
    if (d.size() < 54 || !d.startsWith("BM"))
        return c;
    // Fields are little-endian. Width and height are at bytes 18 and 22, and the 16-bit bit count
    // is at byte 28.
    auto le32 = [&](int i) {
        return int(quint8(d[i]) | quint8(d[i + 1]) << 8 | quint8(d[i + 2]) << 16 |
                   quint8(d[i + 3]) << 24);
    };
    c.valida = true;
    c.ancho = le32(18);
    c.alto = le32(22);
    c.bits = quint8(d[28]) | quint8(d[29]) << 8;
    return c;
}

// The 7x7 24-bit resource must have white corners and a clearly blue centre: blue above red by
// more than 80 and above green by more than 60.
TEST(Recursos, ElTiradorEsUnPuntoAzulDeSieteConEsquinasBlancas) {
    const CabeceraBmp c = LeeCabeceraBmp(QStringLiteral(":/Pirulito.bmp"));
    ASSERT_TRUE(c.valida);
    EXPECT_EQ(c.ancho, 7);
    EXPECT_EQ(c.alto, 7);
    EXPECT_EQ(c.bits, 24);
    const QImage img(QStringLiteral(":/Pirulito.bmp"));
    ASSERT_EQ(img.size(), QSize(7, 7));
    for (QPoint esquina : {QPoint(0, 0), QPoint(6, 0), QPoint(0, 6), QPoint(6, 6)})
        EXPECT_EQ(img.pixelColor(esquina), QColor(Qt::white)) << esquina.x() << "," << esquina.y();
    const QColor centro = img.pixelColor(3, 3);
    EXPECT_GT(centro.blue(), centro.red() + 80);
    EXPECT_GT(centro.blue(), centro.green() + 60);
}

// The broken-picture bitmap must be 28x32 at 24 bits and contain more than five strongly red
// pixels.
TEST(Recursos, LaImagenRotaEsUnMapaDeBitsDe28Por32) {
    const CabeceraBmp c = LeeCabeceraBmp(QStringLiteral(":/BrokenImage.bmp"));
    ASSERT_TRUE(c.valida);
    EXPECT_EQ(c.ancho, 28);
    EXPECT_EQ(c.alto, 32);
    EXPECT_EQ(c.bits, 24);
    const QImage img(QStringLiteral(":/BrokenImage.bmp"));
    ASSERT_EQ(img.size(), QSize(28, 32));
    // The red cross is there.
    int rojos = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (p.red() > 180 && p.green() < 80 && p.blue() < 80)
                ++rojos;
        }
    EXPECT_GT(rojos, 5);
}

TEST(Recursos, ElIconoYElPresentadorSeDibujan) {
    const QPixmap icono(QStringLiteral(":/folimatic-128.png"));
    EXPECT_EQ(icono.size(), QSize(128, 128));
    QSvgRenderer svgIcono(QStringLiteral(":/folimatic.svg"));
    EXPECT_TRUE(svgIcono.isValid());
    QSvgRenderer presentador(QStringLiteral(":/Presentador.svg"));
    ASSERT_TRUE(presentador.isValid());
    // The presenter's default size matches the message form's Image1 area.
    EXPECT_EQ(presentador.defaultSize(), QSize(150, 130));
}

// ------------------------------------------------- files beside the program

QString TextoPdf(const QString& ruta) {
    // Runs an external converter that writes UTF-8 text to standard output and waits up to 30
    // seconds. A timeout or a nonzero exit gives an empty string, which makes the text checks
    // fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), ruta, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct DocumentoAyuda {
    const char* nombre;
    const char* titulo;      // the first heading
    const char* otraPalabra; // a word only that language's guide holds
};

void PrintTo(const DocumentoAyuda& d, std::ostream* os) {
    *os << "titulo=" << d.otraPalabra;
}

class ArchivosJuntoAlPrograma : public ::testing::TestWithParam<DocumentoAyuda> {};

TEST_P(ArchivosJuntoAlPrograma, ElDocumentoDeAyudaEsUnPdfA4ConSuTexto) {
    const DocumentoAyuda& d = GetParam();
    // FOLIMATIC_BIN_DIR is the build's output folder, where the guides must already be.
    const QString ruta = QStringLiteral(FOLIMATIC_BIN_DIR "/") + QString::fromUtf8(d.nombre);
    ASSERT_TRUE(QFileInfo(ruta).isFile()) << qPrintable(ruta);

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(ruta), QPdfDocument::Error::None);
    EXPECT_GE(pdf.pageCount(), 1);
    const QSizeF pagina = pdf.pagePointSize(0);
    // 595.3 by 841.9 points is an A4 page, checked to within one point.
    EXPECT_NEAR(pagina.width(), 595.3, 1.0);
    EXPECT_NEAR(pagina.height(), 841.9, 1.0);

    const QString texto = TextoPdf(ruta);
    EXPECT_TRUE(texto.contains(QStringLiteral("Folimatic")));
    EXPECT_TRUE(texto.contains(QString::fromUtf8(d.titulo)));
    EXPECT_TRUE(texto.contains(QString::fromUtf8(d.otraPalabra)));
    // Each guide must also mention the ".fmc" extension.
    EXPECT_TRUE(texto.contains(QStringLiteral(".fmc")));
}

INSTANTIATE_TEST_SUITE_P(
    Ayuda, ArchivosJuntoAlPrograma,
    ::testing::Values(DocumentoAyuda{"Ayuda de Folimatic.pdf", "Ayuda de Folimatic", "pliego"},
                      DocumentoAyuda{"Folimatic_en_hlp.pdf", "Folimatic Help", "sheet"}),
    [](const ::testing::TestParamInfo<DocumentoAyuda>& i) {
        // Test names follow the parameter order: index 0 is the Spanish guide.
        return std::string(i.index == 0 ? "Espanol" : "Ingles");
    });

TEST(ArchivosJuntoAlProgramaAvisos, LosAvisosDeTercerosEstanJuntoAlPrograma) {
    QFile f(QStringLiteral(FOLIMATIC_BIN_DIR "/THIRD_PARTY_NOTICES.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("Folimatic")));
    // The notices file in the build folder must name each listed library and font.
    for (const char* biblioteca : {"Qt 6", "PDFium", "Zint", "libqrencode", "libwmf", "libemf2svg",
                                   "ICU", "Liberation", "Droid Sans Fallback"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(biblioteca))) << biblioteca;
}

} // namespace
