/*
 * Checks the decision taken when a note's file may have changed behind the program's back. Each
 * row of the table gives the note's state, the last known reading of the file and the present one,
 * and names the single step that has to come out. The test function rebuilds both readings from
 * short words and hands everything to stepFor in one call. No file is touched and nothing carries
 * over from row to row.
 */
#include "notes/outsidechange.h"
#include "tests/support/readresults.h"

#include <QTest>

using OutsideChange::Step;
// QTest stores each column by its meta type, so Step has to be registered before addColumn and
// QFETCH can use it.
Q_DECLARE_METATYPE(Step)

class TestOutsideChange final : public QObject
{
    Q_OBJECT

private slots:
    void stepFor_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("edited");
        // The cells below spell out QByteArray because QTest would store a bare literal as a
        // QString, which does not match this column's type.
        QTest::addColumn<QByteArray>("known");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Step>("step");

        // A shown note nobody typed into follows its file.
        QTest::newRow("shown, unchanged file") << true << false << QByteArray("old\r\n") << QByteArray("old\r\n") << Step::Nothing;
        QTest::newRow("shown, file has a new text") << true << false << QByteArray("old\r\n") << QByteArray("new\r\n") << Step::ShowFileText;
        // A lone line break stands for an empty text. On a shown note it still replaces the old
        // text, while the same content appearing for a note that is not shown opens nothing.
        QTest::newRow("shown, file emptied") << true << false << QByteArray("old\r\n") << QByteArray("\r\n") << Step::ShowFileText;
        QTest::newRow("shown, file removed") << true << false << QByteArray("old\r\n") << QByteArray("missing") << Step::CloseNote;
        // A folder, an unreadable file and one that is too large give no text to show, but they do
        // not mean the note was removed, so it stays open as it is.
        QTest::newRow("shown, file became a folder") << true << false << QByteArray("old\r\n") << QByteArray("folder") << Step::Nothing;
        QTest::newRow("shown, file became unreadable") << true << false << QByteArray("old\r\n") << QByteArray("unreadable") << Step::Nothing;
        QTest::newRow("shown, file grew too large") << true << false << QByteArray("old\r\n") << QByteArray("too large") << Step::Nothing;
        QTest::newRow("shown, read as missing, file now has a text") << true << false << QByteArray("missing") << QByteArray("new\r\n") << Step::ShowFileText;
        QTest::newRow("new note, never looked, file gets a text") << true << false << QByteArray("never looked") << QByteArray("new\r\n") << Step::ShowFileText;
        // A new note may have no file yet. Missing closes a note only where a text was known
        // before, as in the row for the removed file.
        QTest::newRow("new note, never looked, file still missing") << true << false << QByteArray("never looked") << QByteArray("missing") << Step::Nothing;

        // Typing is never changed under the cursor, whatever the file does.
        QTest::newRow("edited, file has a new text") << true << true << QByteArray("old\r\n") << QByteArray("new\r\n") << Step::Nothing;
        QTest::newRow("edited, file removed") << true << true << QByteArray("old\r\n") << QByteArray("missing") << Step::Nothing;
        QTest::newRow("edited new note, file gets a text") << true << true << QByteArray("never looked") << QByteArray("new\r\n") << Step::Nothing;

        // A note not on the screen opens when its file gets a text.
        QTest::newRow("not shown, file appears") << false << false << QByteArray("missing") << QByteArray("new\r\n") << Step::OpenNote;
        QTest::newRow("not shown, never looked, file appears") << false << false << QByteArray("never looked") << QByteArray("new\r\n") << Step::OpenNote;
        QTest::newRow("not shown, empty file gets a text") << false << false << QByteArray("\r\n") << QByteArray("new\r\n") << Step::OpenNote;
        QTest::newRow("not shown, saved file changed") << false << false << QByteArray("saved\r\n") << QByteArray("new\r\n") << Step::OpenNote;
        QTest::newRow("not shown, file as saved") << false << false << QByteArray("saved\r\n") << QByteArray("saved\r\n") << Step::Nothing;
        QTest::newRow("not shown, empty file appears") << false << false << QByteArray("missing") << QByteArray("\r\n") << Step::Nothing;
        QTest::newRow("not shown, file removed") << false << false << QByteArray("saved\r\n") << QByteArray("missing") << Step::Nothing;
        QTest::newRow("not shown, unreadable file appears") << false << false << QByteArray("missing") << QByteArray("unreadable") << Step::Nothing;
        QTest::newRow("not shown, folder appears") << false << false << QByteArray("missing") << QByteArray("folder") << Step::Nothing;
    }
    void stepFor()
    {
        QFETCH(bool, shown);
        QFETCH(bool, edited);
        QFETCH(QByteArray, known);
        QFETCH(QByteArray, file);
        QFETCH(Step, step);
        // The known reading may be absent, so it is passed on as it comes. The present one is
        // dereferenced, so "never looked" may stand in the known column only.
        QCOMPARE(OutsideChange::stepFor({shown, edited, readResult(known), *readResult(file)}), step);
    }
};

QTEST_APPLESS_MAIN(TestOutsideChange)
#include "tst_outsidechange.moc"
