#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

// Types any text into a widget as key presses; QTest's own helpers take ASCII only.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}
