/*
 * Checks how ConflictCopy::noteOf() reads the file names that sync programs give to conflicting
 * copies. It returns the note number, 1 to 10, for a name in one of the known forms, and 0 for
 * everything else, so 0 can safely mean "not a copy of a note".
 */
#include "notes/conflictcopy.h"

#include <QTest>

class TestConflictCopy final : public QObject
{
    Q_OBJECT

private slots:
    void noteOf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("note");

        QTest::newRow("Syncthing") << "Note3.sync-conflict-20240131-142501-ABCDEF7.TXT" << 3;
        QTest::newRow("Syncthing, note 10") << "Note10.sync-conflict-20231201-000000-Z2Y3X4W.TXT" << 10;
        QTest::newRow("Nextcloud") << "Note3 (conflicted copy 2024-01-31 142501).TXT" << 3;
        QTest::newRow("Nextcloud, note 1") << "Note1 (conflicted copy 2023-12-01 090807).TXT" << 1;
        QTest::newRow("Dropbox") << "Note3 (Ann's conflicted copy 2024-01-31).TXT" << 3;
        // The owner part may contain blanks, and a counter may follow the date, as in the next
        // row.
        QTest::newRow("Dropbox, two-word computer") << "Note7 (Ann Lee's conflicted copy 2024-01-31).TXT" << 7;
        QTest::newRow("Dropbox, second copy of the day") << "Note7 (Ann's conflicted copy 2024-01-31 (1)).TXT" << 7;
        QTest::newRow("Dropbox, typographic apostrophe") << QString::fromUtf8("Note2 (Ann\u2019s conflicted copy 2024-01-31).TXT") << 2;

        QTest::newRow("the note itself") << "Note3.TXT" << 0;
        QTest::newRow("Syncthing's temporary file") << ".syncthing.Note3.TXT.tmp" << 0;
        QTest::newRow("Syncthing's temporary file on Windows") << "~syncthing~Note3.TXT.tmp" << 0;
        QTest::newRow("Pinlets' own save") << ".Note3.TXT.pinlets-save-AbC123" << 0;
        // Only 1 to 10 are notes. This name is no copy either; the rows for notes 11, 12 and 0
        // below have a correct copy form and fail on the number alone.
        QTest::newRow("no such note") << "Note11.TXT" << 0;
        QTest::newRow("a backup") << "Note3.TXT.bak" << 0;
        QTest::newRow("copy of note 11") << "Note11.sync-conflict-20240131-142501-ABCDEF7.TXT" << 0;
        QTest::newRow("copy of the colour file") << "Note12.sync-conflict-20240131-142501-ABCDEF7.TXT" << 0;
        QTest::newRow("copy of note 0") << "Note0 (conflicted copy 2024-01-31 142501).TXT" << 0;
        QTest::newRow("leading zero") << "Note03.sync-conflict-20240131-142501-ABCDEF7.TXT" << 0;
        // The time needs six digits; "1425" has four.
        QTest::newRow("Syncthing, short time") << "Note3.sync-conflict-20240131-1425-ABCDEF7.TXT" << 0;
        QTest::newRow("Syncthing, lower-case extension") << "Note3.sync-conflict-20240131-142501-ABCDEF7.txt" << 0;
        // A correct copy name sits inside this one, so the whole name has to match, not a part of
        // it.
        QTest::newRow("Syncthing copy's temporary file") << ".syncthing.Note3.sync-conflict-20240131-142501-ABCDEF7.TXT.tmp" << 0;
        // A date without a time is accepted only together with an owner, and the counter in the
        // next row does not make up for a missing owner.
        QTest::newRow("Nextcloud, no time") << "Note3 (conflicted copy 2024-01-31).TXT" << 0;
        QTest::newRow("Dropbox, no owner") << "Note3 (conflicted copy 2024-01-31 (1)).TXT" << 0;
        // The function takes a bare file name; a folder in front makes it no match.
        QTest::newRow("in a folder") << "old/Note3.sync-conflict-20240131-142501-ABCDEF7.TXT" << 0;
    }
    void noteOf()
    {
        QFETCH(QString, name);
        QFETCH(int, note);
        QCOMPARE(ConflictCopy::noteOf(name), note);
    }
};

QTEST_APPLESS_MAIN(TestConflictCopy)
#include "tst_conflictcopy.moc"
