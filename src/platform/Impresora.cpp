#include "platform/Impresora.h"

#include "platform/Excepciones.h"
#include "print/ConsultasCups.h"
#include "texts/Textos.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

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
std::vector<std::pair<QPageSize, int>> TamanosDe(const QList<QPageSize>& tamanos) {
    std::vector<std::pair<QPageSize, int>> papeles;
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

// The papers of a printer as its queue described itself when last asked.
QList<QPageSize> TamanosConocidos(const QString& impresora) {
    const std::optional<consultas::Descripcion> d = consultas::DescripcionConocida(impresora);
    return d ? d->tamanos : QList<QPageSize>();
}

} // namespace

struct Impresora::Datos {
    // The chosen printer's Qt printer; null while the print system has not
    // answered for it yet.
    std::shared_ptr<QPrinter> printer;
    QString nombre;    // the chosen printer; empty before one is chosen
    QStringList lista; // the installed printers as last read
    bool listaLeida = false;
    TrabajoAbierto* trabajo = nullptr; // the print run's job while it is open
};

Impresora::Impresora() : d(std::make_unique<Datos>()) {}
Impresora::~Impresora() = default;

QStringList Impresora::Printers() const {
    if (!d->listaLeida)
        LeeLista();
    return d->lista;
}

void Impresora::Refresca() {
    LeeLista();
}

void Impresora::LeeLista() const {
    // Without an answer, the list as the print system last gave it; one that
    // it never gave is asked for again next time.
    const std::optional<QStringList> lista = consultas::Nombres().valor;
    d->lista = lista.value_or(d->lista);
    d->listaLeida = lista.has_value();
}

int Impresora::IndiceDe(const QString& nombre) const {
    if (nombre.isEmpty())
        return -1;
    int indice = static_cast<int>(Printers().indexOf(nombre));
    if (indice < 0) {
        // A printer installed since the list was read.
        LeeLista();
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
        const std::optional<QString> predeterminada = consultas::Predeterminada().valor;
        if (!predeterminada)
            throw ESinRespuesta(TextoIdioma(194)); // never answered yet
        nuevo = *predeterminada;
        if (nuevo.isEmpty() || IndiceDe(nuevo) < 0)
            throw EPrinter(QString::fromLatin1(SinPredeterminada));
    } else if (indice < 0 || indice >= nombres.size()) {
        throw EPrinter(QString::fromLatin1(NoValida));
    } else {
        nuevo = nombres[indice];
    }
    // A printer that the print system never described and does not describe
    // now is taken as it is listed.
    const std::optional<consultas::Descripcion> info = consultas::Describe(nuevo).valor;
    if (info && !info->existe) {
        Refresca(); // the printer is gone: the list is out of date
        throw EPrinter(QString::fromLatin1(NoValida));
    }
    if (nuevo == d->nombre)
        return; // the same printer keeps its paper settings

    // The copies and the job's name go over to the other printer; the
    // previous printer's Qt printer is kept for when it is chosen again.
    std::shared_ptr<QPrinter> previa = std::move(d->printer);
    const QString anterior = d->nombre;
    d->nombre = nuevo;
    d->printer = Nueva(nuevo);
    if (d->printer && previa) {
        d->printer->setCopyCount(previa->copyCount());
        d->printer->setDocName(previa->docName());
    }
    if (previa)
        consultas::Devuelve(anterior, std::move(previa));
    if (!d->printer)
        throw ESinRespuesta(TextoIdioma(194));
}

std::shared_ptr<QPrinter> Impresora::Nueva(const QString& nombre) {
    std::shared_ptr<QPrinter> p = consultas::Prepara(nombre);
    if (!p)
        return nullptr;
    // Another printer starts with its own default paper, upright.
    const std::optional<consultas::Descripcion> info = consultas::DescripcionConocida(nombre);
    if (info && info->predeterminado.isValid())
        p->setPageSize(info->predeterminado);
    p->setPageOrientation(QPageLayout::Portrait);
    AplicaMargenesMinimos(*p);
    return p;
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
    if (d->nombre.isEmpty()) {
        SetPrinterIndex(-1);
    } else {
        // Without an answer, the printer is taken to be there as it was.
        const std::optional<consultas::Descripcion> info = consultas::Describe(d->nombre).valor;
        if (info && !info->existe) {
            Refresca(); // the printer is gone: the list is out of date
            throw EPrinter(QString::fromLatin1(NoValida));
        }
        // A printer chosen while the print system did not answer gets its
        // Qt printer once it does.
        if (!d->printer)
            d->printer = Nueva(d->nombre);
    }
    if (!d->printer)
        throw ESinRespuesta(TextoIdioma(194));
    return *d->printer;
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
    for (const auto& [ps, c] : TamanosDe(TamanosConocidos(d->nombre))) {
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
    const auto papeles = TamanosDe(TamanosConocidos(d->nombre));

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
    const std::optional<consultas::Descripcion> info = consultas::Describe(impresora).valor;
    if (!info)
        return lista;
    return PapelesDe(info->tamanos);
}

std::vector<PapelImpresora> Impresora::PapelesDe(const QList<QPageSize>& tamanos) {
    std::vector<PapelImpresora> lista;
    for (const auto& [ps, c] : TamanosDe(tamanos))
        lista.push_back({ps.name(), c, ps.size(QPageSize::Millimeter)});
    return lista;
}

std::optional<MedidasPropias> Impresora::MedidasPropiasDe(const QString& impresora) {
    if (impresora.isEmpty())
        return std::nullopt;
    return consultas::Medidas(impresora).valor.value_or(std::nullopt);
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
    const QString nombre = consultas::Predeterminada().valor.value_or(QString());
    if (nombre.isEmpty())
        return std::nullopt;
    return nombre;
}

} // namespace plataforma
