#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// Holds one top-level window that exists at most once: the first touch creates it hidden,
// in its design state, and closing drops it for good, so the next touch starts afresh.
template <typename Window>
class WindowHolder final
{
public:
    using Factory = std::function<Window *()>;

    explicit WindowHolder(Factory factory) : m_factory(std::move(factory)) { }
    WindowHolder(const WindowHolder &) = delete;
    WindowHolder &operator=(const WindowHolder &) = delete;
    ~WindowHolder() { delete m_window.data(); }

    // The window, created hidden if it does not exist yet.
    Window *get()
    {
        if (!m_window)
            m_window = m_factory();
        return m_window.data();
    }

    // The window if it exists; never creates one.
    Window *peek() const { return m_window.data(); }
    bool exists() const { return !m_window.isNull(); }
    bool isShown() const { return m_window && m_window->isVisible(); }

    // Creates the window if needed and makes it visible; returns at once.
    Window *show()
    {
        Window *window = get();
        window->show();
        return window;
    }

    // Discards the window with its texts and colours. The widget is deleted later because the
    // call may come from one of its own handlers (a note's Delete button closes its own note).
    void close()
    {
        if (!m_window)
            return;
        Window *window = m_window.data();
        m_window.clear();
        window->hide();
        window->deleteLater();
    }

private:
    Factory m_factory;
    QPointer<Window> m_window;
};
