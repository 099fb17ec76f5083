// Marks above the letters of a label's text: the overlines of the Roman
// thousands and millions are drawn whole inside the label's picture, at every
// right angle, and the label keeps the size of its text cell.
#include "model/MyLabel.h"
#include "model/TextoEtiqueta.h"
#include "render/Numerales.h"
#include "support/VentanaPrueba.h"

#include <QFontMetrics>
#include <QTransform>
#include <vector>

namespace {

struct CasoMarcas {
    const char* nombre;
    std::int64_t valor;
    int angulo;
    int rayas; // horizontal strokes above the letter
};

void PrintTo(const CasoMarcas& c, std::ostream* os) {
    *os << c.nombre;
}

class MarcasSuperiores : public PruebaVentana, public ::testing::WithParamInterface<CasoMarcas> {
protected:
    // The label's picture as it shows, turned back so that the text reads upright.
    static QImage Derecha(const MyLabel& e, int angulo) {
        const QImage visible = e.Picture.copy(0, 0, e.width(), e.height());
        return visible.transformed(QTransform().rotate(angulo / 10.0));
    }
    // Groups of neighbouring rows that are dark across most of the letter:
    // the overline strokes (the letter's own rows are dark in its stems only).
    static std::vector<std::pair<int, int>> Rayas(const QImage& img, int anchoLetra) {
        std::vector<std::pair<int, int>> grupos;
        for (int y = 0; y < img.height(); ++y) {
            int oscuros = 0;
            for (int x = 0; x < img.width(); ++x)
                oscuros += qGray(img.pixel(x, y)) < 128;
            if (oscuros < anchoLetra * 6 / 10)
                continue;
            if (!grupos.empty() && grupos.back().second == y - 1)
                grupos.back().second = y;
            else
                grupos.emplace_back(y, y);
        }
        return grupos;
    }
};

TEST_P(MarcasSuperiores, LasRayasSeVenEnteras) {
    const CasoMarcas& c = GetParam();
    auto* e = new MyLabel(0, ventana().Panel2, etNumero, true);
    ventana().label_vector.push_back(e);
    e->Numeracion = 3;
    const QString texto = e->GeneraTexto(c.valor);
    e->DibujaTextoRotado(texto, e->CanvasFont, c.angulo, false);

    // The size of the rotated text cell, whatever the marks.
    const QFont fuente = FuenteEnPixeles(e->CanvasFont);
    QImage medida(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(fuente, &medida);
    const QSize celda(fm.horizontalAdvance(texto), fm.height());
    EXPECT_EQ(e->size(), c.angulo % 1800 == 0 ? celda : celda.transposed());

    const QImage derecha = Derecha(*e, c.angulo);
    ASSERT_EQ(derecha.size(), celda);
    const auto rayas = Rayas(derecha, fm.horizontalAdvance(QStringLiteral("M")));
    ASSERT_EQ(static_cast<int>(rayas.size()), c.rayas) << texto.toStdString();
    // The strokes lie apart from each other and inside the picture.
    for (size_t i = 1; i < rayas.size(); ++i)
        EXPECT_GT(rayas[i].first, rayas[i - 1].second + 1);
    if (!rayas.empty())
        EXPECT_GE(rayas.front().first, 0);
    // The letter is not cut at the bottom: the last row is empty.
    for (int x = 0; x < derecha.width(); ++x)
        ASSERT_GE(qGray(derecha.pixel(x, derecha.height() - 1)), 128) << x;
}

INSTANTIATE_TEST_SUITE_P(Romanos, MarcasSuperiores,
                         ::testing::Values(CasoMarcas{"MilMillones", 1000000000, 0, 2},
                                           CasoMarcas{"MilMillonesA90", 1000000000, 900, 2},
                                           CasoMarcas{"MilMillonesA180", 1000000000, 1800, 2},
                                           CasoMarcas{"MilMillonesA270", 1000000000, 2700, 2},
                                           CasoMarcas{"UnMillon", 1000000, 0, 1},
                                           CasoMarcas{"UnMillonA180", 1000000, 1800, 1},
                                           CasoMarcas{"Mil", 1000, 0, 0}),
                         [](const ::testing::TestParamInfo<CasoMarcas>& i) {
                             return std::string(i.param.nombre);
                         });

TEST(BajadaLineaBase, SoloConMarcasQueNoCabenYSinCortarAbajo) {
    QFont f(QStringLiteral("Arial"));
    const QString doble = QStringLiteral("M") + QChar(0x033F);
    for (int px : {13, 16, 20, 27, 40, 80}) {
        f.setPixelSize(px);
        QImage medida(1, 1, QImage::Format_RGB32);
        const QFontMetrics fm(f, &medida);
        SCOPED_TRACE(px);
        EXPECT_EQ(BajadaLineaBase(f, QStringLiteral("MCMXCIX")), 0);
        EXPECT_EQ(BajadaLineaBase(f, QString()), 0);
        const int bajada = BajadaLineaBase(f, doble);
        EXPECT_GE(bajada, 0);
        EXPECT_LE(bajada, fm.descent());
    }
    f.setPixelSize(27);
    EXPECT_GT(BajadaLineaBase(f, doble), 0); // the labels' default size needs it
}

} // namespace
