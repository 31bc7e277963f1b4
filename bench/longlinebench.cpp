// Times what a person waits for in a note that holds one very long line (10 MB with no line
// break, words and blanks): a key typed into it until it is painted (the first key after the
// note came up, and one in the middle of the line); the File menu opened
// right after a key, until the menu's window is on the screen; and Save All clicked right
// after a key, until the program answers the next event. The same is timed for a small note
// beside it, and the menu opened with no key before it, as yardsticks.
//
//   pinlets-longline-bench --dir FOLDER [-n RUNS]
//
// Runs on the X display that DISPLAY names (bench/run.sh gives it an Xvfb display with no
// window manager), with the real control window and notes. One run more than asked comes
// first, unmeasured, to warm fonts and caches. The last line sums up, for the script that
// gathers the figures; the bench passes judgement on nothing.

#include "bench/paintclock.h"
#include "control/mainwindow.h"
#include "notes/notefile.h"
#include "notes/noteslots.h"
#include "notes/notetextedit.h"
#include "notes/notewindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype longLineBytes = 10 * 1024 * 1024;

// An event posted behind the others: when it arrives, everything before it has been handled.
class Answer final : public QObject
{
public:
    bool arrived = false;

    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        arrived = true;
        return true;
    }
};

template<typename Done>
bool runEventsUntil(Done done, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Words and blanks, no line break anywhere.
QByteArray longLine()
{
    static const QByteArray words[] = {"remember ", "the ", "meeting ", "at ", "ten; ", "milk, ",
                                       "bread, ", "tea ", "and ", "a ", "cafe ", "on ", "the ", "way. "};
    QByteArray bytes;
    bytes.reserve(longLineBytes + 16);
    for (std::size_t i = 0; bytes.size() < longLineBytes; ++i)
        bytes += words[(i * 5) % std::size(words)];
    bytes.truncate(longLineBytes);
    return bytes;
}

QByteArray smallNote()
{
    return "Milk, bread, tea.\r\nRemember the meeting at ten.\r\n";
}

void writeNote(const QByteArray &bytes)
{
    QFile file(NoteFile::noteFileName(1));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the note file");
}

bool exposed(const QWidget *widget)
{
    return widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
}

void postClick(QWidget *widget, QPoint at)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    const QPointF inWindow(widget->mapTo(widget->window(), at));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, local, inWindow, global,
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, local, inWindow, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

void postKey(QWidget *widget, int key)
{
    const QString letter(QChar(u'a' + key % 26));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + key % 26, Qt::NoModifier, letter));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + key % 26, Qt::NoModifier, letter));
}

struct Figures
{
    std::vector<double> firstKey;
    std::vector<double> key;
    std::vector<double> menu;
    std::vector<double> save;
    // From the same click until the note's file is written and its window closed: the save's
    // writes run beside the window's events.
    std::vector<double> saved;
    std::vector<double> idleMenu;
    // The text taken out of the edited text area, as Save All and the records take it: the
    // first time after an edit, and again after one more key.
    std::vector<double> take;
    std::vector<double> takeAgain;
};

double worst(const std::vector<double> &times)
{
    return times.empty() ? 0 : *std::max_element(times.cbegin(), times.cend());
}

double median(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Note 1 on the screen as Restore leaves it, with the keyboard.
NoteTextEdit *noteOnScreen(MainWindow &window)
{
    auto *notes = window.findChild<NoteSlots *>();
    if (notes->state(1) != SlotState::Shown)
        window.appear();
    NoteWindow *note = notes->existingWindow(1);
    if (!note || !runEventsUntil([note] { return exposed(note); }))
        qFatal("note 1 did not come on the screen");
    note->activateWindow();
    NoteTextEdit *edit = note->textEdit();
    edit->setFocus();
    runEventsFor(200);
    return edit;
}

// Posts a key and runs the events until the text area has painted it; the time that took.
double keyToPaint(NoteTextEdit *edit, int keyNumber)
{
    PaintClock paint;
    edit->viewport()->installEventFilter(&paint);
    paint.waiting = true;
    paint.clock.start();
    postKey(edit, keyNumber);
    if (!runEventsUntil([&paint] { return !paint.waiting; }))
        qFatal("the key was never painted");
    edit->viewport()->removeEventFilter(&paint);
    return paint.lastMs;
}

// One run: a key to its paint, a key then the File menu, and a key then Save All.
void run(MainWindow &window, int keyNumber, Figures &figures)
{
    QMenuBar *bar = window.menuBar();
    auto *file = window.findChild<QMenu *>(QStringLiteral("mnuFile"));
    const QPoint fileTitle = bar->actionGeometry(file->menuAction()).center();
    NoteTextEdit *edit = noteOnScreen(window);
    // The first key, at the start, also brings in whatever of the text is still to go in.
    figures.firstKey.push_back(keyToPaint(edit, keyNumber));
    runEventsFor(100);
    QTextCursor middle = edit->textCursor();
    middle.setPosition(edit->document()->characterCount() / 2);
    edit->setTextCursor(middle);
    runEventsFor(100);
    figures.key.push_back(keyToPaint(edit, keyNumber));
    auto timeTaking = [edit](std::vector<double> &times) {
        QElapsedTimer taking;
        taking.start();
        const QString text = edit->text();
        times.push_back(msSince(taking));
        if (text.isEmpty())
            qFatal("the note lost its text");
    };
    timeTaking(figures.take);
    keyToPaint(edit, keyNumber);
    timeTaking(figures.takeAgain);
    runEventsFor(100);

    auto openMenu = [&](bool keyFirst) {
        QElapsedTimer clock;
        clock.start();
        if (keyFirst)
            postKey(edit, keyNumber + 1);
        postClick(bar, fileTitle);
        if (!runEventsUntil([file] { return exposed(file); }))
            qFatal("the File menu never came on the screen");
        const double ms = msSince(clock);
        file->hide();
        runEventsUntil([file] { return !file->isVisible(); });
        runEventsFor(100);
        return ms;
    };
    figures.idleMenu.push_back(openMenu(false));
    figures.menu.push_back(openMenu(true));
    // The menu bar let go of the keyboard; the note takes it back, as a click on it would.
    edit->window()->activateWindow();
    edit->setFocus();
    runEventsFor(100);

    Answer answer;
    QPushButton *saveAll = window.button("cmdSavall");
    QElapsedTimer clock;
    clock.start();
    postKey(edit, keyNumber + 2);
    postClick(saveAll, saveAll->rect().center());
    answer.post();
    if (!runEventsUntil([&answer] { return answer.arrived; }))
        qFatal("Save All never answered");
    figures.save.push_back(msSince(clock));
    NoteSlots *notes = window.findChild<NoteSlots *>();
    if (!runEventsUntil([notes] { return notes->state(1) != SlotState::Shown; }))
        qFatal("Save All left note 1 open");
    figures.saved.push_back(msSince(clock));
    runEventsFor(100);
}

Figures measure(MainWindow &window, const QByteArray &note, int runs)
{
    writeNote(note);
    Figures figures;
    Figures warm;
    run(window, 0, warm);
    for (int i = 1; i <= runs; ++i)
        run(window, 3 * i, figures);
    // Every key typed went into the file with Save All.
    QFile saved(NoteFile::noteFileName(1));
    if (!saved.open(QIODevice::ReadOnly) || saved.size() < note.size() + 5 * (runs + 1))
        qFatal("the typed keys are not all in the note's file");
    return figures;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-18s first key %7.1f / %7.1f   key %6.1f / %6.1f   menu after a key %6.1f / %6.1f"
                "   Save All after a key %7.1f / %7.1f   saved and closed %7.1f / %7.1f   menu alone %6.1f / %6.1f   text taken %6.1f / %6.1f"
                "   again after a key %6.1f / %6.1f\n",
                what, median(f.firstKey), worst(f.firstKey), median(f.key), worst(f.key), median(f.menu),
                worst(f.menu), median(f.save), worst(f.save), median(f.saved), worst(f.saved), median(f.idleMenu), worst(f.idleMenu), median(f.take),
                worst(f.take), median(f.takeAgain), worst(f.takeAgain));
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 5;
    QString folder = QDir::currentPath();
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option = argv[i];
        if (option == "-n")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        else if (option == "--dir")
            folder = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The notes folder and the program's own state live in the bench's folder; the user's
    // own are never touched.
    QTemporaryDir work(folder + QStringLiteral("/pinlets-longline-XXXXXX"));
    if (!work.isValid() || !QDir::setCurrent(work.path()) || !QDir().mkdir(QStringLiteral("notes"))
        || !QDir::setCurrent(QStringLiteral("notes")))
        qFatal("cannot work in %s", qPrintable(folder));
    qputenv("XDG_STATE_HOME", QFile::encodeName(work.path() + QStringLiteral("/state")));
    const QString runtime = work.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    QApplication app(argc, argv);

    // The control window restores the notes as the program's start does.
    MainWindow window;
    window.show();
    if (!runEventsUntil([&window] { return exposed(&window); }))
        qFatal("the control window did not come on the screen");

    std::printf("Note 1: the first key at its start, then the rest in the middle of its text; %d runs on %s, "
                "in %s; ms, median / worst\n",
                runs,
                qPrintable(QGuiApplication::platformName()), qPrintable(work.path()));
    const Figures small = measure(window, smallNote(), runs);
    print("small note", small);
    const Figures big = measure(window, longLine(), runs);
    print("10 MB single line", big);
    std::printf("result key_ms=%.1f menu_ms=%.1f save_ms=%.1f saved_ms=%.1f idle_menu_ms=%.1f first_key_ms=%.1f small_key_ms=%.1f "
                "small_menu_ms=%.1f small_save_ms=%.1f\n",
                worst(big.key), worst(big.menu), worst(big.save), worst(big.saved), worst(big.idleMenu), worst(big.firstKey),
                worst(small.key), worst(small.menu), worst(small.save));
    return 0;
}
