// Print hands its page to a thread of its own: the window thread never waits for the printer,
// and each page shows the notes as they were at its Print, however late it is drawn.
#include "notes/noteslots.h"
#include "notes/notetextedit.h"
#include "notes/notewindow.h"
#include "print/printcommand.h"
#include "tests/support/pagerecorder.h"
#include "tests/support/printedpage.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTest>
#include <QThread>

namespace {

// A printer that keeps every page waiting until the test lets it go, as a print system that
// does not answer would; it gives up waiting after ten seconds so a fault cannot hang the run.
class HeldPrinter final : public StandInServices
{
public:
    ~HeldPrinter() override { m_gate.release(100); }

    bool printPage(const QString &, const PagePrinter::PaintPage &paint) override
    {
        const bool windowThread = QThread::currentThread() == qApp->thread();
        m_started.release();
        m_gate.tryAcquire(1, 10000);
        RecordingPaintDevice device(300, 300);
        QPainter painter(&device);
        paint(painter, 300, 300);
        painter.end();
        QMutexLocker lock(&m_mutex);
        m_pages << device.texts;
        m_onWindowThread = m_onWindowThread || windowThread;
        return true;
    }
    bool printsOnPrintThread() const override { return true; }

    void letOneGo() { m_gate.release(); }
    bool waitForStart() { return m_started.tryAcquire(1, 10000); }
    qsizetype pagesDone()
    {
        QMutexLocker lock(&m_mutex);
        return m_pages.size();
    }
    QString box(int page, int number)
    {
        QMutexLocker lock(&m_mutex);
        const QRectF area = PrintedPage::onDevice(PrintedPage::textArea(number), 300, 300);
        return linesIn(m_pages.at(page), area).join("\r\n");
    }
    bool printedOnWindowThread()
    {
        QMutexLocker lock(&m_mutex);
        return m_onWindowThread;
    }

private:
    QSemaphore m_gate;
    QSemaphore m_started;
    QMutex m_mutex;
    QList<QList<RecordingPaintDevice::Text>> m_pages;
    bool m_onWindowThread = false;
};

} // namespace

class TestPrintThread final : public QObject
{
    Q_OBJECT

private slots:
    void printReturnsWhileThePrinterWaits()
    {
        NoteSlots notes;
        notes.window(2)->setText(QStringLiteral("first text"));
        notes.show(2);
        PrintCommand printer(notes);
        HeldPrinter held;

        printer.printNotes();
        QVERIFY(held.waitForStart());
        QCOMPARE(held.pagesDone(), 0);
        // The windows go on while the page waits: typing changes the note.
        QTest::keyClick(notes.window(2)->textEdit(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(notes.window(2)->textEdit(), " edited");
        QCOMPARE(notes.text(2), QString("first text edited"));
        held.letOneGo();
        QTRY_COMPARE(held.pagesDone(), 1);
        QVERIFY(!held.printedOnWindowThread());
        QCOMPARE(held.box(0, 2), QString("first text"));
    }

    // Two Prints while the printer hangs: two pages, in order, each with the notes of its
    // moment, although both are drawn only after the last change.
    void eachPageHasTheNotesOfItsPrint()
    {
        NoteSlots notes;
        notes.window(1)->setText(QStringLiteral("one before"));
        notes.show(1);
        PrintCommand printer(notes);
        HeldPrinter held;

        printer.printNotes();
        notes.window(1)->setText(QStringLiteral("one after"));
        notes.window(10)->setText(QStringLiteral("ten new"));
        notes.show(10);
        printer.printNotes();
        notes.window(1)->setText(QStringLiteral("changed once more"));
        QCOMPARE(held.pagesDone(), 0);

        held.letOneGo();
        held.letOneGo();
        QTRY_COMPARE(held.pagesDone(), 2);
        QCOMPARE(held.box(0, 1), QString("one before"));
        QCOMPARE(held.box(0, 10), QString());
        QCOMPARE(held.box(1, 1), QString("one after"));
        QCOMPARE(held.box(1, 10), QString("ten new"));
        // The print window itself holds the texts of the last Print.
        QCOMPARE(printer.printWindow()->boxText(1), QString("one after"));
    }
};

QTEST_MAIN(TestPrintThread)
#include "tst_printthread.moc"
