#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A help file read into topics. The file is UTF-8 text, one statement a line:
//
//   PINLETS HELP 1        the first line, which names the format
//   ; a remark            skipped
//   = id | Title          starts a topic; the first topic is the contents
//   words                 a paragraph's lines, joined; a blank line ends the paragraph
//   - words               starts an item of a list; the lines after it go on with it
//
// Anywhere in the words, {id} links to another topic under its title and {id|words} under
// those words. An id is made of lower-case letters, digits and hyphens.
class HelpBook final
{
public:
    struct Block
    {
        enum class Kind { Paragraph, Item };
        Kind kind;
        QString text;
    };

    struct Topic
    {
        QString id;
        QString title;
        QList<Block> blocks;
    };

    // Reads a help file from its bytes. On a fault, returns false and *error names it and its
    // line; *book is then left as it was.
    static bool parse(const QByteArray &bytes, HelpBook *book, QString *error);
    // Reads the file at path, saying in *error why it cannot be used.
    static bool load(const QString &path, HelpBook *book, QString *error);

    bool isEmpty() const { return m_topics.isEmpty(); }
    const QList<Topic> &topics() const { return m_topics; }
    // The topic of that id, or nullptr.
    const Topic *topic(const QString &id) const;
    // The first topic; only for a book that is not empty.
    const Topic &contents() const { return m_topics.front(); }

    // The topic as rich text for a text browser: its title as a heading, and every link as
    // an anchor "#id".
    QString html(const Topic &topic) const;

private:
    QList<Topic> m_topics;
};
