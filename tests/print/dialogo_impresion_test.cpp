// The print dialog: its fields, the sheet count it shares with the main
// window, the range and its validation, copies and collation.
#include "ImpresionPrueba.h"
#include "app/Puntero.h"
#include "print/TFPrint.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

struct CasoRango {
    const char* texto;
    std::int32_t primero, ultimo;
};
class LeeRangoTabla : public ::testing::TestWithParam<CasoRango> {};

TEST_P(LeeRangoTabla, PrimeroYUltimo) {
    const CasoRango& c = GetParam();
    EXPECT_EQ(LeeRango(QString::fromUtf8(c.texto)), std::make_pair(c.primero, c.ultimo)) << c.texto;
}

INSTANTIATE_TEST_SUITE_P(Casos, LeeRangoTabla,
                         ::testing::Values(CasoRango{"10-20", 10, 20}, CasoRango{"7", 7, 7},
                                           CasoRango{"5-", 5, 0}, CasoRango{"-5", 0, 5},
                                           CasoRango{"1-2-3", 1, 0}, CasoRango{"", 0, 0},
                                           CasoRango{"a-3", 0, 3}, CasoRango{"8-3", 8, 3},
                                           CasoRango{"99999999999-2", 0, 2}));

class DialogoImpresion : public PruebaVentana {
protected:
    void SetUp() override {
        PruebaVentana::SetUp();
        ventana().Edit10->setText(QStringLiteral("10"));
    }
};

// The message form is shown modally; record its text and caption.
struct MensajeVisto {
    QString texto, titulo;
};
std::function<int(QDialog&)> Lee(std::vector<MensajeVisto>& vistos) {
    return [&vistos](QDialog& d) {
        auto& p = static_cast<TFPuntero&>(d);
        vistos.push_back({p.Label1->text(), p.windowTitle()});
        return QDialog::Accepted;
    };
}

TEST_F(DialogoImpresion, MuestraLaImpresoraElPapelYLaCantidadDePliegos) {
    auto& v = ventana();
    TFPrint d(&v);
    EXPECT_EQ(d.principal, &v);
    EXPECT_EQ(d.windowTitle(), TextoIdioma(6));
    EXPECT_EQ(d.size(), QSize(517, 306));
    EXPECT_EQ(d.LPrinter->text(), v.LabelImpresora->text());
    EXPECT_EQ(d.LFormat->text(), v.Label20->text() + QStringLiteral(" ") + v.LabelPapel->text());
    EXPECT_EQ(d.LPaperSize->text(),
              v.Label21->text() + QStringLiteral(" ") + v.LabelImprimible->text());
    EXPECT_EQ(d.ENPliegos->text(), QStringLiteral("10"));
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("1-10"));
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_EQ(d.RadioButton1->text(), TextoIdioma(150));
    EXPECT_EQ(d.BtnPrint->text(), TextoIdioma(6));
    EXPECT_EQ(d.BtnCancel->text(), TextoIdioma(63));
    EXPECT_EQ(d.SpinEdit1->minimum(), 1);
    EXPECT_EQ(d.SpinEdit1->maximum(), 10000);
    EXPECT_EQ(d.SpinEdit1->value(), 1);
    // The test queue offers collated copies: ticked, but one copy needs no collation.
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_FALSE(d.CheckBox1->isEnabled());
    EXPECT_EQ(d.Image1->pixmap().toImage(), d.ImageList1[0].toImage());
}

TEST_F(DialogoImpresion, CadaCambioDeLaCantidadPasaALaVentana) {
    auto& v = ventana();
    TFPrint d(&v);
    d.ENPliegos->clear();
    QTest::keyClicks(d.ENPliegos, QStringLiteral("12"));
    EXPECT_EQ(v.Edit10->text(), QStringLiteral("12"));
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("1-12"));
    EXPECT_TRUE(d.BtnPrint->isEnabled());
    QTest::keyClicks(d.ENPliegos, QStringLiteral("x")); // digits only
    EXPECT_EQ(d.ENPliegos->text(), QStringLiteral("12"));
    d.ENPliegos->setText(QStringLiteral("0"));
    EXPECT_FALSE(d.BtnPrint->isEnabled());
    d.ENPliegos->clear();
    EXPECT_FALSE(d.BtnPrint->isEnabled());
    EXPECT_EQ(v.Edit10->text(), QString());
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("1-"));
    // Not a 32-bit number: Print stays enabled to say that it is too large.
    d.ENPliegos->setText(QStringLiteral("99999999999"));
    EXPECT_TRUE(d.BtnPrint->isEnabled());
}

// A number of sheets beyond what a run takes, typed in the dialog or brought
// from the main window, is too large, not missing: the message gives the
// range, in each language, and the dialog stays open.
TEST_F(DialogoImpresion, UnaCantidadDemasiadoGrandeLoDiceConSuRango) {
    auto& v = ventana();
    const QString maximo = QString::number(std::numeric_limits<std::int32_t>::max());
    const struct {
        const char* nombre;
        std::int32_t idioma;
        bool escrita; // typed in the dialog, else in the main window before
        const char* cantidad;
    } casos[] = {
        {"español, de la ventana", 0, false, "99999999999999999999"},
        {"español, escrita", 0, true, "2147483648"},
        {"inglés, escrita", 1, true, "99999999999999999999"},
        {"francés, de la ventana", 2, false, "4294967297"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        IdiomaActual = c.idioma;
        v.Edit10->setText(c.escrita ? QStringLiteral("5") : QString::fromLatin1(c.cantidad));
        std::vector<MensajeVisto> vistos;
        guion().respuestasModal.push_back(Lee(vistos));
        TFPrint d(&v);
        if (c.escrita) {
            d.ENPliegos->setFocus();
            d.ENPliegos->selectAll();
            QTest::keyClicks(d.ENPliegos, QString::fromLatin1(c.cantidad));
        }
        ASSERT_EQ(d.ENPliegos->text(), QString::fromLatin1(c.cantidad));
        ASSERT_TRUE(d.BtnPrint->isEnabled());
        d.BtnPrint->click();
        ASSERT_EQ(vistos.size(), 1u);
        EXPECT_NE(vistos[0].texto, TextoIdioma(111));
        EXPECT_FALSE(TextoIdioma(193).isEmpty());
        EXPECT_EQ(vistos[0].texto, TextoIdioma(193).arg(QStringLiteral("1"), maximo));
        EXPECT_TRUE(vistos[0].texto.contains(maximo));
        EXPECT_EQ(vistos[0].titulo, TextoIdioma(6));
        EXPECT_EQ(d.result(), 0); // still open
    }
    IdiomaActual = 0;
}

// The main window takes from the dialog only a sheet count that its own field
// takes typed. One beyond that, pasted into the dialog, is refused by Print;
// closed with Escape, the dialog gives the window back the count it had when
// it opened, which it shows and saves.
TEST_F(DialogoImpresion, UnaCantidadFueraDeRangoNoLlegaALaVentana) {
    auto& v = ventana();
    const QString maximo = QString::number(std::numeric_limits<std::int32_t>::max());
    std::vector<MensajeVisto> vistos;
    bool visto = false;
    guion().respuestasModal.push_back([&](QDialog& forma) {
        auto& d = dynamic_cast<TFPrint&>(forma);
        visto = true;
        d.ENPliegos->setFocus();
        d.ENPliegos->selectAll();
        QTest::keyClicks(d.ENPliegos, QStringLiteral("25"));
        EXPECT_EQ(v.Edit10->text(), QStringLiteral("25"));
        d.ENPliegos->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("9999999999"));
        QTest::keyClick(d.ENPliegos, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.ENPliegos->text(), QStringLiteral("9999999999"));
        EXPECT_EQ(v.Edit10->text(), QStringLiteral("25"));
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("1-25"));
        d.BtnPrint->click();
        EXPECT_EQ(vistos.size(), 1u);
        EXPECT_EQ(d.result(), 0); // still open
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    guion().respuestasModal.push_back(Lee(vistos));
    ASSERT_EQ(v.Imprimir1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    v.Imprimir1->trigger();
    ASSERT_TRUE(visto);
    ASSERT_EQ(vistos.size(), 1u);
    EXPECT_EQ(vistos[0].texto, TextoIdioma(193).arg(QStringLiteral("1"), maximo));
    EXPECT_EQ(v.Edit10->text(), QStringLiteral("10"));
    EXPECT_EQ(v.n_pliegos, 10u);

    QTemporaryDir carpeta;
    v.rutaProyecto = carpeta.filePath(QStringLiteral("pliegos.fmc"));
    ASSERT_TRUE(v.Modificado());
    v.Guardar1->trigger();
    QFile guardado(v.rutaProyecto);
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    EXPECT_TRUE(guardado.readAll().contains("\nn_pliegos=10\n"));

    // At the edge of the range: the largest count is taken, the next is not.
    TFPrint d(&v);
    d.ENPliegos->setText(maximo);
    EXPECT_EQ(v.Edit10->text(), maximo);
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("1-") + maximo);
    d.ENPliegos->setText(QStringLiteral("2147483648"));
    EXPECT_EQ(v.Edit10->text(), maximo);
    EXPECT_EQ(v.n_pliegos, 2147483647u);
    d.ENPliegos->setText(QStringLiteral("7"));
    EXPECT_EQ(v.Edit10->text(), QStringLiteral("7"));
}

// Closed without printing (Cancel, Escape, the close box) with a sheet count
// that cannot be printed (none, 0, beyond 32 bits), the dialog gives the main
// window back the count it had when it opened; a count that can be printed
// stays, as typed. What the window then shows is what Ctrl+S saves.
TEST_F(DialogoImpresion, CerrarSinImprimirDevuelveLaCantidadQueNoSePuedeImprimir) {
    auto& v = ventana();
    QTemporaryDir carpeta;
    using Accion = std::function<void(TFPrint&)>;
    const auto escribe = [](const char* cifras) {
        return [cifras](TFPrint& d) {
            d.ENPliegos->setFocus();
            d.ENPliegos->selectAll();
            QTest::keyClicks(d.ENPliegos, QString::fromLatin1(cifras));
        };
    };
    const auto borra = [](TFPrint& d) {
        d.ENPliegos->setFocus();
        QTest::keyClick(d.ENPliegos, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.ENPliegos, Qt::Key_Backspace);
    };
    const auto imprime = [](TFPrint& d) { d.BtnPrint->click(); };
    const Accion cancela = [](TFPrint& d) { d.BtnCancel->click(); };
    const Accion escape = [](TFPrint& d) { QTest::keyClick(d.ENPliegos, Qt::Key_Escape); };
    const Accion cierra = [](TFPrint& d) {
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.close();
    };
    const struct {
        const char* nombre;
        std::vector<Accion> acciones; // in the dialog, the last one closes it
        const char* queda;            // the window's count after
        int mensajes;                 // messages shown by Print
    } casos[] = {
        {"2147483648, Imprimir, Escape", {escribe("2147483648"), imprime, escape}, "500", 1},
        {"borrada, Cancelar", {borra, cancela}, "500", 0},
        {"borrada, cierre", {borra, cierra}, "500", 0},
        {"0, Escape", {escribe("0"), escape}, "500", 0},
        {"000, cierre", {escribe("000"), cierra}, "500", 0},
        {"25 y luego borrada, Cancelar", {escribe("25"), borra, cancela}, "500", 0},
        {"99999999999999999999, Cancelar", {escribe("99999999999999999999"), cancela}, "500", 0},
        {"25, Cancelar", {escribe("25"), cancela}, "25", 0},
        {"2147483647, Escape", {escribe("2147483647"), escape}, "2147483647", 0},
        {"0 y luego 7, cierre", {escribe("0"), escribe("7"), cierra}, "7", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A project of 500 sheets, saved.
        v.Edit10->setText(QStringLiteral("500"));
        v.rutaProyecto = carpeta.filePath(QStringLiteral("pliegos.fmc"));
        v.MarcaModificado();
        ASSERT_EQ(v.GuardaProyecto(), plataforma::idYes);

        std::vector<MensajeVisto> vistos;
        bool visto = false;
        guion().respuestasModal.push_back([&](QDialog& forma) {
            auto& d = dynamic_cast<TFPrint&>(forma);
            visto = true;
            for (const Accion& a : c.acciones)
                a(d);
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_TRUE(d.isHidden());
            return d.result();
        });
        for (int i = 0; i < c.mensajes; ++i)
            guion().respuestasModal.push_back(Lee(vistos));
        QApplication::setActiveWindow(&v); // the dialog shown before was active
        QTest::keyClick(&v, Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(visto);
        EXPECT_EQ(vistos.size(), std::size_t(c.mensajes));
        EXPECT_TRUE(guion().respuestasModal.empty());
        guion().respuestasModal.clear();
        EXPECT_EQ(v.Edit10->text(), QString::fromLatin1(c.queda));
        EXPECT_EQ(v.n_pliegos, QString::fromLatin1(c.queda).toULongLong());

        v.MarcaModificado();
        QApplication::setActiveWindow(&v);
        QTest::keyClick(&v, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(v.Modificado());
        QFile guardado(v.rutaProyecto);
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
        EXPECT_TRUE(guardado.readAll().contains(QByteArray("\nn_pliegos=") + c.queda + "\n"));
    }
}

TEST_F(DialogoImpresion, SinCantidadElBotonSigueActivoYAvisa) {
    auto& v = ventana();
    v.Edit10->clear();
    std::vector<MensajeVisto> vistos;
    guion().respuestasModal.push_back(Lee(vistos));
    TFPrint d(&v);
    EXPECT_TRUE(d.BtnPrint->isEnabled());
    d.BtnPrint->click();
    ASSERT_EQ(vistos.size(), 1u);
    EXPECT_EQ(vistos[0].texto, TextoIdioma(111));
    EXPECT_EQ(vistos[0].titulo, TextoIdioma(6));
    EXPECT_EQ(d.result(), 0); // still open
}

TEST_F(DialogoImpresion, ElRangoSeValidaContraLaCantidadDePliegos) {
    auto& v = ventana();
    const QString fuera = TextoIdioma(157) + QStringLiteral("1-10");
    auto vacio = [](const char* rango) { return TextoIdioma(201).arg(QString::fromUtf8(rango)); };
    struct Caso {
        const char* rango;
        bool valido;
        QString mensaje; // when refused
    };
    // A range that runs backwards holds no sheet: refused, saying so.
    for (const Caso& c : {Caso{"3-12", false, fuera}, Caso{"0-5", false, fuera},
                          Caso{"", false, fuera}, Caso{"11", false, fuera},
                          Caso{"8-3", false, vacio("8-3")}, Caso{"10-9", false, vacio("10-9")},
                          Caso{"3-5", true, {}}, Caso{"10", true, {}}, Caso{"4-4", true, {}}}) {
        guion().mostrados.clear();
        std::vector<MensajeVisto> vistos;
        guion().respuestasModal.push_back(Lee(vistos));
        TFPrint d(&v);
        d.RadioButton2->setChecked(true);
        d.Edit1->setText(QString::fromUtf8(c.rango));
        d.BtnPrint->click();
        if (c.valido) {
            EXPECT_EQ(d.result(), QDialog::Accepted) << c.rango;
            EXPECT_TRUE(vistos.empty()) << c.rango;
            guion().respuestasModal.clear();
        } else {
            EXPECT_EQ(d.result(), 0) << c.rango;
            ASSERT_EQ(vistos.size(), 1u) << c.rango;
            EXPECT_EQ(vistos[0].texto, c.mensaje) << c.rango;
            EXPECT_EQ(vistos[0].titulo, TextoIdioma(6));
        }
    }
    // All sheets: the range text does not matter.
    TFPrint d(&v);
    d.Edit1->setText(QStringLiteral("50-60"));
    d.BtnPrint->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(DialogoImpresion, EscribirEnElRangoEligePaginas) {
    TFPrint d(&ventana());
    ASSERT_TRUE(d.RadioButton1->isChecked());
    QTest::keyClicks(d.Edit1, QStringLiteral("x"));
    EXPECT_TRUE(d.RadioButton2->isChecked());
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("1-10x"));
}

TEST_F(DialogoImpresion, IntercalarSoloConVariasCopias) {
    TFPrint d(&ventana());
    d.CheckBox1->setChecked(false);
    EXPECT_FALSE(d.CheckBox1->isEnabled());
    EXPECT_EQ(d.Image1->pixmap().toImage(), d.ImageList1[1].toImage());
    d.SpinEdit1->setValue(2);
    EXPECT_TRUE(d.CheckBox1->isEnabled());
    d.CheckBox1->click();
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_EQ(d.Image1->pixmap().toImage(), d.ImageList1[0].toImage());
    d.SpinEdit1->setValue(1);
    EXPECT_FALSE(d.CheckBox1->isEnabled());
    EXPECT_TRUE(d.CheckBox1->isChecked()); // its tick stays
    // The two pictures differ.
    EXPECT_NE(d.ImageList1[0].toImage(), d.ImageList1[1].toImage());
}

TEST_F(DialogoImpresion, CancelarCierraSinAceptar) {
    TFPrint d(&ventana());
    d.BtnCancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

} // namespace
