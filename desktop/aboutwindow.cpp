#include "desktop/aboutwindow.h"

#include "platform/x11/dialogstacking.h"
#include "widgets/accessibility.h"
#include "widgets/pictures.h"
#include "widgets/solidfacebutton.h"
#include "widgets/twips.h"
#include "widgets/widgetcolours.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr QColor blueText{0, 0, 255};
constexpr QColor darkRedText{128, 0, 0};

void setColours(QWidget *widget, const QColor &text)
{
    WidgetColours::setBackground(widget, WidgetColours::padColour);
    WidgetColours::set(widget, QPalette::WindowText, text);
}

QLabel *addLabel(QWidget *window, const char *name, const QString &text, const QRect &twips,
                 const QColor &colour)
{
    auto *label = new QLabel(text, window);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(Twips::toScreenRect(twips.x(), twips.y(), twips.width(), twips.height()));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    setColours(label, colour);
    return label;
}

// The faces the window was drawn with; where they are not installed, the style hint picks a
// plain sans-serif for the name and a script face, if there is one, for the second line.
QFont face(const QString &family, double points, QFont::StyleHint hint)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    font.setStyleHint(hint);
    return font;
}

} // namespace

// A dialog of the whole program: the window manager keeps it above the notes, even when a
// note is clicked.
AboutWindow::AboutWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbt"));
    setWindowTitle(QStringLiteral("About This Software"));
    setAccessibleName(windowTitle());
    Accessibility::presentAsWindow(this);
    setWindowIcon(Pictures::programIcon());
    setColours(this, WidgetColours::designText);
    // The geometry of a top-level widget is its inner area, so the frame goes around it.
    const QRect place = Twips::toScreenRect(4245, 3735, 3555, 2910);
    setGeometry(place);
    setFixedSize(place.size());
    DialogStacking::keepAboveTheProgram(this);

    Pictures::addPushPin(this, 1320);

    QLabel *name = addLabel(this, "Label1", QStringLiteral("Pinlets v.2.0"), QRect(120, 480, 2535, 495), blueText);
    name->setFont(face(QStringLiteral("MS Sans Serif"), 18, QFont::SansSerif));
    QLabel *line = addLabel(this, "Label2", QStringLiteral("Stick it down!"), QRect(720, 840, 2295, 375), darkRedText);
    line->setFont(face(QStringLiteral("Ribbon131 Bd BT"), 15.75, QFont::Cursive));
    addLabel(this, "Label3",
             QStringLiteral("Kestrow Software\nwww.example.org\npinlets@example.org\nLicence: GPL-3.0-or-later"),
             QRect(120, 1440, 3255, 1095), darkRedText);

    m_ok = new SharedPaletteButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setGeometry(Twips::toScreenRect(1320, 2520, 975, 375));
    m_ok->setDefault(true);
    setFocusProxy(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &QWidget::close);
}

void AboutWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The labels take no focus, so the keyboard goes to OK.
    m_ok->setFocus(Qt::OtherFocusReason);
}

void AboutWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}
