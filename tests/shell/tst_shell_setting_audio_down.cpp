// The settings dialog on a machine whose audio server cannot be reached: the device listing
// fails, and the dialog says so instead of claiming there are no microphones. The board's
// capture falls back to the default device with a warning.
#include "standin_fixture.h"

#include "core/utils/overlay_dialog.h"
#include "core/utils/system_ability.h"
#include "features/shell/shell_setting.h"
#include "features/shell/shell_setting_vm.h"
#include "services/qt_audio_recorder.h"
#include "services/record_service.h"
#include "open_overlay_dialog.h"
#include "test_support.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

class TestShellSettingAudioDown : public QObject {
    Q_OBJECT
private:
    QTemporaryDir nowhere_;

private Q_SLOTS:
    void initTestCase() {
        // Before anything asks Qt for audio devices: Qt connects to the server only once.
        qputenv("PULSE_SERVER", ("unix:" + nowhere_.filePath("no-server")).toUtf8());
        RecordService::instance().setRecorderFactory([] { return new QtAudioRecorder; });
    }

    void listingFailureIsShownUnderThePicker() {
        StandinFixture standin;
        QVERIFY2(standin.started(), qPrintable(standin.error()));
        QWidget window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Future<Unit> closed = openSettingsDialog(&window);
        OverlayDialog *dialog = openDialog();
        QVERIFY(dialog);
        auto *setting = qobject_cast<ShellSetting *>(dialog->card());
        ShellSettingVm *vm = setting->vm();
        QTRY_VERIFY(!vm->loadingDevices());
        QVERIFY(vm->micMessage());
        QVERIFY2(vm->micMessage()->startsWith(QStringLiteral("枚举麦克风失败：the audio system "
                                                             "cannot be reached")),
                 qPrintable(*vm->micMessage()));
        auto *message = setting->findChild<QLabel *>(QStringLiteral("shellMicMessage"));
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), *vm->micMessage());
        QVERIFY(!vm->previewRunning());
        QVERIFY(!vm->meterShown());
        dialog->reject();
        QVERIFY(waitFor(closed).ok());
    }

    // A stored device cannot be matched when the list cannot be read: the board asks for the
    // default device and says why in the log.
    void boardCaptureFallsBackToTheDefault() {
        StandinFixture standin;
        QVERIFY2(standin.started(), qPrintable(standin.error()));
        QVERIFY(waitFor(SystemAbility::saveLocalStorage(ShellSettingVm::inputDeviceKey,
                                                        QStringLiteral("tone")))
                    .ok());
        RecordStream *stream = waitFor(RecordService::instance().startStreamRecorder()).value();
        QCOMPARE(stream, nullptr); // there is no server to record from
        QVERIFY2(standin.log().contains(
                     QStringLiteral("[RecordService] 读取/匹配麦克风设备失败，使用系统默认: the "
                                    "audio system cannot be reached")),
                 qPrintable(standin.log()));
        QVERIFY(standin.log().contains(QStringLiteral("开始流 device=default")));
        waitFor(RecordService::instance().disposeRecorder());
    }
};

QTEST_MAIN(TestShellSettingAudioDown)
#include "tst_shell_setting_audio_down.moc"
