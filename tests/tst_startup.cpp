/*
 * Builds the control window on prepared folders and checks what it holds from the start, namely
 * which notes are shown, the note colour, the window's position, its buttons, menus and focus, and
 * then how a button takes Return. The window reads note and colour files from the current
 * directory while it is constructed, so the WorkingFolder and its files come first. A
 * ScriptedPrompter collects notices and questions in the tests that look at them. initTestCase
 * installs the Return key filter once for the whole application, before the first test, and
 * enterPressesTheFocusedButton depends on it.
 */
#include "control/mainwindow.h"
#include "notes/notewindowdesign.h"
#include "platform/returnkeyfilter.h"
#include "platform/twips.h"
#include "support/notefiles.h"
#include "support/scriptedprompter.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

class TestStartup final : public QObject
{
    Q_OBJECT

private slots:
    // The program's Return key, as main() sets it up.
    void initTestCase() { ReturnKeyFilter::installOnApplication(); }

    void noFilesShowsNoNote()
    {
        WorkingFolder folder;
        ScriptedPrompter prompter;
        MainWindow window;
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            QCOMPARE(window.noteSlots().state(slot), SlotState::Hidden);
            // Hidden notes already have a window, in the pad colour, so existingWindow() can be
            // used for a slot that shows nothing.
            QCOMPARE(window.noteSlots().existingWindow(slot)->backColour(), NoteDesign::padColour);
        }
        QCOMPARE(window.colorCode(), QString());
        QVERIFY(prompter.notices.isEmpty() && prompter.questions.isEmpty());
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty()); // starting writes nothing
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
        WorkingFolder folder;
        for (int slot : withText)
            putFile(QString("Note%1.TXT").arg(slot), QByteArray("note ") + QByteArray::number(slot) + "\r\n");
        // Overwrites what the loop may have put into slot 1: the same text when 1 is listed,
        // otherwise a blank line that must not make the note appear.
        putFile("Note1.TXT", withText.contains(1) ? "note 1\r\n" : "\r\n"); // CR LF alone is no note
        MainWindow window;
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            const bool shown = withText.contains(slot);
            QCOMPARE(window.noteSlots().state(slot), shown ? SlotState::Shown : SlotState::Hidden);
            if (shown)
                QCOMPARE(window.noteSlots().text(slot), QString("note %1").arg(slot));
        }
        QVERIFY(!window.isVisible()); // the notes come before the control window
    }

    void colourFileColoursTheNotes()
    {
        WorkingFolder folder;
        putFile("Note12.TXT", " b \r\n");
        MainWindow window;
        // The spaces and the line end around the code are dropped, and the colour reaches all ten
        // notes although none has a file.
        QCOMPARE(window.colorCode(), QString("b"));
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            QCOMPARE(window.noteSlots().existingWindow(slot)->textBackColour(), QColor(153, 255, 255));
    }

    void centredByTheRule()
    {
        WorkingFolder folder;
        MainWindow window;
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpi = Twips::screenDpiX();
        const QSize outer = window.frameGeometry().size();
        // The expected place is worked out in twips and only then turned into pixels, since the
        // centring rule rounds in twips. At 96 DPI a screen 1280 pixels wide is 19200 twips; with
        // a window of 3600 twips the left edge is at 7800 twips, or pixel 520.
        const int left = Twips::centredPosition(Twips::fromPixels(screen->geometry().width(), dpi),
                                                Twips::fromPixels(outer.width(), dpi));
        const int top = Twips::centredPosition(Twips::fromPixels(screen->geometry().height(), Twips::screenDpiY()),
                                               Twips::fromPixels(outer.height(), Twips::screenDpiY()));
        QCOMPARE(window.pos(), QPoint(Twips::toPixels(left, dpi), Twips::toPixels(top, Twips::screenDpiY())));
        // The window is as big as its inner area plus the menu bar.
        QCOMPARE(window.centralWidget()->size(), Twips::toScreenRect(0, 0, 3465, 2655).size());
        QCOMPARE(outer.height(), window.centralWidget()->height() + window.menuBar()->sizeHint().height());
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
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(window.minimumSize(), window.maximumSize());

        const QStringList tabOrder{"cmdNew", "cmdExit", "cmdSavall", "cmdDelall",
                                   "cmdRestore", "cmdHelp", "cmdPrint", "cmdColor"};
        // Walks the focus chain from the first button. The eight must follow one another directly;
        // a widget between them would fail the name comparison.
        QWidget *w = window.button("cmdNew");
        for (const QString &name : tabOrder) {
            QCOMPARE(w->objectName(), name);
            w = w->nextInFocusChain();
        }
        QCOMPARE(window.button("cmdNew")->text(), QString("New Pinlet"));
        QCOMPARE(window.button("cmdColor")->geometry(), Twips::toScreenRect(1920, 360, 1335, 375));
        QCOMPARE(window.button("cmdExit")->palette().color(QPalette::Button), QColor(0, 0, 255));
        QCOMPARE(window.button("cmdNew")->palette().color(QPalette::Button), QColor(0, 0, 255));
        QVERIFY(window.button("cmdSavall")->palette().color(QPalette::Button) != QColor(0, 0, 255));

        auto *code = window.findChild<QLineEdit *>("txtVc");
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
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        // The ampersands are part of the text and mark the shortcut letters.
        QCOMPARE(bar, (QStringList{"&File", "&Print", "&Color", "&Help", "E&xit"}));
        QStringList file;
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
        // The focus widget is settled only once the window is active, so the test waits for that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.button("cmdNew"));
    }

    void enterPressesTheFocusedButton()
    {
        WorkingFolder folder;
        ScriptedPrompter prompter;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Key_Return is the main key and Key_Enter the keypad's; both have to press the button.
        QTest::keyClick(window.button("cmdNew"), Qt::Key_Return);
        QTRY_COMPARE(window.noteSlots().state(1), SlotState::Shown);
        // Opening the first note can take the focus away, so the button gets it back. Note 1 is
        // still empty, and pressing again therefore brings the notice.
        window.button("cmdNew")->setFocus();
        QTest::keyClick(window.button("cmdNew"), Qt::Key_Enter);
        QTRY_COMPARE(prompter.notices, QStringList{"You have an unused Pinlet already opened"});
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
