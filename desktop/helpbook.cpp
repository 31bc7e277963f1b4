/*
 * Turns the bytes of a help file into topics, and a topic into HTML. load() rules out unusable
 * paths and passes the bytes to parse(), which goes through them line by line, adds blocks to the
 * latest topic and gathers the links met on the way. The links are checked against the topics at
 * the end, and only then is the caller's book replaced. html() finds links with the same pattern
 * as parse(), so both agree on what a link is. Reading stops at the first fault, and its reason is
 * dropped when error is null.
 */
#include "desktop/helpbook.h"

#include "platform/textfile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace {

constexpr char signature[] = "PINLETS HELP 1";

// "= start | First steps" gives the id "start" and the title "First steps". The title needs at
// least one visible character, so "= start |" does not match.
const QRegularExpression &topicLine()
{
    static const QRegularExpression re(QStringLiteral(R"(^=\s*([a-z0-9-]+)\s*\|\s*(\S.*?)\s*$)"));
    return re;
}

// In {start} the second capture stays empty, and html() then picks the label itself. The words
// cannot hold braces, so links do not nest.
const QRegularExpression &link()
{
    static const QRegularExpression re(QStringLiteral(R"(\{([a-z0-9-]+)(?:\|([^{}]*))?\})"));
    return re;
}

QString atLine(int line, const QString &what)
{
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

// The link targets of a text, or a fault when a brace does not make a link.
bool linkTargets(const QString &text, QStringList *targets)
{
    // Links are cut out and the gaps between them searched: in "see {a} or {b" the rest after {a}
    // still holds a brace, so the text is refused.
    qsizetype from = 0;
    for (auto it = link().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString between = text.mid(from, match.capturedStart() - from);
        if (between.contains(QLatin1Char('{')) || between.contains(QLatin1Char('}')))
            return false;
        *targets << match.captured(1);
        from = match.capturedEnd();
    }
    const QString rest = text.mid(from);
    return !rest.contains(QLatin1Char('{')) && !rest.contains(QLatin1Char('}'));
}

} // namespace

bool HelpBook::parse(const QByteArray &bytes, HelpBook *book, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };

    // The first line is looked at before decoding, so any other kind of file is named as such.
    QByteArrayView content(bytes);
    if (content.startsWith("\xef\xbb\xbf"))
        content = content.sliced(3);
    // A file without a line break is all first line. Trimming also drops the carriage return of a
    // CRLF ending.
    const qsizetype firstEnd = content.indexOf('\n');
    if (content.first(firstEnd < 0 ? content.size() : firstEnd).trimmed() != signature)
        return fail(atLine(1, QStringLiteral("this is not a Pinlets help file")));

    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(content);
    if (utf8.hasError())
        return fail(QStringLiteral("the file is not UTF-8 text"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }

    QList<Topic> topics;
    struct Link
    {
        int line;
        QString target;
    };
    QList<Link> links;
    bool blockOpen = false;
    // Starts after the signature line, which is index 0; line numbers in messages count from 1.
    for (int i = 1; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QString line = lines.at(i).trimmed();
        // A remark leaves blockOpen alone, so a paragraph goes on across it, whereas a blank line
        // ends the block.
        if (line.startsWith(QLatin1Char(';')))
            continue;
        if (line.isEmpty()) {
            blockOpen = false;
            continue;
        }
        if (line.startsWith(QLatin1Char('='))) {
            const QRegularExpressionMatch match = topicLine().match(line);
            if (!match.hasMatch())
                return fail(atLine(lineNumber, QStringLiteral("a topic starts with \"= id | Title\"")));
            const QString id = match.captured(1);
            for (const Topic &topic : topics) {
                if (topic.id == id)
                    return fail(atLine(lineNumber, QStringLiteral("the topic \"%1\" is there twice").arg(id)));
            }
            topics.append(Topic{id, match.captured(2), {}});
            blockOpen = false;
            continue;
        }
        if (topics.isEmpty())
            return fail(atLine(lineNumber, QStringLiteral("text before the first topic")));

        // Each line is checked by itself, so a link must open and close on one line.
        QStringList targets;
        if (!linkTargets(line, &targets))
            return fail(atLine(lineNumber, QStringLiteral("a link is written {id} or {id|words}")));
        // The target may be a topic further down, so it is kept with its line number until all
        // topics are read.
        for (const QString &target : targets)
            links.append(Link{lineNumber, target});

        // The lines "- one", "two", a blank and "three" give the item "one two" and the paragraph
        // "three".
        QList<Block> &blocks = topics.back().blocks;
        if (line.startsWith(QLatin1String("- ")))
            blocks.append(Block{Block::Kind::Item, line.mid(2).trimmed()});
        else if (blockOpen)
            blocks.back().text += QLatin1Char(' ') + line;
        else
            blocks.append(Block{Block::Kind::Paragraph, line});
        blockOpen = true;
    }
    if (topics.isEmpty())
        return fail(QStringLiteral("the file holds no topic"));

    HelpBook read;
    read.m_topics = topics;
    for (const Link &each : links) {
        if (!read.topic(each.target))
            return fail(atLine(each.line, QStringLiteral("a link to the unknown topic \"%1\"").arg(each.target)));
    }
    *book = read;
    return true;
}

bool HelpBook::load(const QString &path, HelpBook *book, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("there is no such file"));
    if (info.isDir())
        return fail(QStringLiteral("it is a folder, not a file"));
    const std::optional<QByteArray> bytes = TextFile::read(path);
    if (!bytes)
        return fail(QStringLiteral("it cannot be read"));
    return parse(*bytes, book, error);
}

// The pointer leads into this book's own list, so it must not be used after the book is replaced
// or destroyed.
const HelpBook::Topic *HelpBook::topic(const QString &id) const
{
    for (const Topic &each : m_topics) {
        if (each.id == id)
            return &each;
    }
    return nullptr;
}

QString HelpBook::html(const Topic &topic) const
{
    // Links are found in the raw text, and each piece is escaped on its own; escaping the finished
    // string would spoil the anchors.
    auto words = [this](const QString &text) {
        QString out;
        qsizetype from = 0;
        for (auto it = link().globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            out += text.mid(from, match.capturedStart() - from).toHtmlEscaped();
            // Blank words, as in {start| }, count as none, so the label falls back to the topic's
            // title, then to the bare id.
            const QString given = match.captured(2).trimmed();
            const Topic *target = this->topic(match.captured(1));
            const QString label = !given.isEmpty() ? given : target ? target->title : match.captured(1);
            out += QStringLiteral("<a href=\"#%1\">%2</a>").arg(match.captured(1), label.toHtmlEscaped());
            from = match.capturedEnd();
        }
        return out + text.mid(from).toHtmlEscaped();
    };

    QString out = QStringLiteral("<h2>%1</h2>\n").arg(topic.title.toHtmlEscaped());
    bool inList = false;
    // Neighbouring items share one list: two items and a paragraph give one <ul> with two entries,
    // closed before the <p>.
    for (const Block &block : topic.blocks) {
        const bool item = block.kind == Block::Kind::Item;
        if (item && !inList)
            out += QStringLiteral("<ul>\n");
        else if (!item && inList)
            out += QStringLiteral("</ul>\n");
        inList = item;
        out += (item ? QStringLiteral("<li>%1</li>\n") : QStringLiteral("<p>%1</p>\n")).arg(words(block.text));
    }
    // A topic that ends with an item has no later paragraph to close its list.
    if (inList)
        out += QStringLiteral("</ul>\n");
    return out;
}
