// The About box, laid out at fixed positions like the form it replaces.
#include "kelabout.h"

#include "app.h"
#include "appconfig.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPixmap>

namespace {

// Plain-text format keeps label text from being read as rich text; the parent widget owns and
// deletes the label.
QLabel* plainLabel(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    return l;
}

} // namespace

KelAbout::KelAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About Kestrel VRN"));
    // Fixed size; every child below is placed at absolute coordinates inside it.
    resize(411, 149);

    ui.iconLabel = plainLabel(this, QString(), QRect(16, 16, 72, 72));
    ui.iconLabel->setObjectName("iconLabel");
    ui.iconLabel->setAlignment(Qt::AlignCenter);
    // Only from the resource directory: with none there is no icon.
    const std::string resources = app_resource_path();
    if (!resources.empty()) {
        const QPixmap icon(QString::fromStdString(resources) + "/vrnicon.png");
        if (!icon.isNull())
            ui.iconLabel->setPixmap(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    ui.label = plainLabel(this, tr("Kestrel VRN"), QRect(104, 8, 296, 48));
    ui.label->setObjectName("label");
    QFont nameFont = ui.label->font();
    nameFont.setPointSize(27);
    nameFont.setBold(false);
    ui.label->setFont(nameFont);

    // The version text is read as UTF-8 and put after the translated prefix.
    ui.versionLabel = plainLabel(this, tr("Version ") + QString::fromUtf8(app_get_version_number()),
                                 QRect(104, 58, 296, 20));
    ui.versionLabel->setObjectName("versionLabel");
    ui.versionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ui.label_3 = plainLabel(this, tr("A terminal emulator for mainframe and legacy hosts."),
                            QRect(104, 80, 296, 20));
    ui.label_3->setObjectName("label_3");

    ui.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    ui.buttonBox->setObjectName("buttonBox");
    ui.buttonBox->setGeometry(104, 108, 296, 32);
    // Both button-box signals close the dialog, with the matching accept or reject result.
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
