#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

// The help viewer: a window of its own beside the program that shows an HTML help file from
// its top, the contents, with links between its topics, Back and Contents. The window title is
// the document's title and the topic on show. A file it cannot open is reported in the window
// itself, and the program is never asked about it.
class HelpViewer final : public QWidget
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget *parent = nullptr);

    // Reads the file afresh and shows its contents, with no history behind them.
    void openContents(const QString &path);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showProblem(const QString &path, const QString &why);
    // The document's title and the heading at the anchor; an empty anchor is the contents.
    void showTitle(const QString &anchor);

    QPushButton *m_contents;
    QPushButton *m_back;
    QStackedWidget *m_pages;
    QTextBrowser *m_browser;
    QLabel *m_problem;
};
