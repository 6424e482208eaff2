// The board screen as a user meets it, in process against the stand-in: the stored opacity,
// the look taken from the settings, the controls on hover, taps and keys, the chips of each
// mode, the guide line on a short board, official speeches and the ways off the board.
#include "../api/standin_fixture.h"
#include "board_host_window.h"
#include "core/constants/app_colors.h"
#include "core/utils/manual_clock.h"
#include "core/utils/system_ability.h"
#include "core/window/window_manager.h"
#include "features/phrases_page/board/board_opacity_card.h"
#include "features/phrases_page/board/board_page.h"
#include "features/phrases_page/board/board_view_model.h"
#include "features/phrases_page/board/board_window_controls.h"
#include "features/phrases_page/pickers/widget_push_word.h"
#include "features/phrases_page/pickers/widget_word_item.h"
#include "main/app_theme.h"
#include "provider/provider_scope.h"
#include "provider/remote_provider.h"
#include "provider/tavrin_setting_provider.h"
#include "provider/user_info_provider.h"
#include "realtime/realtime_tls.h"
#include "realtime/remote_relay_server.h"
#include "services/web_socket_manager.h"
#include "standin_seed.h"
#include "test_support.h"
#include "widgets/board/board_bottom_bar.h"
#include "widgets/board/board_looks.h"
#include "widgets/board/board_script_list.h"
#include "widgets/board/widget_ai_word_render.h"
#include "widgets/board/widget_xu_xian_render.h"
#include "widgets/setting_slider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The program's window with a board in it, the window manager following it.
struct BoardWindow : BoardHostWindow<BoardPage> {
    // Most tests take the 800 by 600 default. The guide line test passes 400 by 300 to get a board
    // too short for the stored line, and the tests that click through settings or picker dialogs
    // pass 1000 by 700.
    explicit BoardWindow(const BoardPageArgs &args, QSize size = {800, 600})
        : BoardHostWindow(args, size) {}
    BoardViewModel &engine() { return page->viewModel().engine(); }
    // Script and settings are two separate conditions, and either may still be missing just after
    // construction. Tests poll this with QTRY_VERIFY before they touch the list, the chips or the
    // guide line.
    bool loaded() { return !engine().segments().isEmpty() && page->viewModel().config(); }
    // The event goes straight to the page, so the real pointer does not matter. sendEvent returns
    // only after the page has handled it, which is why callers can check the controls' visibility
    // on the next line without waiting.
    void hover(bool inside) {
        QEvent event(inside ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(page, &event);
    }
    // Sends a press without a release, directly to the page whatever widget has the focus. With
    // autoRepeat set, the press looks like one the system repeats while the key is held.
    void key(int key, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(page, &press);
    }
};

BoardPageArgs boardArgs(qint64 id = 1, PrompterType mode = PrompterType::board,
                        bool official = false) {
    // The braces follow the member order of BoardPageArgs, with the official flag second, while
    // the parameters put the mode second. Keep the two orders apart when adding an argument.
    return {id, official, mode};
}

void storeOpacity(const PreferenceValue &value) {
    // Waits until the value is written, so that a board built on the next line already reads it.
    waitFor(SystemAbility::saveLocalStorage(QStringLiteral("board_bg_opacity"), value));
}

TavrinSettingProvider &settings() {
    // Looked up without a widget. Settings saved through it reach the boards built afterwards,
    // which the look, chip and guide line tests depend on.
    return ProviderScope::of(nullptr).get<TavrinSettingProvider>();
}

} // namespace

class TestBoardPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void storedOpacity_data();
    void storedOpacity();
    void looksFollowTheSettings();
    void hoverAndOpacityOnlyRepaint();
    void tapsAndKeysPlayAndPause();
    void chipsFollowTheMode_data();
    void chipsFollowTheMode();
    void guideLineStaysInsideAShortBoard();
    void opacityDialogStoresLikeADragEnd();
    void settingsDialogsReLayOutTheBoard();
    void switchDialogLoadsThePushedScript();
    void officialBoardNeverSavesAPosition();
    void leavingWithoutTheExitButtonStopsTheBoard();
    void aPageHeldByALayoutGoesCleanly();
    void pinShowsTheWindowsState();
    void statusDotsCrossFade();

private:
    std::unique_ptr<StandinFixture> standin_;
};

void TestBoardPage::init() {
    standin_ = std::make_unique<StandinFixture>();
    QVERIFY2(standin_->started(), qPrintable(standin_->error()));
    standin_->signInDemo();
}

void TestBoardPage::cleanup() {
    // Destroying it here rather than leaving it to the next init() matters: assigning a new
    // fixture there would build the new one while the old one was still alive.
    standin_.reset();
}

// The rule behind the rows: an integer, or text that reads as one, is a percentage held to 0 to
// 100 and divided by 100, so 35 gives 0.35 and 150 gives 1.0. Anything else falls back to 0.7.
void TestBoardPage::storedOpacity_data() {
    QTest::addColumn<PreferenceValue>("stored");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("absent") << PreferenceValue() << 0.7;
    QTest::newRow("integer") << PreferenceValue(qint64(35)) << 0.35;
    QTest::newRow("above-100") << PreferenceValue(qint64(150)) << 1.0;
    QTest::newRow("negative") << PreferenceValue(qint64(-20)) << 0.0;
    QTest::newRow("text") << PreferenceValue(QStringLiteral("35")) << 0.35;
    QTest::newRow("text-with-blank") << PreferenceValue(QStringLiteral(" 35")) << 0.35;
    // Text with a fraction is refused as a whole, not cut to 35, so the result is the fallback 0.7
    // and not 0.35.
    QTest::newRow("text-not-integer") << PreferenceValue(QStringLiteral("35.5")) << 0.7;
    QTest::newRow("real") << PreferenceValue(35.5) << 0.7;
    // A truth value must not pass as the number 1, which would give a nearly invisible board at
    // 0.01.
    QTest::newRow("truth-value") << PreferenceValue(true) << 0.7;
}

void TestBoardPage::storedOpacity() {
    QFETCH(PreferenceValue, stored);
    QFETCH(qreal, expected);
    storeOpacity(stored);
    BoardWindow board(boardArgs());
    // There is no waiting here: the opacity has to be known once the window is constructed, before
    // the script has to be loaded. The comparison of two qreal values is fuzzy, so rounding in the
    // division does no harm.
    QCOMPARE(board.page->viewModel().bgOpacity(), expected);
}

void TestBoardPage::looksFollowTheSettings() {
    // The first half calls the look functions on a config built by hand, with no page involved.
    // The second half saves settings and checks that they arrive in a real board.
    ModelLiveConfig config;
    config.fontFamilyValueChoice = QStringLiteral("wenkai");
    config.fontColorValueChoice = 99; // a phone's choice outside the palette
    config.sublineOpacityValue = 250;
    const BoardTextLook text = BoardLooks::textLook(config);
    QCOMPARE(text.fontFamilies.value(0), QStringLiteral("LXGW WenKai"));
    // Choice 99 has no palette entry; the look takes entry 6 instead of reading outside the list.
    QCOMPARE(text.fontColor, AppColors::colorsFont().at(6));
    // The stored 250 is capped at 100 percent.
    QCOMPARE(BoardLooks::guideLineLook(config).opacityPercent, 100.0);
    config.fontFamilyValueChoice = QStringLiteral("AlibabaSans"); // not installed here
    // A family that is not installed is replaced by the application's whole family list, so the
    // text looks like the rest of the program.
    QCOMPARE(BoardLooks::textLook(config).fontFamilies, AppTheme::fontFamilies());
    // 0.7 of 255 is 178.5, which must round up to 179; cutting off the fraction would give 178.
    QCOMPARE(BoardLooks::background(config, 0.7).alpha(), 179);

    waitFor(settings().setConfig(
        {{QStringLiteral("fontFamilyValueChoice"), "wenkai"}, {QStringLiteral("isMirror"), true}}));
    BoardWindow board(boardArgs());
    QTRY_VERIFY(board.loaded());
    QTRY_VERIFY(board.page->textView()->list().isMirrored());
    // QFontInfo reports the family that is really used for drawing, whereas the QFont itself would
    // only repeat the requested name. The check therefore needs the font to be available to the
    // test program.
    QCOMPARE(QFontInfo(board.page->textView()->list().textStyle().font).family(),
             QStringLiteral("LXGW WenKai"));
}

void TestBoardPage::hoverAndOpacityOnlyRepaint() {
    BoardWindow board(boardArgs());
    QTRY_VERIFY(board.loaded());
    // Leaving first gives a known start with the controls hidden, wherever the pointer happens to
    // be.
    board.hover(false);
    QVERIFY(!board.page->windowControls()->isVisible());
    QVERIFY(!board.page->bottomBar()->isVisible());
    BoardScriptList &list = board.page->textView()->list();
    // Layout work still queued from loading has to finish before the count is taken, or it would
    // be blamed on the hover or the opacity.
    drainEvents();
    const qint64 layouts = list.segmentLayOutCount();
    board.hover(true);
    QVERIFY(board.page->windowControls()->isVisible());
    QVERIFY(board.page->bottomBar()->isVisible());
    // Runs through 21 values, from 0 over 0.05 and so on to 1.0, with both ends included.
    for (int step = 0; step <= 20; ++step)
        board.page->viewModel().setBgOpacity(step / 20.0);
    board.hover(false);
    QVERIFY(!board.page->windowControls()->isVisible());
    // A layout caused by the steps above might only be queued. Draining the events lets it run, so
    // that the unchanged count really proves that none was asked for.
    drainEvents();
    QCOMPARE(list.segmentLayOutCount(), layouts);
}

void TestBoardPage::tapsAndKeysPlayAndPause() {
    BoardWindow board(boardArgs());
    QTRY_VERIFY(board.loaded());
    BoardScriptList &list = board.page->textView()->list();
    // The same spot is clicked twice: the first tap starts the scrolling and the second pauses it.
    // Space then takes the board from pause back to playing.
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(100, 200));
    QCOMPARE(board.engine().playerState(), PlayerState::playing);
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(100, 200));
    QCOMPARE(board.engine().playerState(), PlayerState::pause);
    board.key(Qt::Key_Space);
    QCOMPARE(board.engine().playerState(), PlayerState::playing);
    // The odd number matters. If every repeat toggled, five of them would turn playing into pause
    // and the check below would fail; an even number would end on playing again and hide it.
    for (int i = 0; i < 5; ++i)
        board.key(Qt::Key_Space, true); // held down: no flicker between play and pause
    QCOMPARE(board.engine().playerState(), PlayerState::playing);
    board.key(Qt::Key_Escape);
    // The pointer is tested first because a page closed by Escape might already be gone.
    QVERIFY(board.page && board.page->isVisible());
    // No button of the board takes the focus away from its keys.
    board.hover(true);
    // findChildren searches at every depth and includes hidden buttons. One button taking the
    // focus on a click would be enough to draw Space and the other keys away from the page.
    for (QAbstractButton *button : board.page->findChildren<QAbstractButton *>())
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    // Chips are found by their label, and this one's label names what a click will do. The board
    // is still playing here, so it reads as pause; after the click the same lookup needs the start
    // label.
    QAbstractButton *pause = board.page->chip(QStringLiteral("暂停滚动"));
    QVERIFY(pause);
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(board.engine().playerState(), PlayerState::pause);
    QVERIFY(board.page->chip(QStringLiteral("开始滚动")));
}

void TestBoardPage::chipsFollowTheMode_data() {
    QTest::addColumn<PrompterType>("mode");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QStringList>("shown");
    // These five come last in every row, after the chips that belong to the mode or direction. The
    // order counts, since the test compares whole lists.
    const QStringList common = {QStringLiteral("重播"), QStringLiteral("切换台词"),
                                QStringLiteral("透明悬浮"), QStringLiteral("文字设置"),
                                QStringLiteral("辅助线设置")};
    QTest::newRow("constant-speed")
        << PrompterType::board << QStringLiteral("vertical")
        << (QStringList{QStringLiteral("开始滚动"), QStringLiteral("循环")} + common);
    // Speech following offers neither the start chip nor the loop chip, so only the common ones
    // remain.
    QTest::newRow("speech-following")
        << PrompterType::ai_remote << QStringLiteral("vertical") << common;
    // The sideways direction adds a third chip for full or half screen between the loop chip and
    // the common ones.
    QTest::newRow("sideways") << PrompterType::video << QStringLiteral("horizontal_left")
                              << (QStringList{QStringLiteral("开始滚动"), QStringLiteral("循环"),
                                              QStringLiteral("全屏/半屏")} +
                                  common);
}

void TestBoardPage::chipsFollowTheMode() {
    QFETCH(PrompterType, mode);
    QFETCH(QString, direction);
    QFETCH(QStringList, shown);
    // Saved before the board is built, so that the board loads with the row's direction.
    waitFor(settings().setConfig({{QStringLiteral("boardScreenDirection"), direction}}));
    BoardWindow board(boardArgs(1, mode));
    QTRY_VERIFY(board.loaded());
    board.hover(true);
    QStringList labels;
    // Collects the labels in child order. isVisibleTo leaves out chips that are hidden in the bar
    // or by a parent below the page, without depending on the window itself being on screen.
    for (auto *chip : board.page->bottomBar()->findChildren<BoardBottomBarAction *>())
        if (chip->isVisibleTo(board.page))
            labels << chip->text();
    QCOMPARE(labels, shown);
    if (mode == PrompterType::ai_remote) {
        QTest::mouseClick(&board.page->textView()->list(), Qt::LeftButton, {}, QPoint(50, 200));
        QCOMPARE(board.engine().playerState(), PlayerState::stop); // a tap does nothing
    }
}

void TestBoardPage::guideLineStaysInsideAShortBoard() {
    waitFor(settings().setConfig({{QStringLiteral("sublinePositionValue"), 310}}));
    BoardWindow board(boardArgs(), QSize(400, 300));
    QTRY_VERIFY(board.loaded());
    // The stored 310 lies below the bottom of a window 300 high. The line is held at 276 instead,
    // and the item at index 1 of the list starts at that same height, so the text and the line
    // stay together.
    QCOMPARE(board.page->guideLine()->lineRect().top(), 276.0);
    QCOMPARE(board.page->textView()->list().itemTop(1), 276.0);
    // The limit applies to what is shown only. The setting keeps 310, so looking at a script on a
    // short board does not change the place chosen for a taller one.
    QCOMPARE(waitFor(settings().config()).value().sublinePositionValue, 310);
}

void TestBoardPage::opacityDialogStoresLikeADragEnd() {
    BoardWindow board(boardArgs());
    QTRY_VERIFY(board.loaded());
    board.hover(true);
    QTest::mouseClick(board.page->chip(QStringLiteral("透明悬浮")), Qt::LeftButton);
    // Searched from the window, because the dialog need not be a child of the page.
    auto *card = board.window.findChild<BoardOpacityCard *>();
    QVERIFY(card);
    // 70% is the 0.7 the board uses when no usable opacity is stored.
    QCOMPARE(card->valueLabel()->text(), QStringLiteral("70%"));
    QTRY_COMPARE(QApplication::focusWidget(), card->slider());
    QTest::keyClick(card->slider(), Qt::Key_Left); // a keyboard step stores at once
    // One step to the left is 0.05, from 0.70 to 0.65. The board works with the fraction while the
    // storage gets the whole percentage, 65, which is the integer form the board reads at its next
    // start.
    QCOMPARE(board.page->viewModel().bgOpacity(), 0.65);
    QCOMPARE(SystemAbility::getLocalStorage<qint64>(QStringLiteral("board_bg_opacity")),
             std::optional<qint64>(65));
    QCOMPARE(card->slider()->shownValueLabel(), QString()); // the key is up again
    // While a drag goes on only the board changes; the value shows above the thumb.
    SettingSlider *slider = card->slider();
    const int middle = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(int(slider->positionOf(0.3)), middle));
    // A move event names no button of its own and lists the held ones separately; the left button
    // there makes this a drag. Building the event by hand also keeps the position fractional,
    // where the QTest helpers take whole pixels.
    QMouseEvent move(QEvent::MouseMove, QPointF(slider->positionOf(0.45), middle),
                     slider->mapToGlobal(QPointF(slider->positionOf(0.45), middle)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &move);
    QCOMPARE(board.page->viewModel().bgOpacity(), 0.45);
    QCOMPARE(slider->shownValueLabel(), QStringLiteral("0.45"));
    QCOMPARE(card->valueLabel()->text(), QStringLiteral("45%"));
    // Board and label already show 45 while the storage still holds 65 from the key step. Only the
    // release below writes 45, so a drag costs one write and not one per movement.
    QCOMPARE(SystemAbility::getLocalStorage<qint64>(QStringLiteral("board_bg_opacity")),
             std::optional<qint64>(65));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(int(slider->positionOf(0.45)), middle));
    QCOMPARE(SystemAbility::getLocalStorage<qint64>(QStringLiteral("board_bg_opacity")),
             std::optional<qint64>(45));
    QCOMPARE(slider->shownValueLabel(), QString());
}

void TestBoardPage::settingsDialogsReLayOutTheBoard() {
    BoardWindow board(boardArgs(), QSize(1000, 700));
    QTRY_VERIFY(board.loaded());
    board.hover(true);
    BoardScriptList &list = board.page->textView()->list();
    QTest::mouseClick(board.page->chip(QStringLiteral("文字设置")), Qt::LeftButton);
    // The sliders carry the name of the setting they change as their object name, which tells them
    // apart within a dialog.
    auto *fontSize = board.window.findChild<SettingSlider *>(QStringLiteral("fontSizeValue"));
    QVERIFY(fontSize);
    // Taken after the dialog is open, so that a layout caused by opening it would not count as an
    // effect of the new size.
    const qint64 layouts = list.segmentLayOutCount();
    // Emits the slider's signal directly in place of a drag, so the value is exactly 40 whatever
    // the slider's width. What follows from the signal is tested here, not the slider's mouse
    // handling.
    Q_EMIT fontSize->released(40);
    // Polled because the new size need not have reached the list when the signal returns. In
    // contrast to hovering or changing the opacity, a new font size must lay the segments out
    // again.
    QTRY_COMPARE(list.textStyle().font.pixelSize(), 40);
    QVERIFY(list.segmentLayOutCount() > layouts);
    QCOMPARE(board.engine().fontSizeValue(), 40.0);
    // Closes the text dialog, and draining the events lets it finish going before the next chip is
    // clicked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    drainEvents();

    QTest::mouseClick(board.page->chip(QStringLiteral("辅助线设置")), Qt::LeftButton);
    auto *position =
        board.window.findChild<SettingSlider *>(QStringLiteral("sublinePositionValue"));
    QVERIFY(position);
    Q_EMIT position->released(200);
    QTRY_COMPARE(board.page->guideLine()->lineRect().top(), 200.0);
    QCOMPARE(list.itemTop(1), 200.0); // the text starts at the new line
}

void TestBoardPage::switchDialogLoadsThePushedScript() {
    BoardWindow board(boardArgs(), QSize(1000, 700));
    QTRY_VERIFY(board.loaded());
    board.hover(true);
    QTest::mouseClick(board.page->chip(QStringLiteral("切换台词")), Qt::LeftButton);
    auto *picker = board.window.findChild<WidgetPushWord *>();
    QVERIFY(picker);
    // The cards come from a request, so both conditions are needed: at least one card is there and
    // the picker has stopped loading.
    QTRY_VERIFY_WITH_TIMEOUT(!picker->findChildren<WidgetWordItem *>().isEmpty() &&
                                 !picker->viewModel().loading(),
                             10000);
    // Picks the last card that is not script 1. That one is already on the board, and pushing it
    // would let the id check below pass without any switch.
    WidgetWordItem *card = nullptr;
    for (WidgetWordItem *candidate : picker->findChildren<WidgetWordItem *>())
        if (candidate->item().id != 1)
            card = candidate;
    QVERIFY(card);
    // Copied before the click, since pushing a script closes the dialog and the card may go with
    // it.
    const qint64 id = *card->item().id;
    QTest::mouseClick(card->pushButton(), Qt::LeftButton);
    QTRY_COMPARE(board.engine().id(), id);
    // A dialog that is already deleted and one that is only hidden both count as closed.
    QVERIFY(!board.window.findChild<WidgetPushWord *>() ||
            !board.window.findChild<WidgetPushWord *>()->isVisible());
}

void TestBoardPage::officialBoardNeverSavesAPosition() {
    // Speech following driven by the phone: the positions are the board's, no microphone.
    BoardWindow board(boardArgs(3, PrompterType::ai_remote, true));
    QTRY_VERIFY(board.loaded());
    board.engine().forwardOrBack(1); // a read position worth saving
    board.key(Qt::Key_F2);
    // Seeing this request proves that the key really led to a switch. Without it the final check
    // could pass simply because nothing had happened.
    QTRY_VERIFY(!standin_->requestsTo(QStringLiteral("/api/dialogue/findByNum")).isEmpty());
    // Hands over a dialog's result directly, as a second way of leaving the current script after
    // the key.
    board.page->viewModel().applySwitchResult(PushedWord{5, 1});
    QTRY_VERIFY(!standin_->requestsTo(QStringLiteral("/api/dialogue/find")).isEmpty());
    waitFor(board.page->viewModel().exitBoard());
    drainEvents();
    QVERIFY(standin_->requestsTo(QStringLiteral("/api/dialogue/updatePosition")).isEmpty());
}

// A board whose route is replaced (a forced sign-out, say) lets go of the remote channel as the
// exit button would: the relay sees the board's connection close.
void TestBoardPage::leavingWithoutTheExitButtonStopsTheBoard() {
    RemoteRelayServer relay(RealtimeTls::serverConfiguration());
    // No port is named, so the system picks a free one, and the address below has to be put
    // together after listening has begun.
    QVERIFY(relay.listen(QHostAddress::LocalHost));
    qputenv("NORVA_RELAY_HOST", QStringLiteral("127.0.0.1:%1").arg(relay.port()).toUtf8());
    // Has to follow the change of the variable for the new address to be used; the guard below
    // does the same after removing it.
    StandinFixture::applySettings();
    // A failed check returns from the function early. The guards still run then, so later tests do
    // not inherit the relay address or the signed-in user.
    const auto unsetRelay = qScopeGuard([] {
        qunsetenv("NORVA_RELAY_HOST");
        StandinFixture::applySettings();
    });
    UserInfoProvider &user = ProviderScope::of(nullptr).get<UserInfoProvider>();
    QVERIFY(waitFor(user.assign()).ok());
    const auto forgetUser = qScopeGuard([&user] { user.setNull(); });
    RemoteProvider &remote = ProviderScope::of(nullptr).get<RemoteProvider>();
    // Set up before the board exists, so no closing can be missed.
    QSignalSpy gone(&relay, &RemoteRelayServer::clientGone);

    // Held by a pointer so that the test can destroy it midway. Being declared last, it also goes
    // before the relay and the guards if a check fails earlier.
    auto board = std::make_unique<BoardWindow>(boardArgs());
    QTRY_VERIFY(board->loaded());
    // Both ends have to agree: the provider says it is connected and the relay counts one client
    // under the demo user's phone.
    QTRY_VERIFY_WITH_TIMEOUT(remote.connected() && relay.clientCount(StandinDemo::phone()) == 1,
                             10000);
    // A dismissed switching dialog loads nothing.
    const qsizetype loads = standin_->requestsTo(QStringLiteral("/api/dialogue/find")).size();
    board->page->viewModel().applySwitchResult(std::nullopt);
    drainEvents();
    QCOMPARE(standin_->requestsTo(QStringLiteral("/api/dialogue/find")).size(), loads);
    QCOMPARE(board->engine().id(), 1);

    // A QPointer turns null when its object is deleted. It lets the test watch the engine after
    // the window is gone, for the engine may live on until its connection has closed.
    QPointer<BoardViewModel> engine = &board->engine();
    board.reset(); // the route was replaced
    QTRY_VERIFY_WITH_TIMEOUT(!gone.isEmpty(), 10000);
    QCOMPARE(gone.first().at(0).toString(), StandinDemo::phone());
    QCOMPARE(relay.clientCount(StandinDemo::phone()), 0);
    QVERIFY(!remote.connected());
    QTRY_VERIFY(!engine); // and the engine goes once it has closed
}

// Leaving the frame resizes the window to the main screen's minimum while the page goes; a
// layout that still holds the page passes that resize on to it.
void TestBoardPage::aPageHeldByALayoutGoesCleanly() {
    // A plain window is used because the page has to sit in a layout, which is the case under
    // test.
    QWidget window;
    window.resize(800, 600);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<BoardPage> page = new BoardPage(boardArgs(), &window);
    layout->addWidget(page);
    WindowManager::instance().ensureInitialized(page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Being on top shows that the window has entered the board frame. Deleting the page earlier
    // would leave no frame to go back from, and the resize would not be tested.
    QTRY_VERIFY(page->viewModel().isAlwaysOnTop()); // the board frame is entered
    // The window goes from 800 by 600 to 1000 by 700 during this delete, while the layout still
    // holds the half-destroyed page. The size is checked without waiting, so the resize must be
    // done when the delete returns.
    delete page;
    QCOMPARE(window.size(), QSize(1000, 700));
    // The manager is one shared instance that outlives this local window, so it has to let go of
    // it before the next test.
    WindowManager::instance().resetForTests();
}

void TestBoardPage::pinShowsTheWindowsState() {
    BoardWindow board(boardArgs());
    QTRY_VERIFY(board.loaded());
    QTRY_VERIFY(board.page->viewModel().isAlwaysOnTop()); // after the first frame
    QVERIFY(WindowManager::instance().isAlwaysOnTop());
    board.hover(true);
    BoardWindowControls *controls = board.page->windowControls();
    // The tooltip names what a click will do, not the present state: a pinned window offers to
    // unpin, and an unpinned one offers to pin.
    QCOMPARE(controls->pin()->toolTip(), QStringLiteral("取消置顶"));
    QTest::mouseClick(controls->pin(), Qt::LeftButton);
    QVERIFY(!WindowManager::instance().isAlwaysOnTop());
    QCOMPARE(controls->pin()->toolTip(), QStringLiteral("置顶"));
    // Pinned again on purpose. Otherwise the window would already be unpinned and the check after
    // going full screen would prove nothing.
    QTest::mouseClick(controls->pin(), Qt::LeftButton);
    QVERIFY(board.page->viewModel().isAlwaysOnTop());
    // Full screen turns always-on-top off first.
    QTest::mouseClick(controls->fullScreenButton(), Qt::LeftButton);
    QVERIFY(WindowManager::instance().isFullScreen());
    QVERIFY(!board.page->viewModel().isAlwaysOnTop());
    QCOMPARE(controls->pin()->toolTip(), QStringLiteral("置顶"));
}

namespace {
// The dots drawn over black, as the page would show them.
QImage dotsOnBlack(BoardStatusDots &dots) {
    QImage image(dots.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. With a black ground, a half-transparent dot shows as a
    // darker colour, so the colour channels tell how far a fade has come.
    image.fill(Qt::black);
    // Only DrawChildren is passed. Adding the window background would let the widget paint over
    // the black.
    dots.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}
} // namespace

void TestBoardPage::statusDotsCrossFade() {
    // Created before the dots, so that their fade runs on this clock and moves only when the test
    // advances it. No real time passes, which keeps the colours between the two states repeatable.
    ManualClockScope time;
    BoardStatusDots dots;
    // The widget is never shown and no layout sizes it, so it has to get its size here before it
    // can be drawn.
    dots.resize(dots.sizeHint());
    // A single dot sits in the middle of the width; with two dots the left one is centred at half
    // of kDot instead.
    const QPoint centre(dots.width() / 2, BoardStatusDots::kDot / 2);
    const QColor red = dotsOnBlack(dots).pixelColor(centre);
    QVERIFY(red.red() > 200 && red.green() < 80);

    // Connected: the red dot fades out while the green one fades in, over 100 ms.
    dots.setState(true, false);
    // At the moment of the change the clock has not moved, so the picture must still be the old
    // one, without a jump.
    QCOMPARE(dotsOnBlack(dots).pixelColor(centre), red);
    // 48 of the 100 ms is about halfway, where red and green must both be visible but neither at
    // full strength. The wide limits leave room for the exact shades.
    time.clock().advance(48);
    const QColor between = dotsOnBlack(dots).pixelColor(centre);
    QVERIFY2(between.red() > 60 && between.red() < 200 && between.green() > 80 &&
                 between.green() < 200,
             qPrintable(between.name()));
    // 48 and 60 make 108 ms, just past the end of the fade.
    time.clock().advance(60);
    QCOMPARE(dots.fadeProgress(), 1.0);
    const QColor green = dotsOnBlack(dots).pixelColor(centre);
    QVERIFY(green.green() > 200 && green.red() < 80);

    // The phone's text: the green dot moves left and the blue one appears beside it.
    dots.setState(true, true);
    // The centre of the second place: one whole dot, the gap, then half a dot.
    const QPoint blue(BoardStatusDots::kDot + BoardStatusDots::kGap + BoardStatusDots::kDot / 2,
                      BoardStatusDots::kDot / 2);
    // No time has passed since the new state, so nothing blue may be there yet; 120 ms later the
    // fade is over.
    QCOMPARE(dotsOnBlack(dots).pixelColor(blue).blue(), 0);
    time.clock().advance(120);
    QVERIFY(dotsOnBlack(dots).pixelColor(blue).blue() > 200);
    QVERIFY(dotsOnBlack(dots).pixelColor(QPoint(BoardStatusDots::kDot / 2, centre.y())).green() >
            200);
    QCOMPARE(time.clock().pendingTimers(), 0); // the fade's timer stops when it is done
}

// Supplies the main function with a QApplication, which the widgets need. The moc include after it
// is required because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestBoardPage)
#include "tst_board_page.moc"
