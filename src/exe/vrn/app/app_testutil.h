// What the session tests share.
#pragma once

#include <QCoreApplication>
#include <QEvent>

#include "kelteframe.h"

// Closes and deletes every main window (and with them their sessions).
inline void CloseAllWindows()
{
    while (!KelTeFrame::windowList.isEmpty()) {
        KelTeFrame* f = KelTeFrame::windowList.first();
        f->close();
        KelTeFrame::windowList.removeAll(f);
        delete f;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
