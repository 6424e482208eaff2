/*
 * Tests the view models behind the live-setting panels without any widgets: what they copy from
 * the stored record, what a choice or a slider writes back, and what goes to the phone. Panels
 * holds the real settings provider and remote channel, and connectRelay() adds a local relay that
 * records the commands arriving for the phone. A test stores sample(), builds a view model with
 * started(), acts on it, and then compares the stored record or the commands from settingsSent().
 * Sends wait on a delay that runs on the manual clock, so a test must advance the clock itself
 * before a command can appear, while storage and sockets still need the event loop.
 */
#include "core/utils/manual_clock.h"
#include "core/utils/system_ability.h"
#include "features/setting_page/page_live_setting_line_vm.h"
#include "features/setting_page/page_live_setting_vm.h"
#include "provider/remote_provider.h"
#include "provider/tavrin_setting_provider.h"
#include "realtime/realtime_tls.h"
#include "realtime/remote_relay_server.h"
#include "realtime_fixture.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <functional>

namespace {
// The channel is opened under this value and started() passes it by default, so the address in a
// sent command can be compared with it.
const QString kPhone = QStringLiteral("13800003333");

ModelLiveConfig stored(TavrinSettingProvider &settings) {
    return waitFor(settings.config()).value();
}

// A record unlike both sets of defaults, so a copied field is told from an initial one.
QJsonObject sample() {
    // The tests rely on these exact values: choosing 3, 9, "center" or 1.7 means choosing again
    // what is already chosen. Changing one here changes what those tests prove.
    ModelLiveConfig config;
    config.fontColorValueChoice = 3;
    config.backgroundColorValueChoice = 9;
    config.screenOrientation = QStringLiteral("horizontal_right");
    config.alignType = QStringLiteral("center");
    config.speedValue = 5; // off the speed slider's grid
    config.fontSizeValue = 41.5;
    config.lineHeightValue = 1.7;
    config.isMirror = true;
    config.opacityValue = 12;
    // The last quarter before the wrap, so one more turn has to give 0.
    config.rotate = 3;
    config.sublineColorValueChoice = 11;
    config.sublinePositionValue = 300;
    config.sublineOpacityValue = 35;
    config.fontFamilyValueChoice = QStringLiteral("wenkai");
    return config.toJson();
}

// The stored settings, the remote channel and, when asked, the stand-in relay with the phone's
// side of the channel, all on the manual clock.
struct Panels {
    // Destruction runs from the bottom up: the spy goes before the relay it watches, and the
    // providers go before the clock and the folders.
    TestFolders folders;
    RealtimeEnvironment env;
    ManualClockScope clock;
    TavrinSettingProvider settings;
    RemoteProvider remote;
    std::unique_ptr<RemoteRelayServer> relay;
    std::unique_ptr<QSignalSpy> phoneGot; // (phone, command) of every command for the phone

    Panels() { SystemAbility::resetForTests(); }
    // The channel is closed while the relay is still alive, since members are destroyed only after
    // this body has run.
    ~Panels() {
        remote.close();
        SystemAbility::resetForTests();
    }

    bool storeSample() { return waitFor(settings.setConfig(sample())).ok(); }

    // The order matters: the port is known only once the relay listens, and the host setting has
    // to be in place before init() connects. Returns false if listening fails or no greeting comes
    // within 10 seconds, so callers wrap it in QVERIFY.
    bool connectRelay() {
        relay = std::make_unique<RemoteRelayServer>(RealtimeTls::serverConfiguration());
        if (!relay->listen(QHostAddress::LocalHost))
            return false;
        env.setSetting("RELAY_HOST", QStringLiteral("127.0.0.1:%1").arg(relay->port()));
        // Made before init(), so a greeting that arrives quickly is not missed.
        QSignalSpy greeted(&remote, &RemoteProvider::connectReceived);
        remote.init(kPhone);
        if (!greeted.wait(10000))
            return false;
        // Counting starts only after the greeting, so traffic from setting up the connection stays
        // out of the results.
        phoneGot = std::make_unique<QSignalSpy>(relay.get(), &RemoteRelayServer::commandReceived);
        return true;
    }

    // The "setting" commands that reached the relay after letting the socket work a while.
    QList<QJsonObject> settingsSent() {
        QList<QJsonObject> sent;
        QTest::qWait(0);
        drainEvents();
        for (const QList<QVariant> &row : std::as_const(*phoneGot)) {
            const QJsonObject command = row.at(1).toJsonObject();
            if (command.value(QStringLiteral("tag")) == QStringLiteral("setting"))
                sent << command;
        }
        return sent;
    }
};

template <typename Vm>
std::unique_ptr<Vm> started(Panels &p, FromViewType origin, const QString &phone = kPhone) {
    auto vm = std::make_unique<Vm>(origin, p.settings, p.remote, phone);
    // The spy has to exist before start(), or the signal that ends the loading could pass unseen.
    QSignalSpy loaded(vm.get(), &LiveSettingPanelVm::changed);
    vm->start();
    // QVERIFY returns without a value and so cannot be used in a function that has to return one;
    // a failed load ends the run instead.
    if (!loaded.wait(5000))
        qFatal("the panel did not load");
    return vm;
}

using TextAction = std::function<void(PageLiveSettingVm &)>;
} // namespace

// Lets the test table carry the actions inside a QVariant. The macro specializes a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TextAction)

class TestPanelVms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textPanelCopiesTheStoredRecord() {
        Panels p;
        QVERIFY(p.storeSample());
        // Built directly and not with started(), because the values before loading are part of the
        // check.
        PageLiveSettingVm vm(FromViewType::isFromNormalBoard, p.settings, p.remote, kPhone);
        // Before the record arrives the panel shows its own initial values.
        QCOMPARE(vm.values().speedValue, 10.0);
        QCOMPARE(vm.values().fontSizeValue, 16.0);
        QCOMPARE(vm.values().opacityValue, 70);
        QVERIFY(!vm.loaded());
        QSignalSpy changed(&vm, &LiveSettingPanelVm::changed);
        vm.start();
        QVERIFY(changed.wait(5000));
        const LiveTextSettings &v = vm.values();
        QCOMPARE(v.fontColorValueChoice, 3);
        QCOMPARE(v.backgroundColorValueChoice, 9);
        QCOMPARE(v.screenOrientation, QStringLiteral("horizontal_right"));
        QCOMPARE(v.alignType, QStringLiteral("center"));
        QCOMPARE(v.speedValue, 5.0);
        QCOMPARE(v.fontSizeValue, 41.5);
        QCOMPARE(v.lineHeightValue, 1.7);
        QCOMPARE(v.isMirror, true);
        QCOMPARE(v.opacityValue, 12);
        QCOMPARE(v.rotate, 3);
        QCOMPARE(v.fontFamilyValueChoice, QStringLiteral("wenkai"));
    }

    // Each row gives an action, the key it may touch and the value expected there. The values all
    // differ from the sample, so an action that stored nothing would fail.
    void eachChoiceStoresItsOneKey_data() {
        QTest::addColumn<TextAction>("action");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("shape") << TextAction([](PageLiveSettingVm &vm) {
            vm.chooseScreenOrientation(QStringLiteral("horizontal_left"));
        }) << "screenOrientation"
                               << QJsonValue("horizontal_left");
        QTest::newRow("align") << TextAction([](PageLiveSettingVm &vm) {
            vm.chooseAlignType(QStringLiteral("right"));
        }) << "alignType" << QJsonValue("right");
        QTest::newRow("font") << TextAction([](PageLiveSettingVm &vm) {
            vm.chooseFontFamily(QStringLiteral("yuanti"));
        }) << "fontFamilyValueChoice"
                              << QJsonValue("yuanti");
        QTest::newRow("line-height")
            << TextAction([](PageLiveSettingVm &vm) { vm.chooseLineHeight(1.4); })
            << "lineHeightValue" << QJsonValue(1.4);
        QTest::newRow("font-colour")
            << TextAction([](PageLiveSettingVm &vm) { vm.chooseFontColor(13); })
            << "fontColorValueChoice" << QJsonValue(13);
        QTest::newRow("background")
            << TextAction([](PageLiveSettingVm &vm) { vm.chooseBackgroundColor(0); })
            << "backgroundColorValueChoice" << QJsonValue(0);
        QTest::newRow("mirror-off")
            << TextAction([](PageLiveSettingVm &vm) { vm.setMirror(false); }) << "isMirror"
            << QJsonValue(false);
        // The sample stands at 3, the last quarter turn, so the next one starts over at 0.
        QTest::newRow("rotate-wraps")
            << TextAction([](PageLiveSettingVm &vm) { vm.rotateQuarter(); }) << "rotate"
            << QJsonValue(0);
        QTest::newRow("speed-drag-end")
            << TextAction([](PageLiveSettingVm &vm) { vm.endSlider(SlideType::speed, 42.58); })
            << "speedValue" << QJsonValue(42.58);
        QTest::newRow("font-size-drag-end")
            << TextAction([](PageLiveSettingVm &vm) { vm.endSlider(SlideType::font_size, 77); })
            << "fontSizeValue" << QJsonValue(77.0);
        // The opacity is kept as a whole number, so 56.44 becomes 56; the speed and font size rows
        // keep their fractions.
        QTest::newRow("opacity-cut-to-whole")
            << TextAction([](PageLiveSettingVm &vm) { vm.endSlider(SlideType::opacity, 56.44); })
            << "opacityValue" << QJsonValue(56);
    }
    void eachChoiceStoresItsOneKey() {
        QFETCH(TextAction, action);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        Panels p;
        QVERIFY(p.storeSample());
        auto vm = started<PageLiveSettingVm>(p, FromViewType::isFromNormalBoard);
        // Made after the panel has loaded and the sample is stored, so only the action's own save
        // is counted.
        QSignalSpy saved(&p.settings, &TavrinSettingProvider::changed);
        action(*vm);
        QVERIFY(saved.wait(5000));
        QCOMPARE(saved.size(), 1);
        QJsonObject expected = sample();
        // The expected record is the sample with one key replaced, so an action that also touched
        // another key would fail the comparison.
        expected.insert(key, value);
        // The expected record goes through fromJson() and toJson() as the stored one does, so both
        // sides have the same form and only real differences count.
        QCOMPARE(stored(p.settings).toJson().toJsonObject(),
                 ModelLiveConfig::fromJson(expected).value().toJson().toJsonObject());
    }

    // A colour chip chosen already, tapped again, stores nothing and sends nothing.
    void choosingTheChosenColourDoesNothing() {
        Panels p;
        QVERIFY(p.storeSample());
        QVERIFY(p.connectRelay());
        auto vm = started<PageLiveSettingVm>(p, FromViewType::isFromRemote);
        QSignalSpy saved(&p.settings, &TavrinSettingProvider::changed);
        vm->chooseFontColor(3);
        vm->chooseBackgroundColor(9);
        // Five times the send delay, so a send that had been scheduled would have fired by now.
        p.clock.clock().advance(500);
        drainEvents();
        QCOMPARE(saved.size(), 0);
        QVERIFY(p.settingsSent().isEmpty());
    }

    // Every other choice made again is stored and sent to the phone again, like any choice.
    void choosingTheChosenChoiceSendsItAgain_data() {
        QTest::addColumn<TextAction>("choose");
        QTest::newRow("alignment") << TextAction(
            [](PageLiveSettingVm &vm) { vm.chooseAlignType(QStringLiteral("center")); });
        QTest::newRow("font") << TextAction(
            [](PageLiveSettingVm &vm) { vm.chooseFontFamily(QStringLiteral("wenkai")); });
        QTest::newRow("line-spacing")
            << TextAction([](PageLiveSettingVm &vm) { vm.chooseLineHeight(1.7); });
        QTest::newRow("shape") << TextAction(
            [](PageLiveSettingVm &vm) { vm.chooseScreenOrientation("horizontal_right"); });
    }
    // The rows choose exactly what the sample holds. Unlike the colours, these choices are not
    // compared with the current value first, so one save and one command must follow.
    void choosingTheChosenChoiceSendsItAgain() {
        QFETCH(TextAction, choose);
        Panels p;
        QVERIFY(p.storeSample());
        QVERIFY(p.connectRelay());
        auto vm = started<PageLiveSettingVm>(p, FromViewType::isFromRemote);
        QSignalSpy saved(&p.settings, &TavrinSettingProvider::changed);
        choose(*vm);
        QTRY_COMPARE(saved.size(), 1);
        // The delay runs on the manual clock and would never end by itself. 150 ms covers the 100
        // ms delay, and the QTRY after it gives the socket time to deliver.
        p.clock.clock().advance(150);
        QTRY_COMPARE(p.settingsSent().size(), 1);
    }

    void dragStoresNothingUntilItEnds() {
        Panels p;
        QVERIFY(p.storeSample());
        auto vm = started<PageLiveSettingVm>(p, FromViewType::isFromNormalBoard);
        QSignalSpy saved(&p.settings, &TavrinSettingProvider::changed);
        // Each drag step replaces the shown value at once, so the last one, 30.7, is what remains,
        // while the record stays at 5.
        for (double v : {12.88, 20.8, 30.7})
            vm->dragSlider(SlideType::speed, v);
        drainEvents();
        QCOMPARE(vm->values().speedValue, 30.7);
        QCOMPARE(vm->dragging(), std::optional<SlideType>(SlideType::speed));
        QCOMPARE(saved.size(), 0);
        QCOMPARE(stored(p.settings).speedValue, 5.0);
        // The final value is passed in here and is what gets stored: 32.68, although no drag step
        // had that value. Ending the drag also clears dragging().
        vm->endSlider(SlideType::speed, 32.68);
        QVERIFY(saved.wait(5000));
        QCOMPARE(stored(p.settings).speedValue, 32.68);
        QVERIFY(!vm->dragging());
    }

    // The phone changes the settings while the panel is open: the panel follows, except for
    // the slider the user holds.
    void followsStoredChangesButNotTheHeldSlider() {
        Panels p;
        QVERIFY(p.storeSample());
        auto vm = started<PageLiveSettingVm>(p, FromViewType::isFromNormalBoard);
        // From here on the font size counts as held, and it stays so because the test never calls
        // endSlider().
        vm->dragSlider(SlideType::font_size, 60);
        // Made after the drag step, so the wait below can only end on a later change, the one that
        // comes from the store.
        QSignalSpy changed(vm.get(), &LiveSettingPanelVm::changed);
        p.settings.setConfig(
            {{QStringLiteral("fontColorValueChoice"), 7}, {QStringLiteral("fontSizeValue"), 20}});
        QVERIFY(changed.wait(5000));
        QCOMPARE(vm->values().fontColorValueChoice, 7);
        // The record now says 20, but the value under the user's finger stays at 60; the colour
        // from the same write is taken over.
        QCOMPARE(vm->values().fontSizeValue, 60.0);
        // The chip the phone chose is now the chosen one: tapping it stores nothing.
        QSignalSpy saved(&p.settings, &TavrinSettingProvider::changed);
        // The check for an already chosen colour uses the value taken over from the store: the
        // sample's 3 has given way to 7.
        vm->chooseFontColor(7);
        drainEvents();
        QCOMPARE(saved.size(), 0);
    }

    void rotatingFourTimesComesBack() {
        Panels p;
        QVERIFY(p.storeSample());
        auto vm = started<PageLiveSettingVm>(p, FromViewType::isFromRemote);
        QList<qint64> seen;
        for (int i = 0; i < 4; ++i) {
            // The new value is read straight after the call, so the panel turns without waiting
            // for storage. From 3 the turns go 0, 1, 2, 3.
            vm->rotateQuarter();
            seen << vm->values().rotate;
        }
        QCOMPARE(seen, (QList<qint64>{0, 1, 2, 3}));
        QTRY_COMPARE(stored(p.settings).rotate, 3);
    }

    // The phone's panels send the whole stored record 100 ms after each change.
    void remoteOriginsSendTheWholeRecord_data() {
        QTest::addColumn<FromViewType>("origin");
        QTest::addColumn<QString>("phone");
        QTest::newRow("console") << FromViewType::isFromRemote << kPhone;
        QTest::newRow("remote-interaction-board") << FromViewType::isFromYuleRemoteBoard << kPhone;
        // The view model has no phone here, but connectRelay() has opened the channel under
        // kPhone, so the command still has a way to travel.
        QTest::newRow("no-user-record") << FromViewType::isFromRemote << QString();
    }
    void remoteOriginsSendTheWholeRecord() {
        QFETCH(FromViewType, origin);
        QFETCH(QString, phone);
        Panels p;
        QVERIFY(p.storeSample());
        QVERIFY(p.connectRelay());
        QSignalSpy frames(p.relay.get(), &RemoteRelayServer::textReceived);
        auto vm = started<PageLiveSettingVm>(p, origin, phone);
        vm->chooseAlignType(QStringLiteral("left"));
        // The delay counts from the choice itself: at 99 ms nothing may have left, and the next
        // millisecond releases the send.
        p.clock.clock().advance(LiveSettingPanelVm::sendDelayMs - 1);
        QVERIFY(p.settingsSent().isEmpty());
        p.clock.clock().advance(1);
        QTRY_COMPARE(p.settingsSent().size(), 1);
        const QJsonObject command = p.settingsSent().first();
        // Without a phone the key must still be present with a JSON null. A missing key would read
        // as undefined, which does not equal null.
        QCOMPARE(command.value(QStringLiteral("to")),
                 phone.isNull() ? QJsonValue() : QJsonValue(phone));
        QCOMPARE(command.value(QStringLiteral("isMemory")), QJsonValue(true));
        // The value is the record's JSON text, keys in the record's order.
        const QString value = command.value(QStringLiteral("value")).toString();
        // Compared byte for byte, so a different key order or number format would fail as well.
        QCOMPARE(value.toUtf8(), stored(p.settings).toJson().toJson());
        QCOMPARE(stored(p.settings).alignType, QStringLiteral("left"));
        QVERIFY(frames.size() >= 1);
    }

    void aQuickSeriesSendsOneRecordPerChange() {
        Panels p;
        QVERIFY(p.storeSample());
        QVERIFY(p.connectRelay());
        auto vm = started<PageLiveSettingVm>(p, FromViewType::isFromRemote);
        // On the clock this change is made at 0 ms and the opacity change at 40 ms, so their sends
        // fall due at 100 and 140 ms. The second change does not cancel or postpone the first
        // send.
        vm->chooseFontColor(1);
        p.clock.clock().advance(40);
        vm->endSlider(SlideType::opacity, 88.9);
        p.clock.clock().advance(60); // the first change's send reads the record now
        // Gives the first send the chance to read and pass on the record before the second one
        // falls due.
        drainEvents();
        p.clock.clock().advance(40); // and the second's
        QTRY_COMPARE(p.settingsSent().size(), 2);
        // The value is JSON text inside a JSON command, so it has to be parsed a second time to
        // get at the record.
        const auto sentRecord = [&](int i) {
            const QString text = p.settingsSent().at(i).value(QStringLiteral("value")).toString();
            return ModelLiveConfig::fromJson(QJsonDocument::fromJson(text.toUtf8()).object())
                .value();
        };
        QCOMPARE(sentRecord(0).fontColorValueChoice, 1);
        // 88.9 is cut to 88; rounding would have given 89. The colour from the first change is
        // there too, because a send carries the whole record.
        QCOMPARE(sentRecord(1).opacityValue, 88);
        QCOMPARE(sentRecord(1).fontColorValueChoice, 1);
    }

    void localOriginsNeverSend_data() {
        QTest::addColumn<FromViewType>("origin");
        QTest::newRow("board") << FromViewType::isFromNormalBoard;
        QTest::newRow("interaction-board") << FromViewType::isFromYuleBoard;
        QTest::newRow("overlay") << FromViewType::isFromOverlay;
    }
    void localOriginsNeverSend() {
        QFETCH(FromViewType, origin);
        Panels p;
        QVERIFY(p.storeSample());
        QVERIFY(p.connectRelay());
        // Both panels work on the same settings and the same channel, so one check covers what
        // either of them might send.
        auto text = started<PageLiveSettingVm>(p, origin);
        auto line = started<PageLiveSettingLineVm>(p, origin);
        text->chooseAlignType(QStringLiteral("right"));
        text->endSlider(SlideType::speed, 70);
        line->chooseColor(4);
        line->endSlider(SlideType::subline_position, 120);
        p.clock.clock().advance(1000);
        // The position is the last of the four changes and starts from the sample's 300, so
        // reading 120 shows that its write has arrived.
        QTRY_COMPARE(stored(p.settings).sublinePositionValue, 120);
        QVERIFY(p.settingsSent().isEmpty());
    }

    // The change is kept; only its send dies with the panel.
    void closingWithinTheDelayDropsTheSend() {
        Panels p;
        QVERIFY(p.storeSample());
        QVERIFY(p.connectRelay());
        auto vm = started<PageLiveSettingVm>(p, FromViewType::isFromRemote);
        vm->chooseBackgroundColor(2);
        p.clock.clock().advance(50);
        // Destroyed at 50 ms, halfway through the delay. The clock then moves far past 100 ms, so
        // a timer that outlived the panel would show up as a command.
        vm.reset();
        p.clock.clock().advance(500);
        // The write belongs to the settings provider and completes without the view model: the
        // sample's 9 becomes 2.
        QTRY_COMPARE(stored(p.settings).backgroundColorValueChoice, 2);
        QVERIFY(p.settingsSent().isEmpty());
    }

    void linePanelCopiesAndStores() {
        Panels p;
        // Never started, so it keeps its initial values; the sample is stored only after they have
        // been checked.
        PageLiveSettingLineVm fresh(FromViewType::isFromNormalBoard, p.settings, p.remote, kPhone);
        QCOMPARE(fresh.values().sublineColorValueChoice, 2);
        QCOMPARE(fresh.values().sublinePositionValue, 80);
        QCOMPARE(fresh.values().sublineOpacityValue, 100);
        QVERIFY(p.storeSample());
        auto vm = started<PageLiveSettingLineVm>(p, FromViewType::isFromNormalBoard);
        QCOMPARE(vm->values().sublineColorValueChoice, 11);
        QCOMPARE(vm->values().sublinePositionValue, 300);
        QCOMPARE(vm->values().sublineOpacityValue, 35);

        QSignalSpy saved(&p.settings, &TavrinSettingProvider::changed);
        vm->dragSlider(SlideType::opacity, 10);
        vm->dragSlider(SlideType::opacity, 0);
        drainEvents();
        QCOMPARE(saved.size(), 0);
        // The same slider type as in the text panel, but here it ends in sublineOpacityValue. The
        // 0 has to be kept as a real value and not be taken for a missing one.
        vm->endSlider(SlideType::opacity, 0); // far left: a fully transparent line
        // Cut to 151, where rounding would give 152.
        vm->endSlider(SlideType::subline_position, 151.625);
        vm->chooseColor(11); // already chosen
        vm->chooseColor(0);
        // Four calls but three saves, because choosing colour 11 again stores nothing.
        QTRY_COMPARE(saved.size(), 3);
        const ModelLiveConfig config = stored(p.settings);
        QCOMPARE(config.sublineOpacityValue, 0);
        QCOMPARE(config.sublinePositionValue, 151);
        QCOMPARE(config.sublineColorValueChoice, 0);
    }

    void positionReachFollowsTheShorterSide_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("reach");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 310.0;
        QTest::newRow("1000x560") << QSize(1000, 560) << 210.0;
        // The last two rows sit on either side of the limit: a shorter side of 600 still gives
        // 210, and 601 already gives 310. The second of them is taller than wide, so using the
        // height alone would not be enough to tell the shorter side.
        QTest::newRow("shorter-side-600") << QSize(900, 600) << 210.0;
        QTest::newRow("shorter-side-601") << QSize(601, 900) << 310.0;
    }
    void positionReachFollowsTheShorterSide() {
        QFETCH(QSize, window);
        QFETCH(double, reach);
        // Called on the class with just a window size, so it needs neither a loaded record nor the
        // providers.
        QCOMPARE(PageLiveSettingLineVm::positionMax(window), reach);
    }
};

// Supplies main(); the .moc include after it brings in the meta-object code for the Q_OBJECT class
// defined in this .cpp file.
QTEST_MAIN(TestPanelVms)
#include "tst_panel_vms.moc"
