/*
 * Keeps pictures in an append-only list, so their numbers stay valid.
 */
#include "desktop/imagelist.h"

ImageList::ImageList(QObject *parent) : QObject(parent) { }

int ImageList::add(const QPixmap &picture)
{
    m_pictures.append(picture);
    // Counted after appending: the first picture gets 1.
    return count();
}

QPixmap ImageList::picture(int number) const
{
    if (number < 1 || number > count())
        return {};
    return m_pictures.at(number - 1);
}
