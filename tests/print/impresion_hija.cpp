// The program's window printing on a CUPS queue, for the tests that end the
// program with a signal in the middle of a run, or close it:
//   impresion_hija SERVER QUEUE SHEETS [--plazo MS] [--sordo HOST:PORT --orden pregunta|imprime]
// It says "trabajo N" once its job is open, "mensaje <text>" for every
// message it shows (answered at once), "fin" once the run is over, and
// "salida" when its event loop has ended, with "preguntas N": the questions
// it asked (answered No). `--plazo` is the job's bound for a silent
// scheduler. With `--sordo`, once the window is up the print system is the
// one at HOST:PORT (one that never answers): the window then asks what QUEUE
// offers for copies (`pregunta`) or starts the run (`imprime`), closes half a
// second later and says "cerrada".
#include "app/Aplicacion.h"
#include "app/Main.h"
#include "app/Puntero.h"
#include "model/MyLabel.h"
#include "print/TrabajoCups.h"
#include "support/DialogosGuionados.h"

#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <cstdio>
#include <cups/cups.h>

namespace {

void Dice(const QByteArray& linea) {
    std::printf("%s\n", linea.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Aplicacion app(argc, argv);
    if (argc < 4)
        return 64;
    cupsSetServer(argv[1]);
    const QString cola = QString::fromUtf8(argv[2]);
    const int pliegos = QByteArray(argv[3]).toInt();
    QByteArray sordo, orden;
    for (int i = 4; i + 1 < argc; i += 2) {
        const QByteArray opcion(argv[i]), valor(argv[i + 1]);
        if (opcion == "--plazo")
            TrabajoCups::plazoSinRespuestaMs = valor.toInt();
        else if (opcion == "--sordo")
            sordo = valor;
        else if (opcion == "--orden")
            orden = valor;
        else
            return 64;
    }

    auto guion = std::make_unique<DialogosGuionados>();
    DialogosGuionados* respuestas = guion.get();
    guion->respuestaPredeterminada = plataforma::idNo;
    for (int i = 0; i < 8; ++i)
        guion->respuestasModal.push_back([](QDialog& d) {
            if (auto* m = qobject_cast<TFPuntero*>(&d))
                Dice("mensaje " + m->Label1->text().simplified().toUtf8());
            return static_cast<int>(QDialog::Accepted);
        });
    plataforma::InstalaDialogos(std::move(guion));

    int resultado = 0;
    {
        TFFolimatic v;
        v.show();
        auto* e = new MyLabel(v.n_pliegos, v.Panel2, etNumero, true);
        e->move(40, 40);
        e->Desde = e->ValorActual = 1;
        e->Hasta = pliegos;
        e->Incremento = 1;
        e->TextoPrevio = QStringLiteral("S");
        e->GeneraTexto(1);
        e->DibujaTextoRotado(e->Texto, e->CanvasFont, e->Inclinacion, false);
        v.label_vector.push_back(e);
        v.Edit10->setText(QString::number(pliegos));

        TrabajoCups* trabajo = nullptr;
        v.fabricaTrabajo = [&] {
            auto t = std::make_unique<TrabajoCups>(
                cola,
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                            QPageLayout::Millimeter),
                150);
            trabajo = t.get();
            return t;
        };
        QTimer aviso;
        bool dicho = false;
        QObject::connect(&aviso, &QTimer::timeout, &aviso, [&] {
            if (!dicho && trabajo && v.trabajoImpresion && trabajo->Numero() > 0) {
                dicho = true;
                Dice("trabajo " + QByteArray::number(trabajo->Numero()));
            }
        });
        aviso.start(10);
        const auto imprime = [&] {
            v.ImprimePliegos(1, pliegos, 1, true);
            trabajo = nullptr;
            Dice("fin");
        };
        if (sordo.isEmpty()) {
            QTimer::singleShot(0, &v, imprime);
        } else {
            QTimer::singleShot(0, &v, [&] {
                cupsSetServer(sordo.constData());
                if (orden == "pregunta")
                    PreguntaCapacidades(cola, true);
                else
                    QTimer::singleShot(0, &v, imprime);
                QTimer::singleShot(500, &v, [&] {
                    v.close();
                    Dice("cerrada");
                });
            });
        }
        resultado = app.exec();
        Dice("salida");
        Dice("preguntas " +
             QByteArray::number(qulonglong(respuestas->DeTipo(DialogoMostrado::Caja).size())));
    }
    return resultado;
}
