// File names in the order Windows lists an NTFS folder: each UTF-16 unit
// upper-cased alone, then compared as numbers.
#include "platform/OrdenNombres.h"

#include <gtest/gtest.h>

using namespace plataforma;

namespace {

TEST(OrdenNombres, CadaParEnElOrdenDeUnaCarpetaNtfs) {
    struct Caso {
        const char16_t* antes;
        const char16_t* despues;
    };
    const Caso casos[] = {
        {u"foto1.png", u"foto10.png"}, // "." before "0"
        {u"foto10.png", u"foto2.png"}, // no number order
        {u"a.png", u"B.png"},          // case is not looked at
        {u"Foto3.png", u"foto4.png"},
        {u"zorro.png", u"_x.png"},    // upper-cased: "Z" before "_"
        {u"Zeta.png", u"ábaco.png"},  // an accent sorts by its code after "Z"
        {u"ábaco.png", u"Árbol.png"}, // "Á" and "á" are one letter
        {u"ÉL.png", u"éxito.png"},
        {u"st.png", u"ß.png"},              // "ß" stays one letter, it is no "SS"
        {u"Ā.png", u"ÿ.png"},               // "ÿ" is "Ÿ" (U+0178), after "Ā" (U+0100)
        {u"\U0001F600.png", u"\uFF5A.png"}, // UTF-16 units, not code points
        {u"foto", u"foto.png"},             // a name before its longer ones
        {u"FOTO.png", u"foto.png"},         // equal but for case: their own units
    };
    for (const Caso& c : casos) {
        const QString a = QString::fromUtf16(c.antes);
        const QString b = QString::fromUtf16(c.despues);
        SCOPED_TRACE(a.toStdString() + " < " + b.toStdString());
        EXPECT_TRUE(NombreAntesQue(a, b));
        EXPECT_FALSE(NombreAntesQue(b, a));
    }
    EXPECT_FALSE(NombreAntesQue(QStringLiteral("foto.png"), QStringLiteral("foto.png")));
}

TEST(OrdenNombres, OrdenaUnaListaRevuelta) {
    std::vector<QString> nombres;
    for (const char16_t* n : {u"foto3.png", u"_foto.png", u"Foto1.png", u"ábaco.jpg", u"foto10.png",
                              u"Zeta.png", u"foto2.PNG", u"Árbol.png", u"FOTO5.png"})
        nombres.push_back(QString::fromUtf16(n));
    OrdenaNombres(nombres);
    std::vector<QString> esperado;
    for (const char16_t* n : {u"Foto1.png", u"foto10.png", u"foto2.PNG", u"foto3.png", u"FOTO5.png",
                              u"Zeta.png", u"_foto.png", u"ábaco.jpg", u"Árbol.png"})
        esperado.push_back(QString::fromUtf16(n));
    EXPECT_EQ(nombres, esperado);
}

} // namespace
