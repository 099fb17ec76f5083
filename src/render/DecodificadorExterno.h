#pragma once
// The program's side of its picture decoder `folimatic-decode` (see
// ProtocoloDecodificador.h): the process is started on first use and kept,
// started again when it has died, and killed when a picture takes longer than
// the time limit. Used by the picture loader for PDF pages and metafiles.
#include "render/ProtocoloDecodificador.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <chrono>
#include <sys/types.h>

namespace decodificador {

inline constexpr std::chrono::milliseconds kLimiteTiempoPredeterminado{10000};

// The decoder's executable: the one given here when one was given, else
// "folimatic-decode" in the folder of the program's executable. Tests, whose
// executables live elsewhere, give the one of the build.
void FijaRutaDecodificador(const QString& ruta);
QString RutaDecodificador();

// The longest one picture may take, from the request to the answer.
void FijaLimiteTiempo(std::chrono::milliseconds limite);
std::chrono::milliseconds LimiteTiempo();

// The running decoder's process id, 0 when none runs.
pid_t PidDecodificador();
// Ends the running decoder, if any (the next picture starts a new one).
void TerminaDecodificador();

enum class Desenlace {
    Respondido,       // the decoder answered: see `estado`
    SinDecodificador, // the decoder could not be started
    Interrumpido,     // it crashed, hung, ran out of memory or answered nonsense
};

struct ResultadoExterno {
    Desenlace desenlace = Desenlace::Interrumpido;
    Estado estado = Estado::Correcto;
    // When answered: the decoder's own time for the picture, as it says; the
    // rest of the wait is the price of the separate process.
    std::int64_t microsegundosDecodificador = 0;
    // For a metafile larger than the bound (MetarchivoEnorme): the size it
    // asked for, as the decoder says; empty when not known.
    QSize tamanoPedido;
};

// Decodes the picture file open for reading at `fd` (which stays the
// caller's) in the decoder. On Respondido with Correcto, `salida` holds the
// pixels (32-bit RGB; a null picture for a picture of no pixels); otherwise
// it is left as it was.
ResultadoExterno Decodifica(int fd, Formato formato, int calidad, QImage& salida);

} // namespace decodificador
