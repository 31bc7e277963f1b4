#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

// Ends the clock when the text area's paint has been done, not when it starts: installed as
// an event filter on the widget whose paint is timed.
class PaintClock final : public QObject
{
public:
    QElapsedTimer clock;
    bool waiting = false;
    double lastMs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !waiting || m_inside)
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        lastMs = double(clock.nsecsElapsed()) / 1e6;
        waiting = false;
        return true;
    }

private:
    bool m_inside = false;
};

// Lets the event loop run for the time given, as a person would wait.
inline void runEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}
