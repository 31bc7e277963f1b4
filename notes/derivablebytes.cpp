#include "notes/derivablebytes.h"

#include "io/ansicodepage.h"

namespace DerivableBytes {

bool areDerivable(QByteArrayView bytes)
{
    // Behind a mark, valid UTF-8 reads as UTF-8 and need not write back the same; even a mark
    // before invalid UTF-8, which would, is not worth checking the whole file for.
    return bytes.endsWith(QByteArrayView("\r\n")) && !bytes.startsWith(AnsiCodePage::utf8Mark);
}

} // namespace DerivableBytes
