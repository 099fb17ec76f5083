#pragma once
// One label on the sheet, parented by the sheet panel. The main window's
// `label_vector` lists the labels in placing, reading or pasting order.
#include <QLabel>

class MyLabel : public QLabel {
    Q_OBJECT
public:
    explicit MyLabel(QWidget* padre) : QLabel(padre) {}
    ~MyLabel() override = default;
};
