#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>

// Pictures kept for another control to use by number, counted from 1, the way the tray icon
// takes its picture. It owns no widget and shows nothing itself.
class ImageList final : public QObject
{
    Q_OBJECT

public:
    explicit ImageList(QObject *parent = nullptr);

    // Appends a picture and returns its number.
    int add(const QPixmap &picture);
    int count() const { return static_cast<int>(m_pictures.size()); }
    // The picture of that number, or a null pixmap when there is none.
    QPixmap picture(int number) const;

private:
    QList<QPixmap> m_pictures;
};
