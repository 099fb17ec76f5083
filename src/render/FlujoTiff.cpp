#include "render/FlujoTiff.h"

#include <QIODevice>
#include <QtEndian>

#include <tiff.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// The piece of the file read at a time.
constexpr qint64 kPieza = 32 * 1024;

} // namespace

// The compressed bytes of the strip, a piece at a time. Each piece is read
// from its own place in the file, so that several strips or tiles can be
// decoded side by side from the same file.
class FlujoTiff::Entrada {
public:
    Entrada(QIODevice& archivo, quint64 desplazamiento, quint64 bytes)
        : archivo_(archivo), lugar_(desplazamiento), restantes_(bytes) {}

    // The bytes at hand from here on (at least one, reading the next piece
    // when none is left); 0 when the strip or the file has ended.
    qsizetype Disponibles(const uchar*& datos) {
        if (pos_ == fin_ && !Llena())
            return 0;
        datos = pieza_.get() + pos_;
        return fin_ - pos_;
    }

    void Avanza(qsizetype n) { pos_ += n; }

    // The next byte, or -1 at the end.
    int Byte() {
        if (pos_ == fin_ && !Llena())
            return -1;
        return pieza_[pos_++];
    }

    // Byte `i` from here when it is in the piece at hand (reading the first
    // piece when none was read), or -1.
    int Mira(qsizetype i) {
        if (pos_ == fin_ && !Llena())
            return -1;
        return pos_ + i < fin_ ? pieza_[pos_ + i] : -1;
    }

private:
    bool Llena() {
        if (restantes_ == 0)
            return false;
        if (!pieza_)
            pieza_.reset(new (std::nothrow) uchar[kPieza]);
        if (!pieza_ || lugar_ > quint64(LLONG_MAX) || !archivo_.seek(qint64(lugar_))) {
            restantes_ = 0;
            return false;
        }
        const qint64 leidos = archivo_.read(reinterpret_cast<char*>(pieza_.get()),
                                            qint64(std::min<quint64>(restantes_, kPieza)));
        if (leidos <= 0) {
            restantes_ = 0; // the file ends before the strip
            return false;
        }
        lugar_ += quint64(leidos);
        restantes_ -= quint64(leidos);
        pos_ = 0;
        fin_ = qsizetype(leidos);
        return true;
    }

    QIODevice& archivo_;
    quint64 lugar_;
    quint64 restantes_;
    std::unique_ptr<uchar[]> pieza_;
    qsizetype pos_ = 0;
    qsizetype fin_ = 0;
};

// Turns the compressed bytes into the bytes of the lines, as many as asked
// at a time; its state carries over from one call to the next.
class FlujoTiff::Descompresor {
public:
    explicit Descompresor(Entrada& entrada) : entrada_(entrada) {}
    virtual ~Descompresor() = default;
    // The next `n` bytes into `destino`; false when the data end first or
    // are broken.
    virtual bool Lee(uchar* destino, qsizetype n) = 0;

protected:
    Entrada& entrada_;
};

namespace {

using Descompresor = FlujoTiff::Descompresor;
using Entrada = FlujoTiff::Entrada;

class SinCompresion final : public Descompresor {
public:
    using Descompresor::Descompresor;
    bool Lee(uchar* destino, qsizetype n) override {
        while (n > 0) {
            const uchar* datos = nullptr;
            const qsizetype k = std::min(n, entrada_.Disponibles(datos));
            if (k == 0)
                return false;
            std::memcpy(destino, datos, size_t(k));
            entrada_.Avanza(k);
            destino += k;
            n -= k;
        }
        return true;
    }
};

// PackBits: a count byte n, then n + 1 bytes as they are (n from 0 to 127),
// or one byte repeated 1 − n times (n from −127 to −1); −128 is nothing. A
// run that goes past the end of a line goes on into the next, as libtiff
// reads a whole strip.
class PackBits final : public Descompresor {
public:
    using Descompresor::Descompresor;
    bool Lee(uchar* destino, qsizetype n) override {
        while (n > 0) {
            if (literales_ > 0) {
                const uchar* datos = nullptr;
                const qsizetype k = std::min({n, literales_, entrada_.Disponibles(datos)});
                if (k == 0)
                    return false;
                std::memcpy(destino, datos, size_t(k));
                entrada_.Avanza(k);
                literales_ -= k;
                destino += k;
                n -= k;
            } else if (repetidos_ > 0) {
                const qsizetype k = std::min(n, repetidos_);
                std::memset(destino, byte_, size_t(k));
                repetidos_ -= k;
                destino += k;
                n -= k;
            } else {
                const int cuenta = entrada_.Byte();
                if (cuenta < 0)
                    return false;
                const int s = cuenta < 128 ? cuenta : cuenta - 256;
                if (s >= 0) {
                    literales_ = s + 1;
                } else if (s != -128) {
                    const int b = entrada_.Byte();
                    if (b < 0)
                        return false;
                    byte_ = uchar(b);
                    repetidos_ = 1 - s;
                }
            }
        }
        return true;
    }

private:
    qsizetype literales_ = 0;
    qsizetype repetidos_ = 0;
    uchar byte_ = 0;
};

// Deflate (zlib's format), through zlib.
class Deflate final : public Descompresor {
public:
    explicit Deflate(Entrada& entrada) : Descompresor(entrada) {
        iniciado_ = inflateInit(&z_) == Z_OK;
    }
    ~Deflate() override {
        if (iniciado_)
            inflateEnd(&z_);
    }
    Deflate(const Deflate&) = delete;
    Deflate& operator=(const Deflate&) = delete;

    bool Lee(uchar* destino, qsizetype n) override {
        if (!iniciado_ || terminado_)
            return false;
        while (n > 0) {
            const uchar* datos = nullptr;
            const qsizetype disponibles = entrada_.Disponibles(datos);
            if (disponibles == 0)
                return false;
            const uInt entra = uInt(std::min<qsizetype>(disponibles, UINT_MAX));
            const uInt sale = uInt(std::min<qsizetype>(n, UINT_MAX));
            z_.next_in = const_cast<Bytef*>(datos);
            z_.avail_in = entra;
            z_.next_out = destino;
            z_.avail_out = sale;
            const int r = inflate(&z_, Z_NO_FLUSH);
            entrada_.Avanza(qsizetype(entra - z_.avail_in));
            const qsizetype hechos = qsizetype(sale - z_.avail_out);
            destino += hechos;
            n -= hechos;
            if (r == Z_STREAM_END) {
                terminado_ = true;
                return n == 0;
            }
            if (r != Z_OK)
                return false;
        }
        return true;
    }

private:
    z_stream z_{};
    bool iniciado_ = false;
    bool terminado_ = false;
};

// LZW as TIFF writes it: codes of 9 to 12 bits, highest bit first, 256
// clears the table and 257 ends the data; the width grows one code early.
// Files of the first TIFF writers (their first code's lowest bit first, the
// width growing on time) are told by their first two bytes, as libtiff does.
class Lzw final : public Descompresor {
public:
    using Descompresor::Descompresor;

    bool Lee(uchar* destino, qsizetype n) override {
        if (!empezado_) {
            empezado_ = true;
            const int segundo = entrada_.Mira(1);
            antiguo_ = entrada_.Mira(0) == 0 && segundo >= 0 && (segundo & 1) == 1;
            for (int c = 0; c < 256; ++c)
                tabla_[c] = {0, 1, uchar(c), uchar(c)};
            Limpia();
        }
        // What the last code left over.
        const qsizetype previos = std::min(n, qsizetype(finPendiente_ - inicioPendiente_));
        std::memcpy(destino, pendiente_ + inicioPendiente_, size_t(previos));
        inicioPendiente_ += int(previos);
        destino += previos;
        n -= previos;
        while (n > 0) {
            if (bits_ < ancho_ && !Rellena())
                return false; // the data end before the lines
            int codigo;
            if (antiguo_) {
                codigo = int(acumulado_ & ((1u << ancho_) - 1));
                acumulado_ >>= ancho_;
            } else {
                codigo = int((acumulado_ >> (bits_ - ancho_)) & ((1u << ancho_) - 1));
            }
            bits_ -= ancho_;

            if (codigo == kLimpia) {
                Limpia();
                continue;
            }
            if (codigo == kFin)
                return false;
            if (anterior_ < 0) {
                if (codigo >= 256)
                    return false;
            } else if (siguiente_ < kCodigos) {
                if (codigo > siguiente_)
                    return false;
                // The previous string and the first byte of this one (of the
                // previous one when this code is the one being made).
                const Cadena& previa = tabla_[anterior_];
                const uchar primero = codigo < siguiente_ ? tabla_[codigo].primero : previa.primero;
                tabla_[siguiente_] = {quint16(anterior_), quint16(previa.largo + 1), primero,
                                      previa.primero};
                if (++siguiente_ >= limite_ && ancho_ < 12) {
                    ++ancho_;
                    limite_ = antiguo_ ? (1 << ancho_) : (1 << ancho_) - 1;
                }
            }
            anterior_ = codigo;
            if (codigo < 256) {
                *destino++ = uchar(codigo);
                --n;
                continue;
            }
            const int largo = tabla_[codigo].largo;
            if (largo <= n) {
                Escribe(codigo, destino, largo);
                destino += largo;
                n -= largo;
            } else {
                Escribe(codigo, pendiente_, largo);
                std::memcpy(destino, pendiente_, size_t(n));
                inicioPendiente_ = int(n);
                finPendiente_ = largo;
                n = 0;
            }
        }
        return true;
    }

private:
    static constexpr int kLimpia = 256, kFin = 257, kPrimero = 258, kCodigos = 4096;

    // A string of the table: the code of all of it but its last byte.
    struct Cadena {
        quint16 prefijo;
        quint16 largo;
        uchar ultimo;
        uchar primero;
    };

    void Limpia() {
        siguiente_ = kPrimero;
        ancho_ = 9;
        limite_ = antiguo_ ? 512 : 511;
        anterior_ = -1;
    }

    // Takes bytes into the bits at hand, as many as they hold; false when
    // the data end before a whole code.
    bool Rellena() {
        while (bits_ <= 56) {
            if (lugar_ == finLugar_) {
                const uchar* datos = nullptr;
                const qsizetype k = entrada_.Disponibles(datos);
                if (k == 0)
                    return bits_ >= ancho_;
                // Taken whole: the piece stays as it is until it is asked again.
                entrada_.Avanza(k);
                lugar_ = datos;
                finLugar_ = datos + k;
            }
            if (antiguo_)
                acumulado_ |= quint64(*lugar_++) << bits_;
            else
                acumulado_ = (acumulado_ << 8) | *lugar_++;
            bits_ += 8;
        }
        return true;
    }

    // The `largo` bytes of the string of `codigo` into `destino`.
    void Escribe(int codigo, uchar* destino, int largo) const {
        for (int i = largo - 1; i >= 0; --i) {
            destino[i] = tabla_[codigo].ultimo;
            codigo = tabla_[codigo].prefijo;
        }
    }

    Cadena tabla_[kCodigos] = {};
    int siguiente_ = kPrimero;
    int ancho_ = 9;
    int limite_ = 511; // the next code from which the codes are one bit wider
    int anterior_ = -1;
    quint64 acumulado_ = 0;
    int bits_ = 0;
    const uchar* lugar_ = nullptr;
    const uchar* finLugar_ = nullptr;
    bool empezado_ = false;
    bool antiguo_ = false;
    uchar pendiente_[kCodigos] = {};
    int inicioPendiente_ = 0;
    int finPendiente_ = 0;
};

} // namespace

bool FlujoTiffAdmite(const CodificacionTiff& c) {
    const bool compresion = c.compresion == COMPRESSION_NONE || c.compresion == COMPRESSION_LZW ||
                            c.compresion == COMPRESSION_ADOBE_DEFLATE ||
                            c.compresion == COMPRESSION_DEFLATE ||
                            c.compresion == COMPRESSION_PACKBITS;
    return compresion && !c.bitsInvertidos && c.muestras >= 1 &&
           (c.predictor == PREDICTOR_NONE ||
            (c.predictor == PREDICTOR_HORIZONTAL && c.compresion != COMPRESSION_NONE));
}

FlujoTiff::FlujoTiff(QIODevice& archivo, quint64 desplazamiento, quint64 bytes,
                     const CodificacionTiff& codificacion, quint32 pixeles)
    : entrada_(std::make_unique<Entrada>(archivo, desplazamiento, bytes)),
      codificacion_(codificacion), pixeles_(pixeles) {
    roto_ = !FlujoTiffAdmite(codificacion);
    switch (codificacion.compresion) {
    case COMPRESSION_NONE:
        descompresor_ = std::make_unique<SinCompresion>(*entrada_);
        break;
    case COMPRESSION_LZW:
        descompresor_ = std::make_unique<Lzw>(*entrada_);
        break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        descompresor_ = std::make_unique<Deflate>(*entrada_);
        break;
    case COMPRESSION_PACKBITS:
        descompresor_ = std::make_unique<PackBits>(*entrada_);
        break;
    default:
        roto_ = true;
        break;
    }
}

FlujoTiff::~FlujoTiff() = default;

bool FlujoTiff::Linea(quint16* linea) {
    const qsizetype muestras = qsizetype(pixeles_) * codificacion_.muestras;
    if (roto_ || !descompresor_->Lee(reinterpret_cast<uchar*>(linea), muestras * 2)) {
        roto_ = true;
        return false;
    }
    if (codificacion_.otroOrden)
        for (qsizetype i = 0; i < muestras; ++i)
            linea[i] = qbswap(linea[i]);
    // Each sample after the first pixel was stored as its difference from
    // the same sample of the pixel before.
    if (codificacion_.predictor == PREDICTOR_HORIZONTAL)
        for (qsizetype i = codificacion_.muestras; i < muestras; ++i)
            linea[i] = quint16(linea[i] + linea[i - codificacion_.muestras]);
    return true;
}
