#pragma once
// The per-sheet values of the labels during a print: on sheet n a sequential
// label carries Desde + (n − 1) × Incremento and a variable label its n-th
// item (the last one once the list is exhausted).
//
// `ValoresPliego` is the scope guard of one print: building it puts number
// labels on their first value and variable-text labels on their first item;
// destroying it, on every way out, brings number, barcode and variable-text
// labels back to their first value or item and redraws them. Variable-image
// and variable-QR labels keep the item the print left them on.
#include <cstdint>
#include <vector>

class MyLabel;

class ValoresPliego {
public:
    explicit ValoresPliego(std::vector<MyLabel*>* etiquetas);
    ~ValoresPliego();
    ValoresPliego(const ValoresPliego&) = delete;
    ValoresPliego& operator=(const ValoresPliego&) = delete;

    // Every label to sheet n (counted from 1). Nothing is redrawn.
    void IrAPliego(std::int32_t n);

private:
    std::vector<MyLabel*>* label_vector; // the main window's labels, not owned
};

// The guard's two ends, on their own.
void ReiniciaValores(std::vector<MyLabel*>& etiquetas);
void RestauraValores(std::vector<MyLabel*>& etiquetas);

// The value of a sequential label on sheet n: Desde + (n − 1) × Incremento,
// in 64 bits (wrapping rather than overflowing).
std::int64_t ValorEnPliego(std::int64_t desde, std::int32_t incremento, std::int32_t n);
