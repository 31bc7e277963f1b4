#pragma once

#include "colour/colourchooser.h"
#include "control/mainwindow.h"
#include "desktop/trayicon.h"
#include "notes/noteslots.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

// The parts of a control window a test reaches, found as any other code would find them: the
// note slots and the tray-icon control are its children, the colour chooser a window of its own.
inline NoteSlots &noteSlotsOf(MainWindow &window)
{
    auto *notes = window.findChild<NoteSlots *>(QString(), Qt::FindDirectChildrenOnly);
    if (!notes)
        qFatal("The control window holds no note slots");
    return *notes;
}

// Save All writes the notes' files on a thread of its own and ends when they are written: true
// once it has ended and the control window has been back to its events, where it tells what it
// could not save, within five seconds.
inline bool saveAllEnded(MainWindow &window)
{
    NoteSlots &notes = noteSlotsOf(window);
    if (!QTest::qWaitFor([&notes] { return !notes.isSaving(); }, 5000))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

inline TrayIcon *trayIconOf(MainWindow &window)
{
    return window.findChild<TrayIcon *>(QStringLiteral("trayIcon"), Qt::FindDirectChildrenOnly);
}

// Chooses an item of the tray icon's menu, as a person does on a tray that passes no clicks on.
inline void chooseFromTrayMenu(MainWindow &window, const QString &item)
{
    const TrayIcon *tray = trayIconOf(window);
    for (QAction *action : tray ? tray->menu()->actions() : QList<QAction *>()) {
        if (action->text() == item) {
            action->trigger();
            return;
        }
    }
    qFatal("The tray icon's menu has no item %s", qPrintable(item));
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
