/*
 * Checks the console's two text helpers, the phone mask with a table of numbers and the time
 * format with two fixed times.
 */
#include "features/prompter_console/console_format.h"

#include <QTest>

class TestConsoleFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows pin three cases by trimmed length: 11 or more keep the first 3 and last 4
    // characters, 3 to 10 keep the last 2, and shorter ones show only stars. The padded rows prove
    // that spaces are not counted.
    void maskPhone_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("11 digits") << "13800138000"
                                   << "138****8000";
        QTest::newRow("padded 11") << "  13800138000 "
                                   << "138****8000";
        QTest::newRow("longer") << "8613800138000"
                                << "861****8000";
        QTest::newRow("10") << "1380013800"
                            << "****00";
        QTest::newRow("7") << "1234567"
                           << "****67";
        QTest::newRow("6") << "123456"
                           << "****56";
        QTest::newRow("padded 6") << " 123456  "
                                  << "****56";
        QTest::newRow("3") << "123"
                           << "****23";
        QTest::newRow("2") << "12"
                           << "****";
        QTest::newRow("blank") << "   "
                               << "****";
    }
    void maskPhone() {
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        // The leading :: is needed because this slot has the same name and would hide the
        // function.
        QCOMPARE(::maskPhone(phone), shown);
        // No number of 3 or more characters is ever readable in full.
        const QString trimmed = phone.trimmed();
        // The blank row has to stay out: it trims to an empty string, which every string contains.
        if (trimmed.size() >= 3)
            QVERIFY(!::maskPhone(phone).contains(trimmed));
    }

    void fmtTimePadsEachPart() {
        // A one-digit hour and second show whether the zeros are filled in.
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0, 5), Qt::LocalTime);
        QCOMPARE(fmtTime(at), QStringLiteral("09:00:05"));
        QCOMPARE(fmtTime(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59), Qt::LocalTime)),
                 QStringLiteral("23:59:59"));
    }
};

QTEST_MAIN(TestConsoleFormat)
#include "tst_console_format.moc"
