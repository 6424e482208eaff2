#include "board_view_fixtures.h"

#include "test_support.h"

#include <QSignalSpy>
#include <QTest>

using namespace board_test;

// Frames of a real window: the list's requests reach the window's update requests and come
// back as ticks with rising time stamps; an animation runs to its end on them.
class TestBoardScriptListWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowUpdateRequestsDriveFrames() {
        BoardScriptList list;
        setUpList(list, QStringList(40, QStringLiteral("一行台词")));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy ticks(&list, &BoardScriptList::frameTick);
        list.requestFrame();
        QVERIFY(ticks.wait(2000));
        list.requestFrame();
        QVERIFY(ticks.wait(2000));
        QCOMPARE(ticks.count(), 2);
        QVERIFY(ticks.at(1).at(0).toLongLong() > ticks.at(0).at(0).toLongLong());

        const qreal target = list.maxScrollExtent() / 2;
        QVERIFY(waitFor(list.animateTo(target, 120), 5000).ok());
        QCOMPARE(list.scrollOffset(), target);
    }
};

QTEST_MAIN(TestBoardScriptListWindow)
#include "tst_board_script_list_window.moc"
