#pragma once
// A settings file of the Windows kind ("[Section]" lines and "key=value"
// lines), read and written one key at a time as the system's profile
// functions do it: sections and keys are found without regard to case, the
// first of two equal keys counts, and a write changes the one line of its key
// (or adds the key at the end of its section, or the section at the end of the
// file) and leaves every other byte of the file as it was. Files that other
// programs wrote read fine: CR LF line ends, a UTF-8 byte-order mark, blanks
// around names, "=" and values, values in quotes.
#include "platform/Excepciones.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace plataforma {

// A settings file that cannot be written.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class ArchivoIni {
public:
    // Reads the file now; a file that is missing or cannot be read is empty.
    explicit ArchivoIni(const QString& ruta);

    const QString& Ruta() const { return ruta_; }

    // The value of a key without the blanks around it; nullopt when missing.
    std::optional<QString> LeeTexto(const QString& seccion, const QString& clave) const;
    // A whole number (see `EnteroIni`), or the default when the value is
    // missing or is not a whole number.
    std::int32_t LeeEntero(const QString& seccion, const QString& clave,
                           std::int32_t predeterminado) const;
    // A whole number other than 0 is true.
    bool LeeBooleano(const QString& seccion, const QString& clave, bool predeterminado) const;

    // Writes one key and saves the file at once (with EscribeArchivoSeguro,
    // so that a failed write never leaves half a file). Names are taken
    // without the blanks around them; a value with blanks around it or in
    // quotes of its own is written in quotes, so that it reads back as it was.
    // False when the file cannot be written, or when the name or value cannot
    // stand on one line (a line break, a key with "="); the file is then as
    // it was.
    bool EscribeTexto(const QString& seccion, const QString& clave, const QString& valor);
    bool EscribeEntero(const QString& seccion, const QString& clave, std::int32_t valor);

    // Several keys saved together: `PonTexto` and `PonEntero` change a key as
    // the writes above do, in memory only (false when the name or value
    // cannot stand on one line), and `Guarda` then writes the whole file once
    // with EscribeArchivoSeguro. False when it cannot be written; the file is
    // then as it was.
    bool PonTexto(const QString& seccion, const QString& clave, const QString& valor);
    bool PonEntero(const QString& seccion, const QString& clave, std::int32_t valor);
    bool Guarda();

private:
    // The file's bytes with the key written; nullopt when it cannot be.
    std::optional<QByteArray> ConClave(const QString& seccion, const QString& clave,
                                       const QString& valor) const;

    QString ruta_;
    QByteArray contenido_;
};

// A value read as a whole 32-bit number: an optional sign and decimal digits,
// or "0x" followed by up to 8 hexadecimal digits (taken as the 32 bits of the
// number, so 0xFFFFFFFF is −1). Anything else, an empty text or a number out
// of range is nullopt.
std::optional<std::int32_t> EnteroIni(const QString& texto);

} // namespace plataforma
