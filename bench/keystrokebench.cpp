// Times a keystroke in a note, from the key event to the end of the paint that shows it, with
// the recovery records written as the user types and without them, so that recording shows
// whether it ever holds up a key.
//
//   pinlets-keystroke-bench [--keys N] [--gap MS] [--dir FOLDER]
//
// The keys come one every GAP ms (default 40, a fast typist), so the records' timers fire
// between them as they do for a person; only the time from a key to its paint is counted.
// Runs offscreen unless a platform is chosen (bench/run.sh gives it its Xvfb display).

#include "bench/paintclock.h"
#include "control/noterecorder.h"
#include "notes/noteslots.h"
#include "notes/notetextedit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QByteArray noteBytes(qsizetype size)
{
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "remember the meeting at ten; milk, bread, tea and a caf\xe9 on the way.\r\n";
    bytes.truncate(size - 2);
    return bytes + "\r\n";
}

struct Figures
{
    double median = 0;
    double p99 = 0;
    double worst = 0;
    int records = 0;
    // What taking one record costs the window thread: the text out of the text area; the
    // encoding and the write happen on the records' own thread.
    double takeMs = 0;
};

Figures measure(qsizetype size, bool recording, int keys, int gapMs)
{
    {
        QFile file(QStringLiteral("Note1.TXT"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(noteBytes(size)) < 0)
            qFatal("cannot write the note file");
    }
    // Each run starts without records; the state folder is the bench's own (see main).
    QDir(qEnvironmentVariable("XDG_STATE_HOME")).removeRecursively();

    NoteSlots notes;
    std::unique_ptr<NoteRecorder> recorder;
    int records = 0;
    if (recording) {
        recorder = std::make_unique<NoteRecorder>(notes);
        QObject::connect(&notes, &NoteSlots::windowCreated, recorder.get(), &NoteRecorder::watch);
    }
    notes.restoreSlot(1);
    if (recorder)
        recorder->takeBases();
    NoteTextEdit *edit = notes.existingWindow(1)->textEdit();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    runEventsFor(300);

    PaintClock paint;
    edit->viewport()->installEventFilter(&paint);
    std::vector<double> times;
    QDateTime lastRecord;
    for (int key = 0; key < keys; ++key) {
        const QString letter(QChar(u'a' + key % 26));
        paint.waiting = true;
        paint.clock.start();
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + key % 26, Qt::NoModifier, letter));
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + key % 26, Qt::NoModifier, letter));
        while (paint.waiting)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        times.push_back(paint.lastMs);
        runEventsFor(gapMs);
        if (recorder && QFileInfo::exists(recorder->recordPath(1))) {
            const QDateTime modified = QFileInfo(recorder->recordPath(1)).lastModified();
            if (modified != lastRecord)
                ++records;
            lastRecord = modified;
        }
    }
    edit->viewport()->removeEventFilter(&paint);
    std::vector<double> takes;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QString text = notes.existingWindow(1)->text();
        takes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (text.isEmpty())
            qFatal("the note lost its text");
    }
    std::sort(takes.begin(), takes.end());
    if (recorder)
        recorder->waitForWrites();

    std::sort(times.begin(), times.end());
    Figures figures;
    figures.median = times[times.size() / 2];
    figures.p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    figures.worst = times.back();
    figures.records = records;
    figures.takeMs = takes[takes.size() / 2];
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    int keys = 200;
    int gapMs = 40;
    QString folder = QDir::currentPath();
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option = argv[i];
        if (option == "--keys")
            keys = std::max(10, QByteArray(argv[i + 1]).toInt());
        else if (option == "--gap")
            gapMs = std::max(0, QByteArray(argv[i + 1]).toInt());
        else if (option == "--dir")
            folder = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The records go to the folder's own file system, so their fsync costs what it costs there;
    // the user's own state folder is never touched.
    QTemporaryDir work(folder + QStringLiteral("/pinlets-keys-XXXXXX"));
    if (!work.isValid() || !QDir::setCurrent(work.path()) || !QDir().mkdir(QStringLiteral("notes"))
        || !QDir::setCurrent(QStringLiteral("notes")))
        qFatal("cannot work in %s", qPrintable(folder));
    qputenv("XDG_STATE_HOME", QFile::encodeName(work.path() + QStringLiteral("/state")));
    std::printf("Keystroke to paint in note 1, %d keys one every %d ms, on %s, in %s\n", keys, gapMs,
                qPrintable(QGuiApplication::platformName()), qPrintable(work.path()));
    std::printf("%-8s %-14s %9s %9s %9s %8s %8s\n", "note", "recording", "median ms", "p99 ms", "worst ms", "records", "take ms");
    double worstOff = 0;
    double worstOn = 0;
    for (const qsizetype size : {qsizetype(4 * 1024), qsizetype(64 * 1024), qsizetype(1024 * 1024)}) {
        for (const bool recording : {false, true}) {
            const Figures f = measure(size, recording, keys, gapMs);
            std::printf("%-8s %-14s %9.3f %9.3f %9.3f %8d %8.3f\n", size == 4 * 1024 ? "4 KB" : size == 64 * 1024 ? "64 KB" : "1 MB",
                        recording ? "on" : "off", f.median, f.p99, f.worst, f.records, f.takeMs);
            (recording ? worstOn : worstOff) = std::max(recording ? worstOn : worstOff, f.p99);
        }
    }
    // For the script that gathers the figures; the bench itself passes judgement on nothing.
    std::printf("result key_p99_off_ms=%.3f key_p99_on_ms=%.3f\n", worstOff, worstOn);
    return 0;
}
