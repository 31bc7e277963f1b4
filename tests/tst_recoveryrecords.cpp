/*
 * Checks the recovery record format and what RecoveryRecords does with records on disk, with a
 * separate WorkingFolder for each test that touches files. Decoding and encoding are tested on
 * byte arrays alone; store and replay work on paths relative to the current directory, so the
 * WorkingFolder has to exist before a file is put down. The replay table describes a starting
 * state as short text entries, which are turned into files, replayed once, and compared with the
 * expected outcomes, note files and remaining records. A record names a slot, the base its text
 * was read from, and the note's bytes.
 */
#include "notes/recoveryrecords.h"
#include "tests/support/notefiles.h"
#include "tests/support/recoveryrecordfiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

void putRecord(int slot, const QByteArray &bytes)
{
    // replay() is tested without store() having run, so the folder may not exist yet; mkpath also
    // succeeds when it does.
    QDir().mkpath(QStringLiteral(".pinlets/recovery"));
    putFile(recordName(slot), bytes);
}

// "3:bytes" entries: a slot and its bytes.
std::pair<int, QByteArray> slotAndBytes(const QByteArray &entry)
{
    // Cuts at the first colon only, so the bytes may hold more of them: "2:old" gives slot 2 and
    // "old", and "3:" gives slot 3 with no bytes. An entry without a colon is not expected.
    const qsizetype colon = entry.indexOf(':');
    return {entry.left(colon).toInt(), entry.mid(colon + 1)};
}

// Gives a short text per outcome to compare with the table, such as "2 into 5" for slot 2's text
// placed in slot 5. The target is read only for IntoFreeSlot. The switch has no default, so a
// compiler that checks enum switches can point out a new outcome.
QByteArray outcomeText(const RecoveryRecords::Replayed &r)
{
    using Outcome = RecoveryRecords::Replayed::Outcome;
    const QByteArray slot = QByteArray::number(r.slot);
    switch (r.outcome) {
    case Outcome::IntoOwnFile:
        return slot + " own";
    case Outcome::IntoFreeSlot:
        return slot + " into " + QByteArray::number(r.target);
    case Outcome::Discarded:
        return slot + " discarded";
    case Outcome::Kept:
        break;
    }
    return slot + " kept";
}

} // namespace

class TestRecoveryRecords final : public QObject
{
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        const QByteArray whole = recordBytes(3, "nothing", "typed\r\n");
        QTest::newRow("a whole record") << whole << true;
        QTest::newRow("an empty text") << recordBytes(4, "nothing", "\r\n") << true;
        // Slot 10 is the highest accepted number; the rows for 11 and 0 mark both ends of the
        // range.
        QTest::newRow("based on a file's text") << recordBytes(10, baseFor("old\r\n"), "old typed\r\n") << true;
        QTest::newRow("cut short in the text") << whole.chopped(2) << false;
        QTest::newRow("cut short in the header") << whole.left(30) << false;
        QTest::newRow("a byte more") << whole + "x" << false;
        // The replacement has as many letters as the original, so the length stays right and only
        // a check of the content can notice it. The copy matters because replace() changes the
        // array in place and the next row needs "whole" as it was.
        QTest::newRow("a changed byte") << QByteArray(whole).replace("typed", "typxd") << false;
        QTest::newRow("another program's file") << QByteArray(whole).replace("Pinlets", "Jotlets") << false;
        QTest::newRow("slot 11") << recordBytes(11, "nothing", "typed\r\n") << false;
        QTest::newRow("slot 0") << recordBytes(0, "nothing", "typed\r\n") << false;
        QTest::newRow("a base that is no hash") << recordBytes(3, "something", "typed\r\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QCOMPARE(RecoveryRecords::decode(bytes).has_value(), whole);
    }

    void encodeWritesTheFormat()
    {
        const RecoveryRecords::Record record{7, baseFor("seven\r\n"), "seven and more\r\n"};
        // Fixes the exact bytes. The round trip below would also pass for a different format that
        // encode and decode happened to agree on.
        QCOMPARE(RecoveryRecords::encode(record), recordBytes(7, baseFor("seven\r\n"), "seven and more\r\n"));
        const auto back = RecoveryRecords::decode(RecoveryRecords::encode(record));
        QVERIFY(back);
        QCOMPARE(back->slot, 7);
        QCOMPARE(back->base, baseFor("seven\r\n"));
        QCOMPARE(back->noteBytes, QByteArray("seven and more\r\n"));
    }

    void store_data()
    {
        QTest::addColumn<QByteArray>("noteFile");
        QTest::addColumn<QByteArray>("noteBytes");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("a new note") << QByteArray("<missing>") << QByteArray("new\r\n") << true;
        QTest::newRow("an edited note") << QByteArray("old\r\n") << QByteArray("old edited\r\n") << true;
        QTest::newRow("an emptied note") << QByteArray("old\r\n") << QByteArray("\r\n") << true;
        // Nothing differs from the file, so no record may remain, not even the older one put there
        // beforehand.
        QTest::newRow("typed back to the file's text") << QByteArray("old\r\n") << QByteArray("old\r\n") << false;
    }
    void store()
    {
        QFETCH(QByteArray, noteFile);
        QFETCH(QByteArray, noteBytes);
        QFETCH(bool, recorded);
        WorkingFolder folder;
        if (noteFile != "<missing>")
            putFile("Note2.TXT", noteFile);
        // An older record of the slot is replaced or dropped, never left as it was.
        putRecord(2, recordBytes(2, "nothing", "older\r\n"));
        const QByteArray base = noteFile == "<missing>" ? QByteArray("nothing") : baseFor(noteFile);
        QVERIFY(RecoveryRecords::store({2, base, noteBytes}));
        QCOMPARE(fileBytes("Note2.TXT"), noteFile);
        QCOMPARE(fileBytes(recordName(2)), recorded ? recordBytes(2, base, noteBytes) : QByteArray("<missing>"));
        // The working folder gains no visible file besides the note that was put there. Names
        // starting with a dot, .pinlets among them, are not listed without QDir::Hidden.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::NoDotAndDotDot),
                 noteFile == "<missing>" ? QStringList() : QStringList{"Note2.TXT"});
    }

    void storeMakesPrivateFolders()
    {
        WorkingFolder folder;
        QVERIFY(RecoveryRecords::store({5, "nothing", "five\r\n"}));
        for (const char *name : {".pinlets", ".pinlets/recovery"}) {
            struct stat info {};
            QCOMPARE(::stat(name, &info), 0);
            // Masking with 07777 strips the file type and keeps the permission and special bits,
            // so exactly owner-only access passes, for the parent folder as well as the inner one.
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
        }
        QCOMPARE(fileBytes(recordName(5)), recordBytes(5, "nothing", "five\r\n"));
        RecoveryRecords::drop(5);
        QCOMPARE(fileBytes(recordName(5)), QByteArray("<missing>"));
    }

    void replayClearsLeftovers()
    {
        WorkingFolder folder;
        putRecord(1, recordBytes(1, "nothing", "one\r\n"));
        // A partial record under a save name is cleared away, whereas the next file, whose name
        // follows neither pattern, has to stay.
        putFile(".pinlets/recovery/.Note1.rec.pinlets-save-a1B2c3", "Pinlets recovery rec");
        putFile(".pinlets/recovery/notes of mine", "mine");
        RecoveryRecords::replay();
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("one\r\n"));
        // QDir::Hidden is needed here: without it the leftover's leading dot would keep it off the
        // list, and the check would pass with the file still there.
        QCOMPARE(QDir(".pinlets/recovery").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"notes of mine"});
    }

    void replay_data()
    {
        // files: the note files at the start, "slot:bytes"; records: "slot:read bytes|typed
        // bytes", the bytes the note was read from and what was typed; raw: records as bytes.
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QByteArrayList>("records");
        QTest::addColumn<QByteArrayList>("raw");
        QTest::addColumn<QList<int>>("readOnly");
        QTest::addColumn<QByteArrayList>("filesAfter");
        QTest::addColumn<QList<int>>("recordsAfter");
        QTest::addColumn<QByteArrayList>("outcomes");

        QTest::newRow("an edited note goes back into its unchanged file")
            << QByteArrayList{"2:old\r\n"} << QByteArrayList{"2:old\r\n|old typed\r\n"} << QByteArrayList{}
            << QList<int>{} << QByteArrayList{"2:old typed\r\n"} << QList<int>{} << QByteArrayList{"2 own"};
        QTest::newRow("a new note makes its file")
            << QByteArrayList{} << QByteArrayList{"1:|fresh\r\n"} << QByteArrayList{} << QList<int>{}
            << QByteArrayList{"1:fresh\r\n"} << QList<int>{} << QByteArrayList{"1 own"};
        QTest::newRow("a new note over a file of CR LF alone")
            << QByteArrayList{"4:\r\n"} << QByteArrayList{"4:|fresh\r\n"} << QByteArrayList{} << QList<int>{}
            << QByteArrayList{"4:fresh\r\n"} << QList<int>{} << QByteArrayList{"4 own"};
        QTest::newRow("an emptied note empties its file")
            << QByteArrayList{"6:six\r\n"} << QByteArrayList{"6:six\r\n|\r\n"} << QByteArrayList{} << QList<int>{}
            << QByteArrayList{"6:\r\n"} << QList<int>{} << QByteArrayList{"6 own"};
        // The record's base belongs to "old" but the file now says "changed by hand", so
        // overwriting would lose text. Slot 1 has no file and comes first.
        QTest::newRow("a file changed by hand keeps its text, the typed one takes the first empty slot")
            << QByteArrayList{"2:changed by hand\r\n"} << QByteArrayList{"2:old\r\n|old typed\r\n"}
            << QByteArrayList{} << QList<int>{}
            << QByteArrayList{"1:old typed\r\n", "2:changed by hand\r\n"} << QList<int>{}
            << QByteArrayList{"2 into 1"};
        // The base no longer fits, yet the file already holds the typed text; a second copy in
        // another slot would be pointless, so the outcome is the slot's own file.
        QTest::newRow("a record of a text that was saved after all is dropped")
            << QByteArrayList{"2:old typed\r\n"} << QByteArrayList{"2:old\r\n|old typed\r\n"} << QByteArrayList{}
            << QList<int>{} << QByteArrayList{"2:old typed\r\n"} << QList<int>{} << QByteArrayList{"2 own"};
        QTest::newRow("a file emptied by hand takes its note's text back")
            << QByteArrayList{"3:"} << QByteArrayList{"3:old\r\n|old typed\r\n"} << QByteArrayList{}
            << QList<int>{} << QByteArrayList{"3:old typed\r\n"} << QList<int>{} << QByteArrayList{"3 own"};
        // Slot 2's text looks for a home: 1 and 2 hold notes, 3 is filled from its own record, 4
        // has a damaged record that stays, so it lands in 5. Outcomes for own files and damaged
        // records therefore come before the relocated one, although slot 2 is the lowest number.
        QTest::newRow("the empty slot passes over notes, recovered notes and damaged records")
            << QByteArrayList{"1:one\r\n", "2:changed\r\n"} << QByteArrayList{"2:old\r\n|old typed\r\n", "3:|three\r\n"}
            << QByteArrayList{"4:Pinlets recovery record\nslot 4\n"} << QList<int>{}
            << QByteArrayList{"1:one\r\n", "2:changed\r\n", "3:three\r\n", "5:old typed\r\n"} << QList<int>{4}
            << QByteArrayList{"3 own", "4 kept", "2 into 5"};
        QTest::newRow("with no empty slot the record stays")
            << QByteArrayList{"1:1\r\n", "2:changed\r\n", "3:3\r\n", "4:4\r\n", "5:5\r\n", "6:6\r\n", "7:7\r\n",
                              "8:8\r\n", "9:9\r\n", "10:10\r\n"}
            << QByteArrayList{"2:old\r\n|old typed\r\n"} << QByteArrayList{} << QList<int>{}
            << QByteArrayList{"1:1\r\n", "2:changed\r\n", "3:3\r\n", "4:4\r\n", "5:5\r\n", "6:6\r\n", "7:7\r\n",
                              "8:8\r\n", "9:9\r\n", "10:10\r\n"}
            << QList<int>{2} << QByteArrayList{"2 kept"};
        // There is no text to move, so the record goes without taking a slot.
        QTest::newRow("an emptied note whose file changed by hand leaves the file's text")
            << QByteArrayList{"2:changed\r\n"} << QByteArrayList{"2:old\r\n|\r\n"} << QByteArrayList{} << QList<int>{}
            << QByteArrayList{"2:changed\r\n"} << QList<int>{} << QByteArrayList{"2 discarded"};
        QTest::newRow("a damaged record is never written into a note")
            << QByteArrayList{"2:old\r\n"} << QByteArrayList{}
            << QByteArrayList{"2:" + recordBytes(2, baseFor("old\r\n"), "old typed\r\n").chopped(3)} << QList<int>{}
            << QByteArrayList{"2:old\r\n"} << QList<int>{2} << QByteArrayList{"2 kept"};
        // Slot 1 is a folder named like a note file. Reading it fails, which must not be taken for
        // emptiness, so slot 3 is used.
        QTest::newRow("a note file that cannot be read is no empty slot")
            << QByteArrayList{"1:<folder>", "2:changed\r\n"} << QByteArrayList{"2:old\r\n|old typed\r\n"}
            << QByteArrayList{} << QList<int>{} << QByteArrayList{"2:changed\r\n", "3:old typed\r\n"}
            << QList<int>{} << QByteArrayList{"2 into 3"};
        QTest::newRow("a note file that cannot be written sends the text to an empty slot")
            << QByteArrayList{"3:locked\r\n"} << QByteArrayList{"3:locked\r\n|locked edit\r\n"} << QByteArrayList{}
            << QList<int>{3} << QByteArrayList{"1:locked edit\r\n", "3:locked\r\n"} << QList<int>{}
            << QByteArrayList{"3 into 1"};
    }
    void replay()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QByteArrayList, records);
        QFETCH(QByteArrayList, raw);
        QFETCH(QList<int>, readOnly);
        QFETCH(QByteArrayList, filesAfter);
        QFETCH(QList<int>, recordsAfter);
        QFETCH(QByteArrayList, outcomes);
        WorkingFolder folder;
        for (const QByteArray &entry : files) {
            const auto [slot, bytes] = slotAndBytes(entry);
            if (bytes == "<folder>")
                QVERIFY(QDir().mkdir(QStringLiteral("Note%1.TXT").arg(slot)));
            else
                putFile(QStringLiteral("Note%1.TXT").arg(slot), bytes);
        }
        for (int slot : readOnly)
            QVERIFY(QFile::setPermissions(QStringLiteral("Note%1.TXT").arg(slot), QFile::ReadOwner | QFile::ReadGroup));
        // Kept until the end, so that a record that stays can be compared with the bytes it
        // started with. The raw entries are added last and would replace a records entry for the
        // same slot.
        QMap<int, QByteArray> recordFiles;
        for (const QByteArray &entry : records) {
            const auto [slot, pair] = slotAndBytes(entry);
            const QByteArrayList parts = pair.split('|');
            recordFiles[slot] = recordBytes(slot, baseFor(parts[0]), parts[1]);
        }
        for (const QByteArray &entry : raw) {
            const auto [slot, bytes] = slotAndBytes(entry);
            recordFiles[slot] = bytes;
        }
        for (auto it = recordFiles.cbegin(); it != recordFiles.cend(); ++it)
            putRecord(it.key(), it.value());

        QByteArrayList done;
        for (const RecoveryRecords::Replayed &r : RecoveryRecords::replay())
            done << outcomeText(r);
        QCOMPARE(done, outcomes);

        QByteArrayList after;
        // Goes two past the ten slots, so a text written to Note11.TXT or Note12.TXT would show up
        // as an extra entry.
        for (int slot = 1; slot <= 12; ++slot) {
            const QByteArray bytes = fileBytes(QStringLiteral("Note%1.TXT").arg(slot));
            if (bytes != "<missing>")
                after << QByteArray::number(slot) + ":" + bytes;
        }
        QCOMPARE(after, filesAfter);
        for (int slot = 1; slot <= 10; ++slot) {
            // A record that stays is left exactly as it was.
            const QByteArray expected = recordsAfter.contains(slot) ? recordFiles.value(slot) : QByteArray("<missing>");
            QCOMPARE(fileBytes(recordName(slot)), expected);
        }
        for (int slot : readOnly)
            QFile::setPermissions(QStringLiteral("Note%1.TXT").arg(slot), QFile::ReadOwner | QFile::WriteOwner);
    }
};

QTEST_APPLESS_MAIN(TestRecoveryRecords)
#include "tst_recoveryrecords.moc"
