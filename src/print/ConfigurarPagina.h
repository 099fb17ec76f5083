#pragma once
// The printer's paper on the sheet: paper codes, the printer's physical
// measures in millimetres and the printable area. The main window's own part
// (LeePapelImpresora, AreaImprimible, ConfiguraPapel, ConfiguraImpresora) is
// declared in app/Main.h.
#include "platform/Impresora.h"

#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QLabel;

// The code of the first paper whose name equals `nombreFormulario` without
// regard to case (names compared over at most 64 characters); 256 when none
// does, 0 when the list is empty.
int CodigoPapel(const std::vector<plataforma::PapelImpresora>& papeles,
                const QString& nombreFormulario);
// The code of a paper settings' form name among the papers of the printer
// `dispositivo` (the port is not used on this system).
int CodigoPapel(const QString& dispositivo, const QString& puerto,
                const plataforma::ModoDispositivo& modo);

// The printer's physical offsets in millimetres.
struct MargenesMm {
    double x = 0;
    double y = 0;
};
// Offset ÷ pixels per inch × 25.4 on each axis (0 for an axis without a resolution).
MargenesMm MargenesFisicos(int desplazamientoX, int desplazamientoY, int pixelesX, int pixelesY);
// The same from the chosen printer. Raises EPrinter without a printer.
MargenesMm MargenesFisicos();

// The chosen printer page's physical width in device pixels. Raises EPrinter without a printer.
int AnchoFisicoImpresora();

// A physical length in device pixels in millimetres: pixels × 25.4 ÷ pixels per inch.
double MmFisicos(int pixeles, int pixelesPorPulgada);

// A length rounded to a tenth (floor of value × 10 + 0.5, ÷ 10), written with
// no trailing zeros and a decimal point: "210", "296.9".
QString DecimasATexto(double valor);
// The paper size as the printer tab shows it, each length rounded to a tenth
// and written with the system's decimal separator (the default QLocale):
// "210 × 296.9  mm", "210 × 296,9  mm" under a Spanish or French locale. The
// project reader shows the same caption after reading a file.
QString TextoImprimible(double anchoMm, double altoMm);

// The device measures that the printable area depends on.
struct MedidasFisicas {
    int anchoFisico = 0;     // PHYSICALWIDTH
    int desplazamientoX = 0; // PHYSICALOFFSETX
    int desplazamientoY = 0; // PHYSICALOFFSETY
    int pixelesX = 0;        // LOGPIXELSX
    int pixelesY = 0;        // LOGPIXELSY
};
// The printer's measures, read from the chosen printer. Raises EPrinter without a printer.
MedidasFisicas LeeMedidasFisicas();
// The printable area on the sheet in screen pixels, as left, top, width
// (right − left) and height (bottom − top): the paper less the physical offsets
// on both sides. `altoPapelMm` is the sheet's paper height.
QRect AreaImprimible(const MedidasFisicas& medidas, double altoPapelMm,
                     const std::function<int(double)>& mmAPxX,
                     const std::function<int(double)>& mmAPxY);

// Whether a printer's name shows as a hint in the printer tab (more than 36 characters).
bool MuestraNombreComoPista(const QString& nombre);

// The printer-not-found state: the printer's name in red. The print command
// refuses to print while it stands.
void MarcaImpresoraNoEncontrada(QLabel* etiqueta, bool noEncontrada);
bool ImpresoraNoEncontrada(const QLabel* etiqueta);
