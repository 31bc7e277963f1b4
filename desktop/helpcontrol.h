#pragma once

#include "desktop/helpviewer.h"
#include "platform/windowholder.h"

#include <QObject>
#include <QString>

// The control window's way to ask for help: it is given a help command and a help file, then
// asked to show help, and hands the request to the help viewer, which runs beside the program.
// Nothing comes back from the viewer; a request it cannot carry out is dropped.
class HelpControl final : public QObject
{
    Q_OBJECT

public:
    // The only command the viewer knows: open the file at its contents.
    static constexpr int contentsCommand = 3;

    explicit HelpControl(QObject *parent = nullptr);

    void setHelpCommand(int command);
    void setHelpFile(const QString &path);
    void showHelp();

private:
    WindowHolder<HelpViewer> m_viewer;
    int m_command = 0;
    QString m_file;
};
