#include "notes/derivablebytes.h"

#include "io/ansicodepage.h"

#include <QLatin1StringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

namespace DerivableBytes {

namespace {
// Whether any byte is one of 0x80 to 0x9F, looked for sixteen bytes at a time.
bool holdsHighBytes(QByteArrayView bytes)
{
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = in + bytes.size();
#if defined(__SSE2__)
    __m128i found = _mm_setzero_si128();
    for (; end - in >= 16; in += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        found = _mm_or_si128(found, _mm_cmpeq_epi8(_mm_and_si128(chunk, _mm_set1_epi8(char(0xE0))),
                                                   _mm_set1_epi8(char(0x80))));
    }
    if (_mm_movemask_epi8(found) != 0)
        return true;
#endif
    for (; in != end; ++in) {
        if ((*in & 0xE0) == 0x80)
            return true;
    }
    return false;
}
} // namespace

bool areDerivable(QByteArrayView bytes)
{
    // Behind a mark, valid UTF-8 reads as UTF-8 and need not write back the same; even a mark
    // before invalid UTF-8, which would, is not worth checking the whole file for.
    return bytes.endsWith(QByteArrayView("\r\n")) && !bytes.startsWith(AnsiCodePage::utf8Mark);
}

bool areTextWritten(QStringView text, QByteArrayView bytes)
{
    if (bytes.size() != text.size() + 2 || !areDerivable(bytes))
        return false;
    // Every byte but 0x80 to 0x9F reads as Latin-1 does, which Qt compares many at a time; a
    // block with any of those bytes (where a C1 control in the text would pass for a match as
    // Latin-1), or one that differs from its text so, is looked at one byte at a time.
    constexpr qsizetype block = 4096;
    for (qsizetype start = 0; start < text.size(); start += block) {
        const QStringView chars = text.sliced(start, std::min(block, text.size() - start));
        const QByteArrayView part = bytes.sliced(start, chars.size());
        if (!holdsHighBytes(part) && chars == QLatin1StringView(part.data(), part.size()))
            continue;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const auto byte = static_cast<unsigned char>(part[i]);
            if (chars[i].unicode() != AnsiCodePage::characterForByte(byte))
                return false;
        }
    }
    return true;
}

} // namespace DerivableBytes
