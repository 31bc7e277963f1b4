#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QSize>

// An icon that draws from all the renderings it holds but offers window systems only the sizes
// a window list shows. Qt writes every offered size, times the screen's pixel ratio, into each
// window's icon property when the window comes up: offering the 128 and 256-pixel renderings
// as well would send a third of a megabyte more for every note window at start-up. Asked for
// any size, the icon still hands out the sharpest rendering it has.
class WindowIconEngine final : public QIconEngine
{
public:
    WindowIconEngine(const QIcon &renderings, const QList<QSize> &offered);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    QIcon m_renderings;
    QList<QSize> m_offered;
};
