#include "widgets/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace QtTranslations {

bool install(const QLocale &locale)
{
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }

    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The texts the program shows all come from Qt's base module. The older catalogues of the
    // whole of Qt that a few languages still have date from before these texts were written.
    const bool found = translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder);
    if (!found || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

} // namespace QtTranslations
