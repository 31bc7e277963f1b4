#include "notes/outsidechange.h"

#include "notes/notefile.h"

namespace OutsideChange {

Step stepFor(const SlotNow &slot)
{
    const TextFile::ReadResult known = slot.known.value_or(TextFile::ReadResult{});
    if (slot.file == known)
        return Step::Nothing;
    if (!slot.shown)
        return NoteFile::holdsNote(slot.file) && slot.file.status == TextFile::ReadStatus::Read ? Step::OpenNote
                                                                                               : Step::Nothing;
    // Typing is never changed under the cursor: the save keeps both texts instead.
    if (slot.edited)
        return Step::Nothing;
    switch (slot.file.status) {
    case TextFile::ReadStatus::Read:
        return Step::ShowFileText;
    case TextFile::ReadStatus::Missing:
        return Step::CloseNote;
    case TextFile::ReadStatus::NotRegularFile:
    case TextFile::ReadStatus::Unreadable:
    case TextFile::ReadStatus::TooLarge:
        // Nothing can be shown of it, and the save already refuses to write over it.
        break;
    }
    return Step::Nothing;
}

} // namespace OutsideChange
