// The settings dialog with a real microphone: a private PulseAudio server offers a tone source
// and a silent one. The level meter follows the captured samples, the capture stops when the
// basic tab is left and when the dialog closes (whichever way), the device choice is stored;
// the host's gender goes to the stand-in service; the shortcut switches are stored.
#include "standin_fixture.h"

#include "core/utils/overlay_dialog.h"
#include "core/utils/shell_shortcut_prefs.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "features/shell/shell_setting.h"
#include "features/shell/shell_setting_pieces.h"
#include "features/shell/shell_setting_vm.h"
#include "features/shell/shell_shortcut_table.h"
#include "provider/provider_scope.h"
#include "provider/user_info_provider.h"
#include "services/qt_audio_recorder.h"
#include "services/record_service.h"
#include "open_overlay_dialog.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

#include <algorithm>

namespace {
// A private PulseAudio server: the source "tone" plays 440 Hz, "hush" is silent.
class PulseServer {
public:
    // Returns true only once the socket exists. The script must be complete before the server
    // starts, and PULSE_SERVER must be set before a client connects. An unwritable script, a
    // server that does not start or no socket within 10 seconds gives false.
    bool start() {
        const QString socket = dir_.filePath("native");
        QFile script(dir_.filePath("default.pa"));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        // The server runs with its own HOME, so its clients do not share its authentication
        // cookie; auth-anonymous=1 lets them connect without one. The last line makes "tone" the
        // default input, which staleDeviceAndSystemDefault() relies on when it expects the system
        // default to lift the bars.
        script.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 "
                                    "socket=%1\n"
                                    "load-module module-sine-source source_name=tone rate=16000 "
                                    "frequency=440\n"
                                    "load-module module-null-source source_name=hush\n"
                                    "set-default-source tone\n")
                         .arg(socket)
                         .toUtf8());
        // Closing flushes the buffered text, so the server reads the whole script.
        script.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These apply to the server process alone. They keep its configuration, runtime files and
        // state inside dir_, apart from a PulseAudio that the user may be running.
        env.insert("HOME", dir_.path());
        env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        env.insert("PULSE_RUNTIME_PATH", dir_.filePath("run"));
        env.insert("PULSE_STATE_PATH", dir_.filePath("state"));
        server_.setProcessEnvironment(env);
        // -n skips the default startup script, so just the modules written above are loaded.
        // --daemonize=no keeps the server a direct child that kill() can reach, and
        // --exit-idle-time=-1 keeps it alive between tests, when nothing is connected.
        server_.start("pulseaudio", {"-n", "-F", script.fileName(), "--daemonize=no",
                                     "--exit-idle-time=-1", "--disable-shm=yes"});
        if (!server_.waitForStarted())
            return false;
        // Changes the environment of the test process itself, so the recorder and each pactl
        // started later talk to this server.
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        // A started process is not yet a listening server; the socket file appears once the
        // protocol module has loaded.
        return QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000);
    }
    // The captures open on the server right now.
    int captures() const {
        // pactl prints one line for each open capture. After trimming, two captures leave one
        // newline, so 1 + 1 = 2; no output at all has to be handled apart, or it would count as 1.
        QProcess pactl;
        pactl.start("pactl", {"list", "short", "source-outputs"});
        pactl.waitForFinished(5000);
        const QByteArray lines = pactl.readAllStandardOutput().trimmed();
        return lines.isEmpty() ? 0 : int(lines.count('\n')) + 1;
    }
    // Waits for the process to end before the members go. server_ is destroyed before dir_, so the
    // folder is removed after the server has stopped using it.
    ~PulseServer() {
        server_.kill();
        server_.waitForFinished(5000);
    }

private:
    QTemporaryDir dir_;
    QProcess server_;
};

// The list must not be empty, since the result of max_element is dereferenced at once.
double highest(const QList<double> &levels) {
    return *std::max_element(levels.begin(), levels.end());
}

} // namespace

// One sound server serves all the tests, while the service, window and dialog are new for each. A
// test therefore has to leave no capture behind, or the counts in the next one would be wrong.
class TestShellSetting : public QObject {
    Q_OBJECT
private:
    PulseServer pulse_;
    std::unique_ptr<StandinFixture> standin_;
    std::unique_ptr<QWidget> window_;
    // Belongs to the dialog opened last and completes when that dialog closes. Each open()
    // replaces it.
    Future<Unit> closed_;

    // Yields null when no dialog is open or its card is something else. The dialog keeps the card,
    // so the pointer must not be used after the dialog has closed.
    ShellSetting *open() {
        closed_ = openSettingsDialog(window_.get());
        OverlayDialog *dialog = openDialog();
        return dialog ? qobject_cast<ShellSetting *>(dialog->card()) : nullptr;
    }
    UserInfoProvider &users() { return ProviderScope::lookup<UserInfoProvider>(window_.get()); }

private Q_SLOTS:
    void initTestCase() {
        // A failure here makes Qt Test skip the test functions, so none of them runs against some
        // other sound server.
        QVERIFY2(pulse_.start(), "pulseaudio did not start");
        RecordService::instance().setRecorderFactory([] { return new QtAudioRecorder; });
    }
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        window_ = std::make_unique<QWidget>();
        window_->resize(1200, 800);
        ToastLayer::instance().setHost(window_.get());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        if (OverlayDialog *dialog = openDialog())
            dialog->reject();
        // The server notices the end of a capture a little later than the dialog does. Waiting for
        // zero lets the next test expect exactly one.
        QTRY_COMPARE(pulse_.captures(), 0);
        ToastLayer::instance().dismissAll();
        ToastLayer::instance().setHost(nullptr);
        window_.reset();
        drainEvents();
        ShellShortcutPrefs::reload();
        standin_.reset();
    }

    // The saved device is previewed: the tone lifts the bars; every way of closing the dialog
    // ends the capture.
    void meterFollowsTheToneAndClosingStopsIt_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close-button") << "button";
        QTest::newRow("escape") << "escape";
        QTest::newRow("outside-click") << "outside";
    }
    void meterFollowsTheToneAndClosingStopsIt() {
        QFETCH(QString, how);
        // Stored before open(), so the dialog has to find the choice by itself; nothing in this
        // test picks a device.
        QVERIFY(waitFor(SystemAbility::saveLocalStorage(ShellSettingVm::inputDeviceKey,
                                                        QStringLiteral("tone")))
                    .ok());
        ShellSetting *setting = open();
        QVERIFY(setting);
        ShellSettingVm *vm = setting->vm();
        QTRY_VERIFY(vm->previewRunning());
        QCOMPARE(vm->selectedDevice()->id, QStringLiteral("tone"));
        QCOMPARE(vm->pickerLabel(), vm->selectedDevice()->label);
        // Idle bars stand at 0.08 and silence settles at 0.1, so a level above 0.3 can only come
        // from captured sound.
        QTRY_VERIFY_WITH_TIMEOUT(highest(setting->levelBars()->levels()) > 0.3, 10000);
        QVERIFY(setting->levelBars()->isVisible());
        QCOMPARE(pulse_.captures(), 1);

        if (how == "button") {
            QTest::mouseClick(setting->findChild<QAbstractButton *>("shellSettingClose"),
                              Qt::LeftButton);
        } else if (how == "escape") {
            QTest::keyClick(openDialog(), Qt::Key_Escape);
        } else {
            // (5, 5) is a corner of the overlay, away from the card. Press and release are sent
            // separately to the overlay itself.
            OverlayDialog *dialog = openDialog();
            QTest::mousePress(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        }
        // The closed future and the server's count are separate facts: a dialog could report
        // itself closed while its capture was still open.
        QVERIFY(waitFor(closed_).ok());
        QTRY_COMPARE_WITH_TIMEOUT(pulse_.captures(), 0, 5000);
    }

    // Leaving the basic tab ends the capture and resets the bars; the first return reads the
    // devices again, and a later one only restarts the preview.
    void previewRunsOnlyOnTheBasicTab() {
        ShellSetting *setting = open();
        ShellSettingVm *vm = setting->vm();
        QTRY_VERIFY(vm->previewRunning());
        vm->selectTab(ShellSettingVm::shortcutTab);
        // Checked without waiting, because the view model must stop the preview within
        // selectTab(). The server's own count follows later and is waited for below.
        QVERIFY(!vm->previewRunning());
        QCOMPARE(vm->levels(), QList<double>(28, 0.08));
        QTRY_COMPARE(pulse_.captures(), 0);
        vm->selectTab(ShellSettingVm::basicTab);
        // Either state is accepted, since reading the devices may already have finished when
        // selectTab() returns.
        QVERIFY(vm->loadingDevices() || vm->previewRunning()); // the devices are read again
        QTRY_VERIFY(vm->previewRunning());
        QTRY_COMPARE(pulse_.captures(), 1);
        vm->selectTab(ShellSettingVm::aboutTab);
        QTRY_COMPARE(pulse_.captures(), 0);
        vm->selectTab(ShellSettingVm::basicTab);
        // No waiting this time: the second return must start the preview within the call, with no
        // new reading of devices in between.
        QVERIFY(vm->previewRunning());
        QTRY_COMPARE(pulse_.captures(), 1);
    }

    // A long device name fills two lines of its menu entry and ends in an ellipsis; a short one
    // keeps one line. Tapping an entry chooses its device.
    void micMenuEntriesTakeAtMostTwoLines() {
        // Ten characters repeated six times make 60, too many for two lines of an entry.
        const QString longName = QStringLiteral("会议室吊顶阵列麦克风").repeated(6);
        QProcess load;
        load.start("pactl", {"load-module", "module-null-source", "source_name=lengthy",
                             "description=" + longName});
        QVERIFY(load.waitForFinished(5000));
        // pactl answers with the index of the new module, which is needed to unload it again.
        const QString module = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
        QVERIFY2(!module.isEmpty(), load.readAllStandardError().constData());
        // Runs on every way out of the test, including the return from a failed QVERIFY, so the
        // extra source does not show up in later tests. The index is captured by value.
        const auto unload = qScopeGuard([module] {
            QProcess::execute("pactl", {"unload-module", module});
        });
        // The recorder's device list may lag behind the server. The new source has to be listed
        // before the dialog opens and reads the devices.
        QTRY_VERIFY_WITH_TIMEOUT(
            QtAudioRecorder::inputDevices().contains(AudioInputDevice{"lengthy", longName}), 5000);

        ShellSetting *setting = open();
        ShellSettingVm *vm = setting->vm();
        QTRY_VERIFY(vm->previewRunning());
        QTest::mouseClick(setting->findChild<MicPickerButton *>(), Qt::LeftButton);
        // Turns null when the menu is deleted, so the later QTRY_VERIFY(!menu) waits for the
        // deletion and not merely for the menu to hide.
        QPointer<QMenu> menu;
        QTRY_VERIFY((menu = setting->findChild<QMenu *>("shellMicMenu")) && menu->isVisible());
        const QList<MicMenuEntry *> entries = menu->findChildren<MicMenuEntry *>();
        // One entry more than there are devices: the system default has its own.
        QCOMPARE(entries.size(), vm->devices().size() + 1);
        // Finds an entry by its first line, because a long label is spread over several. An
        // ellipsis at the end is cut off first, since the label itself does not contain it. Null
        // means that no entry matches.
        const auto entryFor = [&entries](const QString &label) -> MicMenuEntry * {
            for (MicMenuEntry *entry : entries) {
                QString first = entry->lines().first();
                if (first.endsWith(QChar(0x2026)))
                    first.chop(1);
                if (label.startsWith(first))
                    return entry;
            }
            return nullptr;
        };
        MicMenuEntry *lengthy = entryFor(longName);
        MicMenuEntry *standard = entryFor(QStringLiteral("系统默认麦克风"));
        QVERIFY(lengthy && standard);
        QCOMPARE(standard->lines(), QStringList{QStringLiteral("系统默认麦克风")});
        QCOMPARE(lengthy->lines().size(), 2);
        QVERIFY(lengthy->lines().last().endsWith(QChar(0x2026)));
        // With the ellipsis removed, the joined lines must be an exact beginning of the name, so
        // wrapping may neither drop nor add a character.
        QVERIFY(longName.startsWith(lengthy->lines().join(QString()).chopped(1)));
        // Measured with the entry's own font; the text may use the entry's width less the padding
        // on both sides.
        const QFontMetrics metrics(lengthy->font());
        for (const QString &line : lengthy->lines())
            QVERIFY(metrics.horizontalAdvance(line) <=
                    MicMenuEntry::entryWidth - 2 * MicMenuEntry::padding);
        QVERIFY(lengthy->height() >= 2 * metrics.lineSpacing());
        QVERIFY(lengthy->height() > standard->height());

        // Looked up by id, because the label is worded by the sound server and not by this test.
        const auto hush = std::find_if(vm->devices().begin(), vm->devices().end(),
                                       [](const AudioInputDevice &d) { return d.id == "hush"; });
        QVERIFY(hush != vm->devices().end());
        MicMenuEntry *hushEntry = entryFor(hush->label);
        QVERIFY(hushEntry);
        QTest::mouseClick(hushEntry, Qt::LeftButton);
        QCOMPARE(vm->selectedDevice(), std::optional<AudioInputDevice>(*hush));
        QCOMPARE(SystemAbility::getLocalStorage<QString>(ShellSettingVm::inputDeviceKey),
                 std::optional<QString>(QStringLiteral("hush")));
        QTRY_VERIFY(!menu);

        // The keyboard reaches the entries too: Down then Return picks the system default.
        QTest::mouseClick(setting->findChild<MicPickerButton *>(), Qt::LeftButton);
        QTRY_VERIFY((menu = setting->findChild<QMenu *>("shellMicMenu")) && menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // The system default is held as no device at all, and its stored key is removed instead of
        // being set to an empty string.
        QCOMPARE(vm->selectedDevice(), std::nullopt);
        QCOMPARE(SystemAbility::getLocalStorage<QString>(ShellSettingVm::inputDeviceKey),
                 std::nullopt);
        QTRY_VERIFY(!menu);
    }

    // Every row has its divider right under it and the first row sits right under the header.
    // Key chips stand 6 px apart and, in a narrow key column, wrap onto a line 6 px lower.
    void shortcutRowsAreUnderlinedAndChipsWrap() {
        ShellShortcutTable table;
        // The table gets a real layout from show() without a window appearing on the screen.
        table.setAttribute(Qt::WA_DontShowOnScreen);
        table.show();
        const auto keyBoxes = [](ShortcutRowWidget *row) {
            QList<QRect> boxes;
            for (int i = 0; i < row->keys()->layout()->count(); ++i)
                boxes.append(row->keys()->layout()->itemAt(i)->widget()->geometry());
            return boxes;
        };
        // Checks the gaps and yields how often the row's keys wrap.
        const auto wrapsIn = [&keyBoxes](ShortcutRowWidget *row) {
            // The result is -1 for a wrong gap or for chips that are cut off, otherwise the number
            // of line breaks. One value can thus be checked both for correctness and for wrapping.
            const QList<QRect> boxes = keyBoxes(row);
            int wraps = 0;
            int lineBottom = boxes.first().bottom();
            for (int i = 1; i < boxes.size(); ++i) {
                if (boxes[i].top() == boxes[i - 1].top()) {
                    // right() is the last pixel inside the chip. A chip from 0 to 19 puts the next
                    // one at 26: 26 - 19 - 1 = 6.
                    if (boxes[i].left() - boxes[i - 1].right() - 1 != 6)
                        return -1;
                } else {
                    // A chip on a new line starts at the left edge, 6 px below the lowest chip so
                    // far. With lineBottom at 23 its top must be 23 + 1 + 6 = 30.
                    if (boxes[i].left() != 0 || boxes[i].top() != lineBottom + 1 + 6)
                        return -1;
                    ++wraps;
                }
                // Updated after the check, so the first chip of a new line is still measured
                // against the lines above it.
                lineBottom = std::max(lineBottom, boxes[i].bottom());
            }
            // A widget of height h ends at pixel row h - 1, so the height must be greater than
            // lineBottom for the last chip to fit inside.
            return row->keys()->height() > lineBottom ? wraps : -1;
        };

        table.resize(700, table.heightForWidth(700));
        QTRY_COMPARE(table.rows().first()->width() > 0 && table.height() > 0, true);
        QTRY_COMPARE(table.rows().last()->geometry().bottom() > 0, true);
        // findChildren() follows the object tree, not the screen. Sorting by y lets divider i be
        // compared with row i.
        QList<QFrame *> dividers = table.findChildren<QFrame *>("shortcutDivider");
        std::sort(dividers.begin(), dividers.end(),
                  [](QFrame *a, QFrame *b) { return a->y() < b->y(); });
        QCOMPARE(dividers.size(), table.rows().size());
        const QWidget *header = table.findChild<QWidget *>("shortcutHeader");
        QCOMPARE(table.rows().first()->y(), header->geometry().bottom() + 1);
        for (int i = 0; i < dividers.size(); ++i) {
            QCOMPARE(dividers[i]->y(), table.rows()[i]->geometry().bottom() + 1);
            QCOMPARE(dividers[i]->height(), 1);
        }
        // height() - 1 is the table's last pixel row, which has to stay free for the border.
        QVERIFY(dividers.last()->geometry().bottom() < table.height() - 1); // inside the border
        for (ShortcutRowWidget *row : table.rows())
            QVERIFY2(wrapsIn(row) == 0, qPrintable(row->id()));

        const int narrow = table.minimumSizeHint().width();
        table.resize(narrow, table.heightForWidth(narrow));
        ShortcutRowWidget *paste = table.rows().first();
        QCOMPARE(paste->id(), QStringLiteral("edit_paste"));
        // The new width reaches the chips only after a layout pass, hence the retry. A result of
        // -1 fails here as well as 0.
        QTRY_VERIFY2(wrapsIn(paste) >= 1, qPrintable(QString::number(wrapsIn(paste))));
        for (ShortcutRowWidget *row : table.rows())
            QVERIFY2(wrapsIn(row) >= 0, qPrintable(row->id()));
    }

    // A stored device that is gone: the first listed device is previewed, the stored id stays.
    // Choosing the system default forgets the stored id and previews the default input, which
    // plays the tone.
    void staleDeviceAndSystemDefault() {
        QVERIFY(waitFor(SystemAbility::saveLocalStorage(ShellSettingVm::inputDeviceKey,
                                                        QStringLiteral("unplugged")))
                    .ok());
        ShellSetting *setting = open();
        ShellSettingVm *vm = setting->vm();
        QTRY_VERIFY(vm->previewRunning());
        QVERIFY(!vm->devices().isEmpty());
        QCOMPARE(vm->selectedDevice()->id, vm->devices().first().id);
        // Falling back to the first device is not written to storage, so the saved choice is still
        // there if that device comes back.
        QCOMPARE(SystemAbility::getLocalStorage<QString>(ShellSettingVm::inputDeviceKey),
                 std::optional<QString>(QStringLiteral("unplugged")));

        const auto hush = std::find_if(vm->devices().begin(), vm->devices().end(),
                                       [](const AudioInputDevice &d) { return d.id == "hush"; });
        QVERIFY(hush != vm->devices().end());
        vm->chooseDevice(*hush);
        QCOMPARE(SystemAbility::getLocalStorage<QString>(ShellSettingVm::inputDeviceKey),
                 std::optional<QString>(QStringLiteral("hush")));
        QTRY_VERIFY_WITH_TIMEOUT(vm->recorder() && vm->previewRunning(), 5000);
        // Silence settles the bars at a tenth.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(highest(vm->levels()) - 0.1) < 0.005, 10000);

        // The default source is "tone", so the bars must rise again from the tenth at which the
        // silent source left them.
        vm->chooseDevice(std::nullopt);
        QCOMPARE(SystemAbility::getLocalStorage<QString>(ShellSettingVm::inputDeviceKey),
                 std::nullopt);
        QCOMPARE(vm->pickerLabel(), QStringLiteral("系统默认麦克风"));
        QTRY_VERIFY_WITH_TIMEOUT(highest(vm->levels()) > 0.3, 10000);
        // Still one: each change of device has to end the earlier capture.
        QCOMPARE(pulse_.captures(), 1);
    }

    void genderGoesToTheService() {
        standin_->signInDemo();
        QVERIFY(waitFor(users().assign()).ok());
        ShellSetting *setting = open();
        ShellSettingVm *vm = setting->vm();
        // A user record without a gender counts as 0.
        QCOMPARE(vm->gender(), int(users().user()->user->gender.value_or(0)));
        const int other = vm->gender() == 1 ? 0 : 1;
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        QVERIFY(waitFor(vm->setGender(other)).ok());
        QCOMPARE(vm->gender(), other);
        QCOMPARE(toasts.last().at(0).toString(),
                 other == 1 ? QStringLiteral("已切换为男主播") : QStringLiteral("已切换为女主播"));
        const int sent = standin_->requestsTo("/api/passport/update").size();
        QCOMPARE(sent, 1);
        // The value already shown sends nothing.
        QVERIFY(waitFor(vm->setGender(other)).ok());
        QCOMPARE(standin_->requestsTo("/api/passport/update").size(), sent);

        StandinFault down;
        down.status = 500;
        down.body = "{}";
        standin_->api().injectFault("/api/passport/update", down);
        // The future is ok even though the service refuses the change. The failure shows in the
        // toast and in the unchanged gender, so those are what is checked.
        QVERIFY(waitFor(vm->setGender(1 - other)).ok());
        QVERIFY(toasts.last().at(0).toString().startsWith(QStringLiteral("设置失败")));
        QCOMPARE(vm->gender(), other);

        // The change reached the service but the record could not be read back: the control
        // still shows the old value, so no success is claimed.
        standin_->api().injectFault("/api/passport/userinfo", down);
        QVERIFY(waitFor(vm->setGender(1 - other)).ok());
        // sent is 1, so this expects 3 requests: the first change, the refused one and this one.
        // Setting the value already shown added none.
        QCOMPARE(standin_->requestsTo("/api/passport/update").size(), sent + 2);
        QVERIFY(toasts.last().at(0).toString().startsWith(QStringLiteral("设置失败")));
        QCOMPARE(vm->gender(), other);
    }

    // Unticking a row stores it under "shell_shortcut_enabled" and greys the row; a damaged
    // stored value ticks every row.
    void shortcutSwitchesAreStored() {
        ShellSetting *setting = open();
        ShellShortcutTable *table = setting->shortcutTable();
        QCOMPARE(table->rows().size(), 21);
        // The fixed index depends on the order of the table; the id check below catches a
        // reordering.
        ShortcutRowWidget *next = table->rows()[5];
        QCOMPARE(next->id(), QStringLiteral("board_next"));
        QVERIFY(next->checkBox()->isChecked());
        // The check box has to be on the visible tab before it can be clicked.
        setting->vm()->selectTab(ShellSettingVm::shortcutTab);
        QTest::mouseClick(next->checkBox(), Qt::LeftButton);
        QTRY_VERIFY(!next->checkBox()->isChecked());
        const QString stored =
            SystemAbility::getLocalStorage<QString>("shell_shortcut_enabled").value_or(QString());
        // Just the row that was switched off is written, not all 21.
        QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object(),
                 QJsonObject({{"board_next", false}}));
        // Reading again from storage shows that the switch was really saved and not merely
        // remembered in the running program.
        ShellShortcutPrefs::reload();
        QVERIFY(!ShellShortcutPrefs::isEnabled("board_next"));

        QVERIFY(waitFor(SystemAbility::saveLocalStorage("shell_shortcut_enabled",
                                                        QStringLiteral("{damaged")))
                    .ok());
        ShellShortcutPrefs::reload();
        openDialog()->reject();
        // The first dialog must be gone before open() asks for the open dialog, or it could be
        // handed the old one.
        QVERIFY(waitFor(closed_).ok());
        ShellSetting *again = open();
        for (ShortcutRowWidget *row : again->shortcutTable()->rows())
            QVERIFY2(row->checkBox()->isChecked(), qPrintable(row->id()));
    }

    // While a check waits for the service, the button reads "检查中...", is disabled, and
    // neither the second press of a double click nor a later one starts another check; the
    // answer gives the button back.
    void updateButtonRunsOneCheckAtATime() {
        const QString version = QStringLiteral("/api/common/version");
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        // Counts just the toasts with this text, so others do not disturb the result. The spy is
        // captured by reference, so each call counts afresh.
        const auto latest = [&toasts] {
            return std::count_if(toasts.cbegin(), toasts.cend(), [](const QList<QVariant> &shown) {
                return shown.at(0).toString() == QStringLiteral("已是最新版本");
            });
        };
        ShellSetting *setting = open();
        QVERIFY(setting);
        QTest::mouseClick(setting->findChild<QAbstractButton *>("shellSettingTab2"),
                          Qt::LeftButton);
        auto *button = setting->findChild<QPushButton *>("shellCheckUpdate");
        QTRY_VERIFY(button->isVisible());
        // The service knows no newer build, whatever this build's number: no offer to answer.
        StandinVersionOptions noNewer;
        noNewer.versionNumber = 0;
        standin_->api().setVersionOptions(noNewer);
        // Holding the answer keeps the check unfinished for as long as the test needs to look at
        // the button.
        standin_->api().holdReplies(version);
        // A double click: the second press comes before anything else runs.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        // A held reply proves that the request has arrived, so the waiting state below is not
        // checked too early.
        QTRY_COMPARE_WITH_TIMEOUT(standin_->api().heldReplies(version), 1, 10000);
        QCOMPARE(button->text(), QStringLiteral("检查中..."));
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        drainEvents();
        // Three presses so far and one request: the second press of the double click and the press
        // on the disabled button were both ignored.
        QCOMPARE(standin_->requestsTo(version).size(), 1);

        standin_->api().releaseReplies(version);
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("检查更新"), 10000);
        QVERIFY(button->isEnabled());
        QCOMPARE(latest(), 1);
        QCOMPARE(standin_->requestsTo(version).size(), 1);

        // The next press is a new check.
        QTest::mouseClick(button, Qt::LeftButton);
        // Replies are no longer held, so this check runs to its end. A second toast and a second
        // request show that the button works again.
        QTRY_COMPARE_WITH_TIMEOUT(latest(), 2, 10000);
        QCOMPARE(standin_->requestsTo(version).size(), 2);
    }
};

QTEST_MAIN(TestShellSetting)
#include "tst_shell_setting.moc"
