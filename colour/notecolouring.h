#pragma once

#include <QColor>
#include <QString>

class NoteSlots;
class NoteWindow;

// Colouring note windows: each window first, then its text area.
namespace NoteColouring {

void colourNote(NoteWindow *note, const QColor &colour);

// A closed slot's window is created hidden to take the colour, so afterwards all ten windows
// exist.
void colourAllNotes(NoteSlots &notes, const QColor &colour);

// Colours all notes by the theme the code names; a code that names none changes nothing.
void applyTheme(NoteSlots &notes, const QString &code);

} // namespace NoteColouring
