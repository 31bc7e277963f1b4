#pragma once

#include "tests/support/onscreen.h"

namespace OnScreen {

// Clicks New Pinlet and waits until note N, the one it should open, is on the screen and drawn.
inline bool clickNewFor(MainWindow &window, int slot)
{
    const QString name = QStringLiteral("FrmNote%1").arg(slot);
    if (!clickButton(window, "cmdNew"))
        return false;
    if (!QTest::qWaitFor([&name] { return isShown(name); })) {
        qWarning("clickNewFor: New did not open note %d", slot);
        return false;
    }
    return QTest::qWaitForWindowExposed(topLevel(name));
}

} // namespace OnScreen
