#include "notes/notewindow.h"

#include "notes/notetextedit.h"
#include "notes/notewindowdesign.h"
#include "platform/x11/placeaftermap.h"
#include "platform/x11/taskbar.h"
#include "widgets/accessibility.h"
#include "widgets/pictures.h"
#include "widgets/solidfacebutton.h"
#include "widgets/twips.h"
#include "widgets/widgetcolours.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

// An ordinary window, not a tool window: the toolkit makes a tool window transient for the
// whole program, and a window manager then keeps it above the program's own Help and About.
NoteWindow::NoteWindow(int slot, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_slot(slot)
{
    const NoteWindowDesign &design = NoteDesign::forSlot(slot);
    setObjectName(QStringLiteral("FrmNote%1").arg(slot));
    setWindowTitle(QStringLiteral("Pinlet Note %1").arg(slot));
    setAccessibleName(windowTitle());
    Accessibility::presentAsWindow(this);
    setWindowIcon(Pictures::programIcon());
    WidgetColours::setBackground(this, WidgetColours::padColour);

    const QRect place = Twips::toScreenRect(design.left, design.top, design.width, design.height);
    setGeometry(place);
    setFixedSize(place.size());

    // Painted first, so the text area and the button lie above the pin.
    Pictures::addPushPin(this, design.pictureLeft());

    m_text = new NoteTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtNote%1").arg(slot));
    // A screen reader names the text by its note, as the window's title does.
    m_text->setAccessibleName(QStringLiteral("Pinlet Note %1").arg(slot));
    m_text->setGeometry(Twips::toScreenRect(NoteDesign::textLeft, NoteDesign::textTop,
                                            NoteDesign::textWidth, NoteDesign::textHeight));
    WidgetColours::setTextBackground(m_text, WidgetColours::padColour);
    // A note with a text is shown at once: restoring ten long notes then lays each out once.
    m_text->setFillsAtFirstShow(true);

    // Window 1's button wears the pad colour; the others keep the platform's button.
    m_delete = design.padButton
                   ? static_cast<QPushButton *>(new SolidFaceButton(tr("Delete"), WidgetColours::padColour, this))
                   : new SharedPaletteButton(tr("Delete"), this);
    m_delete->setObjectName(QStringLiteral("cmdDel"));
    // Ten buttons read "Delete": the name says which note each one takes away.
    m_delete->setAccessibleName(QStringLiteral("Delete Pinlet %1").arg(slot));
    m_delete->setAccessibleDescription(QStringLiteral("Closes Pinlet %1 and deletes its file").arg(slot));
    m_delete->setGeometry(Twips::toScreenRect(design.deleteLeft, NoteDesign::deleteTop,
                                              NoteDesign::deleteWidth, NoteDesign::deleteHeight));

    setTabOrder(m_text, m_delete);
    setFocusProxy(m_text);
    connect(m_delete, &QPushButton::clicked, this, [this] { emit deleteClicked(m_slot); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (m_text->isEdited())
            emit textEdited(m_slot);
    });

    Taskbar::keepOff(this);
    // Windows 1 and 3 begin left of the screen's edge, and stay there under every window manager.
    PlaceAfterMap::keep(this);
}

void NoteWindow::showForTyping()
{
    if (isVisible()) {
        activateWindow();
        m_text->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_showingForTyping = true;
    show();
    m_showingForTyping = false;
}

QString NoteWindow::text() const
{
    return m_text->text();
}

void NoteWindow::setText(const QString &text)
{
    m_text->setText(text);
}

QColor NoteWindow::backColour() const
{
    return palette().color(QPalette::Window);
}

void NoteWindow::setBackColour(const QColor &colour)
{
    WidgetColours::setBackground(this, colour);
}

QColor NoteWindow::textBackColour() const
{
    return m_text->palette().color(QPalette::Base);
}

void NoteWindow::setTextBackColour(const QColor &colour)
{
    WidgetColours::setTextBackground(m_text, colour);
}

void NoteWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The frame line: one pixel wide, unfilled, so the pad colour shows inside it.
    const NoteWindowDesign &design = NoteDesign::forSlot(m_slot);
    const QRect frame = Twips::toScreenRect(0, 0, NoteDesign::frameWidth, NoteDesign::frameHeight);
    QPainter painter(this);
    // The other windows' line is the design's window text, which stays dark under any scheme.
    painter.setPen(QPen(design.greyFrame ? NoteDesign::greyFrameColour
                                         : palette().color(QPalette::WindowText),
                        0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void NoteWindow::showEvent(QShowEvent *event)
{
    // A note that appears while the program is in use is ready for typing. The notes that come
    // with the start leave the keyboard to the control window shown right after them: a request
    // of their own, or a window manager that focuses each window it maps, could otherwise give
    // a note the keyboard after the control window took it.
    // A note the user asked for takes the keyboard even when no window of the program is
    // active, as with no window manager once the note that held the keyboard was deleted.
    // The toolkit reads Qt::WA_ShowWithoutActivating only when it makes the native window, so
    // the window's own flag is set at every show; on X11 it maps the window with a user time
    // of 0, which asks the window manager not to focus it.
    const bool takesKeyboard = m_showingForTyping || QApplication::activeWindow() != nullptr;
    if (QWindow *native = windowHandle())
        native->setProperty("_q_showWithoutActivating", !takesKeyboard);
    QWidget::showEvent(event);
    if (takesKeyboard)
        activateWindow();
    m_text->setFocus(Qt::OtherFocusReason);
}

void NoteWindow::closeEvent(QCloseEvent *event)
{
    // A note has no close box: a window manager's close (Alt+F4) would hide it with its text,
    // and Save All and Exit would then pass over it. The program's own closing (Save All,
    // Delete, Exit) drops the window without a close event, so it still works.
    event->ignore();
}
