#pragma once

#include "colour/colourchooser.h"
#include "control/mainwindow.h"
#include "desktop/trayicon.h"
#include "notes/noteslots.h"

#include <QApplication>
#include <QEvent>

// The parts of a control window a test reaches, found as any other code would find them: the
// note slots and the tray-icon control are its children, the colour chooser a window of its own.
inline NoteSlots &noteSlotsOf(MainWindow &window)
{
    auto *notes = window.findChild<NoteSlots *>(QString(), Qt::FindDirectChildrenOnly);
    if (!notes)
        qFatal("The control window holds no note slots");
    return *notes;
}

inline TrayIcon *trayIconOf(MainWindow &window)
{
    return window.findChild<TrayIcon *>(QStringLiteral("trayIcon"), Qt::FindDirectChildrenOnly);
}

// The colour chooser while it is open. A chooser that was closed is deleted first, as the
// event loop would by now, so only a chooser that is still held is found.
inline ColourChooser *colourChooserWindow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("frmColor"))
            return qobject_cast<ColourChooser *>(window);
    }
    return nullptr;
}
