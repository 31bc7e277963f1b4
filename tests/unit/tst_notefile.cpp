/*
 * Checks how a note's text becomes a file's bytes and how they read back: Windows-1252 where it
 * can hold the text, otherwise UTF-8 behind the mark EF BB BF, with one CR LF added at the end and
 * dropped again. Fixed rows pin down the edge cases, and slow one-at-a-time versions of both
 * directions serve as the measure for AnsiCodePage on pseudo-random input. The later tests read,
 * write and delete real files. NoteFile looks for these in the current folder, so a WorkingFolder
 * has to exist before a slot is touched.
 */
#include "io/ansicodepage.h"
#include "io/textfile.h"
#include "notes/notefile.h"
#include "tests/support/notefiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows-1252 from its published table: bytes 0x80 to 0x9F are these characters, the five
// it leaves undefined read as the control of the same number, and every other byte is the
// Latin-1 character of its own value.
QChar windows1252(unsigned char byte)
{
    // The index is the byte less 0x80: byte 0x93 is entry 19, U+201C. The five undefined bytes
    // hold their own number, so no two bytes share a character and encoding can search this table
    // backwards.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    return (byte >= 0x80 && byte < 0xA0) ? QChar(high[byte - 0x80]) : QChar(char16_t(byte));
}

// What a file's bytes read as, worked out slowly: UTF-8 when the mark is followed by valid
// UTF-8 (a second mark kept), each byte's character otherwise.
QString decodedOneByteAtATime(const QByteArray &bytes)
{
    const QByteArray mark("\xef\xbb\xbf");
    if (bytes.startsWith(mark)) {
        // Stateless makes a sequence cut off at the end an error instead of a wait for more input.
        // ConvertInitialBom keeps a second mark as U+FEFF, which the decoder would otherwise drop.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        // The decoder does its work when its result is turned into a QString, so hasError() means
        // something only after this line.
        const QString text = utf8(bytes.mid(mark.size()));
        // One bad sequence anywhere gives up UTF-8 for the whole file. The loop below then starts
        // from the first byte again, so the mark itself comes out as three letters.
        if (!utf8.hasError())
            return text;
    }
    QString text;
    // A char may be signed, so the cast is needed to have 0xE9 arrive as 233 and not as a negative
    // number.
    for (char byte : bytes)
        text += windows1252(static_cast<unsigned char>(byte));
    return text;
}

// A code point's UTF-8 bytes, from the encoding's definition; half a surrogate pair is the
// replacement character U+FFFD.
QByteArray utf8Of(char32_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        c = 0xFFFD;
    QByteArray bytes;
    if (c < 0x80) {
        bytes += char(c);
    } else if (c < 0x800) {
        // Two bytes carry 5 and 6 bits: U+00E9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
        bytes += char(0xC0 | (c >> 6));
        bytes += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC gives E2 82 AC.
        bytes += char(0xE0 | (c >> 12));
        bytes += char(0x80 | ((c >> 6) & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
    } else {
        // Four bytes carry 3, 6, 6 and 6 bits: U+1F4CC gives F0 9F 93 8C, the bytes in the emoji
        // row of roundTrip_data().
        bytes += char(0xF0 | (c >> 18));
        bytes += char(0x80 | ((c >> 12) & 0x3F));
        bytes += char(0x80 | ((c >> 6) & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
    }
    return bytes;
}

// Walks the UTF-16 units, joins a high half and the low half right behind it into one code point,
// and hands anything else to utf8Of() alone, where an unpaired half becomes U+FFFD.
QByteArray markedUtf8OneCharacterAtATime(const QString &text)
{
    QByteArray bytes("\xef\xbb\xbf");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Past the end the next unit counts as 0, which is no low half, so a high half at the very
        // end is unpaired.
        const char16_t next = i + 1 < text.size() ? text.at(i + 1).unicode() : 0;
        if (c >= 0xD800 && c < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            // For D83D DCCC this is 0x10000 + (0x3D << 10) + 0xCC = 0x1F4CC. The low half is used
            // up here, hence the extra step of i below.
            bytes += utf8Of(0x10000 + ((char32_t(c) - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else {
            bytes += utf8Of(c);
        }
    }
    return bytes;
}

// What a text is written as, worked out slowly: each character's Windows-1252 byte, looked
// up in the whole table; UTF-8 behind the mark when a character has none, or when the bytes
// would read back as the mark and UTF-8.
QByteArray encodedOneCharacterAtATime(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        int byte = 0;
        // A byte of 256 after the search means that no byte has this character. U+0080 is such a
        // case, because byte 0x80 is the euro sign.
        while (byte < 256 && windows1252(static_cast<unsigned char>(byte)) != c)
            ++byte;
        // One character without a byte sends the whole text to UTF-8, including what was already
        // encoded, since a file is in one form throughout.
        if (byte == 256)
            return markedUtf8OneCharacterAtATime(text);
        bytes += char(byte);
    }
    const QByteArray mark("\xef\xbb\xbf");
    if (bytes.startsWith(mark)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The text itself is not wanted, but turning it into a QString is what makes the decoder
        // run and set its error state.
        [[maybe_unused]] const QString rest = utf8(bytes.mid(mark.size()));
        // Valid UTF-8 behind these three bytes would be read as UTF-8, and the text would lose its
        // first three letters. With an error in it the file reads byte by byte, so the plain bytes
        // can stay.
        if (!utf8.hasError())
            return markedUtf8OneCharacterAtATime(text);
    }
    return bytes;
}

QByteArray allBytes()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    return all;
}

} // namespace

class TestNoteFile final : public QObject
{
    Q_OBJECT

private slots:
    void noteFileName_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << "Note1.TXT";
        QTest::newRow("7") << 7 << "Note7.TXT";
        QTest::newRow("10 has no leading zero") << 10 << "Note10.TXT";
    }
    void noteFileName()
    {
        QFETCH(int, slot);
        QFETCH(QString, name);
        QCOMPARE(NoteFile::noteFileName(slot), name);
    }

    // Texts whose bytes are fixed both ways: written, then read back unchanged.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray("\r\n");
        QTest::newRow("two lines") << QString("a\r\nb") << QByteArray("a\r\nb\r\n");
        // The text's own line break and the added one both go into the file. Reading drops just
        // one CR LF, so the text keeps its break.
        QTest::newRow("ends with a line break") << QString("a\r\n") << QByteArray("a\r\n\r\n");
        QTest::newRow("only a line break") << QString("\r\n") << QByteArray("\r\n\r\n");
        QTest::newRow("blanks, commas, quotes, empty lines")
            << QString("  \"x\", y  \r\n\r\n, z ") << QByteArray("  \"x\", y  \r\n\r\n, z \r\n");
        QTest::newRow("one blank") << QString(" ") << QByteArray(" \r\n");
        QTest::newRow("Latin-1 letters") << QString::fromUtf8("caf\u00e9 \u00fc") << QByteArray("caf\xe9 \xfc\r\n");
        QTest::newRow("Windows-1252 extras") << QString::fromUtf8("\u20ac \u201chi\u201d \u2013")
                                             << QByteArray("\x80 \x93hi\x94 \x96\r\n");
        // The literal is split because a hex escape takes in every hex digit that follows: "\xa0b"
        // would be one escape and not a byte and the letter b.
        QTest::newRow("no-break space") << QString::fromUtf8("a\u00a0b") << QByteArray("a\xa0" "b\r\n");
        QTest::newRow("beyond Windows-1252 goes UTF-8 with a mark")
            << QString::fromUtf8("\u65e5\u672c \u20ac") << QByteArray("\xef\xbb\xbf\xe6\x97\xa5\xe6\x9c\xac \xe2\x82\xac\r\n");
        QTest::newRow("emoji") << QString::fromUtf8("\U0001F4CC") << QByteArray("\xef\xbb\xbf\xf0\x9f\x93\x8c\r\n");
        // A text that begins with the three letters a mark reads as in Windows-1252 is written as
        // those bytes only when what follows could not be taken for UTF-8.
        QTest::newRow("mark's letters alone go UTF-8")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf") << QByteArray("\xef\xbb\xbf\xc3\xaf\xc2\xbb\xc2\xbf\r\n");
        // The first mark is the file's; after it the text's own three letters stand as UTF-8, two
        // bytes each: U+00EF is C3 AF, U+00BB is C2 BB and U+00BF is C2 BF.
        QTest::newRow("mark's letters before ASCII go UTF-8")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf" "abc") << QByteArray("\xef\xbb\xbf\xc3\xaf\xc2\xbb\xc2\xbf" "abc\r\n");
        // The letters U+00C3 and U+00A9 would be the bytes C3 A9 in Windows-1252, which is valid
        // UTF-8 for one other letter. The text would come back changed, so it goes out as UTF-8.
        QTest::newRow("mark's letters before letters that spell UTF-8 go UTF-8")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf" "caf\u00c3\u00a9")
            << QByteArray("\xef\xbb\xbf\xc3\xaf\xc2\xbb\xc2\xbf" "caf\xc3\x83\xc2\xa9\r\n");
        QTest::newRow("mark's letters twice go UTF-8")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf\u00ef\u00bb\u00bf" "x")
            << QByteArray("\xef\xbb\xbf\xc3\xaf\xc2\xbb\xc2\xbf\xc3\xaf\xc2\xbb\xc2\xbf" "x\r\n");
        QTest::newRow("mark's letters before bytes that are no UTF-8 stay Windows-1252")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf" "caf\u00e9 \u00ff\u00fe end")
            << QByteArray("\xef\xbb\xbf" "caf\xe9 \xff\xfe end\r\n");
        // C3 opens a two-byte sequence, and the CR added behind it cannot finish that, so the file
        // cannot be taken for UTF-8.
        QTest::newRow("mark's letters before a cut-off sequence stay Windows-1252")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf\u00c3") << QByteArray("\xef\xbb\xbf\xc3\r\n");
        // ED A0 80 has the shape of a three-byte sequence but would stand for U+D800, a surrogate,
        // which UTF-8 does not allow.
        QTest::newRow("mark's letters before an encoded surrogate stay Windows-1252")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf\u00ed\u00a0\u20ac") << QByteArray("\xef\xbb\xbf\xed\xa0\x80\r\n");
        QTest::newRow("mark's letters after the start stay Windows-1252")
            << QString::fromUtf16(u"a\u00ef\u00bb\u00bf") << QByteArray("a\xef\xbb\xbf\r\n");
        // QString::fromUtf16() would take a leading U+FEFF for a byte-order mark and drop it.
        QTest::newRow("a text beginning with U+FEFF keeps it")
            << QStringView(u"\ufeffabc").toString() << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "abc\r\n");
        // The same three bytes stand twice with different meanings: first the file's mark, then
        // the text's own character.
        QTest::newRow("U+FEFF alone") << QStringView(u"\ufeff").toString() << QByteArray("\xef\xbb\xbf\xef\xbb\xbf\r\n");
        QTest::newRow("U+FEFF inside") << QString::fromUtf16(u"a\ufeffb") << QByteArray("\xef\xbb\xbf" "a\xef\xbb\xbf" "b\r\n");
        QTest::newRow("noncharacters U+FDD0, U+FDD1, U+FFFE, U+FFFF")
            << QString::fromUtf16(u"\ufdd0\ufdd1\ufffe\uffff")
            << QByteArray("\xef\xbb\xbf\xef\xb7\x90\xef\xb7\x91\xef\xbf\xbe\xef\xbf\xbf\r\n");
        QTest::newRow("line and paragraph separators") << QString::fromUtf16(u"a\u2028b\u2029c")
                                                       << QByteArray("\xef\xbb\xbf" "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\r\n");
        QTest::newRow("replacement character") << QString::fromUtf16(u"\ufffd") << QByteArray("\xef\xbb\xbf\xef\xbf\xbd\r\n");
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(NoteFile::encodeNoteText(text), bytes);
        QCOMPARE(NoteFile::decodeNoteText(bytes), text);
    }

    // Files the program did not write itself: what their bytes read as.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("no final line break reads whole") << QByteArray("abc") << QString("abc");
        QTest::newRow("a lone LF at the end stays") << QByteArray("abc\n") << QString("abc\n");
        QTest::newRow("a lone CR at the end stays") << QByteArray("abc\r") << QString("abc\r");
        QTest::newRow("only one CR LF is dropped") << QByteArray("x\r\n\r\n\r\n") << QString("x\r\n\r\n");
        QTest::newRow("LF line breaks are kept") << QByteArray("a\nb\n") << QString("a\nb\n");
        QTest::newRow("mark and CR LF alone") << QByteArray("\xef\xbb\xbf\r\n") << QString();
        QTest::newRow("undefined bytes keep a character")
            << QByteArray("\x81\x8d\x8f\x90\x9d") << QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d");
        // The length is given because a plain C string would end at the NUL, leaving only "a".
        QTest::newRow("NUL byte is kept") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\u0000b", 3);
        // Behind a mark, bytes that are not UTF-8 throughout read one character a byte, the mark
        // as its three letters, so nothing turns into U+FFFD.
        QTest::newRow("mark before bytes that are no UTF-8 reads byte by byte")
            << QByteArray("\xef\xbb\xbf" "caf\xe9 \xff\xfe end\r\n")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf" "caf\u00e9 \u00ff\u00fe end");
        // The first three bytes behind the mark are a valid character, yet the stray 80 at the end
        // makes them read singly too: E6, then 97 as a dash, A5, and 80 as the euro sign.
        QTest::newRow("mark before valid UTF-8 and one stray byte at the end")
            << QByteArray("\xef\xbb\xbf\xe6\x97\xa5\x80")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf\u00e6\u2014\u00a5\u20ac");
        QTest::newRow("mark before an encoded surrogate")
            << QByteArray("\xef\xbb\xbf\xed\xa0\x80") << QString::fromUtf16(u"\u00ef\u00bb\u00bf\u00ed\u00a0\u20ac");
        QTest::newRow("mark before an overlong NUL")
            << QByteArray("\xef\xbb\xbf\xc0\x80") << QString::fromUtf16(u"\u00ef\u00bb\u00bf\u00c0\u20ac");
        // F4 90 80 80 works out to 0x110000, one past the last code point, so it is no valid UTF-8
        // although its lead and continuation bytes have the right shape.
        QTest::newRow("mark before a code point past U+10FFFF")
            << QByteArray("\xef\xbb\xbf\xf4\x90\x80\x80")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf\u00f4\u0090\u20ac\u20ac");
        QTest::newRow("mark before a cut-off sequence")
            << QByteArray("\xef\xbb\xbf" "a\xe2\x82") << QString::fromUtf16(u"\u00ef\u00bb\u00bf" "a\u00e2\u201a");
        QTest::newRow("mark before a second mark keeps the second")
            << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "x\r\n") << QStringView(u"\ufeffx").toString();
        QTest::newRow("mark before UTF-8 Windows-1252 could hold")
            << QByteArray("\xef\xbb\xbf" "caf\xc3\xa9\r\n") << QString::fromUtf16(u"caf\u00e9");
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(NoteFile::decodeNoteText(bytes), text);
    }

    // Every byte value survives a read and a write back.
    void everyByteSurvives()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        // The bytes start with 00, not with the mark, so this goes through Windows-1252 both ways.
        // It holds only because the five undefined bytes have characters of their own.
        QCOMPARE(AnsiCodePage::encode(AnsiCodePage::decode(all)), all);
    }

    // Every byte reads as its Windows-1252 character wherever it stands: at each place of a
    // run of other bytes, and in the last few bytes of a file as well as in its middle.
    void everyByteHasItsCharacter_data()
    {
        QTest::addColumn<char>("filler");
        QTest::addColumn<int>("length");
        QTest::newRow("among ASCII letters") << 'a' << 70;
        QTest::newRow("among Latin-1 letters") << '\xe9' << 70;
        QTest::newRow("among euro signs") << '\x80' << 70;
        QTest::newRow("among undefined bytes") << '\x9d' << 45;
        QTest::newRow("in a short file") << ' ' << 9;
        QTest::newRow("alone") << 'a' << 1;
    }
    void everyByteHasItsCharacter()
    {
        QFETCH(char, filler);
        QFETCH(int, length);
        const QChar fillerCharacter = windows1252(static_cast<unsigned char>(filler));
        for (int b = 0; b < 256; ++b) {
            // Only one byte differs from the filler, and the mark needs three different ones, so
            // it can never form here and each byte must read by the table. The first row alone
            // makes 256 * 70 = 17,920 comparisons, so a message is built only on a mismatch.
            for (int at = 0; at < length; ++at) {
                QByteArray bytes(length, filler);
                bytes[at] = static_cast<char>(b);
                QString text(length, fillerCharacter);
                text[at] = windows1252(static_cast<unsigned char>(b));
                if (AnsiCodePage::decode(bytes) != text)
                    QFAIL(qPrintable(QStringLiteral("byte 0x%1 at %2 of %3").arg(b, 2, 16, QLatin1Char('0')).arg(at).arg(length)));
            }
        }
    }

    // Reading bytes of every kind in any order gives what reading them one by one gives.
    void decodeMatchesOneByteAtATime_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("alphabet");
        QTest::newRow("ASCII and Windows-1252 extras") << QByteArray() << QByteArray("ab \r\n\x80\x93\x94\x9f");
        QTest::newRow("every byte") << QByteArray() << allBytes();
        QTest::newRow("mostly ASCII") << QByteArray() << QByteArray("abcdefghijklmnopqrstuvwxyz \r\n\x85");
        QTest::newRow("behind the mark, no UTF-8") << QByteArray("\xef\xbb\xbf") << allBytes();
        QTest::newRow("behind the mark, UTF-8 most of the time")
            << QByteArray("\xef\xbb\xbf") << QByteArray("ab\r\n\xef\xbb\xbf");
    }
    void decodeMatchesOneByteAtATime()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, alphabet);
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator random(1252);
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes = prefix;
            // 2,000 rounds give each length from 0 to 99 twenty times; at length 0 the prefix
            // stands alone.
            const int length = round % 100;
            for (int i = 0; i < length; ++i)
                bytes += alphabet.at(random.bounded(int(alphabet.size())));
            if (AnsiCodePage::decode(bytes) != decodedOneByteAtATime(bytes))
                QFAIL(qPrintable(QStringLiteral("bytes %1").arg(QString::fromLatin1(bytes.toHex(' ')))));
        }
    }

    // Writing texts of every kind of character in any order gives what writing them one by
    // one gives, alone and as a note file with its CR LF.
    void encodeMatchesOneCharacterAtATime_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("alphabet");
        QString everyByte;
        for (int b = 0; b < 256; ++b)
            everyByte += windows1252(static_cast<unsigned char>(b));
        QTest::newRow("every character of Windows-1252") << QString() << everyByte;
        QTest::newRow("ASCII and Windows-1252 extras")
            << QString() << QString::fromUtf16(u"ab \r\n\u20ac\u201c\u201d\u0081\u009d\u00e9");
        QTest::newRow("mostly ASCII, once in a while past Windows-1252")
            << QString() << QString::fromUtf16(u"abcdefghijklmnopqrstuvwxyz \r\n\u65e5");
        // Characters beside the edges of the code page, and ones whose low byte is a letter,
        // each now and then among characters that Windows-1252 holds.
        const QString fitting = QString::fromUtf16(u"abcdefghijklmnopqrstuvwxyz \u007f\u00a0\u00e9\u00ff\u20ac\u0081");
        const struct
        {
            const char *row;
            char16_t stranger;
        } strangers[] = {
            {"U+0080 among Windows-1252", 0x0080}, {"U+0085 among Windows-1252", 0x0085},
            {"U+009F among Windows-1252", 0x009f}, {"U+0100 among Windows-1252", 0x0100},
            {"U+0141, low byte 'A', among Windows-1252", 0x0141}, {"U+FF41, low byte 'a', among Windows-1252", 0xff41},
            {"U+2013's neighbour U+2012 among Windows-1252", 0x2012},
        };
        // The stranger is one character in 34 of the alphabet, so short texts often go without it
        // and stay Windows-1252 while long ones mostly turn into UTF-8. An encoder that kept just
        // the low byte would write U+0141 as 'A' and fail its row.
        for (const auto &[row, stranger] : strangers)
            QTest::newRow(row) << QString() << (fitting + QChar(stranger));
        // The two halves are drawn separately: a high one with a low one right behind it is the
        // pair U+1F4CC, and in any other order each half becomes U+FFFD.
        QTest::newRow("surrogates in pairs and alone")
            << QString() << (QString::fromUtf16(u"ab\u00e9") + QChar(0xd83d) + QChar(0xdccc));
        // Chance decides which form is right here: C3 followed by A9 is valid UTF-8 and forces the
        // marked form, while a single FF rules UTF-8 out and keeps the plain bytes.
        QTest::newRow("the mark's letters, then letters that may spell UTF-8")
            << QString::fromUtf16(u"\u00ef\u00bb\u00bf") << QString::fromUtf16(u"a\u00c3\u00a9\u00e2\u20ac\u00bf\u00ff");
        QTest::newRow("U+FEFF first") << QStringView(u"\ufeff").toString() << QString::fromUtf16(u"ab\u00e9\u20ac");
    }
    void encodeMatchesOneCharacterAtATime()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, alphabet);
        QRandomGenerator random(1252);
        for (int round = 0; round < 2000; ++round) {
            QString text = prefix;
            // Lengths around the sizes of the blocks that characters are written in.
            const int length = round % 100;
            for (int i = 0; i < length; ++i)
                text += alphabet.at(random.bounded(int(alphabet.size())));
            const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(text.utf16()),
                                                               text.size() * 2).toHex(' '));
            if (AnsiCodePage::encode(text) != encodedOneCharacterAtATime(text))
                QFAIL(qPrintable(QStringLiteral("text (UTF-16LE) %1").arg(hex)));
            // The expected bytes come from encoding text and CR LF as one string, so the choice
            // between the two forms is made for the file as a whole.
            if (NoteFile::encodeNoteText(text) != encodedOneCharacterAtATime(text + QLatin1String("\r\n")))
                QFAIL(qPrintable(QStringLiteral("note text (UTF-16LE) %1").arg(hex)));
        }
    }

    // Whether a file holds the empty text, told from its bytes: the same answer reading it
    // whole gives.
    void holdsEmptyText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("CR LF alone") << QByteArray("\r\n") << true;
        QTest::newRow("mark alone") << QByteArray("\xef\xbb\xbf") << true;
        QTest::newRow("mark and CR LF") << QByteArray("\xef\xbb\xbf\r\n") << true;
        QTest::newRow("two CR LF") << QByteArray("\r\n\r\n") << false;
        QTest::newRow("a lone CR") << QByteArray("\r") << false;
        QTest::newRow("a lone LF") << QByteArray("\n") << false;
        QTest::newRow("LF CR") << QByteArray("\n\r") << false;
        QTest::newRow("one blank") << QByteArray(" \r\n") << false;
        QTest::newRow("NUL byte") << QByteArray("\0", 1) << false;
        QTest::newRow("mark and a lone CR") << QByteArray("\xef\xbb\xbf\r") << false;
        QTest::newRow("mark and two CR LF") << QByteArray("\xef\xbb\xbf\r\n\r\n") << false;
        // The first mark is the file's own and the second is a U+FEFF in the text, so the text is
        // one character long and not empty.
        QTest::newRow("two marks") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf\r\n") << false;
        // Two of the mark's three bytes are no mark; they read as two letters of Windows-1252.
        QTest::newRow("mark cut short") << QByteArray("\xef\xbb\r\n") << false;
        QTest::newRow("mark before a byte that is no UTF-8") << QByteArray("\xef\xbb\xbf\xff") << false;
        QTest::newRow("CR LF before the mark") << QByteArray("\r\n\xef\xbb\xbf") << false;
        QTest::newRow("a text") << QByteArray("saved\r\n") << false;
        QTest::newRow("an undefined byte") << QByteArray("\x81\r\n") << false;
    }
    void holdsEmptyText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, empty);
        QCOMPARE(NoteFile::holdsEmptyText(bytes), empty);
        // Holds the quick answer to the full decoding, so the two cannot drift apart on a row
        // without a failure.
        QCOMPARE(NoteFile::decodeNoteText(bytes).isEmpty(), empty);
    }

    // A file read, edited and written: every byte the edit did not touch stays as it was,
    // unless the edited text would read back as other characters.
    void editKeepsUntouchedBytes_data()
    {
        // The places count characters of the decoded text, not bytes of the file. In a file that
        // reads byte by byte the mark takes up places 0 to 2; in a UTF-8 file it takes none.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("mark before bytes that are no UTF-8, one letter added")
            << QByteArray("\xef\xbb\xbf" "caf\xe9 \xff\xfe end\r\n") << 14 << 0 << QString("!")
            << QByteArray("\xef\xbb\xbf" "caf\xe9 \xff\xfe end!\r\n");
        QTest::newRow("mark before bytes that are no UTF-8, the mark's letters removed")
            << QByteArray("\xef\xbb\xbf" "caf\xe9 \xff\xfe end\r\n") << 0 << 3 << QString()
            << QByteArray("caf\xe9 \xff\xfe end\r\n");
        // The text is the mark's three letters, then "ab" and the letter for E9 at place 5.
        // Without that letter the plain bytes would pass for UTF-8, so the file changes form and
        // the three letters are written out in UTF-8.
        QTest::newRow("removing the only byte that is no UTF-8 makes it UTF-8")
            << QByteArray("\xef\xbb\xbf" "ab\xe9\r\n") << 5 << 1 << QString()
            << QByteArray("\xef\xbb\xbf\xc3\xaf\xc2\xbb\xc2\xbf" "ab\r\n");
        QTest::newRow("undefined bytes around an edit")
            << QByteArray("\x81\x8d\x8f\x90\x9d\r\n") << 2 << 1 << QString("x")
            << QByteArray("\x81\x8dx\x90\x9d\r\n");
        QTest::newRow("UTF-8 file, a letter added")
            << QByteArray("\xef\xbb\xbf\xe6\x97\xa5\r\n") << 1 << 0 << QString("!")
            << QByteArray("\xef\xbb\xbf\xe6\x97\xa5!\r\n");
        // What is left fits Windows-1252, so the file goes back to plain bytes and the mark goes
        // with it.
        QTest::newRow("UTF-8 file, the last character beyond Windows-1252 removed")
            << QByteArray("\xef\xbb\xbf" "a\xe6\x97\xa5\r\n") << 1 << 1 << QString()
            << QByteArray("a\r\n");
        QTest::newRow("second mark kept through an edit")
            << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "x\r\n") << 2 << 0 << QString("y")
            << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "xy\r\n");
    }
    void editKeepsUntouchedBytes()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, from);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(QByteArray, written);
        const QString edited = NoteFile::decodeNoteText(file).replace(from, removed, inserted);
        QCOMPARE(NoteFile::encodeNoteText(edited), written);
        // Even where an edit changes the form of the file, the text that reads back must be the
        // edited one.
        QCOMPARE(NoteFile::decodeNoteText(written), edited);
    }

    // UTF-8 has no way to write half a surrogate pair: the file gets U+FFFD in its place.
    void unpairedSurrogateIsWrittenAsReplacement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("high alone") << QString(QChar(0xd83d)) << QByteArray("\xef\xbb\xbf\xef\xbf\xbd\r\n")
                                    << QString::fromUtf16(u"\ufffd");
        QTest::newRow("low alone, between letters")
            << (QString("a") + QChar(0xdccc) + "b") << QByteArray("\xef\xbb\xbf" "a\xef\xbf\xbd" "b\r\n")
            << QString::fromUtf16(u"a\ufffdb");
        // The first high half is followed by another high half, so it is unpaired like the low one
        // before it. Only the last two units make a character, which leaves two U+FFFD and the
        // emoji.
        QTest::newRow("low before high, a pair after")
            << (QString(QChar(0xdccc)) + QChar(0xd83d) + QString::fromUtf16(u"\U0001F4CC"))
            << QByteArray("\xef\xbb\xbf\xef\xbf\xbd\xef\xbf\xbd\xf0\x9f\x93\x8c\r\n")
            << QString::fromUtf16(u"\ufffd\ufffd\U0001F4CC");
    }
    void unpairedSurrogateIsWrittenAsReplacement()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, readBack);
        QCOMPARE(NoteFile::encodeNoteText(text), bytes);
        QCOMPARE(NoteFile::decodeNoteText(bytes), readBack);
    }

    void writeAndReadFiles()
    {
        WorkingFolder folder;
        QVERIFY(NoteFile::writeNoteFile(3, "a\r\nb"));
        QCOMPARE(fileBytes(folder.file("Note3.TXT")), QByteArray("a\r\nb\r\n"));
        QCOMPARE(NoteFile::readNoteFile(3), QString("a\r\nb"));
        // Writing an empty text does not delete the file or leave the old note in it; the file
        // then holds CR LF alone.
        QVERIFY(NoteFile::writeNoteFile(3, ""));
        QCOMPARE(fileBytes(folder.file("Note3.TXT")), QByteArray("\r\n"));
        // No temporary file is left behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"Note3.TXT"});
    }

    // Whether New must keep off a slot: its file holds a text, or cannot be read at all.
    void holdsNote_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes"); // of a plain file
        QTest::addColumn<bool>("holds");
        QTest::newRow("missing file") << "missing" << QByteArray() << false;
        QTest::newRow("empty file") << "file" << QByteArray() << false;
        QTest::newRow("CR LF alone") << "file" << QByteArray("\r\n") << false;
        QTest::newRow("mark and CR LF alone") << "file" << QByteArray("\xef\xbb\xbf\r\n") << false;
        QTest::newRow("one blank") << "file" << QByteArray(" \r\n") << true;
        QTest::newRow("a text") << "file" << QByteArray("saved\r\n") << true;
        // From here on the file is there but its text cannot be had. That counts as holding a
        // note, so New would rather pass over a slot than write over something it could not read;
        // only a missing file is surely free.
        QTest::newRow("FIFO") << "FIFO" << QByteArray() << true;
        QTest::newRow("directory") << "directory" << QByteArray() << true;
        QTest::newRow("17 MiB file") << "17 MiB" << QByteArray() << true;
        QTest::newRow("write-only file") << "write-only" << QByteArray() << true;
    }
    void holdsNote()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, holds);
        WorkingFolder folder;
        if (kind == "file") {
            putFile("Note7.TXT", bytes);
        } else if (kind == "FIFO") {
            // Nobody opens the other end, so a plain blocking open for reading would wait forever.
            // The test can end only if holdsNote() does not do that.
            QCOMPARE(::mkfifo("Note7.TXT", 0644), 0);
        } else if (kind == "directory") {
            QVERIFY(QDir().mkdir("Note7.TXT"));
        } else if (kind == "17 MiB") {
            putFile("Note7.TXT", "x");
            // Grows the file with zero bytes to 17 MiB, past the 16 MB limit that the message for
            // a file too large speaks of.
            QVERIFY(QFile::resize("Note7.TXT", 17 * 1024 * 1024));
        } else if (kind == "write-only") {
            // The mode does not hold root back, so the file would be read and the row would show
            // nothing about a refusal.
            if (::geteuid() == 0)
                QSKIP("root may read a write-only file");
            putFile("Note7.TXT", "secret\r\n");
            QCOMPARE(::chmod("Note7.TXT", 0200), 0);
        }
        QCOMPARE(NoteFile::holdsNote(7), holds);
    }

    void missingFileReadsEmpty()
    {
        WorkingFolder folder;
        QCOMPARE(NoteFile::readNoteFile(4), QString());
        // The empty text above does not tell a missing file from an empty one; the optional from
        // readNoteBytes() does.
        QVERIFY(!NoteFile::readNoteBytes(4).has_value());
        NoteFile::deleteNoteFile(4); // nothing to delete, nothing happens
        QVERIFY(!QFile::exists(folder.file("Note4.TXT")));
    }

    void unreadableFileReadsEmpty()
    {
        WorkingFolder folder;
        QDir().mkdir("Note5.TXT"); // a folder in the file's place cannot be read as a file
        QCOMPARE(NoteFile::readNoteFile(5), QString());
    }

    void readOnlyFileIsLeftAlone()
    {
        WorkingFolder folder;
        const QString path = folder.file("Note2.TXT");
        putFile(path, "kept\r\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const TextFile::WriteResult outcome = NoteFile::writeNoteFile(2, "overwritten");
        QVERIFY(!outcome);
        QCOMPARE(outcome.failure, TextFile::WriteFailure::ReadOnly);
        QCOMPARE(fileBytes(path), QByteArray("kept\r\n"));
        // The listing also shows that the refused write left no second file beside the note.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"Note2.TXT"});
    }

    void replacedFileKeepsPermissions()
    {
        WorkingFolder folder;
        const QString path = folder.file("Note6.TXT");
        putFile(path, "old\r\n");
        // This mode gives the group reading only and others nothing, so a file written anew with
        // common default permissions would be noticed.
        const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, mode));
        QVERIFY(NoteFile::writeNoteFile(6, "new"));
        QCOMPARE(fileBytes(path), QByteArray("new\r\n"));
        // permissions() also reports what the current user may do in the User flags. They were not
        // part of the mode that was set, so they are masked out before comparing.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), mode);
    }

    void unwritableFolderFails()
    {
        WorkingFolder folder;
        QDir().mkdir("locked");
        QFile::setPermissions(folder.file("locked"), QFile::ReadOwner | QFile::ExeOwner);
        // Root writes in any folder, whatever its mode, so there the refusal cannot be shown.
        QFile probe(folder.file("locked/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            // The right to write is given back before QSKIP leaves the function, so that the
            // working folder can be cleared away.
            QFile::setPermissions(folder.file("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user may write in a folder that refuses writing (root)");
        }
        QDir::setCurrent(folder.file("locked"));
        // The results are kept and checked only after the folder and its mode are put back. A
        // failing QVERIFY returns at once and would leave later tests in the locked folder.
        const bool written = bool(NoteFile::writeNoteFile(1, "x"));
        const bool left = QFile::exists("Note1.TXT");
        QDir::setCurrent(folder.path());
        QFile::setPermissions(folder.file("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        QVERIFY(!left);
    }

    void deleteRemovesOnlyItsOwnFile()
    {
        WorkingFolder folder;
        for (int slot : {1, 2, 10})
            QVERIFY(NoteFile::writeNoteFile(slot, "x"));
        putFile(folder.file("Note12.TXT"), "a\r\n");
        NoteFile::deleteNoteFile(1);
        // Note10.TXT begins like Note1.TXT and must survive, as must Note12.TXT, which belongs to
        // no slot. Sorting by name puts both before Note2.TXT.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Note10.TXT", "Note12.TXT", "Note2.TXT"}));
    }
};

// Nothing here needs an application object or an event loop, so the tests run without one.
QTEST_APPLESS_MAIN(TestNoteFile)
#include "tst_notefile.moc"
