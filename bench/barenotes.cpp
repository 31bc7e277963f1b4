// The floor for starting with notes: the bare window, after ten frameless tool windows, each
// with a plain text area holding NoteN.TXT from the working folder, much as the notes stand.
// What this costs above the bare window is what ten shown notes cost any Qt Widgets program.
#include "bench/barewindow.h"

#include <QFile>
#include <QPlainTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    for (int slot = 1; slot <= 10; ++slot) {
        QFile file(QStringLiteral("Note%1.TXT").arg(slot));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        auto *note = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        note->setGeometry(20 + 200 * ((slot - 1) % 5), 100 + 160 * ((slot - 1) / 5), 202, 130);
        auto *text = new QPlainTextEdit(note);
        text->setGeometry(8, 16, 185, 105);
        note->show();
        text->setPlainText(QString::fromLatin1(file.readAll()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
    return runBareWindow();
}
