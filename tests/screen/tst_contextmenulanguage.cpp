// The texts Qt supplies follow the user's language once Qt's catalogue is loaded: a note's
// context menu, opened with a right click on the real window, and a question's Yes and No.
// The program's own texts (the note's Delete, the question itself) stay English.
#include "notes/notewindow.h"
#include "widgets/messagedialog.h"
#include "widgets/qttranslations.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The menu's items as a person reads them, the shortcut column left off.
QStringList itemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    return texts;
}

} // namespace

class TestContextMenuLanguage final : public QObject
{
    Q_OBJECT

private slots:
    void userLanguageFromEnvironment();
    void noteMenuAndQuestion_data();
    void noteMenuAndQuestion();
};

// CTest runs this with LANG=de_DE.UTF-8 and LANGUAGE=de, as a German desktop session would.
void TestContextMenuLanguage::userLanguageFromEnvironment()
{
    QVERIFY(QtTranslations::install());
    QCOMPARE(QCoreApplication::translate("QWidgetTextControl", "&Paste"), QStringLiteral("Einf&ügen"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Nein"));
}

void TestContextMenuLanguage::noteMenuAndQuestion_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");

    QTest::newRow("German") << "de_DE" << true
                            << QStringList{"&Rückgängig", "Wieder&herstellen", "&Ausschneiden", "&Kopieren",
                                           "Einf&ügen", "Löschen", "Alles auswählen"}
                            << "&Ja" << "&Nein";
    QTest::newRow("French") << "fr_FR" << true
                            << QStringList{"&Annuler", "&Rétablir", "Co&uper", "Cop&ier", "Co&ller",
                                           "Supprimer", "Tout sélectionner"}
                            << "&Oui" << "&Non";
    // No catalogue for the C locale: what an earlier row installed goes, and Qt's English returns.
    QTest::newRow("C, after French") << "C" << false
                                     << QStringList{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete",
                                                    "Select All"}
                                     << "&Yes" << "&No";
}

void TestContextMenuLanguage::noteMenuAndQuestion()
{
    QFETCH(QString, locale);
    QFETCH(bool, catalogue);
    QFETCH(QStringList, menu);
    QFETCH(QString, yes);
    QFETCH(QString, no);

    QCOMPARE(QtTranslations::install(QLocale(locale)), catalogue);

    NoteWindow note(3);
    note.show();
    QVERIFY(QTest::qWaitForWindowExposed(&note));
    auto *area = note.findChild<QPlainTextEdit *>(QStringLiteral("txtNote3"));
    QVERIFY(area);

    // The menu runs its own event loop inside the click: it is read and closed from there.
    QStringList seen;
    QTimer reader;
    reader.setInterval(20);
    connect(&reader, &QTimer::timeout, &reader, [&] {
        if (auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            seen = itemTexts(shown);
            shown->close();
        }
    });
    reader.start();
    const QPoint inArea = area->mapTo(&note, area->rect().center());
    QTest::mouseClick(note.windowHandle(), Qt::RightButton, {}, inArea);
    QVERIFY(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 5000));
    reader.stop();
    QCOMPARE(seen, menu);

    auto *deleteButton = note.findChild<QPushButton *>(QStringLiteral("cmdDel"));
    QVERIFY(deleteButton);
    QCOMPARE(deleteButton->text(), QStringLiteral("Delete"));

    const QString question = QStringLiteral("Do you want to save all open pinlets ?");
    MessageDialog box(MessageDialog::Kind::Question, QStringLiteral("Kestrow Software"), question);
    auto *buttons = box.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Yes)->text(), yes);
    QCOMPARE(buttons->button(QDialogButtonBox::No)->text(), no);
    QCOMPARE(box.windowTitle(), QStringLiteral("Kestrow Software"));
    QVERIFY(box.findChild<QLabel *>(QStringLiteral("messageText")));
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("messageText"))->text(), question);
}

QTEST_MAIN(TestContextMenuLanguage)
#include "tst_contextmenulanguage.moc"
