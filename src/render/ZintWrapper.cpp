#include "render/ZintWrapper.h"

#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "render/LimiteImagen.h"

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string_view>
#include <zint.h>

namespace {

constexpr int kCode39 = BARCODE_CODE39;
constexpr std::string_view kJuegoCode39 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%*";

void Mensaje(const QString& texto, const QString& titulo) {
    plataforma::dialogos().CajaMensaje(nullptr, texto, titulo, plataforma::Botones::OK,
                                       plataforma::Icono::Error);
}

// Keeps the bytes of the symbology's character set: Code 39 after turning a-z
// into upper case, any other symbology printable ASCII (space to tilde).
std::string Filtra(const std::string& utf8, int simbologia) {
    std::string filtrado;
    filtrado.reserve(utf8.size());
    for (char ch : utf8) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (simbologia == kCode39) {
            if (b >= 'a' && b <= 'z')
                b = static_cast<unsigned char>(b - 'a' + 'A');
            if (b != 0 && kJuegoCode39.find(static_cast<char>(b)) != std::string_view::npos)
                filtrado += static_cast<char>(b);
        } else if (b >= 0x20 && b <= 0x7E) {
            filtrado += static_cast<char>(b);
        }
    }
    return filtrado;
}

} // namespace

std::vector<std::string> ZintWrapper::NombresPredeterminados() {
    return {"libzint.so.2.11", "libzint.so"};
}

std::vector<std::string> ZintWrapper::nombresBiblioteca = ZintWrapper::NombresPredeterminados();

ZintWrapper::ZintWrapper() {
    Load();
}

ZintWrapper::~ZintWrapper() {
    if (m_sym && pDelete)
        pDelete(m_sym);
    m_sym = nullptr;
    if (hLib) {
        dlclose(hLib);
        hLib = nullptr;
    }
}

bool ZintWrapper::Load() {
    if (hLib)
        return true;
    // Every wrapper takes and releases its own handle, but the library stays
    // mapped after the first one (RTLD_NODELETE): mapping and relocating it
    // again for every barcode would cost about a millisecond each time.
    for (const std::string& nombre : nombresBiblioteca) {
        hLib = dlopen(nombre.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (hLib)
            break;
    }
    if (!hLib)
        return false;
    pCreate = reinterpret_cast<FnCreate>(dlsym(hLib, "ZBarcode_Create"));
    pDelete = reinterpret_cast<FnDelete>(dlsym(hLib, "ZBarcode_Delete"));
    pEncode = reinterpret_cast<FnEncode>(dlsym(hLib, "ZBarcode_Encode"));
    pBuffer = reinterpret_cast<FnBuffer>(dlsym(hLib, "ZBarcode_Buffer"));
    return pCreate && pDelete && pEncode && pBuffer;
}

void ZintWrapper::CopiaOpciones(bool conSalida) {
    m_sym->symbology = opciones.symbology;
    m_sym->scale = static_cast<float>(opciones.scale);
    m_sym->border_width = opciones.border_width;
    m_sym->show_hrt = opciones.show_hrt;
    m_sym->whitespace_width = opciones.whitespace;
    m_sym->whitespace_height = opciones.whitespace;
    m_sym->option_1 = opciones.option_1;
    m_sym->option_2 = opciones.option_2;
    if (opciones.height > 0)
        m_sym->height = opciones.height;
    if (conSalida)
        m_sym->output_options = opciones.output_options;
}

void ZintWrapper::SetOptions(const ZintOptions& o) {
    opciones = o;
    if (m_sym)
        CopiaOpciones(true);
}

bool ZintWrapper::CreateSymbol() {
    if (!pCreate)
        return false;
    if (m_sym) {
        if (pDelete)
            pDelete(m_sym);
        m_sym = nullptr;
    }
    m_sym = pCreate();
    if (!m_sym)
        return false;
    // output_options stays zint's default, so Buffer gives colour pixels.
    CopiaOpciones(false);
    return true;
}

void ZintWrapper::Encode(const std::string& utf8) {
    if (!m_sym || !pEncode) {
        QString texto;
        if (!m_sym)
            texto += QStringLiteral("m_sym == nullptr");
        if (!pEncode)
            texto += QStringLiteral(" pEncode == nullptr");
        Mensaje(texto, QStringLiteral("!"));
        return;
    }
    const std::string filtrado = Filtra(utf8, m_sym->symbology);
    // c_str() is never null; zint reads an empty text of length 0 as NUL-terminated.
    const int resultado = pEncode(m_sym, reinterpret_cast<const unsigned char*>(filtrado.c_str()),
                                  static_cast<int>(filtrado.size()));
    if (resultado != 0) {
        const QString error =
            QString::fromLocal8Bit(m_sym->errtxt, qstrnlen(m_sym->errtxt, sizeof m_sym->errtxt));
        Mensaje(error, QStringLiteral("ERROR"));
        if (resultado >= ZINT_ERROR)
            throw Exception(error);
    }
}

bool ZintWrapper::Buffer() {
    if (!m_sym || !pBuffer)
        return false;
    // zint allocates the bitmap with malloc; a bitmap of an earlier call is
    // released here rather than lost when the pointer is cleared.
    std::free(m_sym->bitmap);
    std::free(m_sym->alphamap);
    m_sym->bitmap = nullptr;
    m_sym->alphamap = nullptr;
    m_sym->bitmap_width = 0;
    m_sym->bitmap_height = 0;
    const int resultado = pBuffer(m_sym, opciones.rotate_angle);
    // A failed encoding may leave an empty bitmap, which is no picture.
    return resultado == 0 && m_sym->bitmap != nullptr && m_sym->bitmap_width > 0 &&
           m_sym->bitmap_height > 0;
}

QImage* ZintWrapper::ToBitmap() {
    // An empty bitmap has not even a first byte to look at.
    if (!m_sym || !m_sym->bitmap || m_sym->bitmap_width <= 0 || m_sym->bitmap_height <= 0)
        return nullptr;
    const unsigned char* origen = m_sym->bitmap;
    // A character map holds one byte per pixel; reading it as colour pixels
    // would run past its end, so the symbol's output option counts as well.
    if (origen[0] == '0' || origen[0] == '1' ||
        (m_sym->output_options & OUT_BUFFER_INTERMEDIATE) != 0) {
        Mensaje(QStringLiteral("Zint devolvió un mapa ASCII, no un bitmap BGR24.\n"
                               "Use OUT_BUFFER_INTERMEDIATE."),
                QStringLiteral("ERROR"));
        return nullptr;
    }
    const int ancho = m_sym->bitmap_width;
    const int alto = m_sym->bitmap_height;
    if (!ImagenAdmisible(ancho, alto))
        return nullptr;
    auto imagen = std::make_unique<QImage>(ancho, alto, QImage::Format_RGB32);
    if (imagen->isNull())
        return nullptr;
    // Zint's row i goes to scan line alto-1-i. Each pixel is the 32-bit value
    // whose lowest byte is zint's first byte, then the second and the third.
    uchar* destino = imagen->bits();
    const qsizetype porLinea = imagen->bytesPerLine();
    for (int i = 0; i < alto; ++i) {
        const unsigned char* p = origen + static_cast<std::size_t>(i) * ancho * 3;
        auto* linea = reinterpret_cast<std::uint32_t*>(destino + (alto - 1 - i) * porLinea);
        for (int j = 0; j < ancho; ++j, p += 3)
            linea[j] = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) |
                       std::uint32_t(p[0]);
    }
    return imagen.release();
}

QImage ZintWrapper::BarrasBinarias() const {
    const zint_symbol* s = m_sym;
    if (!s || !s->bitmap || s->bitmap_width <= 0 || s->bitmap_height <= 0 || s->bitmap[0] == '0' ||
        s->bitmap[0] == '1' || (s->output_options & OUT_BUFFER_INTERMEDIATE) != 0)
        return {};
    const int ancho = s->bitmap_width, alto = s->bitmap_height;
    if (!ImagenAdmisible(ancho, alto))
        return {};
    const unsigned char* pixeles = s->bitmap;
    const std::size_t bytesFila = std::size_t(ancho) * 3;
    auto fila = [&](int y) { return pixeles + std::size_t(y) * bytesFila; };
    bool filasIguales = true;
    for (int y = 1; y < alto && filasIguales; ++y)
        filasIguales = std::memcmp(fila(y), pixeles, bytesFila) == 0;
    bool columnasIguales = !filasIguales;
    for (int y = 0; y < alto && columnasIguales; ++y)
        for (int x = 1; x < ancho && columnasIguales; ++x)
            columnasIguales = std::memcmp(fila(y) + 3 * x, fila(y), 3) == 0;
    const int w = columnasIguales ? 1 : ancho;
    const int h = filasIguales ? 1 : alto;
    QImage imagen(w, h, QImage::Format_Mono);
    if (imagen.isNull())
        return {};
    imagen.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    imagen.fill(0);
    // Zint's row i goes to scan line h-1-i, as in ToBitmap.
    for (int i = 0; i < h; ++i) {
        const unsigned char* p = fila(i);
        uchar* destino = imagen.scanLine(h - 1 - i);
        for (int x = 0; x < w; ++x, p += 3) {
            const bool negro = p[0] == 0 && p[1] == 0 && p[2] == 0;
            const bool blanco = p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
            if (!negro && !blanco)
                return {};
            if (blanco)
                destino[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return imagen;
}
