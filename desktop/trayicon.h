#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;
class QWidget;

// The tray-icon control of a window: it puts an icon into the desktop's notification area,
// its picture taken by number from an ImageList on the same window, and turns what the user
// does with the icon into two notifications. A left click asks to hide the window while it is
// on the screen and to restore it while it is not; the icon's menu offers both, for trays
// that pass no clicks on. The control reads nothing else of the window.
class TrayIcon final : public QObject
{
    Q_OBJECT

public:
    // The control belongs to the window and goes with it, taking its icon along.
    explicit TrayIcon(QWidget *window);
    ~TrayIcon() override;

    QString tipText() const { return m_tipText; }
    void setTipText(const QString &text);
    // The object name of the ImageList, a child of the window, that holds the picture.
    QString imageList() const { return m_imageList; }
    void setImageList(const QString &name);
    // The picture's number in that list, counted from 1.
    int imageNumber() const { return m_imageNumber; }
    void setImageNumber(int number);
    // True puts the icon into the notification area. Without a notification area, or without
    // a picture, the property still holds what was set but no icon appears.
    bool iconShown() const { return m_iconShown; }
    void setIconShown(bool shown);

    // Whether the icon stands in a notification area now.
    bool isInTray() const;
    // The picture the icon wears: the image list's picture of the set number, or none.
    QIcon icon() const;
    QMenu *menu() const { return m_menu.get(); }

    // A gesture on the icon: a left click raises one of the two notifications.
    void activate(QSystemTrayIcon::ActivationReason reason);

signals:
    void trayHide();
    void trayRestore();

private:
    void updateIcon();

    QWidget *m_window;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
    QString m_tipText;
    QString m_imageList;
    int m_imageNumber = 0;
    bool m_iconShown = false;
};
