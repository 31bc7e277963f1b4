// The program's windows under a real window manager on a private X display, read back from the
// X server as the window manager and a taskbar see them: the skip-taskbar and skip-pager states
// of the control window and a note after they were hidden and shown again, the control
// window's outer frame centred on the screen, the notes at their fixed places, and Help and
// About above the notes, also after a note was clicked. The window manager is the one that
// with-xvfb.sh --wm started; EXPECTED_WM names it (empty: none), so a test that should run
// under a window manager never passes without one.
#include "tests/support/holds.h"
#include "tests/support/onscreen.h"
#include "tests/support/x11window.h"

#include <QProcess>
#include <QTest>

#include <algorithm>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace OnScreen;

namespace {

using X11Window::atom;
using X11Window::connection;
using X11Window::idOf;
using X11Window::root;
using X11Window::values;

QString utf8Property(xcb_window_t window, const char *name)
{
    xcb_connection_t *c = connection();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(name), atom("UTF8_STRING"), 0, 1024), nullptr);
    QString text;
    if (reply && reply->format == 8)
        text = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return text;
}

// The name the window manager gives itself on its check window; empty without one.
QString windowManagerName()
{
    const std::vector<uint32_t> check = values(root(), atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    return check.empty() ? QString() : utf8Property(check.front(), "_NET_WM_NAME");
}

xcb_window_t parentOf(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    xcb_query_tree_reply_t *reply = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t parent = reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return parent;
}

// The window that stands for this one among the root's children: the window manager's frame
// around it, or the window itself when nothing has taken it in.
xcb_window_t outermost(xcb_window_t window)
{
    const xcb_window_t top = root();
    for (xcb_window_t parent = parentOf(window); parent != top && parent != XCB_WINDOW_NONE;
         parent = parentOf(window))
        window = parent;
    return window;
}

bool viewable(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return shown;
}

bool underWindowManager()
{
    return !qEnvironmentVariableIsEmpty("EXPECTED_WM");
}

// Mapped and, under a window manager, taken in: framed and given its ICCCM state.
bool managed(QWidget *window)
{
    const xcb_window_t id = idOf(window);
    if (!viewable(id))
        return false;
    return !underWindowManager() || (outermost(id) != id && !values(id, atom("WM_STATE"), atom("WM_STATE")).empty());
}

// Unmapped and, under a window manager, let go of: back on the root, as a withdrawn window is.
bool withdrawn(QWidget *window)
{
    const xcb_window_t id = idOf(window);
    return !viewable(id) && (!underWindowManager() || parentOf(id) == root());
}

// The rectangle the window takes on the screen, frame included, in root coordinates.
QRect outerRect(QWidget *window)
{
    xcb_connection_t *c = connection();
    const xcb_window_t frame = outermost(idOf(window));
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr);
    QRect rect;
    if (reply)
        rect = QRect(reply->x, reply->y, reply->width + 2 * reply->border_width,
                     reply->height + 2 * reply->border_width);
    std::free(reply);
    return rect;
}

// The window's own area, frame excluded, in root coordinates.
QRect innerRect(QWidget *window)
{
    xcb_connection_t *c = connection();
    const xcb_window_t id = idOf(window);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root(), 0, 0), nullptr);
    QRect rect;
    if (geometry && origin)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return rect;
}

// Where the frames of these windows stand in the root's stacking order, bottom first.
int stackingIndex(QWidget *window)
{
    xcb_connection_t *c = connection();
    xcb_query_tree_reply_t *reply = xcb_query_tree_reply(c, xcb_query_tree(c, root()), nullptr);
    const xcb_window_t frame = outermost(idOf(window));
    int index = -1;
    if (reply) {
        const xcb_window_t *children = xcb_query_tree_children(reply);
        for (int i = 0; i < xcb_query_tree_children_length(reply); ++i) {
            if (children[i] == frame)
                index = i;
        }
    }
    std::free(reply);
    return index;
}

// A pixel is 15 twips at the 96 DPI of with-xvfb.sh, whose screen is 1280 x 1024 pixels.
constexpr int twipsPerPixel = 15;
constexpr int screenWidthTwips = 1280 * twipsPerPixel;
constexpr int screenHeightTwips = 1024 * twipsPerPixel;

// Where the outer window goes on the screen: the difference of screen and outer size, halved,
// the remainder dropped towards zero, back in whole pixels.
int centredPixel(int screenTwips, int outerPixels)
{
    const int twips = (screenTwips - outerPixels * twipsPerPixel) / 2;
    return static_cast<int>(std::lround(double(twips) / twipsPerPixel));
}

QWidget *note(int slot)
{
    return topLevel(QStringLiteral("FrmNote%1").arg(slot));
}

// A click of the real mouse, through the X server, so the window manager sees it as it sees a
// person's click.
bool clickOnScreen(QPoint at)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                   QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0) {
        qWarning("clickOnScreen: xdotool failed: %s", xdotool.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The program started as main() starts it. A window manager that keeps a later window from
// taking the keyboard from an earlier one (xfwm4 does) may leave the control window of a
// second start in one test run without it, so the start waits for the window on the screen,
// not for the keyboard.
// The window that the window manager says holds the keyboard; none without one.
xcb_window_t activeOnRoot()
{
    const std::vector<uint32_t> active = values(root(), atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : active.front();
}

// A move of the window from another program, as a window manager's move or a person's drag
// with it reaches the window: a configure request, which the window manager carries out.
bool moveOnScreen(xcb_window_t window, QPoint to)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(window),
                                              QString::number(to.x()), QString::number(to.y())});
    if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0) {
        qWarning("moveOnScreen: xdotool failed: %s", xdotool.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A fresh folder holding only the given note's file, and the program started in it.
struct OneNoteShown
{
    explicit OneNoteShown(int slot)
    {
        putFile(QStringLiteral("Note%1.TXT").arg(slot), "here\r\n");
        program = startProgram();
        window = note(slot);
    }
    WorkingFolder folder;
    std::unique_ptr<MainWindow> program;
    QWidget *window = nullptr;
};

} // namespace

class TestWindowHints final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(connection(), "needs the X11 platform");
        const QString expected = qEnvironmentVariable("EXPECTED_WM");
        QCOMPARE(windowManagerName(), expected);
    }

    // A taskbar and a pager read _NET_WM_STATE; each of the two states is in it once, however
    // often the window was hidden (to the tray, by Save All) and shown again.
    void skipStatesOnceAfterHidingAndShowing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the control window") << "frmMain";
        QTest::newRow("note 3") << "FrmNote3";
    }
    void skipStatesOnceAfterHidingAndShowing()
    {
        QFETCH(QString, name);
        WorkingFolder folder;
        putFile("Note3.TXT", "buy stamps\r\n");
        const std::unique_ptr<MainWindow> program = startProgram();
        QWidget *window = topLevel(name);
        QVERIFY(window);
        QTRY_VERIFY(managed(window));
        for (int cycle = 0; cycle < 3; ++cycle) {
            window->hide();
            QTRY_VERIFY(withdrawn(window));
            window->show();
            QTRY_VERIFY(managed(window));
        }
        const xcb_atom_t skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
        const xcb_atom_t skipPager = atom("_NET_WM_STATE_SKIP_PAGER");
        const std::vector<uint32_t> states = values(idOf(window), atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
        QCOMPARE(std::count(states.begin(), states.end(), skipTaskbar), 1);
        QCOMPARE(std::count(states.begin(), states.end(), skipPager), 1);
    }

    // The whole window, frame, title bar and menu bar included, stands in the middle of the
    // 1280 x 1024 screen, its inner area 3465 x 2655 twips (231 x 177 pixels) inside it.
    void controlWindowCentredWithItsFrame()
    {
        WorkingFolder folder;
        const std::unique_ptr<MainWindow> program = startProgram();
        QTRY_VERIFY(managed(program.get()));
        QCOMPARE(program->centralWidget()->size(), QSize(231, 177));
        const QRect inner = innerRect(program.get());
        const QRect outer = outerRect(program.get());
        QVERIFY2(outer.contains(inner), "the frame does not hold the window");
        if (underWindowManager())
            QVERIFY2(outer.height() > inner.height(), "the window manager gave the window no title bar");
        else
            QCOMPARE(outer, inner);
        // The window manager may still be placing the window; it settles within the wait.
        auto centred = [&] {
            const QRect now = outerRect(program.get());
            return std::abs(now.left() - centredPixel(screenWidthTwips, now.width())) <= 1
                && std::abs(now.top() - centredPixel(screenHeightTwips, now.height())) <= 1;
        };
        QTRY_VERIFY2(centred(), qPrintable(QStringLiteral("outer frame at %1,%2 size %3x%4; centred it stands at %5,%6")
                                               .arg(outerRect(program.get()).left())
                                               .arg(outerRect(program.get()).top())
                                               .arg(outerRect(program.get()).width())
                                               .arg(outerRect(program.get()).height())
                                               .arg(centredPixel(screenWidthTwips, outerRect(program.get()).width()))
                                               .arg(centredPixel(screenHeightTwips, outerRect(program.get()).height()))));
        // Without a window manager nothing frames the window: it stands exactly where it
        // stood before frames were measured, 231 x 196 with its menu bar, at 524, 414.
        if (!underWindowManager())
            QCOMPARE(outer.topLeft(), QPoint(524, 414));
    }

    // The notes keep their fixed places under the window manager: windows 1 and 3 begin left
    // of the screen's edge.
    void notesAtTheirPlaces_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QRect>("place");
        // Twips from the note table, 15 to a pixel: window 1 at (-75, 1455) 3030 x 1950.
        QTest::newRow("note 1, left of the edge") << 1 << QRect(-5, 97, 202, 130);
        QTest::newRow("note 3, left of the edge") << 3 << QRect(-1, 430, 202, 130);
        QTest::newRow("note 8, 1935 twips high") << 8 << QRect(421, 263, 202, 129);
        QTest::newRow("note 10, fourth column") << 10 << QRect(625, 95, 202, 130);
    }
    void notesAtTheirPlaces()
    {
        QFETCH(int, slot);
        QFETCH(QRect, place);
        const OneNoteShown shown(slot);
        QWidget *window = shown.window;
        QVERIFY(window);
        QTRY_VERIFY(managed(window));
        // The window manager may still be placing the window; what stands after the wait counts.
        (void)QTest::qWaitFor([&] { return innerRect(window) == place; }, 2000);
        QCOMPARE(innerRect(window), place);
        // No frame, no title bar: the window manager adds nothing around a note.
        QCOMPARE(outerRect(window), place);
        // The program knows where its note stands.
        QTRY_COMPARE(window->geometry(), place);
    }

    // Once a note stands at its place, a move by someone else (the person dragging it with
    // the window manager, or the window manager itself) is not undone, and the note shown
    // again after it was hidden comes back where it was moved to.
    void aMovedNoteStaysWhereItWasMoved_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QPoint>("movedTo");
        QTest::newRow("note 1, from left of the edge") << 1 << QRect(-5, 97, 202, 130) << QPoint(300, 600);
        QTest::newRow("note 10, to left of the edge") << 10 << QRect(625, 95, 202, 130) << QPoint(-20, 700);
    }
    void aMovedNoteStaysWhereItWasMoved()
    {
        QFETCH(int, slot);
        QFETCH(QRect, place);
        QFETCH(QPoint, movedTo);
        const OneNoteShown shown(slot);
        QWidget *window = shown.window;
        QVERIFY(window);
        QTRY_VERIFY(managed(window));
        QTRY_COMPARE(innerRect(window), place);

        QVERIFY(moveOnScreen(idOf(window), movedTo));
        QTRY_COMPARE(innerRect(window).topLeft(), movedTo);
        QTRY_COMPARE(window->pos(), movedTo);
        // Nothing is waiting to put it back: the program's own geometry and the server's
        // agree, and stay so while the events of the move are handled. A note put back would
        // move within a few hundred milliseconds, so the check holds for that long.
        QVERIFY2(holdsFor([&] { return innerRect(window).topLeft() == movedTo && window->pos() == movedTo; }, 300),
                 "the note was put back");

        window->hide();
        QTRY_VERIFY(withdrawn(window));
        window->show();
        QTRY_VERIFY(managed(window));
        QTRY_COMPARE(innerRect(window).topLeft(), movedTo);
    }

    // At the start the control window takes the keyboard, on New Pinlet, after the notes that
    // hold text came on the screen, and keeps it once the window manager has dealt with every
    // window of the start; a note that a click on New opens takes it next, ready for typing,
    // under the window manager as without one. A window manager that focuses each window it
    // maps (xfwm4 does) decides by the order in which it handles the start's windows, which
    // varies from start to start: several starts show whether a note can take the keyboard.
    void keyboardAtTheStartAndForANewNote()
    {
        const int starts = underWindowManager() ? 8 : 1;
        for (int run = 1; run <= starts; ++run) {
            WorkingFolder folder;
            putFile("Note5.TXT", "call the plumber\r\n");
            putFile("Note6.TXT", "water the plants\r\n");
            const std::unique_ptr<MainWindow> program = startProgram();
            QTRY_VERIFY(managed(note(5)) && managed(note(6)) && managed(program.get()));
            QVERIFY2(QTest::qWaitForWindowActive(program.get()), qPrintable(QStringLiteral("start %1").arg(run)));
            // The window manager names the window it gave the keyboard to on the root.
            if (underWindowManager())
                QTRY_COMPARE(activeOnRoot(), idOf(program.get()));
            // A note's late request for the keyboard would land within 200 ms: the control
            // window keeps it for that long.
            const bool kept = holdsFor([&] { return program->isActiveWindow(); }, 200);
            QVERIFY2(kept, qPrintable(QStringLiteral("start %1: %2 holds the keyboard")
                                                               .arg(run)
                                                               .arg(QApplication::activeWindow()
                                                                        ? QApplication::activeWindow()->objectName()
                                                                        : QStringLiteral("no window"))));
            QCOMPARE(QApplication::focusWidget(), program->button("cmdNew"));
            if (underWindowManager())
                QCOMPARE(activeOnRoot(), idOf(program.get()));

            if (run < starts)
                continue;
            QPushButton *newPinlet = program->button("cmdNew");
            QVERIFY(clickOnScreen(newPinlet->mapToGlobal(newPinlet->rect().center())));
            QTRY_VERIFY(note(1) && note(1)->isVisible());
            QVERIFY(QTest::qWaitForWindowActive(note(1)));
            QCOMPARE(QApplication::focusWidget()->objectName(), QString("txtNote1"));
        }
    }

    // Help and About are the windows a person opens to read: the notes never cover them, not
    // even the note that was just clicked and raised.
    void helpAndAboutAboveTheNotes()
    {
        if (!underWindowManager())
            QSKIP("the stacking of clicked windows is the window manager's");
        WorkingFolder folder;
        for (int slot = 1; slot <= 10; ++slot)
            putFile(QStringLiteral("Note%1.TXT").arg(slot), "a note\r\n");
        const std::unique_ptr<MainWindow> program = startProgram();
        for (int slot = 1; slot <= 10; ++slot)
            QTRY_VERIFY(managed(note(slot)));

        QVERIFY(clickButton(*program, "cmdHelp"));
        QTRY_VERIFY(isShown("helpViewer"));
        QWidget *help = topLevel("helpViewer");
        QTRY_VERIFY(managed(help));
        QVERIFY(clickMenuItem(*program, "mnuHalp", "mnuAbt"));
        QTRY_VERIFY(isShown("frmAbt"));
        QWidget *about = topLevel("frmAbt");
        QTRY_VERIFY(managed(about));

        auto aboveEveryNote = [](QWidget *window) {
            for (int slot = 1; slot <= 10; ++slot) {
                if (stackingIndex(window) <= stackingIndex(note(slot)))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2(aboveEveryNote(help), "a note covers Help");
        QTRY_VERIFY2(aboveEveryNote(about), "a note covers About");

        // Note 5 lies partly under About and note 10 partly under Help; each is clicked where
        // it shows, and the window manager raises it above the other notes.
        for (const auto &[slot, at] : {std::pair{5, QPoint(230, 300)}, std::pair{10, QPoint(650, 150)}}) {
            QVERIFY(clickOnScreen(at));
            QTRY_VERIFY(QTest::qWaitForWindowActive(note(slot)));
            QTRY_VERIFY2(
                [slot = slot] {
                    for (int other = 1; other <= 10; ++other) {
                        if (other != slot && stackingIndex(note(slot)) <= stackingIndex(note(other)))
                            return false;
                    }
                    return true;
                }(),
                "the clicked note was not raised above the other notes");
            QVERIFY2(aboveEveryNote(help), qPrintable(QStringLiteral("note %1 covers Help").arg(slot)));
            QVERIFY2(aboveEveryNote(about), qPrintable(QStringLiteral("note %1 covers About").arg(slot)));
        }
    }
};

QTEST_MAIN(TestWindowHints)
#include "tst_windowhints.moc"
