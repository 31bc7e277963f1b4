// Times the three note operations a user waits for, inside the process: Restore (reading the
// ten note files into their windows), a colour theme on all ten windows, and Save All (writing
// every shown note and closing it), for ten notes of 1 KB, 64 KB and 1 MB each; then the ten
// writes of Save All alone, atomic and plain, and the memory the process holds with ten notes.
//
//   pinlets-bench [QtTest options] [function[:size[:row]]...]     e.g. "theme:64 KB:call"
//
// The note files live in a folder made inside the working folder, so fsync costs what it
// costs on that folder's disk. Rows named "call" time the operation alone; "+events" adds the
// events it leaves behind (showing, painting, deleting closed windows), which the user waits
// for as well. Restore and Save All need the state the one before them leaves, so each is
// timed once per call of its function; -median N calls it N times. Runs offscreen unless a
// platform is chosen.

#include "colour/notecolouring.h"
#include "control/notecommands.h"
#include "io/textfile.h"
#include "notes/notefile.h"
#include "notes/noteslots.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Prose in lines of about 60 characters with CR LF breaks, a few accented letters among them,
// and the file's closing CR LF: what a long note looks like on disk.
QByteArray noteBytes(int slot, qsizetype size)
{
    static const QByteArray words[] = {"note ", "caf\xe9 ", "remember ", "the ", "meeting ", "at ",
                                       "ten ", "na\xefve ", "list: ", "milk, ", "bread, ", "tea. "};
    QByteArray bytes = "Note " + QByteArray::number(slot) + "\r\n";
    qsizetype lineLength = 0;
    for (std::size_t i = 0; bytes.size() < size - 4; ++i) {
        const QByteArray &word = words[(i * 7 + slot) % std::size(words)];
        bytes += word;
        lineLength += word.size();
        if (lineLength > 60) {
            bytes += "\r\n";
            lineLength = 0;
        }
    }
    bytes.truncate(size - 3);
    bytes += "x\r\n";
    return bytes;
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

void handleLeftoverEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The events a Save All in the background leaves until its notes are saved and closed: its
// end comes as an event once the files are written.
void handleEventsUntilSaved(const NoteSlots &notes)
{
    while (notes.isSaving())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    handleLeftoverEvents();
}

// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

bool allShown(const NoteSlots &notes)
{
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        if (notes.state(slot) != SlotState::Shown)
            return false;
    }
    return true;
}

// Every function runs for each note size, from the global table; Restore, the theme and Save
// All have two rows within each: the operation alone ("call") and with its events.
void addEventRows()
{
    QTest::addColumn<bool>("withEvents");
    QTest::newRow("call") << false;
    QTest::newRow("+events") << true;
}

// Times a block that can run only once on the state before it, to the nanosecond: a
// QBENCHMARK_ONCE block is timed in whole milliseconds, too coarse for ten 1 KB notes.
// -median N still calls the function N times and reports the median.
template<typename Block>
void timeOnce(Block &&block)
{
    QElapsedTimer timer;
    timer.start();
    block();
    QTest::setBenchmarkResult(qreal(timer.nsecsElapsed()), QTest::WalltimeNanoseconds);
}

} // namespace

class NoteBench final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();

    // First, before larger notes elsewhere have grown the heap that the process keeps.
    void residentMemory();
    void restore_data() { addEventRows(); }
    void restore();
    void theme_data() { addEventRows(); }
    void theme();
    void saveAll_data() { addEventRows(); }
    void saveAll();
    void together();
    void writes_data();
    void writes();

private:
    bool useNotesOf(int bytes);
    QString nextTheme() { return (m_themeFlip = !m_themeFlip) ? QStringLiteral("b") : QStringLiteral("c"); }

    std::unique_ptr<QTemporaryDir> m_work;
    int m_bytes = 0;
    // The notes a theme is applied to, kept open from one call to the next of the same size:
    // QBENCHMARK calls its function again until the time is long enough to measure.
    std::unique_ptr<NoteSlots> m_themed;
    int m_themedBytes = 0;
    bool m_themeFlip = false;
};

void NoteBench::initTestCase_data()
{
    QTest::addColumn<int>("bytes");
    QTest::newRow("1 KB") << 1024;
    QTest::newRow("64 KB") << 64 * 1024;
    QTest::newRow("1 MB") << 1024 * 1024;
}

void NoteBench::initTestCase()
{
    defaultHandler = qInstallMessageHandler(dropRaiseWarnings);
    m_work = std::make_unique<QTemporaryDir>(QDir::currentPath() + QStringLiteral("/pinlets-bench-XXXXXX"));
    QVERIFY(m_work->isValid());
    QVERIFY(QDir::setCurrent(m_work->path()));
    qInfo("the note files are in %s", qPrintable(m_work->path()));
}

void NoteBench::init()
{
    if (m_themed && QByteArray(QTest::currentTestFunction()) != "theme") {
        QVERIFY(m_themed->saveAndCloseAll().isEmpty());
        m_themed.reset();
        handleLeftoverEvents();
    }
}

// Writes the ten note files when the size changes, then goes through one unmeasured cycle of
// restore, theme and save, which warms the caches, fonts and style for that size. False if a
// file could not be written or the notes did not come back.
bool NoteBench::useNotesOf(int bytes)
{
    if (bytes == m_bytes)
        return true;
    m_bytes = 0;
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        QFile file(NoteFile::noteFileName(slot));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(noteBytes(slot, bytes)) < 0)
            return false;
    }
    NoteSlots notes;
    notes.restoreAllSlots();
    handleLeftoverEvents();
    const bool restored = allShown(notes);
    NoteColouring::applyTheme(notes, nextTheme());
    const bool saved = notes.saveAndCloseAll().isEmpty();
    handleLeftoverEvents();
    if (!restored || !saved)
        return false;
    m_bytes = bytes;
    return true;
}

void NoteBench::restore()
{
    QFETCH_GLOBAL(int, bytes);
    QFETCH(bool, withEvents);
    QVERIFY(useNotesOf(bytes));
    NoteSlots notes;
    timeOnce([&] {
        notes.restoreAllSlots();
        if (withEvents)
            handleLeftoverEvents();
    });
    handleLeftoverEvents();
    QVERIFY(allShown(notes));
    QVERIFY(notes.saveAndCloseAll().isEmpty());
    handleLeftoverEvents();
}

void NoteBench::theme()
{
    QFETCH_GLOBAL(int, bytes);
    QFETCH(bool, withEvents);
    if (!m_themed || m_themedBytes != bytes) {
        if (m_themed)
            QVERIFY(m_themed->saveAndCloseAll().isEmpty());
        m_themed.reset();
        QVERIFY(useNotesOf(bytes));
        m_themed = std::make_unique<NoteSlots>();
        m_themed->restoreAllSlots();
        m_themedBytes = bytes;
    }
    NoteSlots &notes = *m_themed;
    handleLeftoverEvents();
    QVERIFY(allShown(notes));
    // Each pass alternates the theme, so every pass really changes the colours.
    QBENCHMARK {
        NoteColouring::applyTheme(notes, nextTheme());
        if (withEvents)
            handleLeftoverEvents();
    }
    handleLeftoverEvents();
}

// Save All as the program's command runs it: the files written on threads of their own while
// the window thread goes back to its events, the notes closing once written. Without the
// events it is what the window thread waits; with them, until the notes are saved and closed.
void NoteBench::saveAll()
{
    QFETCH_GLOBAL(int, bytes);
    QFETCH(bool, withEvents);
    QVERIFY(useNotesOf(bytes));
    NoteSlots notes;
    notes.restoreAllSlots();
    NoteColouring::applyTheme(notes, nextTheme());
    handleLeftoverEvents();
    QVERIFY(allShown(notes));
    std::optional<QList<NoteSlots::Unsaved>> unsaved;
    connect(&notes, &NoteSlots::savedAndClosed, this, [&unsaved](const QList<NoteSlots::Unsaved> &left) { unsaved = left; });
    timeOnce([&] {
        notes.saveAndCloseAllInBackground();
        if (withEvents)
            handleEventsUntilSaved(notes);
    });
    handleEventsUntilSaved(notes);
    QVERIFY(unsaved && unsaved->isEmpty());
}

// Restore, a theme and Save All one after the other, each with its events: what a user waits
// for in all.
void NoteBench::together()
{
    QFETCH_GLOBAL(int, bytes);
    QVERIFY(useNotesOf(bytes));
    NoteSlots notes;
    const QString code = nextTheme();
    bool restored = false;
    std::optional<QList<NoteSlots::Unsaved>> unsaved;
    connect(&notes, &NoteSlots::savedAndClosed, this, [&unsaved](const QList<NoteSlots::Unsaved> &left) { unsaved = left; });
    timeOnce([&] {
        notes.restoreAllSlots();
        handleLeftoverEvents();
        restored = allShown(notes);
        NoteColouring::applyTheme(notes, code);
        handleLeftoverEvents();
        notes.saveAndCloseAllInBackground();
        handleEventsUntilSaved(notes);
    });
    QVERIFY(restored);
    QVERIFY(unsaved && unsaved->isEmpty());
}

// The ten files of Save All written through the atomic save (temporary file, fsync, rename),
// each on a thread of its own as Save All writes them: how much of Save All is the safe write
// itself; and the same bytes written plainly, without fsync, the floor of the atomic save.
void NoteBench::writes_data()
{
    QTest::addColumn<bool>("atomic");
    QTest::newRow("atomic") << true;
    QTest::newRow("plain") << false;
}

void NoteBench::writes()
{
    QFETCH_GLOBAL(int, bytes);
    QFETCH(bool, atomic);
    QVERIFY(useNotesOf(bytes));
    std::array<QByteArray, NoteSlots::count> contents;
    for (int slot = 1; slot <= NoteSlots::count; ++slot)
        contents[slot - 1] = noteBytes(slot, bytes);
    const auto writePlainly = [](const QString &name, const QByteArray &bytes) {
        QFile file(name);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) >= 0;
    };
    std::array<bool, NoteSlots::count> written{};
    QBENCHMARK {
        std::vector<std::thread> writers;
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            writers.emplace_back([&, slot] {
                const QByteArray &content = contents[slot - 1];
                written[slot - 1] = atomic ? bool(TextFile::writeAtomically(NoteFile::noteFileName(slot), content))
                                           : writePlainly(QStringLiteral("plain%1.txt").arg(slot), content);
            });
        }
        for (std::thread &writer : writers)
            writer.join();
    }
    QVERIFY(std::all_of(written.cbegin(), written.cend(), [](bool w) { return w; }));
}

// What the whole process holds with the ten notes restored and open.
void NoteBench::residentMemory()
{
    QFETCH_GLOBAL(int, bytes);
    QVERIFY(useNotesOf(bytes));
    NoteSlots notes;
    notes.restoreAllSlots();
    handleLeftoverEvents();
    QVERIFY(allShown(notes));
    const qint64 resident = residentBytes();
    QVERIFY(resident > 0);
    QTest::setBenchmarkResult(qreal(resident), QTest::BytesAllocated);
    QVERIFY(notes.saveAndCloseAll().isEmpty());
    handleLeftoverEvents();
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NoteBench bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "notebench.moc"
