// The interaction folders in the real program against the stand-in, as a user goes through
// them: the page's look, categories added, renamed, deleted, moved, hidden and shown again in
// the sheet and the list, lines created, edited, copied, paged and deleted, and the program
// ended while the line editor is open.
#include "program_run.h"
#include "test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kShots = buildPath(QStringLiteral("ef-shots/"));
// Where the page's pieces sit in the 1200 x 800 window beside the sidebar.
const QPoint kCreateButton(1040, 136);
const QPoint kManageButton(468, 209);
const QPoint kFirstRowTint(440, 244);
const QPoint kFirstHideButton(476, 254);
const QPoint kSelectedChip(600, 252);
const QPoint kSystemTab(700, 252);
const QPoint kOwnTab(1010, 252);
const QPoint kNextPage(900, 756);
const QPoint kHiddenToggle(372, 754);
constexpr int kGripX = 311;
constexpr int kFirstCategoryY = 254;
constexpr int kCategoryPitch = 50;
const QRect kCategoryCard(286, 230, 224, 510);
const QRect kLineMenus(1110, 300, 40, 420); // the cards' three dots
const QRect kFirstLineText(556, 330, 300, 24);
// The sheet (504 x 768 at the right edge).
const QPoint kSheetAdd(1130, 46);
const QPoint kSheetClose(722, 46);
constexpr int kOwnRowY = 193;
constexpr int kOwnRowPitch = 56;
constexpr int kRenameX = 1069;
constexpr int kDeleteX = 1133;
// The line editor (960 x 736, centred).
const QPoint kEditorSave(1028, 60);
const QPoint kEditorContent(740, 400);
const QPoint kEditorSearch(230, 133);
constexpr QRgb kAccent = 0x249393;

QJsonArray categories(const QJsonObject &reply, const char *list) {
    return reply.value(QStringLiteral("data")).toObject().value(QLatin1String(list)).toArray();
}

struct Folders : ProgramWindow {
    StandinProcess standin;
    QString token;

    bool start() {
        if (!standin.started())
            return false;
        QDir().mkpath(kShots);
        token = standin.signIn(QStringLiteral("folder-test"));
        if (!open(standin.port(), {token, QStringLiteral("/entertainment-folder")}))
            return false;
        // The first category is selected and its system lines are on show.
        return QTest::qWaitFor(
            [this] { return ScreenPixels::count(shot(), kLineMenus, 0x4E5969, 40) > 5 * 6; },
            15000);
    }
    bool pixelIs(const QPoint &at, QRgb colour, int tolerance = 24) const {
        return ScreenPixels::near(shot().pixelColor(at), colour, tolerance);
    }
    bool waitForPixel(const QPoint &at, QRgb colour, int tolerance = 24) const {
        return QTest::qWaitFor([&] { return pixelIs(at, colour, tolerance); }, 10000);
    }

    QStringList titles(const char *list) const {
        QStringList out;
        for (const QJsonValue &category :
             categories(standin.get(QStringLiteral("/api/interaction/cateList"), {}, token), list))
            out.append(category.toObject().value(QStringLiteral("title")).toString());
        return out;
    }
    QJsonArray lines(qint64 categoryId, int type, int page = 1) const {
        return standin
            .post(QStringLiteral("/api/interaction/dataList"),
                  QJsonObject{{QStringLiteral("categoryId"), categoryId},
                              {QStringLiteral("page"), page},
                              {QStringLiteral("limit"), 10},
                              {QStringLiteral("type"), type}},
                  token)
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("list"))
            .toArray();
    }
    // The first card's three dots (further right when the list has no scroll bar).
    QPoint firstLineMenu() const {
        QPoint found;
        QTest::qWaitFor(
            [&] {
                const QImage image = shot();
                for (int x = kLineMenus.left(); x < kLineMenus.right(); ++x)
                    for (int y = 306; y < 326; ++y)
                        if (ScreenPixels::near(image.pixelColor(x, y), 0x4E5969, 40)) {
                            found = QPoint(x + 6, y);
                            return true;
                        }
                return false;
            },
            10000);
        return found;
    }
    void drag(const QPoint &from, const QPoint &to) const { ProgramRun::drag(frame, from, to); }
    // A card's menu is a popup window of its own: entries of 34 pixels under a 4-pixel edge.
    bool chooseLineMenu(const QPoint &button, int entry) const {
        click(button);
        if (!program->waitForWindows(2, 5000))
            return false;
        const QString menu = program->visibleWindows().last();
        program->click(menu, QPoint(60, 5 + 34 * entry + 17));
        return program->waitForWindows(1, 5000);
    }
    // The name dialog's white card covers the middle of the window while it is open.
    bool answerNameDialog(const QString &name, bool selectAll = false) const {
        if (!waitForPixel(QPoint(600, 400), 0xFFFFFF, 4))
            return false;
        if (selectAll)
            program->key(QStringLiteral("ctrl+a"));
        program->type(name);
        program->key(QStringLiteral("Return"));
        return QTest::qWaitFor([this] { return !pixelIs(QPoint(600, 400), 0xFFFFFF, 4); }, 10000);
    }
    bool openSheet() const {
        click(kManageButton);
        return waitForPixel(kSheetAdd + QPoint(-40, 0), kAccent);
    }
    // The editor is ready when its search card is drawn (the categories have loaded).
    bool openEditorBy(const std::function<void()> &open) const {
        open();
        return waitForPixel(kEditorSave, kAccent) &&
               QTest::qWaitFor([this] { return pixelIs(QPoint(420, 150), 0xFFFFFF, 4); }, 10000);
    }
    // The chosen source chip is white; the other lets the grey of the tabs show.
    bool chooseTab(const QPoint &tab) const {
        click(tab);
        return waitForPixel(tab + QPoint(-80, 0), 0xFFFFFF, 4);
    }
    bool saveEditor() const {
        click(kEditorSave);
        return QTest::qWaitFor([this] { return !ScreenPixels::dimmed(shot()); }, 10000);
    }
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
        QVERIFY(folders.waitForPixel(kCreateButton, kAccent));
        QVERIFY(folders.waitForPixel(kFirstRowTint, 0xE9F4F4, 12)); // the selected row
        QVERIFY(folders.waitForPixel(kFirstHideButton, 0xFF8A00, 30));
        QVERIFY(folders.waitForPixel(kSelectedChip, 0xFFFFFF, 6));
        folders.shot().save(kShots + QStringLiteral("page.png"));
    }

    void categoriesManagedInTheSheet() {
        Folders folders;
        QVERIFY(folders.start());
        QVERIFY(folders.openSheet());
        folders.shot().save(kShots + QStringLiteral("sheet.png"));
        // The sheet: 504 wide on the light grey-blue surface, its panels on white.
        QVERIFY(folders.pixelIs(QPoint(700, 400), 0xF4F6FA, 4));
        QVERIFY(ScreenPixels::dimmed(folders.shot())); // the barrier left of it

        // A name of spaces only is refused where the user sees it, and nothing is added.
        const ProgramLog log;
        folders.click(kSheetAdd);
        QVERIFY(folders.answerNameDialog(QStringLiteral("   ")));
        QVERIFY(log.waitFor(QStringLiteral("toast: 名称不能为空")));
        QCOMPARE(folders.titles("showList").size(), 3);
        folders.click(kSheetAdd);
        QVERIFY(folders.answerNameDialog(QStringLiteral("<b>A&B</b>")));
        QTRY_VERIFY_WITH_TIMEOUT(folders.titles("showList").contains(QStringLiteral("<b>A&B</b>")),
                                 10000);

        // Rename the new one (the second own row), then delete the first own one.
        // The rows are rebuilt after the sheet's reload: the second own row has its buttons.
        QTRY_VERIFY_WITH_TIMEOUT(
            ScreenPixels::count(folders.shot(),
                                QRect(kRenameX - 34, kOwnRowY + kOwnRowPitch - 16, 68, 32),
                                kAccent) > 20,
            10000);
        folders.click(QPoint(kRenameX, kOwnRowY + kOwnRowPitch));
        QVERIFY(folders.answerNameDialog(QStringLiteral("Renamed"), true));
        QTRY_VERIFY_WITH_TIMEOUT(folders.titles("showList").contains(QStringLiteral("Renamed")),
                                 10000);
        folders.click(QPoint(kDeleteX, kOwnRowY));
        QTRY_VERIFY_WITH_TIMEOUT(folders.pixelIs(QPoint(440, 340), 0xFFFFFF, 4), 10000);
        folders.program->key(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(!folders.titles("showList").contains(QStringLiteral("我的常用语")),
                                 10000);
        folders.click(kSheetClose);
        QTRY_VERIFY_WITH_TIMEOUT(!ScreenPixels::dimmed(folders.shot()), 10000);
        // The page reloaded its categories: the new one is the third row now.
        QCOMPARE(folders.titles("showList"),
                 QStringList({QStringLiteral("欢迎新人"), QStringLiteral("感谢礼物"),
                              QStringLiteral("Renamed")}));
        folders.shot().save(kShots + QStringLiteral("after-sheet.png"));
    }

    void moveHideAndShowCategories() {
        Folders folders;
        QVERIFY(folders.start());
        const auto rowY = [](int row) { return kFirstCategoryY + kCategoryPitch * row; };
        // The first below the last: to the end of the list.
        folders.drag(QPoint(kGripX, rowY(0)), QPoint(kGripX, rowY(2) + 18));
        QTRY_COMPARE_WITH_TIMEOUT(
            folders.titles("showList"),
            QStringList({QStringLiteral("感谢礼物"), QStringLiteral("我的常用语"),
                         QStringLiteral("欢迎新人")}),
            10000);
        // Hide the first row; open the hidden section and show 催单话术 again.
        folders.click(kFirstHideButton);
        QTRY_VERIFY_WITH_TIMEOUT(folders.titles("hiddenList").contains(QStringLiteral("感谢礼物")),
                                 10000);
        folders.click(kHiddenToggle);
        QPoint plus;
        QTRY_VERIFY_WITH_TIMEOUT(!(plus = ScreenPixels::firstFilled(folders.shot(), kCategoryCard,
                                                                    0x33BD52, 30, QPoint(4, 4)))
                                      .isNull(),
                                 10000);
        folders.shot().save(kShots + QStringLiteral("hidden-open.png"));
        folders.click(plus);
        QTRY_COMPARE_WITH_TIMEOUT(folders.titles("showList").last(), QStringLiteral("催单话术"),
                                  10000);
    }

    void linesCreatedEditedCopiedPagedAndDeleted() {
        Folders folders;
        QVERIFY(folders.start());
        // Create an own line in the first category.
        QVERIFY(folders.openEditorBy([&] { folders.click(kCreateButton); }));
        folders.shot().save(kShots + QStringLiteral("editor.png"));
        QVERIFY(folders.pixelIs(QPoint(130, 400), 0xF4F6FA, 4)); // the dialog's surface
        // The line's text, its first field, takes the keys as soon as it is open.
        folders.program->type(QStringLiteral("<b>new line</b>"));
        folders.click(kEditorSearch);
        folders.program->type(QStringLiteral("hello"));
        QVERIFY(folders.saveEditor());
        QTRY_COMPARE_WITH_TIMEOUT(folders.lines(1, 2).size(), 1, 10000);
        const QJsonObject created = folders.lines(1, 2).first().toObject();
        QCOMPARE(created.value(QStringLiteral("content")).toString(),
                 QStringLiteral("<b>new line</b>"));
        QCOMPARE(created.value(QStringLiteral("search")).toString(), QStringLiteral("hello"));

        // Edit it from "我的".
        QVERIFY(folders.chooseTab(kOwnTab));
        QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::count(folders.shot(), kLineMenus, 0x4E5969, 40) > 6,
                                 10000);
        QVERIFY(folders.openEditorBy(
            [&] { QVERIFY(folders.chooseLineMenu(folders.firstLineMenu(), 1)); }));
        folders.click(kEditorContent);
        folders.program->key(QStringLiteral("ctrl+a"));
        folders.program->type(QStringLiteral("edited"));
        QVERIFY(folders.saveEditor());
        QTRY_COMPARE_WITH_TIMEOUT(
            folders.lines(1, 2).first().toObject().value(QStringLiteral("content")).toString(),
            QStringLiteral("edited"), 10000);

        // Copy the first system line into an own one.
        QVERIFY(folders.chooseTab(kSystemTab));
        QVERIFY(folders.openEditorBy(
            [&] { QVERIFY(folders.chooseLineMenu(folders.firstLineMenu(), 1)); }));
        QVERIFY(folders.saveEditor());
        QTRY_COMPARE_WITH_TIMEOUT(folders.lines(1, 2).size(), 2, 10000);

        // Page through the system lines: the second page shows other lines.
        QVERIFY(folders.chooseTab(kSystemTab));
        const QImage firstPage = folders.shot().copy(kFirstLineText);
        folders.click(kNextPage);
        QTRY_VERIFY_WITH_TIMEOUT(folders.shot().copy(kFirstLineText) != firstPage, 10000);
        folders.shot().save(kShots + QStringLiteral("page-two.png"));

        // Delete an own line after the question.
        QVERIFY(folders.chooseTab(kOwnTab));
        QVERIFY(folders.chooseLineMenu(folders.firstLineMenu(), 2));
        QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::dimmed(folders.shot()), 10000);
        folders.program->key(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(folders.lines(1, 2).size(), 1, 10000);
    }

    void endedWithTheEditorOpen() {
        Folders folders;
        QVERIFY(folders.start());
        QVERIFY(folders.openEditorBy([&] { folders.click(kCreateButton); }));
        folders.click(kEditorContent);
        folders.program->type(QStringLiteral("unsaved"));
        folders.program->stop();
        QVERIFY(folders.program->visibleWindows().isEmpty());
        QVERIFY(folders.lines(1, 2).isEmpty());
    }
};

QTEST_MAIN(TestEntFolderWindow)
#include "tst_ent_folder_window.moc"
