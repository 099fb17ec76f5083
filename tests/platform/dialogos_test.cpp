// The file dialogs' filters: Windows filters of the text tables turned into
// Qt filters that show each pattern once and match names in either case.
#include "platform/Dialogos.h"
#include "texts/Textos.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QListView>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plataforma;

namespace {

struct CasoFiltro {
    const char* nombre;
    const char* windows;
    const char* qt;
};

void PrintTo(const CasoFiltro& c, std::ostream* os) {
    *os << c.nombre;
}

class FiltroQtTabla : public ::testing::TestWithParam<CasoFiltro> {};

TEST_P(FiltroQtTabla, CadaPatronUnaVez) {
    EXPECT_EQ(FiltroQt(QString::fromUtf8(GetParam().windows)), QString::fromUtf8(GetParam().qt));
}

INSTANTIATE_TEST_SUITE_P(
    Filtros, FiltroQtTabla,
    ::testing::Values(
        // The description already shows its pattern: no second bracket group.
        CasoFiltro{"DescripcionConSuPatron", "Archivo de Folimatic (*.fmc)|*.FMC",
                   "Archivo de Folimatic (*.fmc)"},
        CasoFiltro{"UnPatron", "PNG|*.png", "PNG (*.png)"},
        CasoFiltro{"DosPatrones", "JPEG|*.jpg;*.jpeg", "JPEG (*.jpg *.jpeg)"},
        CasoFiltro{"DosEntradas", "A|*.a|B|*.B;*.b", "A (*.a);;B (*.b)"},
        CasoFiltro{"TodosLosArchivos", "Todos los archivos|*.*", "Todos los archivos (*)"},
        // Brackets that are not patterns stay part of the description.
        CasoFiltro{"ParentesisQueNoSonPatrones", "Imagen (RGB)|*.png", "Imagen (RGB) (*.png)"},
        // Shown patterns that are fewer than the real ones give way to them.
        CasoFiltro{"PatronesMostradosIncompletos", "Fotos (*.jpg)|*.jpg;*.JPEG",
                   "Fotos (*.jpg *.jpeg)"},
        CasoFiltro{"SinPatrones", "Texto|", "Texto (*)"}, CasoFiltro{"Vacio", "", ""}),
    [](const ::testing::TestParamInfo<CasoFiltro>& i) { return std::string(i.param.nombre); });

// The filters of the text tables, in each language: one bracket group per
// entry, every pattern once whatever its case.
TEST(FiltrosDeLasTablas, SinPatronesRepetidos) {
    const std::int32_t previo = IdiomaActual;
    static const QRegularExpression grupo(QStringLiteral("\\(([^()]*)\\)"));
    for (std::int32_t idioma : {0, 1, 2}) {
        IdiomaActual = idioma;
        for (std::int32_t texto : {37, 92}) {
            const QString windows = TextoIdioma(texto);
            const QStringList entradas = FiltroQt(windows).split(QStringLiteral(";;"));
            EXPECT_EQ(entradas.size(), windows.count(QLatin1Char('|')) / 2 + 1)
                << idioma << " " << texto;
            for (const QString& e : entradas) {
                SCOPED_TRACE(e.toStdString());
                auto grupos = grupo.globalMatch(e);
                ASSERT_TRUE(grupos.hasNext());
                const QStringList patrones = grupos.next().captured(1).split(QLatin1Char(' '));
                EXPECT_FALSE(grupos.hasNext()) << "patterns shown twice";
                QSet<QString> vistos;
                for (const QString& p : patrones) {
                    EXPECT_EQ(p, p.toLower());
                    EXPECT_FALSE(vistos.contains(p));
                    vistos.insert(p);
                }
            }
        }
        // The project filter reads as its description in the table.
        EXPECT_EQ(FiltroQt(TextoIdioma(37)), TextoIdioma(37).section(QLatin1Char('|'), 0, 0));
    }
    IdiomaActual = previo;
}

// The names that Qt's file dialog lists in its folder, once it has read it.
QStringList NombresListados(QFileDialog& d, int esperados) {
    auto* vista = d.findChild<QListView*>(QStringLiteral("listView"));
    if (!vista)
        return {};
    QStringList nombres;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        nombres.clear();
        const QModelIndex raiz = vista->rootIndex();
        for (int i = 0; i < vista->model()->rowCount(raiz); ++i)
            nombres << vista->model()->index(i, 0, raiz).data().toString();
        if (nombres.size() >= esperados && t.elapsed() > 300)
            break;
    }
    nombres.sort();
    return nombres;
}

TEST(DialogoArchivo, ElFiltroEncuentraMayusculasYMinusculas) {
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    for (const char* nombre : {"plan.fmc", "VIEJO.FMC", "Mixto.Fmc", "notas.txt", "plan.fmc.bak"}) {
        QFile f(QDir(carpeta.path()).filePath(QString::fromLatin1(nombre)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    OpcionesArchivo o;
    o.titulo = QStringLiteral("Abrir archivo de Folimatic");
    o.filtro = QStringLiteral("Archivo de Folimatic (*.fmc)|*.FMC");
    o.extensionPredeterminada = QStringLiteral("fmc");
    o.carpetaInicial = carpeta.path();
    QFileDialog d;
    PreparaDialogoArchivo(d, o);
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d.windowTitle(), o.titulo);
    EXPECT_EQ(d.defaultSuffix(), QStringLiteral("fmc"));
    EXPECT_EQ(d.nameFilters(), QStringList{QStringLiteral("Archivo de Folimatic (*.fmc)")});
    auto* tipos = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(tipos, nullptr);
    EXPECT_EQ(tipos->currentText(), QStringLiteral("Archivo de Folimatic (*.fmc)"));
    d.show();
    EXPECT_EQ(NombresListados(d, 3),
              (QStringList{QStringLiteral("Mixto.Fmc"), QStringLiteral("VIEJO.FMC"),
                           QStringLiteral("plan.fmc")}));
}

TEST(DialogoDeArchivos, SinCarpetaPropiaAbreEnLaCarpetaDeTrabajo) {
    // Not on Qt's empty list of drives, where a user would have to walk to
    // their files from the root.
    plataforma::OpcionesArchivo o;
    o.titulo = QStringLiteral("Guardar");
    for (const QString& carpeta : {QString(), QStringLiteral("/ruta/que/no/existe/folimatic")}) {
        o.carpetaInicial = carpeta;
        QFileDialog d;
        PreparaDialogoArchivo(d, o);
        // The "look in" box names the folder the list shows.
        auto* buscarEn = d.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        ASSERT_NE(buscarEn, nullptr);
        EXPECT_EQ(QFileInfo(buscarEn->currentText()).canonicalFilePath(),
                  QFileInfo(QDir::currentPath()).canonicalFilePath())
            << carpeta.toStdString() << ": " << buscarEn->currentText().toStdString();
    }
}

} // namespace

namespace {

QFont FuenteDeEtiqueta(const char* familia, int puntos, bool negrita, bool cursiva) {
    QFont f(QString::fromLatin1(familia));
    f.setPointSize(puntos);
    f.setBold(negrita);
    f.setItalic(cursiva);
    return f;
}

// The font dialog's start and result, without the dialog: the face shown is
// the installed one, by its own style name; what comes back is the label's
// font with only what changed.
TEST(FuenteDelDialogo, SeMuestraLaCaraInstaladaYVuelveSoloLoCambiado) {
    const QFont arial = FuenteDeEtiqueta("Arial", 20, true, false);
    const QFont mostrada = FuenteParaDialogo(arial);
    EXPECT_EQ(mostrada.family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(mostrada.styleName(), QStringLiteral("Bold"));
    EXPECT_EQ(mostrada.pointSize(), 20);
    // What the dialog shows for that font, as its lists select it.
    const QFont enDialogo = QFontDatabase::font(mostrada.family(), mostrada.styleName(), 20);

    const struct {
        const char* nombre;
        QFont elegida;
        QFont esperada;
    } casos[] = {
        {"nothing changed", enDialogo, arial},
        {"style", QFontDatabase::font(mostrada.family(), QStringLiteral("Bold Italic"), 20),
         FuenteDeEtiqueta("Arial", 20, true, true)},
        {"regular style", QFontDatabase::font(mostrada.family(), QStringLiteral("Regular"), 20),
         FuenteDeEtiqueta("Arial", 20, false, false)},
        {"size", QFontDatabase::font(mostrada.family(), mostrada.styleName(), 28),
         FuenteDeEtiqueta("Arial", 28, true, false)},
        {"another family",
         QFontDatabase::font(QStringLiteral("DejaVu Serif"), QStringLiteral("Book"), 20),
         FuenteDeEtiqueta("DejaVu Serif", 20, false, false)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QFont f = FuenteDevuelta(arial, enDialogo, c.elegida);
        EXPECT_EQ(f.family().toStdString(), c.esperada.family().toStdString());
        EXPECT_EQ(f.bold(), c.esperada.bold());
        EXPECT_EQ(f.italic(), c.esperada.italic());
        EXPECT_EQ(f.pointSize(), c.esperada.pointSize());
        EXPECT_TRUE(f.styleName().isEmpty());
    }

    // A size in pixels stays in pixels while the size is not changed.
    QFont enPixeles = arial;
    enPixeles.setPixelSize(31);
    const QFont mostradaPx = FuenteParaDialogo(enPixeles);
    const QFont dialogoPx = QFontDatabase::font(mostradaPx.family(), mostradaPx.styleName(),
                                                QFontInfo(enPixeles).pointSize());
    EXPECT_EQ(FuenteDevuelta(enPixeles, dialogoPx, dialogoPx).pixelSize(), 31);

    // A family of several foundries (the URW fonts of Ghostscript) is shown
    // under one of them, and comes back under its own name.
    QString deFundicion;
    for (const QString& f : QFontDatabase::families())
        if (f.endsWith(QLatin1Char(']')) && f.contains(QStringLiteral(" [")))
            deFundicion = f;
    if (deFundicion.isEmpty())
        return;
    const QString familia = deFundicion.left(deFundicion.lastIndexOf(QStringLiteral(" [")));
    QFont f(familia);
    f.setPointSize(12);
    const QFont mostradaF = FuenteParaDialogo(f);
    EXPECT_TRUE(QFontDatabase::families().contains(mostradaF.family()))
        << mostradaF.family().toStdString();
    EXPECT_TRUE(mostradaF.family().startsWith(familia + QStringLiteral(" [")));
    const QFont elegida = QFontDatabase::font(deFundicion, mostradaF.styleName(), 12);
    EXPECT_EQ(FuenteDevuelta(arial, enDialogo, elegida).family().toStdString(),
              familia.toStdString());
}

} // namespace
