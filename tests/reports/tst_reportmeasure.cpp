// Fitting a value to its cell: the quick answer for values well inside their cells agrees
// with measuring the shaped text, right up to the cell's edge.
#include "reports/measure.h"
#include <QRandomGenerator>
#include <QtTest>

class TestReportMeasure : public QObject {
    Q_OBJECT

private slots:
    void fitAgreesWithTheShapedWidth_data() {
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("detail 8") << 8.0 << false;
        QTest::newRow("detail 9") << 9.0 << false;
        QTest::newRow("heading 9") << 9.0 << true;
    }
    void fitAgreesWithTheShapedWidth() {
        QFETCH(double, points);
        QFETCH(bool, bold);
        const reports::TextMeasure measure(reports::reportFont(points, bold));
        // Narrow and wide letters, kerning pairs, accents, punctuation and blanks.
        const QString alphabet = QStringLiteral("AVAWAYLTToTaWaVaFAPAilfjrtMWmw0123456789 ,.-/:()'&"
                                                "ÄÖÜäöüßéèêçñÅÆØåæøœŒ");
        QRandomGenerator random(24);
        for (int i = 0; i < 3000; ++i) {
            QString text;
            const int length = 1 + int(random.bounded(30));
            for (int k = 0; k < length; ++k)
                text += alphabet[int(random.bounded(int(alphabet.size())))];
            const double exact = measure.width(text);
            // Cells from a little narrower to a little wider than the text.
            const double width = exact * (0.9 + random.bounded(0.2)) + (random.bounded(2) ? 0.01 : -0.01);
            const QStringList expected = exact <= width ? QStringList{text} : measure.wrap(text, width);
            QCOMPARE(measure.fit(text, width), expected);
        }
    }
};

QTEST_MAIN(TestReportMeasure)
#include "tst_reportmeasure.moc"
