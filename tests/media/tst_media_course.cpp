// The course tutorials: the formatters, the view model against the stand-in's course list in
// each of its shapes, and the screen with its lesson list and player on a clip served over HTTPS.
#include "core/router/app_router.h"
#include "features/course_tutorial_page/course_lesson_list_card.h"
#include "features/course_tutorial_page/course_media_kit_player.h"
#include "features/course_tutorial_page/course_player_card.h"
#include "features/course_tutorial_page/course_tutorial_formatters.h"
#include "features/course_tutorial_page/course_tutorial_page.h"
#include "features/course_tutorial_page/course_tutorial_vm.h"
#include "features/course_tutorial_page/course_video_view.h"
#include "media_fixture.h"
#include "services/media/mpv_player.h"
#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Starts a load and runs the event loop until it ends. This relies on load() raising loading()
// before it returns; otherwise a reload would pass at once with the old items still in place.
void loadAndWait(CourseTutorialVm &vm) {
    QSignalSpy changed(&vm, &CourseTutorialVm::changed);
    vm.load();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.loading(), 15000);
}

// A lesson without an id appears as -1, so it shows up in a comparison instead of dropping out.
QList<qint64> ids(const CourseTutorialVm &vm) {
    QList<qint64> out;
    for (const LiveLessonItem &item : vm.items())
        out << item.id.value_or(-1);
    return out;
}
} // namespace

class TestCourse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void duration_data();
    void duration();
    void createTime_data();
    void createTime();
    void listShapes_data();
    void listShapes();
    void failedLoad();
    void reloadKeepsOrMovesTheSelection();
    void lessonWithoutIdCannotBeSelected();
    void screenPlaysTheChosenLesson();
    void screenNotes_data();
    void screenNotes();
    void screenErrorAndRetry();
    void leavingTheRoutePausesAndBadAddressesOpenNothing();
};

void TestCourse::duration_data() {
    QTest::addColumn<QString>("times"); // "~": none
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << "~"
                          << "—";
    QTest::newRow("blank") << "  "
                           << "—";
    QTest::newRow("plain") << " 03:21 "
                           << "时长 03:21";
    // The text already carries the word that the row above gains, so it must not be added twice.
    QTest::newRow("already-worded") << "时长 5分钟"
                                    << "时长 5分钟";
}

// The table cannot hold a missing value directly, so "~" is turned into std::nullopt here; a blank
// string stays a present value and is tested as such.
void TestCourse::duration() {
    QFETCH(QString, times);
    QFETCH(QString, shown);
    QCOMPARE(
        formatCourseLessonDuration(times == "~" ? std::nullopt : std::optional<QString>(times)),
        shown);
}

void TestCourse::createTime_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << "~"
                          << "—";
    QTest::newRow("blank-separator") << "2026-12-01 09:30:45"
                                     << "2026-12-01 09:30";
    QTest::newRow("iso-t") << "2026-12-01T09:30:45"
                           << "2026-12-01 09:30";
    QTest::newRow("iso-ms") << "2026-12-01T09:30:45.123"
                            << "2026-12-01 09:30";
    // The service's clock time, whatever the computer's time zone.
    QTest::newRow("offset") << "2026-12-01T23:30:45+08:00"
                            << "2026-12-01 23:30";
    QTest::newRow("utc") << "2026-12-01T01:05:00Z"
                         << "2026-12-01 01:05";
    QTest::newRow("not-a-date") << " 昨天 "
                                << "昨天";
}

void TestCourse::createTime() {
    QFETCH(QString, time);
    QFETCH(QString, shown);
    QCOMPARE(formatCourseCreateTime(time == "~" ? std::nullopt : std::optional<QString>(time)),
             shown);
}

// The shape travels through the table as an int and is cast back in listShapes. An answer of the
// "other" shape counts as an empty list, not as an error.
void TestCourse::listShapes_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("page") << int(StandinCourseShape::page) << QList<qint64>{1, 2, 3};
    QTest::newRow("bare-list") << int(StandinCourseShape::list) << QList<qint64>{1, 2, 3};
    QTest::newRow("other") << int(StandinCourseShape::other) << QList<qint64>{};
}

void TestCourse::listShapes() {
    QFETCH(int, shape);
    QFETCH(QList<qint64>, expected);
    StandinFixture standin;
    QVERIFY(standin.started());
    standin.api().setCourseShape(StandinCourseShape(shape));
    CourseTutorialVm vm;
    // A new model already reports loading before load() is called, so a screen never starts out
    // looking empty.
    QVERIFY(vm.loading());
    loadAndWait(vm);
    QCOMPARE(ids(vm), expected);
    QVERIFY(!vm.error());
    // The first lesson is selected without any click; with no lessons there is no selection.
    QCOMPARE(vm.selectedId(), expected.isEmpty() ? std::nullopt : std::optional<qint64>(1));
}

void TestCourse::failedLoad() {
    StandinFixture standin;
    QVERIFY(standin.started());
    CourseTutorialVm vm;
    // A good load comes first, so that the checks below prove the old items and selection are
    // cleared and were not simply absent.
    loadAndWait(vm);
    QCOMPARE(vm.items().size(), 3);
    StandinFault fault;
    // The body is valid JSON with an "ok" message, but the lesson's id is a word where a number
    // belongs. The whole load has to fail; the lesson is not skipped quietly.
    fault.body = R"({"code":1,"msg":"ok","time":"1","data":{"data":[{"id":"seven"}]}})";
    standin.api().injectFault(QStringLiteral("/api/course/pcIndex"), fault);
    loadAndWait(vm);
    QCOMPARE(vm.error(), std::optional<QString>(QStringLiteral("加载失败，请稍后重试")));
    QVERIFY(vm.items().isEmpty());
    QVERIFY(!vm.selectedId());
    QVERIFY(standin.log().contains(QStringLiteral("E: apiCoursePcIndex ")));
}

void TestCourse::reloadKeepsOrMovesTheSelection() {
    StandinFixture standin;
    QVERIFY(standin.started());
    CourseTutorialVm vm;
    loadAndWait(vm);
    // Index 2 is lesson 3, deliberately not the default, so the next reload shows that the choice
    // is kept and not reset to the first lesson.
    vm.select(vm.items().at(2));
    QCOMPARE(vm.selectedId(), std::optional<qint64>(3));
    loadAndWait(vm);
    QCOMPARE(vm.selectedId(), std::optional<qint64>(3));
    standin.api().db().exec(QStringLiteral("DELETE FROM courses WHERE id = 3"));
    loadAndWait(vm);
    // Lesson 3 is gone from the table, so the selection moves to the first lesson that is left.
    QCOMPARE(vm.selectedId(), std::optional<qint64>(1));
    QCOMPARE(vm.selectedItem()->title, QStringLiteral("提词器入门 1"));
}

void TestCourse::lessonWithoutIdCannotBeSelected() {
    CourseTutorialVm vm;
    QSignalSpy changed(&vm, &CourseTutorialVm::changed);
    LiveLessonItem lesson;
    lesson.title = QStringLiteral("无编号");
    vm.select(lesson);
    QVERIFY(!vm.selectedId());
    QVERIFY(changed.isEmpty());
}

void TestCourse::screenPlaysTheChosenLesson() {
    MediaFixture media;
    QVERIFY2(media.ready(), qPrintable(media.error()));
    CourseTutorialPage page;
    page.resize(1200, 720);
    page.show();
    QTRY_COMPARE_WITH_TIMEOUT(page.lessonList()->rows().size(), 3, 15000);
    QVERIFY(page.lessonList()->rows().at(0)->isSelected());
    // The key joins the lesson id and its address, as in "mk_1_" followed by the clip's address,
    // so it differs between lessons.
    QCOMPARE(page.playerCard()->playerKey(), QStringLiteral("mk_1_") + media.clipUrl(1));
    CourseMediaKitPlayer *first = page.playerCard()->player();
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(first->videoView()->hasShownPicture(), 10000);

    // The spy is set up after the first player exists, so it counts only the one made by the
    // click. The count is read without waiting: the player must be created within the click
    // itself.
    QSignalSpy created(page.playerCard(), &CoursePlayerCard::playerCreated);
    QTest::mouseClick(page.lessonList()->rows().at(1), Qt::LeftButton);
    QCOMPARE(created.size(), 1);
    QCOMPARE(page.playerCard()->playerKey(), QStringLiteral("mk_2_") + media.clipUrl(2));
    QVERIFY(page.lessonList()->rows().at(1)->isSelected());
    QVERIFY(!page.lessonList()->rows().at(0)->isSelected());
    QTRY_VERIFY_WITH_TIMEOUT(page.playerCard()->player()->videoView()->hasShownPicture(), 10000);

    // A refresh that still lists the lesson keeps its player.
    CourseMediaKitPlayer *playing = page.playerCard()->player();
    page.viewModel()->load();
    QTRY_VERIFY_WITH_TIMEOUT(!page.viewModel()->loading(), 15000);
    // Compares the objects, not the keys: a new player with the same key would start the clip
    // again.
    QCOMPARE(page.playerCard()->player(), playing);

    // The third lesson's clip is missing: logged, the player stays dark.
    QTest::mouseClick(page.lessonList()->rows().at(2), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        media.standin().log().contains(QStringLiteral("[CourseVideo][mk] open failed: ")), 10000);
    // Checked only after the failure is logged; before that, a dark view would merely mean that
    // the clip is still opening.
    QVERIFY(!page.playerCard()->player()->videoView()->hasShownPicture());
}

// Both rows leave the screen without a player, for different reasons: with no lessons nothing is
// selected, while lesson 1 is selected but its address is only blanks, which counts as none.
void TestCourse::screenNotes_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("note");
    QTest::newRow("empty-list") << "DELETE FROM courses"
                                << "从左侧选择一节教程";
    QTest::newRow("no-address") << "UPDATE courses SET video_url = '  ' WHERE id = 1"
                                << "该课程暂无视频地址";
}

void TestCourse::screenNotes() {
    QFETCH(QString, sql);
    QFETCH(QString, note);
    StandinFixture standin;
    QVERIFY(standin.started());
    // The table is changed before the page exists, because the page loads the list by itself.
    standin.api().db().exec(sql);
    CourseTutorialPage page;
    page.resize(1200, 720);
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(!page.viewModel()->loading(), 15000);
    QVERIFY(!page.playerCard()->player());
    QCOMPARE(page.playerCard()->noteText(), note);
}

void TestCourse::screenErrorAndRetry() {
    StandinFixture standin;
    QVERIFY(standin.started());
    StandinFault fault;
    fault.status = 500;
    fault.body = "down";
    // The fault is not withdrawn later, yet the retry has to succeed: it spoils one request only.
    standin.api().injectFault(QStringLiteral("/api/course/pcIndex"), fault);
    CourseTutorialPage page;
    page.resize(1200, 720);
    page.show();
    // Found by object name while still hidden, so the widget has to exist from the start and only
    // its visibility changes.
    auto *error = page.findChild<QWidget *>(QStringLiteral("courseLoadError"));
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 15000);
    auto *retry = page.findChild<QPushButton *>(QStringLiteral("courseRetry"));
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page.lessonList()->rows().size(), 3, 15000);
    // The rows alone are not enough; a successful retry must also take the error away.
    QVERIFY(!error->isVisible());
}

void TestCourse::leavingTheRoutePausesAndBadAddressesOpenNothing() {
    MediaFixture media;
    QVERIFY2(media.ready(), qPrintable(media.error()));
    media.standin().signInDemo();
    // Changed before the page loads, so that the list already carries the address used in the last
    // step.
    media.standin().api().db().exec(
        QStringLiteral("UPDATE courses SET video_url = 'rtmp://127.0.0.1/live' WHERE id = 3"));
    QWidget window;
    window.resize(1200, 800);
    appRouter().setPageBuilder(
        QStringLiteral("/course-tutorials"),
        [](const RouteState &) -> QWidget * { return new CourseTutorialPage; });
    appRouter().buildRootNavigator(&window)->resize(1200, 800);
    window.show();
    appRouter().go(QStringLiteral("/course-tutorials"));
    CourseTutorialPage *page = nullptr;
    // The router creates the page, so the test has to search for it. The expression is evaluated
    // again until the page exists and has a player, and the assignment inside it keeps the
    // pointer.
    QTRY_VERIFY_WITH_TIMEOUT(
        (page = window.findChild<CourseTutorialPage *>()) && page->playerCard()->player(), 15000);
    MpvPlayer *player = page->playerCard()->player()->player();
    QTRY_VERIFY_WITH_TIMEOUT(page->playerCard()->player()->videoView()->hasShownPicture(), 10000);
    // Waits for real playback, so that the pause below is a change of state.
    QTRY_VERIFY_WITH_TIMEOUT(!player->state().paused, 5000);
    appRouter().go(QStringLiteral("/home"));
    // Paused by the route's notification, while the screen is still there.
    QVERIFY(window.findChild<CourseTutorialPage *>());
    // Read without waiting: the pause has to be logged before go() returns.
    QVERIFY(media.standin().log().contains(
        QStringLiteral("I: [CourseVideo][mk] route -> \"/home\", pause")));

    appRouter().go(QStringLiteral("/course-tutorials"));
    // The page is looked up again, since leaving the route may have replaced the one found
    // earlier.
    QTRY_VERIFY_WITH_TIMEOUT((page = window.findChild<CourseTutorialPage *>()) &&
                                 page->lessonList()->rows().size() == 3,
                             15000);
    QTest::mouseClick(page->lessonList()->rows().at(2), Qt::LeftButton);
    // The address is well formed but has a scheme the player does not accept, so it is refused
    // with a warning naming the address.
    QTRY_VERIFY(media.standin().log().contains(
        QStringLiteral("W: [CourseVideo][mk] invalid url=\"rtmp://127.0.0.1/live\"")));
    // The router outlives this test, so it is reset while the window it was built into still
    // exists.
    appRouter().resetForTests();
}

QTEST_MAIN(TestCourse)
#include "tst_media_course.moc"
