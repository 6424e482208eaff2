#include "console_rig.h"

#include "core/utils/clock.h"
#include "core/utils/manual_clock.h"
#include "core/utils/toast_layer.h"
#include "realtime/realtime_tls.h"
#include "services/web_socket_manager.h"

#include <QVBoxLayout>

#include <algorithm>

ConsoleRig::ConsoleRig(ManualClock &clock)
    : clock_(clock) {
    standin_ = std::make_unique<StandinFixture>();
    if (!standin_->started()) {
        // An early return leaves the later members null, and open and the accessors dereference
        // them, so ready() has to be checked first.
        error_ = standin_->error();
        return;
    }
    standin_->api().setScheduler([](int ms, QObject *context, std::function<void()> send) {
        Clock::singleShot(ms, context, std::move(send));
    });
    standin_->signInDemo();
    relay_ = std::make_unique<RemoteRelayServer>(RealtimeTls::serverConfiguration());
    if (!relay_->listen(QHostAddress::LocalHost)) {
        error_ = QStringLiteral("relay did not listen");
        return;
    }
    // Set before the remote provider is created and while the relay's port is known; the
    // destructor unsets it so the address does not outlive this rig.
    qputenv("NORVA_RELAY_HOST", QStringLiteral("127.0.0.1:%1").arg(relay_->port()).toUtf8());
    StandinFixture::applySettings();
    user_ = std::make_unique<UserInfoProvider>();
    if (!waitFor(user_->assign()).ok() || !user_->user() || !user_->user()->user) {
        error_ = QStringLiteral("no signed-in user");
        return;
    }
    remote_ = std::make_unique<RemoteProvider>();
    settings_ = std::make_unique<TavrinSettingProvider>();
    set_ = std::make_unique<SetProvider>();
    phone_ = std::make_unique<QSignalSpy>(relay_.get(), &RemoteRelayServer::commandReceived);
    toasts_ = std::make_unique<QSignalSpy>(&ToastLayer::instance(), &ToastLayer::toastShown);
}

ConsoleRig::~ConsoleRig() {
    close();
    // The spy watches the relay and the remote provider talks to it, so both go before the relay
    // itself.
    phone_.reset();
    remote_.reset();
    relay_.reset();
    qunsetenv("NORVA_RELAY_HOST");
}

bool ConsoleRig::open(bool userKnown) {
    if (!userKnown)
        user_->setNull();
    window_ = std::make_unique<QWidget>();
    window_->resize(420, 480);
    vm_ = new PrompterConsoleVm({settings_.get(), remote_.get(), set_.get(), user_.get()},
                                window_.get());
    preview_ = new SyncPreviewPane(*vm_, *settings_, window_.get());
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(preview_);
    QObject::connect(vm_, &PrompterConsoleVm::changed, preview_, &SyncPreviewPane::refresh);
    window_->show();
    drainEvents();
    vm_->start();
    // Without a user there is no greeting to wait for here, so true only means that the console
    // was started.
    if (!userKnown)
        return true;
    return waitUntil([this] { return remote_->connected() && tags().contains("init_control"); });
}

void ConsoleRig::close() {
    if (!window_)
        return;
    // The preview reads the engine: it goes first, as on the page.
    delete preview_;
    preview_ = nullptr;
    window_.reset();
    vm_ = nullptr;
    // Runs two seconds of manual time so that work still pending after the teardown falls due now.
    for (int i = 0; i < 20; ++i)
        advance(100);
}

QList<QJsonObject> ConsoleRig::commands() const {
    QList<QJsonObject> sent;
    for (const QList<QVariant> &signal : *phone_)
        sent << signal.at(1).toJsonObject();
    return sent;
}

QStringList ConsoleRig::tags() const {
    QStringList names;
    for (const QJsonObject &sent : commands())
        names << sent.value("tag").toString();
    return names;
}

QJsonObject ConsoleRig::last(const QString &tag) const {
    const QList<QJsonObject> sent = commands();
    // Searches from the newest command back; an empty object means that no command had this tag.
    for (auto it = sent.crbegin(); it != sent.crend(); ++it)
        if (it->value("tag").toString() == tag)
            return *it;
    return {};
}

QStringList ConsoleRig::toasts() const {
    QStringList texts;
    for (const QList<QVariant> &signal : *toasts_)
        texts << signal.at(0).toString();
    return texts;
}

void ConsoleRig::advance(int ms) {
    // The last step is cut to what remains: 25 ms runs as 10, 10 and 5. Events are drained after
    // each step, so replies can arrive between timers.
    for (int left = ms; left > 0; left -= 10) {
        clock().advance(std::min(left, 10));
        drainEvents();
    }
}

bool ConsoleRig::push(qint64 id, int folderIndex) {
    // The service's own error toast may come first; the console's verdict ends the push.
    static const QStringList verdicts{QStringLiteral("已推送到提词端"),
                                      QStringLiteral("稿件加载失败，未推送到提词端"),
                                      QStringLiteral("通道未连接，未推送到提词端")};
    // Only toasts after this count are examined, so an equal verdict from an earlier push cannot
    // end the wait. True means that some verdict came, including the two failures.
    const qsizetype before = toasts().size();
    vm_->pushWord(id, folderIndex);
    return waitUntil([this, before] {
        const QStringList shown = toasts().mid(before);
        return std::any_of(shown.cbegin(), shown.cend(),
                           [](const QString &text) { return verdicts.contains(text); });
    });
}
