/*
 * Checks the tray-icon control by itself and together with the control window. Tests of the
 * control alone give it a plain QWidget as owner, then read the icon it picks or the hide and
 * restore signals it raises. Tests of the whole program open a control window on prepared note
 * files through StandInProgram, act on the tray and look at the window, the questions asked and
 * the count of program ends. Several of them take noteScene() before the action and compare it
 * afterwards, so a note that moved, closed or changed its text shows up as a difference.
 */
#include "control/mainwindow.h"
#include "desktop/imagelist.h"
#include "desktop/trayicon.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/standinprogram.h"
#include "widgets/pictures.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Compared whole with the question the program asked, so spacing and quotes must match to the
// letter.
const QString restoreQuestion = QStringLiteral(
    "Do you want to restore the Pinlets window ? ( Note-Selecting 'No' will close the program.)");

// What a person sees of the notes: which are on the screen, where, and what they say.
QStringList noteScene(NoteSlots &notes)
{
    QStringList scene;
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        const NoteWindow *note = notes.existingWindow(slot);
        // A slot without a window still gets its line, so the list keeps one entry a slot and a
        // closed note cannot shift the others.
        if (!note) {
            scene << QStringLiteral("%1 closed").arg(slot);
            continue;
        }
        const QRect g = note->geometry();
        // A visible note 2 at 10,20 of 202 by 150 pixels saying "two" gives "2 shown 10,20 202x150
        // two". The text is filled in last because each arg() replaces the lowest marker left: a
        // "%1" typed in a note would otherwise be taken for one.
        scene << QStringLiteral("%1 %2 %3,%4 %5x%6 %7")
                     .arg(slot)
                     .arg(note->isVisible() ? "shown" : "hidden")
                     .arg(g.x())
                     .arg(g.y())
                     .arg(g.width())
                     .arg(g.height())
                     .arg(note->text());
    }
    return scene;
}

// Records which of the two notifications a control raised.
struct Notifications
{
    // The lambdas write through this object's address, so it must stay in place for as long as the
    // tray can raise signals. With the tray as context, the connections end when the tray goes.
    explicit Notifications(TrayIcon *tray)
    {
        QObject::connect(tray, &TrayIcon::trayHide, tray, [this] { raised << "hide"; });
        QObject::connect(tray, &TrayIcon::trayRestore, tray, [this] { raised << "restore"; });
    }
    QStringList raised;
};

// A control window of notes 2 and 7 with the Blue theme, opened in the run's own folder.
MainWindow &openOnNotesTwoAndSeven(StandInProgram &program)
{
    // The files have to be there before open(): the window restores its notes while it is being
    // created.
    putFile("Note2.TXT", "two\r\n");
    putFile("Note7.TXT", "seven\r\n");
    putFile("Note12.TXT", "b\r\n");
    return program.open();
}

// A desktop without a notification area that notes, each time the tray-icon control asks for
// one, how far the control window has set it up.
class TrayWatcher final : public StandInServices
{
public:
    // The control asks while the MainWindow constructor is still running, when the test has no
    // reference to the window yet. The window is therefore looked up among the application's
    // top-level widgets.
    bool hasNotificationArea() const override
    {
        MainWindow *window = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            window = window ? window : qobject_cast<MainWindow *>(top);
        const TrayIcon *tray = window ? trayIconOf(*window) : nullptr;
        // An ask that comes too early to find the control is recorded as well, so it breaks the
        // expected list instead of passing unseen.
        if (!tray) {
            steps << QStringLiteral("no control window");
            return false;
        }
        // Only properties that have left their empty or zero value are listed, so successive steps
        // show the set-up growing by one property at a time.
        QStringList set;
        if (!tray->tipText().isEmpty())
            set << QStringLiteral("tip ") + tray->tipText();
        if (!tray->imageList().isEmpty())
            set << QStringLiteral("list ") + tray->imageList();
        if (tray->imageNumber() != 0)
            set << QStringLiteral("number %1").arg(tray->imageNumber());
        if (tray->iconShown())
            set << QStringLiteral("shown");
        NoteSlots &notes = noteSlotsOf(*window);
        // This entry and the next appear only when the order is broken. Note 3 must be shown
        // already and slot 10 must have the colour that the "e" in the test's Note12.TXT selects;
        // slot 10 is looked at only once note 3 is shown.
        if (notes.state(3) != SlotState::Shown || notes.existingWindow(10)->backColour() != QColor(246, 211, 0))
            set << QStringLiteral("before the notes");
        if (window->isVisible())
            set << QStringLiteral("after showing");
        steps << set.join(QStringLiteral(", "));
        return false;
    }
    // Mutable because the query that fills it is const.
    mutable QStringList steps;
};

} // namespace

// QTest runs each private slot as a test. A slot whose name ends in _data fills the table for its
// namesake, which then runs once for each row.
class TestTray final : public QObject
{
    Q_OBJECT

private slots:
    void setUpIsTheLastStepOfCreation()
    {
        WorkingFolder folder;
        putFile("Note3.TXT", "three\r\n");
        putFile("Note12.TXT", "e\r\n");
        // Must be made before the window, which asks for the notification area during its own
        // construction.
        TrayWatcher watcher;
        MainWindow window;
        // Each change asks for the notification area; each sees the notes restored and
        // coloured and the window not yet shown.
        QCOMPARE(watcher.steps, (QStringList{"tip Pinlets", "tip Pinlets, list ImageList1",
                                             "tip Pinlets, list ImageList1, number 1",
                                             "tip Pinlets, list ImageList1, number 1, shown"}));

        TrayIcon *tray = trayIconOf(window);
        QCOMPARE(tray->tipText(), QString("Pinlets"));
        QCOMPARE(tray->imageList(), QString("ImageList1"));
        QCOMPARE(tray->imageNumber(), 1);
        QVERIFY(tray->iconShown());
        QCOMPARE(tray->icon().pixmap(32).toImage(), Pictures::notePad().toImage());
        auto *images = window.findChild<ImageList *>("ImageList1");
        QVERIFY(images);
        QCOMPARE(images->count(), 1);
    }

    void noNotificationAreaMeansNoIcon()
    {
        // The offscreen platform has no notification area: nothing can hide the window.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        WorkingFolder folder;
        MainWindow window;
        window.show();
        // iconShown() tells what was asked of the control, isInTray() whether an icon is really
        // there; without a notification area the two differ.
        QVERIFY(trayIconOf(window)->iconShown());
        QVERIFY(!trayIconOf(window)->isInTray());
        QVERIFY(window.isVisible());
    }

    void pictureComesFromTheNamedList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("picture"); // 0 for none
        QTest::newRow("first of the list") << "ImageList1" << 1 << 1;
        QTest::newRow("second of the list") << "ImageList1" << 2 << 2;
        QTest::newRow("numbers start at 1") << "ImageList1" << 0 << 0;
        QTest::newRow("past the end") << "ImageList1" << 3 << 0;
        // ImageList2 does exist and has a picture 1, but under another widget: a list is found
        // only in the control's own window.
        QTest::newRow("another window's list") << "ImageList2" << 1 << 0;
        QTest::newRow("no list named") << "" << 1 << 0;
    }
    void pictureComesFromTheNamedList()
    {
        QFETCH(QString, list);
        QFETCH(int, number);
        QFETCH(int, picture);
        QWidget window;
        QWidget other;
        auto *images = new ImageList(&window);
        images->setObjectName("ImageList1");
        QPixmap red(32, 32), green(32, 32);
        red.fill(Qt::red);
        green.fill(Qt::green);
        // add() returns the picture's number, counted from 1, which is the number setImageNumber()
        // takes.
        QCOMPARE(images->add(red), 1);
        QCOMPARE(images->add(green), 2);
        auto *elsewhere = new ImageList(&other);
        elsewhere->setObjectName("ImageList2");
        elsewhere->add(red);

        auto *tray = new TrayIcon(&window);
        tray->setImageList(list);
        tray->setImageNumber(number);
        const QIcon icon = tray->icon();
        if (picture == 0) {
            QVERIFY(icon.isNull());
        } else {
            QVERIFY(!icon.isNull());
            // One pixel from the middle is enough, as each picture is a single solid colour.
            QCOMPARE(icon.pixmap(32).toImage().pixelColor(16, 16), QColor(picture == 1 ? Qt::red : Qt::green));
        }
    }

    void clickMeaning_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("raised");
        QTest::newRow("click, window shown") << int(QSystemTrayIcon::Trigger) << "shown" << "hide";
        QTest::newRow("click, window hidden") << int(QSystemTrayIcon::Trigger) << "hidden" << "restore";
        // A minimised window counts as not shown, so a click brings it back instead of hiding it.
        QTest::newRow("click, window minimised") << int(QSystemTrayIcon::Trigger) << "minimised" << "restore";
        // The menu covers the right button; a double click is two clicks already.
        QTest::newRow("right button, shown") << int(QSystemTrayIcon::Context) << "shown" << "";
        QTest::newRow("right button, hidden") << int(QSystemTrayIcon::Context) << "hidden" << "";
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << "shown" << "";
        QTest::newRow("middle button") << int(QSystemTrayIcon::MiddleClick) << "hidden" << "";
    }
    void clickMeaning()
    {
        QFETCH(int, reason);
        QFETCH(QString, window);
        QFETCH(QString, raised);
        QWidget owner;
        // "hidden" needs no branch: a new widget stays hidden until it is shown.
        if (window == "shown")
            owner.show();
        else if (window == "minimised")
            owner.showMinimized();
        auto *tray = new TrayIcon(&owner);
        Notifications notifications(tray);
        tray->activate(QSystemTrayIcon::ActivationReason(reason));
        // An empty cell means no notification and has to become an empty list, since a list
        // holding one empty string is not equal to it. Comparing whole lists also catches a
        // notification raised twice.
        QCOMPARE(notifications.raised, raised.isEmpty() ? QStringList() : QStringList{raised});
    }

    void menuOffersBoth_data()
    {
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("window shown") << true;
        QTest::newRow("window hidden") << false;
    }
    void menuOffersBoth()
    {
        QFETCH(bool, windowShown);
        QWidget owner;
        owner.setVisible(windowShown);
        auto *tray = new TrayIcon(&owner);
        Notifications notifications(tray);
        const QList<QAction *> actions = tray->menu()->actions();
        QStringList texts;
        for (QAction *action : actions)
            texts << action->text();
        // The order matters, as entries are triggered by position here and in
        // clicksGoThroughTheHandlers(). A mismatch ends the test before at() could reach past the
        // end of a shorter menu.
        QCOMPARE(texts, (QStringList{"Hide", "Restore..."}));
        // Each entry raises its own notification, whatever state the window is in.
        actions.at(0)->trigger();
        actions.at(1)->trigger();
        QCOMPARE(notifications.raised, (QStringList{"hide", "restore"}));
    }

    void trayHideHidesOnlyTheControlWindow_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("window shown") << true;
        QTest::newRow("window already hidden") << false;
    }
    void trayHideHidesOnlyTheControlWindow()
    {
        QFETCH(bool, shownBefore);
        StandInProgram program;
        MainWindow &window = openOnNotesTwoAndSeven(program);
        window.setVisible(shownBefore);
        // Taken after the window's own visibility is set, so that only the effect of Hide lies
        // between the two scenes.
        const QStringList notes = noteScene(noteSlotsOf(window));
        const QString code = window.colorCode();
        chooseFromTrayMenu(window, "Hide");
        QVERIFY(window.isHidden());
        QCOMPARE(noteScene(noteSlotsOf(window)), notes);
        QCOMPARE(window.colorCode(), code);
        QVERIFY(program.prompter.questions.isEmpty());
        QCOMPARE(program.end.ends, 0);
    }

    void restoreYesShowsTheWindow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("hidden") << "hidden";
        QTest::newRow("shown: brought to the front") << "shown";
        QTest::newRow("minimised") << "minimised";
    }
    void restoreYesShowsTheWindow()
    {
        QFETCH(QString, before);
        StandInProgram program;
        MainWindow &window = openOnNotesTwoAndSeven(program);
        if (before == "shown")
            window.show();
        else if (before == "minimised")
            window.showMinimized();
        // Another window takes the activation first; otherwise the wait for an active window below
        // could pass without Restore having done anything.
        QWidget other;
        other.show();
        other.activateWindow();
        const QStringList notes = noteScene(noteSlotsOf(window));
        // Queued beforehand because the question is asked and answered within the call that
        // chooses the entry.
        program.prompter.answerNext(Messages::Answer::Yes);
        chooseFromTrayMenu(window, "Restore...");
        QCOMPARE(program.prompter.questions, QStringList{restoreQuestion});
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(noteScene(noteSlotsOf(window)), notes);
        QCOMPARE(program.end.ends, 0);
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));
    }

    void restoreNoRunsExit()
    {
        StandInProgram program;
        MainWindow &window = openOnNotesTwoAndSeven(program);
        chooseFromTrayMenu(window, "Hide");
        // Without an unsaved edit the file checks below would prove nothing, as saving would write
        // the same text back.
        noteSlotsOf(window).window(2)->setText("two, edited");
        program.prompter.answerNext(Messages::Answer::No); // restore the window? No
        program.prompter.answerNext(Messages::Answer::No); // save the open notes? No
        chooseFromTrayMenu(window, "Restore...");
        // value(0) gives an empty string when nothing was asked, so the comparison fails cleanly
        // instead of reading past the end.
        QCOMPARE(program.prompter.questions.value(0), restoreQuestion);
        QCOMPARE(program.end.ends, 1);
        QVERIFY(window.isHidden());
        // Nothing is saved on the way out.
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));
        QCOMPARE(fileBytes("Note7.TXT"), QByteArray("seven\r\n"));
    }

    void clicksGoThroughTheHandlers()
    {
        StandInProgram program;
        MainWindow &window = openOnNotesTwoAndSeven(program);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList notes = noteScene(noteSlotsOf(window));
        TrayIcon *tray = trayIconOf(window);

        tray->activate(QSystemTrayIcon::Trigger);
        QVERIFY(window.isHidden());
        QVERIFY(program.prompter.questions.isEmpty());

        program.prompter.answerNext(Messages::Answer::Yes);
        // The same click as before now means restore, because the window is hidden; unlike hiding,
        // it asks first.
        tray->activate(QSystemTrayIcon::Trigger);
        QCOMPARE(program.prompter.questions, QStringList{restoreQuestion});
        QVERIFY(window.isVisible());

        tray->menu()->actions().at(0)->trigger();
        QVERIFY(window.isHidden());
        program.prompter.answerNext(Messages::Answer::Yes);
        tray->menu()->actions().at(1)->trigger();
        QVERIFY(window.isVisible());
        // One question from the second click and one from the Restore entry; neither way of hiding
        // asks anything.
        QCOMPARE(program.prompter.questions.size(), 2);
        QCOMPARE(noteScene(noteSlotsOf(window)), notes);
        QCOMPARE(program.end.ends, 0);
        QVERIFY(program.prompter.unexpected.isEmpty());
    }
};

// The tests create widgets, so this main sets up a QApplication for them.
QTEST_MAIN(TestTray)
#include "tst_tray.moc"
