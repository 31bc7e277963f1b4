/*
 * Starts the control window over a working folder prepared by the test and checks the outcome:
 * which notes show, which leftover files go, which colour code is taken, and how the window itself
 * is laid out. Files have to be in place before the window is built, because the notes and the
 * colour code are already read when the constructor or open() returns. Tests that check notices or
 * questions go through StandInProgram, whose prompter records them; the others build a bare
 * MainWindow inside a WorkingFolder. Changes made after the start, and key presses, need the event
 * loop, so those tests wait with QTRY_COMPARE.
 */
#include "colour/colourfile.h"
#include "control/mainwindow.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/standinprogram.h"
#include "widgets/returnkeyfilter.h"
#include "widgets/twips.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestStartup final : public QObject
{
    Q_OBJECT

private slots:
    // The program's Return key, as main() sets it up.
    void initTestCase() { ReturnKeyFilter::installOnApplication(); }

    void noFilesShowsNoNote()
    {
        StandInProgram program;
        MainWindow &window = program.open();
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            // Hidden is not Closed: a hidden slot still has its window, so the next line may use
            // existingWindow() without a null check. For a closed slot it gives null, as
            // sceneNow() further down relies on.
            QCOMPARE(noteSlotsOf(window).state(slot), SlotState::Hidden);
            QCOMPARE(noteSlotsOf(window).existingWindow(slot)->backColour(), QColor(255, 255, 192));
        }
        // A null and an empty QString compare equal, so either passes as "no code".
        QCOMPARE(window.colorCode(), QString());
        QVERIFY(program.prompter.notices.isEmpty() && program.prompter.questions.isEmpty());
        QVERIFY(QDir(program.folder.path()).entryList(QDir::Files).isEmpty()); // starting writes nothing
    }

    void notesWithTextAreShown_data()
    {
        QTest::addColumn<QList<int>>("withText");
        QTest::newRow("2 and 7") << QList<int>{2, 7};
        QTest::newRow("10 alone") << QList<int>{10};
        QTest::newRow("all ten") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    }
    void notesWithTextAreShown()
    {
        QFETCH(QList<int>, withText);
        // Declared before the window, so it is destroyed after it: the window goes while its
        // folder still stands. putFile() is given bare names, which land in this folder.
        WorkingFolder folder;
        for (int slot : withText)
            putFile(QString("Note%1.TXT").arg(slot), QByteArray("note ") + QByteArray::number(slot) + "\r\n");
        // Runs for every row, after the loop. For "2 and 7" it leaves a Note1.TXT that exists but
        // holds only a line end, so slot 1 must stay hidden; for "all ten" it writes the same
        // bytes over the loop's file.
        putFile("Note1.TXT", withText.contains(1) ? "note 1\r\n" : "\r\n"); // CR LF alone is no note
        MainWindow window;
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            const bool shown = withText.contains(slot);
            QCOMPARE(noteSlotsOf(window).state(slot), shown ? SlotState::Shown : SlotState::Hidden);
            // The line end that closes the file is not part of the note: "note 2\r\n" on disk is
            // the text "note 2".
            if (shown)
                QCOMPARE(noteSlotsOf(window).text(slot), QString("note %1").arg(slot));
        }
        QVERIFY(!window.isVisible()); // the notes come before the control window
    }

    // A save cut short by a crash leaves its temporary file; the next start removes it and
    // nothing else.
    void startUpRemovesOnlyLeftovers()
    {
        StandInProgram program;
        putFile("Note1.TXT", "one\r\n");
        // The shape of a leftover: a dot, the file's name, ".pinlets-save-" and six letters or
        // digits. The large size shows that a leftover goes whatever it holds, and the next one
        // that the colour file's leftovers go too.
        putFile(".Note1.TXT.pinlets-save-AbC123", QByteArray(1024 * 1024, 'x'));
        putFile(".Note12.TXT.pinlets-save-000000", "e\r\n");
        putFile("Note1.TXT.bak", "backup\r\n");
        // Six letters at the end are not enough: without the leading dot and the "pinlets-save"
        // mark the file belongs to someone else and must stay.
        putFile("Note1.TXT.IoWoYs", "someone else's\r\n");
        MainWindow &window = program.open();
        // QDir::Hidden is needed here, since leftovers begin with a dot and would otherwise be
        // missing from the list even if they had stayed. Sorting by name is case-sensitive, which
        // puts "IoWoYs" before "bak".
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"Note1.TXT", "Note1.TXT.IoWoYs", "Note1.TXT.bak"}));
        QCOMPARE(noteSlotsOf(window).text(1), QString("one"));
        QCOMPARE(fileBytes("Note1.TXT.bak"), QByteArray("backup\r\n"));
    }

    // Start-up ends whatever stands in a note file's place, shows no note for what it cannot
    // read, and New passes over those slots.
    void startUpWithFilesThatCannotBeRead()
    {
        StandInProgram program;
        putFile("Note2.TXT", "two\r\n");
        // Opening a FIFO for reading in the ordinary blocking way waits for a writer, and none
        // ever comes here, so a careless read would hang the start.
        QCOMPARE(::mkfifo("Note3.TXT", 0644), 0);
        // The link leads to a device that never reaches an end of file, so reading until the end
        // would not return.
        QCOMPARE(::symlink("/dev/zero", "Note4.TXT"), 0);
        putFile("Note5.TXT", "big");
        // Growing the file leaves a hole, so the 17 MiB take almost no disk space. The size is
        // just over the 16 MiB that TextFile::readFile() still accepts.
        QVERIFY(QFile::resize("Note5.TXT", 17 * 1024 * 1024));
        QVERIFY(QDir().mkdir("Note6.TXT"));
        MainWindow &window = program.open();
        NoteSlots &notes = noteSlotsOf(window);
        QCOMPARE(notes.state(2), SlotState::Shown);
        for (int slot : {3, 4, 5, 6})
            QCOMPARE(notes.state(slot), SlotState::Hidden);
        window.stik();
        QCOMPARE(notes.state(1), SlotState::Shown);
        // Gives note 1 some text so that it counts as used. With an empty note still open, the
        // next stik() would bring the "unused Pinlet" notice instead of a new note, and the check
        // for no notices would fail as well.
        notes.window(1)->setText("one");
        window.stik();
        // Slots 1 and 2 are in use and 3 to 6 are blocked by what stands in their files' places,
        // so 7 is the first one free.
        QCOMPARE(notes.state(7), SlotState::Shown);
        for (int slot : {3, 4, 5, 6})
            QCOMPARE(notes.state(slot), SlotState::Hidden);
        QVERIFY(program.prompter.notices.isEmpty());
        QFileInfo big("Note5.TXT");
        // The file was too large to show, and neither the start nor the two new notes cut it short
        // or wrote over it.
        QCOMPARE(big.size(), qint64(17 * 1024 * 1024));
    }

    // Another program (a sync client) may change the note files while the program starts,
    // after the notes were read and before the folder is watched: that change is taken in
    // once the event loop runs, as any later one would be.
    void changeDuringTheStartIsTakenIn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("scene");
        // A scene has one entry for slot 2 and one for slot 5. "5 hidden: " ends in a space
        // because the text after it is empty. A shown note whose file goes becomes closed, not
        // hidden.
        QTest::newRow("a shown note's text replaced")
            << "replace 2" << QStringList{"2 shown: two, from elsewhere", "5 hidden: "};
        QTest::newRow("a note file made") << "make 5" << QStringList{"2 shown: two", "5 shown: five"};
        QTest::newRow("a shown note's file removed") << "remove 2" << QStringList{"2 closed", "5 hidden: "};
    }
    void changeDuringTheStartIsTakenIn()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, scene);
        StandInProgram program;
        putFile("Note2.TXT", "two\r\n");
        MainWindow &window = program.open();
        NoteSlots &notes = noteSlotsOf(window);
        // Proves that the old text was read before the change below. Nothing from here to the
        // change runs the event loop, so the change really falls between the reading and the first
        // events.
        QCOMPARE(notes.state(2), SlotState::Shown);
        if (change == "replace 2")
            putFile("Note2.TXT", "two, from elsewhere\r\n");
        else if (change == "make 5")
            putFile("Note5.TXT", "five\r\n");
        else
            QVERIFY(QFile::remove("Note2.TXT"));
        const auto sceneNow = [&notes] {
            QStringList now;
            for (int slot : {2, 5}) {
                const NoteWindow *note = notes.existingWindow(slot);
                // The state and the text are filled in by one call with two arguments, so a
                // percent sign and digit inside a note's text would not be taken for a place to
                // fill.
                now << (note ? QString("%1 %2: %3").arg(slot).arg(note->isVisible() ? "shown" : "hidden", note->text())
                             : QString("%1 closed").arg(slot));
            }
            return now;
        };
        // Runs the event loop between tries and calls sceneNow() afresh each time. A plain
        // QCOMPARE would see only the scene from before the change was taken in.
        QTRY_COMPARE(sceneNow(), scene);
    }

    // Only the first 1 MiB of the colour file is read, and never from anything but a file.
    void colourFileReadIsBounded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("a 40,000-letter line is read whole") << "40000" << qsizetype(40000);
        QTest::newRow("a 2 MiB line is cut at 1 MiB") << "2 MiB" << qsizetype(1024 * 1024);
        QTest::newRow("FIFO reads as no code") << "FIFO" << qsizetype(0);
        QTest::newRow("link to /dev/zero reads as no code") << "/dev/zero" << qsizetype(0);
    }
    void colourFileReadIsBounded()
    {
        QFETCH(QString, kind);
        QFETCH(qsizetype, length);
        WorkingFolder folder;
        // The second line must not appear in the result: the code is the first line alone, without
        // its line end.
        if (kind == "40000")
            putFile("Note12.TXT", QByteArray(40000, 'q') + "\r\nsecond line\r\n");
        else if (kind == "2 MiB")
            putFile("Note12.TXT", QByteArray(2 * 1024 * 1024, 'q'));
        else if (kind == "FIFO")
            QCOMPARE(::mkfifo("Note12.TXT", 0644), 0);
        else
            QCOMPARE(::symlink("/dev/zero", "Note12.TXT"), 0);
        // For the rows of length 0 this is an empty string, which also equals a null one.
        QCOMPARE(ColourFile::readColorFile(), QString(length, QLatin1Char('q')));
    }

    void colourFileColoursTheNotes()
    {
        WorkingFolder folder;
        // The blanks around the letter are dropped, so the code is "b" and not " b ".
        putFile("Note12.TXT", " b \r\n");
        MainWindow window;
        QCOMPARE(window.colorCode(), QString("b"));
        // There are no note files, so these are all hidden notes: the colour reaches them too, not
        // just the shown ones.
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            QCOMPARE(noteSlotsOf(window).existingWindow(slot)->textBackColour(), QColor(153, 255, 255));
    }

    // The rule itself: the difference of screen and window, rounded to a whole twip, halved,
    // the remainder dropped towards zero.
    void centredByTheRule_data()
    {
        QTest::addColumn<double>("screenTwips");
        QTest::addColumn<double>("outerTwips");
        QTest::addColumn<int>("position");
        // 935.4 is rounded to 935, and 935 / 2 is 467 with the remainder dropped. Rounding only
        // after the halving would turn 467.7 into 468.
        QTest::newRow("a difference of 935.4 twips gives 467") << 1935.4 << 1000.0 << 467;
        QTest::newRow("a difference of 935 twips also gives 467") << 1935.0 << 1000.0 << 467;
        // A window larger than the screen gives a negative difference. -5 / 2 drops towards zero
        // to -2, where rounding down would give -3.
        QTest::newRow("a difference of -5 twips gives -2") << 1000.0 << 1005.0 << -2;
    }
    void centredByTheRule()
    {
        QFETCH(double, screenTwips);
        QFETCH(double, outerTwips);
        QFETCH(int, position);
        QCOMPARE(Twips::centredPosition(screenTwips, outerTwips), position);
    }

    // The control window on a 1280 x 1024 screen at 96 DPI (19200 x 15360 twips), 15 twips a
    // pixel. Across: 231 pixels are 3465 twips, (19200 - 3465) / 2 = 7867 twips, pixel 524.
    // Down: the inner area's 177 pixels and the menu bar's 19 make 196 pixels, 2940 twips,
    // (15360 - 2940) / 2 = 6210 twips, pixel 414.
    void centredOnTheScreen()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (screen->geometry().size() != QSize(1280, 1024) || screen->logicalDotsPerInchX() != 96)
            QSKIP("needs the 1280 x 1024 screen at 96 DPI that the test's platform configuration gives");
        WorkingFolder folder;
        MainWindow window;
        QCOMPARE(window.frameGeometry().size(), QSize(231, 196));
        // 7867 twips are 524.47 pixels, cut to 524; 6210 twips are exactly 414.
        QCOMPARE(window.pos(), QPoint(524, 414));
        // The window is as big as its inner area plus the menu bar.
        QCOMPARE(window.centralWidget()->size(), QSize(231, 177));
        QCOMPARE(window.menuBar()->height(), 19);
    }

    void designOfTheControlWindow()
    {
        WorkingFolder folder;
        MainWindow window;
        QCOMPARE(window.objectName(), QString("frmMain"));
        QCOMPARE(window.windowTitle(), QString("Pinlets 2.0"));
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Equal limits mean that the window cannot be resized.
        QCOMPARE(window.minimumSize(), window.maximumSize());

        const QStringList tabOrder{"cmdNew", "cmdExit", "cmdSavall", "cmdDelall",
                                   "cmdRestore", "cmdHelp", "cmdPrint", "cmdColor"};
        // The focus chain holds every widget of the window, also those that take no focus, so the
        // eight buttons must follow one another with nothing in between.
        QWidget *w = window.button("cmdNew");
        for (const QString &name : tabOrder) {
            QCOMPARE(w->objectName(), name);
            w = w->nextInFocusChain();
        }
        QCOMPARE(window.button("cmdNew")->text(), QString("New Pinlet"));
        // At 15 twips a pixel this is a button of 89 x 25 pixels at (128, 24).
        QCOMPARE(window.button("cmdColor")->geometry(), Twips::toScreenRect(1920, 360, 1335, 375));
        QCOMPARE(window.button("cmdExit")->palette().color(QPalette::Button), QColor(0, 0, 255));
        QCOMPARE(window.button("cmdNew")->palette().color(QPalette::Button), QColor(0, 0, 255));
        QVERIFY(window.button("cmdSavall")->palette().color(QPalette::Button) != QColor(0, 0, 255));

        auto *code = window.findChild<QLineEdit *>("txtVc");
        // The window is not shown in this test, so isVisible() would be false for any child.
        // isHidden() is true only for one that was hidden on purpose.
        QVERIFY(code && code->isHidden());
        auto *pin = window.findChild<QLabel *>("Image1");
        QVERIFY(pin && pin->pixmap().size() == QSize(32, 32));
    }

    void menuBarItems()
    {
        WorkingFolder folder;
        MainWindow window;
        QStringList bar;
        for (QAction *action : window.menuBar()->actions())
            bar << action->text();
        QCOMPARE(bar, (QStringList{"&File", "&Print", "&Color", "&Help", "E&xit"}));
        QStringList file;
        // A separator has no text of its own, so it is written as "-" to make its place in the
        // menu count.
        for (QAction *action : window.menuAction("mnuFile")->menu()->actions())
            file << (action->isSeparator() ? "-" : action->text());
        QCOMPARE(file, (QStringList{"&New", "&Restore", "-", "&Save", "&Delete"}));
        QStringList help;
        for (QAction *action : window.menuAction("mnuHalp")->menu()->actions())
            help << (action->isSeparator() ? "-" : action->text());
        QCOMPARE(help, (QStringList{"&Contents", "-", "&About This Software"}));
    }

    void focusStartsOnNewPinlet()
    {
        WorkingFolder folder;
        MainWindow window;
        window.show();
        // QApplication::focusWidget() gives a widget only once its window is active, so the check
        // has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.button("cmdNew"));
    }

    void enterPressesTheFocusedButton()
    {
        StandInProgram program;
        MainWindow &window = program.start();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Key_Return is the main key and Key_Enter, used below, the one on the number pad. A push
        // button in a main window does not normally take either as a press; the filter from
        // initTestCase() is there for that.
        QTest::keyClick(window.button("cmdNew"), Qt::Key_Return);
        QTRY_COMPARE(noteSlotsOf(window).state(1), SlotState::Shown);
        window.button("cmdNew")->setFocus();
        QTest::keyClick(window.button("cmdNew"), Qt::Key_Enter);
        // Note 1 was opened by the first press and is still empty, so the second press brings the
        // notice. This shows that the press arrived, since no other slot is expected to open.
        QTRY_COMPARE(program.prompter.notices, QStringList{"You have an unused Pinlet already opened"});
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
