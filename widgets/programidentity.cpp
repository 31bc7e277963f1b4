#include "widgets/programidentity.h"

#include "widgets/pictures.h"

#include <QApplication>

namespace ProgramIdentity {

void applyToApplication()
{
    // The X window class is taken from the application name, and a desktop matches it to the
    // desktop entry's StartupWMClass.
    QCoreApplication::setApplicationName(QStringLiteral("Pinlets"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopFileName));
    QApplication::setWindowIcon(Pictures::programIcon());
}

} // namespace ProgramIdentity
