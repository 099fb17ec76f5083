// The screen's measures: a millimetre of the sheet is a millimetre of the
// monitor at every scale factor of the desktop.
#include "platform/Pantalla.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

using namespace plataforma;

namespace {

// What one run of this program measures: the screen's width in the pixels
// that widgets use, in millimetres, and the device pixels per widget pixel.
struct Medida {
    int px = 0;
    int mm = 0;
    double dpr = 0;
};

// The length of 210 mm on the screen, as the sheet converts it, in device pixels.
double LongitudEnPixelesDeDispositivo(const Medida& m, double mm) {
    return std::round(static_cast<double>(m.px) * mm / m.mm) * m.dpr;
}

TEST(MedidasPantalla, AnchoEnLosPixelesDeLosControles) {
    QScreen* pantalla = QGuiApplication::primaryScreen();
    ASSERT_NE(pantalla, nullptr);
    const MedidasPantalla m = LeeMedidasPantalla();
    // The parent test below reads this line from a child run of this test.
    std::printf("medida-pantalla %d %d %.4f\n", m.px, m.mm, pantalla->devicePixelRatio());
    std::fflush(stdout);
    EXPECT_EQ(m.px, pantalla->geometry().width());
    EXPECT_EQ(m.mm, static_cast<int>(std::lround(pantalla->physicalSize().width())));
}

// Runs the test above in a child process with the given scale factor.
Medida MideConEscala(const QString& escala) {
    QProcess hijo;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_SCALE_FACTOR"), escala);
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    hijo.setProcessEnvironment(entorno);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=MedidasPantalla.AnchoEnLosPixelesDeLosControles")});
    Medida m;
    if (!hijo.waitForFinished(30000)) {
        ADD_FAILURE() << "the child run did not end at scale " << escala.toStdString();
        return m;
    }
    const QString salida = QString::fromUtf8(hijo.readAllStandardOutput());
    EXPECT_EQ(hijo.exitCode(), 0) << "scale " << escala.toStdString() << ":\n"
                                  << salida.toStdString();
    const QRegularExpressionMatch r =
        QRegularExpression(QStringLiteral("medida-pantalla (\\d+) (\\d+) ([0-9.]+)")).match(salida);
    if (!r.hasMatch()) {
        ADD_FAILURE() << "no measure in the child's output:\n" << salida.toStdString();
        return m;
    }
    m.px = r.captured(1).toInt();
    m.mm = r.captured(2).toInt();
    m.dpr = r.captured(3).toDouble();
    return m;
}

TEST(MedidasPantalla, UnMilimetroEsElMismoACualquierEscala) {
    const Medida base = MideConEscala(QStringLiteral("1"));
    ASSERT_GT(base.px, 0);
    ASSERT_GT(base.mm, 0);
    ASSERT_DOUBLE_EQ(base.dpr, 1.0);
    const double a4 = LongitudEnPixelesDeDispositivo(base, 210);

    struct Caso {
        const char* escala;
        double dpr;
    };
    for (const Caso c : {Caso{"1.5", 1.5}, Caso{"2", 2.0}}) {
        const Medida m = MideConEscala(QString::fromLatin1(c.escala));
        SCOPED_TRACE(c.escala);
        EXPECT_DOUBLE_EQ(m.dpr, c.dpr);
        // The physical size does not change with the scale; the pixels do.
        EXPECT_EQ(m.mm, base.mm);
        EXPECT_NEAR(m.px, base.px / c.dpr, 1.0);
        // The width of an A4 sheet covers the same device pixels: the sheet
        // is real size, not scaled up by the desktop's factor. Rounding to
        // whole widget pixels leaves at most one widget pixel of difference.
        EXPECT_NEAR(LongitudEnPixelesDeDispositivo(m, 210), a4, c.dpr);
    }
}

TEST(MedidasPantalla, MedidasFijadasYVueltaAMedir) {
    FijaMedidasPantalla(MedidasPantalla{527, 1920});
    bool dudosa = true;
    const MedidasPantalla fijas = LeeMedidasPantalla(&dudosa);
    EXPECT_EQ(fijas.px, 1920);
    EXPECT_EQ(fijas.mm, 527);
    EXPECT_FALSE(dudosa);
    FijaMedidasPantalla(std::nullopt);
    EXPECT_EQ(LeeMedidasPantalla().px, QGuiApplication::primaryScreen()->geometry().width());
}

} // namespace
