// Times the steps a note file's bytes go through on their way to the text area, on 1 MB:
// decoding (Windows-1252, or UTF-8 behind the mark), the note file's own decoding with its
// closing CR LF, the line-feed form the text area is given, and telling an empty note from
// its bytes. Each figure has its yardstick beside it: Qt's own Latin-1 and UTF-8 conversions,
// which do no more than one pass that widens every byte.
//
//   pinlets-codec-bench [QtTest options] [function[:row]...]     e.g. "decode:prose"

#include "io/ansicodepage.h"
#include "io/linebreaks.h"
#include "notes/notefile.h"

#include <QTest>

namespace {

constexpr qsizetype megabyte = 1024 * 1024;

// Lines of about 60 characters with CR LF breaks, and the file's closing CR LF. "prose" has an
// accented letter every few words and a curly quote now and then, as a note typed in
// Windows-1252 has; "ASCII" has none; "UTF-8" is prose beyond Windows-1252 behind the mark.
QByteArray noteBytes(const QByteArray &kind)
{
    const QList<QByteArray> words = kind == "ASCII"
        ? QList<QByteArray>{"note ", "remember ", "the ", "meeting ", "at ", "ten; ", "milk, ", "tea. "}
        : kind == "UTF-8"
        ? QList<QByteArray>{"note ", "caf\xc3\xa9 ", "\xe2\x80\x9cten\xe2\x80\x9d ", "\xd0\xbc\xd0\xb8\xd1\x80 ",
                            "the ", "\xe2\x82\xac" "5 ", "tea. ", "\xf0\x9f\x93\x8c "}
        : QList<QByteArray>{"note ", "caf\xe9 ", "\x93ten\x94 ", "na\xefve ", "the ", "\x80" "5 ", "tea. ", "at "};
    QByteArray bytes = kind == "UTF-8" ? QByteArray("\xef\xbb\xbf") : QByteArray();
    bytes.reserve(megabyte + 64);
    qsizetype lineLength = 0;
    for (qsizetype i = 0; bytes.size() < megabyte - 2; ++i) {
        const QByteArray &word = words.at((i * 5 + i / 7) % words.size());
        bytes += word;
        lineLength += word.size();
        if (lineLength > 60) {
            bytes += "\r\n";
            lineLength = 0;
        }
    }
    bytes += "\r\n";
    return bytes;
}

void addKinds()
{
    QTest::addColumn<QByteArray>("bytes");
    for (const char *kind : {"prose", "ASCII", "UTF-8"})
        QTest::newRow(kind) << noteBytes(kind);
}

} // namespace

class CodecBench final : public QObject
{
    Q_OBJECT

private slots:
    void decode_data() { addKinds(); }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QString text;
        QBENCHMARK {
            text = AnsiCodePage::decode(bytes);
        }
        QVERIFY(text.size() > 0);
    }

    // The yardstick: a Latin-1 file (or a UTF-8 one behind the mark) read by Qt alone.
    void qtAlone_data() { addKinds(); }
    void qtAlone()
    {
        QFETCH(QByteArray, bytes);
        const bool utf8 = bytes.startsWith("\xef\xbb\xbf");
        QString text;
        QBENCHMARK {
            text = utf8 ? QString::fromUtf8(QByteArrayView(bytes).sliced(3)) : QString::fromLatin1(bytes);
        }
        QVERIFY(text.size() > 0);
    }

    void decodeNoteText_data() { addKinds(); }
    void decodeNoteText()
    {
        QFETCH(QByteArray, bytes);
        QString text;
        QBENCHMARK {
            text = NoteFile::decodeNoteText(bytes);
        }
        QVERIFY(text.size() > 0);
    }

    void toLineFeeds_data() { addKinds(); }
    void toLineFeeds()
    {
        QFETCH(QByteArray, bytes);
        const QString text = AnsiCodePage::decode(bytes);
        QString shown;
        QBENCHMARK {
            shown = LineBreaks::toLineFeeds(text);
        }
        QVERIFY(shown.size() > 0);
    }

    // Whether a note is empty, as the records and Restore ask it of every file: decoding it
    // whole, and asking the bytes.
    void emptyByDecoding_data() { addKinds(); }
    void emptyByDecoding()
    {
        QFETCH(QByteArray, bytes);
        bool empty = true;
        QBENCHMARK {
            empty = NoteFile::decodeNoteText(bytes).isEmpty();
        }
        QVERIFY(!empty);
    }
    void emptyFromBytes_data() { addKinds(); }
    void emptyFromBytes()
    {
        QFETCH(QByteArray, bytes);
        bool empty = true;
        QBENCHMARK {
            empty = NoteFile::holdsEmptyText(bytes);
        }
        QVERIFY(!empty);
    }
};

QTEST_APPLESS_MAIN(CodecBench)
#include "codecbench.moc"
