#pragma once

#include "desktop/helpviewer.h"
#include "platform/windowholder.h"

#include <QObject>
#include <QString>

// The control through which a window asks for help: it is given a help command and a help
// file, then asked to show help, and hands that request to the help viewer, which runs beside
// the program. Nothing comes back from the viewer; a request it cannot carry out is dropped.
class HelpDialog final : public QObject
{
    Q_OBJECT

public:
    explicit HelpDialog(QObject *parent = nullptr);

    int helpCommand() const { return m_command; }
    void setHelpCommand(int command);
    QString helpFile() const { return m_file; }
    void setHelpFile(const QString &path);
    void showHelp();

    // The viewer's window, while it is open.
    HelpViewer *viewer() const { return m_viewer.peek(); }

signals:
    // One signal a call, also when the value stays the same, so each request can be followed.
    void helpCommandSet(int command);
    void helpFileSet(const QString &path);
    void helpRequested(int command, const QString &path);

private:
    WindowHolder<HelpViewer> m_viewer;
    int m_command = 0;
    QString m_file;
};
