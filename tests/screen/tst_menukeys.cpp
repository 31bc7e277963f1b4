// Every note command through the menu bar's access keys, as a person at the keyboard uses
// them, and one menu item by mouse.
#include "tests/support/controlwindow.h"
#include "tests/support/onscreen.h"

#include <QDir>
#include <QRadioButton>
#include <QTest>

using namespace OnScreen;

namespace {

// Alt and the access key of a menu bar item, then, for a menu, the access key of its item.
bool menuKeys(MainWindow &window, Qt::Key barKey, Qt::Key itemKey = Qt::Key_unknown)
{
    if (!activate(&window) || !press(barKey, Qt::AltModifier))
        return false;
    if (itemKey == Qt::Key_unknown)
        return true;
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) {
        qWarning("menuKeys: no menu opened");
        return false;
    }
    return press(itemKey);
}

} // namespace

class TestMenuKeys final : public QObject
{
    Q_OBJECT

private slots:
    // Each window the menu bar opens, reached with Alt and the access keys from a fresh start.
    void accessKeyOpensWindow_data()
    {
        QTest::addColumn<int>("barKey");
        QTest::addColumn<int>("itemKey");
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<QString>("title");
        QTest::newRow("Alt+F N: File > New opens note 1")
            << int(Qt::Key_F) << int(Qt::Key_N) << "FrmNote1" << "Pinlet Note 1";
        QTest::newRow("Alt+C: Color opens the chooser")
            << int(Qt::Key_C) << int(Qt::Key_unknown) << "frmColor" << "Choose Color";
        QTest::newRow("Alt+H C: Help > Contents opens the help")
            << int(Qt::Key_H) << int(Qt::Key_C) << "helpViewer" << "Pinlets Help - Contents";
        QTest::newRow("Alt+H A: Help > About This Software opens About")
            << int(Qt::Key_H) << int(Qt::Key_A) << "frmAbt" << "About This Software";
    }
    void accessKeyOpensWindow()
    {
        QFETCH(int, barKey);
        QFETCH(int, itemKey);
        QFETCH(QString, windowName);
        QFETCH(QString, title);
        WorkingFolder folder;
        BoxAnswers boxes;
        const auto program = startProgram();
        QVERIFY(::menuKeys(*program, Qt::Key(barKey), Qt::Key(itemKey)));
        QTRY_VERIFY(isShown(windowName));
        QTRY_COMPARE(topLevel(windowName)->windowTitle(), title);
        // Only that window has come up beside the control window.
        QStringList expected{title, "Pinlets 2.0"};
        expected.sort();
        QCOMPARE(shownTitles(), expected);
        QVERIFY(boxes.seen.isEmpty());
    }

    void menuKeys()
    {
        WorkingFolder folder;
        putFile("Note12.TXT", "e\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        const auto program = startProgram();
        MainWindow &window = *program;

        // At start the keyboard is on New Pinlet: Return opens the first note.
        QCOMPARE(QApplication::focusWidget(), window.findChild<QWidget *>("cmdNew"));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(isShown("FrmNote1"));
        QCOMPARE(shownNotes(), QStringList{"Pinlet Note 1"});
        QWidget *one = topLevel("FrmNote1");
        QVERIFY(QTest::qWaitForWindowExposed(one));
        QCOMPARE(noteColour(1), QColor(246, 211, 0)); // coloured by the stored theme at start
        // A newly shown note has the keyboard.
        QTRY_COMPARE(QGuiApplication::focusWindow(), one->windowHandle());
        QVERIFY(type("keyboard note"));

        QVERIFY(::menuKeys(window, Qt::Key_F, Qt::Key_N));
        QTRY_VERIFY(isShown("FrmNote2"));
        QCOMPARE(shownNotes(), (QStringList{"Pinlet Note 1", "Pinlet Note 2"}));
        QTRY_COMPARE(QGuiApplication::focusWindow(), topLevel("FrmNote2")->windowHandle());

        // With note 2 unused, New says so and opens no third note.
        boxes.answer(Qt::Key_Return);
        QVERIFY(::menuKeys(window, Qt::Key_F, Qt::Key_N));
        QTRY_COMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].title, QString("Kestrow Software"));
        QCOMPARE(boxes.seen[0].text, QString("You have an unused Pinlet already opened"));
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Information);
        QCOMPARE(boxes.seen[0].buttons, QMessageBox::Ok);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(shownNotes(), (QStringList{"Pinlet Note 1", "Pinlet Note 2"}));

        QVERIFY(::menuKeys(window, Qt::Key_F, Qt::Key_S));
        QVERIFY(saveAllEnded(window));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("keyboard note\r\n"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("\r\n"));

        QVERIFY(::menuKeys(window, Qt::Key_F, Qt::Key_R));
        QTRY_COMPARE(shownNotes(), QStringList{"Pinlet Note 1"});
        QTRY_COMPARE(QGuiApplication::focusWindow(), topLevel("FrmNote1")->windowHandle());

        QVERIFY(::menuKeys(window, Qt::Key_C));
        QTRY_VERIFY(isShown("frmColor"));
        QWidget *chooser = topLevel("frmColor");
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QVERIFY(click(chooser->findChild<QRadioButton *>("Option2")));
        QCOMPARE(noteColour(1), QColor(153, 255, 255));
        QVERIFY(click(chooser->findChild<QPushButton *>("Command1")));
        QTRY_VERIFY(!isShown("frmColor"));

        QVERIFY(::menuKeys(window, Qt::Key_F, Qt::Key_D));
        QTRY_COMPARE(shownNotes(), QStringList());
        QCOMPARE(QDir().entryList(QDir::Files, QDir::Name), QStringList{"Note12.TXT"});

        // The same menu by mouse: File, then Restore.
        putFile("Note4.TXT", "by mouse\r\n");
        QVERIFY(clickMenuItem(window, "mnuFile", "mnuRestoreall"));
        QTRY_COMPARE(shownNotes(), QStringList{"Pinlet Note 4"});
        QTRY_COMPARE(QGuiApplication::focusWindow(), topLevel("FrmNote4")->windowHandle());

        boxes.answer(Qt::Key_Y, Qt::AltModifier);
        QVERIFY(::menuKeys(window, Qt::Key_X));
        QTRY_COMPARE(end.ends, 1);
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.seen[1].text, QString("Do you want to save all open pinlets ?"));
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("b\r\n"));
        QCOMPARE(fileBytes("Note4.TXT"), QByteArray("by mouse\r\n"));
        QCOMPARE(shownTitles(), QStringList());
        QCOMPARE(boxes.unexpected, 0);
    }
};

QTEST_MAIN(TestMenuKeys)
#include "tst_menukeys.moc"
