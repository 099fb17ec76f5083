#pragma once
// A PDF form page for the benchmarks: forty lines of text, a filled box and a
// circle on a page of `puntos` points (A4 unless said otherwise).
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

// `segunda`: a second, empty page after it. False when it cannot be written.
inline bool EscribePaginaFormulario(const QString& ruta, QSizeF puntos = QSizeF(595, 842),
                                    bool segunda = false) {
    QPdfWriter pdf(ruta);
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(puntos, QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    for (int i = 0; i < 40; ++i)
        p.drawText(QPointF(50, 60 + i * 18), QStringLiteral("Line %1 of a printed form").arg(i));
    p.fillRect(QRectF(400, 100, 120, 60), Qt::black);
    p.drawEllipse(QRectF(380, 600, 150, 150));
    if (!p.end())
        return false;
    if (segunda)
        pdf.newPage();
    return true;
}
