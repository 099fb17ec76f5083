#include "vardata/Csv.h"

#include <csv.h>
#include <exception>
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

// Collects libcsv's fields and rows into a table, one line at a time.
class LectorCsv {
public:
    explicit LectorCsv(const OpcionesCsv& o) : opciones(o) {
        if (csv_init(&parser, 0) != 0)
            throw std::runtime_error("csv_init");
        csv_set_delim(&parser, static_cast<unsigned char>(o.separador));
        csv_set_quote(&parser, static_cast<unsigned char>(o.comillas));
        // libcsv removes spaces and tabs around unquoted cells; without
        // trimming nothing counts as a blank.
        if (!o.recortar)
            csv_set_space_func(&parser, [](unsigned char) { return 0; });
    }
    ~LectorCsv() { csv_free(&parser); }
    LectorCsv(const LectorCsv&) = delete;
    LectorCsv& operator=(const LectorCsv&) = delete;

    void Linea(const char* datos, std::size_t largo) {
        filaCerrada = false;
        if (largo > 0 && csv_parse(&parser, datos, largo, Campo, FinFila, this) != largo)
            Falla();
        if (csv_fini(&parser, Campo, FinFila, this) != 0)
            Falla();
        if (!filaCerrada) {
            // A line that gave the parser nothing (empty, or only blanks).
            Campo(nullptr, 0, this);
            FinFila(0, this);
        }
        if (error)
            std::rethrow_exception(error);
    }

    void Reserva(std::size_t bytes) { tabla.texto.reserve(bytes); }

    TablaCsv tabla;

private:
    // The callbacks run inside libcsv's C code: nothing may be thrown through
    // it, so a failure is kept and raised once the parser has returned.
    static void Campo(void* datos, std::size_t largo, void* yo) noexcept {
        auto& l = *static_cast<LectorCsv*>(yo);
        if (l.error)
            return;
        try {
            l.AgregaCampo(static_cast<const char*>(datos), largo);
        } catch (...) {
            l.error = std::current_exception();
        }
    }

    static void FinFila(int, void* yo) noexcept {
        auto& l = *static_cast<LectorCsv*>(yo);
        l.filaCerrada = true;
        if (l.error)
            return;
        try {
            l.CierraFila();
        } catch (...) {
            l.error = std::current_exception();
        }
    }

    void AgregaCampo(const char* datos, std::size_t largo) {
        if (std::int64_t(celdaEnFila++) <= opciones.columnaNombres)
            return;
        if (largo > 0)
            tabla.texto.append(datos, largo);
        if (tabla.texto.size() >= std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("CSV text too large");
        tabla.finCelda.push_back(std::uint32_t(tabla.texto.size()));
    }

    void CierraFila() {
        auto& l = *this;
        l.celdaEnFila = 0;
        auto& t = l.tabla;
        if (std::int64_t(l.filasVistas++) <= l.opciones.filaEncabezado) {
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

    [[noreturn]] void Falla() { throw std::runtime_error(csv_strerror(csv_error(&parser))); }

    OpcionesCsv opciones;
    csv_parser parser{};
    std::exception_ptr error;
    bool filaCerrada = false;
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
        lector.Linea(p, std::size_t(q - p));
        if (q == fin)
            break;
        q += (*q == '\r' && q + 1 < fin && q[1] == '\n') ? 2 : 1;
        p = q;
    }
    return std::move(lector.tabla);
}
