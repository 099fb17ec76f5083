#pragma once
// Parsing the text of a CSV file (UTF-8, without byte-order mark) into rows of
// cells. Cells lose the blanks at both ends, a quoted cell loses its quotes and
// two quote characters inside it give one, and a line break (LF, CR LF or CR)
// always ends a row, also inside quotes. Every line is a row: an empty line is
// a row of one empty cell. A quote that closes a cell early never hides the
// next separator: `"a"b,c` is the two cells `"a"b` and `c`.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct OpcionesCsv {
    char separador = ',';
    bool recortar = true; // blanks (space, TAB) at both ends of a cell go
    char comillas = '"';
    // Header row: the rows up to this index are not data (-1: every row is data).
    std::int32_t filaEncabezado = -1;
    // Row-name column: the cells up to this index are not data (-1: none).
    std::int32_t columnaNombres = -1;
};

// The data rows of a parse. The cells are pieces of the parsed text, which
// the table shares rather than copies; only cells that the parse changes
// (doubled quotes joined) are written out, into a block of the table's own.
// So a table costs 8 bytes a cell beside the text.
class TablaCsv {
public:
    // The parse refuses texts of this size or more (2 GiB).
    static constexpr std::size_t kTextoMaximo = 0x80000000u;

    std::size_t Filas() const { return inicioFila.size() - 1; }
    std::size_t CeldasDe(std::size_t fila) const { return inicioFila[fila + 1] - inicioFila[fila]; }
    // The cell's bytes; empty beyond the end of the row.
    std::string_view Celda(std::size_t fila, std::size_t columna) const;
    // The largest number of cells of a row.
    std::size_t MaximoCeldas() const { return maximoCeldas; }
    std::vector<std::string> Fila(std::size_t fila) const;

private:
    friend class LectorCsv;
    // Where a cell's bytes lie: in the text, or in `propio` when `desde` has
    // the bit `kPropio`.
    struct Tramo {
        std::uint32_t desde, hasta;
    };
    static constexpr std::uint32_t kPropio = std::uint32_t(kTextoMaximo);
    std::shared_ptr<const std::string> texto; // the parsed text, shared
    std::string propio;                       // the cells the parse changed
    std::vector<Tramo> celdas;
    std::vector<std::uint32_t> inicioFila{0}; // first cell of each row, and the end
    std::size_t maximoCeldas = 0;
};

// Parses `texto` from byte `desde` on; the table keeps the text alive and
// copies none of it. Throws std::bad_alloc when memory runs out and
// std::length_error for a text of 2 GiB or more.
TablaCsv ParseaCsv(std::shared_ptr<const std::string> texto, std::size_t desde,
                   const OpcionesCsv& opciones);
// The same on a copy of `texto`.
TablaCsv ParseaCsv(std::string_view texto, const OpcionesCsv& opciones);
