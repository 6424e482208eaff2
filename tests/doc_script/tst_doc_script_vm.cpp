// The document tool's model against the stand-in's parser, with documents the office suite
// makes at test time: the text of a real PDF and Word file, the service's refusals of bad
// files, the choice by dialog or drop, and an upload that shows progress and is cancelled when
// the tool goes away.
#include "chosen_file_picker.h"
#include "core/utils/loading.h"
#include "core/utils/progress_value.h"
#include "core/utils/toast_layer.h"
#include "features/doc_script_page/doc_script_vm.h"
#include "office_documents.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

namespace {
const QString parser = QStringLiteral("/api/ajax/pdfParser");
} // namespace

class TestDocScriptVm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StandinFixture> standin_;
    QTemporaryDir dir_;
    // Serves only as the host widget of the toast layer, so that the busy box and error toasts
    // have a place to appear.
    QWidget host_;
    QString pdf_, docx_, blankPdf_;

    QString file(const QString &name, const QByteArray &bytes) {
        const QString path = dir_.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }
    // Goes through a real file so that the bytes are a valid PNG, which a test can then store
    // under a misleading name.
    QByteArray pngBytes() {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = dir_.filePath(QStringLiteral("shot.png"));
        image.save(path);
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
    // The model is local and lives until waitFor() returns; destroying it earlier would cancel the
    // upload.
    Result<QString> extractFrom(const QString &path) {
        DocScriptVm vm;
        vm.handleDropped(path);
        return waitFor(vm.extract(), 30000);
    }

private Q_SLOTS:
    void initTestCase() {
        // A skip in initTestCase() skips every test of the class, also those that need no office
        // document.
        if (OfficeDocuments::soffice().isEmpty())
            QSKIP("soffice is missing (libreoffice-writer-nogui): run tools/install-deps.sh");
        OfficeDocuments office(dir_.path());
        // Made once for all tests. The results are taken in the order of the requested formats,
        // PDF first, and their number is checked before they are indexed.
        const QStringList made = office.fromHtml(
            QStringLiteral("讲稿"),
            QStringLiteral("<p>大家好，欢迎来到直播间</p>"
                           "<p><b>今天</b>的福利是 <span style=\"color:#ff0000\">红包</span> "
                           "&lt;b&gt;</p>"),
            {QStringLiteral("pdf"), QStringLiteral("docx")});
        QCOMPARE(made.size(), 2);
        pdf_ = made[0];
        docx_ = made[1];
        const QStringList blank =
            office.fromHtml(QStringLiteral("blank"), QStringLiteral("<p></p>"), {"pdf"});
        QCOMPARE(blank.size(), 1);
        blankPdf_ = blank[0];
        host_.resize(900, 700);
        ToastLayer::instance().setHost(&host_);
    }
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        standin_->signInDemo();
    }
    void cleanup() {
        ToastLayer::instance().dismissAll();
        standin_.reset();
    }

    // The same source gives two texts. From the PDF only paragraphs come back, while the Word file
    // keeps bold and colour, with the colour in upper case. The literal <b> of the source must
    // stay escaped in both, or it would turn into markup.
    void realDocumentsComeBackInTheExtractForm_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("pdf") << "pdf"
                             << "<p>大家好，欢迎来到直播间</p><p>今天的福利是 红包 &lt;b&gt;</p>";
        QTest::newRow("docx") << "docx"
                              << "<p>大家好，欢迎来到直播间</p><p><b>今天</b>的福利是 "
                                 "<span style=\"color:#FF0000\">红包</span> &lt;b&gt;</p>";
    }
    void realDocumentsComeBackInTheExtractForm() {
        QFETCH(QString, which);
        QFETCH(QString, text);
        DocScriptVm vm;
        vm.handleDropped(which == u"pdf" ? pdf_ : docx_);
        // Attached after the file was chosen, so it counts only the changes made by the
        // extraction.
        QSignalSpy changes(&vm, &DocScriptVm::changed);
        const Future<QString> extracted = vm.extract();
        // Checked before any event runs: loading and the busy box must be set by the call to
        // extract() itself.
        QVERIFY(vm.loading());
        QCOMPARE(ToastLayer::instance().overlays().size(), 1); // the busy box
        QCOMPARE(waitFor(extracted, 30000).value(), text);
        QCOMPARE(vm.text(), text);
        QVERIFY(!vm.loading());
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        QVERIFY(changes.count() >= 2);
        // Looks into the raw multipart body, where an empty line parts a field's header from its
        // value: keep_style must be 1 and name must be "file".
        const QByteArray body = standin_->requestsTo(parser).last().body;
        QVERIFY(body.contains("name=\"keep_style\"\r\n\r\n1\r\n"));
        QVERIFY(body.contains("name=\"name\"\r\n\r\nfile\r\n"));
    }

    // Every bad file ends in the service's own message, which the caller shows; the earlier
    // text stays.
    void badFilesFailWithTheServicesMessage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty with blank: the text-less PDF
        QTest::addColumn<QString>("error");
        QTest::newRow("zero-byte-pdf") << "empty.pdf" << QByteArray() << "文件为空";
        QTest::newRow("empty-text-file") << "empty.txt" << QByteArray() << "文件为空";
        QTest::newRow("png-named-pdf")
            << "scan.pdf" << QByteArray("png") << "文件不是有效的 PDF 文档";
        QTest::newRow("pdf-without-text") << "blank" << QByteArray() << "未识别到文字";
        QTest::newRow("word-97") << "old.doc" << QByteArray("\xD0\xCF\x11\xE0 old")
                                 << "暂不支持 .doc 格式，请另存为 .docx 后上传";
        QTest::newRow("only-spaces") << "spaces.txt" << QByteArray(" \r\n \n") << "未识别到文字";
    }
    void badFilesFailWithTheServicesMessage() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // Two rows use markers instead of real content: the name "blank" selects the PDF made in
        // initTestCase(), and the bytes "png" are replaced by a real picture. The other rows are
        // written as they stand.
        const QString path = name == u"blank" ? blankPdf_
                             : bytes == "png" ? file(name, pngBytes())
                                              : file(name, bytes);
        DocScriptVm vm;
        vm.handleDropped(path);
        const Result<QString> extracted = waitFor(vm.extract(), 30000);
        QVERIFY(!extracted.ok());
        QCOMPARE(extracted.error(), error);
        QVERIFY(vm.text().isEmpty());
        QVERIFY(!vm.loading());
        // The failure has to reach the log as well as the caller, with the same message.
        QVERIFY(standin_->log().contains(QStringLiteral("文档提取失败 ") + error));
        // Only the busy box closed: the service's error toast is still up.
        QCOMPARE(ToastLayer::instance().currentText()->text(), error);
    }

    void awkwardFileNamesUploadAsThemselves() {
        // Quotes and a line break are legal in a file name here but have a meaning in a multipart
        // header. Written there raw they would end the name early or split the header, and the
        // file would not arrive whole.
        const QString name = QStringLiteral("合同 \"终稿\"\r\n'v2'.txt");
        const Result<QString> extracted = extractFrom(file(name, "第一行\n第二行"));
        QCOMPARE(extracted.value(), QStringLiteral("<p>第一行</p><p>第二行</p>"));
    }

    void noFileYieldsNothingAndSendsNothing() {
        DocScriptVm vm;
        // Without a file the future still completes, with a successful empty text rather than an
        // error, so a caller that waits is not left hanging.
        QCOMPARE(waitFor(vm.extract()).value(), QString());
        QVERIFY(!vm.loading());
        QVERIFY(standin_->requestsTo(parser).isEmpty());
    }

    void aNewChoiceClearsTheText() {
        DocScriptVm vm;
        vm.handleDropped(file(QStringLiteral("a.txt"), "一"));
        waitFor(vm.extract());
        QVERIFY(!vm.text().isEmpty());
        // The old text belongs to the old file, so it must be gone as soon as the new one is
        // chosen, before any extraction.
        vm.handleDropped(file(QStringLiteral("b.txt"), "二"));
        QVERIFY(vm.text().isEmpty());
        QCOMPARE(vm.path(), std::optional(dir_.filePath(QStringLiteral("b.txt"))));
    }

    void pickOffersDocumentsAndRefusesOthers() {
        // The picker is not passed to the model; it must exist before pickDocument() is called,
        // and it records each request in asked.
        ChosenFilePicker picker;
        DocScriptVm vm;
        QSignalSpy refused(&vm, &DocScriptVm::refused);
        // The upper-case ending must be accepted although the offered extensions are in lower
        // case.
        picker.choose(file(QStringLiteral("REPORT.PDF"), "%PDF"));
        waitFor(vm.pickDocument());
        QCOMPARE(picker.asked.last().label, QStringLiteral("documents"));
        QCOMPARE(picker.asked.last().extensions,
                 (QStringList{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
                              QStringLiteral("txt")}));
        QCOMPARE(vm.path(), std::optional(dir_.filePath(QStringLiteral("REPORT.PDF"))));

        // A file of another type is refused even when the dialog returns it, so the offered
        // extensions are not the only check.
        picker.choose(file(QStringLiteral("notes.md"), "x"));
        waitFor(vm.pickDocument());
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(), QStringLiteral("仅支持Word、Pdf、Txt 文档"));
        picker.cancel();
        waitFor(vm.pickDocument());
        picker.failWith(QStringLiteral("对话框不可用"));
        waitFor(vm.pickDocument());
        // After a refusal, a cancel and a failed dialog the first choice must still stand.
        QCOMPARE(vm.path(), std::optional(dir_.filePath(QStringLiteral("REPORT.PDF"))));
        QVERIFY(standin_->log().contains(QStringLiteral("选择文档失败 对话框不可用")));
    }

    void uploadShowsProgressAndOneRunsAtATime() {
        DocScriptVm vm;
        // Three MiB give the upload enough length to report progress on.
        vm.handleDropped(file(QStringLiteral("long.txt"), QByteArray(3 * 1024 * 1024, 'a')));
        QList<int> seen;
        connect(vm.progress(), &ProgressValue::valueChanged, this,
                [&](int value) { seen << value; });
        // Must come before extract(), so that the first upload is still open when the second press
        // is tried.
        standin_->api().holdReplies(parser);
        const Future<QString> extracted = vm.extract();
        // The second call completes at once with an empty text. That it sent nothing shows at the
        // end, where one request is counted.
        QCOMPARE(waitFor(vm.extract()).value(), QString()); // a second press while busy
        QTRY_COMPARE_WITH_TIMEOUT(standin_->api().heldReplies(parser), 1, 20000);
        // The reply is still held at this point, so 100 means that the file has been sent, not
        // that the text is back.
        QTRY_COMPARE(vm.progress()->value(), 100);
        // Progress may repeat a value but must not go backwards.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(seen.first() >= 0);
        standin_->api().releaseReplies(parser);
        QVERIFY(waitFor(extracted).ok());
        QCOMPARE(standin_->requestsTo(parser).size(), 1);
    }

    void leavingMidUploadCancelsIt() {
        auto *vm = new DocScriptVm;
        vm->handleDropped(file(QStringLiteral("a.txt"), "一"));
        standin_->api().holdReplies(parser);
        bool arrived = false;
        // The continuation's context is the test object, which outlives the model. If it does not
        // run, that is due to the model's end and not to a lost context.
        vm->extract().then(this, [&](const Result<QString> &) { arrived = true; });
        QTRY_COMPARE_WITH_TIMEOUT(standin_->api().heldReplies(parser), 1, 20000);
        QCOMPARE(ToastLayer::instance().overlays().size(), 1);
        delete vm;
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        // Released only after the model is gone, so a reply that was still being listened for
        // would now set arrived.
        standin_->api().releaseReplies(parser);
        drainEvents();
        QVERIFY(!arrived);
        // Leaving the tool is not a failure and must not be logged as one.
        QVERIFY(!standin_->log().contains(QStringLiteral("文档提取失败")));
    }
};

QTEST_MAIN(TestDocScriptVm)
#include "tst_doc_script_vm.moc"
