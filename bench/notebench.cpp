// Times the three note operations a user waits for, inside the process: Restore (reading the
// ten note files into their windows), a colour theme on all ten windows, and Save All (writing
// every shown note and closing it), for ten notes of 1 KB, 64 KB and 1 MB each.
//
//   pinlets-bench [--runs N] [--dir FOLDER] [--only KB]
//
// --only times one size alone, for a profiler to look at; it passes no judgement.
// Each figure is the median of N cycles of restore, theme, save. "call" is the operation
// alone; "+events" adds the events it leaves behind (showing, painting, deleting closed
// windows), which the user waits for as well. Runs offscreen unless a platform is chosen.

#include "colour/notecolouring.h"
#include "control/notecommands.h"
#include "notes/notefile.h"
#include "notes/noteslots.h"
#include "platform/textfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Size
{
    const char *label;
    qsizetype bytes;
};

constexpr std::array<Size, 3> sizes = {{{"1 KB", 1024}, {"64 KB", 64 * 1024}, {"1 MB", 1024 * 1024}}};

enum Operation { Restore, Theme, Keep, operationCount };
constexpr std::array<const char *, operationCount> operationNames = {"Restore", "Theme", "Save All"};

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

void writeNotes(qsizetype size)
{
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        QFile file(NoteFile::noteFileName(slot));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(noteBytes(slot, size)) < 0)
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
}

// The offscreen platform cannot raise a window and says so for every note shown; that says
// nothing about the program, and would bury the table.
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

double elapsedMs(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Timing
{
    double call = 0;
    double withEvents = 0;
};

// The resident memory of this process, in kB.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

struct SizeResult
{
    std::array<Timing, operationCount> operations;
    double residentMb = 0;
    double totalWithEvents = 0;
    double atomicWrites = 0;
    double plainWrites = 0;
};

SizeResult measure(const Size &size, int runs)
{
    writeNotes(size.bytes);
    std::array<std::vector<double>, operationCount> calls;
    std::array<std::vector<double>, operationCount> withEvents;
    std::vector<double> totals;
    std::vector<double> resident;
    bool measured = false;
    auto timeOne = [&](Operation op, auto &&run) {
        QElapsedTimer timer;
        timer.start();
        run();
        const double call = elapsedMs(timer);
        handleLeftoverEvents();
        const double all = elapsedMs(timer);
        if (measured) {
            calls[op].push_back(call);
            withEvents[op].push_back(all);
        }
        return all;
    };

    // One cycle more than measured: the first warms the caches, fonts and style.
    for (int run = 0; run <= runs; ++run) {
        measured = run > 0;
        NoteSlots notes;
        double total = 0;
        total += timeOne(Restore, [&] { notes.restoreAllSlots(); });
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            if (notes.state(slot) != SlotState::Shown)
                qFatal("note %d was not restored", slot);
        }
        if (measured)
            resident.push_back(static_cast<double>(residentKb()) / 1024);
        // Alternating themes, so every cycle really changes the colours.
        total += timeOne(Theme, [&] { NoteColouring::applyTheme(notes, run % 2 ? QStringLiteral("b") : QStringLiteral("c")); });
        total += timeOne(Keep, [&] {
            if (!NoteCommands::saveAndCloseAll(notes).isEmpty())
                qFatal("Save All failed");
        });
        if (measured)
            totals.push_back(total);
    }

    SizeResult result;
    for (int op = 0; op < operationCount; ++op)
        result.operations[op] = {median(calls[op]), median(withEvents[op])};
    result.totalWithEvents = median(totals);
    result.residentMb = median(resident);

    // How much of Save All is the safe write itself: the same ten files written through the
    // atomic save (temporary file, fsync, rename), and written plainly with no fsync.
    std::vector<double> atomic;
    std::vector<double> plain;
    std::array<QByteArray, NoteSlots::count> contents;
    for (int slot = 1; slot <= NoteSlots::count; ++slot)
        contents[slot - 1] = noteBytes(slot, size.bytes);
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            if (!TextFile::writeAtomically(NoteFile::noteFileName(slot), contents[slot - 1]))
                qFatal("atomic write failed");
        }
        atomic.push_back(elapsedMs(timer));
        timer.start();
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            QFile file(QStringLiteral("plain%1.txt").arg(slot));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents[slot - 1]) < 0)
                qFatal("plain write failed");
        }
        plain.push_back(elapsedMs(timer));
    }
    result.atomicWrites = median(atomic);
    result.plainWrites = median(plain);
    return result;
}

// How the cost grows from one size to the next, as the exponent k in cost ~ size^k: 1 is
// linear, 2 quadratic; fixed costs bring it below 1.
double growthExponent(double smallCost, double largeCost, qsizetype smallSize, qsizetype largeSize)
{
    return std::log(largeCost / smallCost) / std::log(static_cast<double>(largeSize) / static_cast<double>(smallSize));
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 9;
    QString folder = QDir::currentPath();
    int onlyKb = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option = argv[i];
        if (option == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        else if (option == "--dir")
            folder = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--only")
            onlyKb = QByteArray(argv[i + 1]).toInt();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    defaultHandler = qInstallMessageHandler(dropRaiseWarnings);

    // The note files live on the folder's own file system, so fsync costs what it costs there.
    QTemporaryDir work(folder + QStringLiteral("/pinlets-bench-XXXXXX"));
    if (!work.isValid() || !QDir::setCurrent(work.path()))
        qFatal("cannot work in %s", qPrintable(folder));
    std::printf("In-process timings, ten notes each, median of %d cycles, in %s\n", runs, qPrintable(work.path()));

    if (onlyKb > 0) {
        const SizeResult r = measure({"", qsizetype(onlyKb) * 1024}, runs);
        for (int op = 0; op < operationCount; ++op)
            std::printf("%-10s %8.2f ms call %8.2f ms +events\n", operationNames[op], r.operations[op].call,
                        r.operations[op].withEvents);
        std::printf("%-10s %26.2f ms +events\n", "Together", r.totalWithEvents);
        std::printf("%-10s %26.1f MB, ten notes open\n", "RSS", r.residentMb);
        return 0;
    }

    std::array<SizeResult, sizes.size()> results;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        results[i] = measure(sizes[i], runs);

    std::printf("\n%-10s", "ms");
    for (const Size &size : sizes)
        std::printf(" %9s call %9s +events", size.label, size.label);
    std::printf("\n");
    for (int op = 0; op < operationCount; ++op) {
        std::printf("%-10s", operationNames[op]);
        for (const SizeResult &r : results)
            std::printf(" %14.2f %17.2f", r.operations[op].call, r.operations[op].withEvents);
        std::printf("\n");
    }
    std::printf("%-10s", "Together");
    for (const SizeResult &r : results)
        std::printf(" %14s %17.2f", "", r.totalWithEvents);
    std::printf("\n%-10s", "RSS MB");
    for (const SizeResult &r : results)
        std::printf(" %14s %17.1f", "", r.residentMb);
    std::printf("   (the process, ten notes open)");
    std::printf("\n\nOf Save All, the ten writes alone:\n");
    for (std::size_t i = 0; i < sizes.size(); ++i)
        std::printf("  %-6s atomic with fsync %8.2f ms, plain without fsync %8.2f ms\n", sizes[i].label,
                    results[i].atomicWrites, results[i].plainWrites);

    std::printf("\nGrowth exponent k (cost ~ size^k; 1 = linear), with events:\n");
    double worst = 0;
    for (int op = 0; op <= operationCount; ++op) {
        auto cost = [op](const SizeResult &r) {
            return op == operationCount ? r.totalWithEvents : r.operations[op].withEvents;
        };
        const double low = growthExponent(cost(results[0]), cost(results[1]), sizes[0].bytes, sizes[1].bytes);
        const double high = growthExponent(cost(results[1]), cost(results[2]), sizes[1].bytes, sizes[2].bytes);
        std::printf("  %-9s 1 KB to 64 KB: x%7.2f (k = %.2f)   64 KB to 1 MB: x%6.2f (k = %.2f)\n",
                    op == operationCount ? "Together" : operationNames[op], cost(results[1]) / cost(results[0]),
                    low, cost(results[2]) / cost(results[1]), high);
        worst = std::max({worst, low, high});
    }

    // For the script that gathers the figures; the bench itself passes judgement on nothing.
    std::printf("\nresult total64_ms=%.2f restore64_ms=%.2f theme64_ms=%.2f keep64_ms=%.2f "
                "atomic64_ms=%.2f plain64_ms=%.2f worst_growth_k=%.2f\n",
                results[1].totalWithEvents, results[1].operations[Restore].withEvents,
                results[1].operations[Theme].withEvents, results[1].operations[Keep].withEvents,
                results[1].atomicWrites, results[1].plainWrites, worst);
    return 0;
}
