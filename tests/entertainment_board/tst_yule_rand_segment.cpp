// What a pop segment says about the lines it still has: enabled, badge and tooltip; the group
// that shows them takes no room when it has none.
#include "features/entertainment_board/entertainment_pop_group.h"
#include "features/entertainment_board/yule_rand_segment.h"

#include <QTest>

// Data-driven checks in two pairs: each _data function fills a table and the test of the same name
// runs once per row. The first pair builds a segment directly and compares its enabled state,
// badge and tooltip. The second hands two lists in turn to a pop group and looks at what remains
// after the later one.
class TestYuleRandSegment : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badgeAndToolTip_data();
    void badgeAndToolTip();
    void groupShowsOnlyWithSegments_data();
    void groupShowsOnlyWithSegments();
};

void TestYuleRandSegment::badgeAndToolTip_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("alwaysNinePlus");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("badge"); // empty: none
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("generated") << "弹系统" << 0 << true << true << "9+"
                               << "弹系统：再生成一条";
    QTest::newRow("empty") << "弹我的" << 0 << false << false << ""
                           << "弹我的：暂无内容";
    QTest::newRow("one") << "弹我的" << 1 << false << true << "1"
                         << "弹我的（剩余 1 条）";
    QTest::newRow("99") << "弹我的" << 99 << false << true << "99"
                        << "弹我的（剩余 99 条）";
    // 99 is the last count printed as is; from 100 the badge stays at "99+" while the tooltip
    // keeps the exact number.
    QTest::newRow("100") << "弹系统" << 100 << false << true << "99+"
                         << "弹系统（剩余 100 条）";
    QTest::newRow("119") << "弹我的" << 119 << false << true << "99+"
                         << "弹我的（剩余 119 条）";
}

void TestYuleRandSegment::badgeAndToolTip() {
    QFETCH(QString, label);
    QFETCH(int, count);
    QFETCH(bool, alwaysNinePlus);
    QFETCH(bool, enabled);
    QFETCH(QString, badge);
    QFETCH(QString, toolTip);
    // The kind stays user even in the "弹系统" rows, so the expected texts must follow from label,
    // count and flag.
    YuleRandSegment segment{YuleRandSegment::Kind::user, label, count, alwaysNinePlus, {}};
    QCOMPARE(segment.enabled(), enabled);
    QCOMPARE(segment.badge().value_or(QString()), badge);
    // value_or() turns a missing badge into an empty string, so this tells "no badge" from a
    // present but empty one.
    QCOMPARE(segment.badge().has_value(), !badge.isEmpty());
    QCOMPARE(segment.toolTip(), toolTip);
}

void TestYuleRandSegment::groupShowsOnlyWithSegments_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("none-from-the-start") << 0 << 0;
    QTest::newRow("all-gone") << 2 << 0;
    QTest::newRow("some-come") << 0 << 2;
    QTest::newRow("another-list") << 2 << 1;
}

void TestYuleRandSegment::groupShowsOnlyWithSegments() {
    QFETCH(int, before);
    QFETCH(int, after);
    const auto segments = [](int count) {
        QList<YuleRandSegment> list;
        for (int i = 0; i < count; ++i)
            list.append({YuleRandSegment::Kind::user, QStringLiteral("弹我的"), i + 1, false, {}});
        return list;
    };
    QWidget header;
    auto *group = new EntertainmentPopGroup(&header);
    // isVisible() is false while a parent is hidden, so without this the rows ending with segments
    // would fail.
    header.show();
    group->setSegments(segments(before));
    // The second list replaces the first: 2 then 1 must leave one button, not three.
    group->setSegments(segments(after));
    QCOMPARE(group->isVisible(), after > 0);
    QCOMPARE(group->segmentButtons().size(), after);
}

QTEST_MAIN(TestYuleRandSegment)
#include "tst_yule_rand_segment.moc"
