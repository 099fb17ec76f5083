#pragma once
// The program's one printer object: the list of installed printers, the chosen
// one, its paper settings (the fields of a Windows device mode that the program
// uses) and its device measures. Built on QPrinter and QPrinterInfo (CUPS),
// asked off the window's thread (print/ConsultasCups.h): where the print
// system does not answer in time, what it last answered stands, and what it
// never answered raises ESinRespuesta.
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QPageSize;
class QPrinter;

namespace plataforma {

// Flags of `ModoDispositivo::dmFields`, with the values of the Windows device mode.
constexpr unsigned DM_ORIENTATION = 0x1;
constexpr unsigned DM_PAPERSIZE = 0x2;
constexpr unsigned DM_PAPERLENGTH = 0x4;
constexpr unsigned DM_PAPERWIDTH = 0x8;

constexpr int DMORIENT_PORTRAIT = 1;
constexpr int DMORIENT_LANDSCAPE = 2;
constexpr int DMPAPER_USER = 256;

// The paper settings of the chosen printer.
struct ModoDispositivo {
    QString dmFormName;      // name of the paper form, at most 32 characters
    short dmOrientation = 1; // 1 portrait, 2 landscape
    short dmPaperSize = 0;   // Windows paper code; 256 for a size of its own
    short dmPaperLength = 0; // tenths of a millimetre, for code 256
    short dmPaperWidth = 0;  // tenths of a millimetre, for code 256
    unsigned dmFields = 0;   // which of the fields above are meant
};

// One paper that a printer offers: its name, its Windows paper code and its
// size in millimetres (width, height as the printer lists it).
struct PapelImpresora {
    QString nombre;
    int codigo = 0;
    QSizeF mm;
};

// The sizes of its own (width and height in millimetres, ranges included)
// that a printer takes, cut to what a paper of code DMPAPER_USER can hold:
// tenths of a millimetre in 16 bits.
struct MedidasPropias {
    double anchoMin = 0, anchoMax = 0;
    double altoMin = 0, altoMax = 0;
    bool Admite(double anchoMm, double altoMm) const {
        return anchoMm >= anchoMin && anchoMm <= anchoMax && altoMm >= altoMin && altoMm <= altoMax;
    }
    bool operator==(const MedidasPropias&) const = default;
};
// The largest side, in millimetres, of a paper of code DMPAPER_USER.
constexpr double MaximoMedidaPropiaMm = 3276.7;

// A print job of the program's own that is open on the printer (the print
// run's): `Impresora::Printing` and `Impresora::Abort` take it into account.
class TrabajoAbierto {
public:
    virtual ~TrabajoAbierto() = default;
    virtual bool Printing() = 0;
    virtual void Abort() = 0;
};

// Device measures, as the Windows device capabilities name them.
enum class Capacidad {
    PHYSICALWIDTH,
    PHYSICALHEIGHT,
    PHYSICALOFFSETX,
    PHYSICALOFFSETY,
    LOGPIXELSX,
    LOGPIXELSY,
};

class Impresora {
public:
    Impresora();
    ~Impresora();
    Impresora(const Impresora&) = delete;
    Impresora& operator=(const Impresora&) = delete;

    // Names of the installed printers, in the system's order.
    QStringList Printers() const;
    // Index of a name in `Printers()`, or -1.
    int IndiceDe(const QString& nombre) const;
    // Reads the list of installed printers again. The list is read once and
    // kept, so that an index stays valid between two calls; it is read again
    // here, by `Reinicia` and when `IndiceDe` looks for a name it lacks (and
    // while the print system never gave it).
    void Refresca();

    // The chosen printer's index; -1 before a printer is chosen.
    int PrinterIndex() const;
    // Chooses a printer by index; -1 chooses the default printer. Raises
    // EPrinter when there is no such printer (or no default printer), and
    // ESinRespuesta when the print system never said which printer is the
    // default one, or when the printer is chosen but the print system did
    // not answer for its paper: that comes with the next use once it does.
    void SetPrinterIndex(int indice);
    // Name of the chosen printer. Raises EPrinter when none can be chosen.
    QString NombreActual();
    // The chosen printer's name as it was chosen, and its Qt printer, without
    // asking the print system whether it is still there; empty and null
    // before a printer is chosen. For the window's thread while the print
    // system may be slow: a printer gone is found out by its job.
    QString NombreElegido() const;
    QPrinter* Elegida() const;

    // The chosen printer's paper settings. Raises EPrinter without a printer.
    ModoDispositivo GetPrinter();
    // Writes paper settings into the chosen printer. Raises EPrinter without a printer.
    void SetPrinter(const ModoDispositivo& modo);

    // The papers that the chosen printer offers, in its driver's order.
    std::vector<PapelImpresora> Papeles();
    // The papers that a printer offers, by its name; empty for an unknown name
    // (and for a printer that the print system never described). A paper
    // without a Windows code gets a code of the printer's own: 257 + its
    // place in the list.
    static std::vector<PapelImpresora> PapelesDe(const QString& impresora);
    // The same from a printer's sizes, as its queue lists them.
    static std::vector<PapelImpresora> PapelesDe(const QList<QPageSize>& tamanos);
    // The sizes of its own that a printer takes, as its queue tells them
    // (the ranges of "media-size-supported", which CUPS fills from a PPD's
    // CustomPageSize); nullopt for a printer that takes none, or that the
    // scheduler does not know (or never described).
    static std::optional<MedidasPropias> MedidasPropiasDe(const QString& impresora);

    // A device measure of the chosen printer with its current paper.
    int GetDeviceCaps(Capacidad capacidad);

    // True while a print job is open; `Abort` ends it without printing.
    bool Printing() const;
    void Abort();
    // The program's own job while it is open; null when it ends.
    void RegistraTrabajo(TrabajoAbierto* trabajo);

    // The Qt printer behind this object, set to the chosen printer and paper.
    QPrinter& qprinter();

    // Forgets the chosen printer and its paper settings (a job still open is
    // aborted first): the next use starts again from the system's default
    // printer with its default paper.
    void Reinicia();

private:
    // The Qt printer set to the chosen printer, choosing the default printer
    // when none is chosen yet. Raises EPrinter when there is none,
    // ESinRespuesta when the print system has not answered for it yet.
    QPrinter& Comprobada();
    // Reads the list of installed printers, or keeps it without an answer.
    void LeeLista() const;
    // A Qt printer set to the printer `nombre` with its default paper,
    // upright; null when the print system has not answered for it.
    static std::shared_ptr<QPrinter> Nueva(const QString& nombre);
    struct Datos;
    std::unique_ptr<Datos> d;
};

// The program's printer object.
Impresora& Printer();

// Name of the system's default printer; nullopt when there is none.
std::optional<QString> ImpresoraPredeterminada();

} // namespace plataforma
