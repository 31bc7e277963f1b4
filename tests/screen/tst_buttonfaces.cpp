// Runs on a real X server: the buttons the design colours show that colour as one solid face
// under every widget style, with a dark caption; the colour chooser's OK is a plain button.
#include "control/mainwindow.h"
#include "notes/noteslots.h"
#include "notes/notewindow.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/pixels.h"
#include "tests/support/standinprogram.h"

#include <QApplication>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QStyleFactory>
#include <QTest>

namespace {

QWidget *topLevel(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible())
            return window;
    }
    return nullptr;
}

// Points inside the face, away from the caption in the middle and from the border: near the
// four corners, three pixels in.
QList<QPoint> facePoints(const QImage &button)
{
    const int right = button.width() - 4, bottom = button.height() - 3;
    return {QPoint(3, 2), QPoint(right, 2), QPoint(3, bottom), QPoint(right, bottom),
            QPoint(button.width() / 2, bottom)};
}

QPushButton *findButton(MainWindow &window, const QString &button)
{
    if (button == QLatin1String("note 1 cmdDel"))
        return noteSlotsOf(window).window(1)->deleteButton();
    return window.button(button.toLatin1().constData());
}

// Fusion, noting the palette object each button's panel is drawn with: Fusion files the panel
// images it keeps under that object.
class PaletteNotingStyle final : public QProxyStyle
{
public:
    PaletteNotingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override
    {
        if (element == PE_PanelButtonCommand)
            panelPalettes.insert(option->palette.cacheKey());
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    mutable QSet<qint64> panelPalettes;
};

} // namespace

class TestButtonFaces final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setStyle(QStyleFactory::create(m_startStyle)); }

    void solidFace_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QColor>("face");
        for (const char *style : {"Fusion", "Windows", "Adwaita", "Adwaita-Dark"}) {
            QTest::addRow("%s, New Pinlet", style) << style << "cmdNew" << QColor(0, 0, 255);
            QTest::addRow("%s, Exit Program", style) << style << "cmdExit" << QColor(0, 0, 255);
            QTest::addRow("%s, note 1's Delete", style) << style << "note 1 cmdDel" << QColor(255, 255, 192);
        }
    }
    void solidFace()
    {
        QFETCH(QString, style);
        QFETCH(QString, button);
        QFETCH(QColor, face);
        QVERIFY2(QStyleFactory::keys().contains(style), qPrintable(style + " is not installed"));
        QApplication::setStyle(QStyleFactory::create(style));
        WorkingFolder folder;
        ScriptedPrompter prompter;
        putFile(QStringLiteral("Note1.TXT"), "one\r\n");
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton *target = findButton(window, button);
        QVERIFY(target && target->isVisible());

        const QImage shot = target->grab().toImage();
        for (const QPoint &at : facePoints(shot))
            QVERIFY2(QColor(shot.pixel(at)) == face, qPrintable(QString("at %1,%2: %3").arg(at.x()).arg(at.y()).arg(describe(shot.pixel(at)))));
        // The caption stays readable: dark on the face.
        QVERIFY2(countPixels(shot, shot.rect().adjusted(3, 2, -3, -2), isDark) > 15, "no dark caption");

        // Pressed and focused, the face keeps its colour.
        target->setFocus(Qt::TabFocusReason);
        target->setDown(true);
        const QImage down = target->grab().toImage();
        target->setDown(false);
        QVERIFY2(QColor(down.pixel(facePoints(down).last())) == face, qPrintable(describe(down.pixel(facePoints(down).last()))));
    }

    // Restore makes the note windows anew: each new window's Delete button is drawn with the
    // palette object of the one before it, or every Restore would leave a panel image behind.
    void newNotesDrawTheirDeleteWithOnePalette_data()
    {
        QTest::addColumn<int>("slot");
        QTest::newRow("note 1, pad-coloured face") << 1;
        QTest::newRow("note 2, plain button") << 2;
        QTest::newRow("note 10, plain button") << 10;
    }
    void newNotesDrawTheirDeleteWithOnePalette()
    {
        QFETCH(int, slot);
        auto *style = new PaletteNotingStyle;
        QApplication::setStyle(style);
        for (int round = 0; round < 3; ++round) {
            NoteWindow note(slot);
            QVERIFY(!note.deleteButton()->grab().isNull());
        }
        QCOMPARE(style->panelPalettes.size(), 1);
    }

    void chooserOkIsAPlainButton_data()
    {
        QTest::addColumn<QString>("style");
        // Adwaita tints a plain button by the window behind it, and Save All stands on the pad:
        // there OK is only checked for the chooser's blue.
        QTest::addColumn<bool>("sameAsSaveAll");
        QTest::newRow("Fusion") << "Fusion" << true;
        QTest::newRow("Windows") << "Windows" << true;
        QTest::newRow("Adwaita") << "Adwaita" << false;
    }
    void chooserOkIsAPlainButton()
    {
        QFETCH(QString, style);
        QFETCH(bool, sameAsSaveAll);
        QApplication::setStyle(QStyleFactory::create(style));
        StandInProgram program;
        MainWindow &window = program.start();
        QTest::mouseClick(window.button("cmdColor"), Qt::LeftButton);
        QWidget *chooser = topLevel(QStringLiteral("frmColor"));
        QVERIFY(chooser);
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        auto *ok = chooser->findChild<QPushButton *>(QStringLiteral("Command1"));
        QVERIFY(ok);
        // Both buttons are 375 twips high, so the face shading of one row is the same in both.
        const QImage okShot = ok->grab().toImage();
        const QImage saveAll = window.button("cmdSavall")->grab().toImage();
        QCOMPARE(okShot.height(), saveAll.height());
        for (int y = 3; sameAsSaveAll && y < okShot.height() - 3; y += 2) {
            const QRgb okFace = okShot.pixel(5, y), plainFace = saveAll.pixel(5, y);
            QVERIFY2(okFace == plainFace, qPrintable(QString("row %1: OK %2, Save All %3").arg(y).arg(describe(okFace), describe(plainFace))));
        }
        // Nothing of the chooser's blue (128,128,255) on the face.
        const QRgb middle = okShot.pixel(5, okShot.height() / 2);
        QVERIFY2(qBlue(middle) - qRed(middle) < 20, qPrintable(describe(middle)));
    }

private:
    QString m_startStyle = QApplication::style()->name();
};

QTEST_MAIN(TestButtonFaces)
#include "tst_buttonfaces.moc"
