#include "colour/colourchooser.h"

#include "colour/notecolouring.h"
#include "colour/themetable.h"
#include "notes/noteslots.h"
#include "platform/x11/taskbar.h"
#include "widgets/accessibility.h"
#include "widgets/pictures.h"
#include "widgets/solidfacebutton.h"
#include "widgets/twips.h"
#include "widgets/widgetcolours.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr QColor chooserBack{128, 128, 255};
constexpr int optionLeft = 360, optionFirstTop = 240, optionSize = 255;
constexpr int labelLeft = 840, labelFirstTop = 120, labelWidth = 1935, labelHeight = 495;
constexpr int rowStep = 600;

// Option buttons draw their face in the button colour, so both take the background.
void setBack(QWidget *widget, const QColor &colour)
{
    WidgetColours::setBackground(widget, colour);
    WidgetColours::set(widget, QPalette::Button, colour);
}

// The swatches' face: MS Sans Serif where it is installed, a bold sans-serif otherwise.
QFont swatchFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), 18, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

ColourChooser::ColourChooser(NoteSlots &notes, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_notes(notes)
{
    setObjectName(QStringLiteral("frmColor"));
    setWindowTitle(QStringLiteral("Choose Color"));
    setAccessibleName(windowTitle());
    Accessibility::presentAsWindow(this);
    setWindowIcon(Pictures::programIcon());
    setBack(this, chooserBack);
    const QRect place = Twips::toScreenRect(4560, 2580, 3030, 3600);
    setGeometry(place);
    setFixedSize(place.size());

    const QFont font = swatchFont();
    for (int i = 0; i < static_cast<int>(Themes::table.size()); ++i) {
        const Theme &theme = Themes::table[static_cast<std::size_t>(i)];
        auto *option = new QRadioButton(this);
        option->setObjectName(QLatin1String(theme.optionName));
        // The button shows no caption: the swatch beside it names the colour, and so does its name.
        option->setAccessibleName(QLatin1String(theme.labelText));
        option->setGeometry(Twips::toScreenRect(optionLeft, optionFirstTop + i * rowStep, optionSize, optionSize));
        setBack(option, chooserBack);
        connect(option, &QRadioButton::clicked, this, [this, i] { optionClicked(i); });
        m_options[static_cast<std::size_t>(i)] = option;

        auto *label = new QLabel(QLatin1String(theme.labelText), this);
        label->setObjectName(QLatin1String(theme.labelName));
        label->setGeometry(Twips::toScreenRect(labelLeft, labelFirstTop + i * rowStep, labelWidth, labelHeight));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(font);
        setBack(label, theme.swatch);
        // The option carries the same words as its name, and with them its state.
        Accessibility::leaveWordsToControl(label);
    }
    for (std::size_t i = 1; i < m_options.size(); ++i)
        setTabOrder(m_options[i - 1], m_options[i]);

    auto *ok = new SharedPaletteButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setGeometry(Twips::toScreenRect(1200, 3120, 1095, 375));
    // OK keeps the runtime's own button colours rather than the chooser's blue.
    WidgetColours::usePlatformColours(ok);
    setTabOrder(m_options.back(), ok);
    connect(ok, &QPushButton::clicked, this, [this] { emit confirmed(selectedCode()); });

    Taskbar::keepOff(this);
    // The rule goes with the chooser: once it is closed, every window is born in the pad colour.
    connect(&m_notes, &NoteSlots::windowCreated, this, &ColourChooser::colourNewNote);
}

QRadioButton *ColourChooser::option(int theme) const
{
    return m_options.at(static_cast<std::size_t>(theme));
}

bool ColourChooser::isSelected(int theme) const
{
    return option(theme)->isChecked();
}

std::optional<QString> ColourChooser::selectedCode() const
{
    std::optional<QString> code;
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i]->isChecked())
            code = QLatin1String(Themes::table[i].code);
    }
    return code;
}

void ColourChooser::optionClicked(int theme)
{
    if (isSelected(theme))
        NoteColouring::colourAllNotes(m_notes, Themes::table[static_cast<std::size_t>(theme)].noteColour);
}

void ColourChooser::colourNewNote(NoteWindow *note)
{
    // Only window 1 has this step; windows 2 to 10 are always born in the pad colour.
    if (note->slot() == 1 && isSelected(Themes::orange))
        NoteColouring::colourNote(note, Themes::table[Themes::orange].noteColour);
}

void ColourChooser::closeEvent(QCloseEvent *event)
{
    // The chooser is borderless and ends through OK (or with the program), neither of which
    // sends a close event; a window manager's close request is ignored.
    event->ignore();
}
