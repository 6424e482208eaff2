// The real program against the stand-in process, as a user meets the tutorials and the
// upgrade: the course list plays its first lesson's clip over HTTPS and a lesson whose clip is
// missing stays dark with the failure logged; a newer build is offered after the frame's first
// picture, and its installer is either started (good digest; a recording launcher stands in for
// the system, so nothing downloaded runs) or refused (bad digest); the demo's media, made by the
// build, play and show in the tutorials and the customer-service dialog.
#include "media_fixture.h"
#include "program_run.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Colourful pixels (the clip's test pattern) inside an area of a picture of the window.
int colourfulPixels(const QImage &shot, const QRect &area) {
    int count = 0;
    for (int y = area.top(); y < area.bottom(); y += 6)
        for (int x = area.left(); x < area.right(); x += 6)
            if (QColor(shot.pixel(x, y)).hsvSaturation() > 120 &&
                QColor(shot.pixel(x, y)).value() > 80)
                ++count;
    return count;
}

QList<QJsonObject> launches(const QString &path) {
    QList<QJsonObject> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

// The player card's area and the rows of the lesson list, in window coordinates.
const QRect kPlayerArea(700, 220, 440, 480);
QPoint lessonRow(int index) {
    return {420, 236 + index * 92};
}
// The offer dialog's "立即更新", in the middle of the 1200 x 800 window.
QPoint updateNow(const QImage &shot) {
    // The filled accent button at the card's bottom right: the rightmost accent run below
    // the middle of the window.
    for (int y = shot.height() / 2 + 40; y < shot.height() - 150; y += 2)
        for (int x = shot.width() - 300; x > shot.width() / 2; x -= 2) {
            const QColor c(shot.pixel(x, y));
            if (qAbs(c.red() - 0x24) < 12 && qAbs(c.green() - 0x93) < 12 &&
                qAbs(c.blue() - 0x93) < 12)
                return {x - 20, y + 8};
        }
    return {};
}
bool near(const QColor &color, const QColor &want, int tolerance = 14) {
    return qAbs(color.red() - want.red()) <= tolerance &&
           qAbs(color.green() - want.green()) <= tolerance &&
           qAbs(color.blue() - want.blue()) <= tolerance;
}

const QColor kAccent(0x24, 0x93, 0x93);

// The first accent pixel of an area, searched row by row; null when there is none.
QPoint accentIn(const QImage &shot, const QRect &area) {
    for (int y = area.top(); y < area.bottom(); y += 2)
        for (int x = area.left(); x < area.right(); x += 2)
            if (near(shot.pixelColor(x, y), kAccent, 10))
                return {x + 6, y + 6};
    return {};
}

// The settings dialog through the account menu, on its third tab ("关于升级"), and its
// "检查更新" button; null when it did not open.
QPoint openUpdateTab(ProgramRun &program, const QString &window, const QRect &frame) {
    const auto hover = [&](const QPoint &at) {
        ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(frame.x() + at.x()),
                             QString::number(frame.y() + at.y())});
    };
    const QPoint account(frame.width() - 64, 66);
    const QPoint settings(frame.width() - 260, 188);
    const QRect settingsArea(frame.topLeft() + settings - QPoint(40, 12), QSize(80, 24));
    const QImage withoutPanel = program.grab(settingsArea);
    hover(account);
    if (!ScreenPixels::waitForChange(program, settingsArea, withoutPanel))
        return {};
    hover(settings - QPoint(0, 40));
    program.click(window, settings);
    // The dialog's white tab list over the dimmed frame.
    if (!QTest::qWaitFor(
            [&] {
                const QImage shot = program.grab(frame);
                return ScreenPixels::dimmed(shot) && shot.pixelColor(200, 400).lightness() > 245;
            },
            5000))
        return {};
    program.click(window, QPoint(260, 235));
    QPoint button;
    (void)QTest::qWaitFor( // null when it did not come: the caller checks the point
        [&] {
            return !(button = accentIn(program.grab(frame), QRect(420, 300, 580, 420))).isNull();
        },
        5000);
    return button;
}

// The toast's dark box in the middle of the window, over the white settings card.
bool toastShown(ProgramRun &program, const QRect &frame) {
    return QTest::qWaitFor(
        [&] {
            const QImage shot = program.grab(frame);
            return shot.pixelColor(frame.width() / 2, frame.height() / 2).lightness() < 60;
        },
        5000);
}
// The sidebar's "联系客服指导" link at the foot of the frame, and the customer-service dialog's
// picture (220 px high in the middle of the window).
const QPoint kContactLink(205, 771);
const QRect kQrPicture(490, 300, 220, 220);

// Pure black pixels inside an area: the modules of the QR picture (the dimmed frame around the
// dialog's card is grey, the failure placeholder has only a little dark text).
int blackPixels(const QImage &shot, const QRect &area) {
    int count = 0;
    for (int y = area.top(); y < area.bottom(); y += 2)
        for (int x = area.left(); x < area.right(); x += 2)
            count += QColor(shot.pixel(x, y)).lightness() < 40;
    return count;
}
} // namespace

class TestMediaWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void courseListPlaysAndAFailingClipStaysDark();
    void demoMediaPlayAndShow();
    void newerBuildIsOffered_data();
    void newerBuildIsOffered();
    void checkFromTheSettingsDialog_data();
    void checkFromTheSettingsDialog();
};

void TestMediaWindow::initTestCase() {
    if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
        QFAIL("xdotool is missing: run tools/install-deps.sh");
}

void TestMediaWindow::courseListPlaysAndAFailingClipStaysDark() {
    QTemporaryDir clips;
    QVERIFY(!MediaFixture::makeClip(clips.filePath(QStringLiteral("1.mp4")), 20).isEmpty());
    QFile::copy(clips.filePath(QStringLiteral("1.mp4")), clips.filePath(QStringLiteral("2.mp4")));
    StandinProcess standin({QStringLiteral("--media-dir"), clips.path()});
    QVERIFY(standin.started());
    QTemporaryDir home;
    const ProgramLog log;
    ProgramRun program(home.path(), standin.port(),
                       {.token = standin.signIn(QStringLiteral("pc-media")),
                        .location = QStringLiteral("/course-tutorials")});
    QVERIFY(program.waitForWindows(1));
    const QString window = program.visibleWindows().first();
    const QRect frame = program.geometry(window);
    QTRY_VERIFY_WITH_TIMEOUT(colourfulPixels(program.grab(frame), kPlayerArea) > 200, 20000);
    program.grab(frame).save(QDir(qEnvironmentVariable("NORVA_BUILD_DIR"))
                                 .filePath(QStringLiteral("media_course_window.png")));

    program.click(window, lessonRow(2));
    QTRY_VERIFY_WITH_TIMEOUT(log.text().contains(QStringLiteral("[CourseVideo][mk] open failed: ")),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(colourfulPixels(program.grab(frame), kPlayerArea) < 5, 5000);
    QVERIFY(program.visibleWindows().size() >= 1);

    // Back to the first lesson: it plays again.
    program.click(window, lessonRow(0));
    QTRY_VERIFY_WITH_TIMEOUT(colourfulPixels(program.grab(frame), kPlayerArea) > 200, 20000);
}

void TestMediaWindow::demoMediaPlayAndShow() {
    StandinProcess standin(
        {QStringLiteral("--media-dir"), buildPath(QStringLiteral("demo-media"))});
    QVERIFY(standin.started());
    QTemporaryDir home;
    ProgramRun program(home.path(), standin.port(),
                       {.token = standin.signIn(QStringLiteral("pc-demo-media")),
                        .location = QStringLiteral("/course-tutorials")});
    QVERIFY(program.waitForWindows(1));
    const QString window = program.visibleWindows().first();
    const QRect frame = program.geometry(window);
    // Every lesson's clip plays: its test picture is shown and moves on from frame to frame.
    for (int lesson = 0; lesson < 3; ++lesson) {
        program.click(window, lessonRow(lesson));
        QTRY_VERIFY_WITH_TIMEOUT(colourfulPixels(program.grab(frame), kPlayerArea) > 200, 20000);
        const QImage first = program.grab(frame).copy(kPlayerArea);
        QTRY_VERIFY_WITH_TIMEOUT(program.grab(frame).copy(kPlayerArea) != first, 10000);
    }

    program.click(window, kContactLink);
    QTRY_VERIFY_WITH_TIMEOUT(blackPixels(program.grab(frame), kQrPicture) > 2000, 10000);
    program.grab(frame).save(buildPath(QStringLiteral("media_customer_service.png")));
}

void TestMediaWindow::newerBuildIsOffered_data() {
    QTest::addColumn<bool>("badDigest");
    QTest::newRow("good-digest") << false;
    QTest::newRow("bad-digest") << true;
}

void TestMediaWindow::newerBuildIsOffered() {
    QFETCH(bool, badDigest);
    QStringList options{QStringLiteral("--version-number"), QStringLiteral("690"),
                        QStringLiteral("--version-title"), QStringLiteral("6.9.0")};
    if (badDigest)
        options << QStringLiteral("--bad-digest");
    StandinProcess standin(options);
    QVERIFY(standin.started());
    QTemporaryDir home;
    const QString record = home.filePath(QStringLiteral("launches.jsonl"));
    const ProgramLog log;
    ProgramRun program(home.path(), standin.port(),
                       {.token = standin.signIn(QStringLiteral("pc-upgrade")),
                        .environment = {{QStringLiteral("NORVA_LAUNCH_RECORD_FILE"), record}}});
    QVERIFY(program.waitForWindows(1));
    const QString window = program.visibleWindows().first();
    const QRect frame = program.geometry(window);
    QPoint button;
    QTRY_VERIFY_WITH_TIMEOUT(!(button = updateNow(program.grab(frame))).isNull(), 20000);
    program.grab(frame).save(QDir(qEnvironmentVariable("NORVA_BUILD_DIR"))
                                 .filePath(QStringLiteral("media_upgrade_offer.png")));
    program.click(window, button);
    if (badDigest) {
        QTRY_VERIFY_WITH_TIMEOUT(log.text().contains(QStringLiteral("MD5 不符")), 20000);
        QVERIFY(launches(record).isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(launches(record).size(), 2, 20000);
    const QJsonObject start = launches(record).at(0);
    QVERIFY(start.value(QStringLiteral("start"))
                .toString()
                .endsWith(QStringLiteral("/诺瓦提词器桌面版_norva_desk_setup.exe")));
    QCOMPARE(start.value(QStringLiteral("arguments")).toArray().first().toString(),
             QStringLiteral("/SILENT"));
    QCOMPARE(launches(record).at(1).value(QStringLiteral("exit")).toInt(-1), 0);
    QDir(QFileInfo(start.value(QStringLiteral("start")).toString()).absolutePath())
        .removeRecursively();
}

void TestMediaWindow::checkFromTheSettingsDialog_data() {
    QTest::addColumn<QString>("offer"); // "latest", "good" or "bad" (digest)
    QTest::newRow("latest-build") << "latest";
    QTest::newRow("newer-good-digest") << "good";
    QTest::newRow("newer-bad-digest") << "bad";
}

void TestMediaWindow::checkFromTheSettingsDialog() {
    QFETCH(QString, offer);
    QStringList options;
    if (offer != QStringLiteral("latest"))
        options << QStringLiteral("--version-number") << QStringLiteral("690")
                << QStringLiteral("--version-title") << QStringLiteral("6.9.0");
    if (offer == QStringLiteral("bad"))
        options << QStringLiteral("--bad-digest");
    StandinProcess standin(options);
    QVERIFY(standin.started());
    QTemporaryDir home;
    const QString record = home.filePath(QStringLiteral("launches.jsonl"));
    const ProgramLog log;
    ProgramRun program(home.path(), standin.port(),
                       {.token = standin.signIn(QStringLiteral("pc-settings")),
                        .environment = {{QStringLiteral("NORVA_LAUNCH_RECORD_FILE"), record}}});
    QVERIFY(program.waitForWindows(1));
    const QString window = program.visibleWindows().first();
    const QRect frame = program.geometry(window);
    if (offer != QStringLiteral("latest")) {
        // The frame's own silent check offers it first; a click outside the card declines.
        QTRY_VERIFY_WITH_TIMEOUT(!updateNow(program.grab(frame)).isNull(), 20000);
        program.click(window, QPoint(120, 700));
        QTRY_VERIFY_WITH_TIMEOUT(updateNow(program.grab(frame)).isNull(), 5000);
    }
    // The frame is drawn and signed in (its white sidebar, no accent sign-in button).
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage shot = program.grab(frame);
            return shot.pixelColor(130, 600) == QColor(Qt::white) &&
                   !near(shot.pixelColor(frame.width() - 64, 66), kAccent, 24);
        },
        20000));
    const QPoint check = openUpdateTab(program, window, frame);
    QVERIFY2(!check.isNull(), "the settings dialog's 检查更新 was not found");
    program.click(window, check);
    if (offer == QStringLiteral("latest")) {
        QVERIFY(toastShown(program, frame)); // "已是最新版本"
        QVERIFY(launches(record).isEmpty());
        return;
    }
    QPoint now;
    QTRY_VERIFY_WITH_TIMEOUT(!(now = updateNow(program.grab(frame))).isNull(), 20000);
    program.click(window, now);
    if (offer == QStringLiteral("bad")) {
        QTRY_VERIFY_WITH_TIMEOUT(log.text().contains(QStringLiteral("MD5 不符")), 20000);
        QVERIFY(toastShown(program, frame)); // "下载或启动安装失败，请检查网络后重试"
        QVERIFY(launches(record).isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(launches(record).size(), 2, 20000);
    const QString started = launches(record).at(0).value(QStringLiteral("start")).toString();
    QVERIFY(started.endsWith(QStringLiteral("/诺瓦提词器桌面版_norva_desk_setup.exe")));
    QDir(QFileInfo(started).absolutePath()).removeRecursively();
}

QTEST_MAIN(TestMediaWindow)
#include "tst_media_window.moc"
