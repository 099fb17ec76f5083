// The picture fit for pictures and labels at the far ends of their sizes,
// with the renderer's code built with the undefined-behaviour checker: a side
// converted beyond 32 bits stops the test instead of passing unseen.
#include "render/ImpresionEtiquetas.h"

#include <QRect>
#include <gtest/gtest.h>

namespace {

TEST(CajaImagenExtrema, UnaImagenLargaYFinaCabeSinSalirseDeLosNumeros) {
    // 134217728 × 1 pixels of 32 bits are exactly 512 MiB: a picture that is
    // admitted. The largest label side is the largest side of a window.
    constexpr int largo = 134217728, ventana = 16777215;
    const struct {
        int w, h, W, H;
        QRect caja;
    } casos[] = {
        {largo, 1, 100, 50, QRect(0, 25, 100, 0)},
        {1, largo, 100, 50, QRect(50, 0, 0, 50)},
        {largo, 1, ventana, ventana, QRect(0, ventana / 2, ventana, 0)},
        {1, largo, ventana, ventana, QRect(ventana / 2, 0, 0, ventana)},
        {1, largo, ventana, 1, QRect(ventana / 2, 0, 0, 1)},
        {2147483647, 1, 1, 1, QRect(0, 0, 1, 0)},
        {1, 2147483647, ventana, 2, QRect(ventana / 2, 0, 0, 2)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CajaImagen(c.w, c.h, c.W, c.H), c.caja)
            << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
}

} // namespace
