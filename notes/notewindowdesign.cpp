/*
 * Keeps the layout of each note window in one compile-time table and looks it up by slot number.
 */
#include "notes/notewindowdesign.h"

#include "notes/noteslots.h"

#include <QtGlobal>

#include <array>

namespace NoteDesign {

namespace {
// Rows stand in slot order and their values in the member order of NoteWindowDesign, so moving a
// member there means moving its column here.
constexpr std::array<NoteWindowDesign, NoteSlots::count> designs = {{
    {-75, 1455, 3030, 1950, 1200, false, true},
    {15, 3990, 3030, 1950, 1320, false, false},
    {-15, 6450, 3030, 1950, 1320, false, false},
    {3075, 1455, 3015, 1950, 1320, false, false},
    {3150, 3960, 3030, 1950, 1320, false, false},
    {3165, 6465, 3030, 1950, 1200, false, false},
    {6225, 1440, 3030, 1950, 1200, false, false},
    {6315, 3945, 3030, 1935, 1200, false, false},
    {6375, 6465, 3030, 1950, 1440, false, false},
    {9375, 1425, 3030, 1950, 1320, true, false},
}};
} // namespace

const NoteWindowDesign &forSlot(int slot)
{
    // Slots count from 1 and the array from 0: slot 10 reads designs[9].
    Q_ASSERT(slot >= 1 && slot <= NoteSlots::count);
    return designs[static_cast<std::size_t>(slot - 1)];
}

} // namespace NoteDesign
