// The list editor's grid model and its thumbnail picture.
#include "vardata/ModeloLista.h"

#include <QMouseEvent>
#include <algorithm>

// ---------------------------------------------------------------------------
// The grid's model

ModeloLista::ModeloLista(QObject* padre) : QAbstractTableModel(padre) {}

// The table is flat: a valid parent has no rows or columns.
int ModeloLista::rowCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : int(items.size());
}

int ModeloLista::columnCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : 2;
}

// Column 0 is computed from the row, so it is 1-based and never stored. That is why inserting or
// removing rows must report changes to the numbers below them.
QVariant ModeloLista::data(const QModelIndex& indice, int rol) const {
    if (!indice.isValid() || indice.row() >= int(items.size()))
        return {};
    if (rol != Qt::DisplayRole && rol != Qt::EditRole)
        return {};
    if (indice.column() == 0)
        return QString::number(indice.row() + 1);
    return items[std::size_t(indice.row())];
}

// Only the item column accepts edits, and only in EditRole.
bool ModeloLista::setData(const QModelIndex& indice, const QVariant& valor, int rol) {
    if (!indice.isValid() || indice.column() != 1 || rol != Qt::EditRole ||
        indice.row() >= int(items.size()))
        return false;
    items[std::size_t(indice.row())] = valor.toString();
    emit dataChanged(indice, indice, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ModeloLista::flags(const QModelIndex& indice) const {
    if (!indice.isValid())
        return Qt::NoItemFlags;
    // The number column can be neither current nor selected.
    if (indice.column() == 0)
        return Qt::ItemNeverHasChildren;
    // Column 0 lacks ItemIsEnabled and ItemIsSelectable, which keeps it from being current or
    // selected.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

// Never truncates. With 3 items and `filas` 5, two empty rows are added; with 7 items and `filas`
// 5, all 7 stay.
void ModeloLista::Reemplaza(std::vector<QString> nuevos, int filas) {
    beginResetModel();
    items = std::move(nuevos);
    items.resize(std::size_t(std::max(filas, int(items.size()))));
    endResetModel();
}

// Empty rows are added or removed only at the end, each inside its begin/end pair so views stay in
// step. An equal count does nothing.
void ModeloLista::FijaFilas(int filas) {
    const int n = int(items.size());
    if (filas > n) {
        beginInsertRows({}, n, filas - 1);
        items.resize(std::size_t(filas));
        endInsertRows();
    } else if (filas < n) {
        beginRemoveRows({}, filas, n - 1);
        items.resize(std::size_t(filas));
        endRemoveRows();
    }
}

// The position is clamped, so with 4 rows a `fila` of 10 becomes 4 and the rows are added at the
// end. A count of zero or less does nothing.
void ModeloLista::InsertaFilas(int fila, int cuantas) {
    if (cuantas <= 0)
        return;
    fila = std::clamp(fila, 0, int(items.size()));
    beginInsertRows({}, fila, fila + cuantas - 1);
    items.insert(items.begin() + fila, std::size_t(cuantas), QString());
    endInsertRows();
    // The numbers below the new rows change.
    emit dataChanged(index(fila, 0), index(int(items.size()) - 1, 0), {Qt::DisplayRole});
}

// The count is cut to the rows that exist: with 5 rows, `fila` 3 and `cuantas` 10 remove rows 3
// and 4. An out-of-range `fila` does nothing.
void ModeloLista::EliminaFilas(int fila, int cuantas) {
    if (cuantas <= 0 || fila < 0 || fila >= int(items.size()))
        return;
    cuantas = std::min(cuantas, int(items.size()) - fila);
    beginRemoveRows({}, fila, fila + cuantas - 1);
    items.erase(items.begin() + fila, items.begin() + fila + cuantas);
    endRemoveRows();
    // Renumbering is reported only when rows remain below the removed ones.
    if (fila < int(items.size()))
        emit dataChanged(index(fila, 0), index(int(items.size()) - 1, 0), {Qt::DisplayRole});
}

// Performs no bounds check: writing past the last row is undefined, so callers must add the rows
// first with FijaFilas or InsertaFilas.
void ModeloLista::Escribe(int fila, const std::vector<QString>& textos) {
    if (textos.empty())
        return;
    for (std::size_t i = 0; i < textos.size(); ++i)
        items[std::size_t(fila) + i] = textos[i];
    emit dataChanged(index(fila, 1), index(fila + int(textos.size()) - 1, 1),
                     {Qt::DisplayRole, Qt::EditRole});
}

// The range is clamped to existing rows: with 5 rows, -2..99 becomes 0..4. An empty model gives
// hasta = -1, so nothing happens.
void ModeloLista::Vacia(int desde, int hasta) {
    desde = std::max(desde, 0);
    hasta = std::min(hasta, int(items.size()) - 1);
    if (desde > hasta)
        return;
    for (int r = desde; r <= hasta; ++r)
        items[std::size_t(r)].clear();
    emit dataChanged(index(desde, 1), index(hasta, 1), {Qt::DisplayRole, Qt::EditRole});
}

// ---------------------------------------------------------------------------
// The thumbnail

ImagenMiniatura::ImagenMiniatura(QWidget* padre) : QLabel(padre) {}

// The label's own handling runs first, then the signal is sent.
void ImagenMiniatura::mouseDoubleClickEvent(QMouseEvent* evento) {
    QLabel::mouseDoubleClickEvent(evento);
    emit dobleClic();
}
