// The interaction board in process against the stand-in: the rails, category presses (the
// last one wins), the pop group, pictures, plain text, the splitter's clamp, the see-through
// background and its stored opacity, the board size, keys, taps, the toolbar and its dialogs.
#include "core/api/image_loader.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/system_ability.h"
#include "core/utils/window_frame_cache.h"
#include "features/entertainment_board/entertainment_board_splitter.h"
#include "features/entertainment_board/yule_title_block.h"
#include "features/phrases_page/board/board_desktop_window_session.h"
#include "features/phrases_page/board/board_window_controls.h"
#include "features/phrases_page/pickers/widget_push_word.h"
#include "widgets/board/board_bottom_bar.h"
#include "widgets/board/board_script_list.h"
#include "widgets/board/widget_ai_word_render.h"
#include "yule_board_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QUrlQuery>

class TestEntertainmentBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void railsDealShownCategoriesByPosition();
    void ownCategoryQueuesItsLines();
    void emptyOwnCategoryKeepsItsToast();
    void lastCategoryPressWins_data();
    void lastCategoryPressWins();
    void categoryWithoutIdLoadsNothing();
    void manyLinesBadge();
    void unreadableCategoryListLeavesRailsEmpty();
    void iconsFallBack_data();
    void iconsFallBack();
    void textFromOutsideIsPlainText();
    void prompterHeightIsClamped_data();
    void prompterHeightIsClamped();
    void zeroOpacityKeepsAHoverFloor();
    void storedOpacity_data();
    void storedOpacity();
    void missingContentAndCategory();
    void boardSizeIsWrittenSparingly();
    void keysPassOnceAndTapsFollowTheMode();
    void toolbarFollowsTheMode_data();
    void toolbarFollowsTheMode();
    void loopToastAndPin();
    void pickerOpensOnceAndLoadsThePick();

private:
    std::unique_ptr<StandinFixture> standin_;
};

void TestEntertainmentBoard::init() {
    manualClock();
    standin_ = std::make_unique<StandinFixture>();
    QVERIFY2(standin_->started(), qPrintable(standin_->error()));
    standin_->signInDemo();
}

void TestEntertainmentBoard::cleanup() {
    standin_.reset();
}

void TestEntertainmentBoard::railsDealShownCategoriesByPosition() {
    // The two extra rows bring the shown categories to five, an odd number, so the check also
    // covers rails of unequal length.
    for (const char *title : {"新分类甲", "新分类乙"})
        standin_->api().db().exec(
            QStringLiteral("INSERT INTO categories (user_id, title, description, weigh, icon,"
                           " detail_icon, is_system, is_show) VALUES (?, ?, '', 0, '', '', 0, 1)"),
            {kDemoUser, QString::fromUtf8(title)});
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    // A category without an id becomes -1, so it shows up as a mismatch in the comparison instead
    // of being read as an empty optional.
    const auto ids = [](const QList<FolderItem> &list) {
        QList<qint64> out;
        for (const FolderItem &item : list)
            out.append(item.id.value_or(-1));
        return out;
    };
    // Shown in the server's order 1, 2, 4, 5, 6; category 3 is hidden.
    QCOMPARE(ids(board.state().leftCategories()), (QList<qint64>{1, 4, 6}));
    // Categories are dealt by position, not by id: positions 0, 2 and 4 go left (1, 4, 6),
    // positions 1 and 3 go right (2, 5). The hidden category 3 takes up no position; otherwise 4
    // would land on the right.
    QCOMPARE(ids(board.state().rightCategories()), (QList<qint64>{2, 5}));
    QCOMPARE(board.page->leftRail()->buttons().size(), 3);
    QCOMPARE(board.page->rightRail()->width(), EntertainmentCategoryRail::kWidth);
}

void TestEntertainmentBoard::ownCategoryQueuesItsLines() {
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    QTRY_VERIFY(board.state().scriptId());
    // The engine plays first, so the pause checked below can only come from the category press.
    board.engine().play();
    waitFor(board.state()._handleYuleButtonType(board.category(kOwnCategory)));
    QCOMPARE(board.engine().playerState(), PlayerState::pause);
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("我的常用语"));
    // The press shows the first of the three lines at once. The other two wait in the queue, which
    // is why the badge below starts at 2.
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 1"));
    QVERIFY(board.button(kOwnCategory)->isSelected());
    QVERIFY(!board.button(kSystemCategory)->isSelected());
    QVERIFY(!busyBoxShown());

    // The segment is looked up again by its label after each pop below, so the checks do not rest
    // on one button object surviving the change of the queue.
    EntertainmentPopSegmentButton *mine = board.segment(QStringLiteral("弹我的"));
    QVERIFY(mine);
    QCOMPARE(board.segments().size(), 1); // an own category has no "弹系统"
    QCOMPARE(mine->segment().badge(), std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(mine->toolTip(), QStringLiteral("弹我的（剩余 2 条）"));
    QTest::mouseClick(mine, Qt::LeftButton);
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 2"));
    QTest::mouseClick(board.segment(QStringLiteral("弹我的")), Qt::LeftButton);
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 3"));
    mine = board.segment(QStringLiteral("弹我的"));
    // The third line has been taken and the queue is empty. The segment stays in place but is
    // disabled, with no badge at all rather than a "0".
    QVERIFY(!mine->isEnabled());
    QCOMPARE(mine->toolTip(), QStringLiteral("弹我的：暂无内容"));
    QCOMPARE(mine->segment().badge(), std::nullopt);
    QTest::mouseClick(mine, Qt::LeftButton);
    QCOMPARE(board.state().yuleText(), QStringLiteral("我的常用语：感谢宝宝们的支持 3"));
    QCOMPARE(board.page->yulePanel()->text(), board.state().yuleText());
}

void TestEntertainmentBoard::emptyOwnCategoryKeepsItsToast() {
    // The category itself stays and only its lines go, so the button can still be pressed and the
    // request returns an empty list.
    standin_->api().db().exec(QStringLiteral("DELETE FROM lines WHERE category_id = ?"),
                              {kOwnCategory});
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    waitFor(board.state()._handleYuleButtonType(board.category(kOwnCategory)));
    // Our busy box is gone, the toast of the press stays on screen.
    QCOMPARE(shownToast(), QStringLiteral("该分类下没有数据"));
    QVERIFY(!busyBoxShown());
    QVERIFY(!board.segment(QStringLiteral("弹我的"))->isEnabled());
    // An empty category clears the text instead of leaving an earlier line under the new
    // selection.
    QCOMPARE(board.state().yuleText(), QString());
}

void TestEntertainmentBoard::lastCategoryPressWins_data() {
    QTest::addColumn<bool>("olderAnswersLast");
    QTest::newRow("answers-in-order") << false;
    QTest::newRow("older-answer-arrives-last") << true;
}

void TestEntertainmentBoard::lastCategoryPressWins() {
    QFETCH(bool, olderAnswersLast);
    // Two own categories with one line each.
    StandinDb &db = standin_->api().db();
    // One line for each category, so a single answer fills the text and leaves the queue empty. A
    // line left in the queue later would come from the other category.
    for (int n : {7, 8}) {
        db.exec(QStringLiteral("INSERT INTO categories (id, user_id, title, description, weigh,"
                               " icon, detail_icon, is_system, is_show) VALUES (?, ?, ?, '', 0,"
                               " '', '', 0, 1)"),
                {n, kDemoUser, QStringLiteral("分类%1").arg(n)});
        db.exec(QStringLiteral("INSERT INTO lines (category_id, user_id, content, weigh) VALUES"
                               " (?, ?, ?, 1)"),
                {n, kDemoUser, QStringLiteral("分类%1的台词").arg(n)});
    }
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    // The replies wait until the test sends them, in the order the row asks for.
    QList<std::function<void()>> replies;
    // Set only once the rails have loaded, so the start of the board is not held up by it. The
    // lambda ignores the delay it is given and just stores the send function, so the order of the
    // replies is up to the test and not to a timer.
    standin_->api().setScheduler(
        [&replies](int, QObject *, std::function<void()> send) { replies.append(send); });
    standin_->api().setReplyDelay(QStringLiteral("/api/interaction/getUserList"), 1);
    const Future<Unit> first = board.state()._handleYuleButtonType(board.category(7));
    const Future<Unit> second = board.state()._handleYuleButtonType(board.category(8));
    // Both requests must be held before either is answered. Index 0 is then the press on category
    // 7 and index 1 the press on category 8.
    QTRY_COMPARE(replies.size(), 2);
    if (olderAnswersLast) {
        replies[1]();
        // The newer answer has to be fully applied before the older one is sent. Without this wait
        // both could be under way together and the row would not prove that a late answer is
        // dropped.
        waitFor(second);
        replies[0]();
    } else {
        replies[0]();
        replies[1]();
    }
    // The overtaken press must finish as well: its future completes even though its result is not
    // used.
    waitFor(first);
    waitFor(second);
    QCOMPARE(board.state().selectedCategory()->id, std::optional<qint64>(8));
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("分类8"));
    QCOMPARE(board.state().yuleText(), QStringLiteral("分类8的台词"));
    // The single line of category 8 is on screen, so nothing may be queued. One entry here would
    // mean that the answer for category 7 was added after all.
    QVERIFY(board.state().userLines().isEmpty());
    QVERIFY(board.button(8)->isSelected());
    QVERIFY(!board.button(7)->isSelected());
}

void TestEntertainmentBoard::categoryWithoutIdLoadsNothing() {
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    // The id is left unset on purpose. The press still switches the title, but ends with a log
    // entry and without a request or a lasting busy box.
    FolderItem noId;
    noId.title = QStringLiteral("无编号");
    noId.isSystem = 1;
    waitFor(board.state()._handleYuleButtonType(noId));
    QVERIFY(standin_->requestsTo(QStringLiteral("/api/interaction/getUserList")).isEmpty());
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("无编号"));
    QVERIFY(standin_->log().contains(QStringLiteral("互动分类缺少 id")));
    QVERIFY(!busyBoxShown());
}

void TestEntertainmentBoard::manyLinesBadge() {
    StandinDb &db = standin_->api().db();
    db.transaction([&] {
        // 4 to 120 adds 117 lines to the three already there, 120 in all. One is shown after the
        // press, so 119 remain: the badge is capped at "99+" while the tooltip keeps the exact
        // number.
        for (int n = 4; n <= 120; ++n)
            db.exec(QStringLiteral("INSERT INTO lines (category_id, user_id, content, weigh)"
                                   " VALUES (?, ?, ?, 0)"),
                    {kOwnCategory, kDemoUser, QStringLiteral("第%1条").arg(n)});
        return true;
    });
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    waitFor(board.state()._handleYuleButtonType(board.category(kOwnCategory)));
    EntertainmentPopSegmentButton *mine = board.segment(QStringLiteral("弹我的"));
    QCOMPARE(mine->segment().badge(), std::optional<QString>(QStringLiteral("99+")));
    QCOMPARE(mine->toolTip(), QStringLiteral("弹我的（剩余 119 条）"));
}

void TestEntertainmentBoard::unreadableCategoryListLeavesRailsEmpty() {
    // is_system must be an integer: a text fails the whole reply, and the board stays usable.
    StandinFault fault;
    // The envelope is that of a successful reply (code 1, msg ok), so only the type of is_system
    // inside the single entry can make it fail.
    fault.body =
        QJsonDocument(
            QJsonObject{{QStringLiteral("code"), 1},
                        {QStringLiteral("msg"), QStringLiteral("ok")},
                        {QStringLiteral("time"), 0},
                        {QStringLiteral("data"),
                         QJsonObject{{QStringLiteral("showList"),
                                      QJsonArray{QJsonObject{
                                          {QStringLiteral("id"), 1},
                                          {QStringLiteral("title"), QStringLiteral("甲")},
                                          {QStringLiteral("is_system"), QStringLiteral("1")}}}}}}})
            .toJson();
    standin_->api().injectFault(QStringLiteral("/api/interaction/cateList"), fault);
    YuleWindow board(routeExtra());
    // Waits for the log entry and not just for empty rails: the rails are also empty before any
    // reply arrives, so the checks below would prove nothing earlier.
    QTRY_VERIFY(standin_->log().contains(QStringLiteral("获取互动分类失败")));
    QVERIFY(board.state().leftCategories().isEmpty());
    QVERIFY(board.page->leftRail()->buttons().isEmpty());
    // The script has its own load, which must still succeed when the categories fail.
    QTRY_VERIFY(board.state().scriptId());
}

void TestEntertainmentBoard::iconsFallBack_data() {
    QTest::addColumn<QString>("address"); // a path is served by the stand-in
    QTest::addColumn<bool>("fallback");
    // The flag says whether the button must end on its fallback. Only the last row expects the
    // picture itself, which shows that the path to a loaded icon works at all.
    QTest::newRow("none") << QString() << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << true;
    QTest::newRow("plain-http") << QStringLiteral("http://127.0.0.1/icons/1.png") << true;
    QTest::newRow("not-a-picture") << QStringLiteral("/images/not-image.png") << true;
    QTest::newRow("broken") << QStringLiteral("/images/broken.png") << true;
    // Such a picture decoded at four bytes a pixel would need about 3.6 GB, so it has to end as a
    // failed load.
    QTest::newRow("30000x30000") << QStringLiteral("/images/huge.png") << true;
    QTest::newRow("picture") << QStringLiteral("/images/good.png") << false;
}

void TestEntertainmentBoard::iconsFallBack() {
    QFETCH(QString, address);
    QFETCH(bool, fallback);
    // No WHERE clause: every category gets the address, so it does not matter which button is
    // examined.
    standin_->api().db().exec(QStringLiteral("UPDATE categories SET detail_icon = ?"), {address});
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    EntertainmentCategoryButton *button = board.button(kSystemCategory);
    QVERIFY(button);
    // The button's load has ended once the shared loader's answer for the address has.
    const QString full =
        address.startsWith(QLatin1Char('/')) ? standin_->api().origin() + address : address;
    const Future<QImage> loaded = ImageLoader::instance().load(full);
    QCOMPARE(waitFor(loaded).ok(), !fallback);
    // The future being done does not mean that the button has handled its own answer yet, so
    // pending events are run before its state is read.
    drainEvents();
    QCOMPARE(button->showsFallback(), fallback);
    // Painting must give an image in either case, with the loaded icon or with the fallback.
    QVERIFY(!button->grab().toImage().isNull());
}

namespace {
// The rightmost column the title block inks right of its icon, drawn over black.
int titleInkRight(YuleTitleBlock *title) {
    QImage image(title->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // DrawChildren alone leaves out the window background, so the black fill stays behind the text
    // and any pixel brighter than 128 counts as ink.
    title->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Stays -1 if nothing is inked. The columns are scanned from left to right, so the last hit is
    // the rightmost one; the scan starts at 30 to leave out the icon.
    int right = -1;
    for (int x = 30; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) > 128)
                right = x;
    return right;
}
} // namespace

void TestEntertainmentBoard::textFromOutsideIsPlainText() {
    // Read as rich text, this would show only the bold word and try to load an image from
    // /dev/zero, a device whose data never ends. Shown as plain text, the tags themselves are
    // visible.
    const QString markup = QStringLiteral("<b>加粗</b><img src=\"file:///dev/zero\">");
    standin_->api().db().exec(QStringLiteral("UPDATE categories SET title = ? WHERE id = ?"),
                              {markup, kOwnCategory});
    standin_->api().db().exec(QStringLiteral("UPDATE lines SET content = ? WHERE category_id = ?"),
                              {markup, kOwnCategory});
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.railsLoaded());
    waitFor(board.state()._handleYuleButtonType(board.category(kOwnCategory)));
    drainEvents();
    // The title the user sees over the line: every character of the markup, drawn as text.
    YuleTitleBlock *title = board.page->titleBlock();
    QVERIFY(title->isVisible());
    QCOMPARE(title->text(), markup);
    QCOMPARE(title->accessibleName(), markup);
    // Two measurements in the same widget: first the whole markup, then only the word inside it.
    // Rich text would end both at about the same column, while plain text makes the first much
    // longer.
    const int markupInk = titleInkRight(title);
    title->setTitle(QStringLiteral("加粗"));
    const int wordInk = titleInkRight(title);
    // The first condition proves that the reference word was drawn at all, as an empty drawing
    // gives -1. The margin of 60 pixels keeps small differences in font width from deciding the
    // result.
    QVERIFY2(wordInk > 30 && markupInk > wordInk + 60,
             qPrintable(QStringLiteral("markup ink ends at %1, the bare word's at %2")
                            .arg(markupInk)
                            .arg(wordInk)));
    // The markup counts as one line of text and the tags do not split it.
    QCOMPARE(board.page->yulePanel()->list().segmentCount(), 1);
    QCOMPARE(board.page->yulePanel()->text(), markup);
    QVERIFY(board.button(kOwnCategory)->shownTitle().startsWith(QStringLiteral("<")));
}

void TestEntertainmentBoard::prompterHeightIsClamped_data() {
    QTest::addColumn<int>("windowHeight");
    QTest::addColumn<qreal>("afterFrame");
    QTest::addColumn<qreal>("dragUp");
    QTest::addColumn<qreal>("dragDown");
    // The area may be between 50 and the window height less 230. Once the script is there it takes
    // 11/30 of the window: 600 * 11 / 30 = 220, and dragged fully down 600 - 230 = 370.
    QTest::newRow("600") << 600 << 220.0 << 50.0 << 370.0;
    // 300 * 11 / 30 would be 110, but only 300 - 230 = 70 is allowed, so the upper limit decides
    // both the start and the downward drag.
    QTest::newRow("300") << 300 << 70.0 << 50.0 << 70.0;
    // The divisor is a floating-point number, so the expected height is 366.67 and not the 366 of
    // an integer division.
    QTest::newRow("1000") << 1000 << 1000 * 11 / 30.0 << 50.0 << 770.0;
}

void TestEntertainmentBoard::prompterHeightIsClamped() {
    QFETCH(int, windowHeight);
    QFETCH(qreal, afterFrame);
    QFETCH(qreal, dragUp);
    QFETCH(qreal, dragDown);
    YuleWindow board(routeExtra(), QSize(700, windowHeight));
    // Before the script arrives the height is 320, held within the same limits: 320 for windows of
    // 600 and 1000, 70 for one of 300.
    QCOMPARE(board.state().prompterHeight(),
             std::min<qreal>(320, std::max<qreal>(50, windowHeight - 230)));
    QTRY_VERIFY(board.state().scriptId());
    QCOMPARE(board.state().prompterHeight(), afterFrame);
    // The state keeps the fraction and the widget gets whole pixels: 366.67 becomes 367.
    QCOMPARE(board.page->prompterArea()->height(), qRound(afterFrame));
    // 5000 is far more than any of the windows can give, so each drag must stop exactly at its
    // limit.
    board.state().dragSplitter(-5000);
    QCOMPARE(board.state().prompterHeight(), dragUp);
    board.state().dragSplitter(5000);
    QCOMPARE(board.state().prompterHeight(), dragDown);
    // A smaller window pulls the area back at once, not only at the next drag.
    board.window.resize(700, 300);
    board.page->setGeometry(board.window.rect());
    // The limit for a height of 300 is 70, so all three rows end at 70 here, whatever they had
    // before. The drag below relies on this starting height.
    QCOMPARE(board.state().prompterHeight(), std::min<qreal>(dragDown, 70));
    QVERIFY(board.page->yulePanel()->geometry().bottom() <= board.page->height());
    QVERIFY(board.page->yulePanel()->height() > 100);
    // The splitter drag itself.
    EntertainmentBoardSplitter *splitter = board.page->splitter();
    // The press is at y 8 and the release at y -12, 20 pixels up: 70 - 20 = 50, the lower limit.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(20, 8));
    QVERIFY(board.state().splitterDragging());
    // Built by hand to state the left button as held while no button changes, which is what makes
    // a move a drag. sendEvent() delivers it before returning, so the event may live on the stack.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, -12), splitter->mapToGlobal(QPointF(20, -12)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(splitter, &move);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(20, -12));
    QVERIFY(!board.state().splitterDragging());
    QCOMPARE(board.state().prompterHeight(), 50.0);
}

void TestEntertainmentBoard::zeroOpacityKeepsAHoverFloor() {
    // The save is awaited before the window is built, because the board reads the stored value
    // when it starts.
    waitFor(SystemAbility::saveLocalStorage(QStringLiteral("board_bg_opacity"), qint64(0)));
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.ready());
    QCOMPARE(board.state().frame().bgOpacity(), 0.0);
    QImage image(board.page->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only the page's own background is drawn, on a transparent image, so the alpha read below
    // comes from the page and not from a child widget. The opacity in the state is still 0.0: the
    // floor exists in the painting alone.
    board.page->render(&image, {}, {}, QWidget::DrawWindowBackground);
    QCOMPARE(qAlpha(image.pixel(board.page->width() / 2, board.page->height() - 5)),
             EntertainmentBoardPage::kHoverFloorAlpha);
}

void TestEntertainmentBoard::storedOpacity_data() {
    QTest::addColumn<PreferenceValue>("stored");
    QTest::addColumn<qreal>("expected");
    // The stored value is a percentage and may be a number or a text: "35" gives 0.35. Values
    // outside 0 to 100 are clamped, and a text that is no number gives the default of 0.7.
    QTest::newRow("text") << PreferenceValue(QStringLiteral("35")) << 0.35;
    QTest::newRow("above-100") << PreferenceValue(qint64(250)) << 1.0;
    QTest::newRow("negative") << PreferenceValue(qint64(-5)) << 0.0;
    QTest::newRow("not-a-number") << PreferenceValue(QStringLiteral("abc")) << 0.7;
}

void TestEntertainmentBoard::storedOpacity() {
    QFETCH(PreferenceValue, stored);
    QFETCH(qreal, expected);
    waitFor(SystemAbility::saveLocalStorage(QStringLiteral("board_bg_opacity"), stored));
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.ready());
    QCOMPARE(board.state().frame().bgOpacity(), expected);
}

void TestEntertainmentBoard::missingContentAndCategory() {
    // A route line without content or category: an empty panel without a header.
    ContentItem bare;
    bare.id = 1;
    YuleWindow board(routeExtra(1, PrompterType::board, bare));
    QTRY_VERIFY(board.railsLoaded());
    QCOMPARE(board.state().yuleText(), QString());
    QCOMPARE(board.state().yuleTitle(), QString());
    QVERIFY(!board.page->yulePanel()->header()->isVisible());
    // An own line without content, and one whose category is gone, show as empty text.
    StandinDb &db = standin_->api().db();
    // Changed while the board is already open: the lines of a category are fetched on the press,
    // so the press below still sees the NULL.
    db.exec(QStringLiteral("UPDATE lines SET content = NULL WHERE category_id = ?"),
            {kOwnCategory});
    waitFor(board.state()._handleYuleButtonType(board.category(kOwnCategory)));
    QCOMPARE(board.state().yuleText(), QString());
    QCOMPARE(board.state().yuleTitle(), QStringLiteral("我的常用语"));
    // The header follows the title and not the text: it was hidden without a title and appears
    // now, although the panel has no segment to show.
    QVERIFY(board.page->yulePanel()->header()->isVisible());
    QCOMPARE(board.page->yulePanel()->list().segmentCount(), 0);
}

void TestEntertainmentBoard::boardSizeIsWrittenSparingly() {
    ManualClock &clock = manualClock().clock();
    YuleWindow board(routeExtra());
    QVERIFY(runUntil(clock, [&] { return board.state().scriptId().has_value(); }));
    // The counter is static and may already have counted writes of other windows, so only
    // differences from this value are compared.
    const int before = BoardDesktopWindowSession::boardSizeWrites();
    // A resize drag: an event every 10 ms for 300 ms.
    for (int step = 1; step <= 30; ++step) {
        // Every step is a new size, ending at 900 + 90 by 630. The events are run before the clock
        // moves, so each size is handled at its own time.
        board.window.resize(900 + 3 * step, 600 + step);
        drainEvents();
        clock.advance(10);
    }
    // Thirty sizes within 300 ms may cause one write at most. Once the interval has passed, the
    // final size must be written too, which gives one or two writes in total.
    QVERIFY(BoardDesktopWindowSession::boardSizeWrites() - before <= 1);
    clock.advance(BoardDesktopWindowSession::kPersistIntervalMs);
    drainEvents();
    const int afterDrag = BoardDesktopWindowSession::boardSizeWrites();
    QVERIFY(afterDrag - before >= 1 && afterDrag - before <= 2);
    // The last size of the drag is the one kept (full screen: the window-manager test).
    QCOMPARE(WindowFrameCache::loadBoardSession(), std::optional<QSizeF>(QSizeF(990, 630)));
}

void TestEntertainmentBoard::keysPassOnceAndTapsFollowTheMode() {
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.state().scriptId());
    // The script id alone is not enough here: the engine needs its text before Space can start it.
    QTRY_VERIFY(!board.engine().content().isEmpty());
    board.key(Qt::Key_Space);
    QCOMPARE(board.engine().playerState(), PlayerState::playing);
    for (int i = 0; i < 4; ++i)
        board.key(Qt::Key_Space, true);
    QCOMPARE(board.engine().playerState(), PlayerState::playing);
    QVERIFY(standin_->log().contains(QStringLiteral("蓝牙提词板 Space")));
    board.key(Qt::Key_Escape);
    // Escape must not close the board. The page pointer is tested first, so a page that is gone
    // fails the check instead of being dereferenced.
    QVERIFY(board.page && board.page->isVisible());
    // In board mode a tap on the text pauses the running text. The same tap in ai_remote mode, at
    // the end of this test, must leave the engine stopped.
    QTest::mouseClick(&board.page->textView()->list(), Qt::LeftButton, {}, QPoint(50, 60));
    QCOMPARE(board.engine().playerState(), PlayerState::pause);
    board.hover(true);
    // A focused Qt button takes Space as a click on itself, so no button may accept focus or the
    // key would not reach the board.
    for (QAbstractButton *button : board.page->findChildren<QAbstractButton *>())
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);

    YuleWindow following(routeExtra(1, PrompterType::ai_remote));
    QTRY_VERIFY(following.state().scriptId());
    QTest::mouseClick(&following.page->textView()->list(), Qt::LeftButton, {}, QPoint(50, 60));
    QCOMPARE(following.engine().playerState(), PlayerState::stop);
}

void TestEntertainmentBoard::toolbarFollowsTheMode_data() {
    QTest::addColumn<PrompterType>("mode");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("voicePills");
    const QStringList always = {QStringLiteral("重播"), QStringLiteral("切换台词"),
                                QStringLiteral("文字设置"), QStringLiteral("辅助线"),
                                QStringLiteral("透明悬浮")};
    // The two labels for scrolling go in front of the common ones because the lists are compared
    // with their order.
    QTest::newRow("board") << PrompterType::board
                           << (QStringList{QStringLiteral("开始滚动"), QStringLiteral("循环")} +
                               always)
                           << true;
    QTest::newRow("ai") << PrompterType::ai << always << true;
    QTest::newRow("ai_remote") << PrompterType::ai_remote << always << false;
}

void TestEntertainmentBoard::toolbarFollowsTheMode() {
    QFETCH(PrompterType, mode);
    QFETCH(QStringList, shown);
    QFETCH(bool, voicePills);
    YuleWindow board(routeExtra(1, mode));
    QTRY_VERIFY(board.state().scriptId()); // the engine has started in its mode
    board.hover(true);
    QVERIFY(board.page->bottomBar()->isVisible());
    QCOMPARE(board.page->bottomBar()->height(), BoardBottomBar::kHeight);
    QStringList labels;
    // isHidden() tells whether the chip itself was hidden, regardless of its parents, so it picks
    // out exactly the chips that the mode leaves out.
    for (BoardBottomBarAction *chip : board.page->findChildren<BoardBottomBarAction *>())
        if (!chip->isHidden())
            labels.append(chip->text());
    QCOMPARE(labels, shown);
    QCOMPARE(!board.page->voicePills()->isHidden(), voicePills);
    board.hover(false);
    QVERIFY(!board.page->bottomBar()->isVisible());
    QVERIFY(!board.page->windowControls()->isVisible());
}

void TestEntertainmentBoard::loopToastAndPin() {
    YuleWindow board(routeExtra());
    QTRY_VERIFY(board.state().scriptId());
    // The board pins itself while starting. The checks on the pin button below begin from that
    // state.
    QTRY_VERIFY(board.state().frame().isAlwaysOnTop());
    board.hover(true);
    board.page->_handleButtonType(ButtonType::circle);
    QCOMPARE(shownToast(), QStringLiteral("循环滚动已开"));
    QVERIFY(board.engine().isLoop());
    QVERIFY(board.page->chip(QStringLiteral("循环"))->isActive());
    board.page->_handleButtonType(ButtonType::circle);
    QCOMPARE(shownToast(), QStringLiteral("循环滚动已关"));
    BoardWindowControls *controls = board.page->windowControls();
    // The tooltip names what the next click will do, so a pinned window offers to unpin.
    QCOMPARE(controls->pin()->toolTip(), QStringLiteral("取消置顶"));
    QTest::mouseClick(controls->pin(), Qt::LeftButton);
    QVERIFY(!WindowManager::instance().isAlwaysOnTop());
    QCOMPARE(controls->pin()->toolTip(), QStringLiteral("置顶"));
    // Pinned again so that full screen is entered from a pinned window; otherwise the check that
    // it unpins would hold without anything happening.
    QTest::mouseClick(controls->pin(), Qt::LeftButton);
    QVERIFY(board.state().frame().isAlwaysOnTop());
    // Pinned, entering full screen unpins; leaving it does not pin again.
    QTest::mouseClick(controls->fullScreenButton(), Qt::LeftButton);
    QVERIFY(WindowManager::instance().isFullScreen());
    QVERIFY(!board.state().frame().isAlwaysOnTop());
    QTest::mouseClick(controls->fullScreenButton(), Qt::LeftButton);
    QVERIFY(!WindowManager::instance().isFullScreen());
    QVERIFY(!board.state().frame().isAlwaysOnTop());
}

void TestEntertainmentBoard::pickerOpensOnceAndLoadsThePick() {
    ManualClock &clock = manualClock().clock();
    YuleWindow board(routeExtra(), QSize(1000, 700));
    // The first load has to be applied before the picker is used, or it could still arrive after
    // the pick and be counted with it.
    QVERIFY(runUntil(clock, [&] { return board.engine().lastLoadApplied(); }));
    board.hover(true);
    BoardBottomBarAction *change = board.page->chip(QStringLiteral("切换台词"));
    QTest::mouseClick(change, Qt::LeftButton);
    // The second click comes 200 ms after the first, and the clock then moves on by the whole
    // debounce time. Two clicks must still give a single picker.
    clock.advance(200);
    QTest::mouseClick(change, Qt::LeftButton);
    clock.advance(EntertainmentBoardPageState::kPickerDebounceMs);
    drainEvents();
    QCOMPARE(board.window.findChildren<WidgetPushWord *>().size(), 1);
    QVERIFY(OverlayDialog::isAnyOpen());
    // A pick of one element: that script, no folder chip.
    standin_->api().clearRequests();
    board.state().applyPickedScript({5});
    QVERIFY(runUntil(clock, [&] { return board.engine().id() == 5; }));
    QCOMPARE(board.state().scriptId(), std::optional<qint64>(5));
    const QList<StandinRequestRecord> finds =
        standin_->requestsTo(QStringLiteral("/api/dialogue/find"));
    QCOMPARE(finds.size(), 1);
    // A single picked script is requested without a type in the query, and exactly once.
    QVERIFY(!QUrlQuery(finds.first().query).hasQueryItem(QStringLiteral("type")));
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included here,
// after the class, for its meta-object to be compiled.
QTEST_MAIN(TestEntertainmentBoard)
#include "tst_entertainment_board.moc"
