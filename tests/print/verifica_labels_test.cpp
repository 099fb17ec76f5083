// The check of the labels against the number of sheets before printing.
#include "ImpresionPrueba.h"
#include "support/VentanaPrueba.h"
#include "texts/Textos.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class Verifica : public PruebaVentana {
protected:
    MyLabel* NumeroCon(std::int64_t desde, std::int64_t hasta, std::int32_t incremento,
                       std::uint64_t pliegos) {
        // Each new label goes 40 below the last by counting the labels already in the window, so
        // labels made one after another never overlap.
        MyLabel* e =
            Numero(ventana(), desde, incremento, 10, 10 + 40 * int(ventana().label_vector.size()));
        e->Hasta = hasta;
        e->n_pliegos = pliegos;
        return e;
    }
    // Builds a variable-text label whose items read "dato 1" to "dato N"; with 0 elements the list
    // is empty.
    MyLabel* ListaCon(int elementos, std::uint64_t pliegos) {
        QStringList items;
        for (int i = 0; i < elementos; ++i)
            items << QStringLiteral("dato %1").arg(i + 1);
        MyLabel* e = Variable(ventana(), etTextoVariable, items, 300,
                              10 + 40 * int(ventana().label_vector.size()));
        e->n_pliegos = pliegos;
        return e;
    }
    // Returns the thrown Exception's Message; the "(no exception)" text makes a comparison fail
    // visibly when verificaLabels returns without throwing.
    QString Error() {
        try {
            ventana().verificaLabels();
        } catch (const Exception& e) {
            return e.Message;
        }
        return QStringLiteral("(no exception)");
    }
};

struct CasoNumero {
    std::int64_t desde, hasta;
    std::int32_t incremento;
    std::uint64_t pliegos;
    // Code for what verificaLabels should do: "" returns an empty string, "rango" returns the
    // English range question, "108" returns text 107 and text 108 on two lines, "error" throws
    // with text 107.
    const char* resultado; // "" nothing asked, "rango" the range question, "108", "error"
};

class VerificaNumeros : public Verifica, public ::testing::WithParamInterface<CasoNumero> {};

TEST_P(VerificaNumeros, PreguntaONoSegunElRango) {
    const CasoNumero& c = GetParam();
    // Language 1 is English, the language of the range question the "rango" cases expect.
    IdiomaActual = 1;
    NumeroCon(c.desde, c.hasta, c.incremento, c.pliegos);
    const std::string esperado = c.resultado;
    if (esperado == "error") {
        EXPECT_EQ(Error(), TextoIdioma(107));
        return;
    }
    // Outside the "error" case verificaLabels returns the question to ask, and an empty QString
    // means nothing is asked.
    const QString r = ventana().verificaLabels();
    if (esperado.empty())
        EXPECT_EQ(r, QString());
    else if (esperado == "108")
        EXPECT_EQ(r, TextoIdioma(107) + QStringLiteral("\n") + TextoIdioma(108));
    else
        EXPECT_EQ(r, QStringLiteral("There is an inconsistency in label data.\nPrinting %1 pages, "
                                    "from %2 to %3, incremented by %4, will produce pages with "
                                    "no labels.\n\nContinue anyway?")
                         .arg(c.pliegos)
                         .arg(c.desde)
                         .arg(c.hasta)
                         .arg(c.incremento));
}

// For example, 11 sheets from 1 in steps of 10 would reach 1 + 10 × 10 = 101 on the last sheet,
// past Hasta 100, so the range question is expected. Ten sheets stop at 91 and pass. An increment
// of 0 or one pointing away from Hasta is an error unless Desde equals Hasta.
INSTANTIATE_TEST_SUITE_P(
    Casos, VerificaNumeros,
    ::testing::Values(CasoNumero{1, 10, 1, 10, ""}, CasoNumero{1, 10, 1, 11, "rango"},
                      CasoNumero{10, 1, -1, 10, ""}, CasoNumero{10, 1, 1, 10, "108"},
                      CasoNumero{1, 10, 0, 10, "error"}, CasoNumero{1, 10, -1, 10, "error"},
                      CasoNumero{5, 5, 0, 1000000, ""}, CasoNumero{5, 5, 1, 10, "error"},
                      CasoNumero{1, 100, 10, 10, ""}, CasoNumero{1, 100, 10, 11, "rango"},
                      // One sheet is never checked.
                      CasoNumero{10, 1, 1, 1, ""}, CasoNumero{1, 10, 0, 1, ""},
                      // Beyond 32 bits: the whole values are compared and shown.
                      CasoNumero{4294967296LL, 4294967305LL, 1, 10, ""},
                      CasoNumero{4294967296LL, 4294967305LL, 1, 11, "rango"},
                      CasoNumero{4294967305LL, 10, 1, 5, "108"},
                      CasoNumero{3000000000LL, 3000000009LL, 1, 11, "rango"},
                      // The widest range and increment do not overflow.
                      CasoNumero{std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max(), 1, 1000, ""},
                      CasoNumero{0, 10, std::numeric_limits<std::int32_t>::min() + 1, 2, "error"}));

// A list with fewer items than sheets brings the same question in each language, with the item and
// sheet counts filled in.
TEST_F(Verifica, LasPreguntasDeLaListaEnLosTresIdiomas) {
    ListaCon(2, 3);
    IdiomaActual = 0;
    EXPECT_EQ(ventana().verificaLabels(),
              QStringLiteral("La cantidad de datos variables (2) es menor que la cantidad de "
                             "pliegos a imprimir (3).\nSe repetirá el último dato en los pliegos "
                             "restantes.\n\n¿Desea continuar de todos modos?"));
    IdiomaActual = 1;
    EXPECT_EQ(ventana().verificaLabels(),
              QStringLiteral("The number of variable data (2) is less than the numbers of pages "
                             "to print (3).\nThe last data will be repeated in the remaining "
                             "pages.\n\nContinue anyway?"));
    // Language 2 is French, whose question puts a narrow no-break space (U+202F) before the
    // question mark.
    IdiomaActual = 2;
    EXPECT_EQ(ventana().verificaLabels(),
              QStringLiteral("Le nombre de données variables (2) est inférieur au nombre de pages "
                             "à imprimer (3).\nLa dernière donnée sera répétée sur les pages "
                             "restantes.\n\nContinuer quand même") +
                  QChar(0x202F) + QStringLiteral("?"));
}

TEST_F(Verifica, LaPreguntaDelRangoEnEspanolYFrances) {
    NumeroCon(1, 10, 1, 11);
    IdiomaActual = 0;
    EXPECT_EQ(ventana().verificaLabels(),
              QStringLiteral("Hay una inconsistencia en los datos de la etiqueta considerada:\nEn "
                             "11 pliegos, si se imprimiera desde 1, hasta 10, con incrementos de "
                             "1, quedarían pliegos sin etiquetas.\n\n¿Desea continuar de todos "
                             "modos?"));
    IdiomaActual = 2;
    EXPECT_EQ(ventana().verificaLabels(),
              QStringLiteral("Il y a une incohérence dans les données d'étiquette.\nImpression de "
                             "11 pages, de 1 à 10, incrémentées de 1, cela produira des pages sans "
                             "étiquettes.\n\nContinuer quand même") +
                  QChar(0x202F) + QStringLiteral("?"));
}

// Only ListaCon(5, 5) has as many items as sheets, yet none of these three lists brings a
// question.
TEST_F(Verifica, ListasQueAlcanzanOQueSeRepitenSinPreguntar) {
    ListaCon(1, 100); // a single item repeats
    ListaCon(0, 100); // an empty list too
    ListaCon(5, 5);
    EXPECT_EQ(ventana().verificaLabels(), QString());
    // Barcode, picture and QR labels are not checked.
    MyLabel* b = Barras(ventana(), etCode39, 10, 10, 400);
    b->Hasta = 1;
    b->n_pliegos = 50;
    EXPECT_EQ(ventana().verificaLabels(), QString());
}

TEST_F(Verifica, SoloLaPrimeraEtiquetaConProblemasSeSeleccionaYSeMuestra) {
    auto& v = ventana();
    // The increment field of the property panel.
    auto* incremento = new QLineEdit(v.GroupBox4);
    incremento->setObjectName(QStringLiteral("Edit9"));
    incremento->setText(QStringLiteral("1"));
    // Five sheets from 1 fit within 10, so this label passes. The next two labels both fail, and
    // the selection must go to the first of them.
    MyLabel* bien = NumeroCon(1, 10, 1, 5);
    MyLabel* primera = NumeroCon(1, 10, 1, 50);
    MyLabel* segunda = ListaCon(2, 50);
    v.etiquetaSeleccionada = bien;
    v.PageControl1->setCurrentIndex(0);
    // The window is made active so that QApplication::focusWidget reports the field that receives
    // focus.
    QApplication::setActiveWindow(&v);
    EXPECT_FALSE(v.verificaLabels().isEmpty());
    EXPECT_EQ(v.etiquetaSeleccionada, primera);
    EXPECT_NE(v.etiquetaSeleccionada, segunda);
    // The property tab at index 2 is expected to be shown, moved there from index 0.
    EXPECT_EQ(v.PageControl1->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), incremento);
    EXPECT_EQ(incremento->selectedText(), QStringLiteral("1"));
}

TEST_F(Verifica, UnaListaSeleccionaSinTocarElIncremento) {
    auto& v = ventana();
    auto* incremento = new QLineEdit(v.GroupBox4);
    incremento->setObjectName(QStringLiteral("Edit9"));
    incremento->setText(QStringLiteral("1"));
    MyLabel* lista = ListaCon(2, 3);
    EXPECT_FALSE(v.verificaLabels().isEmpty());
    EXPECT_EQ(v.etiquetaSeleccionada, lista);
    // For a list label the increment field's text stays unselected, since a list label has no
    // increment.
    EXPECT_EQ(incremento->selectedText(), QString());
}

TEST_F(Verifica, UnaEntradaNulaEsUnError) {
    auto& v = ventana();
    MyLabel* malo = NumeroCon(1, 10, 1, 50);
    // The null entry comes before the faulty label, so the error is raised before any label can be
    // selected.
    v.label_vector.insert(v.label_vector.begin(), nullptr);
    EXPECT_EQ(Error(), QStringLiteral("verificaLabels() - Error in label_vector."));
    EXPECT_EQ(v.etiquetaSeleccionada, nullptr); // nothing selected before the error
    // The null entry is taken out again so the window's list holds only real labels afterwards.
    v.label_vector.erase(v.label_vector.begin());
    EXPECT_NE(malo, nullptr);
}

TEST_F(Verifica, UnRangoImposibleQuedaSeleccionadoConElError) {
    auto& v = ventana();
    // An increment of 0 between 1 and 10 is an error, yet the label is still selected when the
    // exception leaves verificaLabels.
    MyLabel* e = NumeroCon(1, 10, 0, 20);
    EXPECT_EQ(Error(), TextoIdioma(107));
    EXPECT_EQ(v.etiquetaSeleccionada, e);
}

} // namespace
