#include "model/ArchivoProyecto.h"

#include "platform/EscrituraSegura.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace archivo {

namespace {

// ---------------------------------------------------------------------------
// Keys

constexpr QLatin1StringView kVersion("major_minor_version=");
constexpr QLatin1StringView kPrinterName("PrinterName=");
constexpr QLatin1StringView kOrientacion("dmOrientation=");
constexpr QLatin1StringView kCodigoPapel("dmPaperSize=");
constexpr QLatin1StringView kPaperSize("PaperSize=");
constexpr QLatin1StringView kPrintableArea("PrintableArea=");
constexpr QLatin1StringView kPapermmx("papermmx=");
constexpr QLatin1StringView kPapermmy("papermmy=");
constexpr QLatin1StringView kPliegos("n_pliegos=");
constexpr QLatin1StringView kPath("Path=");
constexpr QLatin1StringView kImprimirImagen("ImprimirImagen=");
constexpr QLatin1StringView kImgLeft("img_Left=");
constexpr QLatin1StringView kImgTop("img_Top=");
constexpr QLatin1StringView kImgWidth("img_Width=");
constexpr QLatin1StringView kImgHeight("img_Height=");
constexpr QLatin1StringView kBordeLeft("borde_left=");
constexpr QLatin1StringView kBordeTop("borde_top=");
constexpr QLatin1StringView kBordeRight("borde_right=");
constexpr QLatin1StringView kBordeBottom("borde_bottom=");
constexpr QLatin1StringView kAjuste("ajuste_predeterminado=");
constexpr QLatin1StringView kEtiqueta("[Etiqueta_");
constexpr QLatin1StringView kSeccionImpresora("[Impresora]");
constexpr QLatin1StringView kSeccionImagen("[Imagen]");

constexpr QLatin1StringView kType("Type=");
constexpr QLatin1StringView kVDataSize("vDataSize=");
constexpr QLatin1StringView kVDataItem("vDataItem=");
constexpr QLatin1StringView kTexto("Texto=");
constexpr QLatin1StringView kXmm("X_mm=");
constexpr QLatin1StringView kYmm("Y_mm=");
constexpr QLatin1StringView kWidth("Width=");
constexpr QLatin1StringView kHeight("Height=");
constexpr QLatin1StringView kEnBlanco("imagenEnBlanco=");
constexpr QLatin1StringView kDesde("Desde=");
constexpr QLatin1StringView kHasta("Hasta=");
constexpr QLatin1StringView kIncremento("Incremento=");
constexpr QLatin1StringView kDigitos("Digitos=");
constexpr QLatin1StringView kCompletarCon("CompletarCon=");
constexpr QLatin1StringView kTextoPrevio("TextoPrevio=");
constexpr QLatin1StringView kTextoSig("TextoSig=");
constexpr QLatin1StringView kFontName("Font_name=");
constexpr QLatin1StringView kFontSize("Font_size=");
constexpr QLatin1StringView kFontStyle("Font_style=");
constexpr QLatin1StringView kColorR("Font_color_r=");
constexpr QLatin1StringView kColorG("Font_color_g=");
constexpr QLatin1StringView kColorB("Font_color_b=");
constexpr QLatin1StringView kInclinacion("Inclinacion=");
constexpr QLatin1StringView kAligment("Aligment=");
constexpr QLatin1StringView kAlignment("Alignment=");
constexpr QLatin1StringView kNumeracion("Numeracion=");

// The value after the first occurrence of `clave` in `linea`, when it occurs.
bool Busca(const QString& linea, QLatin1StringView clave, QStringView& valor) {
    const qsizetype p = linea.indexOf(clave);
    if (p < 0)
        return false;
    valor = QStringView(linea).mid(p + clave.size());
    return true;
}

bool EsDigito(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// ---------------------------------------------------------------------------
// Reading

struct ErrorLectura {
    QString mensaje;
};

QString ErrorIndice(qsizetype indice) {
    return QStringLiteral("List index out of bounds (%1)").arg(indice);
}

class Lector {
public:
    Lector(const std::vector<QString>& lineas, DescripcionProyecto& proyecto)
        : L(lineas), P(proyecto) {}

    void Lee() {
        // A project starts as one: keys alone prove nothing (a settings file
        // or a desktop entry has "Width=", "Height=" and "Path=" too), and a
        // note, a README or a page that documents the format may show a
        // section, the version line or a whole example anywhere below its
        // first line; none of them may be taken (and later overwritten) as a
        // project.
        if (!EmpiezaComoProyecto(L))
            throw ErrorLectura{TextoIdioma(197)};
        const qsizetype n = qsizetype(L.size());
        qsizetype i = 0;
        while (i < n) {
            if (Cabecera(L[std::size_t(i)]))
                i = ParteEtiquetas(i + 1);
            else
                ++i;
        }
    }

private:
    // Whether the first line that is not blank, byte-order marks at the start
    // of the text aside, is one that a project's header is made of: the
    // version line (which the writer, and the Windows version, put first), a
    // section line (a file without the version line starts at "[Impresora]")
    // or a line that starts with a header key (a file that lost its first
    // lines). Blank lines before it, and blanks after a section line, are an
    // editor's. Only spaces and tabs are blanks here: a line of form feeds or
    // vertical tabs is text, and so is a line that starts with a blank, as a
    // Markdown page indents an example.
    static bool EmpiezaComoProyecto(const std::vector<QString>& lineas) {
        bool primera = true;
        for (const QString& linea : lineas) {
            QStringView l(linea);
            if (primera) {
                while (!l.isEmpty() && l.front().unicode() == 0xFEFF)
                    l = l.sliced(1);
                primera = false;
            }
            if (SoloBlancos(l))
                continue;
            return EsSeccion(SinBlancosAlFinal(l)) || EmpiezaPorClaveCabecera(l);
        }
        return false;
    }
    static bool EsBlancoDeLinea(QChar c) { return c.unicode() == u' ' || c.unicode() == u'\t'; }
    static bool SoloBlancos(QStringView l) {
        return std::all_of(l.begin(), l.end(), EsBlancoDeLinea);
    }
    static QStringView SinBlancosAlFinal(QStringView l) {
        while (!l.isEmpty() && EsBlancoDeLinea(l.back()))
            l.chop(1);
        return l;
    }
    static bool EsSeccion(QStringView t) {
        return t == kSeccionImpresora || t == kSeccionImagen || EsSeccionEtiqueta(t);
    }
    // A line that starts with a key of the header. "Path=" is left out: it is
    // no name of this format's own, and settings files start with it too.
    static bool EmpiezaPorClaveCabecera(QStringView l) {
        static constexpr std::array<QLatin1StringView, 19> claves = {
            kVersion,       kPrinterName, kOrientacion, kCodigoPapel, kPaperSize,
            kPrintableArea, kPapermmx,    kPapermmy,    kPliegos,     kImprimirImagen,
            kImgLeft,       kImgTop,      kImgWidth,    kImgHeight,   kBordeLeft,
            kBordeTop,      kBordeRight,  kBordeBottom, kAjuste};
        return std::any_of(claves.begin(), claves.end(),
                           [l](QLatin1StringView clave) { return l.startsWith(clave); });
    }
    // "[Etiqueta_", a number and "]", as the writer puts a label's section.
    static bool EsSeccionEtiqueta(QStringView t) {
        if (!t.startsWith(kEtiqueta) || !t.endsWith(u']'))
            return false;
        const QStringView numero = t.sliced(kEtiqueta.size(), t.size() - kEtiqueta.size() - 1);
        return !numero.isEmpty() && std::all_of(numero.begin(), numero.end(), EsDigito);
    }

    // A line read at a fixed place.
    const QString& Linea(qsizetype i) const {
        if (i < 0 || i >= qsizetype(L.size()))
            throw ErrorLectura{ErrorIndice(i)};
        return L[std::size_t(i)];
    }

    static std::int32_t Estricto(QStringView v) {
        try {
            return EnteroEstricto(v);
        } catch (const ErrorConversion& e) {
            throw ErrorLectura{e.mensaje};
        }
    }

    // One header line; true when it starts the label part.
    bool Cabecera(const QString& l) {
        CabeceraArchivo& c = P.cabecera;
        QStringView v;
        bool blanco = false;
        if (Busca(l, kVersion, v)) {
            c.version = EnteroCompleto(v, 0);
        } else if (Busca(l, kPrinterName, v)) {
            c.impresoras.push_back(v.toString());
        } else if (Busca(l, kOrientacion, v)) {
            c.dmOrientation = std::int16_t(std::uint16_t(std::uint32_t(EnteroCompleto(v, 1))));
        } else if (Busca(l, kCodigoPapel, v)) {
            c.dmPaperSize = EnteroCompleto(v, 9);
        } else if (Busca(l, kPaperSize, v)) {
            c.paperSize = v.toString();
        } else if (Busca(l, kPliegos, v)) {
            const std::uint64_t n = NumeroInicialSinSigno(v, &blanco);
            if (!blanco)
                c.nPliegos = n;
        } else if (Busca(l, kPapermmx, v)) {
            const double mm = NumeroInicialDecimal(v, &blanco);
            if (!blanco)
                c.papermmx = std::clamp(mm, -kMaximoMm, kMaximoMm);
        } else if (Busca(l, kPapermmy, v)) {
            const double mm = NumeroInicialDecimal(v, &blanco);
            if (!blanco)
                c.papermmy = std::clamp(mm, -kMaximoMm, kMaximoMm);
        } else if (Busca(l, kPath, v)) {
            if (!v.isEmpty())
                c.rutaFondo = v.toString();
        } else if (Busca(l, kImprimirImagen, v)) {
            c.imprimirImagen = Estricto(v) != 0;
        } else if (Busca(l, kImgLeft, v)) {
            LimitePx(v, c.imgLeft);
        } else if (Busca(l, kImgTop, v)) {
            LimitePx(v, c.imgTop);
        } else if (Busca(l, kImgWidth, v)) {
            LimitePx(v, c.imgWidth);
        } else if (Busca(l, kImgHeight, v)) {
            LimitePx(v, c.imgHeight);
        } else if (Busca(l, kBordeLeft, v)) {
            Limite(v, c.bordeLeft);
        } else if (Busca(l, kBordeTop, v)) {
            Limite(v, c.bordeTop);
        } else if (Busca(l, kBordeRight, v)) {
            Limite(v, c.bordeRight);
        } else if (Busca(l, kBordeBottom, v)) {
            Limite(v, c.bordeBottom);
        } else if (Busca(l, kAjuste, v)) {
            c.ajuste = NumeroInicial(v); // read into a number that starts at 0
        } else if (l.contains(kEtiqueta)) {
            return true;
        } else if (Busca(l, kPrintableArea, v)) {
            c.printableArea = v.toString(); // kept for writing again only
        }
        return false;
    }

    // A leading number that an empty or blank value leaves unchanged.
    static void Limite(QStringView v, std::optional<std::int32_t>& destino) {
        bool blanco = false;
        const std::int32_t n = NumeroInicial(v, &blanco);
        if (!blanco)
            destino = n;
    }
    // The same for a place or side of the background picture in pixels.
    static void LimitePx(QStringView v, std::optional<std::int32_t>& destino) {
        Limite(v, destino);
        if (destino)
            destino = LadoLeido(*destino);
    }

    // What the reader takes is kept within what a sheet holds, so that a
    // file with absurd numbers opens to the same project that the program
    // saves and reads back, and the window's geometry stays far from the
    // 32-bit limits. A position is kept within the farthest that the property
    // panel takes; one in tenths, within that and 100 mm more: a position
    // typed at that edge (or an older file's in whole millimetres), saved
    // through the screen's pixels in tenths, comes back up to half a pixel
    // beyond it and must read back to the same pixel.
    static Posicion PosicionLeida(QStringView v, bool enDecimas) {
        const double limite = enDecimas ? 10 * (kMaximoPosicionMm + 100) : kMaximoPosicionMm;
        return Posicion{std::clamp(NumeroInicialDecimal(v), -limite, limite), enDecimas};
    }
    // A label's or picture's side (or the picture's place) in pixels: within
    // the largest side a window may have.
    static std::int32_t LadoLeido(std::int32_t px) { return std::clamp(px, -kMaximoPx, kMaximoPx); }

    EtiquetaArchivo& NuevaEtiqueta(std::int32_t tipo) {
        P.etiquetas.emplace_back();
        P.etiquetas.back().tipo = tipo;
        return P.etiquetas.back();
    }

    // The label part from line `i`; returns the line at which the header
    // lines go on.
    qsizetype ParteEtiquetas(qsizetype i) {
        const qsizetype n = qsizetype(L.size());
        std::int32_t tipo = kNumero;
        QStringList items;
        bool conEtiqueta = false; // a label was made since the part began
        QStringView v;
        while (i < n) {
            const QString& l = L[std::size_t(i)];
            if (Busca(l, kType, v)) {
                const std::int32_t codigo = Estricto(v);
                if (const auto t = TipoDeCodigo(codigo))
                    tipo = *t;
                if (codigo >= 1 && codigo <= 3) {
                    if (!Busca(Linea(i + 1), kVDataSize, v))
                        throw ErrorLectura{QStringLiteral("No vDataSize")};
                    items.clear();
                    const std::int32_t cuantos = Estricto(v);
                    i += 2;
                    for (std::int32_t k = 0; k < cuantos; ++k, ++i) {
                        if (!Busca(Linea(i), kVDataItem, v))
                            throw ErrorLectura{QStringLiteral("Error reading variable data")};
                        items.append(v.toString());
                    }
                    if (codigo != 1) {
                        // Image and QR: the label, then five lines at fixed places.
                        EtiquetaArchivo& e = NuevaEtiqueta(tipo);
                        conEtiqueta = true;
                        e.items = items;
                        if (Busca(Linea(i), kXmm, v))
                            e.x = PosicionLeida(v, true);
                        if (Busca(Linea(i + 1), kYmm, v))
                            e.y = PosicionLeida(v, true);
                        if (Busca(Linea(i + 2), kWidth, v))
                            e.ancho = LadoLeido(EnteroCompleto(v, 30));
                        if (Busca(Linea(i + 3), kHeight, v))
                            e.alto = LadoLeido(EnteroCompleto(v, 30));
                        if (Busca(Linea(i + 4), kEnBlanco, v))
                            e.imagenEnBlanco = EnteroCompleto(v, 1) != 0;
                        i += 5;
                    }
                    continue;
                }
                if (codigo == 4 || codigo == 5) {
                    EtiquetaArchivo& e = NuevaEtiqueta(tipo);
                    conEtiqueta = true;
                    if (Busca(Linea(i + 1), kWidth, v))
                        e.ancho = LadoLeido(EnteroCompleto(v, 30));
                    if (Busca(Linea(i + 2), kHeight, v))
                        e.alto = LadoLeido(EnteroCompleto(v, 30));
                    i += 3;
                    continue;
                }
                ++i;
                continue;
            }
            if (Busca(l, kTexto, v)) {
                EtiquetaArchivo& e = NuevaEtiqueta(tipo);
                conEtiqueta = true;
                e.texto = v.toString();
                if (tipo == kTextoVariable)
                    e.items = items;
                ++i;
                continue;
            }
            if (!conEtiqueta)
                return i + 1;
            i = ClaveEtiqueta(i, P.etiquetas.back()) + 1;
        }
        return n;
    }

    // One line of the current label's section; returns the last line used.
    qsizetype ClaveEtiqueta(qsizetype i, EtiquetaArchivo& e) {
        const QString& l = L[std::size_t(i)];
        const std::int32_t version = P.cabecera.version;
        QStringView v;
        if (Busca(l, kXmm, v)) {
            e.x = PosicionLeida(v, version >= 103);
        } else if (Busca(l, kYmm, v)) {
            e.y = PosicionLeida(v, version >= 103);
        } else if (Busca(l, kWidth, v)) {
            e.ancho = LadoLeido(EnteroCompleto(v, 20));
        } else if (Busca(l, kDesde, v)) {
            e.desde = EnteroCompleto64(v, 1);
        } else if (Busca(l, kHasta, v)) {
            e.hasta = NumeroInicial64(v);
        } else if (Busca(l, kIncremento, v)) {
            e.incremento = NumeroInicial(v);
        } else if (Busca(l, kDigitos, v)) {
            e.digitos = NumeroInicial(v);
        } else if (Busca(l, kCompletarCon, v)) {
            // A label always has a fill character: a blank stands for none.
            const QChar c = v.isEmpty() ? QChar(u' ') : v[0];
            e.completarCon = c.isNull() ? QChar(u' ') : c;
        } else if (Busca(l, kTextoPrevio, v)) {
            e.textoPrevio = v.toString();
        } else if (Busca(l, kTextoSig, v)) {
            e.textoSig = v.toString();
        } else if (Busca(l, kFontName, v)) {
            e.fuenteNombre = v.toString();
        } else if (Busca(l, kFontSize, v)) {
            e.fuenteTamano = EnteroCompleto(v, 8);
        } else if (Busca(l, kFontStyle, v)) {
            e.fuenteEstilo = EstiloDePalabras(v);
        } else if (Busca(l, kColorR, v)) {
            const std::uint32_t r = std::uint32_t(EnteroCompleto(v, 0)) & 0xFF;
            std::uint32_t g = 0, b = 0;
            if (Busca(Linea(i + 1), kColorG, v))
                g = std::uint32_t(EnteroCompleto(v, 0)) & 0xFF;
            if (Busca(Linea(i + 2), kColorB, v))
                b = std::uint32_t(EnteroCompleto(v, 0)) & 0xFF;
            e.fuenteColor = r | (g << 8) | (b << 16);
            return i + 2;
        } else if (Busca(l, kInclinacion, v)) {
            e.inclinacion = EnteroCompleto(v, 0);
        } else if (Busca(l, kAligment, v)) {
            e.alineacion = EnteroCompleto(v, 0) != 0 ? 2 : 0;
        } else if (Busca(l, kAlignment, v)) {
            e.alineacion = EnteroCompleto(v, 0);
        } else if (Busca(l, kNumeracion, v)) {
            const std::int32_t n = NumeroInicial(v);
            if (version > 301)
                e.numeracion = n;
            else if (n == 0)
                e.numeracion = 0;
            else if (n == 1)
                e.numeracion = 3; // files up to 3.1 knew only Arabic and Roman
        }
        return i;
    }

    const std::vector<QString>& L;
    DescripcionProyecto& P;
};

// ---------------------------------------------------------------------------
// Writing

class Escritor {
public:
    explicit Escritor(QByteArray& destino) : b(destino) {}

    void Texto(QLatin1StringView clave, const QString& valor) {
        b.append(clave.data(), clave.size());
        b.append(valor.toUtf8());
        b.append('\n');
    }
    void Ascii(QLatin1StringView clave, const char* valor, std::size_t n) {
        b.append(clave.data(), clave.size());
        b.append(valor, qsizetype(n));
        b.append('\n');
    }
    template <typename T> void Entero(QLatin1StringView clave, T valor) {
        char texto[24];
        const auto r = std::to_chars(texto, texto + sizeof texto, valor);
        Ascii(clave, texto, std::size_t(r.ptr - texto));
    }
    void Decimal(QLatin1StringView clave, double valor) {
        const QByteArray t = FormaDecimal(valor).toLatin1();
        Ascii(clave, t.constData(), std::size_t(t.size()));
    }
    void Linea(const char* texto) {
        b.append(texto);
        b.append('\n');
    }

private:
    QByteArray& b;
};

double Decimas(const std::optional<Posicion>& p) {
    return p ? p->valor : 0.0;
}

void EscribeNumero(Escritor& w, const EtiquetaArchivo& e) {
    w.Texto(kTexto, e.texto.value_or(e.tipo == kNumero ? QStringLiteral("0000") : TextoIdioma(80)));
    w.Decimal(kXmm, Decimas(e.x));
    w.Decimal(kYmm, Decimas(e.y));
    w.Entero(kWidth, e.ancho.value_or(0));
    w.Entero(kDesde, e.desde.value_or(0));
    w.Entero(kHasta, e.hasta.value_or(0));
    w.Entero(kIncremento, e.incremento.value_or(1));
    w.Entero(kDigitos, e.digitos.value_or(4));
    w.Texto(kCompletarCon, QString(e.completarCon.value_or(QChar(u'0'))));
    w.Texto(kTextoPrevio, e.textoPrevio.value_or(QString()));
    w.Texto(kTextoSig, e.textoSig.value_or(QString()));
    w.Texto(kFontName, e.fuenteNombre.value_or(QStringLiteral("Arial")));
    w.Entero(kFontSize, e.fuenteTamano.value_or(20));
    w.Texto(kFontStyle, PalabrasEstilo(e.fuenteEstilo.value_or(EstiloFuente{})));
    const std::uint32_t color = e.fuenteColor.value_or(0);
    w.Entero(kColorR, color & 0xFF);
    w.Entero(kColorG, (color >> 8) & 0xFF);
    w.Entero(kColorB, (color >> 16) & 0xFF);
    w.Entero(kInclinacion, e.inclinacion.value_or(0));
    w.Entero(kAlignment, e.alineacion.value_or(0));
    w.Entero(kNumeracion, e.numeracion.value_or(0));
}

void EscribeItems(Escritor& w, const EtiquetaArchivo& e) {
    const QStringList vacia;
    const QStringList& items = e.items ? *e.items : vacia;
    w.Entero(kVDataSize, std::uint64_t(items.size()));
    for (const QString& item : items)
        w.Texto(kVDataItem, item);
}

} // namespace

// ---------------------------------------------------------------------------
// Kinds

std::int32_t CodigoDeTipo(std::int32_t tipo) {
    switch (tipo) {
    case kTextoVariable:
        return 1;
    case kImagenVariable:
        return 2;
    case kQRVariable:
        return 3;
    case kCode39:
        return 4;
    case kCode128:
        return 5;
    default:
        return 0;
    }
}

std::optional<std::int32_t> TipoDeCodigo(std::int32_t codigo) {
    static constexpr std::array<std::int32_t, 6> tipos = {
        kNumero, kTextoVariable, kImagenVariable, kQRVariable, kCode39, kCode128};
    if (codigo < 0 || codigo > 5)
        return std::nullopt;
    return tipos[std::size_t(codigo)];
}

// ---------------------------------------------------------------------------
// Text and lines

QString DecodificaTexto(const QByteArray& bytes) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    if (n >= 2 && ((d[0] == 0xFF && d[1] == 0xFE) || (d[0] == 0xFE && d[1] == 0xFF))) {
        const bool little = d[0] == 0xFF;
        const qsizetype unidades = (n - 2) / 2;
        QString texto(unidades, Qt::Uninitialized);
        char16_t* destino = reinterpret_cast<char16_t*>(texto.data());
        for (qsizetype i = 0; i < unidades; ++i) {
            const unsigned char* p = d + 2 + 2 * i;
            destino[i] = little ? char16_t(p[0] | (p[1] << 8)) : char16_t((p[0] << 8) | p[1]);
        }
        return texto;
    }
    // Windows-1252, the system's ANSI code page; its five unassigned bytes
    // give the control characters of the same number, as Windows does.
    static constexpr std::array<char16_t, 32> alto = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString texto(n, Qt::Uninitialized);
    char16_t* destino = reinterpret_cast<char16_t*>(texto.data());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = d[i];
        destino[i] = (c >= 0x80 && c < 0xA0) ? alto[c - 0x80] : char16_t(c);
    }
    return texto;
}

std::vector<QString> DivideLineas(const QString& texto) {
    std::vector<QString> lineas;
    const QChar* d = texto.constData();
    const qsizetype n = texto.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        lineas.emplace_back(d + inicio, i - inicio);
        if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n')
            ++i;
        inicio = i + 1;
    }
    if (inicio < n)
        lineas.emplace_back(d + inicio, n - inicio);
    return lineas;
}

LecturaProyecto LeeDescripcion(const std::vector<QString>& lineas) {
    LecturaProyecto r;
    try {
        Lector(lineas, r.proyecto).Lee();
    } catch (const ErrorLectura& e) {
        r.error = e.mensaje;
    }
    return r;
}

LecturaProyecto LeeDescripcion(const QByteArray& bytes) {
    return LeeDescripcion(DivideLineas(DecodificaTexto(bytes)));
}

// ---------------------------------------------------------------------------
// Writing

QByteArray EscribeDescripcion(const DescripcionProyecto& p) {
    qsizetype tamano = 1024 + 512 * qsizetype(p.etiquetas.size());
    for (const EtiquetaArchivo& e : p.etiquetas)
        if (e.items)
            for (const QString& item : *e.items)
                tamano += 12 + item.size();
    QByteArray b;
    b.reserve(tamano);
    b.append("\xEF\xBB\xBF");
    Escritor w(b);

    const CabeceraArchivo& c = p.cabecera;
    w.Entero(kVersion, c.version);
    w.Linea("[Impresora]");
    w.Texto(kPrinterName, c.impresoras.empty() ? QString() : c.impresoras.front());
    w.Entero(kOrientacion, c.dmOrientation.value_or(1));
    w.Entero(kCodigoPapel, c.dmPaperSize.value_or(9));
    w.Texto(kPaperSize, c.paperSize.value_or(QString()));
    w.Texto(kPrintableArea, c.printableArea.value_or(QString()));
    w.Decimal(kPapermmx, c.papermmx.value_or(0));
    w.Decimal(kPapermmy, c.papermmy.value_or(0));
    w.Entero(kPliegos, c.nPliegos.value_or(0));
    w.Linea("[Imagen]");
    w.Texto(kPath, c.rutaFondo.value_or(QString()));
    w.Entero(kImprimirImagen, c.imprimirImagen.value_or(true) ? 1 : 0);
    w.Entero(kImgLeft, c.imgLeft.value_or(0));
    w.Entero(kImgTop, c.imgTop.value_or(0));
    w.Entero(kImgWidth, c.imgWidth.value_or(0));
    w.Entero(kImgHeight, c.imgHeight.value_or(0));
    w.Entero(kBordeLeft, c.bordeLeft.value_or(0));
    w.Entero(kBordeTop, c.bordeTop.value_or(0));
    w.Entero(kBordeRight, c.bordeRight.value_or(0));
    w.Entero(kBordeBottom, c.bordeBottom.value_or(0));
    w.Entero(kAjuste, c.ajuste.value_or(1));

    std::uint64_t indice = 0;
    for (const EtiquetaArchivo& e : p.etiquetas) {
        b.append("[Etiqueta_");
        char numero[24];
        const auto r = std::to_chars(numero, numero + sizeof numero, indice++);
        b.append(numero, r.ptr - numero);
        b.append("]\n");
        const std::int32_t codigo = CodigoDeTipo(e.tipo);
        w.Entero(kType, codigo);
        switch (e.tipo) {
        case kTextoVariable:
            EscribeItems(w, e);
            EscribeNumero(w, e);
            break;
        case kImagenVariable:
        case kQRVariable:
            EscribeItems(w, e);
            w.Decimal(kXmm, Decimas(e.x));
            w.Decimal(kYmm, Decimas(e.y));
            w.Entero(kWidth, e.ancho.value_or(0));
            w.Entero(kHeight, e.alto.value_or(0));
            w.Entero(kEnBlanco, e.imagenEnBlanco.value_or(true) ? 1 : 0);
            break;
        case kCode39:
        case kCode128:
            w.Entero(kWidth, e.ancho.value_or(0));
            w.Entero(kHeight, e.alto.value_or(0));
            w.Decimal(kXmm, Decimas(e.x));
            w.Decimal(kYmm, Decimas(e.y));
            w.Entero(kDesde, e.desde.value_or(0));
            w.Entero(kHasta, e.hasta.value_or(0));
            w.Entero(kIncremento, e.incremento.value_or(1));
            w.Entero(kDigitos, e.digitos.value_or(4));
            w.Texto(kCompletarCon, QString(e.completarCon.value_or(QChar(u'0'))));
            w.Texto(kTextoPrevio, e.textoPrevio.value_or(QString()));
            w.Texto(kTextoSig, e.textoSig.value_or(QString()));
            w.Entero(kInclinacion, e.inclinacion.value_or(0));
            break;
        default:
            EscribeNumero(w, e);
            break;
        }
    }
    b.append("\r\n");
    return b;
}

void GuardaArchivo(const QString& ruta, const QByteArray& bytes) {
    // The old file is replaced only by a complete new one that is on the disk.
    const std::optional<plataforma::ErrorEscritura> error =
        plataforma::EscribeArchivoSeguro(ruta, bytes);
    if (!error)
        return;
    // Written in place, the file could not get its old bytes back.
    if (error->danado)
        throw EInOutError(TextoIdioma(196).arg(ruta) + QStringLiteral("\n(") + error->razon +
                          QStringLiteral(")"));
    throw EInOutError(TextoIdioma(97) + ruta + QStringLiteral("\n(") + error->razon +
                      QStringLiteral(")"));
}

// ---------------------------------------------------------------------------
// Positions

double DecimasDeMm(double mm) {
    return std::floor(100.0 * mm + 0.5) / 10.0;
}

int PixelesDePosicion(int pixeles, bool enDecimas) {
    return enDecimas ? static_cast<int>(std::floor(pixeles / 10.0 + 0.5)) : pixeles;
}

double AcotaMm(double mm, int pxPantalla, int mmPantalla) {
    if (std::isnan(mm) || pxPantalla <= 0 || mmPantalla <= 0)
        return 0;
    const double limite = (double(std::numeric_limits<std::int32_t>::max()) - 1.0) *
                          double(mmPantalla) / double(pxPantalla);
    return std::clamp(mm, -limite, limite);
}

// ---------------------------------------------------------------------------
// Font styles

QString PalabrasEstilo(const EstiloFuente& estilo) {
    QString r;
    if (estilo.negrita)
        r += QLatin1StringView("fsBold|");
    if (estilo.cursiva)
        r += QLatin1StringView("fsItalic|");
    if (estilo.subrayado)
        r += QLatin1StringView("fsUnderline");
    if (estilo.tachado)
        r += QLatin1StringView("fsStrikeOut");
    return r;
}

EstiloFuente EstiloDePalabras(QStringView valor) {
    EstiloFuente e;
    e.negrita = valor.contains(QLatin1StringView("fsBold"));
    e.cursiva = valor.contains(QLatin1StringView("fsItalic"));
    e.subrayado = valor.contains(QLatin1StringView("fsUnderline"));
    e.tachado = valor.contains(QLatin1StringView("fsStrikeOut"));
    return e;
}

} // namespace archivo
