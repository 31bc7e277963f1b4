#include "desktop/helpviewer.h"

#include "platform/pictures.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpViewer::HelpViewer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpViewer"));
    setWindowTitle(QLatin1String(baseTitle));
    setWindowIcon(Pictures::programIcon());

    m_contents = new QPushButton(QStringLiteral("&Contents"), this);
    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpText"));
    // Links name topics of the book, not documents for the browser to fetch.
    m_browser->setOpenLinks(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_contents);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);

    connect(m_contents, &QPushButton::clicked, this, [this] {
        if (!m_book.isEmpty())
            showTopic(m_book.contents().id);
    });
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::linkClicked);

    // Beside the program: at the top right of the screen, clear of the control window.
    const QSize size(480, 420);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    setGeometry(QRect(QPoint(area.right() - size.width() - 24, area.top() + 48), size));
}

void HelpViewer::openContents(const QString &path)
{
    m_fileName = path;
    m_topic.clear();
    m_problem.clear();
    HelpBook book;
    QString why;
    if (!HelpBook::load(path, &book, &why)) {
        m_book = HelpBook();
        m_problem = why;
        setWindowTitle(QLatin1String(baseTitle));
        m_browser->setHtml(QStringLiteral("<h2>The help file cannot be opened</h2><p>%1</p><p>%2.</p>")
                               .arg(path.toHtmlEscaped(), why.toHtmlEscaped()));
        return;
    }
    m_book = book;
    showTopic(m_book.contents().id);
}

void HelpViewer::showTopic(const QString &id)
{
    const HelpBook::Topic *topic = m_book.topic(id);
    if (!topic)
        return;
    m_topic = topic->id;
    setWindowTitle(QStringLiteral("%1 - %2").arg(QLatin1String(baseTitle), topic->title));
    m_browser->setHtml(m_book.html(*topic));
}

void HelpViewer::linkClicked(const QUrl &url)
{
    showTopic(url.fragment());
}

void HelpViewer::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}
