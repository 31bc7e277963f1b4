#include "io/ansicodepage.h"

#include <QStringDecoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

namespace AnsiCodePage {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the code page is Latin-1. Undefined bytes map
// to the C1 control of the same value so that reading and writing back keeps every byte.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character of every byte, looked up once per byte instead of tested.
constexpr std::array<char16_t, 256> characterOf = [] {
    std::array<char16_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = (b >= 0x80 && b < 0xA0) ? highControls[b - 0x80] : char16_t(b);
    return table;
}();

#if defined(__SSE2__)
// Sixteen bytes widened as Latin-1 is; the bits of those from 0x80 to 0x9F, the only bytes
// whose character is not the byte's own value.
unsigned widen(const unsigned char *in, char16_t *out)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    const __m128i topThree = _mm_and_si128(bytes, _mm_set1_epi8(char(0xE0)));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(topThree, _mm_set1_epi8(char(0x80)))));
}
#endif

// The characters of a block of bytes: widened, then the few that need the table from it.
constexpr qsizetype blockSize = 32;
void decodeBlock(const unsigned char *in, char16_t *out)
{
#if defined(__SSE2__)
    for (unsigned high = widen(in, out) | widen(in + 16, out + 16) << 16; high != 0; high &= high - 1) {
        const int i = std::countr_zero(high);
        out[i] = characterOf[in[i]];
    }
#else
    for (qsizetype i = 0; i < blockSize; ++i)
        out[i] = characterOf[in[i]];
#endif
}

constexpr qsizetype encodeBlockSize = 16;

// The byte for a character, or -1 when Windows-1252 has none.
int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < highControls.size(); ++i) {
        if (highControls[i] == c)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

#if defined(__SSE2__)
// Eight characters narrowed to their low bytes, and a mask with 0xFFFF for each that is not
// its own byte: past Latin-1, or from U+0080 to U+009F.
__m128i lowBytes(const char16_t *in, __m128i *special)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i zero = _mm_setzero_si128();
    const __m128i latin1 = _mm_cmpeq_epi16(_mm_and_si128(chars, _mm_set1_epi16(short(0xFF00))), zero);
    const __m128i c1 = _mm_cmpeq_epi16(_mm_and_si128(chars, _mm_set1_epi16(short(0xFFE0))), _mm_set1_epi16(0x80));
    *special = _mm_or_si128(_mm_andnot_si128(latin1, _mm_set1_epi16(-1)), c1);
    return _mm_and_si128(chars, _mm_set1_epi16(0x00FF));
}
#endif

// The bytes of a block of characters: narrowed at once, then the few that are not their own
// byte looked up. False when one of them has no byte.
bool encodeBlock(const char16_t *in, unsigned char *out)
{
#if defined(__SSE2__)
    __m128i specialLow, specialHigh;
    const __m128i low = lowBytes(in, &specialLow);
    const __m128i high = lowBytes(in + 8, &specialHigh);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(low, high));
    for (unsigned special = unsigned(_mm_movemask_epi8(_mm_packs_epi16(specialLow, specialHigh))); special != 0;
         special &= special - 1) {
        const int i = std::countr_zero(special);
        const int b = byteFor(in[i]);
        if (b < 0)
            return false;
        out[i] = static_cast<unsigned char>(b);
    }
#else
    for (qsizetype i = 0; i < encodeBlockSize; ++i) {
        const int b = byteFor(in[i]);
        if (b < 0)
            return false;
        out[i] = static_cast<unsigned char>(b);
    }
#endif
    return true;
}

// The text of bytes that are UTF-8 throughout, or nothing when any byte is not: an invalid
// or cut-off sequence, an encoded surrogate, a code point past U+10FFFF. A mark at the start
// of these bytes is a character of the text, not a second mark to skip.
std::optional<QString> fromValidUtf8(QByteArrayView bytes)
{
    // One pass that decodes and checks; a check first and QString::fromUtf8 after it are no
    // quicker, and fromUtf8 would drop a mark that follows the file's own.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// Where the first surrogate at or after from stands that is not one of a pair; the text's
// size when every one there is.
qsizetype loneSurrogateFrom(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return i;
    }
    return size;
}

// UTF-8 has no way to write half a surrogate pair; U+FFFD says a character was there. The
// first lone one is at first.
QString withPairedSurrogates(QStringView text, qsizetype first)
{
    QString paired = text.toString();
    for (qsizetype i = first; i < paired.size(); i = loneSurrogateFrom(paired, i + 1))
        paired[i] = QChar::ReplacementCharacter;
    return paired;
}

QByteArray markedUtf8(QStringView text, QByteArrayView asciiTail)
{
    // Most texts have no half pair, and are not copied to mend one.
    const qsizetype lone = loneSurrogateFrom(text, 0);
    const QByteArray utf8 = lone == text.size() ? text.toUtf8() : withPairedSurrogates(text, lone).toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8Mark.size() + utf8.size() + asciiTail.size());
    bytes += utf8Mark;
    bytes += utf8;
    bytes += asciiTail;
    return bytes;
}

} // namespace

QByteArray encode(QStringView text, QByteArrayView asciiTail)
{
    QByteArray bytes(text.size() + asciiTail.size(), Qt::Uninitialized);
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    for (; end - in >= encodeBlockSize; in += encodeBlockSize, out += encodeBlockSize) {
        if (!encodeBlock(in, out))
            return markedUtf8(text, asciiTail);
    }
    for (; in != end; ++in) {
        const int b = byteFor(*in);
        if (b < 0)
            return markedUtf8(text, asciiTail);
        *out++ = static_cast<unsigned char>(b);
    }
    std::copy(asciiTail.cbegin(), asciiTail.cend(), reinterpret_cast<char *>(out));
    // Bytes that would read back as a mark and UTF-8 would come back as other characters.
    if (bytes.startsWith(utf8Mark) && fromValidUtf8(QByteArrayView(bytes).sliced(utf8Mark.size())))
        return markedUtf8(text, asciiTail);
    return bytes;
}

QString decode(QByteArrayView bytes)
{
    if (bytes.startsWith(utf8Mark)) {
        if (std::optional<QString> text = fromValidUtf8(bytes.sliced(utf8Mark.size())))
            return *text;
    }
    QString text(bytes.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = in + bytes.size();
    for (; end - in >= blockSize; in += blockSize, out += blockSize)
        decodeBlock(in, out);
    for (; in != end; ++in)
        *out++ = characterOf[*in];
    return text;
}

char16_t characterForByte(unsigned char byte)
{
    return characterOf[byte];
}

} // namespace AnsiCodePage
