#pragma once

#include <QWidget>

class QPushButton;

// The About window: the product's name and version, a second line and the maker's contact
// details on the pad colour, with an OK button. It stands at a fixed place, cannot be resized
// and is modeless; OK and the close box both close it.
class AboutWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget *parent = nullptr);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *m_ok;
};
