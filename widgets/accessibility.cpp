#include "widgets/accessibility.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace Accessibility {

namespace {

constexpr char keptOutProperty[] = "pinletsKeptFromScreenReaders";
constexpr char windowProperty[] = "pinletsPresentedAsWindow";
constexpr char linksProperty[] = "pinletsListsLinks";

bool isKeptOut(const QObject *object)
{
    return object && object->property(keptOutProperty).toBool();
}

bool holdsKeptOutChild(const QWidget *widget)
{
    for (const QObject *child : widget->children()) {
        if (isKeptOut(child))
            return true;
    }
    return false;
}

// The widget itself: no role, no name, no text or value interface and never visible, so that
// an event it raises (a new text, say) carries nothing the bridge can pass on.
class SilentWidget final : public QAccessibleWidget
{
public:
    explicit SilentWidget(QWidget *widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::State state() const override
    {
        QAccessible::State hidden;
        hidden.invisible = true;
        hidden.offscreen = true;
        return hidden;
    }
    void *interface_cast(QAccessible::InterfaceType) override { return nullptr; }
    QStringList actionNames() const override { return {}; }
};

// The container it stands in: the children Qt would list, less the kept-out ones.
class ContainerWithoutKeptOut final : public QAccessibleWidget
{
public:
    ContainerWithoutKeptOut(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return listed().size(); }
    QAccessibleInterface *child(int index) const override { return listed().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return listed().indexOf(const_cast<QAccessibleInterface *>(child));
    }

private:
    QList<QAccessibleInterface *> listed() const
    {
        QList<QAccessibleInterface *> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface *child = QAccessibleWidget::child(i);
            if (child && !isKeptOut(child->object()))
                children.append(child);
        }
        return children;
    }
};

// A link on a page: where it starts and ends in the document, where it leads and its words.
struct PageLink
{
    int start = 0;
    int end = 0;
    QString target;
    QString words;

    bool operator==(const PageLink &) const = default;
};

// The page's links in their order. A link whose face changes midway (a bold word in it) is
// still one link.
QList<PageLink> linksOnPage(const QTextDocument *document)
{
    QList<PageLink> links;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            if (!links.isEmpty() && links.last().end == fragment.position()
                && links.last().target == format.anchorHref()) {
                links.last().end += fragment.length();
                links.last().words += fragment.text();
            } else {
                links.append({fragment.position(), fragment.position() + fragment.length(), format.anchorHref(),
                              fragment.text()});
            }
        }
    }
    for (PageLink &link : links)
        link.words = link.words.simplified();
    return links;
}

// One link as a screen reader sees it. It has no widget of its own: its place is worked out
// from the page's layout, so it follows the page as it scrolls.
class LinkOnPage final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    LinkOnPage(QTextBrowser *browser, const PageLink &link) : m_browser(browser), m_link(link) {}

    const PageLink &link() const { return m_link; }

    bool isValid() const override { return !m_browser.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_browser ? m_browser->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_browser ? QAccessible::queryAccessibleInterface(m_browser->viewport()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text field) const override
    {
        switch (field) {
        case QAccessible::Name:
            return m_link.words;
        case QAccessible::Value:
            return target().toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            follow();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The browser resolves a link against the page on show, as a click would.
    QUrl target() const { return m_browser ? m_browser->source().resolved(QUrl(m_link.target)) : QUrl(); }
    void follow();

    QPointer<QTextBrowser> m_browser;
    PageLink m_link;
};

QRect LinkOnPage::rect() const
{
    if (!m_browser)
        return {};
    const QTextDocument *document = m_browser->document();
    const QTextBlock block = document->findBlock(m_link.start);
    const QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    if (!layout)
        return {};
    // The link's words, line by line, as they stand in their paragraph.
    QRectF onPage;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const int from = std::max(m_link.start - block.position(), line.textStart());
        const int to = std::min(m_link.end - block.position(), line.textStart() + line.textLength());
        if (from >= to)
            continue;
        const qreal left = line.cursorToX(from);
        const qreal right = line.cursorToX(to);
        onPage |= QRectF(QPointF(std::min(left, right), line.y()),
                         QPointF(std::max(left, right), line.y() + line.height()));
    }
    if (onPage.isEmpty())
        return {};
    // The page scrolls under the browser's view.
    onPage.translate(document->documentLayout()->blockBoundingRect(block).topLeft()
                     - QPointF(m_browser->horizontalScrollBar()->value(), m_browser->verticalScrollBar()->value()));
    const QRect inView = onPage.toAlignedRect();
    return {m_browser->viewport()->mapToGlobal(inView.topLeft()), inView.size()};
}

QAccessible::State LinkOnPage::state() const
{
    QAccessible::State state;
    if (!m_browser) {
        state.invalid = true;
        return state;
    }
    state.linked = true;
    const QWidget *view = m_browser->viewport();
    const QRect shown(view->mapToGlobal(QPoint(0, 0)), view->size());
    state.invisible = !m_browser->isVisible();
    state.offscreen = state.invisible || !shown.intersects(rect());
    return state;
}

void LinkOnPage::follow()
{
    if (!m_browser)
        return;
    const QUrl url = target();
    // What the browser does with a click on a link: it tells of the click, then goes there
    // itself, unless it leaves its links to its owner.
    emit m_browser->anchorClicked(url);
    if (!m_browser->openLinks())
        return;
    if (m_browser->openExternalLinks() && !url.isLocalFile() && url.scheme() != QLatin1String("qrc"))
        QDesktopServices::openUrl(url);
    else
        m_browser->setSource(url);
}

// The browser's view, with the page's links as its children. Qt lists the view as a child of
// the browser's own interface, which keeps the page's text.
class PageWithLinks final : public QAccessibleWidget
{
public:
    PageWithLinks(QWidget *view, QTextBrowser *browser)
        : QAccessibleWidget(view, QAccessible::Client), m_browser(browser)
    {
        m_watch = QObject::connect(browser, &QTextEdit::textChanged, browser, [this] { pageChanged(); });
    }
    ~PageWithLinks() override
    {
        QObject::disconnect(m_watch);
        for (const QAccessible::Id id : std::as_const(m_links))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(links().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAccessible::Id> &ids = links();
        return index >= 0 && index < ids.size() ? QAccessible::accessibleInterface(ids.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<QAccessible::Id> &ids = links();
        for (int i = 0; i < ids.size(); ++i) {
            if (QAccessible::accessibleInterface(ids.at(i)) == child)
                return i;
        }
        return -1;
    }

private:
    void pageChanged()
    {
        m_stale = true;
        if (QAccessible::isActive()) {
            QAccessibleEvent event(widget(), QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
        }
    }

    // The links now on the page. One that is still there keeps its object, so that a reader
    // that holds it can go on using it; the others are dropped.
    const QList<QAccessible::Id> &links() const
    {
        if (!m_stale)
            return m_links;
        m_stale = false;
        QList<QAccessible::Id> now;
        for (const PageLink &link : m_browser ? linksOnPage(m_browser->document()) : QList<PageLink>()) {
            const auto same = std::find_if(m_links.cbegin(), m_links.cend(), [&link](QAccessible::Id id) {
                auto *made = static_cast<LinkOnPage *>(QAccessible::accessibleInterface(id));
                return made && made->link() == link;
            });
            if (same != m_links.cend())
                now.append(*same);
            else
                now.append(QAccessible::registerAccessibleInterface(new LinkOnPage(m_browser, link)));
        }
        for (const QAccessible::Id id : std::as_const(m_links)) {
            if (!now.contains(id))
                QAccessible::deleteAccessibleInterface(id);
        }
        m_links = now;
        return m_links;
    }

    QPointer<QTextBrowser> m_browser;
    QMetaObject::Connection m_watch;
    mutable QList<QAccessible::Id> m_links;
    mutable bool m_stale = true;
};

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (isKeptOut(widget))
        return new SilentWidget(widget);
    if (widget->property(linksProperty).toBool()) {
        if (auto *browser = qobject_cast<QTextBrowser *>(widget->parentWidget()))
            return new PageWithLinks(widget, browser);
    }
    if (widget->isWindow() && widget->property(windowProperty).toBool()) {
        if (holdsKeptOutChild(widget))
            return new ContainerWithoutKeptOut(widget, QAccessible::Window);
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    // Only a plain container is stood in for: any other class keeps the interface Qt gives it.
    if (className == QLatin1String("QWidget") && widget->metaObject() == &QWidget::staticMetaObject
        && holdsKeptOutChild(widget))
        return new ContainerWithoutKeptOut(widget, QAccessible::Client);
    return nullptr;
}

void installFactoryOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

// Qt makes a widget's interface the first time anything asks for it: a screen reader, or the
// widget itself telling of a new name or text. One made before the widget was marked is
// dropped, so that the next comes from this factory.
void dropMadeBefore(QWidget *widget)
{
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void keepFromScreenReaders(QWidget *widget)
{
    installFactoryOnce();
    widget->setProperty(keptOutProperty, true);
    dropMadeBefore(widget);
    if (QWidget *parent = widget->parentWidget())
        dropMadeBefore(parent);
}

void leaveWordsToControl(QWidget *label)
{
    keepFromScreenReaders(label);
}

void presentAsWindow(QWidget *window)
{
    installFactoryOnce();
    window->setProperty(windowProperty, true);
    dropMadeBefore(window);
}

void exposeLinks(QTextBrowser *browser)
{
    installFactoryOnce();
    QWidget *view = browser->viewport();
    view->setProperty(linksProperty, true);
    dropMadeBefore(view);
}

} // namespace Accessibility
