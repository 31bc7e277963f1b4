#pragma once

#include "platform/windowholder.h"
#include "print/printlayout.h"

class NoteSlots;

// Print: lays the ten notes out on one page under the title and sends it to the default
// printer, with no dialog and no message. The layout window is made on the first request and
// stays, hidden, for the next.
class NotePrinter final
{
public:
    explicit NotePrinter(NoteSlots &notes);
    NotePrinter(const NotePrinter &) = delete;
    NotePrinter &operator=(const NotePrinter &) = delete;

    // Fills every box from its note as it is now, then prints one page. Reading a closed note
    // creates its window hidden, with the empty text.
    void printNotes();

    // The layout window, or nullptr before the first request.
    PrintLayout *layout() const { return m_layout.peek(); }

private:
    NoteSlots &m_slots;
    WindowHolder<PrintLayout> m_layout;
};
