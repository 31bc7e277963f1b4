#include "print/printcommand.h"

#include "notes/noteslots.h"
#include "platform/pageprinter.h"
#include "print/pagedrawing.h"

PrintCommand::PrintCommand(NoteSlots &notes)
    : m_slots(notes), m_window([] { return new PrintWindow; })
{
}

void PrintCommand::printNotes()
{
    PrintWindow *window = m_window.get();
    for (int number = 1; number <= NoteSlots::count; ++number)
        window->setBoxText(number, m_slots.text(number));
    // The page is drawn later, on the print thread, from the notes as they are now. A page that
    // could not be printed is not reported: the boxes keep their new texts and the program goes
    // on.
    const PageDrawing::Content content = PageDrawing::capture(*window);
    PagePrinter::printPage(QStringLiteral("Pinlets"), [content](QPainter &painter, double dpiX, double dpiY) {
        PageDrawing::paint(painter, content, dpiX, dpiY);
    });
}
