// The image tool in the real program against the stand-in: two pictures of printed Chinese
// lines, drawn at test time, each chosen through the platform's file dialog, shown in the card,
// recognised and opened in the edit dialog with its lines joined, saved, and the script list
// shown after the dialog closed; a recognition the service refuses shows its error instead.
#include "image_fixtures.h"
#include "import_tool_run.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace ScreenPixels;

constexpr QRgb kAccent = ImportToolRun::accent;

class ImageTool : public ImportToolRun {
public:
    explicit ImageTool(const StandinProcess &standin)
        : standin_(standin) {}

    bool start(const QString &token) {
        if (!open(standin_.port(),
                  ProgramRun::Start{
                      token,
                      QStringLiteral("/image-ocr"),
                      {},
                      {{QStringLiteral("NORVA_OCR_UPLOAD_URL"), standin_.ocrUrl()},
                       {QStringLiteral("NORVA_OCR_APP_ID"), QStringLiteral("nrv0demo")}}}))
            return false;
        // The empty card's picture icon.
        return QTest::qWaitFor([this] { return count(shot(), contentArea(), kAccent, 16) > 400; },
                               15000);
    }
    QRect box() const { return QRect(290, 215, frame.width() - 320, 410); }
    bool choose(const QString &path) const { return ImportToolRun::choose(box().center(), path); }
    bool pressStart() const {
        const QPoint start = startButton();
        if (start.isNull())
            return false;
        program->click(window, start);
        return true;
    }

private:
    const StandinProcess &standin_;
};
} // namespace

class TestImageOcrWindow : public QObject {
    Q_OBJECT
private:
    QTemporaryDir files_;

private Q_SLOTS:
    void twoPrintedPagesBecomeScripts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("opening") << "opening.png"
                                 << QStringList{QStringLiteral("欢迎来到直播间"),
                                                QStringLiteral("今天福利多多")};
        QTest::newRow("closing") << "closing.png"
                                 << QStringList{QStringLiteral("感谢大家的陪伴"),
                                                QStringLiteral("明晚八点不见不散"),
                                                QStringLiteral("记得点个关注")};
    }
    void twoPrintedPagesBecomeScripts() {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        StandinProcess standin;
        QVERIFY(standin.started());
        const QString token = standin.signIn(QStringLiteral("ocr-test"));
        const QString picture = ImageFixtures::printedLines(files_.filePath(name), lines);
        ImageTool tool(standin);
        QVERIFY(tool.start(token));
        const QImage empty = tool.shot();
        QVERIFY(tool.choose(picture));
        // The card shows the picture: its black print inside the box.
        QTRY_VERIFY_WITH_TIMEOUT(count(tool.shot(), tool.box(), 0x000000, 10) > 300, 10000);
        QVERIFY(count(empty, tool.box(), 0x000000, 10) < 50);
        QVERIFY(tool.pressStart());
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(tool.shot()), 20000);
        QVERIFY(tool.saveEditDialog(15000));
        QTRY_COMPARE_WITH_TIMEOUT(standin.scriptContent(token, name), lines.join(u'\n') + u'\n',
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(ImportToolRun::scriptListShown(tool.shot()), 10000);
    }

    void aRefusedRecognitionShowsTheServicesError() {
        StandinProcess standin;
        QVERIFY(standin.started());
        const QString token = standin.signIn(QStringLiteral("ocr-test"));
        const QString picture = ImageFixtures::printedLines(
            files_.filePath(QStringLiteral("[fail].png")), {QStringLiteral("一行字")});
        ImageTool tool(standin);
        QVERIFY(tool.start(token));
        QVERIFY(tool.choose(picture));
        QTRY_VERIFY_WITH_TIMEOUT(count(tool.shot(), tool.box(), 0x000000, 10) > 100, 10000);
        QVERIFY(tool.pressStart());
        // The error toast: a dark box in the middle of the window, with no dialog behind it.
        const QRect middle(tool.contentArea().center() - QPoint(150, 60), QSize(300, 120));
        QTRY_VERIFY_WITH_TIMEOUT(count(tool.shot(), middle, 0x222222, 30) > 1500, 20000);
        QVERIFY(!dimmed(tool.shot()));
    }
};

QTEST_MAIN(TestImageOcrWindow)
#include "tst_image_ocr_window.moc"
