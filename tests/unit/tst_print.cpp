/*
 * Checks how the ten notes are printed, from an untouched program start to clicks on the main
 * window's button and menu item. A PrintCommand built on a NoteSlots copies each note into a box
 * of its PrintWindow and sends one job per request, which a PageRecorder takes down in place of a
 * printer. The tests compare the boxes, the recorded page and the state of the notes afterwards. A
 * recorder has to exist before the request whose job it is to catch. The first test reads what the
 * whole process has mapped, so it has to stay ahead of those that print.
 */
#include "control/mainwindow.h"
#include "notes/noteslots.h"
#include "print/printcommand.h"
#include "print/printwindow.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/pagerecorder.h"
#include "tests/support/printedpage.h"
#include "tests/support/scriptedprompter.h"
#include "widgets/twips.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(SlotState)

namespace {
// What box 1 to 10 of a recorded job shows, its lines joined with CR LF.
QString printedBox(const PageRecorder &recorder, int job, int number)
{
    // The area is scaled by the recorder's own resolution, which puts it in the same coordinates
    // as the recorded texts. Jobs count from 0 but boxes from 1: the second job's box for note 4
    // is (recorder, 1, 4).
    const QRectF area = PrintedPage::onDevice(PrintedPage::textArea(number), recorder.dpi(), recorder.dpi());
    return linesIn(recorder.jobs.at(job).texts, area).join("\r\n");
}

// Counts every time a window named frmPrint is shown, even if it is hidden again at once.
class ShowCounter final : public QObject
{
public:
    // Filtering on the application sees the events of widgets that do not exist yet, which is
    // needed because the print window is made only during the first request.
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmPrint"))
            ++shows;
        // Returning false passes the event on; true would swallow it and change the behaviour
        // being counted.
        return false;
    }
    int shows = 0;
};

QList<QWidget *> visibleWindows()
{
    QList<QWidget *> visible;
    // Qt lists hidden top-level widgets here too, so a print window or closed note that exists
    // without being on screen has to be filtered out.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            visible << window;
    }
    return visible;
}
} // namespace

class TestPrint final : public QObject
{
    Q_OBJECT

private slots:
    // Runs first, before anything in this process has printed.
    void startingTheProgramTouchesNoPrintSystem()
    {
        WorkingFolder folder;
        ScriptedPrompter prompter;
        {
            MainWindow window;
            window.show();
            QCoreApplication::processEvents();
        }
        // Linux lists every file mapped into the process here, so a library pulled in while the
        // main window was made, shown or destroyed is found by its name.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(!mapped.contains("libcups"));
        QVERIFY(!mapped.contains("printsupport/"));
    }

    void printWindowIsMadeOnTheFirstRequest()
    {
        NoteSlots notes;
        PrintCommand printer(notes);
        QVERIFY(!printer.printWindow());
        // Made ahead of printNotes() so that the job lands here and not at a printer.
        PageRecorder recorder;
        printer.printNotes();

        PrintWindow *window = printer.printWindow();
        QVERIFY(window);
        QCOMPARE(window->objectName(), QString("frmPrint"));
        QCOMPARE(window->windowTitle(), QString("Open Pinlets"));
        QVERIFY(window->isWindow());
        // The window is maximized by state yet still has its design size below: it has not been
        // shown, so nothing has stretched it. At 15 twips to a pixel, 10530 by 7830 twips are 702
        // by 522 pixels.
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(window->size(), Twips::toScreenRect(525, 615, 10530, 7830).size());

        auto *title = window->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(title);
        QCOMPARE(title->text(), QString("Pinlets  by Kestrow Software "));
        QCOMPARE(title->geometry(), Twips::toScreenRect(3120, 0, 4695, 495));
        QVERIFY(title->alignment() & Qt::AlignHCenter);
        // QFont::family() gives the family that was asked for, so this holds even where that font
        // is not installed.
        QCOMPARE(title->font().family(), QString("Ribbon131 Bd BT"));
        QCOMPARE(title->font().pointSize(), 18);
        QCOMPARE(title->font().weight(), QFont::Normal);
        for (int number = 1; number <= 10; ++number) {
            auto *box = window->findChild<QPlainTextEdit *>(QString("Text%1").arg(number));
            QVERIFY2(box, qPrintable(QString("Text%1").arg(number)));
            const QRect twips = PrintedPage::box(number);
            QCOMPARE(box->geometry(), Twips::toScreenRect(twips.x(), twips.y(), twips.width(), twips.height()));
            QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        QCOMPARE(recorder.jobs.size(), 1);
        QCOMPARE(recorder.jobs.first().name, QString("Pinlets"));
    }

    void eachBoxStartsWithOneBlank()
    {
        PrintWindow window;
        for (int number = 1; number <= 10; ++number) {
            // One blank is the content before any request; printing a closed or empty note
            // replaces it with an empty string, as fillsEveryBoxFromItsNote checks.
            QCOMPARE(window.boxText(number), QString(" "));
            QCOMPARE(window.box(number)->toPlainText(), QString(" "));
        }
    }

    void printWindowIsNeverShown()
    {
        // Has to be in place before the first request, since a show during that request would
        // otherwise go uncounted.
        ShowCounter counter;
        NoteSlots notes;
        PrintCommand printer(notes);
        PageRecorder recorder;
        printer.printNotes();
        PrintWindow *first = printer.printWindow();
        notes.show(1);
        printer.printNotes();
        QCOMPARE(printer.printWindow(), first); // kept for the next request, not made again
        QCOMPARE(counter.shows, 0);
        QVERIFY(!first->isVisible());
        QCOMPARE(recorder.jobs.size(), 2);
    }

    // Slot 1 to 10 before the request: closed, hidden, or shown with a text ("" for closed
    // or hidden). Every box shows its note, and a closed note ends hidden.
    void fillsEveryBoxFromItsNote_data()
    {
        QTest::addColumn<QList<SlotState>>("states");
        QTest::addColumn<QStringList>("texts");
        using S = SlotState;
        const QList<SlotState> allClosed(10, S::Closed);
        QTest::newRow("all closed, as after Save All") << allClosed << QStringList(10, QString());
        QTest::newRow("mixed")
            << QList<SlotState>{S::Shown, S::Closed, S::Hidden, S::Closed, S::Shown, S::Closed, S::Shown, S::Hidden, S::Closed, S::Shown}
            << QStringList{"alpha one", "", "", "", "epsilon\r\nfive", "", "eta", "", "", "kappa ten"};
        QTest::newRow("all shown")
            << QList<SlotState>(10, S::Shown)
            << QStringList{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10"};
        // Slot 1 is on screen with no text: its box comes out empty like that of a closed note,
        // but the slot must stay shown.
        QTest::newRow("shown but emptied") << QList<SlotState>{S::Shown, S::Closed, S::Closed, S::Closed, S::Closed, S::Closed, S::Closed, S::Closed, S::Closed, S::Closed}
                                           << QStringList(10, QString());
    }
    void fillsEveryBoxFromItsNote()
    {
        QFETCH(QList<SlotState>, states);
        QFETCH(QStringList, texts);
        NoteSlots notes;
        for (int slot = 1; slot <= 10; ++slot) {
            // A closed slot is left untouched, because asking for its window here would already
            // bring the note into being.
            if (states.at(slot - 1) == SlotState::Closed)
                continue;
            // For a hidden slot this is the whole setup: the window exists and has its text, but
            // show() is not called.
            notes.window(slot)->setText(texts.at(slot - 1));
            if (states.at(slot - 1) == SlotState::Shown)
                notes.show(slot);
        }
        PrintCommand printer(notes);
        PageRecorder recorder;
        printer.printNotes();

        QCOMPARE(recorder.jobs.size(), 1);
        for (int slot = 1; slot <= 10; ++slot) {
            const QString text = texts.at(slot - 1);
            QCOMPARE(printer.printWindow()->boxText(slot), text);
            QCOMPARE(printedBox(recorder, 0, slot), text);
            const SlotState before = states.at(slot - 1);
            // The request opens closed notes without showing them, so slot 2 of the mixed row goes
            // from closed to hidden, while slot 1 stays shown and slot 3 stays hidden.
            QCOMPARE(notes.state(slot), before == SlotState::Shown ? SlotState::Shown : SlotState::Hidden);
            QCOMPARE(notes.text(slot), text);
        }
    }

    void changedNotePrintsItsNewText()
    {
        NoteSlots notes;
        notes.window(4)->setText(QStringLiteral("before"));
        notes.show(4);
        PrintCommand printer(notes);
        PageRecorder recorder;
        printer.printNotes();
        notes.window(4)->setText(QStringLiteral("after\r\nthe change"));
        // Slot 9 is first used between the two requests, so its box is empty in job 0 and filled
        // in job 1; the kept print window must be filled again each time.
        notes.window(9)->setText(QStringLiteral("new note"));
        notes.show(9);
        printer.printNotes();

        QCOMPARE(recorder.jobs.size(), 2);
        QCOMPARE(printedBox(recorder, 0, 4), QString("before"));
        QCOMPARE(printedBox(recorder, 0, 9), QString());
        QCOMPARE(printedBox(recorder, 1, 4), QString("after\r\nthe change"));
        QCOMPARE(printedBox(recorder, 1, 9), QString("new note"));
    }

    void failedPrintSaysNothingAndGoesOn()
    {
        ScriptedPrompter prompter;
        NoteSlots notes;
        notes.window(2)->setText(QStringLiteral("kept"));
        notes.show(2);
        PrintCommand printer(notes);
        PageRecorder recorder;
        // The recorder still notes down a job it reports as failed, which is why the later
        // successful one is the second, at index 1.
        recorder.succeeds = false;
        printer.printNotes();

        QVERIFY(prompter.notices.isEmpty());
        QVERIFY(prompter.questions.isEmpty());
        QCOMPARE(printer.printWindow()->boxText(2), QString("kept"));
        // The shown note is the only window on screen: the failure brought up neither the print
        // window nor any other note.
        QCOMPARE(visibleWindows(), QList<QWidget *>{notes.existingWindow(2)});

        recorder.succeeds = true;
        notes.window(2)->setText(QStringLiteral("printed later"));
        printer.printNotes();
        QCOMPARE(recorder.jobs.size(), 2);
        QCOMPARE(printedBox(recorder, 1, 2), QString("printed later"));
    }

    void printButtonAndMenuItemPrintOncePerClick()
    {
        WorkingFolder folder;
        ScriptedPrompter prompter;
        // Written before the main window is made, because note 6 gets its text from this file. The
        // line break at the end of the file adds nothing to the printed box.
        putFile("Note6.TXT", "six\r\nlines\r\n");
        MainWindow window;
        window.show();
        PageRecorder recorder;
        QTest::mouseClick(window.button("cmdPrint"), Qt::LeftButton);
        QCOMPARE(recorder.jobs.size(), 1);
        window.menuAction("mnuPrint")->trigger();
        QCOMPARE(recorder.jobs.size(), 2);
        for (int job = 0; job < 2; ++job) {
            QCOMPARE(printedBox(recorder, job, 6), QString("six\r\nlines"));
            QCOMPARE(printedBox(recorder, job, 1), QString());
        }
        QVERIFY(prompter.notices.isEmpty() && prompter.questions.isEmpty());
        QCOMPARE(noteSlotsOf(window).state(6), SlotState::Shown);
    }
};

// Supplies the QApplication that the widgets and ShowCounter need, and runs the test slots in the
// order they are declared.
QTEST_MAIN(TestPrint)
#include "tst_print.moc"
