// The image tool's model: the text it builds from a recognition reply, the pictures it takes
// (and refuses: wrong kind, corrupt, too large), and recognition against the stand-in's
// service with its canned replies.
#include "chosen_file_picker.h"
#include "core/utils/toast_layer.h"
#include "features/image_ocr_page/image_ocr_vm.h"
#include "image_fixtures.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QSignalSpy>

namespace {
// The placeholder sits directly after a value inside the object, so its argument must be empty or
// start with a comma, as the one built in line() does.
const QString lineOf = QStringLiteral(R"({"angle":0,"conf":0.9%1})");
QString unit(const QString &content) {
    return QStringLiteral(R"({"conf":0.9,"content":"%1"})").arg(content);
}
QString line(const QStringList &units) {
    return lineOf.arg(QStringLiteral(R"(,"word_units":[)") + units.join(u',') + u']');
}
QString page(const QStringList &lines) {
    return QStringLiteral(R"({"angle":0,"lines":[)") + lines.join(u',') + QStringLiteral("]}");
}
} // namespace

class TestImageOcrVm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StandinFixture> standin_;
    QTemporaryDir dir_;
    QWidget host_;

    QString printed(const QString &name, const QStringList &lines) {
        return ImageFixtures::printedLines(dir_.filePath(name), lines);
    }

private Q_SLOTS:
    void initTestCase() {
        host_.resize(900, 700);
        // The toast layer is a single shared instance, so it is given its host once, before any
        // test counts its overlays.
        ToastLayer::instance().setHost(&host_);
    }
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
    }
    void cleanup() {
        // Clears toasts a row left behind, since later rows expect exactly one overlay while
        // recognition runs.
        ToastLayer::instance().dismissAll();
        standin_.reset();
    }

    // The rows fix the text format: units of a line are joined with nothing between them, and
    // every line, the last included, ends in a newline. Only the first page is used.
    void textOfAReply_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text"); // "!" : the reply fails
        QTest::newRow("two-lines")
            << QStringLiteral(R"({"pages":[%1]})")
                   .arg(page({line({unit("你好"), unit("世界")}), line({unit("再见")})}))
            << QStringLiteral("你好世界\n再见\n");
        // A line with no word_units key is still a line, so it yields a bare newline and not a
        // failure.
        QTest::newRow("line-without-units")
            << QStringLiteral(R"({"pages":[%1]})").arg(page({lineOf.arg(QString())}))
            << QStringLiteral("\n");
        QTest::newRow("second-page-ignored")
            << QStringLiteral(R"({"pages":[%1,%2]})")
                   .arg(page({line({unit("一")})}), page({line({unit("二")})}))
            << QStringLiteral("一\n");
        // A missing pages key, or a page with no lines key, gives empty text and counts as
        // success. A pages list that is present but empty fails, as the next rows show.
        QTest::newRow("no-pages") << QStringLiteral("{}") << QString();
        QTest::newRow("page-without-lines")
            << QStringLiteral(R"({"pages":[{"angle":0}]})") << QString();
        QTest::newRow("empty-pages") << QStringLiteral(R"({"pages":[]})") << QStringLiteral("!");
        // One unit lacking its content key fails the whole reply. Content that is present but
        // empty is accepted and adds nothing to its line.
        QTest::newRow("unit-without-content")
            << QStringLiteral(R"({"pages":[%1]})")
                   .arg(page({line({QStringLiteral(R"({"conf":0.9})")})}))
            << QStringLiteral("!");
        QTest::newRow("empty-content-counts")
            << QStringLiteral(R"({"pages":[%1]})").arg(page({line({unit(""), unit("好")})}))
            << QStringLiteral("好\n");
    }
    void textOfAReply() {
        QFETCH(QString, json);
        QFETCH(QString, text);
        const Result<ModelXfOcr> reply =
            ModelXfOcr::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        // Parsing must succeed even in the rows marked "!", so the failure they expect has to come
        // from textOf. The message asks for error() only on failure because the macro may evaluate
        // it when the check passes.
        QVERIFY2(reply.ok(), qPrintable(reply.ok() ? QString() : reply.error()));
        const Result<QString> built = ImageOcrVm::textOf(reply.value());
        if (text == u"!")
            QVERIFY(!built.ok());
        else
            QCOMPARE(built.value(), text);
    }

    // The stand-in's recognition: a picture's printed lines, joined from their pieces; the
    // canned replies selected by a marker in the file name.
    void recognitionThroughTheService_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");  // what ocr() yields
        QTest::addColumn<QString>("error"); // or how it fails
        QTest::newRow("two-pages") << "page.png"
                                   << "大家好，欢迎\n今天的福利\n"
                                   << QString();
        QTest::newRow("service-failure")
            << "[fail].png" << QString() << "服务：识别服务繁忙，请稍后再试";
        // Replies from which no text can be built end in the same message to the user, unlike a
        // failure reported by the service, whose own wording is carried through.
        QTest::newRow("empty-pages") << "[empty-pages].png" << QString() << "未识别到内容";
        QTest::newRow("no-conf") << "[no-conf].png" << QString() << "未识别到内容";
        // Two lines without units become two newlines, which is still a successful result.
        QTest::newRow("no-word-units") << "[no-word-units].jpg"
                                       << "\n\n"
                                       << QString();
        // Empty text with an empty error column means recognition succeeds and yields nothing.
        QTest::newRow("no-pages") << "[no-pages].png"
                                  << "" << QString();
        // Quotes, a carriage return, a line feed and CJK in the file name must not disturb the
        // request: the text is the same as for page.png.
        QTest::newRow("quotes-cr-lf-cjk") << "图 \"一\"\r\n'x'.png"
                                          << "大家好，欢迎\n今天的福利\n"
                                          << QString();
    }
    void recognitionThroughTheService() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const QString path =
            printed(name, {QStringLiteral("大家好，欢迎"), QStringLiteral("今天的福利")});
        ImageOcrVm vm;
        vm.handleDropped(path);
        QCOMPARE(vm.path(), std::optional(path));
        const Future<QString> recognised = vm.ocr();
        // Checked before waiting, so loading and its overlay must already be in place when ocr()
        // returns.
        QVERIFY(vm.loading());
        QCOMPARE(ToastLayer::instance().overlays().size(), 1);
        const Result<QString> result = waitFor(recognised);
        QVERIFY(!vm.loading());
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        // The error column picks the branch, because an empty text column alone can also mean
        // success.
        if (error.isEmpty()) {
            QCOMPARE(result.value(), text);
            QCOMPARE(vm.text(), text);
        } else {
            QCOMPARE(result.error(), error);
            QVERIFY(vm.text().isEmpty());
            QVERIFY(standin_->log().contains(QStringLiteral("图片识别失败 ")));
        }
    }

    void picturesTakenAndRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");    // printed, huge, over, corrupt, empty
        QTest::addColumn<QString>("refusal"); // empty: taken
        QTest::newRow("upper-case-jpeg") << "photo.JPEG"
                                         << "printed" << QString();
        // The bytes written for this row are a JPEG, so the refusal can only come from the file
        // name's extension.
        QTest::newRow("gif") << "photo.gif"
                             << "printed"
                             << "仅支持 JPG/PNG 图片";
        // At four bytes a pixel this claim would need 3.6 GB, yet the file holds no pixels, so it
        // has to be refused on its header.
        QTest::newRow("thirty-thousand-square") << "huge.png"
                                                << "huge"
                                                << "图片尺寸过大";
        QTest::newRow("corrupt") << "broken.png"
                                 << "corrupt"
                                 << "图片已损坏或格式不受支持";
        QTest::newRow("empty-file") << "empty.jpg"
                                    << "empty"
                                    << "图片已损坏或格式不受支持";
    }
    void picturesTakenAndRefused() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        const QString path = dir_.filePath(name);
        if (kind == u"printed") {
            QImage image(300, 100, QImage::Format_RGB32);
            image.fill(Qt::white);
            // The format is given explicitly, so the content is JPEG whatever extension the row's
            // name has.
            image.save(path, "JPG");
        } else if (kind == u"huge") {
            ImageFixtures::claimedSize(path, 30000, 30000);
        } else if (kind == u"over") {
            ImageFixtures::claimedSize(path, 8193, 8193); // one row past 256 MB of pixels
        } else {
            // The corrupt file starts with a valid PNG signature and then breaks off, so it looks
            // like a PNG but cannot be decoded; the empty one has no bytes at all.
            ImageFixtures::bytes(path,
                                 kind == u"corrupt" ? QByteArray("\x89PNG\r\n\x1a\nnot") : "");
        }
        ChosenFilePicker picker;
        ImageOcrVm vm;
        // A picture is taken first, so that a refusal can be shown to keep the earlier choice
        // instead of clearing it.
        const QString earlier = printed(QStringLiteral("earlier.png"), {QStringLiteral("早")});
        vm.handleDropped(earlier);
        // The spy starts after the first picture is taken and so counts only refusals from the
        // pick below.
        QSignalSpy refused(&vm, &ImageOcrVm::refused);
        picker.choose(path);
        waitFor(vm.pickImage());
        // The dialog is asked for these extensions only, but the picker here can still answer with
        // a GIF, so the model has to check the answer itself.
        QCOMPARE(picker.asked.last().label, QStringLiteral("images"));
        QCOMPARE(
            picker.asked.last().extensions,
            (QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}));
        if (refusal.isEmpty()) {
            QCOMPARE(vm.path(), std::optional(path));
            // A picture this small is previewed at its own size, without being enlarged.
            QCOMPARE(vm.preview().size(), QSize(300, 100));
            QCOMPARE(refused.count(), 0);
        } else {
            QCOMPARE(vm.path(), std::optional(earlier));
            QCOMPARE(refused.count(), 1);
            QCOMPARE(refused.first().first().toString(), refusal);
        }
    }

    void largePreviewIsScaledToFit() {
        QImage image(4000, 1000, QImage::Format_RGB32);
        image.fill(Qt::gray);
        const QString path = dir_.filePath(QStringLiteral("wide.png"));
        image.save(path);
        ImageOcrVm vm;
        vm.handleDropped(path);
        // Both sides shrink by the same factor, 0.49, so 4000 x 1000 keeps its 4:1 shape.
        QCOMPARE(vm.preview().size(), QSize(1960, 490));
    }

    void aNewChoiceClearsTheText() {
        ImageOcrVm vm;
        vm.handleDropped(printed(QStringLiteral("a.png"), {QStringLiteral("一")}));
        waitFor(vm.ocr());
        QCOMPARE(vm.text(), QStringLiteral("一\n"));
        vm.handleDropped(printed(QStringLiteral("b.png"), {QStringLiteral("二")}));
        // The old text goes as soon as the new picture is taken, before any recognition of it is
        // started.
        QVERIFY(vm.text().isEmpty());
    }

    void leavingMidRecognitionDropsIt() {
        // Held by a plain pointer so that the test can destroy the model while its recognition is
        // still pending.
        auto *vm = new ImageOcrVm;
        vm->handleDropped(printed(QStringLiteral("a.png"), {QStringLiteral("一")}));
        bool arrived = false;
        // The callback's context is the test object, which outlives the model, so only the model's
        // destruction can keep it from running.
        vm->ocr().then(this, [&](const Result<QString> &) { arrived = true; });
        QCOMPARE(ToastLayer::instance().overlays().size(), 1);
        delete vm;
        // The overlay must vanish with the model itself, before any further events are handled.
        QVERIFY(ToastLayer::instance().overlays().isEmpty());
        drainEvents();
        // Read only after the events have been drained, so that a late result would have had its
        // chance to show up.
        QVERIFY(!arrived);
    }
};

QTEST_MAIN(TestImageOcrVm)
#include "tst_image_ocr_vm.moc"
