#include "platform/qttranslations.h"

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
    // Most languages have a catalogue of their own for Qt's base module; a few (Swedish,
    // Slovenian, ...) only the older catalogue of the whole of Qt.
    const bool found = translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)
                       || translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder);
    if (!found || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

} // namespace QtTranslations
