/*
 * Checks the note colours from the theme table and the colour file up to the chooser window and
 * the notes it recolours. A pick in the chooser colours the notes at once, but the control
 * window's colour code changes only with OK, and several tests depend on that gap. Tests of the
 * parts work on a bare NoteSlots, while the later ones drive a MainWindow, whose starting code
 * comes from Note12.TXT, so that file has to be written before the window is built.
 */
#include "colour/colourchooser.h"
#include "colour/colourfile.h"
#include "colour/notecolouring.h"
#include "colour/themetable.h"
#include "control/mainwindow.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/standinprogram.h"
#include "widgets/twips.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// Every existing note window and its text area wear this colour, and all ten exist.
bool allNotesAre(NoteSlots &notes, const QColor &colour)
{
    // Slots are numbered from 1, so the loop includes count itself. existingWindow() gives null
    // for a slot without a window, and such a slot fails the check instead of being filled by it.
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        const NoteWindow *note = notes.existingWindow(slot);
        if (!note || note->backColour() != colour || note->textBackColour() != colour)
            return false;
    }
    return true;
}

// The index is the row in the theme table, from 0. The click lands near the option's top left
// corner instead of at its centre, which QTest would use by default.
void clickOption(ColourChooser *chooser, int theme)
{
    QTest::mouseClick(chooser->option(theme), Qt::LeftButton, {}, QPoint(6, 6));
}

void clickOk(ColourChooser *chooser)
{
    QTest::mouseClick(chooser->findChild<QPushButton *>("Command1"), Qt::LeftButton);
}
} // namespace

class TestColour final : public QObject
{
    Q_OBJECT

private slots:
    void themeColor_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QColor>("colour"); // invalid for no theme
        QTest::newRow("a Yellow") << "a" << QColor(255, 255, 204);
        QTest::newRow("b Blue") << "b" << QColor(153, 255, 255);
        QTest::newRow("c Green") << "c" << QColor(204, 255, 204);
        QTest::newRow("d White") << "d" << QColor(255, 255, 255);
        QTest::newRow("e Orange") << "e" << QColor(246, 211, 0);
        // A code is exactly one lower-case letter from a to e; nothing is trimmed or folded to
        // lower case at this level.
        QTest::newRow("upper case names none") << "C" << QColor();
        QTest::newRow("empty names none") << "" << QColor();
        QTest::newRow("a blank names none") << " " << QColor();
        QTest::newRow("two letters name none") << "ab" << QColor();
        QTest::newRow("f names none") << "f" << QColor();
    }
    void themeColor()
    {
        QFETCH(QString, code);
        QFETCH(QColor, colour);
        const auto found = Themes::themeColor(code);
        // An invalid expected colour stands for "no theme", so both sides are compared as yes or
        // no before the value is read, and an empty optional is not dereferenced.
        QCOMPARE(found.has_value(), colour.isValid());
        if (found)
            QCOMPARE(*found, colour);
    }

    // The five themes in the chooser's order: the swatch beside each option, and the colour
    // the notes take, which differs from the swatch for every theme but White.
    void themeTable_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("optionName");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("labelText");
        QTest::addColumn<QColor>("swatch");
        QTest::addColumn<QColor>("noteColour");
        // Options are numbered in row order but labels are not: the first row goes with Label5 and
        // the last with Label1, so a label name cannot be worked out from the row.
        QTest::newRow("Yellow") << 0 << "a" << "Option1" << "Label5" << "Yellow" << QColor(255, 255, 192)
                                << QColor(255, 255, 204);
        QTest::newRow("Blue") << 1 << "b" << "Option2" << "Label2" << "Blue" << QColor(192, 255, 255)
                              << QColor(153, 255, 255);
        QTest::newRow("Green") << 2 << "c" << "Option3" << "Label3" << "Green" << QColor(192, 255, 192)
                               << QColor(204, 255, 204);
        QTest::newRow("White") << 3 << "d" << "Option4" << "Label4" << "White" << QColor(255, 255, 255)
                               << QColor(255, 255, 255);
        QTest::newRow("Orange") << 4 << "e" << "Option5" << "Label1" << "Orange" << QColor(255, 192, 128)
                                << QColor(246, 211, 0);
    }
    void themeTable()
    {
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(QString, optionName);
        QFETCH(QString, labelName);
        QFETCH(QString, labelText);
        QFETCH(QColor, swatch);
        QFETCH(QColor, noteColour);
        // The size is checked too, since a sixth theme would otherwise go unnoticed by rows that
        // look up 0 to 4.
        QCOMPARE(Themes::table.size(), std::size_t(5));
        const Theme &theme = Themes::table.at(row);
        QCOMPARE(QString(theme.code), code);
        QCOMPARE(QString(theme.optionName), optionName);
        QCOMPARE(QString(theme.labelName), labelName);
        QCOMPARE(QString(theme.labelText), labelText);
        QCOMPARE(theme.swatch, swatch);
        QCOMPARE(theme.noteColour, noteColour);
    }

    void decodeColorCode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("code");
        QTest::newRow("code and CR LF") << QByteArray("e\r\n") << "e";
        // The line ends at the LF, leaving " b " and a CR, and trimming removes the blanks and the
        // CR together.
        QTest::newRow("blanks around") << QByteArray(" b \r\n") << "b";
        QTest::newRow("only the first line") << QByteArray("c\r\nd\r\n") << "c";
        QTest::newRow("no line break") << QByteArray("a") << "a";
        QTest::newRow("LF alone ends the line") << QByteArray("d\nx") << "d";
        QTest::newRow("one blank reads empty") << QByteArray(" \r\n") << "";
        QTest::newRow("CR LF alone") << QByteArray("\r\n") << "";
        QTest::newRow("empty file") << QByteArray() << "";
        // Decoding does not judge the code: "C" comes back as it is, and it is
        // Themes::themeColor() that finds no theme for it.
        QTest::newRow("other text is kept") << QByteArray("C\r\n") << "C";
    }
    void decodeColorCode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, code);
        QCOMPARE(ColourFile::decodeColorCode(bytes), code);
    }

    void colourFileOnDisk()
    {
        WorkingFolder folder;
        // A missing file reads as an empty code, just like a file holding CR LF alone, so a caller
        // cannot tell the two apart from this result.
        QCOMPARE(ColourFile::readColorFile(), QString()); // missing
        QVERIFY(ColourFile::writeColorFile("e"));
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("e\r\n"));
        // An empty code still writes a line, which leaves a file of two bytes and not an empty
        // one.
        QVERIFY(ColourFile::writeColorFile(""));
        QCOMPARE(fileBytes("Note12.TXT"), QByteArray("\r\n"));
        QCOMPARE(ColourFile::readColorFile(), QString());
    }

    void applyThemeColoursAllTen()
    {
        NoteSlots notes;
        NoteColouring::applyTheme(notes, "c");
        QVERIFY(allNotesAre(notes, QColor(204, 255, 204)));
        // Colouring creates the windows that did not exist yet, and they must stay hidden:
        // choosing a colour may not make empty notes pop up.
        for (int slot = 1; slot <= NoteSlots::count; ++slot)
            QCOMPARE(notes.state(slot), SlotState::Hidden);
    }

    void applyThemeWithNoThemeChangesNothing()
    {
        NoteSlots notes;
        // Red belongs to no theme, so any colour applied by mistake would show. Asking for window
        // 2 also creates it, which is why the check for a closed slot uses slot 3.
        notes.window(2)->setBackColour(Qt::red);
        NoteColouring::applyTheme(notes, "C");
        QCOMPARE(notes.window(2)->backColour(), QColor(Qt::red));
        QCOMPARE(notes.state(3), SlotState::Closed); // no theme creates no window
    }

    void chooserWindowDesign()
    {
        NoteSlots notes;
        ColourChooser chooser(notes);
        QCOMPARE(chooser.objectName(), QString("frmColor"));
        QCOMPARE(chooser.windowTitle(), QString("Choose Color"));
        QVERIFY(chooser.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(chooser.geometry(), Twips::toScreenRect(4560, 2580, 3030, 3600));
        QCOMPARE(chooser.palette().color(QPalette::Window), QColor(128, 128, 255));
        auto *ok = chooser.findChild<QPushButton *>("Command1");
        QVERIFY(ok);
        QCOMPARE(ok->text(), QString("OK"));
        QCOMPARE(ok->geometry(), Twips::toScreenRect(1200, 3120, 1095, 375));
    }

    // Each option with the swatch label beside it, in twips, as the chooser is drawn.
    void chooserDesign_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("optionName");
        QTest::addColumn<QRect>("optionTwips");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("labelText");
        QTest::addColumn<QRect>("labelTwips");
        QTest::addColumn<QColor>("swatch");
        // Rows are 600 twips apart: option y is 240 + 600 * theme and label y is 120 + 600 *
        // theme, so Orange, theme 4, has 2640 and 2520.
        QTest::newRow("Yellow") << 0 << "Option1" << QRect(360, 240, 255, 255) << "Label5" << "Yellow"
                                << QRect(840, 120, 1935, 495) << QColor(255, 255, 192);
        QTest::newRow("Blue") << 1 << "Option2" << QRect(360, 840, 255, 255) << "Label2" << "Blue"
                              << QRect(840, 720, 1935, 495) << QColor(192, 255, 255);
        QTest::newRow("Green") << 2 << "Option3" << QRect(360, 1440, 255, 255) << "Label3" << "Green"
                               << QRect(840, 1320, 1935, 495) << QColor(192, 255, 192);
        QTest::newRow("White") << 3 << "Option4" << QRect(360, 2040, 255, 255) << "Label4" << "White"
                               << QRect(840, 1920, 1935, 495) << QColor(255, 255, 255);
        QTest::newRow("Orange") << 4 << "Option5" << QRect(360, 2640, 255, 255) << "Label1" << "Orange"
                                << QRect(840, 2520, 1935, 495) << QColor(255, 192, 128);
    }
    void chooserDesign()
    {
        QFETCH(int, theme);
        QFETCH(QString, optionName);
        QFETCH(QRect, optionTwips);
        QFETCH(QString, labelName);
        QFETCH(QString, labelText);
        QFETCH(QRect, labelTwips);
        QFETCH(QColor, swatch);
        NoteSlots notes;
        ColourChooser chooser(notes);
        auto *option = chooser.findChild<QRadioButton *>(optionName);
        QVERIFY(option);
        // The lookup by theme index and the lookup by object name must lead to the same button,
        // because clickOption() relies on the index.
        QCOMPARE(chooser.option(theme), option);
        QCOMPARE(option->geometry(),
                 Twips::toScreenRect(optionTwips.x(), optionTwips.y(), optionTwips.width(), optionTwips.height()));
        QVERIFY(!option->isChecked());
        // The wording belongs to the label beside the option, so the radio button has none of its
        // own.
        QVERIFY(option->text().isEmpty());
        auto *label = chooser.findChild<QLabel *>(labelName);
        QVERIFY(label);
        QCOMPARE(label->text(), labelText);
        QCOMPARE(label->palette().color(QPalette::Window), swatch);
        QCOMPARE(label->geometry(),
                 Twips::toScreenRect(labelTwips.x(), labelTwips.y(), labelTwips.width(), labelTwips.height()));
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pointSize(), 18);
    }

    void focusAloneSelectsNothing()
    {
        NoteSlots notes;
        ColourChooser chooser(notes);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        chooser.option(0)->setFocus();
        // Tab moves the keyboard focus from the chooser's option without clicking it, and that
        // must not count as a pick.
        QTest::keyClick(&chooser, Qt::Key_Tab);
        QVERIFY(!chooser.selectedCode().has_value());
        // Applying a theme would have created note windows, so a closed slot shows that none was
        // applied.
        QCOMPARE(notes.state(1), SlotState::Closed);
    }

    void pickColoursNotesButKeepsTheCode()
    {
        WorkingFolder folder;
        putFile("Note12.TXT", "a\r\n");
        MainWindow window;
        window.button("cmdColor")->click();
        ColourChooser *chooser = colourChooserWindow();
        QVERIFY(chooser && chooser->isVisible());
        clickOption(chooser, 2);
        // Row 2 is Green. All ten notes take it at once, while the next check finds the code from
        // the file, "a", still in force.
        QVERIFY(allNotesAre(noteSlotsOf(window), QColor(204, 255, 204)));
        QCOMPARE(window.colorCode(), QString("a"));
        clickOption(chooser, 1);
        clickOption(chooser, 4);
        // Of several picks the last one counts: Blue is replaced by Orange, and OK then stores
        // Orange's code "e".
        QVERIFY(allNotesAre(noteSlotsOf(window), QColor(246, 211, 0)));
        clickOk(chooser);
        QCOMPARE(window.colorCode(), QString("e"));
        QVERIFY(!colourChooserWindow());
        // Reopened, it shows no option selected although a theme is in force.
        window.button("cmdColor")->click();
        QVERIFY(!colourChooserWindow()->selectedCode().has_value());
    }

    void okWithNoPickChangesNothing()
    {
        WorkingFolder folder;
        putFile("Note12.TXT", "b\r\n");
        MainWindow window;
        window.button("cmdColor")->click();
        clickOk(colourChooserWindow());
        QCOMPARE(window.colorCode(), QString("b"));
        // OK without a pick must not fall back to some default theme: the notes wear the Blue that
        // belongs to code "b".
        QVERIFY(allNotesAre(noteSlotsOf(window), QColor(153, 255, 255)));
        QVERIFY(!colourChooserWindow());
    }

    void openingTwiceKeepsOneChooserAndItsPick()
    {
        WorkingFolder folder;
        MainWindow window;
        window.button("cmdColor")->click();
        ColourChooser *first = colourChooserWindow();
        clickOption(first, 3);
        window.button("cmdColor")->click();
        // The same pointer shows that the second click brought back the open chooser instead of
        // building another, which would have lost the pick.
        QCOMPARE(colourChooserWindow(), first);
        QCOMPARE(first->selectedCode(), std::optional<QString>("d"));
    }

    void noteOneIsBornOrangeWhileOrangeIsPicked()
    {
        StandInProgram program;
        MainWindow &window = program.open();
        window.button("cmdColor")->click();
        clickOption(colourChooserWindow(), 4); // Orange, the fifth option
        // Slot 1 must have no window before stik() is called, because a birth colour is visible
        // only on a newly created window.
        QTest::mouseClick(noteSlotsOf(window).window(1)->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(noteSlotsOf(window).window(3)->deleteButton(), Qt::LeftButton);
        // Slot 3 is closed explicitly, so that the last check also looks at a new window and not
        // at one that was already coloured.
        noteSlotsOf(window).closeSlot(3);
        QCOMPARE(noteSlotsOf(window).state(1), SlotState::Closed);
        window.stik();
        QCOMPARE(noteSlotsOf(window).state(1), SlotState::Shown);
        QCOMPARE(noteSlotsOf(window).window(1)->backColour(), QColor(246, 211, 0));
        QCOMPARE(noteSlotsOf(window).window(1)->textBackColour(), QColor(246, 211, 0));
        // Any other window is born in the pad colour.
        QCOMPARE(noteSlotsOf(window).window(3)->backColour(), QColor(255, 255, 192));
    }

    void noteOneIsBornPadColouredWithoutTheChooser()
    {
        WorkingFolder folder;
        putFile("Note12.TXT", "e\r\n");
        MainWindow window;
        // The file puts Orange in force, yet a new note 1 comes in the pad colour. What makes it
        // orange in the test before is the pick in the open chooser, not the stored code.
        noteSlotsOf(window).closeSlot(1);
        QCOMPARE(noteSlotsOf(window).window(1)->backColour(), QColor(255, 255, 192));
    }

    void restoreWhileAPickIsUnconfirmed_data()
    {
        QTest::addColumn<QByteArray>("colourFile");
        QTest::addColumn<QColor>("after");
        // With code "a" in force, appear() colours the notes Yellow again over the Blue pick.
        QTest::newRow("theme in force wins") << QByteArray("a\r\n") << QColor(255, 255, 204);
        // Empty bytes mean that no colour file is written at all. The code is then empty, appear()
        // has no theme to apply, and the Blue pick stays.
        QTest::newRow("no theme keeps the pick") << QByteArray() << QColor(153, 255, 255);
    }
    void restoreWhileAPickIsUnconfirmed()
    {
        QFETCH(QByteArray, colourFile);
        QFETCH(QColor, after);
        WorkingFolder folder;
        if (!colourFile.isEmpty())
            putFile("Note12.TXT", colourFile);
        MainWindow window;
        window.button("cmdColor")->click();
        clickOption(colourChooserWindow(), 1);
        // OK has not been clicked, so the pick is visible on the notes but not yet the code that
        // appear() works from.
        window.appear();
        QVERIFY(allNotesAre(noteSlotsOf(window), after));
    }
};

QTEST_MAIN(TestColour)
#include "tst_colour.moc"
