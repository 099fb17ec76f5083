// The check of the labels against the number of sheets before a print run.
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QLineEdit>
#include <QTabWidget>

namespace {

// Text of an unsigned count such as sheets or items; Con below does the same for signed label
// values.
QString Sin(std::uint64_t v) {
    return QString::number(v);
}
QString Con(std::int64_t v) {
    return QString::number(v);
}

// Asks whether to go on when a variable-text list has fewer items than sheets. IdiomaActual 1
// gives English, 2 French, and any other value Spanish.
QString PreguntaLista(std::uint64_t c, std::uint64_t n) {
    switch (IdiomaActual) {
    case 1:
        return QStringLiteral("The number of variable data (") + Sin(c) +
               QStringLiteral(") is less than the numbers of pages to print (") + Sin(n) +
               QStringLiteral(").\nThe last data will be repeated in the remaining pages.\n\n"
                              "Continue anyway?");
    case 2:
        return QStringLiteral("Le nombre de données variables (") + Sin(c) +
               QStringLiteral(") est inférieur au nombre de pages à imprimer (") + Sin(n) +
               QStringLiteral(").\nLa dernière donnée sera répétée sur les pages restantes.\n\n"
                              "Continuer quand même\u202F?");
    default:
        return QStringLiteral("La cantidad de datos variables (") + Sin(c) +
               QStringLiteral(") es menor que la cantidad de pliegos a imprimir (") + Sin(n) +
               QStringLiteral(").\nSe repetirá el último dato en los pliegos restantes.\n\n"
                              "¿Desea continuar de todos modos?");
    }
}

// Asks whether to go on when a number label's range, stepped by its increment, runs out before the
// last sheet.
QString PreguntaRango(std::uint64_t n, std::int64_t d, std::int64_t h, std::int32_t i) {
    switch (IdiomaActual) {
    case 1:
        return QStringLiteral("There is an inconsistency in label data.\nPrinting ") + Sin(n) +
               QStringLiteral(" pages, from ") + Con(d) + QStringLiteral(" to ") + Con(h) +
               QStringLiteral(", incremented by ") + Con(i) +
               QStringLiteral(", will produce pages with no labels.\n\nContinue anyway?");
    case 2:
        return QStringLiteral("Il y a une incohérence dans les données d'étiquette.\n"
                              "Impression de ") +
               Sin(n) + QStringLiteral(" pages, de ") + Con(d) + QStringLiteral(" à ") + Con(h) +
               QStringLiteral(", incrémentées de ") + Con(i) +
               QStringLiteral(", cela produira des pages sans étiquettes.\n\n"
                              "Continuer quand même\u202F?");
    default:
        return QStringLiteral("Hay una inconsistencia en los datos de la etiqueta considerada:\n"
                              "En ") +
               Sin(n) + QStringLiteral(" pliegos, si se imprimiera desde ") + Con(d) +
               QStringLiteral(", hasta ") + Con(h) + QStringLiteral(", con incrementos de ") +
               Con(i) +
               QStringLiteral(", quedarían pliegos sin etiquetas.\n\n"
                              "¿Desea continuar de todos modos?");
    }
}

// |h − d| without overflow.
std::uint64_t Distancia(std::int64_t d, std::int64_t h) {
    // The subtraction is done unsigned, so the exact gap fits even for the widest spread. For
    // example, d = INT64_MIN and h = INT64_MAX give 2^64 − 1.
    return h >= d ? static_cast<std::uint64_t>(h) - static_cast<std::uint64_t>(d)
                  : static_cast<std::uint64_t>(d) - static_cast<std::uint64_t>(h);
}

// The value is widened to 64 bits before negating, so INT32_MIN gives 2147483648 instead of
// overflowing.
std::uint64_t Magnitud(std::int32_t i) {
    return i < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(static_cast<std::int64_t>(i))
                 : static_cast<std::uint64_t>(i);
}

} // namespace

// Only the first label with a problem is reported, after it has been selected. The result is empty
// when every label passes. A null label, or a wrong-signed increment when Desde ≤ Hasta, raises an
// exception instead.
QString TFFolimatic::verificaLabels() {
    // The label concerned is selected and shown in the property panel; for a
    // number label the increment field takes the focus.
    auto selecciona = [this](MyLabel* e, bool foco) {
        // The previous selection is cleared first, so at most one label shows as selected.
        if (etiquetaSeleccionada)
            etiquetaSeleccionada->Deselecciona();
        etiquetaSeleccionada = e;
        e->Selecciona();
        PageControl1->setCurrentIndex(2);
        MuestraPropiedades(e);
        if (foco) {
            // When no child named Edit9 exists, the focus step is skipped.
            if (auto* incremento = findChild<QLineEdit*>(QStringLiteral("Edit9"))) {
                incremento->setFocus();
                incremento->selectAll();
            }
        }
    };

    for (MyLabel* e : label_vector) {
        if (!e)
            throw Exception(QStringLiteral("verificaLabels() - Error in label_vector."));
        if (e->Tipo == etTextoVariable) {
            const std::uint64_t c = e->vData.size();
            const std::uint64_t n = e->n_pliegos;
            // No question is asked when the list covers every sheet or has fewer than two items.
            // For example, c = 3 and n = 5 asks; c = 1 and n = 5 does not.
            if (c >= n || c < 2)
                continue;
            selecciona(e, false);
            return PreguntaLista(c, n);
        }
        if (e->Tipo != etNumero)
            continue;
        const std::uint64_t n = e->n_pliegos;
        // A single sheet only uses Desde, so the range is not checked.
        if (n == 1)
            continue;
        const std::int64_t d = e->Desde;
        const std::int64_t h = e->Hasta;
        const std::int32_t i = e->Incremento;
        // The increment's sign must point from Desde towards Hasta, and equal ends need a zero
        // increment. For example, d = 10, h = 1, i = 2 fails here.
        if ((h < d && i >= 0) || (h > d && i <= 0) || (h == d && i != 0)) {
            selecciona(e, true);
            if (d > h)
                return TextoIdioma(107) + QStringLiteral("\n") + TextoIdioma(108);
            // For Desde < Hasta with i ≤ 0, or equal ends with i ≠ 0, an exception is raised
            // rather than a question returned.
            throw Exception(TextoIdioma(107));
        }
        // Equal ends with a zero increment put the same value on every sheet.
        if (h == d && i == 0)
            continue;
        // The range holds ⌊|h − d| ÷ |i|⌋ + 1 values; n sheets need n of them.
        if (n == 0 || n - 1 <= Distancia(d, h) / Magnitud(i))
            continue;
        // Magnitud(i) is nonzero here, because every zero increment has been dealt with above.
        // Comparing against n − 1 avoids adding 1 to the quotient. For example, d = 1, h = 10, i =
        // 3 holds 4 values, so n = 5 reaches this question.
        selecciona(e, true);
        return PreguntaRango(n, d, h, i);
    }
    return QString();
}
