#include "vardata/Csv.h"

#include "platform/Memoria.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

std::string_view TablaCsv::Celda(std::size_t fila, std::size_t columna) const {
    if (columna >= CeldasDe(fila))
        return {};
    const Tramo t = celdas[inicioFila[fila] + columna];
    if (t.desde & kPropio)
        return std::string_view(propio).substr(t.desde & ~kPropio, t.hasta - (t.desde & ~kPropio));
    return std::string_view(*texto).substr(t.desde, t.hasta - t.desde);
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
    LectorCsv(const OpcionesCsv& o, std::shared_ptr<const std::string> texto) : opciones(o) {
        base = texto->data();
        tabla.texto = std::move(texto);
    }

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

    void Reserva(std::size_t celdas, std::size_t filas) {
        tabla.celdas.reserve(celdas);
        plataforma::PaginasGrandes(tabla.celdas.data(), celdas * sizeof(TablaCsv::Tramo));
        tabla.inicioFila.reserve(filas + 1);
        plataforma::PaginasGrandes(tabla.inicioFila.data(), (filas + 1) * sizeof(std::uint32_t));
    }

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
        const char comillas = opciones.comillas;
        std::size_t desde = i;
        while (desde < n && EsBlanco(linea[desde]))
            ++desde;
        if (desde < n && linea[desde] == comillas) {
            std::size_t k = desde + 1;
            bool dobles = false;
            for (;;) {
                const std::size_t q = linea.find(comillas, k);
                if (q == std::string_view::npos) {
                    // Not closed on this line: the rest of the line.
                    if (guardar)
                        GuardaCitada(linea.substr(desde + 1), dobles);
                    return n;
                }
                if (q + 1 < n && linea[q + 1] == comillas) {
                    dobles = true;
                    k = q + 2;
                    continue;
                }
                std::size_t fin = q + 1;
                while (fin < n && EsBlanco(linea[fin]))
                    ++fin;
                if (fin == n || linea[fin] == opciones.separador) {
                    if (guardar)
                        GuardaCitada(linea.substr(desde + 1, q - desde - 1), dobles);
                    return fin;
                }
                // Closed early: the cell as written, up to the next separator.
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
            Guarda(linea.substr(desde, hasta - desde));
        return fin;
    }

    // A piece of the text as a cell.
    void Guarda(std::string_view celda) {
        const auto desde = std::uint32_t(celda.data() - base);
        tabla.celdas.push_back({desde, desde + std::uint32_t(celda.size())});
    }

    // The inside of a quoted text: two quotes give one.
    void GuardaCitada(std::string_view celda, bool dobles) {
        if (!dobles)
            return Guarda(celda);
        std::string& p = tabla.propio;
        const std::size_t desde = p.size();
        for (std::size_t k = 0; k < celda.size(); ++k) {
            p += celda[k];
            if (celda[k] == opciones.comillas && k + 1 < celda.size() &&
                celda[k + 1] == opciones.comillas)
                ++k;
        }
        if (p.size() >= TablaCsv::kPropio)
            throw std::length_error("CSV text too large");
        tabla.celdas.push_back({std::uint32_t(desde) | TablaCsv::kPropio, std::uint32_t(p.size())});
    }

    void CierraFila() {
        auto& t = tabla;
        if (std::int64_t(filasVistas++) <= opciones.filaEncabezado) {
            // A header row: its cells are dropped.
            const std::uint32_t primera = t.inicioFila.back();
            for (std::size_t c = primera; c < t.celdas.size(); ++c)
                if (t.celdas[c].desde & TablaCsv::kPropio) {
                    t.propio.resize(t.celdas[c].desde & ~TablaCsv::kPropio);
                    break;
                }
            t.celdas.resize(primera);
            return;
        }
        const std::size_t celdas = t.celdas.size() - t.inicioFila.back();
        if (celdas > t.maximoCeldas)
            t.maximoCeldas = celdas;
        t.inicioFila.push_back(std::uint32_t(t.celdas.size()));
    }

    OpcionesCsv opciones;
    const char* base = nullptr;
    std::size_t celdaEnFila = 0;
    std::size_t filasVistas = 0;
};

TablaCsv ParseaCsv(std::shared_ptr<const std::string> texto, std::size_t desde,
                   const OpcionesCsv& opciones) {
    if (!texto)
        texto = std::make_shared<const std::string>();
    if (texto->size() >= TablaCsv::kTextoMaximo)
        throw std::length_error("CSV text too large");
    const std::string_view todo = std::string_view(*texto).substr(std::min(desde, texto->size()));
    // Every separator and line break at most ends a cell: room for them all
    // at once, so that the table is not copied while it grows.
    std::size_t separadores = 0, saltos = 0;
    for (const char c : todo) {
        separadores += c == opciones.separador;
        saltos += c == '\n' || c == '\r';
    }
    LectorCsv lector(opciones, std::move(texto));
    lector.Reserva(separadores + saltos + 1, saltos + 1);
    const char* p = todo.data();
    const char* const fin = p + todo.size();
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

TablaCsv ParseaCsv(std::string_view texto, const OpcionesCsv& opciones) {
    if (texto.size() >= TablaCsv::kTextoMaximo)
        throw std::length_error("CSV text too large");
    return ParseaCsv(std::make_shared<const std::string>(texto), 0, opciones);
}
