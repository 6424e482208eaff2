// The console's status bar as a user reads it on the whole page, over the real channel: the
// pushed script's title (or "稿件 #" and its id when it has none) there and in the preview, the
// time of the last command, and "AI 启动中" while speech following starts, when the round button
// shows its spinner and ignores taps.
#include "../api/standin_fixture.h"

#include "core/utils/manual_clock.h"
#include "core/utils/toast_layer.h"
#include "features/phrases_page/pickers/widget_push_word.h"
#include "features/phrases_page/pickers/widget_word_item.h"
#include "features/prompter_console/console_views.h"
#include "features/prompter_console/prompter_console_page.h"
#include "features/prompter_console/prompter_console_vm.h"
#include "features/prompter_console/sync_preview_pane.h"
#include "provider/provider_scope.h"
#include "provider/user_info_provider.h"
#include "realtime/realtime_tls.h"
#include "realtime/remote_relay_server.h"
#include "test_support.h"
#include "widgets/small_spinner.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString kStarting = QStringLiteral("AI 启动中");

// The stand-in and the relay answer on real time: the manual clock never runs ahead of it.
bool runUntil(ManualClock &clock, const std::function<bool()> &done) {
    return advanceUntil(clock, done, {.stepMs = 10, .realMs = 10, .timeoutMs = 20000});
}

// A label of the widget showing exactly this text.
QLabel *labelShowing(const QWidget *widget, const QString &text) {
    for (QLabel *label : widget->findChildren<QLabel *>())
        if (label->isVisibleTo(widget) && label->text() == text)
            return label;
    return nullptr;
}

} // namespace

class TestConsolePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        standin_->signInDemo();
        relay_ = std::make_unique<RemoteRelayServer>(RealtimeTls::serverConfiguration());
        QVERIFY(relay_->listen(QHostAddress::LocalHost));
        qputenv("NORVA_RELAY_HOST", QStringLiteral("127.0.0.1:%1").arg(relay_->port()).toUtf8());
        StandinFixture::applySettings();
        // The page finds its state objects in a scope of its own window, as under the root.
        window_ = std::make_unique<QWidget>();
        window_->resize(1200, 800);
        new ProviderScope(window_.get());
        QVERIFY(waitFor(ProviderScope::lookup<UserInfoProvider>(window_.get()).assign()).ok());
        page_ = new PrompterConsolePage(window_.get());
        (new QVBoxLayout(window_.get()))->addWidget(page_);
        ToastLayer::instance().setHost(window_.get());
        toasts_ = std::make_unique<QSignalSpy>(&ToastLayer::instance(), &ToastLayer::toastShown);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QVERIFY(runUntil(clock_.clock(), [this] {
            return status()->connectionText() == QStringLiteral("通道已连接");
        }));
    }
    void cleanup() {
        toasts_.reset();
        ToastLayer::instance().dismissAll();
        ToastLayer::instance().setHost(nullptr);
        delete page_; // before the scope whose state objects it uses
        window_.reset();
        // The engine closes after the page; its last steps run on the clock.
        for (int i = 0; i < 20; ++i) {
            clock_.clock().advance(100);
            drainEvents();
        }
        relay_.reset();
        qunsetenv("NORVA_RELAY_HOST");
        StandinFixture::applySettings();
        standin_.reset();
    }

    void untitledScriptAndLastCommandInTheStatusBar() {
        standin_->api().db().exec(QStringLiteral("UPDATE dialogues SET title = '  ' WHERE id = 3"));
        QCOMPARE(status()->timeText(), QString()); // no command yet
        QVERIFY(status()->titleText().isEmpty());

        // Pushed from the script library panel.
        WidgetWordItem *card = nullptr;
        QVERIFY(runUntil(clock_.clock(), [this, &card] {
            for (WidgetWordItem *item : page_->picker()->findChildren<WidgetWordItem *>())
                if (item->item().id == 3 && item->isVisibleTo(page_))
                    card = item;
            return card != nullptr;
        }));
        clock_.clock().setNow(QDateTime(QDate(2026, 3, 3), QTime(9, 0, 0)));
        QTest::mouseClick(card->pushButton(), Qt::LeftButton);
        QVERIFY(runUntil(clock_.clock(),
                         [this] { return toasts().contains(QStringLiteral("已推送到提词端")); }));
        QCOMPARE(status()->titleText(), QStringLiteral("当前稿：稿件 #3"));
        QVERIFY(labelShowing(status(), QStringLiteral("当前稿：稿件 #3")));
        QVERIFY(page_->preview()->showsBoard());
        QVERIFY(labelShowing(page_->preview(), QStringLiteral("稿件 #3")));
        QCOMPARE(status()->timeText(), QStringLiteral("指令 09:00:00"));

        // Five seconds later the reset button is a new command.
        clock_.clock().setNow(QDateTime(QDate(2026, 3, 3), QTime(9, 0, 5)));
        QTest::mouseClick(page_->transport()->action(QStringLiteral("重置")), Qt::LeftButton);
        QCOMPARE(status()->timeText(), QStringLiteral("指令 09:00:05"));
        QVERIFY(labelShowing(status(), QStringLiteral("指令 09:00:05")));
    }

    void startingSpeechFollowingShowsAndIgnoresTaps() {
        AiFollowCircleButton *button = page_->transport()->aiButton();
        auto *spinner = button->findChild<SmallSpinner *>();
        QVERIFY(spinner);
        QCOMPARE(status()->chipText(), QString());
        QVERIFY(!spinner->isVisible());
        const QPoint centre = button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        QVERIFY(page_->viewModel().aiStarting());
        QCOMPARE(status()->chipText(), kStarting);
        QVERIFY(labelShowing(status(), kStarting));
        QVERIFY(spinner->isVisible());
        QCOMPARE(button->labelText(), QStringLiteral("启动中…"));

        // A tap while it starts does nothing: nothing stops the start, which ends by itself
        // (without a recogniser model it fails and says so).
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        QVERIFY(page_->viewModel().aiStarting());
        QCOMPARE(status()->chipText(), kStarting);
        QVERIFY(runUntil(clock_.clock(), [this] { return !page_->viewModel().aiStarting(); }));
        QVERIFY(!toasts().filter(QStringLiteral("未找到语音识别模型文件")).isEmpty());
        QVERIFY(!toasts().contains(QStringLiteral("AI 跟读已关闭")));
        QCOMPARE(status()->chipText(), QString());
        QVERIFY(!spinner->isVisible());
        QCOMPARE(button->labelText(), QStringLiteral("开启 AI 跟读"));
    }

private:
    StatusBar *status() const { return page_->statusBar(); }
    QStringList toasts() const {
        QStringList texts;
        for (const QList<QVariant> &shown : *toasts_)
            texts << shown.at(0).toString();
        return texts;
    }

    // The clock lives as long as the test run: the shared network clients keep its timers.
    ManualClockScope clock_;
    std::unique_ptr<StandinFixture> standin_;
    std::unique_ptr<RemoteRelayServer> relay_;
    std::unique_ptr<QWidget> window_;
    PrompterConsolePage *page_ = nullptr;
    std::unique_ptr<QSignalSpy> toasts_;
};

QTEST_MAIN(TestConsolePage)
#include "tst_console_page.moc"
