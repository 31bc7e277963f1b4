#include "platform/printmodule.h"

#include <QCoreApplication>
#include <QLibrary>

namespace PrintModule {

PrintPage printPage()
{
    static const PrintPage entry = [] {
        const QString programFolder = QCoreApplication::applicationDirPath();
        const QString name = QString::fromLatin1(fileName);
        for (const QString &path : {programFolder + u'/' + name,
                                    programFolder + QString::fromLatin1("/../" PINLETS_INSTALL_LIBDIR "/pinlets/") + name}) {
            // The module stays loaded for the rest of the run: nothing unloads it.
            QLibrary module(path);
            if (auto found = reinterpret_cast<PrintPage>(module.resolve(entryName)))
                return found;
        }
        return PrintPage(nullptr);
    }();
    return entry;
}

} // namespace PrintModule
