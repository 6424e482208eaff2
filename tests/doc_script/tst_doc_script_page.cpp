// The document tool's screen in process against the stand-in: the start flow opens the edit
// dialog with the file's name and text and goes to the script list however the dialog closes,
// a blank text gives "未识别到内容" and no dialog, and a tool left while its upload runs never
// opens the dialog afterwards.
#include "core/router/app_router.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "features/doc_script_page/doc_script_page.h"
#include "features/doc_script_page/doc_script_vm.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "standin_fixture.h"
#include "test_support.h"
#include "widgets/file_drop_zone_card.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {
const QString parser = QStringLiteral("/api/ajax/pdfParser");
} // namespace

class TestDocScriptPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StandinFixture> standin_;
    std::unique_ptr<QWidget> window_;
    QTemporaryDir dir_;

    // The bytes are flushed when the local QFile closes on return, so the caller gets the path of
    // a complete file.
    QString file(const QString &name, const QByteArray &bytes) {
        const QString path = dir_.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }
    // The window owns the page. The file is handed straight to the model's drop handler, so no
    // file dialog is involved.
    DocScriptPage *openWith(const QString &path) {
        auto *page = new DocScriptPage(window_.get());
        page->resize(window_->size());
        page->show();
        page->viewModel()->handleDropped(path);
        return page;
    }
    static void pressStart(DocScriptPage *page) {
        page->findChild<FileDropZoneCard *>()->startButton()->click();
    }

private Q_SLOTS:
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        standin_->signInDemo();
        window_ = std::make_unique<QWidget>();
        window_->resize(1200, 800);
        window_->show();
        ToastLayer::instance().setHost(window_.get());
    }
    void cleanup() {
        ToastLayer::instance().dismissAll();
        // The toast layer is a singleton and outlives the window, so it has to let go of its host
        // before the window is destroyed.
        ToastLayer::instance().setHost(nullptr);
        window_.reset();
        standin_.reset();
    }

    void extractedTextOpensInTheEditDialog() {
        // Spaces and double quotes in the name have to reach both the card and the dialog's title
        // unchanged.
        const QString name = QStringLiteral("合同 \"终稿\".txt");
        DocScriptPage *page = openWith(file(name, "第一段\n第二段"));
        QCOMPARE(page->findChild<FileDropZoneCard *>()->shownFileName(), name);
        pressStart(page);
        QTRY_VERIFY_WITH_TIMEOUT(window_->findChild<PageEditWord *>(), 20000);
        auto *dialog = window_->findChild<PageEditWord *>();
        QCOMPARE(dialog->titleField()->text(), name);
        // Waits again because the text may arrive after the dialog itself can be found.
        QTRY_COMPARE(dialog->vm()->plainWord(), QStringLiteral("第一段\n第二段"));
    }

    void cancellingTheDialogStillLeadsToTheList() {
        // The navigator has to exist before the page can move on to another route; the spy then
        // records where it went.
        appRouter().buildRootNavigator(window_.get());
        QSignalSpy navigated(&appRouter(), &AppRouter::navigated);
        DocScriptPage *page = openWith(file(QStringLiteral("a.txt"), "正文"));
        pressStart(page);
        QTRY_VERIFY_WITH_TIMEOUT(window_->findChild<PageEditWord *>(), 20000);
        // Rejecting stands for the user's cancel: nothing is saved, yet the route must still
        // change to the script list.
        window_->findChild<OverlayDialog *>()->reject();
        QTRY_VERIFY(!navigated.isEmpty());
        QCOMPARE(navigated.last().first().toString(), QStringLiteral("/phrases"));
    }

    void blankTextSaysNothingWasFound() {
        DocScriptPage *page = openWith(file(QStringLiteral("a.txt"), "x"));
        // The injected reply reports success but holds only white space, so the page itself has to
        // recognise the text as blank. The "x" in the uploaded file plays no part.
        standin_->api().injectFault(parser,
                                    {200, R"({"code":1,"msg":"ok","data":{"text":" \n\t "}})"});
        pressStart(page);
        QTRY_VERIFY_WITH_TIMEOUT(ToastLayer::instance().currentText() &&
                                     ToastLayer::instance().currentText()->text() ==
                                         QStringLiteral("未识别到内容"),
                                 20000);
        QVERIFY(!OverlayDialog::isAnyOpen());
        // The chosen file is kept, so the user can start again without picking it anew.
        QVERIFY(page->viewModel()->path().has_value());
    }

    void leavingMidUploadNeverOpensTheDialog() {
        DocScriptPage *page = openWith(file(QStringLiteral("a.txt"), "正文"));
        standin_->api().holdReplies(parser);
        pressStart(page);
        QTRY_COMPARE_WITH_TIMEOUT(standin_->api().heldReplies(parser), 1, 20000);
        delete page;
        // The busy box has to close with the page, not only when the reply comes in.
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        standin_->api().releaseReplies(parser);
        // Lets the late reply be delivered; without this a continuation that wrongly survived the
        // page would go unnoticed.
        drainEvents();
        QVERIFY(!OverlayDialog::isAnyOpen());
        QVERIFY(!window_->findChild<PageEditWord *>());
    }
};

QTEST_MAIN(TestDocScriptPage)
#include "tst_doc_script_page.moc"
