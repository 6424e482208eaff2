// The script library in the real program against the stand-in, as a user goes through it: edit
// a script and see the list change, close the window with a draft open (it asks first), pin,
// delete, drag a row, manage folders in the folder sheet, and start a script on the board
// through the mode picker.
#include "../board_window/board_program.h"
#include "program_run.h"
#include "test_support.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstring>

namespace {
// Where the list's pieces sit in the 1200 x 800 window beside the sidebar.
constexpr int kHandleX = 310;
constexpr int kPillX = 948; // right of the pill's text
constexpr int kMoreX = 1067;
const QPoint kNewScript(1112, 133);
// The edit dialog (960 x 736, centred).
const QPoint kTitleField(290, 118);
const QPoint kEditorArea(760, 400);
const QPoint kFolderRow(290, 209);
// The folder sheet at the right edge.
const QPoint kAddFolder(1137, 40);
constexpr int kSheetHandleX = 872;
constexpr int kSheetMoreX = 1167;
constexpr int kSheetFirstRowY = 94;
constexpr int kSheetRowPitch = 56;

bool near(const QColor &color, QRgb target, int tolerance = 24) {
    const QColor want = QColor::fromRgb(target);
    return qAbs(color.red() - want.red()) < tolerance &&
           qAbs(color.green() - want.green()) < tolerance &&
           qAbs(color.blue() - want.blue()) < tolerance;
}

// The vertical centres of the start pills, top to bottom: one per row on show.
QList<int> rowCentres(const QImage &shot) {
    QList<int> centres;
    int runStart = -1;
    for (int y = 230; y < 740; ++y) {
        const bool accent = near(shot.pixelColor(kPillX, y), 0x249393);
        if (accent && runStart < 0)
            runStart = y;
        if (!accent && runStart >= 0) {
            if (y - runStart > 20)
                centres.append((runStart + y) / 2);
            runStart = -1;
        }
    }
    return centres;
}

// A dialog is open while its backdrop dims the window's white bottom-left corner.
bool dimmed(const QImage &shot) {
    return shot.pixelColor(8, shot.height() - 8).lightness() < 200;
}

// Asks the window to close as a window manager's close button (or Alt+F4) does: the
// WM_DELETE_WINDOW message of the window protocols.
bool requestClose(const QString &window) {
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return value;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window.toUInt();
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so the server has handled the request before this connection goes away.
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char *>(&event)));
    const bool sent = !error;
    free(error);
    xcb_disconnect(connection);
    return sent;
}

QJsonArray rows(const QJsonObject &reply) {
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("data")).toArray();
}

struct Library : ProgramWindow {
    StandinProcess standin;
    QString token;

    bool start() {
        if (!standin.started())
            return false;
        token = standin.signIn(QStringLiteral("library-test"));
        if (!open(standin.port(), {token, QStringLiteral("/phrases")}))
            return false;
        const bool shown =
            QTest::qWaitFor([this] { return rowCentres(shot()).size() >= 7; }, 15000);
        shot().save(buildPath(QStringLiteral("library_window_start.png")));
        return shown;
    }
    QList<qint64> scriptIds() const {
        QList<qint64> ids;
        for (const QJsonValue &row :
             rows(standin.get(QStringLiteral("/api/dialogue/index"),
                              QUrlQuery{{QStringLiteral("page"), QStringLiteral("1")},
                                        {QStringLiteral("limit"), QStringLiteral("100")}},
                              token)))
            ids.append(row.toObject().value(QStringLiteral("id")).toInteger());
        return ids;
    }
    QJsonObject script(qint64 id) const {
        return standin
            .get(QStringLiteral("/api/dialogue/find"),
                 QUrlQuery{{QStringLiteral("id"), QString::number(id)}}, token)
            .value(QStringLiteral("data"))
            .toObject();
    }
    QStringList folderTitles() const {
        QStringList titles;
        const QJsonArray folders =
            standin.post(QStringLiteral("/api/folder/index"), {}, token).value("data").toArray();
        for (const QJsonValue &folder : folders)
            titles.append(folder.toObject().value(QStringLiteral("title")).toString());
        return titles;
    }
    // Opens a row's menu and picks its entry (0 pin, 1 edit, 2 delete).
    bool chooseRowMenu(int rowY, int entry) const {
        click(QPoint(kMoreX, rowY));
        return chooseMenuEntry(entry, 3);
    }
    // The open popup menu is a window of its own; its entries share its height.
    bool chooseMenuEntry(int entry, int entries) const {
        if (!program->waitForWindows(2, 5000))
            return false;
        const QString menu = program->visibleWindows().last();
        const QRect area = program->geometry(menu);
        const int pitch = (area.height() - 12) / entries;
        program->click(menu, QPoint(area.width() / 2, 6 + pitch * entry + pitch / 2));
        return program->waitForWindows(1, 5000);
    }
    void drag(const QPoint &from, const QPoint &to) const { ProgramRun::drag(frame, from, to); }
};
} // namespace

class TestLibraryWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
            QFAIL("xdotool is missing: run tools/install-deps.sh");
    }

    void editSaveAndTheListShowsIt() {
        Library library;
        QVERIFY(library.start());
        const int firstRow = rowCentres(library.shot()).first();
        const QRect titleArea(328, firstRow - 26, 200, 20);
        const QImage before = library.shot().copy(titleArea);
        QVERIFY(library.chooseRowMenu(firstRow, 1));
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(library.shot()), 10000);
        QTest::qWait(500); // the script loads
        library.click(kTitleField);
        library.program->key(QStringLiteral("ctrl+a"));
        library.program->type(QStringLiteral("Edited title"));
        library.click(kEditorArea);
        library.program->key(QStringLiteral("ctrl+End"));
        library.program->type(QStringLiteral(" TYPED"));
        library.program->key(QStringLiteral("ctrl+s"));
        QTRY_VERIFY_WITH_TIMEOUT(!dimmed(library.shot()), 10000);
        const qint64 id = library.scriptIds().first();
        QCOMPARE(library.script(id).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Edited title"));
        QVERIFY(library.script(id)
                    .value(QStringLiteral("content"))
                    .toString()
                    .contains(QStringLiteral("TYPED")));
        // The list reloaded its page: the first row's title is drawn anew.
        QTRY_VERIFY_WITH_TIMEOUT(library.shot().copy(titleArea) != before, 10000);
    }

    // The edit dialog takes keys as soon as it opens: the title field has the focus, and Escape
    // asks before leaving (its question takes Return at once too).
    void editDialogTakesKeysAtOnce() {
        Library library;
        QVERIFY(library.start());
        library.click(kNewScript);
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(library.shot()), 10000);
        library.program->type(QStringLiteral("Typed at once"));
        library.click(kEditorArea);
        library.program->type(QStringLiteral("Body text"));
        library.program->key(QStringLiteral("ctrl+s"));
        QTRY_VERIFY_WITH_TIMEOUT(!dimmed(library.shot()), 10000);
        const qint64 id = library.scriptIds().first();
        QCOMPARE(library.script(id).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Typed at once"));

        const int scripts = library.scriptIds().size();
        library.click(kNewScript);
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(library.shot()), 10000);
        // The question is a second overlay over the dialog: the dialog's top darkens.
        const QPoint dialogTop(600, 120);
        const int openLightness = library.shot().pixelColor(dialogTop).lightness();
        library.program->key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(
            library.shot().pixelColor(dialogTop).lightness() < openLightness - 20, 10000);
        library.program->key(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(!dimmed(library.shot()), 10000);
        QCOMPARE(library.scriptIds().size(), scripts);
    }

    // Closing the window from the window system with a script being written asks the dialog's
    // own "确认返回" first: "取消" keeps the program and the draft, "确定" ends the program.
    void windowCloseAsksAboutTheDraft() {
        Library library;
        QVERIFY(library.start());
        library.click(kNewScript);
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(library.shot()), 10000);
        library.click(kEditorArea);
        library.program->type(QStringLiteral("draft not saved"));
        const QImage withDraft = library.shot();
        withDraft.save(buildPath(QStringLiteral("library_window_draft.png")));
        // The edit dialog's editor, away from the question's card in the middle.
        const QPoint editorCorner(1040, 720);
        QVERIFY(withDraft.pixelColor(editorCorner).lightness() > 230);
        const auto questionShown = [&] {
            return library.shot().pixelColor(editorCorner).lightness() < 200;
        };

        ProgramLog log;
        QVERIFY(requestClose(library.window));
        QVERIFY(log.waitFor(QStringLiteral("关闭窗口前询问未保存的内容")));
        QTRY_VERIFY_WITH_TIMEOUT(questionShown(), 10000);
        library.shot().save(buildPath(QStringLiteral("library_window_close_question.png")));
        QVERIFY(!library.program->waitForExit(0));
        library.program->key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!questionShown(), 10000);
        QVERIFY(!library.program->waitForExit(0));
        // The draft's first words, left of the caret, are still in the editor.
        const QRect draftWords(455, 88, 120, 32);
        QTRY_COMPARE_WITH_TIMEOUT(library.shot().copy(draftWords), withDraft.copy(draftWords),
                                  10000);

        QVERIFY(requestClose(library.window));
        QTRY_VERIFY_WITH_TIMEOUT(questionShown(), 10000);
        library.program->key(QStringLiteral("Return"));
        QVERIFY(library.program->waitForExit(15000));
    }

    void pinThenDelete() {
        Library library;
        QVERIFY(library.start());
        const QList<qint64> ids = library.scriptIds();
        QVERIFY(library.chooseRowMenu(rowCentres(library.shot()).at(2), 0));
        QTRY_COMPARE_WITH_TIMEOUT(library.scriptIds().first(), ids.at(2), 10000);
        QCOMPARE(library.script(ids.at(2)).value(QStringLiteral("is_top")).toInteger(), 1);

        // The pinned script is now the first row; deleting it asks first.
        QTest::qWait(500);
        QVERIFY(library.chooseRowMenu(rowCentres(library.shot()).first(), 2));
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(library.shot()), 10000);
        library.program->key(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(!library.scriptIds().contains(ids.at(2)), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!dimmed(library.shot()), 10000);
    }

    void dragARowBelowAnother() {
        Library library;
        QVERIFY(library.start());
        const QList<qint64> ids = library.scriptIds();
        const QList<int> centres = rowCentres(library.shot());
        // From the first row's handle to just above the fourth row's middle.
        library.drag(QPoint(kHandleX, centres.at(0)), QPoint(kHandleX, centres.at(3) - 10));
        QTRY_COMPARE_WITH_TIMEOUT(library.scriptIds().mid(0, 3),
                                  QList<qint64>({ids.at(1), ids.at(2), ids.at(0)}), 10000);
    }

    void foldersManagedInTheSheet() {
        Library library;
        QVERIFY(library.start());
        library.click(kNewScript);
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(library.shot()), 10000);
        library.click(kFolderRow);
        QTest::qWait(800); // slides in and loads

        // A name of blanks is refused; "A&B" is added as typed.
        library.click(kAddFolder);
        QTest::qWait(300);

        library.program->type(QStringLiteral("   "));
        library.program->key(QStringLiteral("Return"));
        QTest::qWait(800);
        QCOMPARE(library.folderTitles().size(), 3);
        library.click(kAddFolder);
        QTest::qWait(300);

        library.program->type(QStringLiteral("A&B"));
        library.program->key(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(library.folderTitles().contains(QStringLiteral("A&B")), 10000);
        QTest::qWait(500);
        QCOMPARE(library.folderTitles().first(), QStringLiteral("A&B"));

        // Rename the first folder through its menu.
        const auto rowY = [](int row) { return kSheetFirstRowY + kSheetRowPitch * row; };
        library.click(QPoint(kSheetMoreX, rowY(0)));
        QVERIFY(library.chooseMenuEntry(0, 2));
        QTest::qWait(300);
        library.program->key(QStringLiteral("ctrl+a"));
        library.program->type(QStringLiteral("Renamed"));
        library.program->key(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(library.folderTitles().first(), QStringLiteral("Renamed"), 10000);

        // Drag the first folder below the third.
        QTest::qWait(500);
        const QStringList before = library.folderTitles();
        library.drag(QPoint(kSheetHandleX, rowY(0)), QPoint(kSheetHandleX, rowY(3) - 10));
        QTRY_COMPARE_WITH_TIMEOUT(
            library.folderTitles(),
            QStringList({before.at(1), before.at(2), before.at(0), before.at(3)}), 10000);

        // Delete the last folder ("Weekly notes", with its scripts) after its question.
        QTest::qWait(500);
        library.click(QPoint(kSheetMoreX, rowY(3)));
        QVERIFY(library.chooseMenuEntry(1, 2));
        QTest::qWait(300);
        library.program->key(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(library.folderTitles().size(), 3, 10000);
        QVERIFY(!library.folderTitles().contains(before.at(3)));
    }

    // The start pill and the mode picker's middle card open the first row's script on the board
    // in the AI mode: the route, the board frame and the see-through board replace the library.
    void startAScriptOnTheBoard() {
        Library library;
        QVERIFY(library.start());
        const qint64 id = library.scriptIds().first();
        const QString mainHints =
            BoardProgram::windowProperty(library.window, QStringLiteral("WM_NORMAL_HINTS"));
        QVERIFY2(mainHints.contains(QStringLiteral("minimum size: 1000 by 700")),
                 qPrintable(mainHints));
        const QPoint emptySpot(5, library.frame.height() / 2);
        const QColor sidebarRow = library.shot().pixelColor(130, 169);
        QCOMPARE(BoardProgram::grabWindow(library.window).pixelColor(emptySpot).alpha(), 255);
        const ProgramLog log;
        library.click(QPoint(kPillX, rowCentres(library.shot()).first()));
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(library.shot()), 10000);
        // The middle card: the AI mode with this computer's microphone.
        library.click(QPoint(library.frame.width() / 2, library.frame.height() / 2));
        QVERIFY2(log.waitFor(QStringLiteral("路由/board/:id   /board/%1    ").arg(id), 15000),
                 qPrintable(log.text().right(2000)));
        // The board frame: its smaller minimum and its size kept for the next board.
        QTRY_VERIFY_WITH_TIMEOUT(
            BoardProgram::windowProperty(library.window, QStringLiteral("WM_NORMAL_HINTS"))
                .contains(QStringLiteral("minimum size: 300 by 300")),
            15000);
        QTRY_COMPARE_WITH_TIMEOUT(BoardProgram::preference(library.program->preferences(),
                                                           QStringLiteral("window_board_session_w"))
                                      .toDouble(),
                                  double(library.frame.width()), 10000);
        // The board's background at its default opacity of 0.7 where the sidebar was.
        QTRY_COMPARE_WITH_TIMEOUT(
            BoardProgram::grabWindow(library.window).pixelColor(emptySpot).alpha(), 179, 10000);
        const QImage board = library.shot();
        board.save(buildPath(QStringLiteral("library_window_board.png")));
        QVERIFY(board.pixelColor(130, 169) != sidebarRow);
        // Speech following: under the pointer the bar offers no play or loop chip.
        const QPoint middle = library.frame.center();
        ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(middle.x()),
                             QString::number(middle.y())});
        const QRect bar(0, library.frame.height() - 64, library.frame.width(), 64);
        QTRY_VERIFY_WITH_TIMEOUT(BoardProgram::brightPixels(library.shot(), bar) > 200, 10000);
        QCOMPARE(ScreenPixels::count(library.shot(), bar, 0x30DC9B), 0);
        // Speech following starts by itself in this mode: without a model it says where one goes.
        QVERIFY2(log.waitFor(QStringLiteral("toast: 未找到语音识别模型文件"), 15000),
                 qPrintable(log.text().right(2000)));
    }
};

QTEST_MAIN(TestLibraryWindow)
#include "tst_library_window.moc"
