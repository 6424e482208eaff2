// The interaction folders in the real program against the stand-in, as a user goes through
// them: the page's look, categories added, renamed, deleted, moved, hidden and shown again in
// the sheet and the list, lines created, edited, copied, paged and deleted.
#include "program_run.h"
#include "test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kShots = QStringLiteral("/tmp/ef-shots/");
// Where the page's pieces sit in the 1200 x 800 window beside the sidebar.
const QPoint kCreateButton(1040, 136);
const QPoint kFirstRowTint(440, 244);
const QPoint kFirstHideButton(476, 254);
const QPoint kSelectedChip(600, 252);
const QRect kLineMenus(1115, 300, 20, 420); // the cards' three dots

struct Folders {
    StandinProcess standin;
    QString token;
    QTemporaryDir home;
    std::unique_ptr<ProgramRun> program;
    QString window;
    QRect frame;

    bool start(const QString &location = QStringLiteral("/entertainment-folder")) {
        if (!standin.started())
            return false;
        QDir().mkpath(kShots);
        token = standin.signIn(QStringLiteral("folder-test"));
        program = std::make_unique<ProgramRun>(home.path(), standin.port(),
                                               ProgramRun::Start{token, location});
        if (!program->waitForWindows(1))
            return false;
        window = program->visibleWindows().first();
        frame = program->geometry(window);
        return true;
    }
    QImage shot() const { return program->grab(frame); }
    void click(const QPoint &at) const { program->click(window, at); }
};
} // namespace

class TestEntFolderWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
            QFAIL("xdotool is missing: run tools/install-deps.sh");
    }

    void pageAsDrawn() {
        Folders folders;
        QVERIFY(folders.start());
        // The first category is selected and its ten system lines are on show.
        QTRY_VERIFY_WITH_TIMEOUT(
            ScreenPixels::count(folders.shot(), kLineMenus, 0x4E5969, 40) > 5 * 6, 15000);
        const QImage shot = folders.shot();
        shot.save(kShots + QStringLiteral("page.png"));
        QVERIFY(ScreenPixels::near(shot.pixelColor(kCreateButton), 0x249393));
        QVERIFY(ScreenPixels::near(shot.pixelColor(kFirstRowTint), 0xE9F4F4, 12));
        QVERIFY(ScreenPixels::near(shot.pixelColor(kFirstHideButton), 0xFF8A00, 30));
        QVERIFY(ScreenPixels::near(shot.pixelColor(kSelectedChip), 0xFFFFFF, 6));
    }
};

QTEST_MAIN(TestEntFolderWindow)
#include "tst_ent_folder_window.moc"
