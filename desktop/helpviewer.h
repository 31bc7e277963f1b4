#pragma once

#include "desktop/helpbook.h"

#include <QWidget>

class QPushButton;
class QTextBrowser;
class QUrl;

// The help viewer: a window of its own beside the program that shows a help file one topic
// at a time, starting at its contents. A file it cannot use is reported in the window itself,
// with the reason, and the program is never asked about it.
class HelpViewer final : public QWidget
{
    Q_OBJECT

public:
    // The only command the viewer knows: open the file at its contents topic.
    static constexpr int contentsCommand = 3;
    static constexpr char baseTitle[] = "Pinlets Help";

    explicit HelpViewer(QWidget *parent = nullptr);

    // Reads the file afresh and shows its contents topic, or says why it cannot.
    void openContents(const QString &path);
    // Shows another topic of the open file; an unknown id changes nothing.
    void showTopic(const QString &id);

    QString fileName() const { return m_fileName; }
    // The id of the topic on show, empty while no file could be read.
    QString currentTopic() const { return m_topic; }
    // Why the file could not be used, empty when it was read.
    QString problem() const { return m_problem; }
    QTextBrowser *browser() const { return m_browser; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void linkClicked(const QUrl &url);

    QTextBrowser *m_browser;
    QPushButton *m_contents;
    HelpBook m_book;
    QString m_fileName;
    QString m_topic;
    QString m_problem;
};
