// Round trips of the note file codec, for libFuzzer. Each input is taken as the bytes of a
// file and as a UTF-16 text a user could have typed. Any broken promise aborts, with the input.
#include "io/ansicodepage.h"
#include "notes/derivablebytes.h"
#include "notes/notefile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QByteArray mark("\xEF\xBB\xBF");
// The mark's three bytes read as Windows-1252 letters.
const QString markLetters = QString::fromUtf16(u"\u00EF\u00BB\u00BF");

void require(bool holds, const char *promise, const QByteArray &input)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\ninput: %s\n", promise, input.toHex(' ').constData());
    std::abort();
}

// The text with every unpaired surrogate as U+FFFD: all that UTF-8 can hold of it.
QString paired(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i).isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (out.at(i).isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// Whether Windows-1252 has a byte for every character, from its published table: ASCII, the
// Latin-1 letters from U+00A0, the 27 characters of bytes 0x80 to 0x9F, and the five bytes it
// leaves undefined, read as the control characters of the same number.
bool fitsWindows1252(const QString &text)
{
    static const QString high = QString::fromUtf16(
        u"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D\u2018"
        u"\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178"
        u"\u0081\u008D\u008F\u0090\u009D");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x100 || (u >= 0x80 && u < 0xA0)) {
            if (!high.contains(c))
                return false;
        }
    }
    return true;
}

// What a text is written as, worked out one character at a time: each character's byte from
// the code page's table, or the whole text as UTF-8 behind the mark when one has none or when
// the bytes would read back as the mark and UTF-8.
QByteArray encodedOneCharacterAtATime(const QString &text)
{
    static const QString high = QString::fromUtf16(
        u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
        u"\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178");
    QByteArray bytes;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            bytes += char(u);
        } else if (const qsizetype at = high.indexOf(c); at >= 0) {
            bytes += char(0x80 + at);
        } else {
            return mark + paired(text).toUtf8();
        }
    }
    if (bytes.startsWith(mark) && QByteArrayView(bytes).sliced(mark.size()).isValidUtf8())
        return mark + paired(text).toUtf8();
    return bytes;
}

bool isMarkedUtf8(const QByteArray &bytes)
{
    return bytes.startsWith(mark) && QByteArrayView(bytes).sliced(mark.size()).isValidUtf8();
}

// What bytes read as, worked out slowly: UTF-8 behind the mark when all of the rest is valid
// UTF-8 (a second mark kept as U+FEFF), otherwise each byte as its Windows-1252 character.
QString decodedOneByteAtATime(const QByteArray &bytes)
{
    if (bytes.startsWith(mark)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString text = utf8(QByteArrayView(bytes).sliced(mark.size()));
        if (!utf8.hasError())
            return text;
    }
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text;
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        text += QChar((b >= 0x80 && b < 0xA0) ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

// A text goes into a file and back.
void textRoundTrip(const QString &text, const QByteArray &input)
{
    const QString expected = paired(text);
    const QByteArray bytes = AnsiCodePage::encode(text);
    require(bytes == encodedOneCharacterAtATime(text), "encoding writes what writing one character at a time writes",
            input);
    require(AnsiCodePage::decode(bytes) == expected, "decode(encode(text)) == text", input);

    // As a note file has it: the text, then CR LF, which reading cuts off again.
    const QByteArray file = AnsiCodePage::encode(text + QLatin1String("\r\n"));
    require(file.endsWith("\r\n"), "a written line ends in CR LF", input);
    require(NoteFile::encodeNoteText(text) == file, "a note's file bytes are its text and CR LF encoded as one", input);
    require(AnsiCodePage::decode(file.chopped(2)) == expected,
            "a text written with its line end reads back without it", input);

    if (!fitsWindows1252(text)) {
        require(bytes == mark + expected.toUtf8(), "a text Windows-1252 cannot hold is UTF-8 behind a mark", input);
    } else if (!bytes.startsWith(mark)) {
        require(bytes.size() == text.size(), "Windows-1252 is one byte a character", input);
    } else if (bytes.size() == text.size()) {
        // Windows-1252 bytes that begin like a mark: right only when the rest is no UTF-8.
        require(text.startsWith(markLetters) && !isMarkedUtf8(bytes),
                "Windows-1252 behind mark-like bytes is never valid UTF-8", input);
    } else {
        require(text.startsWith(markLetters) && bytes == mark + text.toUtf8(),
                "a Windows-1252 text goes UTF-8 only when it begins with the mark's letters", input);
    }
}

// A file's bytes are read and written back.
void bytesRoundTrip(const QByteArray &bytes)
{
    const QString text = AnsiCodePage::decode(bytes);
    require(text == decodedOneByteAtATime(bytes), "decoding reads what reading one byte at a time reads", bytes);
    require(NoteFile::holdsEmptyText(bytes) == NoteFile::decodeNoteText(bytes).isEmpty(),
            "a note file's bytes tell the empty text as decoding them does", bytes);
    require(paired(text) == text, "a read text holds no unpaired surrogate", bytes);
    const QByteArray written = AnsiCodePage::encode(text);
    require(AnsiCodePage::decode(written) == text, "decode(encode(decode(bytes))) == decode(bytes)", bytes);
    require(AnsiCodePage::encode(AnsiCodePage::decode(written)) == written,
            "what the codec writes, it writes again the same", bytes);

    if (!isMarkedUtf8(bytes)) {
        require(text.size() == bytes.size(), "bytes that are no marked UTF-8 read one character a byte", bytes);
        require(written == bytes, "bytes that are no marked UTF-8 come back byte for byte", bytes);
        return;
    }
    require(text.toUtf8() == QByteArrayView(bytes).sliced(mark.size()), "marked UTF-8 reads as UTF-8, a second mark kept", bytes);
    if (!fitsWindows1252(text))
        require(written == bytes, "UTF-8 beyond Windows-1252 comes back byte for byte", bytes);
}

// A note that keeps only its text writes its file's bytes again from that text: whenever it
// may, the text must give back those very bytes.
void derivedBytes(const QByteArray &bytes)
{
    if (!DerivableBytes::areDerivable(bytes))
        return;
    const QString text = NoteFile::decodeNoteText(bytes);
    require(NoteFile::encodeNoteText(text) == bytes, "bytes said to follow from their text are that text written again", bytes);
    require(DerivableBytes::areTextWritten(text, bytes), "bytes that follow from their text are told to be it", bytes);
}

// Bytes told to be a text written again are what writing it gives.
void textWritten(const QString &text, const QByteArray &bytes, const QByteArray &input)
{
    if (DerivableBytes::areTextWritten(text, bytes))
        require(NoteFile::encodeNoteText(text) == bytes, "bytes told to be a text written again are so", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    bytesRoundTrip(bytes);
    // Behind the mark too, so that the UTF-8 side is reached as often as the other.
    bytesRoundTrip(mark + bytes);
    // As note files: as they are, behind the mark, and closed by the CR LF a note file ends in.
    for (const QByteArray &file : {bytes, mark + bytes, bytes + "\r\n", mark + bytes + "\r\n"})
        derivedBytes(file);

    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));
    textRoundTrip(text, bytes);
    textRoundTrip(QChar(0xFEFF) + text, bytes);
    // A text that begins with the mark's letters and goes on in the input's bytes, each read
    // as its Windows-1252 letter ('x' first, so that the input's own mark is letters too).
    textRoundTrip(markLetters + AnsiCodePage::decode("x" + bytes).sliced(1), bytes);
    // The text against the input's bytes, and against the text's own bytes with a character
    // in them changed, as a file changed by another program would hold them.
    const QByteArray file = bytes + "\r\n";
    textWritten(text, file, bytes);
    textWritten(AnsiCodePage::decode("x" + bytes).sliced(1), file, bytes);
    if (!bytes.isEmpty()) {
        QString changed = AnsiCodePage::decode("x" + bytes).sliced(1);
        changed[0] = text.isEmpty() ? QChar(u'\u20AC') : text.at(0);
        textWritten(changed, file, bytes);
    }
    return 0;
}
