// Follows the memory of a long session: N rounds of Save All and Restore of ten notes, each
// round shown and painted as the user sees it, and the resident memory (VmRSS) before the first
// round and after the last. Memory that grows with the rounds is memory the program never
// gives back; the figure should stay within 2 MB of the start however many rounds there are.
//
//   pinlets-memory-bench [--cycles N] [--theme CODE] [--dir FOLDER]
//
// The default is 1,000 rounds with no theme (the colours a first start has). With a theme
// code ("a" to "e") each Restore colours the notes by it, as Restore does when the chooser has
// one selected. Three unmeasured rounds come first, so that fonts, the style and the heap are
// warm. Runs offscreen unless a platform is chosen (bench/run.sh gives it its Xvfb display).

#include "colour/notecolouring.h"
#include "control/notecommands.h"
#include "notes/notefile.h"
#include "notes/noteslots.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>

namespace {

// The resident memory of this process, in kilobytes.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QByteArray noteBytes(int slot)
{
    QByteArray bytes;
    const QByteArray line = "Note " + QByteArray::number(slot)
                            + ": remember the meeting at ten; milk, bread, tea and a caf\xe9 on the way.\r\n";
    while (bytes.size() < 4096)
        bytes += line;
    bytes.truncate(4094);
    return bytes + "\r\n";
}

// The offscreen platform cannot raise a window and says so for every note shown; that says
// nothing about the program, and would bury the figures.
QtMessageHandler defaultHandler = nullptr;
void dropRaiseWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("This plugin does not support raise()"))
        return;
    defaultHandler(type, context, message);
}

bool allShown(const NoteSlots &notes)
{
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        if (notes.state(slot) != SlotState::Shown)
            return false;
    }
    return true;
}

// Runs the events until every note's window is on the screen and painted, or two seconds pass.
bool showAndPaint(NoteSlots &notes)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bool exposed = true;
        for (int slot = 1; slot <= NoteSlots::count && exposed; ++slot) {
            const QWindow *native = notes.existingWindow(slot)->windowHandle();
            exposed = native && native->isExposed();
        }
        if (exposed) {
            QCoreApplication::processEvents();
            return true;
        }
        if (timer.elapsed() > 2000)
            return false;
    }
}

void handleLeftoverEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One round: Restore (and the theme, if there is one), shown and painted, then Save All.
bool round(const QString &theme)
{
    NoteSlots notes;
    notes.restoreAllSlots();
    NoteColouring::applyTheme(notes, theme);
    if (!allShown(notes) || !showAndPaint(notes))
        return false;
    const bool saved = notes.saveAndCloseAll().isEmpty();
    handleLeftoverEvents();
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    int cycles = 1000;
    QString theme;
    QString folder = QDir::currentPath();
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option = argv[i];
        if (option == "--cycles")
            cycles = std::max(1, QByteArray(argv[i + 1]).toInt());
        else if (option == "--theme")
            theme = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--dir")
            folder = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    defaultHandler = qInstallMessageHandler(dropRaiseWarnings);

    QTemporaryDir work(folder + QStringLiteral("/pinlets-memory-XXXXXX"));
    if (!work.isValid() || !QDir::setCurrent(work.path()))
        qFatal("cannot work in %s", qPrintable(folder));
    qputenv("XDG_STATE_HOME", QFile::encodeName(work.path() + QStringLiteral("/state")));
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        QFile file(NoteFile::noteFileName(slot));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(noteBytes(slot)) < 0)
            qFatal("cannot write the note files");
    }

    for (int warm = 0; warm < 3; ++warm) {
        if (!round(theme))
            qFatal("the ten notes did not come back and go");
    }
    const qint64 startKb = residentKb();
    QElapsedTimer timer;
    timer.start();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (!round(theme))
            qFatal("round %d: the ten notes did not come back and go", cycle);
    }
    const qint64 endKb = residentKb();

    std::printf("Save All + Restore of ten 4 KB notes%s, %d rounds on %s, %.1f ms a round\n",
                theme.isEmpty() ? "" : qPrintable(QStringLiteral(", theme \"%1\"").arg(theme)), cycles,
                qPrintable(QGuiApplication::platformName()), double(timer.elapsed()) / cycles);
    std::printf("  resident memory before %.1f MB, after %.1f MB: %+.2f MB (%+.2f KB a round)\n",
                double(startKb) / 1024, double(endKb) / 1024, double(endKb - startKb) / 1024,
                double(endKb - startKb) / cycles);
    const bool withinBudget = endKb - startKb <= 2 * 1024;
    std::printf("  budget: within 2 MB of the start: %s\n", withinBudget ? "met" : "missed");
    // For the script that gathers the figures.
    std::printf("result cycles=%d rss_start_kb=%lld rss_end_kb=%lld growth_kb=%lld\n", cycles,
                static_cast<long long>(startKb), static_cast<long long>(endKb),
                static_cast<long long>(endKb - startKb));
    return 0;
}
