/*
 * Turns a label's fields into a widget on the sheet: each kind gets its starting look and hint at
 * construction, the copy constructor rebuilds a hidden duplicate, and the item, frame and
 * placeholder methods redraw Picture, which paintEvent lays out. Text labels show selection by
 * switching transparency and a dotted frame. Other labels use the main window's shared handles
 * (pirulos) instead, so selecting one label moves handles that every picture and barcode label
 * shares. All of this, and every mouse event, goes through the global FFolimatic; while it is
 * null, labels go under their owner, have no handles and ignore the mouse.
 */
#include "model/MyLabel.h"

#include "app/Main.h"
#include "app/Pirulos.h"
#include "render/LimiteImagen.h"
#include "texts/Textos.h"

#include <QContextMenuEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace {
// The main window's sheet panel when the window exists; otherwise the owner passed in.
QWidget* HojaDe(QWidget* owner) {
    return FFolimatic ? FFolimatic->Panel2 : owner;
}
// Null while there is no main window; every caller checks before using it.
Pirulos* Manijas() {
    return FFolimatic ? FFolimatic->pirulos.get() : nullptr;
}
} // namespace

QFont FuenteEnPixeles(const QFont& fuente) {
    QFont f(fuente);
    // Only fonts sized in points are converted; pixel-sized fonts pass unchanged. Example: 20 pt
    // gives 20 × 96 / 72 = 26.67, rounded to 27 px.
    if (fuente.pixelSize() <= 0 && fuente.pointSizeF() > 0)
        f.setPixelSize(static_cast<int>(std::lround(fuente.pointSizeF() * 96.0 / 72.0)));
    return f;
}

QImage ConFondoTransparente(const QImage& imagen) {
    QImage img = imagen.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull())
        return img;
    // The key colour is the bottom-left pixel, compared with alpha included after the ARGB32
    // conversion; every exact match becomes 0, fully transparent.
    const QRgb transparente = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y) {
        auto* linea = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (linea[x] == transparente)
                linea[x] = 0;
    }
    return img;
}

std::int32_t SimbologiaZint(std::int32_t tipo) {
    return tipo == etCode128 ? 20 : 8;
}

void MyLabel::PonHint(int texto) {
    setToolTip(TextoIdioma(texto));
    setStatusTip(TextoIdioma(texto));
}

void MyLabel::Inicia(QWidget* padre) {
    setParent(padre);
    setCursor(Qt::ArrowCursor);
    setEnabled(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

MyLabel::MyLabel(std::uint64_t n_pliegos_, QWidget* owner, TipoEtiqueta tipo, bool visible)
    : QWidget(HojaDe(owner)), Tipo(tipo), n_pliegos(n_pliegos_),
      pBitmap(std::make_unique<QImage>()) {
    Texto = tipo == etNumero ? QStringLiteral("0000") : TextoIdioma(80);
    Inicia(HojaDe(owner));
    // A starting geometry only. The 50 × 15 mm and 30 × 30 mm sizes below apply only when the main
    // window exists.
    setGeometry(0, 0, 200, 10);
    setVisible(visible);
    Transparent = false;

    // Every kind starts with 20-point Arial, both as the widget font and as CanvasFont.
    QFont fuente(QStringLiteral("Arial"));
    fuente.setPointSize(20);
    fuente.setStyleStrategy(QFont::PreferQuality);
    setFont(fuente);
    CanvasFont = fuente;

    switch (Tipo) {
    case etNumero:
        Texto = GeneraTexto(Desde);
        DibujaTextoRotado(Texto, CanvasFont, Inclinacion, true);
        update();
        PonHint(54);
        break;
    case etCode39:
    case etCode128:
        Texto = GeneraTexto(Desde);
        Proportional = false;
        AutoSize = false;
        Stretch = true;
        GeneraCodigoBarras(Texto, Tipo);
        if (FFolimatic)
            resize(FFolimatic->MmAPxX(50), FFolimatic->MmAPxY(15));
        // Picture holds its own copy of the barcode bitmap, or an empty image when pBitmap is
        // null.
        Picture = pBitmap ? *pBitmap : QImage();
        update();
        PonHint(Tipo == etCode39 ? 56 : 57);
        break;
    case etTextoVariable:
        Texto = GeneraTextoVariable(TextoIdioma(80));
        DibujaTextoRotado(Texto, CanvasFont, Inclinacion, true);
        update();
        PonHint(60);
        break;
    // Picture kinds start as a blank placeholder, neither stretched nor proportional, centred in
    // the label.
    default: // variable image and variable QR
        Texto.clear();
        Proportional = false;
        AutoSize = false;
        Stretch = false;
        Center = true;
        if (FFolimatic)
            resize(FFolimatic->MmAPxX(30), FFolimatic->MmAPxY(30));
        imagenEnBlanco = true;
        DibujaImagenEnBlanco();
        PonHint(Tipo == etImagenVariable ? 61 : 62);
        break;
    }
}

MyLabel::MyLabel(const MyLabel& o)
    : QWidget(o.parentWidget()), Tipo(o.Tipo), Desde(o.Desde), Hasta(o.Hasta),
      ValorActual(o.ValorActual), n_pliegos(o.n_pliegos), Incremento(o.Incremento),
      Digitos(o.Digitos), CompletarCon(o.CompletarCon), TextoPrevio(o.TextoPrevio),
      TextoSig(o.TextoSig), Texto(o.Texto), Inclinacion(o.Inclinacion), Alignment(o.Alignment),
      ColorFuente(o.ColorFuente), MarcoVisible(0), Numeracion(o.Numeracion), vData(o.vData),
      IndiceItem(o.IndiceItem), pBitmap(std::make_unique<QImage>()), imagenEnBlanco(true),
      ItemsConError(o.ItemsConError) {
    // The copy is hidden, unframed and opaque, and has its own new pBitmap. ItemActual and
    // ErroresItems are not copied.
    Inicia(HojaDe(o.parentWidget()));
    hide();
    setGeometry(o.geometry());
    Transparent = false;
    setFont(o.font());
    CanvasFont = o.CanvasFont;
    CanvasFontColor = o.CanvasFontColor;

    // Text and barcode kinds are redrawn from the copied fields. Picture kinds copy the source's
    // picture, bitmap contents and layout flags instead.
    switch (Tipo) {
    case etNumero:
    case etTextoVariable:
        DibujaTextoRotado(Texto, CanvasFont, Inclinacion, true);
        update();
        PonHint(Tipo == etNumero ? 54 : 60);
        break;
    case etCode39:
    case etCode128:
        Proportional = false;
        AutoSize = false;
        Stretch = true;
        GeneraCodigoBarras(Texto, Tipo);
        // The barcode copy keeps the source's size.
        resize(o.size());
        Picture = pBitmap ? *pBitmap : QImage();
        update();
        PonHint(Tipo == etCode39 ? 56 : 57);
        break;
    default:
        imagenEnBlanco = o.imagenEnBlanco;
        Proportional = o.Proportional;
        AutoSize = o.AutoSize;
        Stretch = o.Stretch;
        Center = o.Center;
        Picture = o.Picture;
        if (o.pBitmap)
            *pBitmap = *o.pBitmap;
        PonHint(Tipo == etImagenVariable ? 61 : 62);
        break;
    }
}

MyLabel::~MyLabel() {
    // From here on, the mouse handlers forward nothing to the main window.
    conEventos_ = false;
    if (!EsTexto()) {
        // A picture or barcode label hides the shared handles, which may be showing around it.
        if (Pirulos* p = Manijas())
            p->SetVisible(false);
    } else {
        Transparent = true;
    }
}

// ---------------------------------------------------------------------------
// Items

void MyLabel::CargaItems(const QListWidget* lista) {
    // The list replaces vData wholly; a null list leaves no items.
    vData.clear();
    if (lista) {
        vData.reserve(static_cast<std::size_t>(lista->count()));
        for (int i = 0; i < lista->count(); ++i)
            vData.push_back(lista->item(i)->text());
    }
    vData.shrink_to_fit();
    // Only variable-text labels redraw here; with no items they show text 80.
    if (Tipo == etTextoVariable) {
        Texto = GeneraTextoVariable(vData.empty() ? TextoIdioma(80) : vData.front());
        DibujaTextoRotado(Texto, CanvasFont, Inclinacion, true);
        update();
    }
}

// n is clamped: past the end it takes the last item, and with no items it takes index 0 and text
// 80. Example: 3 items and n = 7 select index 2.
QString MyLabel::SeleccionaItem(std::uint64_t n) {
    if (n < vData.size()) {
        IndiceItem = static_cast<std::int32_t>(n);
        ItemActual = vData[n];
    } else if (vData.empty()) {
        IndiceItem = 0;
        ItemActual = TextoIdioma(80);
    } else {
        IndiceItem = static_cast<std::int32_t>(vData.size() - 1);
        ItemActual = vData.back();
    }
    return ItemActual;
}

void LlenaListaItems(QListWidget* lista, const MyLabel* etiqueta) {
    if (!lista || !etiqueta)
        return;
    // Repaints are held off while the list is refilled.
    lista->setUpdatesEnabled(false);
    lista->clear();
    for (const QString& item : etiqueta->vData)
        lista->addItem(item);
    lista->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------
// Selection looks

void MyLabel::CambiaTransparencia(bool transparente) {
    Transparent = transparente;
    update();
}

// Text labels become opaque; the others move the shared handles onto the label's geometry.
void MyLabel::Selecciona() {
    if (EsTexto()) {
        CambiaTransparencia(false);
    } else if (Pirulos* p = Manijas()) {
        p->Muestra(x(), y(), width(), height());
    }
}

// Text labels turn transparent and drop their frame; the others hide the handles.
void MyLabel::Deselecciona() {
    if (EsTexto()) {
        CambiaTransparencia(true);
        BorraMarco();
    } else if (Pirulos* p = Manijas()) {
        p->SetVisible(false);
    }
}

// The same as Deselecciona, except that the frame stays.
void MyLabel::QuitaResalte() {
    if (EsTexto()) {
        CambiaTransparencia(true);
    } else if (Pirulos* p = Manijas()) {
        p->SetVisible(false);
    }
}

void MyLabel::DibujaMarco() {
    // Picture and QR labels never get a frame; barcode labels hide the handles so that the frame
    // stands in for them.
    if (MarcoVisible == 1 || Tipo == etImagenVariable || Tipo == etQRVariable)
        return;
    if (!EsTexto()) {
        if (Pirulos* p = Manijas())
            p->SetVisible(false);
    }
    // The frame is drawn over the picture when the label is painted.
    MarcoVisible = 1;
    update();
}

void MyLabel::BorraMarco() {
    if (MarcoVisible != 1 || Tipo == etImagenVariable)
        return;
    MarcoVisible = 0;
    update();
}

void DeseleccionaTodas(std::vector<MyLabel*>& etiquetas) {
    for (MyLabel* e : etiquetas) {
        // The handles are hidden once for each non-text label; text labels turn transparent and
        // unframed, and every label is repainted.
        if (!e->EsTexto()) {
            if (Pirulos* p = Manijas())
                p->SetVisible(false);
        } else {
            e->Transparent = true;
            e->BorraMarco();
        }
        e->update();
    }
}

void MyLabel::DibujaImagenEnBlanco() {
    // Only while the label is still a placeholder.
    if (!imagenEnBlanco)
        return;
    const int W = width(), H = height();
    // A label larger than any picture may be has no placeholder.
    if (!ImagenAdmisible(double(W) + 1, double(H) + 1)) {
        Picture = QImage();
        update();
        return;
    }
    // The XOR raster op draws the grey dash-dot border over the white cell. Example: a 100 × 40
    // label gets a 101 × 41 picture with the border from (0,0) to (99,39).
    QImage blanco(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    blanco.fill(Qt::white);
    {
        QPainter p(&blanco);
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        QPen pluma(QColor(128, 128, 128), 1, Qt::DashDotLine);
        p.setPen(pluma);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, W - 1, H - 1);
    }
    QImage nueva(W + 1, H + 1, QImage::Format_RGB32);
    nueva.fill(Qt::white);
    {
        QPainter p(&nueva);
        p.drawImage(0, 0, blanco);
    }
    Picture = nueva;
    update();
}

void MyLabel::CambiaFuente(const QFont& fuente) {
    setFont(fuente);
    CanvasFont = fuente;
    DibujaTextoRotado(Texto, CanvasFont, Inclinacion, true);
    update();
}

void MyLabel::Redibuja() {
    DibujaTextoRotado(Texto, CanvasFont, Inclinacion, true);
    update();
}

// ---------------------------------------------------------------------------
// Painting and mouse

const QImage& MyLabel::ImagenEnPantalla() const {
    // The sharp picture counts only while nitidaDe matches Picture's cache key, so once Picture
    // holds another image the plain one is painted.
    return !PictureNitida.isNull() && nitidaDe == Picture.cacheKey() ? PictureNitida : Picture;
}

void MyLabel::PonNitida(QImage nitida) {
    PictureNitida = std::move(nitida);
    nitidaDe = Picture.cacheKey();
}

void MyLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!Picture.isNull()) {
        const QImage& imagen = ImagenEnPantalla();
        // Without Stretch the picture keeps its own size at the top left, or is centred. Example:
        // a 60-pixel-wide picture in a 100-pixel label starts at x = 20. The target always uses
        // Picture's size, so the sharp picture is drawn at that same size.
        QRect destino(QPoint(0, 0), Picture.size());
        if (Stretch) {
            destino = rect();
            // A proportional stretch fits the picture inside the label and centres it only when
            // Center is set.
            if (Proportional) {
                QSize s = Picture.size().scaled(size(), Qt::KeepAspectRatio);
                destino = QRect(QPoint(0, 0), s);
                if (Center)
                    destino.moveCenter(rect().center());
            }
        } else if (Center) {
            destino.moveTopLeft(
                QPoint((width() - Picture.width()) / 2, (height() - Picture.height()) / 2));
        }
        // Smoothing only when the picture is scaled to the label.
        p.setRenderHint(QPainter::SmoothPixmapTransform, Stretch);
        if (Transparent) {
            // The colour of the bottom-left pixel does not show.
            const QImage img = ConFondoTransparente(imagen);
            // The transparent copy is made again on every paint.
            p.drawImage(destino, img);
        } else {
            p.drawImage(destino, imagen);
        }
    }
    // The frame is painted after the picture, so it always stays on top.
    if (MarcoVisible) {
        QPen pluma(QColor(128, 128, 128), 1, Qt::DotLine);
        p.setPen(pluma);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
}

void MyLabel::mousePressEvent(QMouseEvent* evento) {
    if (conEventos_ && FFolimatic)
        FFolimatic->LabelMouseDown(this, evento);
}

void MyLabel::mouseMoveEvent(QMouseEvent* evento) {
    if (conEventos_ && FFolimatic)
        FFolimatic->LabelMouseMove(this, evento);
}

void MyLabel::mouseReleaseEvent(QMouseEvent* evento) {
    if (!conEventos_ || !FFolimatic)
        return;
    // The release always goes to the window; it counts as a click only when the pointer is still
    // inside the label.
    FFolimatic->LabelMouseUp(this, evento);
    if (rect().contains(evento->position().toPoint()))
        FFolimatic->LabelClic(this);
}

void MyLabel::mouseDoubleClickEvent(QMouseEvent*) {
    // Only variable labels open their list editor.
    if (conEventos_ && FFolimatic && EsVariable())
        FFolimatic->SpeedButton5Click();
}

void MyLabel::contextMenuEvent(QContextMenuEvent* evento) {
    if (conEventos_ && FFolimatic)
        FFolimatic->LabelContextPopup(this, evento);
}
