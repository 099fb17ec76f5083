#include "vardata/Csv.h"

#include <limits>
#include <stdexcept>

std::string_view TablaCsv::Celda(std::size_t fila, std::size_t columna) const {
    if (columna >= CeldasDe(fila))
        return {};
    const std::size_t i = inicioFila[fila] + columna;
    const std::size_t desde = i == 0 ? 0 : finCelda[i - 1];
    return std::string_view(texto).substr(desde, finCelda[i] - desde);
}

std::vector<std::string> TablaCsv::Fila(std::size_t fila) const {
    std::vector<std::string> r;
    r.reserve(CeldasDe(fila));
    for (std::size_t c = 0; c < CeldasDe(fila); ++c)
        r.emplace_back(Celda(fila, c));
    return r;
}

// Splits each line into cells and collects them into a table.
//
// A cell whose first character (after blanks, when trimming) is the quote
// character is a quoted text: it ends at the next quote that is not doubled,
// and two quotes inside it give one. When only blanks follow its closing
// quote before the separator or the end of the line, the cell is the quoted
// text. When anything else follows, the quote closed the cell early: the cell
// is then kept as written up to the next separator, quotes included, so that
// no separator is hidden. A quoted text that does not close on its line ends
// with the line and loses its opening quote. A quote inside a cell that does
// not begin with one is an ordinary character.
class LectorCsv {
public:
    explicit LectorCsv(const OpcionesCsv& o) : opciones(o) {}

    void Linea(std::string_view linea) {
        std::size_t i = 0;
        celdaEnFila = 0;
        for (;;) {
            i = Celda(linea, i);
            if (i >= linea.size())
                break;
            ++i; // the separator
        }
        CierraFila();
    }

    void Reserva(std::size_t bytes) { tabla.texto.reserve(bytes); }

    TablaCsv tabla;

private:
    bool EsBlanco(char c) const {
        return opciones.recortar && (c == ' ' || c == '\t') && c != opciones.separador;
    }

    // Reads the cell that starts at `i`; returns where it ends (its separator,
    // or the end of the line).
    std::size_t Celda(std::string_view linea, std::size_t i) {
        const std::size_t n = linea.size();
        const bool guardar = std::int64_t(celdaEnFila++) > opciones.columnaNombres;
        std::string& t = tabla.texto;
        const std::size_t marca = t.size();
        std::size_t desde = i;
        while (desde < n && EsBlanco(linea[desde]))
            ++desde;
        if (desde < n && linea[desde] == opciones.comillas) {
            std::size_t k = desde + 1;
            for (;;) {
                const std::size_t q = linea.find(opciones.comillas, k);
                if (q == std::string_view::npos) {
                    // Not closed on this line: the rest of the line.
                    if (guardar)
                        t.append(linea.substr(k));
                    return Guarda(guardar, n);
                }
                if (guardar)
                    t.append(linea.substr(k, q - k));
                if (q + 1 < n && linea[q + 1] == opciones.comillas) {
                    if (guardar)
                        t += opciones.comillas;
                    k = q + 2;
                    continue;
                }
                std::size_t fin = q + 1;
                while (fin < n && EsBlanco(linea[fin]))
                    ++fin;
                if (fin == n || linea[fin] == opciones.separador)
                    return Guarda(guardar, fin);
                // Closed early: the cell as written, up to the next separator.
                t.resize(marca);
                i = fin;
                break;
            }
        }
        std::size_t fin = linea.find(opciones.separador, i);
        if (fin == std::string_view::npos)
            fin = n;
        std::size_t hasta = fin;
        while (hasta > desde && EsBlanco(linea[hasta - 1]))
            --hasta;
        if (guardar)
            t.append(linea.substr(desde, hasta - desde));
        return Guarda(guardar, fin);
    }

    std::size_t Guarda(bool guardar, std::size_t fin) {
        if (guardar) {
            if (tabla.texto.size() >= std::numeric_limits<std::uint32_t>::max())
                throw std::length_error("CSV text too large");
            tabla.finCelda.push_back(std::uint32_t(tabla.texto.size()));
        }
        return fin;
    }

    void CierraFila() {
        auto& t = tabla;
        if (std::int64_t(filasVistas++) <= opciones.filaEncabezado) {
            // A header row: its cells are dropped.
            const std::uint32_t primera = t.inicioFila.back();
            t.texto.resize(primera == 0 ? 0 : t.finCelda[primera - 1]);
            t.finCelda.resize(primera);
            return;
        }
        const std::size_t celdas = t.finCelda.size() - t.inicioFila.back();
        if (celdas > t.maximoCeldas)
            t.maximoCeldas = celdas;
        t.inicioFila.push_back(std::uint32_t(t.finCelda.size()));
    }

    OpcionesCsv opciones;
    std::size_t celdaEnFila = 0;
    std::size_t filasVistas = 0;
};

TablaCsv ParseaCsv(std::string_view texto, const OpcionesCsv& opciones) {
    if (texto.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("CSV text too large");
    LectorCsv lector(opciones);
    lector.Reserva(texto.size());
    const char* p = texto.data();
    const char* const fin = p + texto.size();
    while (p < fin) {
        const char* q = p;
        while (q < fin && *q != '\n' && *q != '\r')
            ++q;
        lector.Linea(std::string_view(p, std::size_t(q - p)));
        if (q == fin)
            break;
        q += (*q == '\r' && q + 1 < fin && q[1] == '\n') ? 2 : 1;
        p = q;
    }
    return std::move(lector.tabla);
}
