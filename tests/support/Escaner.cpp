/*
 * Enlarges a picture by whole pixels, places it on a white canvas with a margin on every side,
 * saves that as a PNG in a temporary folder and runs zbarimg on it, returning what zbarimg
 * printed. A test failure is added when zbarimg is missing, the PNG cannot be saved or the run
 * does not finish.
 */
#include "support/Escaner.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QByteArray LeeCodigo(const QImage& imagen, bool binario, int aumento, int margen) {
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        ADD_FAILURE() << "zbarimg not found (package zbar-tools)";
        return {};
    }
    // Nearest-neighbour scaling turns each pixel into an aumento × aumento block without blurred
    // edges: 25 × 25 at 3 becomes 75 × 75, and with margen 20 the canvas is 115 × 115.
    const QImage grande =
        imagen.scaled(imagen.size() * aumento, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage lienzo(grande.size() + QSize(2 * margen, 2 * margen), QImage::Format_RGB32);
    lienzo.fill(Qt::white);
    {
        QPainter p(&lienzo);
        p.drawImage(margen, margen, grande);
    }
    // The folder and its PNG are removed when the function returns.
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath(QStringLiteral("codigo.png"));
    if (!lienzo.save(archivo)) {
        ADD_FAILURE() << "cannot write " << archivo.toStdString();
        return {};
    }
    QStringList argumentos{QStringLiteral("-q"), QStringLiteral("--raw")};
    if (binario)
        argumentos << QStringLiteral("-Sbinary");
    argumentos << archivo;
    QProcess proceso;
    proceso.start(zbarimg, argumentos);
    // Only a run that takes more than 30 s counts as a failure here.
    if (!proceso.waitForFinished(30000)) {
        ADD_FAILURE() << "zbarimg did not finish";
        return {};
    }
    QByteArray leido = proceso.readAllStandardOutput();
    // Text output ends with a line feed; binary output is the code's bytes alone.
    if (!binario && leido.endsWith('\n'))
        leido.chop(1);
    return leido;
}
