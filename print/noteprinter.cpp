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
    // A page that could not be printed is not reported: the boxes keep their new texts and
    // the program goes on.
    PagePrinter::printPage(QStringLiteral("Pinlets"), [page](QPainter &painter, double dpiX, double dpiY) {
        PrintPage::paint(painter, *page, dpiX, dpiY);
    });
}
