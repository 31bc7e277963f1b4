#pragma once

#include <QObject>

// Return (or the keypad's Enter) presses the push button that has the keyboard focus, in
// every window of the program, as on the desktop the program was designed for. Installed once
// on the application; keys for any other widget, a text area's new line included, pass on.
class ReturnKeyFilter final : public QObject
{
    Q_OBJECT

public:
    explicit ReturnKeyFilter(QObject *parent = nullptr);

    // Puts one filter on the running application.
    static void installOnApplication();

    bool eventFilter(QObject *watched, QEvent *event) override;
};
