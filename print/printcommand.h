#pragma once

#include "platform/windowholder.h"
#include "print/printwindow.h"

class NoteSlots;

// The Print command: puts the ten notes into the print window's boxes under the title and
// sends the page to the default printer, with no dialog and no message. The print window is
// made on the first request and stays, hidden, for the next.
class PrintCommand final
{
public:
    explicit PrintCommand(NoteSlots &notes);
    PrintCommand(const PrintCommand &) = delete;
    PrintCommand &operator=(const PrintCommand &) = delete;

    // Fills every box from its note as it is now, then prints one page. Reading a closed note
    // creates its window hidden, with the empty text.
    void printNotes();

    // The print window, or nullptr before the first request.
    PrintWindow *printWindow() const { return m_window.peek(); }

private:
    NoteSlots &m_slots;
    WindowHolder<PrintWindow> m_window;
};
