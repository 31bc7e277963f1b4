// Start-up with saved notes, on a real X display: exactly the saved notes and the control
// window appear, each at its place and in its colours, and a note's Delete removes one file.
#include "tests/support/onscreen.h"

#include <QDir>
#include <QTest>

using namespace OnScreen;

class TestStartupNotes final : public QObject
{
    Q_OBJECT

private slots:
    // Each note alone in the folder, then on a 1280 x 1024 screen at 96 DPI: its place in
    // pixels (15 twips a pixel, rounded), the colour of its frame line at its left edge and
    // along its bottom, and the pad colour inside.
    void placeAndLook_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QColor>("frame");
        const QColor black(0, 0, 0);
        QTest::newRow("note 1, past the left edge") << 1 << QRect(-5, 97, 202, 130) << black;
        QTest::newRow("note 2") << 2 << QRect(1, 266, 202, 130) << black;
        QTest::newRow("note 3, past the left edge") << 3 << QRect(-1, 430, 202, 130) << black;
        QTest::newRow("note 4, a pixel narrower") << 4 << QRect(205, 97, 201, 130) << black;
        QTest::newRow("note 5") << 5 << QRect(210, 264, 202, 130) << black;
        QTest::newRow("note 6") << 6 << QRect(211, 431, 202, 130) << black;
        QTest::newRow("note 7") << 7 << QRect(415, 96, 202, 130) << black;
        QTest::newRow("note 8, a pixel lower") << 8 << QRect(421, 263, 202, 129) << black;
        QTest::newRow("note 9") << 9 << QRect(425, 431, 202, 130) << black;
        QTest::newRow("note 10, in its grey frame") << 10 << QRect(625, 95, 202, 130) << QColor(128, 128, 128);
    }
    void placeAndLook()
    {
        QFETCH(int, slot);
        QFETCH(QRect, place);
        QFETCH(QColor, frame);
        WorkingFolder folder;
        putFile(QStringLiteral("Note%1.TXT").arg(slot), "saved\r\n");
        const auto program = startProgram();
        const QString name = QStringLiteral("FrmNote%1").arg(slot);
        QWidget *note = topLevel(name);
        QVERIFY(note && note->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(note));
        QCOMPARE(shownNotes(), QStringList{QStringLiteral("Pinlet Note %1").arg(slot)});
        QCOMPARE(note->geometry(), place);
        QCOMPARE(note->mapToGlobal(QPoint(0, 0)), place.topLeft());
        QCOMPARE(noteColour(slot), QColor(255, 255, 192));
        QCOMPARE(pixel(note, QPoint(0, 64)), frame);
        QCOMPARE(pixel(note, QPoint(75, 128)), frame);
        QCOMPARE(pixel(note, QPoint(149, 114)), QColor(255, 255, 192));
        // No frame and no taskbar button for a note.
        QCOMPARE(xprop(note, "_MOTIF_WM_HINTS").section(" = ", 1), QString("0x2, 0x1, 0x0, 0x0, 0x0"));
        QVERIFY(xprop(note, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));
    }

    void notesTwoAndSeven()
    {
        WorkingFolder folder;
        putFile("Note2.TXT", "two\r\nsecond line\r\n");
        putFile("Note7.TXT", "seven\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        const auto program = startProgram();
        MainWindow &window = *program;

        QCOMPARE(shownTitles(), (QStringList{"Pinlet Note 2", "Pinlet Note 7", "Pinlets 2.0"}));
        QCOMPARE(topLevel("FrmNote2")->geometry(), QRect(1, 266, 202, 130));
        QCOMPARE(topLevel("FrmNote7")->geometry(), QRect(415, 96, 202, 130));

        // The inner area is 3465 x 2655 twips, 231 x 177 pixels, and the menu bar 19 pixels:
        // (19200 - 3465) / 2 = 7867 twips is pixel 524 across, (15360 - 2940) / 2 = 6210 twips
        // is pixel 414 down.
        QCOMPARE(window.geometry(), QRect(524, 414, 231, 196));
        QCOMPARE(window.centralWidget()->size(), QSize(231, 177));

        // The control window stays off the taskbar and cannot be resized.
        QVERIFY(xprop(&window, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));
        const QString sizeHints = xprop(&window, "WM_NORMAL_HINTS");
        QVERIFY2(sizeHints.contains("minimum size: 231 by 196"), qPrintable(sizeHints));
        QVERIFY2(sizeHints.contains("maximum size: 231 by 196"), qPrintable(sizeHints));

        QCOMPARE(pixel(&window, QPoint(100, 196 - 2)), QColor(255, 255, 192));
        QCOMPARE(noteColour(2), QColor(255, 255, 192));
        QCOMPARE(pixel(topLevel("FrmNote2"), QPoint(0, 64)), QColor(0, 0, 0));

        // A note saved while the program runs comes with Restore, note 10 in its grey frame.
        putFile("Note10.TXT", "ten\r\n");
        QVERIFY(clickButton(window, "cmdRestore"));
        QTRY_VERIFY(isShown("FrmNote10"));
        QWidget *ten = topLevel("FrmNote10");
        QVERIFY(QTest::qWaitForWindowExposed(ten));
        QCOMPARE(ten->geometry(), QRect(625, 95, 202, 130));
        QCOMPARE(pixel(ten, QPoint(0, 65)), QColor(128, 128, 128));
        QCOMPARE(pixel(ten, QPoint(75, 128)), QColor(128, 128, 128));
        QCOMPARE(pixel(topLevel("FrmNote7"), QPoint(0, 64)), QColor(0, 0, 0));

        // Typing into note 2 and pressing its Delete button removes its file and no other.
        QVERIFY(clickIntoNote(2));
        QVERIFY(type(" and more"));
        QVERIFY(click(topLevel("FrmNote2")->findChild<QPushButton *>("cmdDel")));
        QTRY_VERIFY(!isShown("FrmNote2"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("<missing>"));
        QCOMPARE(fileBytes("Note7.TXT"), QByteArray("seven\r\n"));
        QCOMPARE(fileBytes("Note10.TXT"), QByteArray("ten\r\n"));
        QCOMPARE(shownNotes(), (QStringList{"Pinlet Note 7", "Pinlet Note 10"}));
        QCOMPARE(QDir().entryList(QDir::Files, QDir::Name), (QStringList{"Note10.TXT", "Note7.TXT"}));
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(end.ends, 0);
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestStartupNotes)
#include "tst_startupnotes.moc"
