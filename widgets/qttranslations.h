#pragma once

#include <QLocale>

// The texts that Qt itself supplies (a question's Yes and No, the text areas' context menu)
// in the user's language. The program's own texts are English and stay so.
namespace QtTranslations {

// Installs Qt's catalogue for the locale's languages in the running application, in place of
// any this installed before; false when Qt has none for them, and Qt's texts stay English.
bool install(const QLocale &locale = QLocale::system());

} // namespace QtTranslations
