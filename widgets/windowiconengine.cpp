/*
 * Answers icon requests by handing them to one of two QIcons, chosen by size in device pixels.
 * Painting, pixmaps and size queries pass through renderingsFor, which may load the larger set on
 * the way. Clones hold the same state, so one load serves them all.
 */
#include "widgets/windowiconengine.h"

#include <QPainter>

#include <utility>

WindowIconEngine::WindowIconEngine(const QIcon &offeredRenderings, Renderings allRenderings,
                                   const QList<QSize> &offered)
    : m_shared(std::make_shared<Shared>()), m_offered(offered)
{
    m_shared->offered = offeredRenderings;
    m_shared->makeAll = std::move(allRenderings);
    // Width and height grow separately: 16x48 and 48x16 give 48x48. An empty list leaves -1x-1, so
    // any real size needs the full set.
    for (const QSize &size : offered)
        m_shared->largestOffered = m_shared->largestOffered.expandedTo(size);
}

WindowIconEngine::WindowIconEngine(std::shared_ptr<Shared> shared, const QList<QSize> &offered)
    : m_shared(std::move(shared)), m_offered(offered)
{
}

const QIcon &WindowIconEngine::renderingsFor(const QSize &size)
{
    Shared &shared = *m_shared;
    if (size.width() <= shared.largestOffered.width() && size.height() <= shared.largestOffered.height())
        return shared.all ? *shared.all : shared.offered;
    if (!shared.all)
        shared.all = shared.makeAll();
    return *shared.all;
}

void WindowIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // The rect is in logical units: 32x32 at ratio 2 must be looked up as 64x64.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    renderingsFor((QSizeF(rect.size()) * ratio).toSize()).paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap WindowIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    // Ratio 1.0 keeps QIcon from scaling the requested size again.
    return renderingsFor(size).pixmap(size, 1.0, mode, state);
}

QSize WindowIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return renderingsFor(size).actualSize(size, mode, state);
}

QList<QSize> WindowIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return m_offered;
}

QIconEngine *WindowIconEngine::clone() const
{
    return new WindowIconEngine(m_shared, m_offered);
}

QString WindowIconEngine::key() const
{
    return QStringLiteral("WindowIconEngine");
}
