#pragma once
// The grid of the list editor: its model (row numbers and items) and the
// thumbnail picture beside it.
#include <QAbstractTableModel>
#include <QLabel>
#include <QString>
#include <vector>

// The grid's rows: column 0 shows the row's number, column 1 holds the item.
class ModeloLista : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloLista(QObject* padre = nullptr);

    int rowCount(const QModelIndex& padre = QModelIndex()) const override;
    int columnCount(const QModelIndex& padre = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int rol) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int rol) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;

    const QString& Item(int fila) const { return items[std::size_t(fila)]; }
    int Filas() const { return int(items.size()); }
    // Every row replaced: the items, then empty rows up to `filas`.
    void Reemplaza(std::vector<QString> nuevos, int filas);
    // Rows added or taken at the end.
    void FijaFilas(int filas);
    void InsertaFilas(int fila, int cuantas);
    void EliminaFilas(int fila, int cuantas);
    // Writes items into consecutive rows from `fila` (the rows must exist).
    void Escribe(int fila, const std::vector<QString>& textos);
    // Empties the items of rows `desde` to `hasta`.
    void Vacia(int desde, int hasta);

private:
    std::vector<QString> items;
};

// The thumbnail: an image that tells its double-clicks.
class ImagenMiniatura : public QLabel {
    Q_OBJECT
public:
    explicit ImagenMiniatura(QWidget* padre = nullptr);
signals:
    void dobleClic();

protected:
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
};
