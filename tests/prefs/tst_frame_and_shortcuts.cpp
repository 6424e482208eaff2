/*
 * Checks two users of the process-wide SystemAbility store: WindowFrameCache, which keeps window
 * sizes, and ShellShortcutPrefs, which keeps shortcut switches. The tests write raw values or call
 * a save method, then look at what the class under test reads back. Calling resetForTests()
 * between a save and a load stands for a restart, so the load has to rely on the file. The
 * shortcut tests also call reload() after changing the stored text and before asking isEnabled().
 */
#include "core/utils/shell_shortcut_prefs.h"
#include "core/utils/system_ability.h"
#include "core/utils/window_frame_cache.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

class TestFrameAndShortcuts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SystemAbility::resetForTests(); }
    void cleanup() { SystemAbility::resetForTests(); }

    void boardSizeNeedsBothPositiveValues_data() {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("height");
        QTest::addColumn<bool>("present");
        QTest::newRow("both") << QVariant(800.0) << QVariant(600.0) << true;
        QTest::newRow("height-absent") << QVariant(800.0) << QVariant() << false;
        QTest::newRow("zero-width") << QVariant(0.0) << QVariant(600.0) << false;
        QTest::newRow("negative-height") << QVariant(800.0) << QVariant(-1.0) << false;
    }
    void boardSizeNeedsBothPositiveValues() {
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QFETCH(bool, present);
        TestFolders folders;
        // An invalid QVariant means the key is never written, so the height-absent row tests a
        // missing key and not a stored zero.
        if (width.isValid())
            SystemAbility::saveLocalStorage("window_board_session_w", width.toDouble());
        if (height.isValid())
            SystemAbility::saveLocalStorage("window_board_session_h", height.toDouble());
        const auto size = WindowFrameCache::loadBoardSession();
        QCOMPARE(size.has_value(), present);
        if (present)
            QCOMPARE(*size, QSizeF(800, 600));
    }

    void beforeBoardRoundTrip() {
        TestFolders folders;
        QVERIFY(waitFor(WindowFrameCache::saveBeforeBoard(QSizeF(1200.5, 800))).ok());
        // The save has been waited for, so dropping the state here proves that the size reached
        // the file.
        SystemAbility::resetForTests();
        QCOMPARE(WindowFrameCache::loadBeforeBoard(), std::optional<QSizeF>(QSizeF(1200.5, 800)));
        // The two sizes are kept apart: saving one must not make the other appear.
        QVERIFY(!WindowFrameCache::loadBoardSession().has_value());
    }

    void clampIsPerAxis() {
        // The width 300 is raised to 400, while the height 900 is already above 500 and stays.
        QCOMPARE(WindowFrameCache::clampToMinimum(QSizeF(300, 900), QSizeF(400, 500)),
                 QSizeF(400, 900));
    }

    void onlyTrueEnables_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("disabled");
        // The number 1 does not count as true, so edit_copy is off as well.
        QTest::newRow("false-and-number")
            << R"({"line_f1":false,"edit_copy":1})" << QStringList{"line_f1", "edit_copy"};
        QTest::newRow("text-true") << R"({"board_next":"true"})" << QStringList{"board_next"};
        // Text that does not parse to an object switches nothing off.
        QTest::newRow("damaged") << R"({"line_f1":fal)" << QStringList{};
        QTest::newRow("not-an-object") << R"([false])" << QStringList{};
    }
    void onlyTrueEnables() {
        QFETCH(QString, stored);
        QFETCH(QStringList, disabled);
        TestFolders folders;
        SystemAbility::saveLocalStorage("shell_shortcut_enabled", stored);
        ShellShortcutPrefs::reload();
        // No row stores edit_paste, so it shows that an id without an entry is enabled.
        for (const char *id : {"line_f1", "edit_copy", "board_next", "edit_paste"})
            QCOMPARE(ShellShortcutPrefs::isEnabled(id), !disabled.contains(id));
    }

    void switchingPersistsOnlySwitchedIds() {
        TestFolders folders;
        SystemAbility::saveLocalStorage("shell_shortcut_enabled", QStringLiteral("garbage"));
        ShellShortcutPrefs::reload();
        QVERIFY(waitFor(ShellShortcutPrefs::setEnabled(ShellShortcutId::lineFn(3), false)).ok());
        // The garbage is replaced by a valid object that holds the one switched id, without
        // entries for the ids left alone.
        const QString stored = *SystemAbility::getLocalStorage<QString>("shell_shortcut_enabled");
        QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object(),
                 QJsonObject({{"line_f3", false}}));
        SystemAbility::resetForTests();
        ShellShortcutPrefs::reload();
        QVERIFY(!ShellShortcutPrefs::isEnabled("line_f3"));
        QVERIFY(ShellShortcutPrefs::isEnabled("line_f4"));
    }
};

QTEST_MAIN(TestFrameAndShortcuts)
#include "tst_frame_and_shortcuts.moc"
