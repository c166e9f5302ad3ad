// What a new user meets first: the first window's size and a word about
// missing resources.
#include "appint.h"

#include <cstdio>
#include <string>

#include <QMessageBox>

#include "kelteframe.h"
#include "teresources.h"

namespace {

constexpr int kFirstCellWidth = 9;
constexpr int kFirstCellHeight = 18;
// Pixels around the text area: 5 left and right, 2 top and bottom.
constexpr int kMarginWidth = 10;
constexpr int kMarginHeight = 4;

} // namespace

int app_first_client_width(int cols)
{
    return cols * kFirstCellWidth + kMarginWidth;
}

int app_first_client_height(int lines)
{
    return lines * kFirstCellHeight + kMarginHeight;
}

void app_fit_first_window(app_s* app)
{
    if (!app || !app->lpte || !app->_frame) return;
    app->_frame->fitTerminal(
        QSize(app_first_client_width(app->lpte->vcols), app_first_client_height(app->lpte->vlines)));
    // The surface starts at the size the window will show; a stored
    // geometry brings its own size with the first resize.
    app->winw = app_first_client_width(app->lpte->vcols);
    app->winh = app_first_client_height(app->lpte->vlines);
}

bool app_report_missing_resources(app_s* app)
{
    static bool reported = false;
    if (reported) return false;
    const std::string missing = TEMissingResources();
    if (missing.empty()) return false;
    reported = true;
    fputs(missing.c_str(), stderr);
    fflush(stderr);
    if (!app || !app->_frame) return true;
    // Window-modal and not waiting: the session starts behind it.
    auto* box = new QMessageBox(QMessageBox::Warning, QObject::tr("Resources not found"),
                                QString::fromUtf8(missing.c_str()), QMessageBox::Ok, app->_frame);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("missingResources");
    box->open();
    return true;
}
