// The interface texts: choice of language, exact texts of the tricky entries,
// the gaps of the tables and the lookup of missing numbers.
#include "texts/Direcciones.h"
#include "texts/Textos.h"

#include <QStringView>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace {

using Tabla = std::map<std::int32_t, QString>;

// Restores the current language and the tables after every test.
class TextosTest : public ::testing::Test {
protected:
    // Copies of the language and of the three tables, taken before each test. TearDown puts them
    // back, and the tests compare the live tables against these copies.
    void SetUp() override {
        idioma = IdiomaActual;
        es = TextosES;
        en = TextosEN;
        fr = TextosFR;
    }
    void TearDown() override {
        IdiomaActual = idioma;
        TextosES = es;
        TextosEN = en;
        TextosFR = fr;
    }
    // The text in language `lengua` (0, 1, 2).
    static QString En(std::int32_t lengua, std::int32_t id) {
        // Leaves IdiomaActual at `lengua`; TearDown restores it.
        IdiomaActual = lengua;
        return TextoIdioma(id);
    }

    std::int32_t idioma = 0;
    Tabla es, en, fr;
};

// Ids that the text list lacks in every language.
const std::set<std::int32_t> kHuecos = {30,  42,  136, 144, 145, 146, 147, 158, 159,
                                        161, 162, 163, 164, 165, 166, 167, 168, 169};

// Looked up while this file's static objects are built, which may come before
// the tables' own file: the tables must already be there.
const QString kTextoEstatico = TextoIdioma(0);
const QString kTextoEstatico121 = TextoIdioma(121);

// Both values were looked up before any test changed the language, and they must be the Spanish
// entries 0 and 121.
TEST_F(TextosTest, LasTablasSirvenAOtrosObjetosEstaticos) {
    EXPECT_EQ(kTextoEstatico, QStringLiteral("&Archivo"));
    EXPECT_EQ(kTextoEstatico121, QStringLiteral("Sin impresora predeterminada."));
}

// Only 1 and 2 choose another table; 3, -1 and 1000 all give the Spanish text of id 112.
TEST_F(TextosTest, ElIdiomaEligeLaTablaYCualquierOtroValorEsEspanol) {
    struct Caso {
        std::int32_t idioma;
        const char16_t* esperado;
    };
    const Caso casos[] = {
        {0, u"Seleccionar Impresora"},     {1, u"Select Printer"},
        {2, u"Sélectionner l'imprimante"}, {3, u"Seleccionar Impresora"},
        {-1, u"Seleccionar Impresora"},    {1000, u"Seleccionar Impresora"},
    };
    for (const Caso& c : casos) {
        IdiomaActual = c.idioma;
        EXPECT_EQ(TextoIdioma(112), QString::fromUtf16(c.esperado)) << "idioma " << c.idioma;
    }
}

TEST_F(TextosTest, ElTextoDevueltoEsLaEntradaDeLaTabla) {
    IdiomaActual = 1;
    // Compares addresses: TextoIdioma returns a reference to the map entry itself, not a copy of
    // it.
    EXPECT_EQ(&TextoIdioma(112), &TextosEN.at(112));
    IdiomaActual = 2;
    EXPECT_EQ(&TextoIdioma(112), &TextosFR.at(112));
    IdiomaActual = 7;
    EXPECT_EQ(&TextoIdioma(112), &TextosES.at(112));
}

TEST_F(TextosTest, TextosSinEntrada) {
    for (std::int32_t lengua : {0, 1, 2}) {
        // Id 42 is a gap in every table and gives an empty string. Id 183 exists only in Spanish
        // and English, so French gives an empty string too.
        EXPECT_EQ(En(lengua, 42), QString()) << lengua;
        EXPECT_TRUE(En(lengua, 42).isEmpty()) << lengua;
    }
    EXPECT_EQ(En(0, 183), QStringLiteral("filas"));
    EXPECT_EQ(En(1, 183), QStringLiteral("rows"));
    EXPECT_EQ(En(2, 183), QString());
    // `fr` is the copy taken in SetUp, so this shows the French table already lacked 183 before
    // the lookups.
    EXPECT_EQ(fr.count(183), 0u);
    EXPECT_EQ(es.count(42) + en.count(42) + fr.count(42), 0u);
}

TEST_F(TextosTest, LosIdsRepetidosTienenUnSoloTexto) {
    struct Caso {
        std::int32_t id;
        const char16_t* textos[3];
    };
    const Caso casos[] = {
        {13, {u"Seleccionar Todo", u"Select All", u"Tout sélectionner"}},
        {63, {u"Cancelar", u"Cancel", u"Annuler"}},
        {72, {u"Fuente", u"Font", u"Police"}},
    };
    // Each of these ids must give exactly one text in each language, checked against the expected
    // wording in all three.
    for (const Caso& c : casos)
        for (std::int32_t lengua : {0, 1, 2})
            EXPECT_EQ(En(lengua, c.id), QString::fromUtf16(c.textos[lengua]))
                << "id " << c.id << " idioma " << lengua;
}

TEST_F(TextosTest, UnNumeroQueFaltaDaElTextoVacioSinTocarLasTablas) {
    struct Caso {
        std::int32_t lengua;
        std::int32_t id;
    };
    // Language 5 falls back to Spanish, where 30 is a gap. The other cases are ids past either
    // end, a negative id, and 183 in French.
    const Caso casos[] = {
        {0, 9999}, {1, -1}, {2, 183}, {5, 30}, {2, 1000000},
    };
    for (const Caso& c : casos) {
        IdiomaActual = c.lengua;
        EXPECT_EQ(TextoIdioma(c.id), QString()) << c.id;
        EXPECT_TRUE(TextoIdioma(c.id).isEmpty()) << c.id;
    }
    // A lookup only reads: the tables are as they were built.
    EXPECT_TRUE(TextosES == es) << "TextosES changed: " << TextosES.size() << " entries";
    EXPECT_TRUE(TextosEN == en) << "TextosEN changed: " << TextosEN.size() << " entries";
    EXPECT_TRUE(TextosFR == fr) << "TextosFR changed: " << TextosFR.size() << " entries";
    // The failed lookup of 183 in French added no entry.
    EXPECT_EQ(TextosFR.count(183), 0u);
}

// A print job's threads look texts up while the window changes the language:
// each lookup gives the text of one of the languages, and no table changes.
TEST_F(TextosTest, OtrosHilosLeenMientrasCambiaElIdioma) {
    // Taken from the SetUp copies before the threads start, so the threads compare against fixed
    // strings.
    const QString t112[3] = {es.at(112), en.at(112), fr.at(112)};
    std::atomic<bool> fin{false};
    std::atomic<int> malos{0};
    std::atomic<long> lecturas{0};
    std::vector<std::thread> hilos;
    // Four readers run while this thread keeps writing IdiomaActual.
    for (int h = 0; h < 4; ++h)
        hilos.emplace_back([&] {
            while (!fin.load()) {
                // Counts the passes of all four threads together, not per thread.
                ++lecturas;
                // A reference into whichever table the language picked at that moment.
                const QString& texto = TextoIdioma(112);
                if (texto != t112[0] && texto != t112[1] && texto != t112[2])
                    ++malos;
                // French lacks 183; the others have it.
                const QString& falta = TextoIdioma(183);
                // An empty text is accepted because it is French's answer for 183.
                if (!falta.isEmpty() && falta != es.at(183) && falta != en.at(183))
                    ++malos;
            }
        });
    // The language changes until every thread has looked up many times.
    for (int i = 0; lecturas.load() < 200000; ++i)
        IdiomaActual = i % 3;
    fin = true;
    for (std::thread& h : hilos)
        h.join();
    EXPECT_EQ(malos.load(), 0);
    EXPECT_TRUE(TextosFR == fr) << "TextosFR changed: " << TextosFR.size() << " entries";
    EXPECT_TRUE(TextosES == es) << "TextosES changed: " << TextosES.size() << " entries";
    EXPECT_TRUE(TextosEN == en) << "TextosEN changed: " << TextosEN.size() << " entries";
}

TEST_F(TextosTest, EspaciosFinosDelTexto79) {
    // The Spanish text has only plain spaces. English puts U+202F, the narrow no-break space,
    // before each number, and French puts it before 39 and before the colon.
    EXPECT_EQ(En(0, 79),
              QStringLiteral("\nLa inclinación para Code 39 debe ser una de 0, 90, 180 o "
                             "270 grados."));
    EXPECT_EQ(En(1, 79), QString::fromUtf16(u"\nThe slant for Code\u202F39 must be one "
                                            u"of\u202F0°,\u202F90°,\u202F180°, or\u202F270°."));
    EXPECT_EQ(En(2, 79), QString::fromUtf16(u"\nL'inclinaison pour le Code\u202F39 doit être l'un "
                                            u"des angles suivants\u202F: 0°, 90°, 180° ou 270°."));
    // Where the narrow spaces stand, and that no other text holds one.
    const std::vector<qsizetype> posicionesEN = {19, 37, 41, 46, 55};
    // Positions count the leading newline. In English, index 0 is the newline and "The slant for
    // Code" fills 1 to 18, so the first narrow space is at 19. In French, "L'inclinaison pour le
    // Code" fills 1 to 26, which puts it at 27.
    const std::vector<qsizetype> posicionesFR = {27, 65};
    for (std::int32_t lengua : {0, 1, 2}) {
        const Tabla& tabla = lengua == 0 ? TextosES : lengua == 1 ? TextosEN : TextosFR;
        // Every entry of every table is scanned, so a narrow space anywhere else fails with its
        // id.
        for (const auto& [id, texto] : tabla) {
            std::vector<qsizetype> posiciones;
            for (qsizetype i = 0; i < texto.size(); ++i)
                if (texto.at(i) == QChar(0x202F))
                    posiciones.push_back(i);
            if (id == 79 && lengua == 1)
                EXPECT_EQ(posiciones, posicionesEN);
            else if (id == 79 && lengua == 2)
                EXPECT_EQ(posiciones, posicionesFR);
            else
                EXPECT_TRUE(posiciones.empty()) << "id " << id << " idioma " << lengua;
        }
    }
}

TEST_F(TextosTest, FinesDeLinea) {
    for (std::int32_t lengua : {0, 1, 2})
        EXPECT_TRUE(En(lengua, 79).startsWith(u'\n')) << lengua;
    // Spanish 157 breaks its line with CR LF, while English and French use LF alone.
    EXPECT_EQ(En(0, 157), QStringLiteral("El intervalo de páginas no es válido.\r\nEscriba números "
                                         "comprendidos entre "));
    EXPECT_EQ(En(1, 157), QStringLiteral("The page range is invalid.\nEnter numbers between "));
    EXPECT_EQ(En(2, 157),
              QStringLiteral("La plage de pages est invalide.\nEntrez des numéros entre "));
    // Entry 24 keeps CR LF in all three languages, and Spanish 95 ends with two bare LFs.
    EXPECT_EQ(En(0, 24),
              QStringLiteral(" Lista de imágenes variables. Rutas completas, como en\r\n "
                             "C:\\Users\\mi_usuario\\Imagenes\\Retrato_1.jpg"));
    EXPECT_EQ(En(1, 24), QStringLiteral(" Variable image list. Full pathnames, as in\r\n "
                                        "C:\\user\\docs\\My_Image.jpg"));
    EXPECT_EQ(En(2, 24),
              QStringLiteral(" Liste d'images variables. Chemins complets, comme dans\r\n "
                             "C:\\utilisateur\\docs\\Mon_Image.jpg"));
    EXPECT_EQ(En(0, 155), QStringLiteral("1 - Original\r\n2 - Original y copia\r\n3 - Original y 2 "
                                         "copias\r\n..."));
    EXPECT_EQ(En(0, 95), QStringLiteral("Ha ocurrido un error al intentar la comunicación con la "
                                        "impresora.\n\n"));
    // A CR only ever stands before a LF, and no text holds a tab.
    for (const Tabla* tabla : {&TextosES, &TextosEN, &TextosFR})
        for (const auto& [id, texto] : *tabla) {
            EXPECT_FALSE(texto.contains(u'\t')) << id;
            for (qsizetype i = 0; i < texto.size(); ++i) {
                if (texto.at(i) == u'\r') {
                    // The bound is checked first, so a CR as the last character fails instead of
                    // reading past the end.
                    EXPECT_TRUE(i + 1 < texto.size() && texto.at(i + 1) == u'\n') << id;
                }
            }
        }
}

TEST_F(TextosTest, BlancosAlPrincipioYAlFinal) {
    struct Caso {
        std::int32_t id;
        bool enLengua[3];
    };
    // Texts that begin with a blank.
    const Caso iniciales[] = {
        {23, {true, true, true}}, {24, {true, true, true}}, {25, {true, true, true}}};
    // Texts that end with a blank.
    const Caso finales[] = {
        {114, {true, true, true}},  {116, {true, true, true}},  {157, {true, true, true}},
        {171, {true, true, true}},  {182, {true, true, true}},  {152, {false, true, true}},
        {45, {false, false, true}}, {46, {false, false, true}}, {47, {false, false, true}},
    };
    // Pairs of (language, id). For example, 152 ends with a blank only in English and French, and
    // 45 to 47 only in French.
    std::set<std::pair<std::int32_t, std::int32_t>> conInicial, conFinal;
    for (const Caso& c : iniciales)
        for (std::int32_t l : {0, 1, 2})
            if (c.enLengua[l])
                conInicial.insert({l, c.id});
    for (const Caso& c : finales)
        for (std::int32_t l : {0, 1, 2})
            if (c.enLengua[l])
                conFinal.insert({l, c.id});
    // Every text of every table: a blank at either end exactly where listed.
    for (std::int32_t l : {0, 1, 2}) {
        const Tabla& tabla = l == 0 ? TextosES : l == 1 ? TextosEN : TextosFR;
        for (const auto& [id, texto] : tabla) {
            // front() and back() need a non-empty string, so an empty entry stops the test before
            // they are called.
            ASSERT_FALSE(texto.isEmpty()) << id;
            // Both directions are checked: a listed text must have the blank, and an unlisted one
            // must not.
            EXPECT_EQ(texto.front() == u' ', conInicial.count({l, id}) == 1)
                << "id " << id << " idioma " << l;
            EXPECT_EQ(texto.back() == u' ', conFinal.count({l, id}) == 1)
                << "id " << id << " idioma " << l;
        }
    }
    EXPECT_EQ(En(2, 45), QStringLiteral("Format: "));
    EXPECT_EQ(En(1, 152), QStringLiteral("Enter a page number or a page range. For example, 100 or "
                                         "10-20 "));
    EXPECT_EQ(En(0, 116), QStringLiteral("¿Desea guardar los cambios hechos a "));
}

TEST_F(TextosTest, FiltrosYDireccionWeb) {
    // A filter is a description and a pattern joined by '|'; here the pattern *.FMC is in
    // capitals.
    EXPECT_EQ(En(0, 37), QStringLiteral("Archivo de Folimaticas (*.fmc)|*.FMC"));
    EXPECT_EQ(En(1, 37), QStringLiteral("Folimatic File (*.fmc)|*.FMC"));
    EXPECT_EQ(En(2, 37), QStringLiteral("Fichier Folimatic (*.fmc)|*.FMC"));
    const QString tipos = QStringLiteral(
        "|*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.wmf;*.emf;*.gif;*.pdf;*.xps|PNG|*.png|JPEG|*."
        "jpg;*.jpeg|Bitmaps|*.bmp|TIFF|*.tif;*.tiff|EMF|*.emf|WMF|*.wmf|GIF|*.gif|PDF|*.pdf|XPS|*."
        "xps");
    // Only the description is translated, and the list of patterns is the same tail in every
    // language.
    EXPECT_EQ(En(0, 92), QStringLiteral("Todas las imágenes compatibles") + tipos);
    EXPECT_EQ(En(1, 92), QStringLiteral("All Supported Graphics Files") + tipos);
    EXPECT_EQ(En(2, 92), QStringLiteral("Tous les fichiers graphiques pris en charge") + tipos);

    EXPECT_EQ(En(0, 160), QStringView(DireccionWebES));
    EXPECT_EQ(En(1, 160), QStringView(DireccionWebEN));
    // French has no address of its own and gives the English one.
    EXPECT_EQ(En(2, 160), QStringView(DireccionWebEN));
    EXPECT_NE(QStringView(DireccionWebES), QStringView(DireccionWebEN));
    EXPECT_TRUE(En(0, 160).startsWith(u"https://"));
}

TEST_F(TextosTest, CaracteresEspeciales) {
    // Plain double quotes in Spanish. Below, English 82 has an en dash, English 107 the acute
    // accent U+00B4 after "label", French 174 a right single quotation mark, and 88 the registered
    // sign.
    EXPECT_EQ(En(0, 108),
              QStringLiteral("Tenga en cuenta que si un valor de \"Desde\" resultara mayor "
                             "que su \"Hasta\", el \"Incremento\" deberá ser negativo."));
    EXPECT_EQ(En(1, 82), QString::fromUtf16(u"Hindu\u2013Arabic"));
    EXPECT_EQ(En(1, 107),
              QString::fromUtf16(u"There is some inconsistency in label\u00B4s properties."));
    EXPECT_EQ(En(2, 174), QString::fromUtf16(u"Ignorer l\u2019en-tête"));
    EXPECT_EQ(En(0, 88), QString::fromUtf16(u"Folimatic Vorlantix\u00AE"));
    EXPECT_EQ(En(0, 0), QStringLiteral("&Archivo"));
    EXPECT_EQ(En(1, 0), QStringLiteral("File"));
    EXPECT_EQ(En(2, 189), QStringLiteral("Logiciel pour numérotation des travaux imprimés."));
}

TEST_F(TextosTest, CadaNumeroTieneTextoSalvoLosHuecos) {
    // Read the tables directly: a lookup would add entries.
    for (std::int32_t l : {0, 1, 2}) {
        const Tabla& tabla = l == 0 ? TextosES : l == 1 ? TextosEN : TextosFR;
        // Ids 0 to 203 are the whole range; the checks on the first and last keys below make sure
        // that no table holds ids outside it.
        for (std::int32_t id = 0; id <= 203; ++id) {
            // French also lacks 183, besides the gaps that all three tables share.
            const bool falta = kHuecos.count(id) == 1 || (l == 2 && id == 183);
            const auto it = tabla.find(id);
            if (falta) {
                EXPECT_TRUE(it == tabla.end()) << "id " << id << " idioma " << l;
            } else {
                // ASSERT: a missing id ends the test, since `it->second` would then be invalid.
                ASSERT_TRUE(it != tabla.end()) << "id " << id << " idioma " << l;
                EXPECT_FALSE(it->second.isEmpty()) << "id " << id << " idioma " << l;
            }
        }
        EXPECT_EQ(tabla.begin()->first, 0);
        EXPECT_EQ(tabla.rbegin()->first, 203);
    }
}

} // namespace
