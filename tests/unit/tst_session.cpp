#include "control/mainwindow.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/standinprogram.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

class TestSession final : public QObject
{
    Q_OBJECT

private slots:
    // Before a logout that may still be cancelled: every shown note and the colour code are
    // saved, and the program goes on exactly as it was.
    void dataRequestSavesAndKeepsRunning()
    {
        StandInProgram program;
        putFile("Note2.TXT", "two\r\n");
        putFile("Note5.TXT", "\r\n");
        putFile("Note12.TXT", "b\r\n");
        MainWindow &window = program.start();
        noteSlotsOf(window).window(1)->setText("typed before the logout");
        noteSlotsOf(window).show(1);
        noteSlotsOf(window).window(2)->setText("two edited");
        window.setColorCode("d");

        window.saveWithoutEnding();

        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("typed before the logout\r\n"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two edited\r\n"));
        QCOMPARE(fileBytes("Note5.TXT"), QByteArray("\r\n")); // not shown: untouched
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("d\r\n"));
        QCOMPARE(program.end.ends, 0);
        QVERIFY(program.prompter.questions.isEmpty() && program.prompter.notices.isEmpty());
        QCOMPARE(noteSlotsOf(window).state(1), SlotState::Shown);
        QCOMPARE(noteSlotsOf(window).state(2), SlotState::Shown);
        QCOMPARE(noteSlotsOf(window).text(1), QString("typed before the logout"));
        QVERIFY(window.isVisible());

        // Typing goes on after a cancelled logout, and the next request saves that too.
        noteSlotsOf(window).window(1)->setText("typed before the logout and after");
        window.saveWithoutEnding();
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("typed before the logout and after\r\n"));
    }

    // The session's end reaches the program as a quit request: it saves and ends, and the
    // control window's close (which would ask the Exit question) never runs.
    void quitRequestSavesAndEndsWithoutAsking()
    {
        StandInProgram program;
        putFile("Note12.TXT", "b\r\n");
        MainWindow &window = program.start();
        noteSlotsOf(window).window(3)->setText("typed before the end");
        noteSlotsOf(window).show(3);

        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);

        QCOMPARE(program.end.ends, 1);
        QCOMPARE(program.prompter.questions, QStringList());
        QCOMPARE(fileBytes("Note3.TXT"), QByteArray("typed before the end\r\n"));
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("b\r\n"));
        QCOMPARE(noteSlotsOf(window).state(3), SlotState::Closed);
    }

    void bringForward_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("hidden through the tray") << "tray";
        QTest::newRow("minimised") << "minimised";
        QTest::newRow("already shown") << "shown";
    }
    void bringForward()
    {
        QFETCH(QString, before);
        StandInProgram program;
        MainWindow &window = program.start();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (before == "tray")
            chooseFromTrayMenu(window, "Hide");
        else if (before == "minimised")
            window.showMinimized();
        window.bringForward();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QVERIFY(program.prompter.questions.isEmpty()); // unlike the tray's restore, nothing is asked
        QCOMPARE(program.end.ends, 0);
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
