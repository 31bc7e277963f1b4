#pragma once

#include "control/mainwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/scriptedprompter.h"
#include "widgets/returnkeyfilter.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <deque>
#include <memory>
#include <utility>

// What a person meets of the program on a real X display: windows found by their names,
// mouse clicks, keys pressed into whichever window holds the keyboard, the pixels a window
// draws and the real message boxes answered by key. Each helper that can fail returns false
// and says why, so a test writes QVERIFY(step(...)).
namespace OnScreen {

// A top-level window by its object name, shown or not; nullptr when there is none.
inline QWidget *topLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

inline bool isShown(const QString &name)
{
    QWidget *widget = topLevel(name);
    return widget && widget->isVisible();
}

// The titles of the windows on the screen, sorted: menus and tooltips are not windows here.
inline QStringList shownTitles()
{
    QStringList titles;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            titles << widget->windowTitle();
    }
    titles.sort();
    return titles;
}

// The titles of the note windows on the screen, in slot order.
inline QStringList shownNotes()
{
    QStringList titles;
    for (int slot = 1; slot <= 10; ++slot) {
        if (QWidget *note = topLevel(QStringLiteral("FrmNote%1").arg(slot)); note && note->isVisible())
            titles << note->windowTitle();
    }
    return titles;
}

inline int countShown(const QString &title)
{
    const QStringList titles = shownTitles();
    return int(titles.count(title));
}

// Gives a window the keyboard, as a click on it does on a desktop, and waits until it has it.
inline bool activate(QWidget *window)
{
    if (!window || !window->isVisible()) {
        qWarning("activate: the window is not on the screen");
        return false;
    }
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 1000)) {
        // With no window manager the toolkit asks for the focus with the time of the last X
        // event it saw, and the server ignores that request when the focus has changed since,
        // as it does when a window closes. A window manager answers a click at once instead.
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT,
                                static_cast<xcb_window_t>(window->winId()), XCB_CURRENT_TIME);
            xcb_flush(x11->connection());
        }
    }
    if (!QTest::qWaitForWindowActive(window)) {
        qWarning("activate: %s never took the keyboard", qPrintable(window->objectName()));
        return false;
    }
    return true;
}

inline bool click(QWidget *widget, QPoint at = {})
{
    if (!widget || !widget->isVisible()) {
        qWarning("click: the widget is not on the screen");
        return false;
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    return true;
}

// Clicks one of the control window's buttons, by its name.
inline bool clickButton(MainWindow &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(QLatin1String(name));
    if (!button) {
        qWarning("clickButton: no button %s", name);
        return false;
    }
    return click(button);
}

// Presses a key into the window that holds the keyboard, as the keyboard itself does: through
// the window system, so shortcuts, menu access keys and open menus all see it.
inline bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *target = QGuiApplication::focusWindow();
    if (!target) {
        qWarning("press: no window holds the keyboard");
        return false;
    }
    QTest::keyClick(target, key, modifiers);
    return true;
}

// Types text into the window that holds the keyboard; a line break is the Enter key. A
// character beyond ASCII comes as a key press that carries it and no key code, as a keyboard
// layout or a spare key mapped to it sends it.
inline bool type(const QString &text)
{
    for (const QChar c : text) {
        QWindow *target = QGuiApplication::focusWindow();
        if (!target) {
            qWarning("type: no window holds the keyboard");
            return false;
        }
        if (c == QLatin1Char('\n'))
            QTest::keyClick(target, Qt::Key_Return);
        else if (c.unicode() > 0x7e)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        else
            QTest::keyClick(target, c.toLatin1());
    }
    return true;
}

// Clicks into note N's text and moves the cursor to its end, ready for typing.
inline bool clickIntoNote(int slot)
{
    QWidget *note = topLevel(QStringLiteral("FrmNote%1").arg(slot));
    if (!activate(note))
        return false;
    auto *text = note->findChild<QAbstractScrollArea *>(QStringLiteral("txtNote%1").arg(slot));
    if (!text) {
        qWarning("clickIntoNote: note %d has no text box", slot);
        return false;
    }
    return click(text->viewport()) && press(Qt::Key_End, Qt::ControlModifier);
}

// Opens a menu of the control window's menu bar with the mouse and clicks one of its items.
inline bool clickMenuItem(MainWindow &window, const char *menuName, const char *itemName)
{
    QMenuBar *bar = window.menuBar();
    auto *menu = bar->findChild<QMenu *>(QLatin1String(menuName));
    auto *item = window.findChild<QAction *>(QLatin1String(itemName));
    if (!menu || !item) {
        qWarning("clickMenuItem: no menu %s or no item %s", menuName, itemName);
        return false;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); })) {
        qWarning("clickMenuItem: the menu %s did not open", menuName);
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return true;
}

// The colour a widget draws at a point, in its own coordinates.
inline QColor pixel(QWidget *widget, QPoint at)
{
    return widget ? widget->grab().toImage().pixelColor(at) : QColor();
}

// The colour well inside note N's text area.
inline QColor noteColour(int slot)
{
    return pixel(topLevel(QStringLiteral("FrmNote%1").arg(slot)), QPoint(190, 115));
}

// One property of an X window as xprop prints it, after the " = " or ": ".
inline QString xprop(QWidget *window, const QString &property)
{
    QProcess process;
    process.start(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), QString::number(window->winId()), property});
    if (!process.waitForFinished(10000))
        return QStringLiteral("<xprop did not answer>");
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// One run of the program in the working folder, started as main() starts it.
inline std::unique_ptr<MainWindow> startProgram()
{
    QApplication::setQuitOnLastWindowClosed(false);
    ReturnKeyFilter::installOnApplication();
    auto window = std::make_unique<MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("startProgram: the control window never took the keyboard");
    return window;
}

// Answers the program's real message boxes in the order they come, each with the keys a
// person presses in it. A box comes up modal inside a command, so the answer is given from a
// timer that looks for it while the box's own event loop runs. A box beyond the script is
// closed unanswered and counted, so the test fails rather than hangs.
class BoxAnswers final : public QObject
{
public:
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    BoxAnswers()
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswers::look);
        m_timer.start(10);
    }

    // The next box is answered with this key.
    void answer(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_keys.push_back({key, modifiers});
    }

    bool allAnswered() const { return m_keys.empty(); }

    QList<Seen> seen;
    int unexpected = 0;

private:
    void look()
    {
        // The program's message box: a dialog named "messageBox" with its text in "messageText"
        // and its buttons in "messageButtons".
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("messageBox") || box == m_current || !box->isVisible())
            return;
        if (QGuiApplication::focusWindow() != box->windowHandle()) {
            box->activateWindow();
            return;
        }
        m_current = box;
        const auto *text = box->findChild<QLabel *>(QStringLiteral("messageText"));
        const auto *buttons = box->findChild<QDialogButtonBox *>(QStringLiteral("messageButtons"));
        seen.append({box->windowTitle(), text ? text->text() : QString(), iconShown(box),
                     QMessageBox::StandardButtons(buttons ? int(buttons->standardButtons()) : 0)});
        if (m_keys.empty()) {
            ++unexpected;
            box->done(QMessageBox::No);
            return;
        }
        const auto [key, modifiers] = m_keys.front();
        m_keys.pop_front();
        QTest::keyClick(box->windowHandle(), key, modifiers);
    }

    // Which of the style's two message icons the box shows.
    static QMessageBox::Icon iconShown(QDialog *box)
    {
        const auto *label = box->findChild<QLabel *>(QStringLiteral("messageIcon"));
        if (!label)
            return QMessageBox::NoIcon;
        const QImage shown = label->pixmap().toImage();
        const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
        const std::pair<QMessageBox::Icon, QStyle::StandardPixmap> icons[] = {
            {QMessageBox::Question, QStyle::SP_MessageBoxQuestion},
            {QMessageBox::Information, QStyle::SP_MessageBoxInformation},
        };
        for (const auto &[icon, picture] : icons) {
            if (box->style()->standardIcon(picture, nullptr, box).pixmap(size, size).toImage() == shown)
                return icon;
        }
        return QMessageBox::NoIcon;
    }

    QTimer m_timer;
    QPointer<QDialog> m_current;
    std::deque<std::pair<Qt::Key, Qt::KeyboardModifiers>> m_keys;
};

} // namespace OnScreen
