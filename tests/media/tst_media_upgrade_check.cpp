// The upgrade check against the stand-in's version record and installer download, with a
// recording launcher (nothing downloaded is ever run): the texts a user sees, the offer, the
// download into a private folder, the checks there and exactly what would be started.
#include "core/config/build_settings.h"
#include "core/platform/process_launcher.h"
#include "core/utils/manual_clock.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "features/shell/upgrade_offer_card.h"
#include "features/shell/upgrade_progress_card.h"
#include "features/shell/version_upgrade.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// The program's window for one case: the toast layer and the overlays live on it.
struct Window {
    QWidget widget;
    Window() {
        widget.resize(1000, 700);
        widget.show();
        // The toast layer is shared by the whole process, so each window registers itself as host
        // and withdraws in its destructor, which runs before the widget member is destroyed.
        ToastLayer::instance().setHost(&widget);
    }
    ~Window() { ToastLayer::instance().setHost(nullptr); }
    // Null as long as no offer is on screen; runCheck relies on this to notice when the card
    // appears.
    UpgradeOfferCard *offer() const { return widget.findChild<UpgradeOfferCard *>(); }
};

// A record that offers 6.9.0 (690) to the local 6.8.1 (681).
StandinVersionOptions newer() {
    StandinVersionOptions version;
    version.versionNumber = 690;
    version.versionTitle = QStringLiteral("6.9.0");
    return version;
}

void offerNewer(StandinFixture &standin) {
    standin.api().setVersionOptions(newer());
}

// The order matters: the variable must be set before the reload that picks it up. In "6.8.1+681"
// the part before the plus is the version shown and the part after it is the build number that
// gets compared.
void setLocalVersion(const QString &versionText) {
    qputenv("NORVA_VERSION_TEXT", versionText.toUtf8());
    BuildSettings::reload();
}

// Clicks the real button, found by its object name, so the card's own signal path is exercised.
void answer(UpgradeOfferCard *card, bool update) {
    auto *button = card->findChild<QPushButton *>(update ? QStringLiteral("upgradeNow")
                                                         : QStringLiteral("upgradeLater"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList labelTexts(QWidget *root) {
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}
} // namespace

class TestUpgradeCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sameBuild_data();
    void sameBuild();
    void unreadableLocalBuildCountsAsZeroAndCanBeDeclined();
    void offerShowsVersionsAndNotes();
    void goodDigestStartsTheVerifiedFileThenEnds();
    void msiStartsTheWindowsInstallerAndKeepsRunning();
    void failedDownloadsStartNothing_data();
    void failedDownloadsStartNothing();
    void badAddressesAreRefused_data();
    void badAddressesAreRefused();
    void unreadableRecordFails_data();
    void unreadableRecordFails();
    void checksOfTwoCallersEachShowTheirResult();
    void twoChecksFindingNewsShowOneOffer();
    void anAnswerWaitsWhileTheFrameIsCovered();

private:
    QStringList toasts() const { return toasts_; }
    bool runCheck(StandinFixture &standin, Window &window, bool askedByUser, bool update);

    // Owned by this class; ProcessLauncher is only pointed at it between init and cleanup.
    RecordingProcessLauncher *launcher_ = nullptr;
    // Texts in the order they were shown, so comparing the whole list also rules out extra toasts.
    QStringList toasts_;
    QMetaObject::Connection toastWatch_;
};

void TestUpgradeCheck::init() {
    launcher_ = new RecordingProcessLauncher;
    ProcessLauncher::setInstance(launcher_);
    toasts_.clear();
    toastWatch_ = connect(&ToastLayer::instance(), &ToastLayer::toastShown, this,
                          [this](const QString &text) { toasts_ << text; });
    setLocalVersion(QStringLiteral("6.8.1+681"));
}

void TestUpgradeCheck::cleanup() {
    // The toast layer outlives the case. Without this, the next init would add a second connection
    // and each toast would be recorded twice.
    disconnect(toastWatch_);
    // The shared pointer is cleared before the recorder is deleted, so it never refers to a dead
    // object.
    ProcessLauncher::setInstance(nullptr);
    delete launcher_;
    launcher_ = nullptr;
    qunsetenv("NORVA_VERSION_TEXT");
    BuildSettings::reload();
}

// Runs one check; answers the offer, when one comes, with `update`.
bool TestUpgradeCheck::runCheck(StandinFixture &standin, Window &window, bool askedByUser,
                                bool update) {
    const Future<bool> check = checkAndPromptVersionUpgrade(&window.widget, askedByUser);
    waitUntil([&] { return check.isFinished() || window.offer(); }, 15000);
    if (UpgradeOfferCard *card = window.offer())
        answer(card, update);
    const Result<bool> result = waitFor(check);
    if (!result.ok())
        qWarning("check did not finish");
    Q_UNUSED(standin);
    return result.ok() && result.value();
}

void TestUpgradeCheck::sameBuild_data() {
    QTest::addColumn<bool>("askedByUser");
    QTest::newRow("asked-by-user") << true;
    QTest::newRow("silent") << false;
}

void TestUpgradeCheck::sameBuild() {
    QFETCH(bool, askedByUser);
    StandinFixture standin;
    QVERIFY(standin.started());
    offerNewer(standin);
    // Replaces the 681 from init, so both sides are at 690 and no card should come; the accepting
    // answer passed below then goes unused.
    setLocalVersion(QStringLiteral("6.9.0+690"));
    Window window;
    QVERIFY(!runCheck(standin, window, askedByUser, true));
    // Only a user who asked is told that nothing is newer; the silent check stays quiet.
    QCOMPARE(toasts(), askedByUser ? QStringList{QStringLiteral("已是最新版本")} : QStringList{});
    QVERIFY(launcher_->starts().isEmpty());
}

void TestUpgradeCheck::unreadableLocalBuildCountsAsZeroAndCanBeDeclined() {
    StandinFixture standin;
    QVERIFY(standin.started());
    setLocalVersion(QStringLiteral("6.8.1+abc"));
    StandinVersionOptions version = newer();
    // The smallest number that beats zero. Had "abc" been read as anything from 1 upwards, no
    // offer would come and runCheck would return false.
    version.versionNumber = 1;
    standin.api().setVersionOptions(version);
    Window window;
    QVERIFY(runCheck(standin, window, false, false));
    QVERIFY(toasts().isEmpty());
    // Declining must not even request the installer, let alone start it.
    QVERIFY(standin.requestsTo(QStringLiteral("/download/norva_desk_setup.exe")).isEmpty());
    QVERIFY(launcher_->starts().isEmpty());
    QTRY_VERIFY(!OverlayDialog::isAnyOpen());
}

void TestUpgradeCheck::offerShowsVersionsAndNotes() {
    StandinFixture standin;
    QVERIFY(standin.started());
    StandinVersionOptions version = newer();
    // The blanks should be trimmed and the tags shown literally. A QLabel left on its automatic
    // format would render them as bold text, which is why every label's format is checked as well.
    version.content = QStringLiteral("  <b>不是标记</b>  ");
    standin.api().setVersionOptions(version);
    Window window;
    // runCheck would answer the card at once, so this case starts the check itself and inspects
    // the card first.
    const Future<bool> check = checkAndPromptVersionUpgrade(&window.widget, true);
    QTRY_VERIFY_WITH_TIMEOUT(window.offer(), 15000);
    const QStringList texts = labelTexts(window.offer());
    QVERIFY(texts.contains(QStringLiteral("发现新版本")));
    QVERIFY(texts.contains(QStringLiteral("当前版本：v6.8.1 (681)")));
    QVERIFY(texts.contains(QStringLiteral("最新版本：v6.9.0 (690)")));
    QVERIFY(texts.contains(QStringLiteral("<b>不是标记</b>")));
    for (QLabel *label : window.offer()->findChildren<QLabel *>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(window.offer()->width() <= UpgradeOfferCard::maxWidth);
    answer(window.offer(), false);
    QVERIFY(waitFor(check).value());
}

void TestUpgradeCheck::goodDigestStartsTheVerifiedFileThenEnds() {
    StandinFixture standin;
    QVERIFY(standin.started());
    offerNewer(standin);
    // The manual clock must be in place before the check starts, so that the delay before the exit
    // is measured on it.
    ManualClockScope clock;
    Window window;
    QVERIFY(runCheck(standin, window, true, true));
    QCOMPARE(launcher_->starts().size(), 1);
    const ProcessStart start = launcher_->starts().first();
    const QFileInfo installer(start.program);
    QCOMPARE(installer.fileName(), QStringLiteral("诺瓦提词器桌面版_norva_desk_setup.exe"));
    QCOMPARE(start.arguments, (QStringList{"/SILENT", "/NORESTART", "/CLOSEAPPLICATIONS",
                                           "/FORCECLOSEAPPLICATIONS"}));
    // The installer runs from its own private folder, not from the program's.
    QCOMPARE(start.workingDirectory, installer.absolutePath());
    // The folder was made for this download and only its owner may enter it.
    QVERIFY(installer.absolutePath().startsWith(QDir::tempPath() +
                                                QStringLiteral("/norva_desk_update_")));
    QCOMPARE(QFileInfo(installer.absolutePath()).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
             QFileDevice::Permissions());
    QFile file(start.program);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), standin.api().installer());
    QCOMPARE(toasts(), QStringList{QStringLiteral("正在安装更新，应用即将退出…")});
    QVERIFY(!OverlayDialog::isAnyOpen());
    // The exit is due 400 ms after the start: at 399 nothing may have happened, and one more
    // millisecond brings exit code 0. Draining the events in between gives an early exit the
    // chance to show.
    clock.clock().advance(399);
    drainEvents();
    QVERIFY(launcher_->exits().isEmpty());
    clock.clock().advance(1);
    QTRY_COMPARE(launcher_->exits(), QList<int>{0});
    // A successful start leaves the folder in place because the installer runs from it, so the
    // test removes it.
    QDir(installer.absolutePath()).removeRecursively();
}

void TestUpgradeCheck::msiStartsTheWindowsInstallerAndKeepsRunning() {
    StandinFixture standin;
    QVERIFY(standin.started());
    ManualClockScope clock;
    StandinVersionOptions version = newer();
    // The capital extension shows that the kind of installer is recognised regardless of case,
    // while the saved name keeps its spelling.
    version.downUrl = standin.api().origin() + QStringLiteral("/download/Norva_Setup.MSI");
    standin.api().setVersionOptions(version);
    Window window;
    QVERIFY(runCheck(standin, window, true, true));
    QCOMPARE(launcher_->starts().size(), 1);
    const ProcessStart start = launcher_->starts().first();
    // A package cannot be run directly, so msiexec is the program and the downloaded path becomes
    // its last argument, after /i.
    QCOMPARE(start.program, QStringLiteral("msiexec.exe"));
    QCOMPARE(start.arguments.size(), 2);
    QCOMPARE(start.arguments.first(), QStringLiteral("/i"));
    QVERIFY(start.arguments.last().endsWith(QStringLiteral("/诺瓦提词器桌面版_Norva_Setup.MSI")));
    QCOMPARE(toasts(), QStringList{QStringLiteral("已启动安装程序，请按向导完成更新")});
    // Well past the 400 ms after which the other kind of installer ends the program; here the user
    // still follows a wizard, so no exit may be recorded.
    clock.clock().advance(1000);
    drainEvents();
    QVERIFY(launcher_->exits().isEmpty());
    QDir(QFileInfo(start.arguments.last()).absolutePath()).removeRecursively();
}

void TestUpgradeCheck::failedDownloadsStartNothing_data() {
    QTest::addColumn<bool>("badDigest");
    // The enum travels as an int, which needs no metatype registration, and is cast back when the
    // row is used.
    QTest::addColumn<int>("installer");
    QTest::addColumn<QString>("downPath"); // empty: the stand-in's own installer
    QTest::newRow("digest-differs")
        << true << int(StandinVersionOptions::Installer::full) << QString();
    QTest::newRow("stops-halfway")
        << false << int(StandinVersionOptions::Installer::halfway) << QString();
    QTest::newRow("shorter-than-512")
        << false << int(StandinVersionOptions::Installer::shortFile) << QString();
    QTest::newRow("not-found") << false << int(StandinVersionOptions::Installer::full)
                               << "/nothing/here.exe";
}

void TestUpgradeCheck::failedDownloadsStartNothing() {
    QFETCH(bool, badDigest);
    QFETCH(int, installer);
    QFETCH(QString, downPath);
    StandinFixture standin;
    QVERIFY(standin.started());
    StandinVersionOptions version = newer();
    version.badDigest = badDigest;
    version.installer = StandinVersionOptions::Installer(installer);
    if (!downPath.isEmpty())
        version.downUrl = standin.api().origin() + downPath;
    standin.api().setVersionOptions(version);
    // Other runs may have left folders with this prefix, so the listing is compared with an
    // earlier one instead of being expected to be empty.
    const QStringList before =
        QDir::temp().entryList({QStringLiteral("norva_desk_update_*")}, QDir::Dirs);
    Window window;
    QVERIFY(runCheck(standin, window, true, true));
    // All four causes give the user the same single text; the log line checked at the end also
    // marks the failure.
    QCOMPARE(toasts(), QStringList{QStringLiteral("下载或启动安装失败，请检查网络后重试")});
    QVERIFY(launcher_->starts().isEmpty());
    QVERIFY(launcher_->exits().isEmpty());
    QVERIFY(!OverlayDialog::isAnyOpen());
    // Nothing unverified is left behind.
    QCOMPARE(QDir::temp().entryList({QStringLiteral("norva_desk_update_*")}, QDir::Dirs), before);
    QVERIFY(standin.log().contains(QStringLiteral("[Upgrade] 下载或启动安装失败")));
}

void TestUpgradeCheck::badAddressesAreRefused_data() {
    QTest::addColumn<QString>("downUrl");
    QTest::addColumn<QString>("toast");
    QTest::newRow("empty") << ""
                           << "未配置安装包下载地址（down_url）";
    // Blanks alone count as no address, so this gets the "not configured" text rather than the
    // "invalid" one.
    QTest::newRow("blank") << "   "
                           << "未配置安装包下载地址（down_url）";
    // Without a scheme there is no host to ask. The rows after it do have a scheme, but not one
    // that is accepted for an installer.
    QTest::newRow("relative") << "download/setup.exe"
                              << "安装包地址无效";
    QTest::newRow("file") << "file:///tmp/setup.exe"
                          << "安装包地址无效";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "安装包地址无效";
    QTest::newRow("ftp") << "ftp://127.0.0.1/setup.exe"
                         << "安装包地址无效";
}

void TestUpgradeCheck::badAddressesAreRefused() {
    QFETCH(QString, downUrl);
    QFETCH(QString, toast);
    StandinFixture standin;
    QVERIFY(standin.started());
    StandinVersionOptions version = newer();
    version.downUrl = downUrl;
    standin.api().setVersionOptions(version);
    Window window;
    // The answer accepts the update, so the refusal has to come from the address check and not
    // from a declined offer.
    QVERIFY(runCheck(standin, window, true, true));
    QCOMPARE(toasts(), QStringList{toast});
    QVERIFY(launcher_->starts().isEmpty());
    QVERIFY(!OverlayDialog::isAnyOpen());
}

void TestUpgradeCheck::unreadableRecordFails_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("server-error") << 500 << QByteArray("oops");
    // Well-formed JSON with status 200, yet the build cannot be read. In the server's record that
    // fails the check, whereas an unreadable local build counts as zero.
    QTest::newRow("build-not-a-number")
        << 200
        << QByteArray(
               R"({"code":1,"msg":"ok","time":"1","data":{"windowsRow":{"version_number":"abc"}}})");
}

void TestUpgradeCheck::unreadableRecordFails() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    StandinFixture standin;
    QVERIFY(standin.started());
    StandinFault fault;
    fault.status = status;
    fault.body = body;
    // Without the fault this record would lead to an offer, so the false result below can only
    // come from the injected reply.
    offerNewer(standin);
    standin.api().injectFault(QStringLiteral("/api/common/version"), fault);
    Window window;
    QVERIFY(!runCheck(standin, window, false, true));
    // The check is silent here, but a failure is still reported, unlike the up-to-date case.
    QVERIFY(toasts().contains(QStringLiteral("检查更新失败，请稍后重试")));
    QVERIFY(launcher_->starts().isEmpty());
}

// The button's check while the frame's silent one is still waiting for its answer.
void TestUpgradeCheck::checksOfTwoCallersEachShowTheirResult() {
    StandinFixture standin;
    QVERIFY(standin.started());
    offerNewer(standin);
    setLocalVersion(QStringLiteral("6.9.0+690"));
    Window window;
    const Future<bool> silent = checkAndPromptVersionUpgrade(&window.widget, false);
    const Future<bool> asked = checkAndPromptVersionUpgrade(&window.widget, true);
    QVERIFY(!waitFor(silent).value());
    QVERIFY(!waitFor(asked).value());
    QCOMPARE(toasts(), QStringList{QStringLiteral("已是最新版本")});
}

void TestUpgradeCheck::twoChecksFindingNewsShowOneOffer() {
    StandinFixture standin;
    QVERIFY(standin.started());
    offerNewer(standin);
    Window window;
    const Future<bool> first = checkAndPromptVersionUpgrade(&window.widget, false);
    const Future<bool> second = checkAndPromptVersionUpgrade(&window.widget, true);
    QTRY_VERIFY_WITH_TIMEOUT(window.offer(), 15000);
    QVERIFY(waitFor(first.isFinished() ? first : second).value());
    QCOMPARE(window.widget.findChildren<UpgradeOfferCard *>().size(), 1);
    answer(window.offer(), false);
    QVERIFY(waitFor(first).value());
    QVERIFY(waitFor(second).value());
}

// A board covers the frame while the silent check's answer arrives: the offer waits for the
// frame instead of being dropped, and never shows over the board.
void TestUpgradeCheck::anAnswerWaitsWhileTheFrameIsCovered() {
    StandinFixture standin;
    QVERIFY(standin.started());
    offerNewer(standin);
    Window window;
    auto *frame = new QWidget(&window.widget);
    frame->show();
    frame->hide();
    const Future<bool> check = checkAndPromptVersionUpgrade(frame, false);
    QTRY_VERIFY_WITH_TIMEOUT(!standin.requestsTo(QStringLiteral("/api/common/version")).isEmpty(),
                             15000);
    QTest::qWait(300); // whatever arrives meanwhile must not show
    QVERIFY(!window.offer() || !window.offer()->isVisible());
    QVERIFY(!check.isFinished());
    frame->show();
    QTRY_VERIFY_WITH_TIMEOUT(window.offer() && window.offer()->isVisible(), 15000);
    answer(window.offer(), false);
    QVERIFY(waitFor(check).value());
}

QTEST_MAIN(TestUpgradeCheck)
#include "tst_media_upgrade_check.moc"
