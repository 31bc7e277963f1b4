/*
 * Builds a window of one title label and numbered text boxes, placed from the twips of the page,
 * and keeps each box's text as it was given. NotePrinter writes the boxes through setBoxText() and
 * then captures the page from this window. The getters read back the stored texts and the widgets'
 * own fonts, so the widgets must be used on the window thread.
 */
#include "print/printlayout.h"

#include "platform/taskbar.h"
#include "platform/twips.h"
#include "print/printgeometry.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {
QRect onScreen(const QRect &twips)
{
    return Twips::toScreenRect(twips.x(), twips.y(), twips.width(), twips.height());
}

// Ribbon131 Bd BT is a script face that few desktops have; the hint lets the font matcher
// stand in another script face rather than the plain default.
QFont designTitleFont()
{
    // 18 points are 360 twips, which fits the title label's height of 495.
    QFont font(QString::fromLatin1(PrintGeometry::titleFamily), PrintGeometry::titlePointSize);
    font.setStyleHint(QFont::Cursive);
    font.setWeight(QFont::Normal);
    return font;
}
} // namespace

// CustomizeWindowHint drops the default window buttons, so the title bar has just the parts listed
// after it.
PrintLayout::PrintLayout(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Open Pinlets"));
    const QRect inner = onScreen(PrintGeometry::layoutArea().translated(PrintGeometry::windowLeft,
                                                                        PrintGeometry::windowTop));
    setGeometry(inner);
    setFixedSize(inner.size());
    setWindowState(Qt::WindowMaximized);
    Taskbar::keepOff(this);

    m_title = new QLabel(QString::fromLatin1(PrintGeometry::titleText), this);
    m_title->setObjectName(QStringLiteral("Label1"));
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_title->setFont(designTitleFont());
    m_title->setGeometry(onScreen(PrintGeometry::title()));

    for (int number = 1; number <= PrintGeometry::boxCount; ++number) {
        // The parent owns the box and deletes it; m_boxes merely points to it.
        auto *box = new QPlainTextEdit(this);
        box->setObjectName(QStringLiteral("Text%1").arg(number));
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        box->setGeometry(onScreen(PrintGeometry::box(number)));
        // Must come before setBoxText(), which reaches the widget through this array.
        m_boxes[static_cast<std::size_t>(number - 1)] = box;
        setBoxText(number, QStringLiteral(" "));
    }
}

QPlainTextEdit *PrintLayout::box(int number) const
{
    Q_ASSERT(number >= 1 && number <= PrintGeometry::boxCount);
    return m_boxes[static_cast<std::size_t>(number - 1)];
}

QString PrintLayout::boxText(int number) const
{
    Q_ASSERT(number >= 1 && number <= PrintGeometry::boxCount);
    // Comes from the stored copy, not the widget, whose line breaks have been changed.
    return m_texts[static_cast<std::size_t>(number - 1)];
}

void PrintLayout::setBoxText(int number, const QString &text)
{
    Q_ASSERT(number >= 1 && number <= PrintGeometry::boxCount);
    m_texts[static_cast<std::size_t>(number - 1)] = text;
    // The box itself shows plain line feeds; the text it was given keeps its CR LF pairs.
    QString shown = text;
    // The pairs go first: were lone CRs replaced before them, "a\r\nb" would become "a\n\nb", with
    // an empty line between.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box(number)->setPlainText(shown);
}

QFont PrintLayout::boxFont() const
{
    // The constructor gives no box a font of its own, so box 1 answers for them all.
    return box(1)->font();
}

QString PrintLayout::titleText() const
{
    return m_title->text();
}

QFont PrintLayout::titleFont() const
{
    return m_title->font();
}
