// The audio and video tool's model against the stand-in: progress from the bytes sent (its
// arithmetic is ProgressValue::percentOf's), the job number, the service's error left on
// screen, a missing upload address, leaving mid-upload, and files of every size and name
// streamed rather than read.
#include "core/utils/progress_value.h"
#include "core/utils/toast_layer.h"
#include "features/video_script_page/video_script_vm.h"
#include "media_tool_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

namespace {
const QString kUpload = QStringLiteral("/api/transcribe/upload");

// A file of `size` bytes; large ones are sparse, so making them costs no disk and no time.
QString makeFile(const QString &folder, const QString &name, qint64 size) {
    // Returns an empty string when the file cannot be made, which callers can check before
    // uploading.
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    // The write starts at offset 0 and covers exactly the length set by resize, so the size stays
    // right. 200 * 1024 bytes are filled with letters, while 3 << 20 is over the 1 MiB limit and
    // stays a hole that reads as zeros.
    if (size > 0 && size < (1 << 20))
        file.write(QByteArray(int(size), 'a'));
    return path;
}

// The peak resident memory of this process so far, in bytes.
qint64 peakRss() {
    // Linux reports the peak in the VmHWM line, in kB: "VmHWM:  20480 kB" is cut to "20480" and
    // becomes 20971520 bytes. Without the file or the line the answer is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}
} // namespace

class TestVideoScriptVm : public QObject {
    Q_OBJECT
    std::unique_ptr<MediaToolFixture> rig_;

private Q_SLOTS:
    void init() {
        rig_ = std::make_unique<MediaToolFixture>(QSize(800, 600));
        QVERIFY2(rig_->standin.started(), qPrintable(rig_->standin.error()));
    }
    void cleanup() { rig_.reset(); }

    // Names reach the service whole, a CR/LF or quote never breaking the form, and progress
    // only ever rises to 100.
    void uploadYieldsTheJobNumber_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::newRow("plain") << "talk.mp3" << qint64(3 << 20);
        QTest::newRow("quotes") << "say \"hi\" 'now'.wav" << qint64(200 * 1024);
        // The line breaks are part of the file's real name on disk; put into the form as they are,
        // they would start a header line of their own.
        QTest::newRow("cr-lf") << "a\r\nContent-Type: audio-evil\r\n.m4a" << qint64(200 * 1024);
        QTest::newRow("cjk") << "直播录音 第一场.flac" << qint64(200 * 1024);
        QTest::newRow("upper-case") << "CLIP.MKV" << qint64(1000);
    }
    void uploadYieldsTheJobNumber() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        const QString path = makeFile(rig_->files.path(), name, size);
        QVERIFY(!path.isEmpty());
        VideoScriptVm vm;
        vm.handleDropped(path);
        QCOMPARE(vm.path(), std::optional<QString>(path));
        QList<int> shown;
        // Connected before the upload starts, so the first change is recorded too.
        connect(vm.progress(), &ProgressValue::valueChanged, this,
                [&shown](int value) { shown.append(value); });
        const Future<QString> job = vm.extract(rig_->standin.api().transcribeUploadUrl());
        // No events have run since extract was called, so the loading flag and the progress box
        // must be set before it returns.
        QVERIFY(vm.loading());
        QCOMPARE(ToastLayer::instance().overlays().size(), 1);
        const Result<QString> done = waitFor(job);
        QVERIFY2(done.ok() && !done.value().isEmpty(), qPrintable(done.error()));
        QCOMPARE(vm.fileNumber(), std::optional<QString>(done.value()));
        QVERIFY(!vm.loading());
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        // Reads back what the server stored, which shows that the name survived its encoding and
        // that no byte was lost.
        const QJsonObject row = rig_->standin.api().db().selectOne(
            QStringLiteral("SELECT filename, file_size FROM transcriptions WHERE file_no = ?"),
            {done.value()});
        QCOMPARE(row.value(QStringLiteral("filename")).toString(), name);
        QCOMPARE(row.value(QStringLiteral("file_size")).toInteger(), size);
        QVERIFY(!rig_->standin.requestsTo(kUpload).last().body.contains(
            "\r\nContent-Type: audio-evil"));
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last(), 100);
        // Strictly rising: 0, 40, 100 passes, while 0, 40, 40 fails, so a repeated percentage must
        // not be signalled again.
        for (qsizetype i = 0; i < shown.size(); ++i)
            QVERIFY(shown[i] >= 0 && shown[i] <= 100 && (i == 0 || shown[i] > shown[i - 1]));
        // The next upload's box starts again from nothing, not at the last one's 100.
        const Future<QString> again = vm.extract(rig_->standin.api().transcribeUploadUrl());
        // Read before any event runs, so the 0 comes from extract itself and not from a first
        // progress report. The chosen path has outlived the first upload, which is why the same
        // model can send again.
        QCOMPARE(vm.progress()->value(), 0);
        QVERIFY(waitFor(again).ok());
    }

    // The service's message stays on screen after the progress toast closes; nothing is kept.
    void failureLeavesTheServiceErrorOnScreen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("serviceRefuses");
        QTest::addColumn<QString>("message");
        QTest::newRow("service-refuses") << "a.mp3" << qint64(5000) << true << "文件格式不支持";
        QTest::newRow("empty-file") << "empty.mp3" << qint64(0) << false << "请上传音视频文件";
        QTest::newRow("file-gone") << "" << qint64(0) << false << "无法读取文件";
    }
    void failureLeavesTheServiceErrorOnScreen() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(bool, serviceRefuses);
        QFETCH(QString, message);
        // An empty name means a path at which nothing was ever made, so opening it fails in the
        // program itself. The empty file does exist and is refused by the server.
        const QString path = name.isEmpty() ? rig_->files.filePath(QStringLiteral("gone.mp3"))
                                            : makeFile(rig_->files.path(), name, size);
        // The injected answer has HTTP status 200 and tells of the failure only through code 0 in
        // its body, so the status alone must not be taken for success.
        if (serviceRefuses)
            rig_->standin.api().injectFault(
                kUpload, {200, QStringLiteral(R"({"code":0,"msg":"%1","time":1,"data":null})")
                                   .arg(message)
                                   .toUtf8()});
        VideoScriptVm vm;
        vm.handleDropped(path);
        const Result<QString> done = waitFor(vm.extract(rig_->standin.api().transcribeUploadUrl()));
        // A failed upload still finishes with an ok result, holding an empty string. Callers have
        // to test the value for emptiness, not just ok().
        QVERIFY(done.ok());
        QCOMPARE(done.value(), QString());
        QVERIFY(!vm.fileNumber());
        QCOMPARE(vm.path(), std::optional<QString>(path));
        QVERIFY(!vm.loading());
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        // Only the beginning is compared, so the toast may carry further text after the message.
        QVERIFY2(MediaToolFixture::lastToast().startsWith(message),
                 qPrintable(MediaToolFixture::lastToast()));
        QVERIFY(rig_->standin.log().contains(QStringLiteral("E: 音视频提交失败 ")));
    }

    void missingAddressIsToldAndLogged() {
        VideoScriptVm vm;
        vm.handleDropped(makeFile(rig_->files.path(), QStringLiteral("a.mp3"), 100));
        // Created after the file is chosen, so the count covers just the toasts raised by extract.
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        const Result<QString> done = waitFor(vm.extract(QString()));
        QCOMPARE(done.value(), QString());
        QVERIFY(!vm.loading());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("未获取到上传地址，请稍后重试"));
        QVERIFY(rig_->standin.log().contains(QStringLiteral("E: 音视频提交失败 ")));
        // The log names the setting that had no value, a detail the user's toast leaves out.
        QVERIFY(rig_->standin.log().contains(QStringLiteral("voice_add_url")));
        QVERIFY(rig_->standin.requestsTo(kUpload).isEmpty());
    }

    void noFileUploadsNothing() {
        VideoScriptVm vm;
        // The address is valid here, so the empty answer comes from having no chosen file.
        QCOMPARE(waitFor(vm.extract(rig_->standin.api().transcribeUploadUrl())).value(), QString());
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        QVERIFY(rig_->standin.requestsTo(kUpload).isEmpty());
    }

    // The model goes while its upload is stalled halfway: the upload stops, its toast goes,
    // and nothing is answered.
    void goingAwayMidUploadStopsIt() {
        StandinUploadServer &server = rig_->standin.api().uploadServer();
        server.pauseAfter(256 * 1024);
        QSignalSpy started(&server, &StandinUploadServer::bodyStarted);
        QSignalSpy aborted(&server, &StandinUploadServer::uploadAborted);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        auto vm = std::make_unique<VideoScriptVm>();
        vm->handleDropped(makeFile(rig_->files.path(), QStringLiteral("long.mp4"), 64 << 20));
        const Future<QString> job = vm->extract(rig_->standin.api().transcribeUploadUrl());
        // A drop while sending keeps the file being sent.
        vm->handleDropped(rig_->files.filePath(QStringLiteral("other.mp3")));
        QVERIFY(vm->path()->endsWith(QStringLiteral("long.mp4")));
        QTRY_COMPARE(started.size(), 1);
        // A second start while it runs does nothing.
        const Future<QString> again = vm->extract(rig_->standin.api().transcribeUploadUrl());
        QVERIFY(again.isFinished() && again.result().value().isEmpty());
        vm.reset();
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        // The stand-in learns that the sender went only by reading what it sent before: while
        // paused, it would not see it on a machine that had sent more by then.
        server.resume();
        QTRY_COMPARE(aborted.size(), 1);
        drainEvents();
        QVERIFY(!job.isFinished());
        QVERIFY(toasts.isEmpty());
        QCOMPARE(
            rig_->standin.api().db().scalar(QStringLiteral("SELECT COUNT(*) FROM transcriptions")),
            0);
    }

    // A 2 GB file is sent from disk piece by piece: the program's memory stays flat.
    void twoGigabytesAreStreamed() {
        // 2147483648 is one more than a 32-bit int can hold, so the widening has to come before
        // the shift, and every size on the way to the database needs 64 bits.
        const qint64 size = qint64(2) << 30;
        const QString path = makeFile(rig_->files.path(), QStringLiteral("huge.mov"), size);
        QVERIFY(!path.isEmpty());
        VideoScriptVm vm;
        vm.handleDropped(path);
        // Comparing peaks catches even a short-lived buffer, which a reading of current memory
        // after the upload would overlook.
        const qint64 before = peakRss();
        const Result<QString> done =
            waitFor(vm.extract(rig_->standin.api().transcribeUploadUrl()), 200000);
        QVERIFY2(done.ok() && !done.value().isEmpty(), qPrintable(done.error()));
        QCOMPARE(vm.progress()->value(), 100);
        const qint64 growth = peakRss() - before;
        // The limit is 100 MiB, about a twentieth of the file, so holding the whole file would go
        // far past it. The server runs in this same process, so its receiving side counts as well.
        QVERIFY2(growth < (100 << 20), qPrintable(QString::number(growth >> 20) + " MB"));
        QCOMPARE(rig_->standin.api()
                     .db()
                     .selectOne(QStringLiteral("SELECT file_size FROM transcriptions"))
                     .value(QStringLiteral("file_size"))
                     .toInteger(),
                 size);
    }
};

QTEST_MAIN(TestVideoScriptVm)
#include "tst_video_script_vm.moc"
