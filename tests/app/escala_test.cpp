// The same project is the same file and the same print on every screen: at
// the desktop's scale factors 1, 1.5 and 2 and at a font resolution of 120,
// opening and saving a project changes no byte, and its labels print at the
// same places and sizes.
#include "model/MyLabel.h"
#include "platform/Pantalla.h"
#include "print/ImpresionPrueba.h"
#include "support/PantallaHija.h"
#include "support/VentanaPrueba.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace {

QByteArray Lee(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("(no se pudo leer ") + ruta.toUtf8() + ')';
    return f.readAll();
}

bool Escribe(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// A project with a label of every kind, its picture label's item in `carpeta`.
QByteArray Todas(const QString& carpeta) {
    QByteArray b = Lee(QStringLiteral(FOLIMATIC_TEST_DATA "/proyecto/todas.fmc"));
    return b.replace("@CARPETA@", carpeta.toUtf8());
}

const char* const kProyectos[] = {"ejemplo.fmc", "todas.fmc"};

class Escala : public PruebaVentana {};

// Run on its own it checks this screen; the test below runs it on others and
// compares what each run left in FOLIMATIC_SALIDA_ESCALA.
TEST_F(Escala, AbreGuardaEImprimeEnEstaPantalla) {
    QTemporaryDir propia;
    const QString salida = qEnvironmentVariable("FOLIMATIC_SALIDA_ESCALA", propia.path());
    const QDir carpeta(salida);
    ASSERT_TRUE(carpeta.exists()) << salida.toStdString();
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(carpeta.filePath(QStringLiteral("logo.png"))));

    // This screen's own measures, not the fixture's fixed ones.
    plataforma::FijaMedidasPantalla(std::nullopt);
    auto& v = ventana();
    v.NuevoProyecto();
    EXPECT_EQ(v.MmAPxX(210), 794);

    const QByteArray todas = Todas(carpeta.absolutePath());
    for (const char* nombre : kProyectos) {
        SCOPED_TRACE(nombre);
        const QString ruta = carpeta.filePath(QString::fromLatin1(nombre));
        const QByteArray original = nombre == kProyectos[0]
                                        ? Lee(QStringLiteral(FOLIMATIC_TEST_DATA "/proyecto/") +
                                              QString::fromLatin1(nombre))
                                        : todas;
        ASSERT_TRUE(Escribe(ruta, original));
        v.AbreProyecto(ruta);
        for (const DialogoMostrado& d : guion().mostrados)
            ADD_FAILURE() << "a message: " << d.texto.toStdString();
        ASSERT_EQ(v.rutaProyecto.toStdString(), ruta.toStdString());
        // Saved without an edit.
        v.MarcaModificado();
        v.Guardar1->trigger();
        EXPECT_FALSE(v.Modificado());

        // Sheet 1 into a PDF file, the paper without unprintable strips.
        const QString pdf = ruta + QStringLiteral(".pdf");
        v.fabricaTrabajo = [pdf] { return std::make_unique<TrabajoPdf>(pdf, PaginaA4(), 600); };
        guion().respuestaPredeterminada = plataforma::idYes;
        v.ImprimePliegos(1, 1, 1, true);
        EXPECT_EQ(TextoDePaginas(pdf).size(), 1) << pdf.toStdString();
        guion().mostrados.clear();
    }
    // A project saved with a program pixel of 1/96 inch is saved again unchanged.
    EXPECT_EQ(Lee(carpeta.filePath(QStringLiteral("todas.fmc"))).toStdString(),
              todas.toStdString());
}

// 2 × 2 blocks of device pixels that are not one colour: none when a picture
// made at program size is only enlarged for a screen of device pixel ratio 2.
int BloquesConDetalle(const QImage& imagen) {
    int n = 0;
    for (int y = 0; y + 1 < imagen.height(); y += 2)
        for (int x = 0; x + 1 < imagen.width(); x += 2) {
            const QRgb c = imagen.pixel(x, y);
            if (imagen.pixel(x + 1, y) != c || imagen.pixel(x, y + 1) != c ||
                imagen.pixel(x + 1, y + 1) != c)
                ++n;
        }
    return n;
}

// Run on its own it checks this screen; the test below runs it at scale 2.
TEST_F(Escala, LasEtiquetasSeVenNitidasYDeSuTamano) {
    auto& v = ventana();
    for (const int tipo : {int(etNumero), int(etTextoVariable)}) {
        SCOPED_TRACE(tipo);
        MyLabel* e = Coloca(tipo);
        ASSERT_NE(e, nullptr);
        const QSize tamano = e->size();
        e->Redibuja();
        Espera(20);
        // The label's size in program pixels does not follow the scale.
        EXPECT_EQ(e->size(), tamano);
        const qreal dpr = e->devicePixelRatioF();
        const QImage vista = e->grab().toImage();
        EXPECT_EQ(vista.size(), e->size() * dpr);
        std::printf("etiqueta %d dpr %.2f bloques %d\n", tipo, dpr, BloquesConDetalle(vista));
        if (dpr == 2)
            // The text's edges are drawn at the device's own pixels.
            EXPECT_GT(BloquesConDetalle(vista), 20);
        v.Eliminar1->trigger();
    }
}

TEST(EscalaDePantalla, EtiquetasNitidasAEscala2) {
    const ResultadoHijo r = EjecutaEnPantalla(
        QStringLiteral("Escala.LasEtiquetasSeVenNitidasYDeSuTamano"), PantallaHija{"2", 96});
    ASSERT_TRUE(r.terminado);
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("dpr 2.00"))) << r.salida.toStdString();
}

// The printed page's marks in bands across the page, each band one label:
// top, bottom, left and right edge in millimetres.
struct Banda {
    double arriba = 0, abajo = 0, izquierda = 0, derecha = 0;
};

std::vector<Banda> Bandas(const QString& pdf, const QString& carpeta) {
    constexpr int dpi = 508; // 20 pixels a millimetre
    const QString prefijo = QDir(carpeta).filePath(QFileInfo(pdf).completeBaseName());
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
             QStringLiteral("-singlefile"), pdf, prefijo});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm " << pdf.toStdString() << ": "
                      << p.readAllStandardError().data();
        return {};
    }
    const QImage pagina(prefijo + QStringLiteral(".pgm"));
    if (pagina.isNull()) {
        ADD_FAILURE() << "no page picture from " << pdf.toStdString();
        return {};
    }
    const QImage gris = pagina.convertToFormat(QImage::Format_Grayscale8);
    const double mm = dpi / 25.4;
    std::vector<Banda> bandas;
    int ultimaFila = -1000000, izquierda = 0, derecha = 0, primeraFila = 0;
    auto cierra = [&] {
        if (ultimaFila >= 0)
            bandas.push_back(
                {primeraFila / mm, (ultimaFila + 1) / mm, izquierda / mm, (derecha + 1) / mm});
    };
    for (int y = 0; y < gris.height(); ++y) {
        const uchar* fila = gris.constScanLine(y);
        int i = -1, d = -1;
        for (int x = 0; x < gris.width(); ++x)
            if (fila[x] < 128) {
                if (i < 0)
                    i = x;
                d = x;
            }
        if (i < 0)
            continue;
        // Labels lie at least 3 mm apart from top to bottom.
        if (y - ultimaFila > 3 * mm) {
            cierra();
            primeraFila = y;
            izquierda = i;
            derecha = d;
        }
        izquierda = std::min(izquierda, i);
        derecha = std::max(derecha, d);
        ultimaFila = y;
    }
    cierra();
    return bandas;
}

TEST(EscalaDePantalla, ElMismoArchivoYLaMismaImpresionEnCadaPantalla) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const PantallaHija base = kPantallasHijas[0];
    std::map<QString, QString> carpetas;
    for (const PantallaHija& p : kPantallasHijas) {
        SCOPED_TRACE(p.Nombre().toStdString());
        const QString carpeta = QDir(tmp.path()).filePath(p.Nombre());
        ASSERT_TRUE(QDir().mkpath(carpeta));
        carpetas[p.Nombre()] = carpeta;
        const ResultadoHijo r =
            EjecutaEnPantalla(QStringLiteral("Escala.AbreGuardaEImprimeEnEstaPantalla"), p,
                              {{QStringLiteral("FOLIMATIC_SALIDA_ESCALA"), carpeta}});
        ASSERT_TRUE(r.terminado);
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    }

    const QString primera = carpetas[base.Nombre()];
    for (const char* nombre : kProyectos) {
        SCOPED_TRACE(nombre);
        const QString archivo = QString::fromLatin1(nombre);
        const QByteArray guardado = Lee(QDir(primera).filePath(archivo));
        const std::vector<Banda> impreso =
            Bandas(QDir(primera).filePath(archivo + QStringLiteral(".pdf")), tmp.path());
        // The worked example's one label, or one band for each of the six.
        EXPECT_EQ(impreso.size(), archivo == QStringLiteral("todas.fmc") ? 6u : 1u);
        for (const PantallaHija& p : kPantallasHijas) {
            if (p.Nombre() == base.Nombre())
                continue;
            SCOPED_TRACE(p.Nombre().toStdString());
            const QDir carpeta(carpetas[p.Nombre()]);
            // The folder of the picture label differs; the rest is byte for byte.
            QByteArray otro = Lee(carpeta.filePath(archivo));
            otro.replace(carpeta.absolutePath().toUtf8(), QDir(primera).absolutePath().toUtf8());
            EXPECT_EQ(otro.toStdString(), guardado.toStdString());

            const std::vector<Banda> bandas =
                Bandas(carpeta.filePath(archivo + QStringLiteral(".pdf")), tmp.path());
            ASSERT_EQ(bandas.size(), impreso.size());
            double mayor = 0;
            for (std::size_t i = 0; i < bandas.size(); ++i) {
                SCOPED_TRACE(i);
                for (const double d :
                     {bandas[i].arriba - impreso[i].arriba, bandas[i].abajo - impreso[i].abajo,
                      bandas[i].izquierda - impreso[i].izquierda,
                      bandas[i].derecha - impreso[i].derecha})
                    mayor = std::max(mayor, std::abs(d));
                EXPECT_NEAR(bandas[i].arriba, impreso[i].arriba, 0.1);
                EXPECT_NEAR(bandas[i].abajo, impreso[i].abajo, 0.1);
                EXPECT_NEAR(bandas[i].izquierda, impreso[i].izquierda, 0.1);
                EXPECT_NEAR(bandas[i].derecha, impreso[i].derecha, 0.1);
            }
            std::printf("%s %s: largest difference %.3f mm\n", nombre,
                        p.Nombre().toUtf8().constData(), mayor);
        }
    }
}

} // namespace
