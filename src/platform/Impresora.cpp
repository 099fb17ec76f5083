#include "platform/Impresora.h"

#include "platform/DestinoCups.h"
#include "platform/Excepciones.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <cups/cups.h>

namespace plataforma {

namespace {

const char* const SinPredeterminada = "There is no default printer currently selected";
const char* const NoValida = "Printer selected is not valid";
const char* const Imprimiendo = "Printing in progress";

// Windows paper codes 1..118 are the standard papers.
bool CodigoEstandar(int codigo) {
    return codigo >= 1 && codigo <= 118;
}

// A printer's papers with their codes: the Windows code where the size has
// one, else a code of the printer's own above DMPAPER_USER.
std::vector<std::pair<QPageSize, int>> TamanosDe(const QPrinterInfo& info) {
    std::vector<std::pair<QPageSize, int>> papeles;
    const QList<QPageSize> tamanos = info.supportedPageSizes();
    for (int i = 0; i < tamanos.size(); ++i) {
        const int w = tamanos[i].windowsId();
        papeles.emplace_back(tamanos[i], CodigoEstandar(w) ? w : DMPAPER_USER + 1 + i);
    }
    return papeles;
}

// The page margins become the printer's own unprintable strips.
void AplicaMargenesMinimos(QPrinter& p) {
    const QPageLayout l = p.pageLayout();
    p.setPageMargins(l.minimumMargins(), l.units());
}

short Decimas(double mm) {
    return static_cast<short>(std::lround(mm * 10.0));
}

} // namespace

struct Impresora::Datos {
    std::unique_ptr<QPrinter> printer;
    QString nombre;    // the chosen printer; empty before one is chosen
    QStringList lista; // the installed printers as last read
    bool listaLeida = false;
    TrabajoAbierto* trabajo = nullptr; // the print run's job while it is open

    QPrinter& qp() {
        if (!printer)
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        return *printer;
    }
};

Impresora::Impresora() : d(std::make_unique<Datos>()) {}
Impresora::~Impresora() = default;

QStringList Impresora::Printers() const {
    if (!d->listaLeida) {
        d->lista = QPrinterInfo::availablePrinterNames();
        d->listaLeida = true;
    }
    return d->lista;
}

void Impresora::Refresca() {
    d->lista = QPrinterInfo::availablePrinterNames();
    d->listaLeida = true;
}

int Impresora::IndiceDe(const QString& nombre) const {
    if (nombre.isEmpty())
        return -1;
    int indice = static_cast<int>(Printers().indexOf(nombre));
    if (indice < 0) {
        // A printer installed since the list was read.
        d->lista = QPrinterInfo::availablePrinterNames();
        d->listaLeida = true;
        indice = static_cast<int>(d->lista.indexOf(nombre));
    }
    return indice;
}

int Impresora::PrinterIndex() const {
    return IndiceDe(d->nombre);
}

void Impresora::SetPrinterIndex(int indice) {
    if (Printing())
        throw EPrinter(QString::fromLatin1(Imprimiendo));
    const QStringList nombres = Printers();
    QString nuevo;
    if (indice == -1) {
        nuevo = QPrinterInfo::defaultPrinterName();
        if (nuevo.isEmpty() || IndiceDe(nuevo) < 0)
            throw EPrinter(QString::fromLatin1(SinPredeterminada));
    } else if (indice < 0 || indice >= nombres.size()) {
        throw EPrinter(QString::fromLatin1(NoValida));
    } else {
        nuevo = nombres[indice];
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(nuevo);
    if (info.isNull()) {
        Refresca(); // the printer is gone: the list is out of date
        throw EPrinter(QString::fromLatin1(NoValida));
    }
    if (nuevo == d->nombre)
        return; // the same printer keeps its paper settings

    QPrinter& p = d->qp();
    p.setPrinterName(nuevo);
    // Without a scheduler Qt silently switches to PDF output: check it took the printer.
    if (p.printerName() != nuevo || p.outputFormat() != QPrinter::NativeFormat) {
        d->printer.reset();
        d->nombre.clear();
        throw EPrinter(QString::fromLatin1(NoValida));
    }
    // Another printer starts with its own default paper, upright.
    const QPageSize predeterminado = info.defaultPageSize();
    if (predeterminado.isValid())
        p.setPageSize(predeterminado);
    p.setPageOrientation(QPageLayout::Portrait);
    AplicaMargenesMinimos(p);
    d->nombre = nuevo;
}

void Impresora::Reinicia() {
    Abort();
    d->printer.reset();
    d->nombre.clear();
    d->lista.clear();
    d->listaLeida = false;
}

QString Impresora::NombreElegido() const {
    return d->nombre;
}

QPrinter* Impresora::Elegida() const {
    return d->nombre.isEmpty() ? nullptr : d->printer.get();
}

QPrinter& Impresora::Comprobada() {
    if (d->nombre.isEmpty())
        SetPrinterIndex(-1);
    else if (QPrinterInfo::printerInfo(d->nombre).isNull()) {
        Refresca(); // the printer is gone: the list is out of date
        throw EPrinter(QString::fromLatin1(NoValida));
    }
    return d->qp();
}

QString Impresora::NombreActual() {
    Comprobada();
    return d->nombre;
}

ModoDispositivo Impresora::GetPrinter() {
    QPrinter& p = Comprobada();
    const QPageLayout l = p.pageLayout();
    const QPageSize tamano = l.pageSize();

    ModoDispositivo m;
    m.dmFormName = tamano.name().left(32);
    m.dmOrientation =
        l.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // The code that the printer's own list gives this paper.
    int codigo = 0;
    for (const auto& [ps, c] : TamanosDe(QPrinterInfo::printerInfo(d->nombre))) {
        if (ps.name().compare(tamano.name(), Qt::CaseInsensitive) == 0) {
            codigo = c;
            break;
        }
    }
    if (codigo == 0)
        codigo = CodigoEstandar(tamano.windowsId()) ? tamano.windowsId() : DMPAPER_USER;
    m.dmPaperSize = static_cast<short>(codigo);
    const QSizeF mm = tamano.size(QPageSize::Millimeter);
    m.dmPaperWidth = Decimas(mm.width());
    m.dmPaperLength = Decimas(mm.height());
    m.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    return m;
}

void Impresora::SetPrinter(const ModoDispositivo& modo) {
    if (Printing())
        throw EPrinter(QString::fromLatin1(Imprimiendo));
    QPrinter& p = Comprobada();
    const auto papeles = TamanosDe(QPrinterInfo::printerInfo(d->nombre));

    // Width and length (tenths of a millimetre) win over the code, as in a
    // device mode; a code the printer does not know leaves its paper alone.
    std::optional<QPageSize> tamano;
    const int codigo = modo.dmPaperSize;
    const bool porMedidas = (modo.dmFields & DM_PAPERWIDTH) && (modo.dmFields & DM_PAPERLENGTH);
    const bool porCodigo = (modo.dmFields & DM_PAPERSIZE) != 0;
    if ((porMedidas && (codigo == DMPAPER_USER || !porCodigo)) ||
        (porCodigo && codigo == DMPAPER_USER)) {
        if (modo.dmPaperWidth > 0 && modo.dmPaperLength > 0)
            tamano = QPageSize(QSizeF(modo.dmPaperWidth / 10.0, modo.dmPaperLength / 10.0),
                               QPageSize::Millimeter);
    } else if (porCodigo && CodigoEstandar(codigo)) {
        // Of the printer's papers with this code, the one of the form name.
        for (const auto& [ps, c] : papeles) {
            if (c == codigo &&
                ps.name().left(32).compare(modo.dmFormName, Qt::CaseInsensitive) == 0) {
                tamano = ps;
                break;
            }
        }
        if (!tamano) {
            for (const auto& [ps, c] : papeles) {
                if (c == codigo) {
                    tamano = ps;
                    break;
                }
            }
        }
        if (!tamano) {
            const QPageSize::PageSizeId id = QPageSize::id(codigo);
            if (id != QPageSize::Custom)
                tamano = QPageSize(id);
        }
    } else if (porCodigo && codigo > DMPAPER_USER) {
        for (const auto& [ps, c] : papeles) {
            if (c == codigo) {
                tamano = ps;
                break;
            }
        }
    }
    if (tamano && tamano->isValid())
        p.setPageSize(*tamano);

    if (modo.dmFields & DM_ORIENTATION) {
        if (modo.dmOrientation == DMORIENT_LANDSCAPE)
            p.setPageOrientation(QPageLayout::Landscape);
        else if (modo.dmOrientation == DMORIENT_PORTRAIT)
            p.setPageOrientation(QPageLayout::Portrait);
    }
    AplicaMargenesMinimos(p);
}

std::vector<PapelImpresora> Impresora::Papeles() {
    Comprobada();
    return PapelesDe(d->nombre);
}

std::vector<PapelImpresora> Impresora::PapelesDe(const QString& impresora) {
    std::vector<PapelImpresora> lista;
    if (impresora.isEmpty())
        return lista;
    for (const auto& [ps, c] : TamanosDe(QPrinterInfo::printerInfo(impresora)))
        lista.push_back({ps.name(), c, ps.size(QPageSize::Millimeter)});
    return lista;
}

std::optional<MedidasPropias> Impresora::MedidasPropiasDe(const QString& impresora) {
    if (impresora.isEmpty())
        return std::nullopt;
    const DestinoCups cola(impresora);
    if (!cola)
        return std::nullopt;
    cups_dest_t* destino = cola.Destino();
    cups_dinfo_t* info = cola.Info();
    // Lengths in hundredths of a millimetre; a range widens what is taken.
    bool hay = false;
    int anchoMin = 0, anchoMax = 0, altoMin = 0, altoMax = 0;
    const auto suma = [&](int x0, int x1, int y0, int y1) {
        if (x0 <= 0 || y0 <= 0 || x1 < x0 || y1 < y0)
            return;
        if (!hay) {
            anchoMin = x0, anchoMax = x1, altoMin = y0, altoMax = y1;
            hay = true;
            return;
        }
        anchoMin = std::min(anchoMin, x0), anchoMax = std::max(anchoMax, x1);
        altoMin = std::min(altoMin, y0), altoMax = std::max(altoMax, y1);
    };
    if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, destino, info, "media-size");
        a && ippGetValueTag(a) == IPP_TAG_BEGIN_COLLECTION) {
        for (int i = 0; i < ippGetCount(a); ++i) {
            ipp_t* medida = ippGetCollection(a, i);
            ipp_attribute_t* x = ippFindAttribute(medida, "x-dimension", IPP_TAG_ZERO);
            ipp_attribute_t* y = ippFindAttribute(medida, "y-dimension", IPP_TAG_ZERO);
            // Fixed sizes are the printer's papers; only ranges are sizes of its own.
            if (!x || !y ||
                (ippGetValueTag(x) != IPP_TAG_RANGE && ippGetValueTag(y) != IPP_TAG_RANGE))
                continue;
            int x1 = 0, y1 = 0, x0 = 0, y0 = 0;
            if (ippGetValueTag(x) == IPP_TAG_RANGE)
                x0 = ippGetRange(x, 0, &x1);
            else
                x0 = x1 = ippGetInteger(x, 0);
            if (ippGetValueTag(y) == IPP_TAG_RANGE)
                y0 = ippGetRange(y, 0, &y1);
            else
                y0 = y1 = ippGetInteger(y, 0);
            suma(x0, x1, y0, y1);
        }
    }
    if (!hay) {
        // Some printers name their limits among their papers instead.
        if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, destino, info, "media")) {
            // pwgMediaForPWG answers a custom name in a buffer of its own
            // that the next call reuses: the sizes are copied at once.
            std::optional<std::pair<int, int>> menor, mayor;
            for (int i = 0; i < ippGetCount(a); ++i) {
                const char* medio = ippGetString(a, i, nullptr);
                const bool esMenor = medio && qstrncmp(medio, "custom_min_", 11) == 0;
                const bool esMayor = medio && qstrncmp(medio, "custom_max_", 11) == 0;
                if (!esMenor && !esMayor)
                    continue;
                if (const pwg_media_t* m = pwgMediaForPWG(medio))
                    (esMenor ? menor : mayor) = std::make_pair(m->width, m->length);
            }
            if (menor && mayor)
                suma(menor->first, mayor->first, menor->second, mayor->second);
        }
    }
    if (!hay)
        return std::nullopt;

    // What code DMPAPER_USER holds: whole tenths of a millimetre, 16 bits.
    const auto mm = [](int centesimas, bool arriba) {
        const double decimas = centesimas / 10.0;
        const double d = arriba ? std::floor(decimas + 1e-9) : std::ceil(decimas - 1e-9);
        return std::clamp(d / 10.0, 0.1, MaximoMedidaPropiaMm);
    };
    MedidasPropias m;
    m.anchoMin = mm(anchoMin, false);
    m.anchoMax = mm(anchoMax, true);
    m.altoMin = mm(altoMin, false);
    m.altoMax = mm(altoMax, true);
    if (m.anchoMin > m.anchoMax || m.altoMin > m.altoMax)
        return std::nullopt;
    return m;
}

int Impresora::GetDeviceCaps(Capacidad capacidad) {
    QPrinter& p = Comprobada();
    const int resolucion = p.resolution();
    // The offsets are the printer's own unprintable strips, whatever margins
    // someone set on the page since.
    QPageLayout l = p.pageLayout();
    l.setMode(QPageLayout::StandardMode);
    l.setMargins(l.minimumMargins());
    const QRect hoja = p.paperRect(QPrinter::DevicePixel).toRect();
    const QRect imprimible = l.paintRectPixels(resolucion);
    const QRect total = l.fullRectPixels(resolucion);
    switch (capacidad) {
    case Capacidad::PHYSICALWIDTH:
        return hoja.width();
    case Capacidad::PHYSICALHEIGHT:
        return hoja.height();
    case Capacidad::PHYSICALOFFSETX:
        return imprimible.left() - total.left();
    case Capacidad::PHYSICALOFFSETY:
        return imprimible.top() - total.top();
    case Capacidad::LOGPIXELSX:
    case Capacidad::LOGPIXELSY:
        return resolucion;
    }
    return 0;
}

bool Impresora::Printing() const {
    if (d->trabajo && d->trabajo->Printing())
        return true;
    return d->printer && d->printer->printerState() == QPrinter::Active;
}

void Impresora::RegistraTrabajo(TrabajoAbierto* trabajo) {
    d->trabajo = trabajo;
}

void Impresora::Abort() {
    if (d->trabajo && d->trabajo->Printing())
        d->trabajo->Abort();
    if (!d->printer || d->printer->printerState() != QPrinter::Active)
        return;
    QPrinter& p = *d->printer;
    if (p.abort())
        return;
    // Qt's CUPS engine cannot abort a job: end the painter that holds the
    // printer, so that the printer is free again.
    if (QPaintEngine* motor = p.paintEngine();
        motor && motor->painter() && motor->painter()->isActive())
        motor->painter()->end();
}

QPrinter& Impresora::qprinter() {
    return Comprobada();
}

Impresora& Printer() {
    static Impresora* impresora = [] {
        auto* nueva = new Impresora;
        // The printer goes with the application, before Qt's print plugins do.
        qAddPostRoutine([] { Printer().Reinicia(); });
        return nueva;
    }();
    return *impresora;
}

std::optional<QString> ImpresoraPredeterminada() {
    const QString nombre = QPrinterInfo::defaultPrinterName();
    if (nombre.isEmpty())
        return std::nullopt;
    return nombre;
}

} // namespace plataforma
