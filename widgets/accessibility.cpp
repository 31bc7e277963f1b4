#include "widgets/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace Accessibility {

namespace {

constexpr char keptOutProperty[] = "pinletsKeptFromScreenReaders";
constexpr char windowProperty[] = "pinletsPresentedAsWindow";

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

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (isKeptOut(widget))
        return new SilentWidget(widget);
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

} // namespace Accessibility
