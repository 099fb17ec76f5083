// Parsing CSV text with the import's settings: trimming, quotes removed and
// doubled quotes joined, every line a row, quotes that close a cell early.
#include "vardata/Csv.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using Filas = std::vector<std::vector<std::string>>;

// Copies every row of the table, in order, into plain vectors so a whole parse can be compared
// with one EXPECT_EQ; a table with no rows gives an empty vector.
Filas Todas(const TablaCsv& t) {
    Filas r;
    for (std::size_t f = 0; f < t.Filas(); ++f)
        r.push_back(t.Fila(f));
    return r;
}

// Builds the options for one case: separator, quote character, whether cells are trimmed, and the
// header row to drop. The default of -1 keeps every line, while the cases that pass 0 lose their
// first line, as "encabezado fuera" shows.
OpcionesCsv Con(char separador, char comillas = '"', bool recortar = true, int encabezado = -1) {
    OpcionesCsv o;
    o.separador = separador;
    o.comillas = comillas;
    o.recortar = recortar;
    o.filaEncabezado = encabezado;
    return o;
}

// One row of the case table: a readable name, the raw text, the options it is parsed with, and the
// exact rows expected back.
struct CasoCsv {
    const char* nombre;
    std::string texto;
    OpcionesCsv opciones;
    Filas filas;
};

// A case shows itself by its name in test listings.
void PrintTo(const CasoCsv& c, std::ostream* os) {
    *os << c.nombre;
}

// Test parameter names may only hold letters, digits and underscores, so every other byte becomes
// '_'. For example, "CR LF" becomes "CR_LF", and each byte of a multi-byte character becomes its
// own '_'.
std::string NombreCaso(const ::testing::TestParamInfo<CasoCsv>& info) {
    std::string n = info.param.nombre;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

class ParseaCsvTabla : public ::testing::TestWithParam<CasoCsv> {};

// Checks the cells and also that MaximoCeldas equals the longest expected row. For "filas de
// distinto largo" that is 3, from "c,d,e"; for "vacio" it is 0, since no row exists.
TEST_P(ParseaCsvTabla, FilasYCeldas) {
    const CasoCsv& c = GetParam();
    const TablaCsv t = ParseaCsv(c.texto, c.opciones);
    EXPECT_EQ(Todas(t), c.filas);
    std::size_t maximo = 0;
    for (const auto& f : c.filas)
        maximo = std::max(maximo, f.size());
    EXPECT_EQ(t.MaximoCeldas(), maximo);
}

// Each case names a single rule of the parser: line endings, separators, trimming, quote removal,
// quotes that close early, headers, and bytes that are not ASCII.
INSTANTIATE_TEST_SUITE_P(
    Casos, ParseaCsvTabla,
    ::testing::Values(
        CasoCsv{"filas de distinto largo", "a,b\nc,d,e", Con(','), {{"a", "b"}, {"c", "d", "e"}}},
        CasoCsv{"vacio", "", Con(','), {}}, CasoCsv{"solo un salto", "\n", Con(','), {{""}}},
        CasoCsv{"linea vacia es una celda vacia", "a\n\nb", Con(','), {{"a"}, {""}, {"b"}}},
        CasoCsv{"linea de blancos", "a\n  \t \nb", Con(','), {{"a"}, {""}, {"b"}}},
        CasoCsv{"salto al final no suma fila", "a\nb\n", Con(','), {{"a"}, {"b"}}},
        CasoCsv{"CR LF", "a,b\r\nc\r\n", Con(','), {{"a", "b"}, {"c"}}},
        CasoCsv{"solo CR", "a\rb\r", Con(','), {{"a"}, {"b"}}},
        CasoCsv{"CR CR LF", "a\r\r\nb", Con(','), {{"a"}, {""}, {"b"}}},
        // A line break always ends the row, also inside quotes.
        CasoCsv{
            "salto dentro de comillas", "\"a\nb\",c\nd", Con(','), {{"a"}, {"b\"", "c"}, {"d"}}},
        CasoCsv{"salto CR LF dentro de comillas",
                "x,\"uno\r\ndos\"",
                Con(','),
                {{"x", "uno"}, {"dos\""}}},
        CasoCsv{"punto y coma", "a,b;c", Con(';'), {{"a,b", "c"}}},
        CasoCsv{"tabulador", "a\tb c\t", Con('\t'), {{"a", "b c", ""}}},
        CasoCsv{"tabulador con blancos", " a \t b ", Con('\t'), {{"a", "b"}}},
        CasoCsv{"espacio", "a b  c", Con(' '), {{"a", "b", "", "c"}}},
        CasoCsv{"otro caracter", "a|b,c|", Con('|'), {{"a", "b,c", ""}}},
        CasoCsv{"celdas vacias al final", "a,,", Con(','), {{"a", "", ""}}},
        CasoCsv{"comillas quitadas", "\"a,b\",\"c\"", Con(','), {{"a,b", "c"}}},
        CasoCsv{
            "comillas dobles juntadas", "\"di \"\"hola\"\"\",x", Con(','), {{"di \"hola\"", "x"}}},
        CasoCsv{"celda de dos comillas", "\"\",a", Con(','), {{"", "a"}}},
        CasoCsv{"apostrofo", "'a;b';'it''s'", Con(';', '\''), {{"a;b", "it's"}}},
        CasoCsv{"comilla doble con apostrofo", "\"a\";'b'", Con(';', '\''), {{"\"a\"", "b"}}},
        CasoCsv{
            "comilla en medio de celda sin comillas", "ab\"c\",d", Con(','), {{"ab\"c\"", "d"}}},
        // A quote that closes a cell early does not hide the next separator:
        // the cell is kept as written.
        CasoCsv{"comilla que cierra antes", "\"a\"b,c", Con(','), {{"\"a\"b", "c"}}},
        CasoCsv{"comilla al final de celda sin comillas", "a\"b,c\"", Con(','), {{"a\"b", "c\""}}},
        CasoCsv{"comillas entre blancos", "a \"b,c\" d", Con(','), {{"a \"b", "c\" d"}}},
        CasoCsv{"texto tras la comilla de cierre y blancos",
                "  \"a,b\" x ,c",
                Con(','),
                {{"\"a,b\" x", "c"}}},
        CasoCsv{
            "otra comilla tras el cierre", "\"a\"x\",c,\"d\"", Con(','), {{"\"a\"x\"", "c", "d"}}},
        CasoCsv{"comilla que cierra antes con apostrofo",
                "'a'b;c;'d;e'",
                Con(';', '\''),
                {{"'a'b", "c", "d;e"}}},
        CasoCsv{"comilla que cierra antes sin recortar",
                "\"a\" ,b",
                Con(',', '"', false),
                {{"\"a\" ", "b"}}},
        CasoCsv{"comillas sin cerrar hasta el fin de linea",
                "x,\"a,\"\"b\nc",
                Con(','),
                {{"x", "a,\"b"}, {"c"}}},
        CasoCsv{"blancos a ambos lados", "  a  ,\tb\t, c d ", Con(','), {{"a", "b", "c d"}}},
        CasoCsv{
            "blancos dentro de comillas se quedan", "  \"  a  \"  ,b", Con(','), {{"  a  ", "b"}}},
        CasoCsv{"sin recortar", "  a  ,b\t", Con(',', '"', false), {{"  a  ", "b\t"}}},
        CasoCsv{"sin recortar linea de blancos", "   ", Con(',', '"', false), {{"   "}}},
        CasoCsv{"encabezado fuera", "h1,h2\na,b\nc", Con(',', '"', true, 0), {{"a", "b"}, {"c"}}},
        CasoCsv{"encabezado con comillas dobles fuera",
                "\"h\"\"1\",x\n\"a\"\"b\",\"c\"\"\"",
                Con(',', '"', true, 0),
                {{"a\"b", "c\""}}},
        CasoCsv{"solo encabezado", "h1,h2\n", Con(',', '"', true, 0), {}},
        CasoCsv{"byte cero", std::string("a\0b,c", 5), Con(','), {{std::string("a\0b", 3), "c"}}},
        CasoCsv{"UTF-8", "é,日本\n€", Con(','), {{"é", "日本"}, {"€"}}}),
    NombreCaso);

// columnaNombres = 0 drops the first cell of every row, so "n1,a,b" keeps a and b, and "n2,c"
// keeps only c.
TEST(ParseaCsv, ColumnaDeNombresFuera) {
    OpcionesCsv o;
    o.columnaNombres = 0;
    const TablaCsv t = ParseaCsv("n1,a,b\nn2,c", o);
    EXPECT_EQ(Todas(t), (Filas{{"a", "b"}, {"c"}}));
}

// The table shares the text it parses: cells are pieces of it, not copies;
// only a cell whose doubled quotes are joined is written apart.
TEST(ParseaCsv, LasCeldasSonTrozosDelTextoCompartido) {
    // The text opens with three prefix bytes that the start offset of 3, passed below, skips. The
    // cells mix a plain cell, a quoted cell with blanks around it, and a quoted cell with a
    // doubled quote.
    auto texto = std::make_shared<const std::string>("\xEF\xBB\xBF"
                                                     "a, \"b,c\" ,\"d\"\"e\"\nf");
    // This overload takes the shared text and the offset where parsing starts, so the table can
    // point straight into that buffer.
    const TablaCsv t = ParseaCsv(texto, 3, OpcionesCsv{});
    ASSERT_EQ(Todas(t), (Filas{{"a", "b,c", "d\"e"}, {"f"}}));
    // True when the view's first byte lies inside the shared buffer, meaning the cell was not
    // copied.
    const auto dentro = [&](std::string_view celda) {
        return celda.data() >= texto->data() && celda.data() < texto->data() + texto->size();
    };
    // "a" starts right after the three skipped bytes.
    EXPECT_EQ(t.Celda(0, 0).data(), texto->data() + 3);
    // 7 = 3 skipped bytes + "a," + one blank + the opening quote, so trimming and quote removal
    // only move the start of the view.
    EXPECT_EQ(t.Celda(0, 1).data(), texto->data() + 7);
    // The doubled quote in "d""e" has to be joined, so that cell cannot be a slice of the original
    // text.
    EXPECT_FALSE(dentro(t.Celda(0, 2)));
    // "f" is the last byte of the text.
    EXPECT_EQ(t.Celda(1, 0).data(), texto->data() + texto->size() - 1);
    // The table keeps the text alive.
    const std::weak_ptr<const std::string> debil = texto;
    // Drops the test's own reference. The weak pointer stays alive only because the table still
    // holds one.
    texto.reset();
    EXPECT_FALSE(debil.expired());
    EXPECT_EQ(t.Celda(0, 1), "b,c");
}

// CeldasDe counts only the cells written in a row. Asking for any column past that count gives an
// empty view rather than failing, even a column as far out as 99.
TEST(ParseaCsv, CeldaMasAllaDelFinDeLaFilaEsVacia) {
    const TablaCsv t = ParseaCsv("a,b\nc", OpcionesCsv{});
    ASSERT_EQ(t.Filas(), 2u);
    EXPECT_EQ(t.CeldasDe(1), 1u);
    EXPECT_EQ(t.Celda(1, 0), "c");
    EXPECT_EQ(t.Celda(1, 1), "");
    EXPECT_EQ(t.Celda(1, 99), "");
    EXPECT_EQ(t.Celda(0, 1), "b");
}

// A single 10 MiB line with no separator must come back as one cell of exactly that length,
// followed by the next row.
TEST(ParseaCsv, UnaLineaDeDiezMegasEsUnaCelda) {
    std::string linea(10 * 1024 * 1024, 'x');
    linea += "\ny";
    const TablaCsv t = ParseaCsv(linea, OpcionesCsv{});
    ASSERT_EQ(t.Filas(), 2u);
    EXPECT_EQ(t.Celda(0, 0).size(), 10u * 1024 * 1024);
    EXPECT_EQ(t.Celda(1, 0), "y");
}

TEST(ParseaCsv, MuchasCeldasVacias) {
    // A line of separators: one empty cell more than separators.
    const std::string comas(200000, ',');
    const TablaCsv t = ParseaCsv(comas + "\na", OpcionesCsv{});
    ASSERT_EQ(t.Filas(), 2u);
    // 200000 separators split the line into 200001 cells, and that row is also the widest in the
    // table.
    EXPECT_EQ(t.CeldasDe(0), 200001u);
    EXPECT_EQ(t.MaximoCeldas(), 200001u);
    EXPECT_EQ(t.Celda(1, 0), "a");
}

} // namespace
