// The licence line of Help > About This Software on a real X display: the maker's block ends
// with the programme's licence, written whole inside its label, in the block's dark red.
#include "tests/support/onscreen.h"

#include <QLabel>
#include <QTest>

using namespace OnScreen;

class TestAboutLicence final : public QObject
{
    Q_OBJECT

private slots:
    void licenceLine()
    {
        BoxAnswers boxes;
        WorkingFolder folder;
        const auto program = startProgram();
        QVERIFY(activate(program.get()));
        QVERIFY(press(Qt::Key_H, Qt::AltModifier));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QVERIFY(press(Qt::Key_A));
        QTRY_VERIFY(topLevel("frmAbt") && topLevel("frmAbt")->isVisible());
        QWidget *about = topLevel("frmAbt");
        QVERIFY(QTest::qWaitForWindowExposed(about));

        auto *label = about->findChild<QLabel *>("Label3");
        QVERIFY(label);
        const QStringList lines = label->text().split('\n');
        QCOMPARE(lines.constLast(), QString("Licence: GPL-3.0-or-later"));

        // Whole inside the label: as wide as the label allows, and its line within the height.
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(lines.constLast()) <= label->contentsRect().width(),
                 qPrintable(QString("%1 > %2").arg(metrics.horizontalAdvance(lines.constLast()))
                                .arg(label->contentsRect().width())));
        const int top = metrics.lineSpacing() * (lines.size() - 1);
        QVERIFY(top + metrics.height() <= label->contentsRect().height());

        // Drawn: dark red text on the pad colour in the line's band of the label.
        const QImage image = label->grab().toImage();
        int red = 0;
        for (int y = top; y < top + metrics.height() && y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.redF() - c.greenF() > 0.2 && c.redF() - c.blueF() > 0.2;
            }
        }
        QVERIFY2(red >= 30, qPrintable(QString("%1 dark red pixels in the licence line").arg(red)));
        QVERIFY(boxes.seen.isEmpty());
    }
};

QTEST_MAIN(TestAboutLicence)
#include "tst_aboutlicence.moc"
