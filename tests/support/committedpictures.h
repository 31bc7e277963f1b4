#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// The pictures committed in resources/, read from the source tree (RESOURCES_DIR, set by the
// test's build), as what the program is expected to show. Pixels are compared premultiplied,
// as a pixmap holds them, and without a pixel ratio, which a test checks where it matters.
namespace CommittedPictures {

inline QImage image(const QString &name)
{
    QImage picture(QStringLiteral(RESOURCES_DIR "/") + name);
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

inline QImage pixelsOf(const QPixmap &picture)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace CommittedPictures
