#pragma once

#include <QColor>
#include <QString>

class NoteSlots;

// Colouring the ten note windows: each window first, then its text area. A closed slot's
// window is created hidden to take the colour, so afterwards all ten windows exist.
namespace NoteColouring {

void colourAllNotes(NoteSlots &notes, const QColor &colour);

// Colours all notes by the theme the code names; a code that names none changes nothing.
void applyTheme(NoteSlots &notes, const QString &code);

} // namespace NoteColouring
