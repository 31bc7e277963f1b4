#include "desktop/helpcontrol.h"

HelpControl::HelpControl(QObject *parent)
    : QObject(parent), m_viewer([this] {
          auto *viewer = new HelpViewer;
          connect(viewer, &HelpViewer::closed, this, [this] { m_viewer.close(); });
          return viewer;
      })
{
}

void HelpControl::setHelpCommand(int command)
{
    m_command = command;
}

void HelpControl::setHelpFile(const QString &path)
{
    m_file = path;
}

void HelpControl::showHelp()
{
    if (m_command != contentsCommand)
        return;
    // One viewer at a time: a second request brings it forward, at the contents again.
    HelpViewer *viewer = m_viewer.get();
    viewer->openContents(m_file);
    viewer->setWindowState(viewer->windowState() & ~Qt::WindowMinimized);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}
