#include "desktop/helpviewer.h"

#include "platform/x11/dialogstacking.h"
#include "widgets/accessibility.h"
#include "widgets/pictures.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <cctype>

namespace {

// The title of a window that has no document to name it.
constexpr char plainTitle[] = "Pinlets Help";

enum class FileProblem { None, Missing, Folder, Unreadable, NotHtml };

// An HTML file opens with a tag, a comment or a doctype, after at most a byte-order mark and
// white space; a Windows Help file or plain text does not.
bool startsWithMarkup(QByteArray head)
{
    if (head.startsWith("\xef\xbb\xbf"))
        head.remove(0, 3);
    head = head.trimmed();
    return head.size() > 1 && head.front() == '<' && (std::isalpha(uchar(head.at(1))) || head.at(1) == '!');
}

// QTextBrowser shows an empty page for a file it cannot load, and any other file as a jumble
// of text, so the viewer looks first.
FileProblem problemWith(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileProblem::Missing;
    if (info.isDir())
        return FileProblem::Folder;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileProblem::Unreadable;
    return startsWithMarkup(file.read(4096)) ? FileProblem::None : FileProblem::NotHtml;
}

QString inWords(FileProblem problem)
{
    switch (problem) {
    case FileProblem::Missing:
        return QStringLiteral("there is no such file");
    case FileProblem::Folder:
        return QStringLiteral("it is a folder, not a file");
    case FileProblem::Unreadable:
        return QStringLiteral("it cannot be read");
    case FileProblem::NotHtml:
        return QStringLiteral("it is not an HTML help file");
    case FileProblem::None:
        break;
    }
    return {};
}

// The text of the heading that carries the anchor, or of the first heading for the top of the
// document, which is the contents.
QString topicHeading(const QTextDocument *document, const QString &anchor)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (anchor.isEmpty()) {
            if (block.blockFormat().headingLevel() > 0)
                return block.text();
            continue;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return block.text();
        }
    }
    return {};
}

} // namespace

// A dialog of the whole program, so that the notes never cover it, with the buttons of an
// ordinary window, for it is read at length.
HelpViewer::HelpViewer(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("helpViewer"));
    setWindowTitle(QLatin1String(plainTitle));
    Accessibility::presentAsWindow(this);
    setWindowIcon(Pictures::programIcon());

    m_contents = new QPushButton(QStringLiteral("&Contents"), this);
    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_back = new QPushButton(QStringLiteral("&Back"), this);
    m_back->setObjectName(QStringLiteral("helpBack"));
    m_back->setEnabled(false);

    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("helpText"));
    // The window itself is named by its title, which follows the topic on show.
    m_browser->setAccessibleName(QStringLiteral("Help text"));
    Accessibility::exposeLinks(m_browser);
    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("helpProblem"));
    m_problem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::RichText);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problem->setMargin(8);
    // The problem has a page of its own, so that the browser's history never leads back to a
    // file that could not be opened.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_browser);
    m_pages->addWidget(m_problem);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_contents);
    buttons->addWidget(m_back);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_pages);

    connect(m_contents, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    // The browser names the new source before it takes it into its history, so the title
    // follows the signal's URL rather than source().
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this](const QUrl &url) { showTitle(url.fragment()); });

    // Beside the program: at the top right of the screen, clear of the control window.
    const QSize size(480, 420);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    setGeometry(QRect(QPoint(area.right() - size.width() - 24, area.top() + 48), size));
    DialogStacking::keepAboveTheProgram(this);
}

void HelpViewer::openContents(const QString &path)
{
    const FileProblem problem = problemWith(path);
    if (problem != FileProblem::None) {
        showProblem(path, inWords(problem));
        return;
    }
    m_pages->setCurrentWidget(m_browser);
    m_contents->setEnabled(true);
    // Emptied first, so that the file is read again even when it is the one on show.
    m_browser->clear();
    // The help file is HTML whatever its name says.
    m_browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    m_browser->clearHistory();
    showTitle({});
}

void HelpViewer::showProblem(const QString &path, const QString &why)
{
    m_problem->setText(QStringLiteral("<h2>The help file cannot be opened</h2><p>%1</p><p>%2.</p>")
                           .arg(path.toHtmlEscaped(), why.toHtmlEscaped()));
    m_pages->setCurrentWidget(m_problem);
    m_contents->setEnabled(false);
    m_back->setEnabled(false);
    setWindowTitle(QLatin1String(plainTitle));
}

void HelpViewer::showTitle(const QString &anchor)
{
    QString title = m_browser->documentTitle();
    if (title.isEmpty())
        title = QLatin1String(plainTitle);
    const QString topic = topicHeading(m_browser->document(), anchor);
    setWindowTitle(topic.isEmpty() ? title : QStringLiteral("%1 - %2").arg(title, topic));
}

void HelpViewer::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}
