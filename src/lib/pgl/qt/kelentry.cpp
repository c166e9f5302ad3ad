/*
 * Builds a modal prompt dialog whose form is laid out by Ui_KelEntry::setupUi, which parents the
 * buttons, label and edit box to the dialog. Slots are bound through the object names. OK copies
 * the edit text and marks it valid before accepting; Cancel clears the flag and rejects.
 */
#include "kelentry.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

void Ui_KelEntry::setupUi(QDialog* dialog)
{
    dialog->setObjectName("KelEntry");
    dialog->resize(479, 155);
    dialog->setModal(true);

    okButton = new QPushButton(QStringLiteral("OK"), dialog);
    okButton->setObjectName("okButton");
    // Geometry is fixed in pixels within the 479x155 dialog.
    okButton->setGeometry(240, 120, 114, 32);
    // Return in the edit box answers the question, as in any entry box.
    okButton->setDefault(true);

    cancelButton = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancelButton->setObjectName("cancelButton");
    cancelButton->setGeometry(360, 120, 114, 32);

    // The prompt comes from a host or a connection: never interpret markup.
    promptText = new QLabel(dialog);
    promptText->setObjectName("promptText");
    promptText->setGeometry(30, 20, 431, 31);
    promptText->setTextFormat(Qt::PlainText);

    editBox = new QLineEdit(dialog);
    editBox->setObjectName("editBox");
    editBox->setGeometry(30, 60, 421, 22);
    editBox->setFocusPolicy(Qt::ClickFocus);

    // Binds on_okButton_clicked and on_cancelButton_clicked by name, so the object names above
    // must keep matching those slots.
    QMetaObject::connectSlotsByName(dialog);
}

KelEntry::KelEntry(QWidget* parent)
    : QDialog(parent), ui(new Ui_KelEntry)
{
    ui->setupUi(this);
    // Puts the cursor in the edit box at once, since its focus policy lets it gain focus otherwise
    // only by a click.
    ui->editBox->setFocus();
}

KelEntry::~KelEntry()
{
    // The string's characters are overwritten in place before the dialog goes.
    enteredText.fill(QChar(0));  // it may be a password
    delete ui;
}

void KelEntry::setTitle(const QString& text)
{
    setWindowTitle(text);
}

void KelEntry::setMessage(const QString& text)
{
    ui->promptText->setText(text);
}

void KelEntry::setPassword(bool password)
{
    ui->editBox->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

void KelEntry::on_okButton_clicked()
{
    enteredText = ui->editBox->text();
    textValid = true;
    accept();
}

void KelEntry::on_cancelButton_clicked()
{
    textValid = false;
    reject();
}
