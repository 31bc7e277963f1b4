#include "notes/keepbothplan.h"

#include "notes/notefile.h"

namespace KeepBoth {

Plan plan(const std::optional<TextFile::ReadResult> &known, const TextFile::ReadResult &now,
          const QByteArray &ownBytes, const QList<int> &freeSlots)
{
    // A removed file, or one emptied, holds nothing of anyone's to keep.
    if (now.status != TextFile::ReadStatus::Read || !NoteFile::holdsNote(now))
        return {};
    if (known && now == *known)
        return {};
    // Both computers ended up with the same text: there is only one to keep.
    if (now.bytes == ownBytes)
        return {};
    if (freeSlots.isEmpty())
        return {Plan::Step::NoFreeSlot, 0};
    return {Plan::Step::OtherTextFirst, freeSlots.first()};
}

} // namespace KeepBoth
