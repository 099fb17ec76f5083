/*
 * A dialog that imports one column of a CSV file. FormCreate reads the file once into `bytes`,
 * guesses its encoding and runs Reprocesa, which every later user change also calls. Reprocesa
 * calls PreparaTexto to get UTF-8 text for the chosen code page into `textoCsv`/`desdeCsv`; the
 * result is cached under `cpTexto`. It then parses that text with the options taken from the
 * controls, and LlenaVistaPrevia puts the table into `filas`. The preview model reads `filas` by
 * reference, which is why the destructor deletes the grid first. Clicks set the 1-based
 * `columnaSel`, whose cells ColumnaSeleccionada returns after OK.
 */
#include "vardata/DatosVariables.h"

#include "app/Aplicacion.h"
#include "app/Puntero.h"
#include "platform/Excepciones.h"
#include "texts/Textos.h"
#include "vardata/Codificacion.h"
#include "vardata/SinRedibujo.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

// The character-set list in combo order: each name is shown and its code page is stored as item
// data. UTF-8 comes first, so it is the choice until detection selects another.
// SeleccionaJuegoDetectado looks entries up by code page, so the order does not affect detection.
const JuegoCaracteres JuegosCaracteres[22] = {
    {"UTF-8", cpUtf8},
    {"UTF-16 LE", cpUtf16LE},
    {"UTF-16 BE", cpUtf16BE},
    {"ISO-8859-1 (Latin-1)", 28591},
    {"DOS 850 (Latin-1)", 850},
    {"ISO-8859-15 (Latin-9)", 28605},
    {"Windows-1250 (Central European)", 1250},
    {"ISO-8859-2 (Central European)", 28592},
    {"Windows-1251 (Cyrillic)", 1251},
    {"Windows-1252 (Western)", 1252},
    {"Windows-1253 (Greek)", 1253},
    {"DOS 866 (Cyrillic)", 866},
    {"Windows-1254 (Turkish)", 1254},
    {"Windows-1257 (Baltic)", 1257},
    {"Windows-1256 (Arabic)", 1256},
    {"Windows-1258 (Vietnamese)", 1258},
    {"Shift-JIS (Japanese)", 932},
    {"GBK (Chinese Simplified)", 936},
    {"Big5 (Chinese Traditional)", 950},
    {"EUC-KR (Korean)", 949},
    {"System ANSI (CP_ACP)", cpAnsi},
    {"System OEM (CP_OEMCP)", cpOem},
};

namespace {

const QColor kColorFijo(248, 246, 247);

// Gives a widget its object name and returns the same pointer, so a widget can be created, named
// and stored in one expression.
template <typename T> T* Nombrado(T* control, const char* nombre) {
    control->setObjectName(QString::fromLatin1(nombre));
    return control;
}

// These three code pages skip ConvierteAUtf8, which does not take them; TextoParaCsv alone handles
// their bytes by byte-order mark.
bool EsUnicode(std::int32_t cp) {
    return cp == cpUtf8 || cp == cpUtf16LE || cp == cpUtf16BE;
}

// A cell as the preview shows it: UTF-8 up to a zero byte, cut to the first
// characters so that a huge cell neither slows the drawing nor widens the
// column without end.
QString TextoVista(std::string_view celda) {
    // Anything after a zero byte is not shown.
    const std::size_t cero = celda.find('\0');
    if (cero != std::string_view::npos)
        celda = celda.substr(0, cero);
    // A UTF-8 character takes at most 4 bytes, so decoding this many bytes always gives enough
    // characters to reach the limit; the rest of a huge cell is never decoded.
    constexpr std::size_t maximoBytes = TFImportCSV::kCaracteresVista * 4;
    const bool larga = celda.size() > maximoBytes;
    QString t = QString::fromUtf8(celda.data(), qsizetype(std::min(celda.size(), maximoBytes)));
    // The truncation counts UTF-16 units. When the last unit kept is a high surrogate, its low
    // half was cut off, so that unit is dropped before U+2026 marks the cut.
    if (larga || t.size() > TFImportCSV::kCaracteresVista) {
        t.truncate(TFImportCSV::kCaracteresVista);
        if (t.size() > 0 && t.back().isHighSurrogate())
            t.chop(1);
        t += QChar(0x2026);
    }
    return t;
}

// The preview's cells: the chosen column in the highlight colours, the others
// in the window colours; the text 4 pixels right of and below the corner.
class DelegadoVista : public QStyledItemDelegate {
public:
    // The form is both the delegate's parent and the source of `columnaSel`, which is read on
    // every paint, so a new choice needs only a repaint.
    explicit DelegadoVista(TFImportCSV* forma) : QStyledItemDelegate(forma), forma(forma) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opcion,
               const QModelIndex& indice) const override {
        const QPalette& paleta = opcion.palette;
        // `columnaSel` is 1-based and -1 means no column, while view columns are 0-based: a
        // `columnaSel` of 3 paints view column 2.
        const bool elegida = forma->columnaSel >= 1 && indice.column() + 1 == forma->columnaSel;
        // The save/restore pair keeps this cell's clip and pen from reaching the next cell drawn.
        p->save();
        p->fillRect(opcion.rect,
                    elegida ? paleta.color(QPalette::Highlight) : paleta.color(QPalette::Base));
        p->setPen(elegida ? paleta.color(QPalette::HighlightedText) : paleta.color(QPalette::Text));
        p->setClipRect(opcion.rect);
        p->drawText(opcion.rect.adjusted(4, 4, 0, 0),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    indice.data(Qt::DisplayRole).toString());
        p->restore();
    }

private:
    TFImportCSV* forma;
};

} // namespace

// The preview's cells, drawn from the rows of the last parse when they come
// into sight: up to `kFilasVista` rows and every column the data has.
class ModeloVistaCsv : public QAbstractTableModel {
public:
    // Holds a reference to the form's table, not a copy. Every replacement of that table goes
    // through Renueva, so the view is never left with indices into an old table.
    ModeloVistaCsv(const TablaCsv& filas, QObject* padre)
        : QAbstractTableModel(padre), filas(filas) {}

    int rowCount(const QModelIndex& padre = {}) const override {
        // Only the first kFilasVista rows are shown. The table still holds every row, and
        // ColumnaSeleccionada returns all of them.
        return padre.isValid()
                   ? 0
                   : int(std::min<std::size_t>(filas.Filas(), TFImportCSV::kFilasVista));
    }
    int columnCount(const QModelIndex& padre = {}) const override {
        // Qt counts columns as int, so a larger count is capped at INT_MAX.
        return padre.isValid() ? 0 : int(std::min<std::size_t>(filas.MaximoCeldas(), INT_MAX));
    }
    QVariant data(const QModelIndex& indice, int rol) const override {
        if (rol != Qt::DisplayRole || !indice.isValid())
            return {};
        // Celda returns empty beyond the end of a short row, so ragged rows show blank cells.
        return TextoVista(filas.Celda(std::size_t(indice.row()), std::size_t(indice.column())));
    }
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override {
        if (rol != Qt::DisplayRole)
            return {};
        // Columns are labelled 1-based ("Col 1" for section 0). ElegirColumna copies this same
        // text into LabelCol.
        return orientacion == Qt::Horizontal ? QStringLiteral("Col %1").arg(seccion + 1)
                                             : QString::number(seccion + 1);
    }
    // `cambio` replaces the rows.
    template <typename Cambio> void Renueva(Cambio&& cambio) {
        // The reset brackets the change so the view drops its cached rows before `filas` is
        // replaced and asks again afterwards.
        beginResetModel();
        cambio();
        endResetModel();
    }

private:
    const TablaCsv& filas;
};

// Builds every widget and connects the signals, then calls FormCreate, which loads the file. The
// name pointer is read only there.
TFImportCSV::TFImportCSV(QWidget* owner, const QString* nombre)
    : QDialog(owner), nombreArchivo(nombre) {
    setObjectName(QStringLiteral("FImportCSV"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(650, 530);
    resize(732, 525);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    Panel1 = Nombrado(new QWidget(this), "Panel1");
    raiz->addWidget(Panel1, 1);
    auto* v = new QVBoxLayout(Panel1);
    v->setContentsMargins(12, 10, 12, 6);
    v->setSpacing(8);

    LabelImport = Nombrado(new QLabel(Panel1), "LabelImport");
    QFont negrita = LabelImport->font();
    negrita.setBold(true);
    LabelImport->setFont(negrita);
    v->addWidget(LabelImport);

    auto* filaJuego = new QHBoxLayout;
    LabelCharSet = Nombrado(new QLabel(Panel1), "LabelCharSet");
    ComboCharSet = Nombrado(new QComboBox(Panel1), "ComboCharSet");
    ComboCharSet->setMaxVisibleItems(15);
    ComboCharSet->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    LabelEncoding = Nombrado(new QLabel(Panel1), "LabelEncoding");
    chkHeader = Nombrado(new QCheckBox(Panel1), "chkHeader");
    filaJuego->addWidget(LabelCharSet);
    filaJuego->addWidget(ComboCharSet);
    filaJuego->addWidget(LabelEncoding);
    filaJuego->addStretch(1);
    filaJuego->addWidget(chkHeader);
    v->addLayout(filaJuego);

    auto* filaSeparador = new QHBoxLayout;
    LabelSeparator = Nombrado(new QLabel(Panel1), "LabelSeparator");
    RadioGroup1 = Nombrado(new QGroupBox(Panel1), "RadioGroup1");
    RadioItems = new QButtonGroup(this);
    auto* radios = new QHBoxLayout(RadioGroup1);
    radios->setContentsMargins(6, 2, 6, 2);
    // Button ids 0 to 4 are the values RadioGroup1Click maps: 0 to 3 are fixed separators and 4
    // takes the separator from Edit1.
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(RadioGroup1);
        r->setObjectName(QStringLiteral("RadioItem%1").arg(i));
        RadioItems->addButton(r, i);
        radios->addWidget(r);
    }
    RadioItems->button(1)->setChecked(true);
    Edit1 = Nombrado(new QLineEdit(Panel1), "Edit1");
    Edit1->setMaximumWidth(48);
    filaSeparador->addWidget(LabelSeparator);
    filaSeparador->addWidget(RadioGroup1);
    filaSeparador->addWidget(Edit1);
    filaSeparador->addStretch(1);
    v->addLayout(filaSeparador);

    auto* filaDelimitador = new QHBoxLayout;
    LabelDelimiter = Nombrado(new QLabel(Panel1), "LabelDelimiter");
    CbDelimiter = Nombrado(new QComboBox(Panel1), "CbDelimiter");
    CbDelimiter->setEditable(true);
    CbDelimiter->setInsertPolicy(QComboBox::NoInsert);
    CbDelimiter->addItem(QStringLiteral("\""));
    CbDelimiter->addItem(QStringLiteral("'"));
    CbDelimiter->setMaximumWidth(60);
    LabelColSeleccionada = Nombrado(new QLabel(Panel1), "LabelColSeleccionada");
    LabelColSeleccionada->setFont(negrita);
    LabelCol = Nombrado(new QLabel(QStringLiteral("Col"), Panel1), "LabelCol");
    LabelCol->setMinimumWidth(80);
    filaDelimitador->addWidget(LabelDelimiter);
    filaDelimitador->addWidget(CbDelimiter);
    filaDelimitador->addStretch(1);
    filaDelimitador->addWidget(LabelColSeleccionada);
    filaDelimitador->addWidget(LabelCol);
    v->addLayout(filaDelimitador);

    Lbl20deX = Nombrado(new QLabel(Panel1), "Lbl20deX");
    Lbl20deX->setAlignment(Qt::AlignCenter);
    v->addWidget(Lbl20deX);

    gridPreview = Nombrado(new QTableView(Panel1), "gridPreview");
    // The model reads the member `filas`, which is the table the form replaces on each parse.
    modeloVista = new ModeloVistaCsv(filas, this);
    gridPreview->setModel(modeloVista);
    gridPreview->setItemDelegate(new DelegadoVista(this));
    gridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPreview->setSelectionMode(QAbstractItemView::ContiguousSelection);
    gridPreview->setWordWrap(false);
    gridPreview->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    gridPreview->horizontalHeader()->setSectionsClickable(true);
    gridPreview->horizontalHeader()->setHighlightSections(false);
    gridPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridPreview->verticalHeader()->setHighlightSections(false);
    {
        // Background and fixed cells in the colour of button faces.
        QPalette pal = gridPreview->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Button));
        gridPreview->setPalette(pal);
    }
    v->addWidget(gridPreview, 1);

    Panel2 = Nombrado(new QWidget(this), "Panel2");
    raiz->addWidget(Panel2);
    auto* botones = new QHBoxLayout(Panel2);
    botones->setContentsMargins(12, 6, 12, 10);
    botones->addStretch(1);
    ButtonOK = Nombrado(new QPushButton(Panel2), "ButtonOK");
    ButtonCancel = Nombrado(new QPushButton(Panel2), "ButtonCancel");
    ButtonOK->setDefault(true);
    botones->addWidget(ButtonOK);
    botones->addWidget(ButtonCancel);

    // Texts.
    setWindowTitle(TextoIdioma(171));
    LabelImport->setText(TextoIdioma(170));
    LabelCharSet->setText(TextoIdioma(172));
    LabelEncoding->setText(TextoIdioma(173));
    chkHeader->setText(TextoIdioma(174));
    LabelSeparator->setText(TextoIdioma(175));
    RadioItems->button(0)->setText(QStringLiteral("Tab"));
    // Buttons 1 to 4 take interface texts 176 to 179; the Tab label is not translated.
    for (int i = 1; i <= 4; ++i)
        RadioItems->button(i)->setText(TextoIdioma(175 + i));
    LabelDelimiter->setText(TextoIdioma(180));
    LabelColSeleccionada->setText(TextoIdioma(181));
    ButtonOK->setText(TextoIdioma(135));
    ButtonCancel->setText(TextoIdioma(63));
    MuestraCantidadFilas();

    // Events: only what the user does, never a change made by the program.
    connect(ComboCharSet, &QComboBox::activated, this, [this] { ComboCharSetChange(); });
    connect(RadioItems, &QButtonGroup::idClicked, this, [this](int id) { RadioGroup1Click(id); });
    connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    connect(CbDelimiter, &QComboBox::activated, this, [this] { CbDelimiterChange(); });
    connect(CbDelimiter->lineEdit(), &QLineEdit::textEdited, this, [this] { CbDelimiterChange(); });
    connect(chkHeader, &QCheckBox::clicked, this, [this] { chkHeaderClick(); });
    connect(gridPreview, &QTableView::clicked, this,
            [this](const QModelIndex& i) { gridPreviewClick(i.column() + 1); });
    // Columns are sized as they come into sight: scrolled to, or uncovered
    // by a wider window.
    connect(gridPreview->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { AjustaAnchoColumnas(); });
    // Viewport resizes reach eventFilter, which measures the columns that a wider window uncovers.
    gridPreview->viewport()->installEventFilter(this);
    connect(gridPreview->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int columna) { gridPreviewFixedCellClick(columna + 1); });
    // The corner button of the table view is its first button child. A click on it clears the
    // chosen column through gridPreviewFixedCellClick(0).
    if (auto* esquina = gridPreview->findChild<QAbstractButton*>())
        connect(esquina, &QAbstractButton::clicked, this, [this] { gridPreviewFixedCellClick(0); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });

    FormCreate();
}

TFImportCSV::~TFImportCSV() {
    // The preview goes before the rows it reads.
    gridPreview->viewport()->removeEventFilter(this);
    // Cut off first, so that scroll-bar changes made while the grid is torn down cannot call
    // AjustaAnchoColumnas.
    disconnect(gridPreview->horizontalScrollBar(), nullptr, this, nullptr);
    delete gridPreview;
}

void TFImportCSV::FormCreate() {
    // A null name pointer is read as an empty name. The file name is appended to the title text
    // set in the constructor.
    const QString nombre = nombreArchivo ? *nombreArchivo : QString();
    setWindowTitle(windowTitle() + QFileInfo(nombre).fileName());
    gridPreview->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgb(248, 246, 247); }"));
    gridPreview->verticalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgb(248, 246, 247); }"));
    CbDelimiter->setCurrentIndex(0);
    LlenaJuegosCaracteres();
    // When reading fails, `bytes` stays null and no parse runs. PreparaTexto later treats a null
    // `bytes` as an empty file.
    try {
        bytes = std::make_shared<const std::string>(LeeArchivo(nombre));
    } catch (const Exception& e) {
        // As an error while a form is made: shown, and the form opens empty.
        Aplicacion::MuestraExcepcion(e.Message);
        return;
    }
    // The detected encoding picks the combo entry first, because Reprocesa takes the code page
    // from the combo.
    SeleccionaJuegoDetectado(DetectaCodificacion(*bytes));
    Reprocesa();
}

void TFImportCSV::LlenaJuegosCaracteres() {
    ComboCharSet->clear();
    for (const auto& j : JuegosCaracteres)
        ComboCharSet->addItem(QString::fromLatin1(j.nombre), j.codePage);
    ComboCharSet->setCurrentIndex(0);

    // The list as wide as its longest name, the label beside it as wide as
    // the longest name it may show, and the form wide enough for that row in
    // the current language: the arrow never covers a name.
    ComboCharSet->setMinimumWidth(std::max(240, ComboCharSet->sizeHint().width()));
    // The label is set to each item in turn to measure it, then its own text is restored. Its
    // minimum width is the widest of all these.
    const QString texto = LabelEncoding->text();
    int ancho = LabelEncoding->sizeHint().width();
    for (int i = 0; i < ComboCharSet->count(); ++i) {
        LabelEncoding->setText(ComboCharSet->itemText(i));
        ancho = std::max(ancho, LabelEncoding->sizeHint().width());
    }
    LabelEncoding->setText(texto);
    LabelEncoding->setMinimumWidth(ancho);
    // Never smaller than 650 by 530, nor than what the layout now needs.
    setMinimumSize(QSize(650, 530).expandedTo(layout()->totalMinimumSize()));
    resize(size().expandedTo(minimumSize()));
}

void TFImportCSV::SeleccionaJuegoDetectado(std::int32_t codigo) {
    // cdOtra, and any other value, selects the System ANSI entry.
    std::int32_t cp = cpAnsi;
    switch (codigo) {
    case cdUtf8:
        cp = cpUtf8;
        break;
    case cdUtf16LE:
        cp = cpUtf16LE;
        break;
    case cdUtf16BE:
        cp = cpUtf16BE;
        break;
    default:
        break;
    }
    // If no entry carries the code page, the current choice stays.
    const int i = ComboCharSet->findData(cp);
    if (i >= 0)
        ComboCharSet->setCurrentIndex(i);
}

// `columnNameIdx` becomes the header-row index and `rowNameIdx` the row-name column. Both are -1
// when unused.
OpcionesCsv TFImportCSV::Opciones() const {
    OpcionesCsv o;
    o.separador = separator;
    o.recortar = trim;
    o.comillas = quoteChar;
    o.filaEncabezado = columnNameIdx;
    o.columnaNombres = rowNameIdx;
    return o;
}

bool TFImportCSV::PreparaTexto(std::int32_t cp) {
    // `cpTexto` names the code page whose text `textoCsv` already holds; -1 means none. Changing
    // only a separator or the quote character therefore parses again without converting again.
    if (cp == cpTexto)
        return true;
    if (!bytes)
        bytes = std::make_shared<const std::string>();
    // For the Unicode code pages the raw bytes go to TextoParaCsv unchanged.
    std::shared_ptr<const std::string> base = bytes;
    if (!EsUnicode(cp)) {
        if (!bytes->empty() && NombreConversor(cp)) {
            // The last parse and its text go before the file is converted
            // again, so that the file is never held in three forms at once.
            // Only an empty file or an unknown code page fail to convert
            // with the preview kept (a lack of memory empties it).
            modeloVista->Renueva([&] {
                filas = TablaCsv();
                columnaMedida.clear();
            });
            textoCsv.reset();
            cpTexto = -1;
            MuestraCantidadFilas();
        }
        std::string convertido;
        // `convertido` is written only on success, so a failure leaves it empty.
        switch (ConvierteAUtf8(*bytes, cp, convertido)) {
        case Conversion::Correcta:
            break;
        case Conversion::NoSeLee:
            // Returning false skips the parse. For an empty file or an unknown code page the old
            // preview stays on screen.
            MuestraMensaje(this, TextoIdioma(185), TextoIdioma(19));
            return false;
        case Conversion::NoSeEscribe:
            MuestraMensaje(this, TextoIdioma(186), TextoIdioma(19));
            return false;
        }
        base = std::make_shared<const std::string>(std::move(convertido));
    }
    std::string desdeUtf16;
    const std::string_view texto = TextoParaCsv(*base, desdeUtf16);
    // Marked invalid while `textoCsv` is replaced. If the allocation below throws, the next
    // Reprocesa prepares the text again.
    cpTexto = -1;
    // The pointer comparison tells which buffer TextoParaCsv returned. If it returned
    // `desdeUtf16`, the UTF-16 text was converted and the result is kept on its own. Otherwise
    // `base` is shared and `desdeCsv` skips any byte-order mark: a leading UTF-8 mark gives 3.
    if (texto.data() == desdeUtf16.data()) {
        textoCsv = std::make_shared<const std::string>(std::move(desdeUtf16));
        desdeCsv = 0;
    } else {
        textoCsv = std::move(base);
        desdeCsv = std::size_t(texto.data() - textoCsv->data());
    }
    // Set only after the text is complete, so the cache never names a half-built text.
    cpTexto = cp;
    return true;
}

void TFImportCSV::Reprocesa() {
    try {
        const std::int32_t cp = ComboCharSet->currentData().toInt();
        if (!PreparaTexto(cp))
            return; // the preview and the rows stay as they were
        LlenaVistaPrevia(ParseaCsv(textoCsv, desdeCsv, Opciones()));
    } catch (const std::exception&) {
        cpTexto = -1;
        MuestraMensaje(this, TextoIdioma(187), TextoIdioma(19));
    }
}

void TFImportCSV::LlenaVistaPrevia(TablaCsv&& tabla) {
    SinRedibujo sinRedibujo(gridPreview);
    modeloVista->Renueva([&] {
        filas = std::move(tabla);
        // One flag per column, all false, so each column is measured the first time it comes into
        // sight.
        columnaMedida.assign(std::min<std::size_t>(filas.MaximoCeldas(), INT_MAX), false);
    });
    MuestraCantidadFilas();
    // The view returns to the top-left corner, so the columns measured next are the first ones.
    gridPreview->scrollToTop();
    gridPreview->horizontalScrollBar()->setValue(0);
    AjustaAnchoColumnas();
}

void TFImportCSV::MuestraCantidadFilas() {
    // The count is every data row of the parse, not only the rows the preview shows.
    Lbl20deX->setText(TextoIdioma(182) + QString::number(qulonglong(filas.Filas())) +
                      QLatin1Char(' ') + TextoIdioma(183));
}

// Measures only the columns from the first visible one until their right edges pass the viewport
// width, and each column only once. Example: a viewport 500 pixels wide with columns 200 pixels
// wide measures columns 0, 1 and 2 (x = 0, 200, 400) and stops at x = 600. A width is the widest
// of the header and the shown cells, plus 15.
void TFImportCSV::AjustaAnchoColumnas() {
    const QFontMetrics medidas(gridPreview->font());
    const int filasVista = modeloVista->rowCount();
    const int columnas = modeloVista->columnCount();
    const int anchoVisible = std::max(gridPreview->viewport()->width(), 1);
    auto* cabecera = gridPreview->horizontalHeader();
    // logicalIndexAt gives -1 when no column lies at x 0; counting then starts at column 0.
    int c = std::max(cabecera->logicalIndexAt(0), 0);
    // The start can be negative when the first visible column is partly scrolled off to the left.
    int x = columnas > 0 ? cabecera->sectionViewportPosition(c) : 0;
    for (; c < columnas && std::size_t(c) < columnaMedida.size() && x < anchoVisible; ++c) {
        if (!columnaMedida[std::size_t(c)]) {
            columnaMedida[std::size_t(c)] = true;
            int ancho = medidas.horizontalAdvance(
                modeloVista->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            for (int r = 0; r < filasVista; ++r)
                ancho = std::max(
                    ancho, medidas.horizontalAdvance(modeloVista->index(r, c).data().toString()));
            gridPreview->setColumnWidth(c, ancho + 15);
        }
        x += gridPreview->columnWidth(c);
    }
    int ancho = 0;
    // The row-number column is made wide enough for the largest row number shown.
    for (int r = 0; r < filasVista; ++r)
        ancho = std::max(ancho, medidas.horizontalAdvance(QString::number(r + 1)));
    gridPreview->verticalHeader()->setMinimumWidth(ancho + 15);
}

bool TFImportCSV::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == gridPreview->viewport() && evento->type() == QEvent::Resize)
        AjustaAnchoColumnas();
    return QDialog::eventFilter(objeto, evento);
}

void TFImportCSV::ComboCharSetChange() {
    // The label beside the combo shows the chosen set's name.
    LabelEncoding->setText(ComboCharSet->currentText());
    Reprocesa();
}

void TFImportCSV::RadioGroup1Click(int item) {
    // Ids 0 to 3 are Tab, comma, semicolon and space; id 4 is the character typed in Edit1.
    static constexpr char separadores[] = {'\t', ',', ';', ' '};
    if (item >= 0 && item <= 3) {
        separator = separadores[item];
        Reprocesa();
        return;
    }
    if (item != 4)
        return;
    Edit1->setFocus();
    // With nothing typed, button 4 only focuses the box and the separator stays as it was.
    if (Edit1->text().isEmpty())
        return;
    // Only the first byte of the text in the ANSI code page is used. A character that code page
    // lacks gives '?'.
    const std::string ansi = AAnsi(Edit1->text());
    if (ansi.empty())
        return;
    separator = ansi[0];
    Reprocesa();
}

void TFImportCSV::Edit1Change() {
    if (Edit1->text().isEmpty())
        return;
    // Typing selects button 4. setChecked does not emit idClicked, so RadioGroup1Click does not
    // run a second time.
    RadioItems->button(4)->setChecked(true);
    const std::string ansi = AAnsi(Edit1->text());
    if (ansi.empty())
        return;
    separator = ansi[0];
    Reprocesa();
}

void TFImportCSV::CbDelimiterChange() {
    // The first item is the double quote; the second, or anything typed that is
    // not the double quote, is the apostrophe.
    quoteChar = CbDelimiter->currentText() == QStringLiteral("\"") ? '"' : '\'';
    Reprocesa();
}

void TFImportCSV::chkHeaderClick() {
    // Checked treats row 0 as the header row and drops it; unchecked makes every row data.
    columnNameIdx = chkHeader->isChecked() ? 0 : -1;
    Reprocesa();
}

void TFImportCSV::ElegirColumna(int columna) {
    // `columnaSel` is 1-based. The viewport repaint lets the delegate move the highlight.
    columnaSel = columna;
    LabelCol->setText(
        modeloVista->headerData(columna - 1, Qt::Horizontal, Qt::DisplayRole).toString());
    gridPreview->viewport()->update();
}

void TFImportCSV::gridPreviewClick(int columna) {
    // Clicks outside 1 to the number of columns leave the choice unchanged.
    if (columna >= 1 && columna <= modeloVista->columnCount())
        ElegirColumna(columna);
}

void TFImportCSV::gridPreviewFixedCellClick(int columna) {
    // Column 0 comes only from the corner button and clears the choice.
    if (columna == 0) {
        columnaSel = -1;
        LabelCol->clear();
        gridPreview->viewport()->update();
        return;
    }
    gridPreviewClick(columna);
}

void TFImportCSV::ButtonOKClick() {
    // OK needs a chosen column; without one, message 184 is shown and the dialog stays open.
    if (columnaSel < 1) {
        MuestraMensaje(this, TextoIdioma(184), TextoIdioma(19));
        return;
    }
    done(mrOk);
}

void TFImportCSV::ButtonCancelClick() {
    done(mrCancel);
}

// Escape and the close button end the dialog the same way as Cancel.
void TFImportCSV::reject() {
    done(mrCancel);
}

// One entry per data row of the whole parse, not only the previewed rows. A row shorter than the
// chosen column gives an empty string, and with no column every entry is empty.
std::vector<std::string> TFImportCSV::ColumnaSeleccionada() const {
    std::vector<std::string> r;
    r.reserve(filas.Filas());
    for (std::size_t f = 0; f < filas.Filas(); ++f)
        r.emplace_back(columnaSel >= 1 ? filas.Celda(f, std::size_t(columnaSel - 1))
                                       : std::string_view());
    return r;
}
