// An LD_PRELOAD library that lets an end-to-end script read what the program's message boxes
// say: Qt on X11 offers no way to copy a box's text, and a person reads it from the screen.
// Each message box, when shown, is appended to the file named by PINLETS_BOX_LOG as
//   === box
//   <window title>
//   <text, one or more lines>
// The program itself is not changed: the library only watches the events of the real boxes.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QDialog>
#include <QLabel>
#include <QObject>

namespace {

class BoxProbe final : public QObject
{
public:
    explicit BoxProbe(const QString &logPath, QObject *parent)
        : QObject(parent)
        , m_logPath(logPath)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *box = qobject_cast<QDialog *>(watched);
            if (box && box->objectName() == QLatin1String("messageBox"))
                record(box);
        }
        return false;
    }

private:
    // The program's message box is a dialog named "messageBox" whose text is the label
    // "messageText".
    void record(const QDialog *box) const
    {
        const auto *text = box->findChild<QLabel *>(QStringLiteral("messageText"));
        QFile log(m_logPath);
        if (!text || !log.open(QIODevice::Append))
            return;
        log.write("=== box\n" + box->windowTitle().toUtf8() + '\n' + text->text().toUtf8() + '\n');
    }

    QString m_logPath;
};

void installProbe()
{
    const QString logPath = qEnvironmentVariable("PINLETS_BOX_LOG");
    if (logPath.isEmpty())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new BoxProbe(logPath, app));
}

} // namespace

// Runs when the program makes its application object, after the library was loaded.
Q_COREAPP_STARTUP_FUNCTION(installProbe)
