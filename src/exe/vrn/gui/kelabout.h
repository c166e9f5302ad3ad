// The About box: product name, version and icon.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;

class KelAbout : public QDialog {
    Q_OBJECT
public:
    explicit KelAbout(QWidget* parent = nullptr);

    struct Ui {
        QDialogButtonBox* buttonBox = nullptr;
        QLabel* label = nullptr;         // the product name
        QLabel* versionLabel = nullptr;
        QLabel* label_3 = nullptr;       // the notice line
        QLabel* iconLabel = nullptr;
    } ui;
};
