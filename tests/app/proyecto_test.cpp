// Project files in the main window: saving, opening, the round trip through
// the window, the printer lookup, picture labels, and what a failed save or a
// failed read leaves behind.
#include "app/Controles.h"
#include "model/MyLabel.h"
#include "platform/Excepciones.h"
#include "platform/Pantalla.h"
#include "print/ColaCups.h"
#include "print/ConfigurarPagina.h"
#include "print/UPapel.h"
#include "render/LimiteImagen.h"
#include "support/DiscoLleno.h"
#include "support/Escaner.h"
#include "support/MuestrasImagen.h"
#include "support/SinPrivilegios.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>

using plataforma::idCancel;
using plataforma::idNo;
using plataforma::idYes;

namespace {

// On a failed open this returns a marker text instead of empty bytes. A comparison with expected
// contents then fails visibly rather than matching a file that could not be read.
QByteArray Lee(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("(no se pudo leer)");
    return f.readAll();
}

QByteArray Ejemplo() {
    // This is the reference project kept under FOLIMATIC_TEST_DATA. The tests both write it out
    // and compare saved bytes against it.
    return Lee(QStringLiteral(FOLIMATIC_TEST_DATA "/proyecto/ejemplo.fmc"));
}

// A project file made of lines, each ended by LF, then CR LF.
QByteArray Archivo(std::initializer_list<const char*> lineas) {
    // The bytes start with the UTF-8 byte-order mark. For example, Archivo({"a", "b"}) gives the
    // mark, then "a\nb\n\r\n", so every file built here ends with one mixed line end.
    QByteArray b("\xEF\xBB\xBF");
    for (const char* l : lineas)
        b += QByteArray(l) + '\n';
    return b + "\r\n";
}

class Proyecto : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        // QTemporaryDir makes its folder for the owner only; 0755 lets a process without the
        // owner's rights reach the folders made inside it.
        ASSERT_TRUE(tmp.isValid());
        ::chmod(QFile::encodeName(tmp.path()).constData(), 0755);
    }

    QString Ruta(const QString& nombre) const { return QDir(tmp.path()).filePath(nombre); }
    // Failures are reported with EXPECT so the test still gets a path back and goes on. The file
    // is closed when f leaves scope, before the path is used.
    QString Escribe(const QString& nombre, const QByteArray& bytes) {
        const QString ruta = Ruta(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return ruta;
    }
    // The screen the worked example was saved on: 1920 pixels over 344 mm.
    void PantallaDelEjemplo() {
        // The screen measures are fixed before the new project is made, so the new project and
        // every millimetre-to-pixel conversion after it use 1920 pixels over 344 mm, about 5.58
        // pixels per millimetre.
        plataforma::FijaMedidasPantalla(plataforma::MedidasPantalla{344, 1920});
        ventana().NuevoProyecto();
    }
    MyLabel* Pon(TipoEtiqueta tipo) {
        // The label is built on Panel2 with the window's sheet count. It is pushed into
        // label_vector, the list that saving and selection go through; a label not in the vector
        // is not saved.
        auto* e = new MyLabel(ventana().n_pliegos, ventana().Panel2, tipo, true);
        ventana().label_vector.push_back(e);
        return e;
    }
    // Only plain messages and message boxes are picked out of what the script recorded, so file
    // dialogs shown in between do not count.
    std::vector<DialogoMostrado> Simples() { return guion().DeTipo(DialogoMostrado::Simple); }
    std::vector<DialogoMostrado> Cajas() { return guion().DeTipo(DialogoMostrado::Caja); }

    // The new, untitled, empty project, not bound to any file.
    void EsProyectoNuevo() {
        auto& v = ventana();
        EXPECT_TRUE(v.label_vector.empty());
        EXPECT_EQ(v.etiquetaSeleccionada, nullptr);
        EXPECT_EQ(v.rutaProyecto, TextoIdioma(115));
        EXPECT_EQ(v.windowTitle(), TextoIdioma(88) + QStringLiteral(" - ") + TextoIdioma(115));
        EXPECT_FALSE(v.Modificado());
        EXPECT_EQ(v.n_pliegos, 0u);
        EXPECT_TRUE(v.Edit10->text().isEmpty());
        EXPECT_TRUE(v.rutaFondo.isEmpty());
    }

    // Each test gets its own folder, and its files go with the fixture.
    QTemporaryDir tmp;
};

TEST_F(Proyecto, GuardaElEjemploByteAByte) {
    // The window is set up exactly as the reference file describes it, so one save must reproduce
    // that file byte for byte.
    PantallaDelEjemplo();
    auto& v = ventana();
    v.LabelImpresora->setText(QStringLiteral("Office printer"));
    v.dmOrientation = 1;
    v.dmPaperSize = 9;
    v.LabelPapel->setText(QStringLiteral("A4"));
    v.LabelImprimible->setText(QStringLiteral("210 × 297  mm"));
    // 4960 dots at 600 per inch is 4960 × 25.4 / 600 = 209.9733 mm. The file keeps this as
    // 209.973, which is what reading the example gives back.
    v.papermmx = 4960 * 25.4 / 600;
    v.papermmy = 7016 * 25.4 / 600;
    v.n_pliegos = 500;
    v.Image1->setGeometry(0, 0, 1172, 1658);

    MyLabel* e = Pon(etTextoVariable);
    e->vData = {QStringLiteral("Madrid"), QStringLiteral("Lima")};
    e->TextoPrevio = QStringLiteral("City: ");
    QFont negrita = e->CanvasFont;
    negrita.setBold(true);
    e->CambiaFuente(negrita);
    // The shown text is built from the first item, giving "City: Madrid" with the prefix.
    e->Texto = e->GeneraTextoVariable(e->vData.front());
    e->Redibuja();
    // The width is forced to 163 because the reference file stores Width=163 whatever this
    // machine's font measures.
    e->setGeometry(100, 60, 163, e->height());

    v.rutaProyecto = Ruta(QStringLiteral("ejemplo.fmc"));
    // The save runs as it would after an edit, and it must leave the project unmodified.
    v.MarcaModificado();
    v.Guardar1->trigger();
    // The path is already set, so Save asks nothing and shows nothing.
    EXPECT_TRUE(guion().mostrados.empty());
    EXPECT_EQ(Lee(v.rutaProyecto), Ejemplo());
    EXPECT_FALSE(v.Modificado());
}

TEST_F(Proyecto, AbreElEjemplo) {
    PantallaDelEjemplo();
    auto& v = ventana();
    const QString ruta = Escribe(QStringLiteral("ejemplo.fmc"), Ejemplo());
    // Opening reads the file into the window: labels, paper, picture and printer.
    v.AbreProyecto(ruta);
    EXPECT_TRUE(guion().mostrados.empty());

    ASSERT_EQ(v.label_vector.size(), 1u);
    MyLabel* e = v.label_vector[0];
    EXPECT_EQ(e->Tipo, etTextoVariable);
    EXPECT_EQ(e->pos(), QPoint(100, 60));
    EXPECT_EQ(e->vData, (std::vector<QString>{QStringLiteral("Madrid"), QStringLiteral("Lima")}));
    EXPECT_EQ(e->TextoPrevio, QStringLiteral("City: "));
    EXPECT_EQ(e->Texto, QStringLiteral("City: Madrid"));
    EXPECT_EQ(e->CanvasFont.family(), QStringLiteral("Arial"));
    EXPECT_EQ(e->CanvasFont.pointSize(), 20);
    EXPECT_TRUE(e->CanvasFont.bold());
    EXPECT_FALSE(e->CanvasFont.italic());
    EXPECT_EQ(e->CanvasFontColor, QColor(Qt::black));
    EXPECT_EQ(e->CompletarCon, QChar(u'0'));
    EXPECT_EQ(e->n_pliegos, 500u);
    EXPECT_FALSE(e->isHidden());
    // The first label is selected and framed after opening.
    EXPECT_EQ(v.etiquetaSeleccionada, e);
    EXPECT_EQ(e->MarcoVisible, 1);

    EXPECT_EQ(v.rutaProyecto, ruta);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Folimatic Vorlantix® - ejemplo"));
    EXPECT_FALSE(v.Modificado());
    EXPECT_EQ(v.n_pliegos, 500u);
    EXPECT_EQ(v.Edit10->text(), QStringLiteral("500"));
    EXPECT_EQ(v.LabelPapel->text(), QStringLiteral("A4"));
    EXPECT_EQ(v.LabelPapel->toolTip(), QStringLiteral("A4"));
    EXPECT_EQ(v.PaperSize, QStringLiteral("A4"));
    EXPECT_EQ(v.LabelImprimible->text(), QStringLiteral("210 × 297  mm"));
    EXPECT_DOUBLE_EQ(v.papermmx, 209.973);
    EXPECT_DOUBLE_EQ(v.papermmy, 297.011);
    // The sheet's size comes from the paper millimetres through the screen conversion fixed above.
    EXPECT_EQ(v.Panel2->size(), QSize(v.MmAPxX(209.973), v.MmAPxY(297.011)));
    EXPECT_EQ(v.Image1->geometry(), QRect(0, 0, 1172, 1658));
    EXPECT_TRUE(v.IncluirImagen->isChecked());
    EXPECT_EQ(v.ajuste_predeterminado, 1);
    // "Office printer" is not installed here.
    EXPECT_TRUE(ImpresoraNoEncontrada(v.LabelImpresora));
    EXPECT_EQ(v.LabelImpresora->text(), TextoIdioma(112));
    EXPECT_TRUE(v.PrinterName.isEmpty());
    // With no printer found, the printable-area shape covers the whole sheet instead of a
    // printer's margins.
    EXPECT_EQ(v.Shape1->geometry(), QRect(QPoint(0, 0), v.Panel2->size()));
}

TEST_F(Proyecto, IdaYVueltaPorLaVentanaDaLosMismosBytes) {
    // Every label kind is filled with edge values to check that a save and a read lose nothing.
    // These include negative and large margins, a Hasta beyond 32 bits, Desde at the 64-bit
    // maximum counting down, non-Latin text, spaces at the ends, an empty item and an item shaped
    // like a key.
    auto& v = ventana();
    // A picture for the image label.
    const QString png = Ruta(QStringLiteral("logo é.png"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(png));

    v.n_pliegos = 123456;
    v.borde_left = -250;
    v.borde_top = 100;
    v.borde_right = 7;
    v.borde_bottom = 99999;
    v.ajuste_predeterminado = 3;
    v.IncluirImagen->setChecked(false);
    v.Image1->setGeometry(10, 20, 300, 400);

    MyLabel* numero = Pon(etNumero);
    numero->Desde = -5;
    numero->Hasta = 9000000000;
    numero->Incremento = -3;
    numero->Digitos = 6;
    numero->CompletarCon = QChar(u' ');
    numero->TextoPrevio = QStringLiteral("  N° ");
    // Both the prefix and the suffix keep spaces at their ends. The read-back comparison shows
    // whether the writer or the reader trims them.
    numero->TextoSig = QString::fromUtf16(u" 号 ");
    numero->Inclinacion = 450;
    numero->Alignment = 1;
    QFont fuente(QStringLiteral("DejaVu Serif"));
    fuente.setPointSize(14);
    fuente.setItalic(true);
    fuente.setUnderline(true);
    numero->CambiaFuente(fuente);
    numero->CanvasFontColor = QColor(200, 10, 30);
    numero->Texto = numero->GeneraTexto(numero->Desde);
    numero->Redibuja();
    numero->move(33, 47);

    MyLabel* code39 = Pon(etCode39);
    code39->Desde = 5000000000;
    code39->Digitos = 10;
    code39->TextoPrevio = QStringLiteral("SN");
    code39->Inclinacion = 900;
    code39->setGeometry(200, 300, 311, 77);
    code39->Texto = code39->GeneraTexto(code39->Desde);
    code39->GeneraCodigoBarras(code39->Texto, code39->Tipo);

    MyLabel* code128 = Pon(etCode128);
    code128->Desde = std::numeric_limits<std::int64_t>::max();
    code128->Incremento = -1;
    code128->CompletarCon = QChar(u' ');
    code128->TextoSig = QStringLiteral("=A ");
    code128->setGeometry(5, 600, 250, 60);
    code128->Texto = code128->GeneraTexto(code128->Desde);
    code128->GeneraCodigoBarras(code128->Texto, code128->Tipo);

    MyLabel* texto = Pon(etTextoVariable);
    // " a=b " and "Type=2" look like key lines, and the empty item sits between others. All four
    // must come back as items, in order, with their spaces.
    texto->vData = {QStringLiteral(" a=b "), QString::fromUtf16(u"Ελλάδα 日本"), QString(),
                    QStringLiteral("Type=2")};
    texto->Numeracion = 2;
    texto->Alignment = 2;
    QFont negrita = texto->CanvasFont;
    negrita.setBold(true);
    negrita.setStrikeOut(true);
    texto->CambiaFuente(negrita);
    texto->Texto = texto->GeneraTextoVariable(texto->vData.front());
    texto->Redibuja();
    texto->move(400, 123);

    MyLabel* imagen = Pon(etImagenVariable);
    imagen->vData = {png, QStringLiteral("/otra/que/no/existe.png")};
    imagen->imagenEnBlanco = false;
    imagen->setGeometry(500, 500, 150, 100);
    v.CargaImagenesVariables({imagen});
    ASSERT_TRUE(imagen->ItemsConError.empty());

    // This label is never loaded here, and it lies partly left of the sheet at x = −20.
    MyLabel* enBlanco = Pon(etImagenVariable);
    enBlanco->vData = {png};
    enBlanco->setGeometry(-20, 700, 90, 91);

    MyLabel* qr = Pon(etQRVariable);
    // The item holds a backslash and an n as two characters. The code drawn from it holds a line
    // break, as the decode after reading shows.
    qr->vData = {QStringLiteral("SN-001\\nlinea 2"), QStringLiteral("SN-002")};
    qr->imagenEnBlanco = false;
    qr->setGeometry(600, 40, 120, 120);
    v.CargaQRVariables({qr});

    // What each label is, to compare after reading.
    struct Foto {
        int tipo;
        QRect geometria;
        QString texto, previo, sig, familia;
        std::vector<QString> items;
        std::int64_t desde, hasta;
        int incremento, digitos, inclinacion, alineacion, numeracion, puntos;
        QChar relleno;
        bool negrita, cursiva, subrayado, tachado, enBlanco;
        QColor color;
        bool operator==(const Foto&) const = default;
    };
    auto fotos = [&] {
        std::vector<Foto> r;
        for (MyLabel* e : v.label_vector) {
            const QFont& f = e->CanvasFont;
            r.push_back({e->Tipo,           e->geometry(),     e->Texto,      e->TextoPrevio,
                         e->TextoSig,       f.family(),        e->vData,      e->Desde,
                         e->Hasta,          e->Incremento,     e->Digitos,    e->Inclinacion,
                         e->Alignment,      e->Numeracion,     f.pointSize(), e->CompletarCon,
                         f.bold(),          f.italic(),        f.underline(), f.strikeOut(),
                         e->imagenEnBlanco, e->CanvasFontColor});
        }
        return r;
    };
    const std::vector<Foto> antes = fotos();

    const QString primera = Ruta(QStringLiteral("primera.fmc"));
    v.rutaProyecto = primera;
    // With a path already set, GuardaProyecto writes without asking for a name.
    v.GuardaProyecto();
    const QByteArray bytes = Lee(primera);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));

    v.AbreProyecto(primera);
    EXPECT_TRUE(guion().mostrados.empty());
    ASSERT_EQ(v.label_vector.size(), antes.size());
    const std::vector<Foto> despues = fotos();
    // Snapshots are compared one label at a time so a mismatch names its label.
    for (std::size_t i = 0; i < antes.size(); ++i)
        EXPECT_TRUE(despues[i] == antes[i]) << "etiqueta " << i;
    EXPECT_EQ(v.n_pliegos, 123456u);
    EXPECT_EQ(v.borde_left, -250);
    EXPECT_EQ(v.borde_bottom, 99999);
    EXPECT_EQ(v.ajuste_predeterminado, 3);
    EXPECT_FALSE(v.IncluirImagen->isChecked());
    EXPECT_EQ(v.Image1->geometry(), QRect(10, 20, 300, 400));
    // The picture labels show their first item again.
    MyLabel* imagenLeida = v.label_vector[4];
    EXPECT_TRUE(imagenLeida->ItemsConError.empty());
    ASSERT_TRUE(imagenLeida->pBitmap);
    EXPECT_EQ(imagenLeida->pBitmap->size(), QSize(40, 20));
    MyLabel* qrLeido = v.label_vector[6];
    EXPECT_EQ(qrLeido->ItemActual, QStringLiteral("SN-001\\nlinea 2"));
    ASSERT_TRUE(qrLeido->pBitmap);
    EXPECT_EQ(LeeCodigo(*qrLeido->pBitmap), QByteArray("SN-001\nlinea 2"));
    // The default printer "PDF" of the test machine was found again.
    EXPECT_FALSE(ImpresoraNoEncontrada(v.LabelImpresora));
    EXPECT_EQ(v.PrinterName, v.LabelImpresora->text());

    // A second save of what was read must equal the first file, so a read followed by a write is
    // lossless.
    const QString segunda = Ruta(QStringLiteral("segunda.fmc"));
    v.rutaProyecto = segunda;
    v.GuardaProyecto();
    EXPECT_EQ(Lee(segunda), bytes);
}

TEST_F(Proyecto, UnGuardadoFallidoDejaElArchivoViejoYElProyectoModificado) {
    auto& v = ventana();
    const QString carpeta = Ruta(QStringLiteral("trabajos"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // The project lives in a folder of its own, whose permissions are changed below without
    // touching the rest of tmp.
    v.rutaProyecto = QDir(carpeta).filePath(QStringLiteral("plan.fmc"));
    Pon(etNumero)->move(10, 10);
    v.GuardaProyecto();
    const QByteArray viejo = Lee(v.rutaProyecto);
    ASSERT_TRUE(viejo.contains("[Etiqueta_0]"));

    // A second label, then a save into a read-only folder where the file
    // itself may be written (as shared folders often are): it is written in
    // place.
    Pon(etCode128);
    v.MarcaModificado();
    // The file may be written but the folder may not. Without privileges no new file can be made
    // beside it, yet the save still succeeds by writing into the existing file.
    ASSERT_EQ(::chmod(QFile::encodeName(v.rutaProyecto).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0555), 0);
    {
        SinPrivilegios usuario;
        v.Guardar1->trigger();
    }
    EXPECT_TRUE(Cajas().empty());
    EXPECT_FALSE(v.Modificado());
    const QByteArray segundo = Lee(v.rutaProyecto);
    EXPECT_TRUE(segundo.contains("[Etiqueta_1]"));
    // Only plan.fmc remains in the folder, so no temporary or backup file is left behind.
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A third label; now the file may not be written either.
    Pon(etNumero);
    v.MarcaModificado();
    // The file is now read-only too, so the save has nowhere to write.
    ASSERT_EQ(::chmod(QFile::encodeName(v.rutaProyecto).constData(), 0444), 0);
    {
        SinPrivilegios usuario;
        v.Guardar1->trigger();
    }
    ::chmod(QFile::encodeName(carpeta).constData(), 0755);
    auto cajas = Cajas();
    ASSERT_EQ(cajas.size(), 1u);
    // The box starts with text 97 and the path. Whatever follows, the old file is unchanged and
    // the project is still marked modified.
    EXPECT_TRUE(cajas[0].texto.startsWith(TextoIdioma(97) + v.rutaProyecto))
        << cajas[0].texto.toStdString();
    EXPECT_EQ(cajas[0].icono, plataforma::Icono::Error);
    EXPECT_EQ(Lee(v.rutaProyecto), segundo);
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The folder goes away (moved elsewhere) before the next save.
    guion().mostrados.clear();
    // The folder is moved away before the save, so the save's target folder no longer exists. The
    // save must fail without creating a new folder, and the moved copy must keep the second save's
    // bytes.
    const QString movida = carpeta + QStringLiteral("-movida");
    ASSERT_TRUE(QDir().rename(carpeta, movida));
    v.Guardar1->trigger();
    cajas = Cajas();
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_TRUE(cajas[0].texto.startsWith(TextoIdioma(97)));
    EXPECT_EQ(Lee(QDir(movida).filePath(QStringLiteral("plan.fmc"))), segundo);
    EXPECT_TRUE(v.Modificado());
}

// The parameter is the number of labels in the first, successful save, so the disk fills with
// files of different sizes.
class DiscoLlenoVentana : public Proyecto, public ::testing::WithParamInterface<int> {};

TEST_P(DiscoLlenoVentana, GuardarMuestraLaRazonYElProyectoSigueModificado) {
    DiscoLleno disco(1024);
    if (!disco.Montado())
        GTEST_SKIP() << disco.Motivo().toStdString();
    auto& v = ventana();
    const QString ruta = QDir(disco.Carpeta()).filePath(QStringLiteral("plan.fmc"));
    const int n = GetParam();
    for (int i = 0; i < n; ++i)
        Pon(etNumero)->move(10 + i % 20 * 30, 10 + i / 20 * 30);
    v.rutaProyecto = ruta;
    v.MarcaModificado();
    v.Guardar1->trigger();
    ASSERT_TRUE(Cajas().empty());
    const QByteArray viejo = Lee(ruta);
    // Sections are numbered from 0, so n labels end with [Etiqueta_n−1].
    ASSERT_TRUE(viejo.contains("[Etiqueta_" + QByteArray::number(n - 1) + "]"));

    // One more label, and the disk is full.
    Pon(etCode128);
    v.MarcaModificado();
    ASSERT_TRUE(disco.Llena());
    v.Guardar1->trigger();
    auto cajas = Cajas();
    ASSERT_EQ(cajas.size(), 1u);
    // The message is text 97, the path, and the system's reason for ENOSPC in parentheses on a
    // line of its own.
    EXPECT_EQ(cajas[0].texto, TextoIdioma(97) + ruta + QStringLiteral("\n(") +
                                  QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                                  QStringLiteral(")"));
    EXPECT_EQ(cajas[0].icono, plataforma::Icono::Error);
    // A full disk leaves the previous file whole rather than cut short.
    EXPECT_EQ(Lee(ruta), viejo);
    EXPECT_TRUE(v.Modificado());

    // Closing the window still asks, and Cancel keeps it open.
    guion().mostrados.clear();
    // The close asks about unsaved changes, and Cancel refuses the close.
    guion().respuestasCaja = {idCancel};
    EXPECT_FALSE(v.close());
    EXPECT_EQ(Cajas().size(), 1u);

    // With room again, Save writes the whole project.
    disco.Vacia();
    v.Guardar1->trigger();
    EXPECT_FALSE(v.Modificado());
    EXPECT_TRUE(Lee(ruta).contains("[Etiqueta_" + QByteArray::number(n) + "]"));
}

INSTANTIATE_TEST_SUITE_P(Etiquetas, DiscoLlenoVentana, ::testing::Values(1, 5, 400));

TEST_F(Proyecto, ElTituloTomaElNombreDelArchivoAlGuardarlo) {
    auto& v = ventana();
    // The title is text 88, a dash, then the file's name.
    const QString titulo = TextoIdioma(88) + QStringLiteral(" - ");
    Pon(etNumero);
    v.MarcaModificado();
    // The first Save of an untitled project asks for a name.
    const QString pedido = Ruta(QStringLiteral("Pedido 7.fmc"));
    guion().archivosGuardar = {pedido};
    v.Guardar1->trigger();
    EXPECT_EQ(v.rutaProyecto, pedido);
    // Only the last suffix is dropped: "Pedido 7.fmc" gives "Pedido 7", and "copia.v2.fmc" gives
    // "copia.v2" below.
    EXPECT_EQ(v.windowTitle(), titulo + QStringLiteral("Pedido 7"));
    EXPECT_FALSE(v.Modificado());

    // Save As under another name.
    const QString copia = Ruta(QStringLiteral("copia.v2.fmc"));
    guion().archivosGuardar = {copia};
    v.Guardarcomo1->trigger();
    EXPECT_EQ(v.windowTitle(), titulo + QStringLiteral("copia.v2"));
    EXPECT_EQ(Lee(copia), Lee(pedido));

    // A Save As that fails keeps the name and title the project had.
    v.MarcaModificado();
    // The folder of this path does not exist, so the write fails and an error box is shown.
    guion().archivosGuardar = {QStringLiteral("/folimatic-no-existe/otro.fmc")};
    v.Guardarcomo1->trigger();
    ASSERT_EQ(Cajas().size(), 1u);
    // A failed Save As keeps the previous path, so a later Save still goes to copia.v2.fmc.
    EXPECT_EQ(v.rutaProyecto, copia);
    EXPECT_EQ(v.windowTitle(), titulo + QStringLiteral("copia.v2"));
    EXPECT_TRUE(v.Modificado());
}

// The reader's error for a file that is no project, in the interface language.
QString NoEsProyecto() {
    return TextoIdioma(197);
}

TEST_F(Proyecto, UnaLecturaFallidaDejaUnProyectoNuevoSinNombre) {
    // Each file fails at a different stage. The error text shown after text 98 tells which one
    // failed.
    const struct {
        QByteArray archivo;
        QString error;
    } casos[] = {
        {Archivo({"major_minor_version=1002", "n_pliegos=5", "PaperSize=Carta", "[Etiqueta_0]",
                  "Type=0", "Texto=A", "[Etiqueta_1]", "Type=2", "X_mm=5"}),
         QStringLiteral("No vDataSize")},
        {Archivo({"[Etiqueta_0]", "Type=1", "vDataSize=2147483647", "vDataItem=a"}),
         QStringLiteral("Error reading variable data")},
        {QByteArray("n_pliegos=9\n[Etiqueta_0]\nType=4"),
         QStringLiteral("List index out of bounds (3)")},
        {Archivo({"[Imagen]", "ImprimirImagen=no"}),
         QStringLiteral("'no' is not a valid integer value")},
        // A failure while the labels are rendered: a negative Roman numeral.
        {Archivo({"major_minor_version=1002", "n_pliegos=3", "[Etiqueta_0]", "Type=0", "Texto=A",
                  "Desde=-1", "Numeracion=3"}),
         TextoIdioma(106)},
        // Files that are no project at all: a picture, a text, an empty file.
        {muestras::Trama("png"), NoEsProyecto()},
        {QByteArray("Lista de la compra\npan = 2\n"), NoEsProyecto()},
        {QByteArray(), NoEsProyecto()},
        // Texts that share keys with a project: a settings file, a desktop entry.
        {QByteArray("[General]\r\nWidth=800\r\nHeight=600\r\nPath=/home/ana/fotos\r\n"),
         NoEsProyecto()},
        {QByteArray("[Desktop Entry]\nType=Application\nName=Visor\nExec=visor %f\n"
                    "Path=/opt/visor\nTexto=hola\n"),
         NoEsProyecto()},
    };
    auto& v = ventana();
    // Every case starts from the state the previous one left, so each must end in a new project.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.error.toStdString());
        guion().mostrados.clear();
        const QString ruta = Escribe(QStringLiteral("roto.fmc"), c.archivo);
        v.AbreProyecto(ruta);
        const auto simples = Simples();
        ASSERT_EQ(simples.size(), 1u);
        // Exactly one plain message is shown, with text 98 before the reader's own error.
        EXPECT_EQ(simples[0].texto, TextoIdioma(98) + c.error);
        EsProyectoNuevo();
        EXPECT_NE(v.LabelPapel->text(), QStringLiteral("Carta"));

        // Saving now asks for a name: the half-read file is never overwritten.
        guion().archivosGuardar = {QString()};
        v.GuardaProyecto();
        EXPECT_EQ(guion().DeTipo(DialogoMostrado::Guardar).size(), 1u);
        EXPECT_EQ(Lee(ruta), c.archivo);
    }
}

// Notes or a README that name a section or the version key in a sentence are
// refused in the interface language, and nothing of them is taken: not their
// name, not a "Path=" picture. Changing the sheet count and saving then asks
// for a name, so the text stays as it was.
TEST_F(Proyecto, UnTextoQueNombraUnaSeccionSeRechazaYNoSeSobrescribe) {
    auto& v = ventana();
    // A real PNG is written, so the README's Path= line names a picture that could be read. That
    // makes the empty background below meaningful.
    const QString fondo = Escribe(QStringLiteral("fondo.png"), muestras::Trama("png"));
    const struct {
        QString nombre;
        QByteArray texto;
    } textos[] = {
        {QStringLiteral("notas.txt"), QByteArray("Notas de impresion\nRevisar el texto de "
                                                 "[Etiqueta_3] antes de imprimir.\nLlamar al "
                                                 "cliente.\n")},
        {QStringLiteral("README.md"),
         QByteArray("# Folimatic\r\n\r\nEach label has its own `[Etiqueta_1]` section, and "
                    "every file starts with major_minor_version=1002.\r\n- The sheet's "
                    "picture: Path=") +
             QFile::encodeName(fondo) + QByteArray("\r\n- [Impresora] comes first.\r\n")},
    };
    QStringList mensajes;
    // The same two texts are opened in each of the three interface languages, in order. The
    // messages list then holds notes and README for language 0, then for 1, then for 2.
    for (const std::int32_t idioma : {0, 1, 2}) {
        EligeIdioma(idioma);
        for (const auto& t : textos) {
            SCOPED_TRACE(t.nombre.toStdString() + " " + std::to_string(idioma));
            const QString ruta = Escribe(t.nombre, t.texto);
            guion().mostrados.clear();
            v.AbreProyecto(ruta);
            const auto simples = Simples();
            ASSERT_EQ(simples.size(), 1u);
            EXPECT_EQ(simples[0].texto, TextoIdioma(98) + TextoIdioma(197));
            EXPECT_FALSE(TextoIdioma(197).isEmpty());
            mensajes << simples[0].texto;
            EsProyectoNuevo();
            EXPECT_NE(v.windowTitle(),
                      TextoIdioma(88) + QStringLiteral(" - ") + QFileInfo(ruta).completeBaseName());
            // No picture was loaded from the README's Path= line.
            EXPECT_EQ(v.fondoCargado, 0);
            EXPECT_TRUE(v.Image1->pixmap().isNull());

            // A new sheet count, then Save: a name is asked for (refused here).
            v.Edit10->setFocus();
            v.Edit10->selectAll();
            QTest::keyClicks(v.Edit10, QStringLiteral("7"));
            ASSERT_EQ(v.n_pliegos, 7u);
            ASSERT_TRUE(v.Modificado());
            guion().archivosGuardar = {QString()};
            v.Guardar1->trigger();
            EXPECT_EQ(guion().DeTipo(DialogoMostrado::Guardar).size(), 1u);
            EXPECT_EQ(Lee(ruta), t.texto);
            // Guardar1 is turned off before the next open, as before CierraProyecto further down,
            // so no question about the typed count stands between the cases.
            v.Guardar1->setEnabled(false);
        }
    }
    // One message per language, each in its own.
    ASSERT_EQ(mensajes.size(), 6);
    // The first two messages come from the same language and must match. The third and fifth come
    // from the other languages and must differ from the first and from each other.
    EXPECT_EQ(mensajes[0], mensajes[1]);
    EXPECT_NE(mensajes[0], mensajes[2]);
    EXPECT_NE(mensajes[2], mensajes[4]);
    EXPECT_NE(mensajes[0], mensajes[4]);
}

// A page or a note whose first line that is not blank is no project's line is
// refused, whatever project it shows below: an indented or fenced example, a
// tab-indented section, an indented version line, a reference-style link
// named like a section, form-feed or vertical-tab padding. The window that
// refused it is the new untitled project: a sheet count typed and Ctrl+S ask
// for a name (refused here), and the file stays byte for byte what it was.
TEST_F(Proyecto, UnaPaginaQueMuestraUnProyectoNoSeAbreNiSeSobrescribe) {
    auto& v = ventana();
    const struct {
        const char* nombre;
        QByteArray texto;
    } paginas[] = {
        {"code.md", QByteArray("# How a project looks\n\n    [Impresora]\n    PrinterName=PDF\n\n"
                               "More text.\n")},
        {"etiqueta.md", QByteArray("Labels:\n\n\t[Etiqueta_3]\n\tType=0\n\tTexto=A\n")},
        {"version.md", QByteArray("  major_minor_version=2_5\n[Impresora]\nn_pliegos=9\n")},
        {"cerca.md", QByteArray("```\n[Impresora]\nPrinterName=PDF\nn_pliegos=9\n```\n")},
        {"fondo.md",
         QByteArray("Cómo poner un fondo\r\n\r\nVéase la figura:\r\n\r\n[Imagen]\r\n\r\n"
                    "[Imagen]: fondo.png\r\n")},
        {"salto.fmc", QByteArray("\f[Impresora]\f\nPrinterName=PDF\nn_pliegos=9\n")},
        {"tabulador.fmc", QByteArray("\xEF\xBB\xBF\v\n[Etiqueta_0]\n\v\nType=0\nTexto=A\n")},
    };
    // QTest key events reach the window's shortcuts only while it is the active window, so Ctrl+S
    // needs this.
    QApplication::setActiveWindow(&v);
    for (const std::int32_t idioma : {0, 1, 2}) {
        EligeIdioma(idioma);
        for (const auto& p : paginas) {
            SCOPED_TRACE(std::string(p.nombre) + " " + std::to_string(idioma));
            const QString ruta = Escribe(QString::fromLatin1(p.nombre), p.texto);
            guion().mostrados.clear();
            v.AbreProyecto(ruta);
            const auto simples = Simples();
            ASSERT_EQ(simples.size(), 1u);
            EXPECT_EQ(simples[0].texto, TextoIdioma(98) + TextoIdioma(197));
            EsProyectoNuevo();
            EXPECT_EQ(Lee(ruta), p.texto);

            v.Edit10->setFocus();
            v.Edit10->selectAll();
            QTest::keyClicks(v.Edit10, QStringLiteral("5"));
            ASSERT_EQ(v.n_pliegos, 5u);
            guion().archivosGuardar = {QString()};
            // Ctrl+S is pressed in the count box, so the shortcut must reach Save from there.
            QTest::keyClick(v.Edit10, Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(guion().DeTipo(DialogoMostrado::Guardar).size(), 1u);
            EXPECT_EQ(Lee(ruta), p.texto);
            v.Guardar1->setEnabled(false);
        }
    }
}

// What the writer and the Windows version write, and what an editor leaves of
// it, opens with no message: the fixtures with and without the byte-order
// mark, with CR LF line ends, with blank lines first and around the header's
// sections; and Ctrl+S then saves it back in the writer's form.
TEST_F(Proyecto, LasFormasDeUnProyectoGuardadoSeAbren) {
    auto& v = ventana();
    const QDir datos(QStringLiteral(FOLIMATIC_TEST_DATA "/proyecto"));
    // Every .fmc fixture in the data folder is tried. An empty folder stops the test rather than
    // passing it unchecked.
    const QStringList fixtures = datos.entryList({QStringLiteral("*.fmc")}, QDir::Files);
    ASSERT_FALSE(fixtures.isEmpty());
    QApplication::setActiveWindow(&v);
    for (const QString& nombre : fixtures) {
        const QByteArray bytes = Lee(datos.filePath(nombre));
        // The byte-order mark is split off so each form can add or drop it.
        const QByteArray sinMarca = bytes.mid(3);
        const QByteArray marca = bytes.left(3);
        ASSERT_EQ(marca, QByteArray("\xEF\xBB\xBF"));
        // The forms are: as stored; without the mark and in Latin-1; with CR LF line ends; with
        // blank and whitespace lines first; with blank lines around the header's sections and
        // spaces after [Imagen].
        const QByteArray formas[] = {
            bytes,
            QString::fromUtf8(sinMarca).toLatin1(),
            marca + QByteArray(sinMarca).replace("\n", "\r\n"),
            marca + "\r\n \t\r\n\n" + sinMarca,
            marca + QByteArray(sinMarca)
                        .replace("[Impresora]\n", "\n[Impresora]\n\n")
                        .replace("[Imagen]\n", "\n\n[Imagen]  \n\n"),
        };
        // The form that the writer gives it, from the window.
        v.AbreProyecto(datos.filePath(nombre));
        const std::size_t etiquetas = v.label_vector.size();
        ASSERT_GT(etiquetas, 0u);
        v.rutaProyecto = Ruta(QStringLiteral("referencia.fmc"));
        v.MarcaModificado();
        v.GuardaProyecto();
        const QByteArray escrito = Lee(v.rutaProyecto);
        int n = 0;
        for (const QByteArray& forma : formas) {
            // The trace shows n before the increment in the file name, so form 0 in the trace is
            // forma1.fmc.
            SCOPED_TRACE(nombre.toStdString() + " " + std::to_string(n));
            const QString ruta = Escribe(QStringLiteral("forma%1.fmc").arg(++n), forma);
            guion().mostrados.clear();
            v.AbreProyecto(ruta);
            EXPECT_TRUE(guion().mostrados.empty());
            EXPECT_EQ(v.rutaProyecto, ruta);
            EXPECT_EQ(v.windowTitle(),
                      TextoIdioma(88) + QStringLiteral(" - ") + QFileInfo(ruta).completeBaseName());
            EXPECT_EQ(v.label_vector.size(), etiquetas);
            v.MarcaModificado();
            QTest::keyClick(v.Edit10, Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(v.Modificado());
            // Saving from the window rewrites each form in the writer's own form, so every variant
            // ends as the reference bytes.
            EXPECT_EQ(Lee(ruta), escrito);
        }
    }
}

// A project is never refused because one label cannot be drawn: a first
// item of hundreds of characters is drawn, one longer than a label draws is
// kept undrawn with the error shown, and both save again unchanged.
TEST_F(Proyecto, UnPrimerItemLargoNoImpideAbrirElProyecto) {
    auto& v = ventana();
    // "L " plus 560 W is 562 characters, which is drawn. The second text is one character over
    // kCaracteresMaximosTexto, which is not drawn.
    const QString largo = QStringLiteral("L ") + QString(560, QLatin1Char('W'));
    const QString enorme(kCaracteresMaximosTexto + 1, QLatin1Char('x'));
    for (const QString& primero : {largo, enorme}) {
        SCOPED_TRACE(primero.size());
        const bool dibujable = primero.size() <= kCaracteresMaximosTexto;
        // With Guardar1 off, CierraProyecto goes ahead without asking, so each pass starts from an
        // empty project.
        v.Guardar1->setEnabled(false);
        ASSERT_TRUE(v.CierraProyecto());
        MyLabel* e = Pon(etTextoVariable);
        e->vData = {primero, QStringLiteral("b")};
        // Only the drawable first item is drawn before saving. The other is saved as data alone.
        if (dibujable) { // drawn as the list editor leaves it
            e->Texto = e->GeneraTextoVariable(primero);
            e->Redibuja();
        }
        Pon(etNumero)->move(50, 300);
        v.rutaProyecto = Ruta(QStringLiteral("largo.fmc"));
        v.MarcaModificado();
        v.Guardar1->trigger();
        const QByteArray guardado = Lee(v.rutaProyecto);
        ASSERT_FALSE(guardado.isEmpty());

        guion().mostrados.clear();
        v.Guardar1->setEnabled(false);
        v.AbreProyecto(v.rutaProyecto);
        ASSERT_EQ(v.label_vector.size(), 2u);
        MyLabel* leida = v.label_vector[0];
        EXPECT_EQ(leida->vData, (std::vector<QString>{primero, QStringLiteral("b")}));
        // The number label after it still reads and draws, so one bad label does not stop the
        // rest.
        EXPECT_EQ(v.label_vector[1]->Texto, QStringLiteral("0000"));
        const auto simples = Simples();
        if (dibujable) {
            EXPECT_TRUE(simples.empty());
            EXPECT_EQ(leida->Texto, primero);
            // 560 W characters make a label more than 10000 pixels wide.
            EXPECT_GT(leida->width(), 10000);
        } else {
            ASSERT_EQ(simples.size(), 1u);
            // The undrawable item gives one message, but the label and its items stay in the
            // project.
            EXPECT_EQ(simples[0].texto, QStringLiteral("Out of system resources"));
        }
        // The error does not mark the project modified, and saving it again gives the same bytes.
        EXPECT_FALSE(v.Modificado());
        v.MarcaModificado();
        v.Guardar1->trigger();
        EXPECT_EQ(Lee(v.rutaProyecto), guardado);
    }
}

TEST_F(Proyecto, UnArchivoQueNoSePuedeAbrir) {
    auto& v = ventana();
    // A label on an unmodified project is dropped without a question when the open fails.
    Pon(etNumero);
    const QString ruta = Ruta(QStringLiteral("no-existe.fmc"));
    v.AbreProyecto(ruta);
    const auto cajas = Cajas();
    ASSERT_EQ(cajas.size(), 1u);
    // The box is text 96, the path, then the system's reason in parentheses on a new line.
    EXPECT_TRUE(cajas[0].texto.startsWith(TextoIdioma(96) + ruta + QStringLiteral("\n(")))
        << cajas[0].texto.toStdString();
    EXPECT_TRUE(cajas[0].texto.endsWith(QStringLiteral(")")));
    EXPECT_EQ(cajas[0].titulo, TextoIdioma(88));
    EXPECT_EQ(cajas[0].icono, plataforma::Icono::Error);
    EsProyectoNuevo();
}

TEST_F(Proyecto, AbrirConCancelarLaPreguntaNoLeeNada) {
    auto& v = ventana();
    Pon(etNumero);
    v.MarcaModificado();
    // The question about unsaved changes is answered Cancel, so nothing is read and the project
    // keeps its label, its changes and its untitled name.
    guion().respuestasCaja = {idCancel};
    v.AbreProyecto(Escribe(QStringLiteral("ejemplo.fmc"), Ejemplo()));
    EXPECT_EQ(v.label_vector.size(), 1u);
    EXPECT_TRUE(v.Modificado());
    EXPECT_EQ(v.rutaProyecto, TextoIdioma(115));
}

TEST_F(Proyecto, SinRutaSePideElArchivo) {
    auto& v = ventana();
    Pon(etNumero);
    v.MarcaModificado();
    // An empty path shows the open dialog, and an empty answer cancels it.
    guion().archivosAbrir = {QString()}; // cancelled: nothing is asked or closed
    v.AbreProyecto(QString());
    EXPECT_TRUE(Cajas().empty());
    EXPECT_EQ(v.label_vector.size(), 1u);
    EXPECT_TRUE(v.Modificado());

    const QString ejemplo = Escribe(QStringLiteral("ejemplo.fmc"), Ejemplo());
    guion().archivosAbrir = {ejemplo};
    // The save question is answered No, so the changes are dropped and the chosen file is read.
    guion().respuestasCaja = {idNo};
    v.AbreProyecto(QString());
    // opcionesArchivo holds both open dialogs, the cancelled one first, so index 1 is the one that
    // chose the file.
    ASSERT_EQ(guion().opcionesArchivo.size(), 2u);
    EXPECT_EQ(guion().opcionesArchivo[1].titulo, QStringLiteral("Abrir archivo de Folimatic"));
    EXPECT_EQ(Cajas().size(), 1u); // the save question
    EXPECT_EQ(v.rutaProyecto, ejemplo);
    ASSERT_EQ(v.label_vector.size(), 1u);
    EXPECT_EQ(v.label_vector[0]->Tipo, etTextoVariable);
}

TEST_F(Proyecto, ImpresoraDelArchivo) {
    auto& v = ventana();
    const QString predeterminada = v.LabelImpresora->text();
    ASSERT_FALSE(predeterminada.isEmpty());
    const struct {
        // The empty line makes Archivo write a blank line where PrinterName= would be.
        QByteArray linea; // "" = no PrinterName= line
        bool encontrada;
        QString etiqueta, nombre;
    } casos[] = {
        {"PrinterName=Impresora que no existe", false, TextoIdioma(112), QString()},
        {"PrinterName=pdf", true, QStringLiteral("pdf"), QStringLiteral("pdf")},
        {"", true, predeterminada, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea.toStdString());
        const QString ruta = Escribe(QStringLiteral("impresora.fmc"),
                                     Archivo({"major_minor_version=1002", c.linea.constData(),
                                              "[Etiqueta_0]", "Type=0", "Texto=A"}));
        v.AbreProyecto(ruta);
        // The not-found warning appears only when the file names a printer that is not there.
        EXPECT_EQ(ImpresoraNoEncontrada(v.LabelImpresora), !c.encontrada && !c.linea.isEmpty());
        EXPECT_EQ(v.LabelImpresora->text(), c.etiqueta);
        EXPECT_EQ(v.PrinterName, c.nombre);
        ASSERT_EQ(v.label_vector.size(), 1u); // labels are read as usual
        if (c.linea == "PrinterName=pdf")
            EXPECT_EQ(v.Shape1->geometry(), v.AreaImprimible());
        else
            EXPECT_EQ(v.Shape1->geometry(), QRect(QPoint(0, 0), v.Panel2->size()));
    }
}

TEST_F(Proyecto, UnProyectoNuevoTrasUnaImpresoraNoEncontradaVuelveALaPredeterminada) {
    auto& v = ventana();
    const QString predeterminada = v.LabelImpresora->text();
    v.AbreProyecto(Escribe(QStringLiteral("otra.fmc"),
                           Archivo({"major_minor_version=1002", "PrinterName=Otra impresora"})));
    ASSERT_TRUE(ImpresoraNoEncontrada(v.LabelImpresora));
    // Nuevo1 restores the default printer both on screen and as the name for printing.
    v.Nuevo1->trigger();
    EXPECT_EQ(v.LabelImpresora->text(), predeterminada);
    EXPECT_EQ(v.PrinterName, predeterminada);
    EXPECT_FALSE(ImpresoraNoEncontrada(v.LabelImpresora));
}

TEST_F(Proyecto, UnNombreDeImpresoraLargoSeMuestraComoPista) {
    auto& v = ventana();
    // A printer queue is made with a unique name of exactly the given length. A 37-character name
    // also gets the tooltip, while a 36-character one gets none.
    for (int largo : {37, 36}) {
        ColaCups cola(ColaCups::NombreUnico(QStringLiteral("folimatic-pista-"), largo));
        ASSERT_TRUE(cola.creada());
        ASSERT_EQ(cola.nombre().size(), largo);
        const QByteArray linea = "PrinterName=" + cola.nombre().toUtf8();
        v.AbreProyecto(Escribe(QStringLiteral("pista.fmc"),
                               Archivo({"major_minor_version=1002", linea.constData()})));
        EXPECT_EQ(v.LabelImpresora->text(), cola.nombre());
        EXPECT_FALSE(ImpresoraNoEncontrada(v.LabelImpresora));
        EXPECT_EQ(v.LabelImpresora->toolTip(), largo >= 37 ? cola.nombre() : QString()) << largo;
    }
}

TEST_F(Proyecto, EtiquetasDeImagenYQR) {
    auto& v = ventana();
    // Four labels: a picture whose file is missing; the same picture left blank; a QR with two
    // items; and a QR with no items at all.
    const QString ruta =
        Escribe(QStringLiteral("imagenes.fmc"), Archivo({"major_minor_version=1002",
                                                         "[Etiqueta_0]",
                                                         "Type=2",
                                                         "vDataSize=1",
                                                         "vDataItem=/no/existe.png",
                                                         "X_mm=100",
                                                         "Y_mm=100",
                                                         "Width=120",
                                                         "Height=120",
                                                         "imagenEnBlanco=0",
                                                         "[Etiqueta_1]",
                                                         "Type=2",
                                                         "vDataSize=1",
                                                         "vDataItem=/no/existe.png",
                                                         "X_mm=500",
                                                         "Y_mm=100",
                                                         "Width=120",
                                                         "Height=120",
                                                         "imagenEnBlanco=1",
                                                         "[Etiqueta_2]",
                                                         "Type=3",
                                                         "vDataSize=2",
                                                         "vDataItem=SN-001",
                                                         "vDataItem=SN-002",
                                                         "X_mm=900",
                                                         "Y_mm=100",
                                                         "Width=150",
                                                         "Height=150",
                                                         "imagenEnBlanco=0",
                                                         "[Etiqueta_3]",
                                                         "Type=3",
                                                         "vDataSize=0",
                                                         "X_mm=900",
                                                         "Y_mm=600",
                                                         "Width=150",
                                                         "Height=150",
                                                         "imagenEnBlanco=0"}));
    v.AbreProyecto(ruta);
    EXPECT_TRUE(guion().mostrados.empty());
    ASSERT_EQ(v.label_vector.size(), 4u);

    MyLabel* rota = v.label_vector[0];
    // The missing file is recorded per item, index 0, and its reason is kept under the path.
    EXPECT_EQ(rota->ItemsConError, std::vector<std::int32_t>{0});
    EXPECT_EQ(rota->ErroresItems[QStringLiteral("/no/existe.png")],
              QStringLiteral("!FileExists(/no/existe.png)"));
    EXPECT_EQ(rota->size(), QSize(120, 120));
    // A first label that is a variable image is selected, without a frame.
    EXPECT_EQ(v.etiquetaSeleccionada, rota);
    EXPECT_EQ(rota->MarcoVisible, 0);

    MyLabel* blanca = v.label_vector[1];
    // A blank picture is not loaded, so its missing file records no error.
    EXPECT_TRUE(blanca->imagenEnBlanco);
    EXPECT_TRUE(blanca->ItemsConError.empty());

    MyLabel* qr = v.label_vector[2];
    EXPECT_FALSE(qr->imagenEnBlanco);
    EXPECT_EQ(qr->ItemActual, QStringLiteral("SN-001"));
    ASSERT_TRUE(qr->pBitmap);
    // The QR draws its first item, which decodes back to the same text.
    EXPECT_EQ(LeeCodigo(*qr->pBitmap), QByteArray("SN-001"));

    MyLabel* vacio = v.label_vector[3];
    EXPECT_TRUE(vacio->vData.empty());
    EXPECT_TRUE(vacio->ItemActual.isEmpty());

    for (MyLabel* e : v.label_vector)
        EXPECT_FALSE(e->isHidden());
    // Errors on reading do not mark the opened project modified.
    EXPECT_FALSE(v.Modificado());
}

TEST_F(Proyecto, PosicionesDeArchivosAntiguosYPliegosDeMasDe32Bits) {
    auto& v = ventana();
    // Version 102 stores positions in millimetres, and version 103 stores them in tenths. The same
    // X_mm=50 is then 50 mm or 5 mm.
    for (const char* version : {"major_minor_version=102", "major_minor_version=103"}) {
        v.AbreProyecto(Escribe(QStringLiteral("antiguo.fmc"),
                               Archivo({version, "n_pliegos=5000000000", "[Etiqueta_0]", "Type=0",
                                        "Texto=A", "X_mm=50", "Y_mm=20", "Numeracion=1"})));
        ASSERT_EQ(v.label_vector.size(), 1u) << version;
        MyLabel* e = v.label_vector[0];
        const bool decimas = QByteArray(version).endsWith("103");
        EXPECT_EQ(e->x(), decimas ? v.MmAPxX(5) : v.MmAPxX(50)) << version;
        EXPECT_EQ(e->y(), decimas ? v.MmAPxY(2) : v.MmAPxY(20)) << version;
        // Numeracion=1 in these old files is read as 3. With no start given, the number 0 shows as
        // "Nulla".
        EXPECT_EQ(e->Numeracion, 3) << version; // Roman in files up to 3.1
        EXPECT_EQ(e->Texto, QStringLiteral("Nulla"));
        // The number of sheets is shown whole.
        EXPECT_EQ(v.Edit10->text(), QStringLiteral("5000000000"));
    }
}

// A file with absurd numbers opens to a project that the program saves and
// reads back to the same file, with its labels and picture within reach of
// the sheet.
TEST_F(Proyecto, NumerosAbsurdosSeGuardanYVuelvenALeerseIgual) {
    PantallaDelEjemplo();
    auto& v = ventana();
    const QByteArray casos[] = {
        Archivo({"major_minor_version=102",
                 "[Impresora]",
                 "PrinterName=PDF",
                 "papermmx=1e12",
                 "papermmy=-1e300",
                 "[Imagen]",
                 "img_Left=2147483647",
                 "img_Top=-2147483648",
                 "img_Width=2147483647",
                 "img_Height=2147483647",
                 "[Etiqueta_0]",
                 "Type=0",
                 "Texto=A",
                 "X_mm=1e12",
                 "Y_mm=-1e12",
                 "Width=2147483647",
                 "[Etiqueta_1]",
                 "Type=4",
                 "Width=300",
                 "Height=2147483647",
                 "X_mm=1e300",
                 "Y_mm=1e12"}),
        Archivo({"major_minor_version=1002", "[Etiqueta_0]", "Type=3", "vDataSize=1",
                 "vDataItem=SN1", "X_mm=-1e12", "Y_mm=1e12", "Width=90", "Height=90",
                 "imagenEnBlanco=0", "[Etiqueta_1]", "Type=0", "Texto=B", "X_mm=1.7e308",
                 "Y_mm=-1.7e308", "Width=-2147483648"}),
    };
    // A position may lie at most 100 mm beyond the largest paper, converted to pixels with this
    // screen's measures.
    const int alcanceX = v.MmAPxX(TFPapel::MaximoMm + 100);
    const int alcanceY = v.MmAPxY(TFPapel::MaximoMm + 100);
    for (const QByteArray& archivo : casos) {
        SCOPED_TRACE(archivo.toStdString());
        v.AbreProyecto(Escribe(QStringLiteral("absurdo.fmc"), archivo));
        ASSERT_EQ(v.label_vector.size(), 2u);
        for (const MyLabel* e : v.label_vector) {
            EXPECT_LE(std::abs(e->x()), alcanceX);
            EXPECT_LE(std::abs(e->y()), alcanceY);
        }
        v.MarcaModificado();
        v.Guardar1->trigger();
        const QByteArray guardado = Lee(v.rutaProyecto);
        // The saved file starts with the byte-order mark and the version line, whatever version
        // was read.
        ASSERT_TRUE(guardado.startsWith("\xEF\xBB\xBFmajor_minor_version="));

        v.AbreProyecto(v.rutaProyecto);
        ASSERT_EQ(v.label_vector.size(), 2u);
        v.MarcaModificado();
        v.Guardar1->trigger();
        // A second read and save gives the same bytes, so the clamped values are stable from the
        // first save on.
        EXPECT_EQ(Lee(v.rutaProyecto), guardado);
    }
}

TEST_F(Proyecto, AbrirYGuardarComoDesdeElMenu) {
    PantallaDelEjemplo();
    auto& v = ventana();
    const QString ejemplo = Escribe(QStringLiteral("ejemplo.fmc"), Ejemplo());
    guion().archivosAbrir = {ejemplo};
    ASSERT_TRUE(v.Abrir1->isEnabled());
    v.Abrir1->trigger();
    // Abrir1 reads the file later, from the message loop, so the test waits before checking.
    Espera(100); // the file is read from the message loop
    ASSERT_EQ(v.label_vector.size(), 1u);
    EXPECT_EQ(v.rutaProyecto, ejemplo);

    const QString copia = Ruta(QStringLiteral("copia.fmc"));
    guion().archivosGuardar = {copia};
    v.MarcaModificado();
    ASSERT_TRUE(v.Guardarcomo1->isEnabled());
    v.Guardarcomo1->trigger();
    ASSERT_EQ(guion().opcionesArchivo.size(), 2u);
    // The Save As dialog is the second recorded, after the open one, and it offers the current
    // file's name.
    EXPECT_EQ(guion().opcionesArchivo[1].nombreInicial, QStringLiteral("ejemplo.fmc"));
    EXPECT_EQ(v.rutaProyecto, copia);
    EXPECT_FALSE(v.Modificado());
    // Read and written on the same screen, the file comes back but for the
    // printer that is not installed here and the width of the text as this
    // machine's font draws it.
    QByteArray esperado = Ejemplo();
    // Only two lines differ from the reference: the printer is written as text 112, and the width
    // is what this machine's font measures.
    esperado.replace("PrinterName=Office printer", "PrinterName=" + TextoIdioma(112).toUtf8());
    esperado.replace("Width=163", "Width=" + QByteArray::number(v.label_vector[0]->width()));
    EXPECT_EQ(Lee(copia), esperado);
}

TEST_F(Proyecto, UnProyectoSinNombreSiempreSePideUnNombre) {
    auto& v = ventana();
    ASSERT_EQ(v.rutaProyecto, QStringLiteral("Sin Nombre"));
    // The language changes after the project got its untitled name, so the untitled check must not
    // depend on the current language's text alone.
    IdiomaActual = 1; // the project was started in Spanish
    v.MarcaModificado();
    v.GuardaProyecto();
    ASSERT_EQ(guion().DeTipo(DialogoMostrado::Guardar).size(), 1u);
    EXPECT_TRUE(v.Modificado());
    // Nothing is written under the untitled name in the working folder.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Sin Nombre")));
}

} // namespace
