/*
 * Resolves a theme code to one colour and hands it down, slot by slot, to each note's window and
 * text area.
 */
#include "colour/notecolouring.h"

#include "colour/themetable.h"
#include "notes/noteslots.h"

namespace NoteColouring {

void colourNote(NoteWindow *note, const QColor &colour)
{
    note->setBackColour(colour);
    note->setTextBackColour(colour);
}

void colourAllNotes(NoteSlots &notes, const QColor &colour)
{
    // Slots are numbered from 1, so count itself is the last.
    for (int slot = 1; slot <= NoteSlots::count; ++slot)
        colourNote(notes.window(slot), colour);
}

void applyTheme(NoteSlots &notes, const QString &code)
{
    if (const auto colour = Themes::themeColor(code))
        colourAllNotes(notes, *colour);
}

} // namespace NoteColouring
