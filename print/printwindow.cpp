/*
 * Builds the title label and the note boxes as child widgets, sized from twips for the screen, and
 * holds the texts for one page. PrintCommand fills the boxes, then PageDrawing::capture() copies
 * texts and fonts out, so that drawing no longer needs this window. Each text is held twice:
 * unchanged in m_texts, which the page is drawn from, and with plain line feeds in its box.
 */
#include "print/printwindow.h"

#include "io/linebreaks.h"
#include "platform/x11/taskbar.h"
#include "print/printgeometry.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {
QRect onScreen(const QRect &twips)
{
    // The sizes here follow the screen; the printed page is scaled from the same twips by
    // PrintGeometry::toDevice() instead.
    return Twips::toScreenRect(twips.x(), twips.y(), twips.width(), twips.height());
}

// Ribbon131 Bd BT is a script face that few desktops have; the hint lets the font matcher
// stand in another script face rather than the plain default.
QFont designTitleFont()
{
    QFont font(QString::fromLatin1(PrintGeometry::titleFamily), PrintGeometry::titlePointSize);
    font.setStyleHint(QFont::Cursive);
    font.setWeight(QFont::Normal);
    return font;
}
} // namespace

// With CustomizeWindowHint the window has only the title bar parts named here, so no minimise or
// maximise button is asked for.
PrintWindow::PrintWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Open Pinlets"));
    const QRect inner = onScreen(PrintGeometry::windowArea().translated(PrintGeometry::windowLeft,
                                                                        PrintGeometry::windowTop));
    setGeometry(inner);
    setFixedSize(inner.size());
    setWindowState(Qt::WindowMaximized);
    Taskbar::keepOff(this);

    m_title = new QLabel(QString::fromLatin1(PrintGeometry::titleText), this);
    m_title->setObjectName(QStringLiteral("Label1"));
    // The same alignment as the printed title, which PageDrawing::paint() centres at the top of
    // the same rectangle.
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_title->setFont(designTitleFont());
    m_title->setGeometry(onScreen(PrintGeometry::title()));

    for (int number = 1; number <= NoteSlots::count; ++number) {
        auto *box = new QPlainTextEdit(this);
        box->setObjectName(QStringLiteral("Text%1").arg(number));
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        box->setGeometry(onScreen(PrintGeometry::box(number)));
        // Stored before the first setBoxText(), which would otherwise find a null pointer in this
        // place.
        m_boxes[static_cast<std::size_t>(number - 1)] = box;
        setBoxText(number, QStringLiteral(" "));
    }
}

QPlainTextEdit *PrintWindow::box(int number) const
{
    Q_ASSERT(number >= 1 && number <= NoteSlots::count);
    // Numbers start at 1 and the array at 0: box 10 is element 9. Q_ASSERT checks the range in
    // debug builds only, so callers must keep to it.
    return m_boxes[static_cast<std::size_t>(number - 1)];
}

QString PrintWindow::boxText(int number) const
{
    Q_ASSERT(number >= 1 && number <= NoteSlots::count);
    return m_texts[static_cast<std::size_t>(number - 1)];
}

void PrintWindow::setBoxText(int number, const QString &text)
{
    Q_ASSERT(number >= 1 && number <= NoteSlots::count);
    // Typing into a box does not change this copy; only this method does, and it is what boxText()
    // returns.
    m_texts[static_cast<std::size_t>(number - 1)] = text;
    // The box itself shows plain line feeds; the text it was given keeps its CR LF pairs.
    box(number)->setPlainText(LineBreaks::toLineFeeds(text));
}

QFont PrintWindow::boxFont() const
{
    // No box is given its own font when built, so the first one's serves for the whole page.
    return box(1)->font();
}

QString PrintWindow::titleText() const
{
    return m_title->text();
}

QFont PrintWindow::titleFont() const
{
    // Still in points, as set on the label; capture() converts only fonts given in pixels.
    return m_title->font();
}
