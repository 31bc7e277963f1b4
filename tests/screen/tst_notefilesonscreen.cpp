// The note files as a person meets them on a real X display: odd files in the notes folder,
// a note that cannot be saved, and a note someone else changed, all through clicks and keys.
#include "control/mainwindow.h"
#include "notes/notetextedit.h"
#include "notes/notewindow.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/scriptedprompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QWidget *topLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

bool isOnScreen(const QString &name)
{
    QWidget *widget = topLevel(name);
    return widget && widget->isVisible();
}

void clickButton(QWidget *window, const char *name)
{
    auto *button = window->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks at the end of a note's text area and types there, as a person adding to a note.
void typeInto(int slot, const QString &text)
{
    QWidget *note = topLevel(QStringLiteral("FrmNote%1").arg(slot));
    QVERIFY(note);
    auto *edit = note->findChild<NoteTextEdit *>(QStringLiteral("txtNote%1").arg(slot));
    QVERIFY(edit);
    note->activateWindow();
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, edit->viewport()->rect().center());
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

bool isFifo(const char *name)
{
    struct stat info {};
    return ::lstat(name, &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

class TestNoteFilesOnScreen final : public QObject
{
    Q_OBJECT

private slots:
    void saveAllWithOddFiles()
    {
        WorkingFolder folder;
        putFile("Note1.TXT", "first\r\n");
        putFile("Note2.TXT", "locked\r\n");
        QVERIFY(QFile::setPermissions("Note2.TXT", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QCOMPARE(::mkfifo("Note3.TXT", 0644), 0);
        putFile(".Note4.TXT.pinlets-save-Zz9Zz9", "half a save");
        putFile("Note5.TXT", "big");
        QVERIFY(QFile::resize("Note5.TXT", 17 * 1024 * 1024));
        ScriptedPrompter prompter;

        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!QFile::exists(".Note4.TXT.pinlets-save-Zz9Zz9"));
        QVERIFY(isOnScreen("FrmNote1"));
        QVERIFY(isOnScreen("FrmNote2"));
        QVERIFY(!isOnScreen("FrmNote3"));
        QVERIFY(!isOnScreen("FrmNote5"));

        // New passes over the pipe in Note3.TXT and opens note 4.
        clickButton(&window, "cmdNew");
        QTRY_VERIFY(isOnScreen("FrmNote4"));
        QVERIFY(QTest::qWaitForWindowExposed(topLevel("FrmNote4")));
        QVERIFY(!isOnScreen("FrmNote3"));
        typeInto(4, "typed on screen");
        typeInto(2, " more");
        // Someone else rewrites note 1's file while it stands untouched on the screen.
        putFile("Note1.TXT", "changed outside\r\n");

        clickButton(&window, "cmdSavall");
        QVERIFY(saveAllEnded(window));
        QCOMPARE(prompter.notices,
                 QStringList{"These Pinlets could not be saved and are still open:\n\n"
                             "Pinlet 2 (Note2.TXT): the file is read-only"});
        QVERIFY(isOnScreen("FrmNote2"));
        QVERIFY(!isOnScreen("FrmNote1"));
        QVERIFY(!isOnScreen("FrmNote4"));
        QCOMPARE(noteSlotsOf(window).text(2), QString("locked more"));
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("changed outside\r\n"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("locked\r\n"));
        QCOMPARE(fileBytes("Note4.TXT"), QByteArray("typed on screen\r\n"));
        QVERIFY(isFifo("Note3.TXT"));
        QCOMPARE(QFileInfo("Note5.TXT").size(), qint64(17 * 1024 * 1024));
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"Note1.TXT", "Note2.TXT", "Note3.TXT", "Note4.TXT", "Note5.TXT"}));

        // The next New keeps off every file that holds a note or cannot be read: note 6 opens.
        clickButton(&window, "cmdNew");
        QTRY_VERIFY(isOnScreen("FrmNote6"));
        for (const char *name : {"FrmNote1", "FrmNote3", "FrmNote4", "FrmNote5"})
            QVERIFY2(!isOnScreen(name), name);
    }

    // A note the user emptied is the unused one: New opens nothing and says so.
    void newAfterEmptyingANote()
    {
        WorkingFolder folder;
        putFile("Note1.TXT", "saved\r\n");
        ScriptedPrompter prompter;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(isOnScreen("FrmNote1"));
        QWidget *note = topLevel("FrmNote1");
        auto *edit = note->findChild<NoteTextEdit *>("txtNote1");
        note->activateWindow();
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, edit->viewport()->rect().center());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(noteSlotsOf(window).text(1), QString());
        clickButton(&window, "cmdNew");
        QCOMPARE(prompter.notices, QStringList{"You have an unused Pinlet already opened"});
        QVERIFY(!isOnScreen("FrmNote2"));
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("saved\r\n"));
    }
};

QTEST_MAIN(TestNoteFilesOnScreen)
#include "tst_notefilesonscreen.moc"
