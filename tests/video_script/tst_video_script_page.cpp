// The tool's screen in process against the stand-in: which files the card and the file dialog
// take, the start flow into the edit dialog on the uploaded job, and leaving mid-upload, after
// which no dialog opens.
#include "chosen_file_picker.h"
#include "core/utils/toast_layer.h"
#include "features/phrases_page/edit_word/edit_word_vm.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "features/video_script_page/video_script_page.h"
#include "features/video_script_page/video_script_view.h"
#include "features/video_script_page/video_script_vm.h"
#include "media_tool_fixture.h"
#include "provider/provider_scope.h"
#include "provider/set_provider.h"
#include "test_support.h"
#include "widgets/file_drop_zone_card.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {
// Sends the enter and drop events straight to the target, without the window system. sendEvent()
// returns only after the event is handled, so the data on the stack outlives both. The drop is
// sent even if the target refused the enter.
void drop(QWidget *target, const QList<QUrl> &urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}
} // namespace

class TestVideoScriptPage : public QObject {
    Q_OBJECT
    std::unique_ptr<MediaToolFixture> rig_;
    // Lives as long as the test object, so its prepared answer and the list of asked groups carry
    // over from case to case. Its constructor installs it, but cleanup() takes it out, so init()
    // has to install it again.
    ChosenFilePicker picker_;

    // The default 2000 bytes are no real media: the cases choose files by name and only need
    // something to send. The file is closed on return, before the caller uses the path.
    QString file(const QString &name, const QByteArray &bytes = QByteArray(2000, 'a')) {
        const QString path = QDir(rig_->files.path()).filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return path;
    }
    // The window owns the page, so it goes with the rig unless a case deletes it earlier.
    VideoScriptPage *openPage() {
        auto *page = new VideoScriptPage(&rig_->window);
        page->resize(rig_->window.size());
        page->show();
        return page;
    }

private Q_SLOTS:
    // A failed check here skips the case. The server settings are fetched before any page opens on
    // this window; settingsArrivingAfterTheScreenAreUsed builds a second window to get the
    // opposite order.
    void init() {
        rig_ = std::make_unique<MediaToolFixture>(QSize(1200, 800));
        QVERIFY2(rig_->standin.started(), qPrintable(rig_->standin.error()));
        auto *scope = new ProviderScope(&rig_->window);
        waitFor(scope->get<SetProvider>().assign());
        QVERIFY(scope->get<SetProvider>().setting());
        rig_->window.show();
        FilePicker::setInstance(&picker_);
    }
    void cleanup() {
        FilePicker::setInstance(nullptr);
        rig_.reset();
    }

    void cardTakesOnlyLocalMediaFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("taken");
        QTest::newRow("upper-case-mkv") << "CLIP.MKV" << false << false << true;
        QTest::newRow("m4a") << "录音 \"一\".m4a" << false << false << true;
        QTest::newRow("avi") << "clip.avi" << false << false << false;
        QTest::newRow("folder-named-mp3") << "dir.mp3" << true << false << false;
        QTest::newRow("remote-address") << "a.mp3" << false << true << false;
    }
    void cardTakesOnlyLocalMediaFiles() {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(bool, remote);
        QFETCH(bool, taken);
        QString path = QDir(rig_->files.path()).filePath(name);
        // The folder row makes a real directory with a media extension, so the name alone would
        // pass. The remote row creates nothing on disk.
        if (folder)
            QVERIFY(QDir(rig_->files.path()).mkdir(name));
        else if (!remote)
            file(name);
        VideoScriptPage *page = openPage();
        // Chosen first so that a refusal can be told from an emptied choice: after dropping
        // clip.avi the path must still be earlier.mp3.
        const QString earlier = file(QStringLiteral("earlier.mp3"));
        page->viewModel()->handleDropped(earlier);
        drop(page->view()->card(),
             {remote ? QUrl(QStringLiteral("http://x/a.mp3")) : QUrl::fromLocalFile(path)});
        QCOMPARE(page->viewModel()->path().value_or(QString()), taken ? path : earlier);
        if (!taken)
            QCOMPARE(MediaToolFixture::lastToast(), QStringLiteral("仅支持常见音/视频格式"));
        // The dialog offers the eight extensions and its answer is checked the same way.
        picker_.choose(remote ? QStringLiteral("http://x/a.mp3") : path);
        // Puts the earlier file back. Otherwise, in the accepted rows, the path would already be
        // right from the drop and the dialog's answer would prove nothing.
        page->viewModel()->handleDropped(earlier);
        page->viewModel()->pickMedia();
        drainEvents();
        // Only the last request counts, because the picker also holds those of earlier rows. The
        // comparison covers the order of the extensions too.
        QCOMPARE(picker_.asked.last().extensions,
                 (QStringList{"mp3", "wav", "m4a", "aac", "flac", "mp4", "mov", "mkv"}));
        QCOMPARE(page->viewModel()->path().value_or(QString()), taken ? path : earlier);
    }

    void uploadOpensTheDialogOnTheJob() {
        VideoScriptPage *page = openPage();
        page->viewModel()->handleDropped(file(QStringLiteral("talk.mp3")));
        drainEvents();
        QPushButton *start = page->view()->card()->startButton();
        QVERIFY(start->isVisible());
        QCOMPARE(page->view()->card()->shownFileName(), QStringLiteral("talk.mp3"));
        start->click();
        PageEditWord *dialog = nullptr;
        // The check is retried until the upload is done and the dialog exists; the assignment
        // inside it keeps the pointer from the successful try.
        QTRY_VERIFY((dialog = rig_->window.findChild<PageEditWord *>()));
        const QString job = rig_->standin.api()
                                .db()
                                .selectOne(QStringLiteral("SELECT file_no FROM transcriptions"))
                                .value(QStringLiteral("file_no"))
                                .toString();
        QVERIFY(!job.isEmpty());
        QVERIFY(dialog->vm()->args().isTransfer);
        QCOMPARE(dialog->vm()->args().fileNo.value_or(QString()), job);
        QCOMPARE(page->viewModel()->fileNumber().value_or(QString()), job);
        QVERIFY(!dialog->saveButton()->isEnabled());
    }

    // The tool opened right after start-up, before the server settings came: pressing start
    // once they are there uploads to their address.
    void settingsArrivingAfterTheScreenAreUsed() {
        QWidget early;
        early.resize(1200, 800);
        auto *scope = new ProviderScope(&early);
        auto *page = new VideoScriptPage(&early);
        page->resize(early.size());
        early.show();
        // Runs only after the page is built and shown. A page that kept the settings it found when
        // it was made would have no address to upload to.
        waitFor(scope->get<SetProvider>().assign());
        page->viewModel()->handleDropped(file(QStringLiteral("early.wav")));
        drainEvents();
        page->view()->card()->startButton()->click();
        QTRY_VERIFY(early.findChild<PageEditWord *>());
        QCOMPARE(rig_->standin.requestsTo(QStringLiteral("/api/transcribe/upload")).size(), 1);
    }

    void leavingMidUploadOpensNoDialog() {
        StandinUploadServer &server = rig_->standin.api().uploadServer();
        // The pause comes at 256 KiB of a 64 MiB file, one part in 256, so the upload cannot
        // finish before the page is deleted.
        server.pauseAfter(256 * 1024);
        // Both spies are connected before the upload starts, so neither signal can be missed.
        QSignalSpy started(&server, &StandinUploadServer::bodyStarted);
        QSignalSpy aborted(&server, &StandinUploadServer::uploadAborted);
        VideoScriptPage *page = openPage();
        const QString path = QDir(rig_->files.path()).filePath(QStringLiteral("long.mp4"));
        QFile big(path);
        // Sets the length without the test having to write 64 MiB of content.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64(64) << 20));
        big.close();
        page->viewModel()->handleDropped(path);
        drainEvents();
        page->view()->card()->startButton()->click();
        QTRY_COMPARE(started.size(), 1);
        // While it runs, the start button does nothing.
        page->view()->card()->startButton()->click();
        delete page;
        // The stand-in learns that the sender went only by reading what it sent before: while
        // paused, it would not see it on a machine that had sent more by then.
        server.resume();
        QTRY_COMPARE(aborted.size(), 1);
        // Lets late continuations of the upload run first; without this, the checks for no dialog
        // and no toast could pass simply by looking too early.
        drainEvents();
        QVERIFY(!rig_->window.findChild<PageEditWord *>());
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        QCOMPARE(rig_->standin.requestsTo(QStringLiteral("/api/transcribe/upload")).size(), 0);
    }
};

QTEST_MAIN(TestVideoScriptPage)
#include "tst_video_script_page.moc"
