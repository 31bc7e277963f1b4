#pragma once

#include <QWidget>

#include <array>
#include <optional>

class NoteSlots;
class NoteWindow;
class QRadioButton;

// The borderless colour chooser: five option buttons, each beside a swatch label, and OK. A
// click on an option colours every note at once; OK hands back the picked theme's code. While
// the chooser exists, note window 1 is born Orange whenever Orange is selected here.
class ColourChooser final : public QWidget
{
    Q_OBJECT

public:
    explicit ColourChooser(NoteSlots &notes, QWidget *parent = nullptr);

    // The option of theme index 0 to 4 (Yellow to Orange).
    QRadioButton *option(int theme) const;
    bool isSelected(int theme) const;
    // The code of the selected option, if one is selected.
    std::optional<QString> selectedCode() const;

signals:
    // OK was pressed; the code is that of the selected option, or nothing.
    void confirmed(const std::optional<QString> &code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void optionClicked(int theme);
    void colourNewNote(NoteWindow *note);

    NoteSlots &m_notes;
    std::array<QRadioButton *, 5> m_options{};
};
