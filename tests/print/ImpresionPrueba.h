#pragma once
// Helpers of the printing tests: a print job whose pages are pictures, with
// failures on demand; labels made as the project reader makes them; the text
// of every page of a PDF file; a scripted answer of the printer set-up dialog
// that chooses a size of the user's own; an action at the message loop's pass
// before a page of a print run.
#include "app/Main.h"
#include "model/MyLabel.h"
#include "platform/Excepciones.h"
#include "print/DialogoImpresora.h"
#include "print/TextoUltimoError.h"
#include "print/TrabajoImpresion.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// An A4 page at `dpi` with the given margins in millimetres (the printer's
// unprintable strips).
inline QPageLayout PaginaA4(double izquierda = 0, double arriba = 0) {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(izquierda, arriba, izquierda, arriba), QPageLayout::Millimeter);
}

// A job whose pages are white pictures of the paper. Drawing starts at the
// printable area's corner, as on a printer.
class TrabajoPrueba : public TrabajoImpresion {
public:
    explicit TrabajoPrueba(const MedidasPagina& m) : medidas(m) {}
    explicit TrabajoPrueba(int dpi = 100, double margenMm = 0)
        : medidas(MedidasDe(PaginaA4(margenMm, margenMm), dpi)) {}
    ~TrabajoPrueba() override { pintor.reset(); }

    // Failures on demand, with the reason they record.
    bool fallaAlEmpezar = false;
    int pierdeTrasPaginas = -1;    // the printer goes away once this many pages are started
    int fallaAlEmpezarPagina = -1; // NewPage raises when it would start this page (1, 2, …)
    bool rechazaAlTerminar = false;
    QString motivo = QStringLiteral("scripted failure");

    MedidasPagina medidas;
    std::vector<QImage> paginas;
    QStringList llamadas; // BeginDoc:<title>, NewPage, EndDoc, Abort
    bool terminado = false;
    bool abortado = false;
    bool perdido = false;

    void BeginDoc(const QString& titulo) override {
        llamadas << QStringLiteral("BeginDoc:") + titulo;
        if (fallaAlEmpezar) {
            FijaUltimoError(motivo);
            return;
        }
        abierto = true;
        NuevaPagina();
    }
    void NewPage() override {
        llamadas << QStringLiteral("NewPage");
        if (!abierto)
            throw EPrinter(QStringLiteral("Printer is not currently printing"));
        if (static_cast<int>(paginas.size()) + 1 == fallaAlEmpezarPagina) {
            FijaUltimoError(motivo);
            throw EPrinter(motivo);
        }
        NuevaPagina();
    }
    void EndDoc() override {
        llamadas << QStringLiteral("EndDoc");
        if (!abierto)
            throw EPrinter(QStringLiteral("Printer is not currently printing"));
        pintor.reset();
        abierto = false;
        if (rechazaAlTerminar) {
            FijaUltimoError(motivo);
            throw Exception(motivo);
        }
        terminado = true;
    }
    void Abort() override {
        llamadas << QStringLiteral("Abort");
        pintor.reset();
        abierto = false;
        abortado = true;
    }
    bool Printing() override {
        if (abierto && pierdeTrasPaginas >= 0 &&
            static_cast<int>(paginas.size()) >= pierdeTrasPaginas) {
            pintor.reset();
            abierto = false;
            perdido = true;
            FijaUltimoError(motivo);
        }
        return abierto;
    }
    bool Perdido() const override { return perdido; }
    QPainter* Canvas() override { return abierto ? pintor.get() : nullptr; }
    const MedidasPagina& Medidas() const override { return medidas; }
    int Paginas() const override { return static_cast<int>(paginas.size()); }

private:
    void NuevaPagina() {
        pintor.reset();
        paginas.emplace_back(medidas.anchoFisico, medidas.altoFisico, QImage::Format_RGB32);
        paginas.back().fill(Qt::white);
        pintor = std::make_unique<QPainter>(&paginas.back());
        pintor->translate(medidas.desplazamientoX, medidas.desplazamientoY);
    }
    bool abierto = false;
    std::unique_ptr<QPainter> pintor;
};

// A job that hands every call to another one, kept by the test, so that the
// test can look at it after the run has freed its own.
class TrabajoDelegado : public TrabajoImpresion {
public:
    explicit TrabajoDelegado(TrabajoImpresion& t) : destino(t) {}
    void BeginDoc(const QString& titulo) override { destino.BeginDoc(titulo); }
    void NewPage() override { destino.NewPage(); }
    void EndDoc() override { destino.EndDoc(); }
    void Abort() override { destino.Abort(); }
    bool Printing() override { return destino.Printing(); }
    bool Perdido() const override { return destino.Perdido(); }
    QPainter* Canvas() override { return destino.Canvas(); }
    const MedidasPagina& Medidas() const override { return destino.Medidas(); }
    int Paginas() const override { return destino.Paginas(); }

private:
    TrabajoImpresion& destino;
};

// Runs `accion(pagina)` in every pass of the message loop that a print run
// makes before one of its pages, with the number of that page (1, 2, …): the
// run goes through the loop once before every page while its progress panel
// is shown. Passes made within `accion` itself (a dialog, a click on Cancel)
// are not counted.
class AntesDeCadaPagina {
public:
    AntesDeCadaPagina(TFFolimatic& v, std::function<void(int)> accion) {
        conexion =
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                             [this, &v, accion = std::move(accion)] {
                                 if (dentro || !v.PProgress->isVisible())
                                     return;
                                 dentro = true;
                                 accion(++pasadas);
                                 dentro = false;
                             });
    }
    ~AntesDeCadaPagina() { QObject::disconnect(conexion); }
    AntesDeCadaPagina(const AntesDeCadaPagina&) = delete;
    AntesDeCadaPagina& operator=(const AntesDeCadaPagina&) = delete;

private:
    QMetaObject::Connection conexion;
    int pasadas = 0;
    bool dentro = false;
};

// The text of every page of a PDF file (pdftotext), in order.
inline QStringList TextoDePaginas(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

// The number printed on each page ("" for a page without one): the four
// digits after an "S".
inline QStringList NumerosDe(const QString& pdf) {
    QStringList numeros;
    static const QRegularExpression numero(QStringLiteral("S(\\d{4})"));
    for (const QString& pagina : TextoDePaginas(pdf)) {
        const auto m = numero.match(pagina);
        numeros << (m.hasMatch() ? m.captured(1) : QString());
    }
    return numeros;
}

// The codes zbarimg finds on a page of a PDF file: "CODE-128:C0001", ...
inline QStringList CodigosDePagina(const QString& pdf, int pagina) {
    QTemporaryDir carpeta;
    const QString base = carpeta.filePath(QStringLiteral("pagina"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"),
             QString::number(pagina), QStringLiteral("-l"), QString::number(pagina),
             QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), base + QStringLiteral(".png")});
    if (!p.waitForFinished(60000))
        return {};
    QStringList codigos =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codigos.sort();
    return codigos;
}

// Labels as the project reader leaves them: placed, their first value or item
// drawn, in the window's label list.
inline MyLabel* NuevaEtiqueta(TFFolimatic& v, TipoEtiqueta tipo, int x, int y) {
    auto* e = new MyLabel(v.n_pliegos, v.Panel2, tipo, true);
    e->move(x, y);
    v.label_vector.push_back(e);
    return e;
}

inline MyLabel* Numero(TFFolimatic& v, std::int64_t desde, std::int32_t incremento, int x, int y,
                       const QString& previo = QString()) {
    MyLabel* e = NuevaEtiqueta(v, etNumero, x, y);
    e->Desde = e->ValorActual = desde;
    e->Hasta = desde + 1000000;
    e->Incremento = incremento;
    e->TextoPrevio = previo;
    e->GeneraTexto(desde);
    e->DibujaTextoRotado(e->Texto, e->CanvasFont, e->Inclinacion, false);
    return e;
}

inline MyLabel* Barras(TFFolimatic& v, TipoEtiqueta tipo, std::int64_t desde, int x, int y,
                       const QString& previo = QString()) {
    MyLabel* e = NuevaEtiqueta(v, tipo, x, y);
    e->Desde = e->ValorActual = desde;
    e->Hasta = desde + 1000000;
    e->TextoPrevio = previo;
    e->GeneraTexto(desde);
    e->GeneraCodigoBarras(e->Texto, e->Tipo);
    e->Picture = e->pBitmap ? *e->pBitmap : QImage();
    return e;
}

inline MyLabel* Variable(TFFolimatic& v, TipoEtiqueta tipo, const QStringList& items, int x,
                         int y) {
    MyLabel* e = NuevaEtiqueta(v, tipo, x, y);
    e->vData.assign(items.begin(), items.end());
    e->SeleccionaItem(0);
    if (tipo == etTextoVariable) {
        e->GeneraTextoVariable(e->ItemActual);
        e->DibujaTextoRotado(e->Texto, e->CanvasFont, e->Inclinacion, false);
    }
    return e;
}

// A scripted answer for the printer set-up dialog: choose printer
// `impresora`, its size of the user's own, type the width and height (whole
// millimetres) as the user does, and press OK.
inline std::function<int(QDialog&)> EligeMedidaPropia(const QString& impresora,
                                                      const QString& ancho, const QString& alto) {
    return [=](QDialog& dialogo) {
        auto* d = qobject_cast<TPrinterSetupDialog*>(&dialogo);
        if (!d) {
            ADD_FAILURE() << "not the printer set-up dialog";
            return static_cast<int>(QDialog::Rejected);
        }
        d->ComboImpresora->setCurrentIndex(d->ComboImpresora->findText(impresora));
        const int propia = d->ComboPapel->findText(TPrinterSetupDialog::TextoMedidaPropia());
        if (propia < 0) {
            ADD_FAILURE() << impresora.toStdString() << " offers no size of its own";
            return static_cast<int>(QDialog::Rejected);
        }
        d->ComboPapel->setCurrentIndex(propia);
        for (auto [caja, texto] : {std::pair{d->EditAncho, ancho}, std::pair{d->EditAlto, alto}}) {
            caja->setFocus();
            caja->selectAll();
            QTest::keyClicks(caja, texto);
        }
        d->BotonAceptar->click();
        return d->result();
    };
}

// The smallest rectangle holding the pixels of `zona` (the whole picture when
// null) that are not white.
inline QRect Tinta(const QImage& pagina, const QRect& zona = QRect()) {
    const QRect z = zona.isNull() ? pagina.rect() : zona.intersected(pagina.rect());
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = z.top(); y <= z.bottom(); ++y) {
        const auto* linea = reinterpret_cast<const QRgb*>(pagina.constScanLine(y));
        for (int x = z.left(); x <= z.right(); ++x) {
            if ((linea[x] & 0xFFFFFF) != 0xFFFFFF) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}
