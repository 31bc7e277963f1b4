#include "print/noteprinter.h"

#include "notes/noteslots.h"
#include "platform/pageprinter.h"
#include "print/printgeometry.h"
#include "print/printpage.h"

NotePrinter::NotePrinter(NoteSlots &notes)
    : m_slots(notes), m_layout([] { return new PrintLayout; })
{
}

void NotePrinter::printNotes()
{
    PrintLayout *page = m_layout.get();
    for (int number = 1; number <= PrintGeometry::boxCount; ++number)
        page->setBoxText(number, m_slots.text(number));
    // The page is drawn later, on the print thread, from the notes as they are now. A page that
    // could not be printed is not reported: the boxes keep their new texts and the program goes
    // on.
    const PrintPage::Content content = PrintPage::capture(*page);
    PagePrinter::printPage(QStringLiteral("Pinlets"), [content](QPainter &painter, double dpiX, double dpiY) {
        PrintPage::paint(painter, content, dpiX, dpiY);
    });
}
