#pragma once

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

// The least a Qt Widgets program with a window shows: one titled window with one button, run
// until it is closed. Both floors end with it, so they differ only in what comes before.
inline int runBareWindow()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("Button"), &window));
    window.show();
    return QApplication::exec();
}
