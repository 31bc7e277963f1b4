#pragma once

#include "platform/pageprinter.h"

#include <QString>

// Qt's print support, and the print system it reaches, are needed by the first page and not
// before: the desktop's printing lives in a module of its own, loaded when the first page goes
// out, so that no start of the program loads that library.
namespace PrintModule {

// The module's file name without its suffix, and the entry it offers: prints one page on the
// desktop's default printer, at once, on the thread it is called on; false if it did not print.
inline constexpr char fileName[] = "pinlets-print";
inline constexpr char entryName[] = "pinletsPrintPage";
using PrintPage = bool (*)(const QString &jobName, const PagePrinter::PaintPage &paint);

// The module's entry, loaded on the first call from any thread: first beside the program, as a
// build leaves it, then in the program's own folder of the library folder, as it is installed.
// Null when no module could be loaded, and then no page prints.
PrintPage printPage();

} // namespace PrintModule
