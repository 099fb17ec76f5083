#include "print/ConfigurarPagina.h"
#include "print/TextoUltimoError.h"
#include "print/TrabajoCups.h"

#include "app/Controles.h"
#include "app/Main.h"
#include "platform/Dialogos.h"
#include "platform/Excepciones.h"
#include "print/DialogoImpresora.h"
#include "print/UPapel.h"
#include "texts/Textos.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cmath>

using plataforma::Capacidad;

// ---------------------------------------------------------------------------
// Paper codes and measures

int CodigoPapel(const std::vector<plataforma::PapelImpresora>& papeles,
                const QString& nombreFormulario) {
    if (papeles.empty())
        return 0;
    // A driver's paper names hold 64 characters at most.
    const QString buscado = nombreFormulario.left(64);
    for (const auto& papel : papeles) {
        if (papel.nombre.left(64).compare(buscado, Qt::CaseInsensitive) == 0)
            return papel.codigo;
    }
    return plataforma::DMPAPER_USER;
}

int CodigoPapel(const QString& dispositivo, const QString& /*puerto*/,
                const plataforma::ModoDispositivo& modo) {
    return CodigoPapel(plataforma::Impresora::PapelesDe(dispositivo), modo.dmFormName);
}

MargenesMm MargenesFisicos(int desplazamientoX, int desplazamientoY, int pixelesX, int pixelesY) {
    MargenesMm m;
    if (pixelesX > 0)
        m.x = static_cast<double>(desplazamientoX) / pixelesX * 25.4;
    if (pixelesY > 0)
        m.y = static_cast<double>(desplazamientoY) / pixelesY * 25.4;
    return m;
}

MargenesMm MargenesFisicos() {
    auto& impresora = plataforma::Printer();
    return MargenesFisicos(impresora.GetDeviceCaps(Capacidad::PHYSICALOFFSETX),
                           impresora.GetDeviceCaps(Capacidad::PHYSICALOFFSETY),
                           impresora.GetDeviceCaps(Capacidad::LOGPIXELSX),
                           impresora.GetDeviceCaps(Capacidad::LOGPIXELSY));
}

int AnchoFisicoImpresora() {
    return plataforma::Printer().GetDeviceCaps(Capacidad::PHYSICALWIDTH);
}

double MmFisicos(int pixeles, int pixelesPorPulgada) {
    // A printer always has a resolution; without one the length is taken as 0.
    if (pixelesPorPulgada <= 0)
        return 0;
    return pixeles * 25.4 / pixelesPorPulgada;
}

QString DecimasATexto(double valor) {
    const double redondeado = std::floor(valor * 10 + 0.5) / 10;
    // General format with 15 significant digits, '.' whatever the locale.
    QString texto = QString::number(redondeado, 'g', 15);
    if (texto == QLatin1String("-0"))
        texto = QStringLiteral("0");
    return texto;
}

QString TextoImprimible(double anchoMm, double altoMm) {
    // A caption for the user: the system's decimal separator, no grouping.
    const QString separador = QLocale().decimalPoint();
    auto decimas = [&](double v) { return DecimasATexto(v).replace(QLatin1Char('.'), separador); };
    return decimas(anchoMm) + QStringLiteral(" × ") + decimas(altoMm) + QStringLiteral(" ") +
           QStringLiteral(" mm");
}

MedidasFisicas LeeMedidasFisicas() {
    auto& impresora = plataforma::Printer();
    MedidasFisicas m;
    m.anchoFisico = impresora.GetDeviceCaps(Capacidad::PHYSICALWIDTH);
    m.desplazamientoX = impresora.GetDeviceCaps(Capacidad::PHYSICALOFFSETX);
    m.desplazamientoY = impresora.GetDeviceCaps(Capacidad::PHYSICALOFFSETY);
    m.pixelesX = impresora.GetDeviceCaps(Capacidad::LOGPIXELSX);
    m.pixelesY = impresora.GetDeviceCaps(Capacidad::LOGPIXELSY);
    return m;
}

QRect AreaImprimible(const MedidasFisicas& medidas, double altoPapelMm,
                     const std::function<int(double)>& mmAPxX,
                     const std::function<int(double)>& mmAPxY) {
    const double ox = MmFisicos(medidas.desplazamientoX, medidas.pixelesX);
    const double oy = MmFisicos(medidas.desplazamientoY, medidas.pixelesY);
    const int izquierda = mmAPxX(ox);
    const int arriba = mmAPxY(oy);
    const int derecha = mmAPxX(MmFisicos(medidas.anchoFisico, medidas.pixelesX) - ox);
    const int abajo = mmAPxY(altoPapelMm) - arriba;
    return QRect(izquierda, arriba, derecha - izquierda, abajo - arriba);
}

bool MuestraNombreComoPista(const QString& nombre) {
    return nombre.size() > 36;
}

void MarcaImpresoraNoEncontrada(QLabel* etiqueta, bool noEncontrada) {
    QPalette paleta = etiqueta->palette();
    const QColor normal = QApplication::palette(etiqueta).color(QPalette::WindowText);
    paleta.setColor(QPalette::WindowText, noEncontrada ? QColor(Qt::red) : normal);
    etiqueta->setPalette(paleta);
}

bool ImpresoraNoEncontrada(const QLabel* etiqueta) {
    return etiqueta->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

// ---------------------------------------------------------------------------
// The main window's part

void TFFolimatic::LeePapelImpresora() {
    auto& impresora = plataforma::Printer();
    // What the printer offers for copies is asked now, away from the window,
    // so that the print dialog has it at hand.
    PreguntaCapacidades(impresora.NombreElegido());
    const plataforma::ModoDispositivo modo = impresora.GetPrinter();
    if (modo.dmFormName.isEmpty()) {
        // The printer gave no paper settings.
        nombrePapel = TextoIdioma(113);
        return;
    }
    nombrePapel = modo.dmFormName.left(32);
    dmOrientation = modo.dmOrientation;
    dmPaperSize = CodigoPapel(impresora.NombreActual(), QString(), modo);

    const int anchoFisico = impresora.GetDeviceCaps(Capacidad::PHYSICALWIDTH);
    const int altoFisico = impresora.GetDeviceCaps(Capacidad::PHYSICALHEIGHT);
    papermmx = MmFisicos(anchoFisico, impresora.GetDeviceCaps(Capacidad::LOGPIXELSX));
    papermmy = MmFisicos(altoFisico, impresora.GetDeviceCaps(Capacidad::LOGPIXELSY));

    Panel2->resize(MmAPxX(papermmx), MmAPxY(papermmy));
    Shape1->setGeometry(AreaImprimible());
    LabelPapel->setText(nombrePapel);
    LabelImprimible->setText(TextoImprimible(papermmx, papermmy));
    PaperSize = LabelPapel->text();
}

QRect TFFolimatic::AreaImprimible() {
    return ::AreaImprimible(
        LeeMedidasFisicas(), papermmy, [this](double mm) { return MmAPxX(mm); },
        [this](double mm) { return MmAPxY(mm); });
}

void TFFolimatic::ConfiguraPapel(int codigo, int ancho, int largo, int orientacion,
                                 const QString& nombre) {
    try {
        auto& impresora = plataforma::Printer();
        impresora.SetPrinterIndex(impresora.IndiceDe(PrinterName));
        if (impresora.PrinterIndex() < 0)
            return;
        plataforma::ModoDispositivo modo = impresora.GetPrinter();
        if (codigo != 0 && codigo < 119) {
            modo.dmFields = plataforma::DM_ORIENTATION | plataforma::DM_PAPERSIZE;
            modo.dmPaperSize = static_cast<short>(codigo);
            // Of the printer's papers with this code, the one of this name;
            // without a name, the one of the printer's current paper.
            if (!nombre.isEmpty())
                modo.dmFormName = nombre.left(32);
        } else {
            // Tenths of a millimetre, kept in 16 bits as the device mode does.
            modo.dmPaperWidth = static_cast<short>(ancho);
            modo.dmPaperLength = static_cast<short>(largo);
            modo.dmFields |=
                plataforma::DM_ORIENTATION | plataforma::DM_PAPERLENGTH | plataforma::DM_PAPERWIDTH;
            modo.dmPaperSize = plataforma::DMPAPER_USER;
        }
        modo.dmOrientation = static_cast<short>(orientacion);
        impresora.SetPrinter(modo);
        impresora.SetPrinterIndex(impresora.IndiceDe(PrinterName));
        PreguntaCapacidades(impresora.NombreElegido());
    } catch (const ESinRespuesta&) {
        // The printer is chosen; the paper is written once the print system
        // answers (the caller's step runs again then).
    } catch (const EPrinter&) {
        MarcaImpresoraNoEncontrada(LabelImpresora, true);
        LabelImpresora->setText(TextoIdioma(121));
    } catch (const Exception& e) {
        plataforma::dialogos().CajaMensaje(this, e.Message, TextoIdioma(39),
                                           plataforma::Botones::OK, plataforma::Icono::Ninguno);
    }
}

void TFFolimatic::ConfiguraImpresora() {
    try {
        TPrinterSetupDialog dialogo(this);
        if (!dialogo.Execute())
            return;
        colocandoEtiqueta = 0;
        auto& impresora = plataforma::Printer();
        const QStringList impresoras = impresora.Printers();
        const int indice = impresora.PrinterIndex();
        if (indice < 0 || indice >= impresoras.size())
            throw EPrinter(QStringLiteral("Printer selected is not valid"));
        const QString nombre = impresoras[indice];
        LabelImpresora->setText(nombre);
        LabelImpresora->setToolTip(MuestraNombreComoPista(nombre) ? nombre : QString());
        PrinterName = nombre;
        impresora.SetPrinterIndex(impresora.IndiceDe(PrinterName));
        PreguntaCapacidades(PrinterName, true);
        LeePapelImpresora();
        Panel2->resize(MmAPxX(papermmx), MmAPxY(papermmy));
        DibujaReglas();
        // The background picture is drawn again for the new paper, and labels
        // that now lie outside the sheet come back inside.
        if (!rutaFondo.isEmpty())
            RecargaImagenFondo();
        EncuadraEtiquetas();
        MarcaModificado();
        MarcaImpresoraNoEncontrada(LabelImpresora, false);
        // The printer is the user's choice now: no earlier step sets another.
        EsperaImpresora(nullptr);
    } catch (const ESinRespuesta& e) {
        // The print system stopped answering while the choice was written:
        // the project's printer stays, and the user is told why.
        try {
            auto& impresora = plataforma::Printer();
            if (!PrinterName.isEmpty() && impresora.NombreElegido() != PrinterName)
                impresora.SetPrinterIndex(impresora.IndiceDe(PrinterName));
        } catch (const Exception&) {
        }
        plataforma::dialogos().CajaMensaje(this, e.Message, TextoIdioma(39),
                                           plataforma::Botones::OK, plataforma::Icono::Error);
    } catch (const Exception&) {
        try {
            plataforma::Printer().SetPrinterIndex(0);
            TPrinterSetupDialog dialogo(this);
            dialogo.Execute(); // the answer is not used further
        } catch (const Exception&) {
            TFPapel papel;
            if (plataforma::dialogos().EjecutaModal(papel) != TFPapel::mrOk)
                return;
            const int ancho = papel.Ancho();
            const int alto = papel.Alto();
            // A negative size makes an empty sheet; a huge one is cut to a size
            // that the screen and the rulers can still hold.
            Panel2->resize(MmAPxX(std::clamp(ancho, 0, TFPapel::MaximoMm)),
                           MmAPxY(std::clamp(alto, 0, TFPapel::MaximoMm)));
            DibujaReglas();
            LabelPapel->setText(papel.Edit1->text() + QStringLiteral(" × ") + papel.Edit2->text());
        }
    }
}

// The printer tab's set-up button: the set-up's errors shown in a message box.
void TFFolimatic::BtnConfigurarImpresoraClick() {
    const auto muestra = [this](const QString& texto) {
        plataforma::dialogos().CajaMensaje(this, texto, QStringLiteral("Printer Error"),
                                           plataforma::Botones::OK, plataforma::Icono::Error);
    };
    const QString sinInformacion = QStringLiteral("Error retrieving printer information.\n\n");
    try {
        ConfiguraImpresora();
    } catch (const Exception&) {
        muestra(sinInformacion + TextoUltimoError());
    } catch (const std::exception& e) {
        muestra(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        muestra(sinInformacion + TextoUltimoError());
    }
}
