// PDF pages and metafiles decoded in the separate process folimatic-decode:
// files that crash, hang or overrun the libraries fail with the loader's own
// texts within the time limit, the next picture loads, a decoder that died is
// replaced, a missing or misbehaving decoder never harms the program; pictures
// larger than the bound are refused from their declared size; paths that are
// not regular files are never opened.
#include "platform/Excepciones.h"
#include "render/CargaImagen.h"
#include "render/DecodificadorExterno.h"
#include "render/LimiteImagen.h"
#include "support/DialogosGuionados.h"
#include "support/MuestrasImagen.h"
#include "support/ResidenteProceso.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString kDecodificador = QStringLiteral(FOLIMATIC_BIN_DIR "/folimatic-decode");
// The limit while tests run many at a time (see the test main).
constexpr auto kLimitePruebas = 60s;

class Decodificador : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        decodificador::FijaRutaDecodificador(kDecodificador);
        decodificador::FijaLimiteTiempo(kLimitePruebas);
    }
    void TearDown() override {
        decodificador::FijaRutaDecodificador(kDecodificador);
        decodificador::FijaLimiteTiempo(kLimitePruebas);
    }

    QString Ruta(const QString& nombre) const { return QDir(dir.path()).filePath(nombre); }
    QString Escribe(const QString& nombre, const QByteArray& datos) const {
        QFile f(Ruta(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return f.fileName();
    }
    QStringList Mostrados() {
        QStringList t;
        for (const auto& d : guion->DeTipo(DialogoMostrado::Caja))
            t << d.texto;
        guion->mostrados.clear();
        return t;
    }
    // A good PDF page and a good metafile load, with their own pixels.
    void CargaBuena(const QString& extension) {
        SCOPED_TRACE("good picture after the failure");
        QImage bitmap;
        if (extension == QLatin1String(".pdf")) {
            const ResultadoCarga r = CargaImagen(
                Escribe(QStringLiteral("buena.pdf"), muestras::Pdf(QSizeF(300, 200))), bitmap, 0);
            ASSERT_TRUE(r.ok);
            ASSERT_EQ(bitmap.size(), QSize(917, 612)); // 300 and 200 points at 220 dpi, up
            EXPECT_EQ(bitmap.pixel(458, 458), qRgb(0, 0, 0));
            EXPECT_EQ(bitmap.pixel(800, 100), qRgb(255, 255, 255));
        } else {
            const QByteArray datos =
                extension == QLatin1String(".wmf") ? muestras::Wmf(60, 40) : muestras::Emf(60, 40);
            const ResultadoCarga r =
                CargaImagen(Escribe(QStringLiteral("buena") + extension, datos), bitmap, 0);
            ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
            ASSERT_EQ(bitmap.size(), QSize(60, 40));
            EXPECT_EQ(bitmap.pixel(10, 20), qRgb(255, 0, 0));
            EXPECT_EQ(bitmap.pixel(50, 20), qRgb(255, 255, 255));
        }
        EXPECT_TRUE(Mostrados().isEmpty());
    }

    QTemporaryDir dir;
    DialogosInstalados dialogos;
    DialogosGuionados* guion = &dialogos.guion();
};

// Each of these files crashes, hangs or overruns its library when it is
// decoded in the program's own process.
TEST_F(Decodificador, ArchivosQueRompenLasBibliotecasFallanConSuTextoYLaSiguienteCarga) {
    const auto limite = 3s;
    decodificador::FijaLimiteTiempo(limite);
    struct Caso {
        const char* nombre;
        QByteArray datos;
        const char* texto; // shown for a PDF, the reason of a metafile
    } casos[] = {
        {"xref-negativa.pdf", muestras::PdfConXrefNegativa(), "Excepción durante procesamiento"},
        {"arbol-circular.pdf", muestras::PdfArbolCircular(), "Excepción durante procesamiento"},
        {"bisize13.wmf", muestras::WmfBiSize13(), "Metafile is not valid"},
        {"descripcion.emf", muestras::EmfDescripcionAlFinal(), "Metafile is not valid"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = Escribe(QString::fromLatin1(c.nombre), c.datos);
        const bool pdf = ruta.endsWith(QLatin1String(".pdf"));
        QImage bitmap(3, 3, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        const QImage antes = bitmap;
        QElapsedTimer reloj;
        reloj.start();
        const ResultadoCarga r = CargaImagen(ruta, bitmap, kCalidadImpresion);
        EXPECT_LT(reloj.elapsed(), std::chrono::milliseconds(limite + 2s).count());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(bitmap, antes);
        if (pdf) {
            EXPECT_TRUE(r.mensaje.isEmpty());
            EXPECT_EQ(Mostrados(), QStringList{QString::fromUtf8(c.texto)});
        } else {
            EXPECT_EQ(r.mensaje, QString::fromUtf8(c.texto));
            EXPECT_TRUE(Mostrados().isEmpty());
        }
        CargaBuena(ruta.right(4));
    }
}

// The pixels of a picture stay its own while it lives, however many pictures
// are decoded after it, and drawing on it changes no other picture.
TEST_F(Decodificador, CadaImagenConservaSusPixeles) {
    std::vector<QImage> vivas;
    for (int i = 0; i < 6; ++i) {
        QImage bitmap;
        const QByteArray datos =
            i % 2 ? muestras::Emf(40 + 10 * i, 30) : muestras::Wmf(40 + 10 * i, 30);
        const ResultadoCarga r = CargaImagen(
            Escribe(QStringLiteral("m%1%2").arg(i).arg(i % 2 ? ".emf" : ".wmf"), datos), bitmap, 0);
        ASSERT_TRUE(r.ok) << i;
        vivas.push_back(bitmap);
    }
    // Drawing on one of them (it takes its own copy of the pixels).
    QPainter(&vivas[0]).fillRect(vivas[0].rect(), Qt::blue);
    // And more pictures, freeing some on the way.
    for (int i = 0; i < 4; ++i) {
        QImage otra;
        ASSERT_TRUE(
            CargaImagen(Escribe(QStringLiteral("otra.wmf"), muestras::Wmf(200, 100)), otra, 0).ok);
        EXPECT_EQ(otra.pixel(10, 50), qRgb(255, 0, 0));
        EXPECT_EQ(otra.pixel(190, 50), qRgb(255, 255, 255));
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(vivas[size_t(i)].size(), QSize(40 + 10 * i, 30));
        const QRgb izquierda = i == 0 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
        const QRgb derecha = i == 0 ? qRgb(0, 0, 255) : qRgb(255, 255, 255);
        EXPECT_EQ(vivas[size_t(i)].pixel(2, 15), izquierda);
        EXPECT_EQ(vivas[size_t(i)].pixel(vivas[size_t(i)].width() - 2, 15), derecha);
    }
}

TEST_F(Decodificador, LimiteDeTiempoPredeterminadoDeDiezSegundos) {
    EXPECT_EQ(decodificador::kLimiteTiempoPredeterminado, 10s);
    decodificador::FijaLimiteTiempo(2500ms);
    EXPECT_EQ(decodificador::LimiteTiempo(), 2500ms);
}

// The decoder runs with its memory bounded and writes no core file when it
// crashes on a bad file.
TEST_F(Decodificador, LimitesDelProceso) {
    CargaBuena(QStringLiteral(".emf"));
    const pid_t pid = decodificador::PidDecodificador();
    ASSERT_GT(pid, 0);
    QFile limites(QStringLiteral("/proc/%1/limits").arg(pid));
    ASSERT_TRUE(limites.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(limites.readAll());
    auto limite = [&](const char* nombre) {
        for (const QString& linea : texto.split(u'\n'))
            if (linea.startsWith(QLatin1String(nombre)))
                return linea.mid(26).simplified().section(u' ', 0, 1);
        return QString();
    };
    // Three picture memories, the decoder's own page and 1 GiB for the rest.
    const QString espacio = QString::number(4 * kBytesMaximosImagen + (qint64(1) << 30));
    EXPECT_EQ(limite("Max address space"), espacio + u' ' + espacio);
    EXPECT_EQ(limite("Max core file size"), QStringLiteral("0 0"));
}

// The decoder is killed while it works on a picture (as the system's
// out-of-memory killer would): that picture fails at once, the next one
// starts a new decoder.
TEST_F(Decodificador, MatadoDuranteUnaImagenSeReemplaza) {
    CargaBuena(QStringLiteral(".pdf"));
    const pid_t primero = decodificador::PidDecodificador();
    ASSERT_GT(primero, 0);
    const QString colgado = Escribe(QStringLiteral("colgado.pdf"), muestras::PdfArbolCircular());
    std::thread asesino([primero] {
        std::this_thread::sleep_for(500ms);
        ::kill(primero, SIGKILL);
    });
    QElapsedTimer reloj;
    reloj.start();
    QImage bitmap;
    const ResultadoCarga r = CargaImagen(colgado, bitmap, 0);
    asesino.join();
    EXPECT_LT(reloj.elapsed(), 5000); // not the time limit
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Mostrados(), QStringList{QStringLiteral("Excepción durante procesamiento")});
    CargaBuena(QStringLiteral(".pdf"));
    const pid_t segundo = decodificador::PidDecodificador();
    EXPECT_GT(segundo, 0);
    EXPECT_NE(segundo, primero);
}

// A decoder that died between two pictures costs no picture.
TEST_F(Decodificador, MuertoEntreImagenesNoHaceFallarLaSiguiente) {
    CargaBuena(QStringLiteral(".emf"));
    const pid_t primero = decodificador::PidDecodificador();
    ASSERT_GT(primero, 0);
    ::kill(primero, SIGKILL);
    std::this_thread::sleep_for(100ms);
    CargaBuena(QStringLiteral(".wmf"));
    CargaBuena(QStringLiteral(".pdf"));
    EXPECT_NE(decodificador::PidDecodificador(), primero);
}

// A decoder that crashed while it waited for work (any signal, at any moment
// before the next request) costs no picture: the next PDF page loads.
TEST_F(Decodificador, CaidoMientrasEsperaNoHaceFallarLaSiguiente) {
    for (int senal : {SIGSEGV, SIGKILL, SIGABRT}) {
        for (auto espera : {0ms, 1ms, 50ms}) {
            SCOPED_TRACE(testing::Message()
                         << "signal " << senal << " after " << espera.count() << " ms");
            CargaBuena(QStringLiteral(".pdf"));
            const pid_t primero = decodificador::PidDecodificador();
            ASSERT_GT(primero, 0);
            ASSERT_EQ(::kill(primero, senal), 0);
            std::this_thread::sleep_for(espera);
            CargaBuena(QStringLiteral(".pdf"));
            EXPECT_NE(decodificador::PidDecodificador(), primero);
        }
    }
}

TEST_F(Decodificador, SinDecodificadorComoSinBibliotecaPdf) {
    const QString falta = Ruta(QStringLiteral("no-hay/folimatic-decode"));
    decodificador::FijaRutaDecodificador(falta);
    EXPECT_EQ(decodificador::RutaDecodificador(), falta);
    QImage bitmap;
    ResultadoCarga r =
        CargaImagen(Escribe(QStringLiteral("a.pdf"), muestras::Pdf({100, 100})), bitmap, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Mostrados(), QStringList{QStringLiteral("Error: No se pudo cargar PDFium.dll")});
    r = CargaImagen(Escribe(QStringLiteral("a.wmf"), muestras::Wmf(60, 40)), bitmap, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensaje.contains(falta)) << r.mensaje.toStdString();
    EXPECT_TRUE(bitmap.isNull());
    EXPECT_EQ(decodificador::PidDecodificador(), 0);

    decodificador::FijaRutaDecodificador(kDecodificador);
    CargaBuena(QStringLiteral(".pdf"));
}

// Decoders that misbehave (as a decoder taken over by a hostile file could):
// the program trusts nothing of their answer and goes on.
TEST_F(Decodificador, RespuestasQueNoSonDeFiarSonUnFallo) {
    decodificador::FijaLimiteTiempo(1500ms);
    // The answer record: signature "FDER", state, width, height, bytes per
    // line and the decoder's time (64 bits each), in octal escapes for the
    // shell's printf.
    auto respuesta = [](const char* estado, const char* ancho, const char* alto,
                        const char* linea) {
        return QByteArray("printf '\\106\\104\\105\\122") + estado + ancho + alto + linea +
               "\\000\\000\\000\\000\\000\\000\\000\\000' >&3; exec sleep 30\n";
    };
    const char* cero = "\\000\\000\\000\\000";
    const char* cien = "\\144\\000\\000\\000";    // 100
    const char* cienMil = "\\240\\206\\001\\000"; // 100000
    struct Caso {
        const char* nombre;
        QByteArray guion;
    } casos[] = {
        {"termina", "exit 3\n"},
        {"se-cuelga", "exec sleep 30\n"},
        {"basura", "printf 'nonsense' >&3; exec sleep 30\n"},
        // A picture far larger than the picture memory.
        {"enorme", respuesta(cero, cienMil, cienMil, "\\200\\032\\006\\000\\000\\000\\000\\000")},
        // Rows of the wrong length.
        {"filas", respuesta(cero, cien, cien, "\\020\\000\\000\\000\\000\\000\\000\\000")},
        // A metafile's failure for a PDF page.
        {"estado-ajeno",
         respuesta("\\005\\000\\000\\000", cero, cero, "\\000\\000\\000\\000\\000\\000\\000\\000")},
        // A state that does not exist.
        {"estado-falso",
         respuesta("\\077\\000\\000\\000", cero, cero, "\\000\\000\\000\\000\\000\\000\\000\\000")},
    };
    // A well-formed answer of these scripts is taken: the ones above are
    // refused for what they say, not for how they are written.
    {
        const QString bien =
            Escribe(QStringLiteral("bien"),
                    "#!/bin/sh\n" + respuesta("\\001\\000\\000\\000", cero, cero,
                                              "\\000\\000\\000\\000\\000\\000\\000\\000"));
        ASSERT_EQ(::chmod(QFile::encodeName(bien).constData(), 0700), 0);
        decodificador::FijaRutaDecodificador(bien);
        QImage bitmap;
        EXPECT_FALSE(
            CargaImagen(Escribe(QStringLiteral("b.pdf"), muestras::Pdf({100, 100})), bitmap, 0).ok);
        EXPECT_EQ(Mostrados(), QStringList{QStringLiteral("Error cargando PDF")});
        decodificador::TerminaDecodificador();
    }
    const QString pdf = Escribe(QStringLiteral("a.pdf"), muestras::Pdf({100, 100}));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString guionShell = Escribe(QString::fromLatin1(c.nombre), "#!/bin/sh\n" + c.guion);
        ASSERT_EQ(::chmod(QFile::encodeName(guionShell).constData(), 0700), 0);
        decodificador::FijaRutaDecodificador(guionShell);
        QImage bitmap(2, 2, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        const QImage antes = bitmap;
        QElapsedTimer reloj;
        reloj.start();
        const ResultadoCarga r = CargaImagen(pdf, bitmap, 0);
        EXPECT_LT(reloj.elapsed(), 3500);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(bitmap, antes);
        EXPECT_EQ(Mostrados(), QStringList{QStringLiteral("Excepción durante procesamiento")});
        // The misbehaving decoder is not kept for the next picture.
        EXPECT_EQ(decodificador::PidDecodificador(), 0);
    }
    decodificador::FijaRutaDecodificador(kDecodificador);
    CargaBuena(QStringLiteral(".pdf"));
}

// Pictures whose files declare sizes far beyond the bound: refused from the
// declaration, without the memory ever being taken.
TEST_F(Decodificador, TamanosDeclaradosEnormesSeRechazanSinTomarLaMemoria) {
    rusage antes{};
    ::getrusage(RUSAGE_SELF, &antes);
    struct Caso {
        const char* nombre;
        QByteArray datos;
        // Refused by the bound, with its size and the bound; null when the
        // decoder's own checks refuse it first.
        const char* motivo;
    } casos[] = {
        {"enorme.png", muestras::PngEnorme(),
         "The picture is 60000 × 60000 pixels (13.4 GiB in memory); a picture may take at most "
         "512 MiB."},
        {"enorme.bmp", muestras::BmpEnorme(), nullptr},
        {"enorme.gif", muestras::GifEnorme(),
         "The picture is 65535 × 65535 pixels (16.0 GiB in memory); a picture may take at most "
         "512 MiB."},
        {"enorme.jpg", muestras::JpegEnorme(),
         "The picture is 65000 × 65000 pixels (15.7 GiB in memory); a picture may take at most "
         "512 MiB."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QImage bitmap(2, 2, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        const QImage previo = bitmap;
        const ResultadoCarga r =
            CargaImagen(Escribe(QString::fromLatin1(c.nombre), c.datos), bitmap, 0);
        EXPECT_FALSE(r.ok);
        if (c.motivo)
            EXPECT_EQ(r.mensaje, QString::fromUtf8(c.motivo));
        else
            EXPECT_FALSE(r.mensaje.isEmpty());
        EXPECT_EQ(bitmap, previo);
    }
    // TIFF errors pass to the caller.
    QImage bitmap;
    try {
        CargaImagen(Escribe(QStringLiteral("enorme.tif"), muestras::TiffEnorme()), bitmap, 0);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("The picture is 100000 × 100000 pixels (37.3 GiB in "
                                            "memory); a picture may take at most 512 MiB."));
    }
    // Metafiles whose frames ask for gigabytes: the bitmap cannot be made.
    for (const char* nombre : {"enorme.wmf", "enorme.emf"}) {
        SCOPED_TRACE(nombre);
        const QByteArray datos = QByteArray(nombre).endsWith("wmf") ? muestras::Wmf(32000, 30000)
                                                                    : muestras::Emf(32000, 30000);
        try {
            CargaImagen(Escribe(QString::fromLatin1(nombre), datos), bitmap, 0);
            ADD_FAILURE() << "no exception";
        } catch (const EOutOfResources& e) {
            EXPECT_EQ(e.Message, QStringLiteral("The picture is 32000 × 30000 pixels (3.6 GiB in "
                                                "memory); a picture may take at most 512 MiB."));
        }
    }
    rusage despues{};
    ::getrusage(RUSAGE_SELF, &despues);
    EXPECT_LT(despues.ru_maxrss - antes.ru_maxrss, 200 * 1024); // kilobytes
}

// The bound leaves room for an A3 page at print quality (600 dpi), as large
// as a 600-dpi A3 scan.
TEST_F(Decodificador, PaginaA3AImpresionCabe) {
    QImage bitmap;
    const ResultadoCarga r =
        CargaImagen(Escribe(QStringLiteral("a3.pdf"), muestras::Pdf(QSizeF(842, 1191))), bitmap,
                    kCalidadImpresion);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(bitmap.size(), QSize(7017, 9925));
    EXPECT_EQ(bitmap.pixel(1250, 1250), qRgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(7000, 9900), qRgb(255, 255, 255));
    EXPECT_TRUE(Mostrados().isEmpty());
}

// Pages with a side longer than the widest picture at their quality (about
// 490 mm at print quality, A2 and larger): rendered at the highest resolution
// at which no side is longer than that, instead of failing.
TEST_F(Decodificador, PaginaMayorQueElLimiteSeDibujaALaMayorResolucionQueCabe) {
    struct Caso {
        const char* nombre;
        QSizeF puntos;
        int calidad;
        QSize tamano;
    } casos[] = {
        // A little under 500 dpi.
        {"A2", {1191, 1684}, kCalidadImpresion, {8194, 11585}},
        // Wider than high, and too large at 600 dpi.
        {"apaisado de 900 mm", {2551, 1191}, kCalidadImpresion, {11585, 5409}},
        // 5 m: too large at screen quality too.
        {"cartel de 5 m", {14173, 2000}, kCalidadPantalla, {11585, 1635}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QImage bitmap;
        const ResultadoCarga r = CargaImagen(
            Escribe(QStringLiteral("grande.pdf"), muestras::Pdf(c.puntos)), bitmap, c.calidad);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(Mostrados(), QStringList());
        if (!r.ok)
            continue;
        EXPECT_EQ(bitmap.size(), c.tamano);
        EXPECT_TRUE(ImagenAdmisible(bitmap.size()));
        const bool apaisado = c.puntos.width() > c.puntos.height();
        const double largo = std::max(c.puntos.width(), c.puntos.height());
        const double corto = std::min(c.puntos.width(), c.puntos.height());
        const QSize tam = bitmap.size();
        const int ladoLargo = apaisado ? tam.width() : tam.height();
        const int ladoCorto = apaisado ? tam.height() : tam.width();
        // The longest side is the widest a picture may be; the page keeps its proportions.
        EXPECT_EQ(ladoLargo, kLadoMaximoImagen);
        EXPECT_NEAR(ladoCorto, corto * kLadoMaximoImagen / largo, 1.0);
        const double ppp = ladoLargo * 72.0 / largo;
        EXPECT_LT(ppp, c.calidad == kCalidadImpresion ? 600 : 220);
        // The black square of 100 points at (100, 100), where it belongs.
        const double escala = ppp / 72.0;
        EXPECT_EQ(bitmap.pixel(int(150 * escala), int(120 * escala)), qRgb(0, 0, 0));
        EXPECT_EQ(bitmap.pixel(int(210 * escala), int(110 * escala)), qRgb(255, 255, 255));
        EXPECT_EQ(bitmap.pixel(tam.width() - 1, tam.height() - 1), qRgb(255, 255, 255));
    }
}

// A long strip that fits the bound at 600 dpi keeps that resolution, though
// its longest side is wider than the widest square picture.
TEST_F(Decodificador, TiraQueCabeConservaSuResolucion) {
    QImage bitmap;
    const ResultadoCarga r = CargaImagen(
        Escribe(QStringLiteral("tira.pdf"), muestras::Pdf({1701, 142})), bitmap, kCalidadImpresion);
    ASSERT_TRUE(r.ok);
    // 1701 × 142 points at 600 dpi, within the rounding of the page's size.
    EXPECT_NEAR(bitmap.width(), 14175, 1);
    EXPECT_NEAR(bitmap.height(), 1184, 1);
    EXPECT_EQ(bitmap.pixel(150 * 600 / 72, 120 * 600 / 72), qRgb(0, 0, 0));
}

// A small picture kept after a large one was let go holds its own pixels
// only, not the memory the large one took; its pixels stay whole.
TEST_F(Decodificador, ImagenPequenaTrasUnaGrandeNoRetieneSuMemoria) {
    const QString grande = Escribe(QStringLiteral("a2.pdf"), muestras::Pdf({1191, 1684}));
    const QString pequena = Escribe(QStringLiteral("pequena.pdf"), muestras::Pdf({300, 200}));
    {
        QImage previa;
        ASSERT_TRUE(CargaImagen(pequena, previa, kCalidadImpresion).ok);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * decodificador::kEsperaOciosaMs));
    const double programa = ResidenteMb(::getpid());
    const double decodificador = ResidenteMb(decodificador::PidDecodificador());
    {
        QImage pagina;
        ASSERT_TRUE(CargaImagen(grande, pagina, kCalidadImpresion).ok);
        ASSERT_EQ(pagina.size(), QSize(8194, 11585));
        // Every pixel read, as the sheet view does when it scales the page.
        const QImage vista =
            pagina.scaled(800, 1131, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(vista.pixel(799, 1130), qRgb(255, 255, 255));
        EXPECT_GT(ResidenteMb(::getpid()) - programa, 300);
    }
    QImage bitmap;
    ASSERT_TRUE(CargaImagen(pequena, bitmap, kCalidadImpresion).ok);
    double programaDespues = 0, decodificadorDespues = 0;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(50ms);
        programaDespues = ResidenteMb(::getpid());
        decodificadorDespues = ResidenteMb(decodificador::PidDecodificador());
        if (programaDespues < programa + 50 && decodificadorDespues < decodificador + 50)
            break;
    }
    EXPECT_LT(programaDespues, programa + 50) << "MB, from " << programa;
    EXPECT_LT(decodificadorDespues, decodificador + 50) << "MB, from " << decodificador;
    // 300 × 200 points at 600 dpi, the black square at (100, 100) points.
    ASSERT_EQ(bitmap.size(), QSize(2500, 1667));
    EXPECT_EQ(bitmap.pixel(1250, 1250), qRgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(2400, 1600), qRgb(255, 255, 255));
    EXPECT_EQ(bitmap.pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(bitmap.pixel(2499, 1666), qRgb(255, 255, 255)); // its last pixel
}

// A background picture that crashes the PDF library: the window reports it
// and stays as it was; the next background loads.
class DecodificadorVentana : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    QString Escribe(const QString& nombre, const QByteArray& datos) const {
        QFile f(QDir(dir.path()).filePath(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return f.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(DecodificadorVentana, FondoQueRompeLaBibliotecaPdf) {
    auto& v = ventana();
    v.bmpFondo = std::make_unique<QImage>();
    v.CargaImagenFondo(Escribe(QStringLiteral("fondo.pdf"), muestras::PdfConXrefNegativa()),
                       v.bmpFondo.get());
    const auto cajas = guion().DeTipo(DialogoMostrado::Caja);
    ASSERT_FALSE(cajas.empty());
    EXPECT_EQ(cajas.front().texto, QStringLiteral("Excepción durante procesamiento"));
    EXPECT_TRUE(v.rutaFondo.isEmpty());
    EXPECT_TRUE(v.bmpFondo->isNull());

    const QString bueno = Escribe(QStringLiteral("bueno.pdf"), muestras::Pdf({300, 200}));
    v.CargaImagenFondo(bueno, v.bmpFondo.get());
    EXPECT_EQ(v.rutaFondo, bueno);
    EXPECT_EQ(v.bmpFondo->size(), QSize(2500, 1667)); // print quality
}

// An A2 PDF page as the background loads (at the highest resolution within
// the bound); a picture still too large says why in the message's reason line.
TEST_F(DecodificadorVentana, FondoA2SeCargaYElDemasiadoGrandeDiceSuTamano) {
    auto& v = ventana();
    v.bmpFondo = std::make_unique<QImage>();
    const QString a2 = Escribe(QStringLiteral("a2.pdf"), muestras::Pdf({1191, 1684}));
    v.CargaImagenFondo(a2, v.bmpFondo.get());
    EXPECT_TRUE(guion().DeTipo(DialogoMostrado::Caja).empty());
    EXPECT_EQ(v.rutaFondo, a2);
    EXPECT_EQ(v.bmpFondo->size(), QSize(8194, 11585));

    v.CargaImagenFondo(Escribe(QStringLiteral("enorme.png"), muestras::PngEnorme()),
                       v.bmpFondo.get());
    const auto cajas = guion().DeTipo(DialogoMostrado::Caja);
    ASSERT_EQ(cajas.size(), 1u);
    const QStringList lineas = cajas.front().texto.split(u'\n');
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[0], TextoIdioma(101));
    EXPECT_EQ(lineas[2], QStringLiteral("The picture is 60000 × 60000 pixels (13.4 GiB in memory); "
                                        "a picture may take at most 512 MiB."));
    EXPECT_TRUE(v.rutaFondo.isEmpty());
}

// ---------------------------------------------------------------------------
// Paths that are not regular files

class NoRegulares : public Decodificador {
protected:
    void SetUp() override {
        Decodificador::SetUp();
        auto tubo = [&](const char* nombre) {
            const QString ruta = Ruta(QString::fromLatin1(nombre));
            ASSERT_EQ(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
            tubos << ruta;
        };
        tubo("tubo.png");
        tubo("tubo.pdf");
        tubo("tubo.wmf");
        tubo("tubo.tif");
        QDir(dir.path()).mkdir(QStringLiteral("carpeta.pdf"));
        QFile::link(QStringLiteral("/dev/zero"), Ruta(QStringLiteral("cero.bmp")));
        QFile::link(QStringLiteral("/dev/null"), Ruta(QStringLiteral("nulo.jpg")));
        QFile::link(Ruta(QStringLiteral("tubo.png")), Ruta(QStringLiteral("enlace.gif")));
        QFile::link(Ruta(QStringLiteral("carpeta.pdf")), Ruta(QStringLiteral("enlace.emf")));
        rutas = tubos;
        for (const char* n : {"carpeta.pdf", "cero.bmp", "nulo.jpg", "enlace.gif", "enlace.emf"})
            rutas << Ruta(QString::fromLatin1(n));
    }
    // Runs `trabajo`; should it block on a pipe, the pipes are opened for
    // writing after 5 s, which lets it go on (and the test fail).
    template <class F> void SinBloquearse(F&& trabajo) {
        std::atomic<bool> hecho{false};
        std::thread vigia([&] {
            for (int i = 0; i < 50 && !hecho; ++i)
                std::this_thread::sleep_for(100ms);
            if (hecho)
                return;
            ADD_FAILURE() << "blocked on a pipe";
            for (const QString& t : tubos) {
                const int fd = ::open(QFile::encodeName(t).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        trabajo();
        hecho = true;
        vigia.join();
    }
    QStringList tubos, rutas;
};

TEST_F(NoRegulares, CargaImagenLosRechazaSinAbrirlos) {
    SinBloquearse([&] {
        for (const QString& ruta : rutas) {
            SCOPED_TRACE(ruta.toStdString());
            QImage bitmap;
            const ResultadoCarga r = CargaImagen(ruta, bitmap, 0);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.mensaje, QStringLiteral("!FileExists(%1)").arg(ruta));
        }
    });
    EXPECT_TRUE(Mostrados().isEmpty());
}

// The loaders that callers reach without CargaImagen's own check.
TEST_F(NoRegulares, CargaPngYCargaPaginaPdfTambien) {
    SinBloquearse([&] {
        for (const QString& ruta : rutas) {
            SCOPED_TRACE(ruta.toStdString());
            QImage bitmap;
            EXPECT_EQ(CargaPNG(ruta, bitmap).mensaje, QStringLiteral("!FileExists(%1)").arg(ruta));
            EXPECT_FALSE(CargaPaginaPdf(bitmap, ruta, 0));
            EXPECT_EQ(Mostrados(), QStringList{QStringLiteral("Error: No se pudo abrir el PDF")});
        }
    });
}

TEST_F(NoRegulares, AbreArchivoRegular) {
    SinBloquearse([&] {
        for (const QString& ruta : rutas) {
            SCOPED_TRACE(ruta.toStdString());
            errno = 0;
            EXPECT_EQ(AbreArchivoRegular(ruta), -1);
            EXPECT_EQ(errno, EINVAL);
        }
    });
    errno = 0;
    EXPECT_EQ(AbreArchivoRegular(Ruta(QStringLiteral("falta.png"))), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(AbreArchivoRegular(QString()), -1);

    // A regular file, also through a link: opened for reading, closed on exec.
    const QString archivo = Escribe(QStringLiteral("a.png"), "contents");
    QFile::link(archivo, Ruta(QStringLiteral("enlace.png")));
    for (const QString& ruta : {archivo, Ruta(QStringLiteral("enlace.png"))}) {
        const int fd = AbreArchivoRegular(ruta);
        ASSERT_GE(fd, 0);
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
        char leido[8];
        EXPECT_EQ(::read(fd, leido, sizeof leido), 8);
        EXPECT_EQ(QByteArray(leido, 8), QByteArray("contents"));
        ::close(fd);
    }
}

} // namespace
