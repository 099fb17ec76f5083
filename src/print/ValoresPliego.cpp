#include "print/ValoresPliego.h"

#include "app/Main.h"
#include "model/MyLabel.h"

namespace {

bool Secuencial(const MyLabel* e) {
    return e->Tipo <= etCode128;
}

// Sums in 64 bits that wrap instead of overflowing.
std::int64_t Suma(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// n − 1 as a 32-bit number.
std::int32_t Anterior(std::int32_t n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - 1u);
}

// The item index of sheet n: n − 1 widened with its sign, taken unsigned, so
// that a negative index counts as past the end.
std::uint64_t IndiceDePliego(std::int32_t n) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(Anterior(n)));
}

// Back to the first value or item, redrawn on screen.
void Restaura(MyLabel* e) {
    switch (e->Tipo) {
    case etNumero:
        e->ValorActual = e->Desde;
        e->GeneraTexto(e->Desde);
        e->Redibuja();
        break;
    case etCode39:
    case etCode128:
        e->ValorActual = e->Desde;
        e->GeneraTexto(e->Desde);
        e->GeneraCodigoBarras(e->Texto, e->Tipo);
        e->Picture = e->pBitmap ? *e->pBitmap : QImage();
        e->update();
        break;
    case etTextoVariable:
        e->SeleccionaItem(0);
        e->GeneraTextoVariable(e->ItemActual);
        e->Redibuja();
        break;
    default: // variable image and QR keep the item the print left them on
        break;
    }
}

} // namespace

std::int64_t ValorEnPliego(std::int64_t desde, std::int32_t incremento, std::int32_t n) {
    const std::int64_t pasos = static_cast<std::int64_t>(Anterior(n)) * incremento;
    return Suma(desde, pasos);
}

void ReiniciaValores(std::vector<MyLabel*>& etiquetas) {
    const std::size_t n = etiquetas.size();
    for (std::size_t i = 0; i < n; ++i) {
        MyLabel* e = etiquetas[i];
        if (e->Tipo == etNumero)
            e->ValorActual = e->Desde;
        else if (e->Tipo == etTextoVariable)
            e->SeleccionaItem(0);
    }
}

void RestauraValores(std::vector<MyLabel*>& etiquetas) {
    const std::size_t n = etiquetas.size();
    for (std::size_t i = 0; i < n && i < etiquetas.size(); ++i) {
        // A label that cannot be drawn again (a Roman numeral out of range, a
        // barcode that cannot be encoded) keeps its value; the others go on.
        try {
            Restaura(etiquetas[i]);
        } catch (...) {
        }
    }
}

ValoresPliego::ValoresPliego(std::vector<MyLabel*>* etiquetas) : label_vector(etiquetas) {
    ReiniciaValores(*label_vector);
}

ValoresPliego::~ValoresPliego() {
    RestauraValores(*label_vector);
}

void ValoresPliego::IrAPliego(std::int32_t n) {
    for (MyLabel* e : *label_vector) {
        if (Secuencial(e))
            e->ValorActual = ValorEnPliego(e->Desde, e->Incremento, n);
        else
            e->SeleccionaItem(IndiceDePliego(n));
    }
}

void TFFolimatic::SiguientePliego() {
    for (MyLabel* e : label_vector) {
        if (Secuencial(e))
            e->ValorActual = Suma(e->ValorActual, e->Incremento);
        else
            e->SeleccionaItem(
                static_cast<std::uint64_t>(static_cast<std::int64_t>(e->IndiceItem) + 1));
    }
}
