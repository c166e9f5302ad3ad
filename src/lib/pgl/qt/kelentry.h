// A one-line text entry dialog: a prompt, an edit box (optionally hiding
// what is typed, for passwords) and OK / Cancel.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The dialog's form, laid out at fixed positions.
struct Ui_KelEntry {
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* promptText = nullptr;
    QLineEdit* editBox = nullptr;

    void setupUi(QDialog* dialog);
};

class KelEntry : public QDialog {
    Q_OBJECT
public:
    explicit KelEntry(QWidget* parent = nullptr);
    ~KelEntry() override;

    void setTitle(const QString& text);
    void setMessage(const QString& text);
    // Password mode echoes nothing readable of what is typed.
    void setPassword(bool password);
    // OK was pressed: text() holds what was entered.
    bool isTextValid() const { return textValid; }
    QByteArray text() const { return enteredText.toUtf8(); }

private slots:
    void on_okButton_clicked();
    void on_cancelButton_clicked();

private:
    Ui_KelEntry* ui;
    QString enteredText;
    bool textValid = false;
};
