/*
 * Keeps the latest help command and file, signals each setting and request, and opens the viewer
 * for the contents command.
 */
#include "desktop/helpdialog.h"

HelpDialog::HelpDialog(QObject *parent)
    : QObject(parent), m_viewer([this] {
          auto *viewer = new HelpViewer;
          connect(viewer, &HelpViewer::closed, this, [this] { m_viewer.close(); });
          return viewer;
      })
{
}

void HelpDialog::setHelpCommand(int command)
{
    m_command = command;
    emit helpCommandSet(command);
}

void HelpDialog::setHelpFile(const QString &path)
{
    m_file = path;
    emit helpFileSet(path);
}

void HelpDialog::showHelp()
{
    // Sent before the command is checked, so listeners also hear of requests that open nothing.
    emit helpRequested(m_command, m_file);
    if (m_command != HelpViewer::contentsCommand)
        return;
    HelpViewer *viewer = m_viewer.show();
    viewer->setWindowState(viewer->windowState() & ~Qt::WindowMinimized);
    viewer->openContents(m_file);
    viewer->raise();
    viewer->activateWindow();
}
