// The image tool in the real program against the stand-in: two pictures of printed Chinese
// lines, drawn at test time, each chosen through the platform's file dialog, shown in the card,
// recognised and opened in the edit dialog with its lines joined, saved, and the script list
// shown after the dialog closed; a recognition the service refuses shows its error instead.
#include "image_fixtures.h"
#include "program_run.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace ScreenPixels;

constexpr QRgb kAccent = 0x249393;

// The middle of the accent-coloured pixels in an area (the outlined start button); null when
// there are none.
QPoint accentCentre(const QImage &shot, const QRect &area) {
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(shot.pixelColor(x, y), kAccent, 30))
                found = found.united(QRect(x, y, 1, 1));
    return found.width() > 40 ? found.center() : QPoint();
}

bool scriptListShown(const QImage &shot) {
    return !firstFilled(shot, QRect(shot.width() * 3 / 4, 200, shot.width() / 4 - 1, 400), kAccent,
                        16, QPoint())
                .isNull();
}

class ImageTool {
public:
    explicit ImageTool(const StandinProcess &standin)
        : standin_(standin) {}

    bool start(const QString &token) {
        program_ = std::make_unique<ProgramRun>(
            home_.path(), standin_.port(),
            ProgramRun::Start{token,
                              QStringLiteral("/image-ocr"),
                              {},
                              {{QStringLiteral("NORVA_OCR_UPLOAD_URL"), standin_.ocrUrl()},
                               {QStringLiteral("NORVA_OCR_APP_ID"), QStringLiteral("nrv0demo")}}});
        if (!program_->waitForWindows(1))
            return false;
        window_ = program_->visibleWindows().first();
        frame_ = program_->geometry(window_);
        // The empty card's picture icon.
        return QTest::qWaitFor([this] { return count(shot(), contentArea(), kAccent, 16) > 400; },
                               15000);
    }
    QImage shot() const { return program_->grab(frame_); }
    QRect contentArea() const {
        return QRect(270, 100, frame_.width() - 271, frame_.height() - 101);
    }
    QRect box() const { return QRect(290, 215, frame_.width() - 320, 410); }
    QRect belowBox() const { return QRect(270, 640, frame_.width() - 271, frame_.height() - 641); }
    // Taps the card and answers the file dialog with the path, as a user typing it would.
    bool choose(const QString &path) const {
        program_->click(window_, box().center());
        if (!program_->waitForWindows(2, 10000))
            return false;
        program_->type(path);
        program_->key(QStringLiteral("Return"));
        return program_->waitForWindows(1, 10000);
    }
    bool pressStart() const {
        QPoint start;
        if (!QTest::qWaitFor([&] { return !(start = accentCentre(shot(), belowBox())).isNull(); },
                             10000))
            return false;
        program_->click(window_, start);
        return true;
    }
    // Presses the edit dialog's "保存" until the dialog has closed.
    bool save() const {
        const QRect topRight(frame_.width() / 2, 20, frame_.width() / 2 - 20, 100);
        QPoint button;
        if (!QTest::qWaitFor(
                [&] {
                    return !(button = firstFilled(shot(), topRight, kAccent, 16, QPoint(30, 12)))
                                .isNull();
                },
                10000))
            return false;
        QDeadlineTimer deadline(15000);
        while (dimmed(shot()) && !deadline.hasExpired()) {
            program_->click(window_, button);
            QTest::qWait(1000);
        }
        return !dimmed(shot());
    }
    void stop() { program_.reset(); }

private:
    const StandinProcess &standin_;
    QTemporaryDir home_;
    std::unique_ptr<ProgramRun> program_;
    QString window_;
    QRect frame_;
};
} // namespace

class TestImageOcrWindow : public QObject {
    Q_OBJECT
private:
    QTemporaryDir files_;

    QString contentOf(const StandinProcess &standin, const QString &token, const QString &title) {
        const QJsonArray rows =
            standin
                .get(QStringLiteral("/api/dialogue/index"),
                     QUrlQuery{{QStringLiteral("page"), QStringLiteral("1")},
                               {QStringLiteral("limit"), QStringLiteral("100")}},
                     token)
                .value(QStringLiteral("data"))
                .toObject()
                .value(QStringLiteral("data"))
                .toArray();
        for (const QJsonValue &row : rows)
            if (row.toObject().value(QStringLiteral("title")).toString() == title)
                return row.toObject().value(QStringLiteral("content")).toString();
        return QString();
    }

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
        QVERIFY(tool.save());
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(standin, token, name), lines.join(u'\n') + u'\n',
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(scriptListShown(tool.shot()), 10000);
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
