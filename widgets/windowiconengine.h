#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

// An icon that draws from all the renderings it holds but offers window systems only the sizes
// a window list shows. Qt writes every offered size, times the screen's pixel ratio, into each
// window's icon property when the window comes up: offering the 128 and 256-pixel renderings
// as well would send a third of a megabyte more for every note window at start-up. Asked for
// any size, the icon still hands out the sharpest rendering it has.
//
// The renderings of the offered sizes are all a window list needs; the larger ones are read
// only when a size beyond them is asked for, so that the first window does not wait for them.
class WindowIconEngine final : public QIconEngine
{
public:
    using Renderings = std::function<QIcon()>;

    // offeredRenderings holds a rendering of every offered size; allRenderings gives those and
    // the larger ones, and is called at most once, by the first request beyond the offered sizes.
    WindowIconEngine(const QIcon &offeredRenderings, Renderings allRenderings, const QList<QSize> &offered);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    // Shared by every copy of the icon, so the larger renderings are read once for them all.
    struct Shared
    {
        QIcon offered;
        Renderings makeAll;
        std::optional<QIcon> all;
        QSize largestOffered;
    };

    explicit WindowIconEngine(std::shared_ptr<Shared> shared, const QList<QSize> &offered);
    // The renderings that hold the sharpest picture for a size of device pixels: within the
    // largest offered size the offered ones have it, as a larger rendering is never preferred.
    const QIcon &renderingsFor(const QSize &size);

    std::shared_ptr<Shared> m_shared;
    QList<QSize> m_offered;
};
