#include "desktop/trayicon.h"

#include "desktop/imagelist.h"
#include "platform/platformservices.h"

#include <QMenu>
#include <QWidget>

TrayIcon::TrayIcon(QWidget *window) : QObject(window), m_window(window), m_menu(std::make_unique<QMenu>())
{
    setObjectName(QStringLiteral("trayIcon"));
    // Plain texts: the menu is also exported to trays that draw it themselves.
    connect(m_menu->addAction(QStringLiteral("Hide")), &QAction::triggered, this, &TrayIcon::trayHide);
    connect(m_menu->addAction(QStringLiteral("Restore...")), &QAction::triggered, this, &TrayIcon::trayRestore);
}

TrayIcon::~TrayIcon()
{
    // The icon leaves the tray before the menu it points at goes.
    delete m_icon;
}

void TrayIcon::setTipText(const QString &text)
{
    m_tipText = text;
    updateIcon();
}

void TrayIcon::setImageList(const QString &name)
{
    m_imageList = name;
    updateIcon();
}

void TrayIcon::setImageNumber(int number)
{
    m_imageNumber = number;
    updateIcon();
}

void TrayIcon::setIconShown(bool shown)
{
    m_iconShown = shown;
    updateIcon();
}

QIcon TrayIcon::icon() const
{
    if (m_imageList.isEmpty())
        return {};
    const auto *images = m_window->findChild<ImageList *>(m_imageList, Qt::FindDirectChildrenOnly);
    if (!images)
        return {};
    const QPixmap picture = images->picture(m_imageNumber);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

bool TrayIcon::isInTray() const
{
    return m_icon && m_icon->isVisible();
}

void TrayIcon::updateIcon()
{
    const bool inArea = PlatformServices::current().hasNotificationArea();
    const QIcon picture = icon();
    if (!inArea || !m_iconShown || picture.isNull()) {
        if (m_icon)
            m_icon->hide();
        return;
    }
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        m_icon->setContextMenu(m_menu.get());
        // Queued, so a notification's own message box does not run inside the tray's click.
        connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::activate, Qt::QueuedConnection);
    }
    m_icon->setIcon(picture);
    m_icon->setToolTip(m_tipText);
    m_icon->show();
}

void TrayIcon::activate(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return;
    // A minimised window is out of sight too: the click brings it back.
    if (m_window->isVisible() && !m_window->isMinimized())
        emit trayHide();
    else
        emit trayRestore();
}
