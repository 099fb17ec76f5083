// A program that prints on a CUPS queue with TrabajoCups, for the tests that
// kill a printing program: trabajo_hijo SERVER QUEUE PAGES PAUSE_MS.
// It says "trabajo N" once its job is open, and "hecho" once it is handed on;
// between pages it waits PAUSE_MS milliseconds.
#include "print/TrabajoCups.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QThread>
#include <cstdio>
#include <cups/cups.h>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 5)
        return 64;
    cupsSetServer(argv[1]);
    const int paginas = QByteArray(argv[3]).toInt();
    const int pausa = QByteArray(argv[4]).toInt();
    TrabajoCups trabajo(QString::fromUtf8(argv[2]),
                        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter),
                        150);
    trabajo.BeginDoc(QStringLiteral("hijo"));
    if (!trabajo.Printing())
        return 2;
    std::printf("trabajo %d\n", trabajo.Numero());
    std::fflush(stdout);
    for (int p = 1; p <= paginas; ++p) {
        if (p > 1)
            trabajo.NewPage();
        trabajo.Canvas()->drawText(100, 100, QStringLiteral("P%1").arg(p));
        if (!trabajo.Printing())
            return 3;
        QThread::msleep(static_cast<unsigned long>(pausa));
    }
    trabajo.EndDoc();
    std::printf("hecho\n");
    std::fflush(stdout);
    return 0;
}
