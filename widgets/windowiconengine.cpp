#include "widgets/windowiconengine.h"

WindowIconEngine::WindowIconEngine(const QIcon &renderings, const QList<QSize> &offered)
    : m_renderings(renderings), m_offered(offered)
{
}

void WindowIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    m_renderings.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap WindowIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return m_renderings.pixmap(size, 1.0, mode, state);
}

QSize WindowIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return m_renderings.actualSize(size, mode, state);
}

QList<QSize> WindowIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return m_offered;
}

QIconEngine *WindowIconEngine::clone() const
{
    return new WindowIconEngine(m_renderings, m_offered);
}

QString WindowIconEngine::key() const
{
    return QStringLiteral("WindowIconEngine");
}
