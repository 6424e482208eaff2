/*
 * Builds the live-setting panels, for the text and for the guide line, as real widgets in a
 * window, and checks both what they show and what ends up in the settings store. PanelHost
 * prepares the window, the manual clock and the provider scope; a test then finds controls by
 * object name and drives them with mouse and key events. A save is seen through the provider's
 * changed signal, and the record is read back with stored(). Panels load their values
 * asynchronously, so tests that operate a control first wait for viewModel().loaded(). Checks that
 * nothing was saved run drainEvents() first, so that a pending write gets its chance to show.
 */
#include "core/utils/manual_clock.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/system_ability.h"
#include "features/setting_page/page_live_setting.h"
#include "features/setting_page/page_live_setting_line.h"
#include "features/setting_page/setting_chips.h"
#include "features/setting_page/setting_segments.h"
#include "features/setting_page/title_component.h"
#include "provider/provider_scope.h"
#include "provider/tavrin_setting_provider.h"
#include "test_support.h"
#include "widgets/dialog_sheet.h"
#include "widgets/setting_slider.h"
#include "widgets/toggle_switch.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

namespace {
// A program window with its own state objects, the stored settings given, on the manual clock.
struct PanelHost {
    // Members are destroyed in reverse order, so the window goes before the clock and the folders
    // it was used with.
    TestFolders folders;
    ManualClockScope clock;
    QWidget window;
    ProviderScope *scope;

    // The scope has to be registered before a panel is built, and the settings have to be stored
    // before the panel loads them. Settings left empty are not written at all, so such a test
    // starts from the record's own defaults.
    explicit PanelHost(QSize size, const QJsonObject &storedSettings = {}) {
        SystemAbility::resetForTests();
        scope = new ProviderScope(&window);
        ProviderScope::setApplicationScope(scope);
        window.resize(size);
        window.show();
        // The write is waited for here, so a test never builds its panel on a half-written record.
        // A failure ends the run, because QVERIFY cannot report from a constructor.
        if (!storedSettings.isEmpty() && !waitFor(settings().setConfig(storedSettings)).ok())
            qFatal("settings not stored");
    }
    ~PanelHost() { SystemAbility::resetForTests(); }

    TavrinSettingProvider &settings() { return scope->get<TavrinSettingProvider>(); }
    ModelLiveConfig stored() { return waitFor(settings().config()).value(); }

    // The panel is given its size before it is shown, because the sliders turn pixels into values
    // by their width. The width is capped at 720: a 1280 window gives 720, a 500 window gives 500.
    // The window is the parent and deletes the panel, so callers must not.
    template <typename Panel> Panel *panel(FromViewType origin) {
        auto *shown = new Panel(origin, &window);
        shown->setGeometry(0, 0, std::min(720, window.width()), window.height());
        shown->show();
        drainEvents();
        return shown;
    }
};

// The titles come in the order findChildren() returns them, so comparing the result with a list
// checks the order of the sections as well as their presence.
QStringList headings(QWidget *panel) {
    QStringList titles;
    for (TitleComponent *title : panel->findChildren<TitleComponent *>())
        titles << title->title();
    return titles;
}

// The search starts at the slider's parent and takes the first label with that name. It finds the
// right number only while each slider shares its direct parent with its own label and no other
// slider's.
QLabel *valueBeside(SettingSlider *slider) {
    return slider->parentWidget()->findChild<QLabel *>(QStringLiteral("sliderValue"));
}

// Sends one half of a key stroke with the auto-repeat flag set by the caller, which is what a held
// key needs. sendEvent() delivers at once and does not take ownership, so the event can live on
// the stack.
void sendKey(QWidget *to, QEvent::Type type, int key, bool autoRepeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(to, &event);
}

// The order is the order on the panel, and the tests pick entries 0, 5 and 10 by index. A heading
// added or moved here shifts those picks.
const QStringList kAllTextHeadings{QStringLiteral("悬浮窗形状(仅IOS,鸿蒙支持)"),
                                   QStringLiteral("对齐方式"),
                                   QStringLiteral("滚动语速（越大越快）"),
                                   QStringLiteral("字体"),
                                   QStringLiteral("字号"),
                                   QStringLiteral("悬浮窗透明度(越小越透明,仅安卓)"),
                                   QStringLiteral("台词颜色"),
                                   QStringLiteral("背景颜色"),
                                   QStringLiteral("行间距"),
                                   QStringLiteral("镜像模式（水平镜像）"),
                                   QStringLiteral("旋转90度")};

// Works on its own copy and keeps the order of what remains, so the constant list stays whole for
// the next row.
QStringList without(QStringList list, const QStringList &gone) {
    for (const QString &g : gone)
        list.removeAll(g);
    return list;
}
} // namespace

class TestPanelPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with the function of the same name without the _data suffix and runs that
    // once per row.
    void sectionsFollowTheOrigin_data() {
        QTest::addColumn<FromViewType>("origin");
        QTest::addColumn<QStringList>("expected");
        // Shape, window opacity and rotation: the board origins show none of them, which leaves 8
        // of the 11 headings.
        const QStringList phoneOnly{kAllTextHeadings[0], kAllTextHeadings[5], kAllTextHeadings[10]};
        QTest::newRow("board") << FromViewType::isFromNormalBoard
                               << without(kAllTextHeadings, phoneOnly);
        QTest::newRow("interaction-board")
            << FromViewType::isFromYuleBoard << without(kAllTextHeadings, phoneOnly);
        // The overlay drops only the opacity section and keeps shape and rotation, so 10 headings
        // remain.
        QTest::newRow("overlay") << FromViewType::isFromOverlay
                                 << without(kAllTextHeadings, {kAllTextHeadings[5]});
        QTest::newRow("console") << FromViewType::isFromRemote << kAllTextHeadings;
        QTest::newRow("remote-interaction")
            << FromViewType::isFromYuleRemoteBoard << kAllTextHeadings;
    }
    void sectionsFollowTheOrigin() {
        QFETCH(FromViewType, origin);
        QFETCH(QStringList, expected);
        PanelHost host({1280, 800});
        auto *panel = host.panel<PageLiveSetting>(origin);
        QCOMPARE(headings(panel), expected);
        for (TitleComponent *title : panel->findChildren<TitleComponent *>())
            QCOMPARE(title->findChild<QLabel *>("titleText")->textFormat(), Qt::PlainText);
        // The rotate button must come and go together with its heading: absent for the two board
        // origins, present for the other three.
        QCOMPARE(bool(panel->findChild<QToolButton *>("rotate")),
                 expected.contains(kAllTextHeadings[10]));
    }

    void storedValuesShowAsStored() {
        PanelHost host({1280, 800},
                       {{QStringLiteral("speedValue"), 5},
                        {QStringLiteral("fontSizeValue"), 41.5},
                        {QStringLiteral("opacityValue"), 0},
                        {QStringLiteral("alignType"), QStringLiteral("right")},
                        {QStringLiteral("lineHeightValue"), 1.6},
                        {QStringLiteral("fontColorValueChoice"), 5},
                        {QStringLiteral("fontFamilyValueChoice"), QStringLiteral("kaiti")},
                        {QStringLiteral("isMirror"), true}});
        // The console origin is used because it has every section; the board origins have no
        // opacity section to look at.
        auto *panel = host.panel<PageLiveSetting>(FromViewType::isFromRemote);
        QTRY_VERIFY(panel->viewModel().loaded());
        auto *speed = panel->findChild<SettingSlider *>("speedValue");
        auto *size = panel->findChild<SettingSlider *>("fontSizeValue");
        auto *opacity = panel->findChild<SettingSlider *>("opacityValue");
        // Off the sliders' grids (steps of 1.98 from 1; whole steps from 14), shown as stored.
        QCOMPARE(speed->value(), 5.0);
        // The label shows whole numbers while the slider keeps the exact value: 41.5 stays 41.5 on
        // the slider and reads 42 beside it.
        QCOMPARE(valueBeside(speed)->text(), QStringLiteral("5"));
        QCOMPARE(size->value(), 41.5);
        QCOMPARE(valueBeside(size)->text(), QStringLiteral("42"));
        // A stored opacity of 0 sits at the slider's lower end.
        QCOMPARE(opacity->positionOf(opacity->value()), opacity->positionOf(1));
        // Segments count from 0, so the stored "right" is the third one, and so is a line height
        // of 1.6.
        QCOMPARE(panel->findChild<SettingSegments *>("alignType")->selected(), 2);
        QCOMPARE(panel->findChild<SettingSegments *>("lineHeightValue")->selected(), 2);
        auto *colors = panel->findChild<ColorChipRow *>("fontColorValueChoice");
        // The mark sits on the chosen chip alone; the neighbour is checked so that an index off by
        // one would show.
        QCOMPARE(colors->chip(5)->mark(), QStringLiteral("✌️"));
        QCOMPARE(colors->chip(4)->mark(), QString());
        // The stored name here is kaiti, yet the box named for wenkai is the one selected: the
        // panel treats the two names as the same choice.
        QVERIFY(panel->findChild<FontChoiceBox *>("fontChoice_wenkai")->isSelected());
        QVERIFY(panel->findChild<ToggleSwitch *>("isMirror")->isChecked());
    }

    void aTrackClickStoresLikeADragEnd() {
        PanelHost host({1280, 800});
        auto *panel = host.panel<PageLiveSetting>(FromViewType::isFromNormalBoard);
        QTRY_VERIFY(panel->viewModel().loaded());
        auto *speed = panel->findChild<SettingSlider *>("speedValue");
        QSignalSpy saved(&host.settings(), &TavrinSettingProvider::changed);
        const QPoint at(speed->width() * 3 / 4, speed->height() / 2);
        // Read before the click, so the expected value comes from the slider's geometry and not
        // from the state the click leaves behind.
        const double expected = speed->valueAt(at.x());
        // A click is a press and a release at one point, so it counts as a drag that ends where it
        // began and gives exactly one save.
        QTest::mouseClick(speed, Qt::LeftButton, {}, at);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(host.stored().speedValue, expected);
        QCOMPARE(valueBeside(speed)->text(), QString::number(std::lround(expected)));
    }

    void aDragStoresOnlyItsEnd() {
        PanelHost host({1280, 800});
        auto *panel = host.panel<PageLiveSetting>(FromViewType::isFromNormalBoard);
        QTRY_VERIFY(panel->viewModel().loaded());
        auto *size = panel->findChild<SettingSlider *>("fontSizeValue");
        QSignalSpy saved(&host.settings(), &TavrinSettingProvider::changed);
        const int y = size->height() / 2;
        QTest::mousePress(size, Qt::LeftButton, {}, QPoint(20, y));
        for (int x : {60, 140, 260}) {
            // Built by hand to look like a move in mid-drag: no button caused the event, but the
            // left one is still held down.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), size->mapToGlobal(QPointF(x, y)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(size, &move);
            // The number follows the drag; nothing is written.
            QCOMPARE(valueBeside(size)->text(), QString::number(std::lround(size->valueAt(x))));
        }
        drainEvents();
        QCOMPARE(saved.size(), 0);
        // Nothing was stored for this host, so 23 is the record's own default and shows that the
        // three moves left it alone.
        QCOMPARE(host.stored().fontSizeValue, 23.0);
        // The release is what saves: one write, with the value under x = 260, the last point of
        // the drag.
        QTest::mouseRelease(size, Qt::LeftButton, {}, QPoint(260, y));
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(host.stored().fontSizeValue, size->valueAt(260));
    }

    // One key step stores like a drag end; a held key stores once, when it is let go.
    void keyStepsStoreWhenTheKeyIsReleased() {
        // The start value lies between grid points 4.96 and 6.94, so one step right must land on
        // 6.94 and not on 5 + 1.98 = 6.98.
        PanelHost host({1280, 800}, {{QStringLiteral("speedValue"), 5}});
        auto *panel = host.panel<PageLiveSetting>(FromViewType::isFromNormalBoard);
        QTRY_VERIFY(panel->viewModel().loaded());
        auto *speed = panel->findChild<SettingSlider *>("speedValue");
        QSignalSpy saved(&host.settings(), &TavrinSettingProvider::changed);
        QTest::keyClick(speed, Qt::Key_Right);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(host.stored().speedValue, 1 + 3 * 1.98); // from 5 to the next point of the grid

        sendKey(speed, QEvent::KeyPress, Qt::Key_Left, false);
        // A held key arrives as release and press pairs flagged as auto-repeat, so a release
        // counts as letting go only without that flag. The first press and three repeats make four
        // steps left: 6.94, 4.96, 2.98, 1, and then 1 again, the lower end.
        for (int i = 0; i < 3; ++i) {
            sendKey(speed, QEvent::KeyRelease, Qt::Key_Left, true);
            sendKey(speed, QEvent::KeyPress, Qt::Key_Left, true);
        }
        drainEvents();
        QCOMPARE(saved.size(), 1);
        sendKey(speed, QEvent::KeyRelease, Qt::Key_Left, false);
        QTRY_COMPARE(saved.size(), 2);
        QCOMPARE(host.stored().speedValue, 1.0);
    }

    void aChipTappedWhileChosenDoesNothing() {
        PanelHost host({1280, 800}, {{QStringLiteral("backgroundColorValueChoice"), 2}});
        auto *panel = host.panel<PageLiveSetting>(FromViewType::isFromNormalBoard);
        QTRY_VERIFY(panel->viewModel().loaded());
        auto *row = panel->findChild<ColorChipRow *>("backgroundColorValueChoice");
        QSignalSpy saved(&host.settings(), &TavrinSettingProvider::changed);
        // Chip 2 is the stored colour. The count stays at 0 here, so the single save seen after
        // the tap on chip 7 belongs to that tap.
        QTest::mouseClick(row->chip(2), Qt::LeftButton);
        drainEvents();
        QCOMPARE(saved.size(), 0);
        QTest::mouseClick(row->chip(7), Qt::LeftButton);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(host.stored().backgroundColorValueChoice, 7);
        QCOMPARE(row->chip(7)->mark(), QStringLiteral("✌️"));
        QCOMPARE(row->chip(2)->mark(), QString());
    }

    // Unlike a colour chip, a segment or a font that is already chosen is chosen again: stored
    // and, from the console, sent to the phone once more.
    void aChoiceTappedWhileChosenIsSentAgain() {
        PanelHost host({1280, 800}, {{QStringLiteral("alignType"), QStringLiteral("left")}});
        auto *panel = host.panel<PageLiveSetting>(FromViewType::isFromRemote);
        QTRY_VERIFY(panel->viewModel().loaded());
        QSignalSpy saved(&host.settings(), &TavrinSettingProvider::changed);
        auto *align = panel->findChild<SettingSegments *>("alignType");
        QCOMPARE(align->selected(), 0);
        // The segments are parts of one widget, so the click is aimed at the middle of the first
        // segment's rectangle.
        QTest::mouseClick(align, Qt::LeftButton, {}, align->segmentRect(0).center());
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(host.stored().alignType, QStringLiteral("left"));
        QTest::mouseClick(panel->findChild<FontChoiceBox *>("fontChoice_"), Qt::LeftButton);
        QTRY_COMPARE(saved.size(), 2);
    }

    void guideLineReachFollowsTheWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("reach");
        // The guide line can go down to 310 in the larger window and to 210 in the one that is
        // only 560 high.
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 310.0;
        QTest::newRow("1000x560") << QSize(1000, 560) << 210.0;
    }
    void guideLineReachFollowsTheWindow() {
        QFETCH(QSize, window);
        QFETCH(double, reach);
        // 300 fits the reach of 310 but exceeds 210, so the second row tests a stored value the
        // slider cannot reach.
        PanelHost host(window, {{QStringLiteral("sublinePositionValue"), 300}});
        auto *panel = host.panel<PageLiveSettingLine>(FromViewType::isFromNormalBoard);
        QTRY_VERIFY(panel->viewModel().loaded());
        auto *position = panel->findChild<SettingSlider *>("sublinePositionValue");
        QCOMPARE(position->maximum(), reach);
        // In the small window the thumb rests at the 210 end while the label still reads 300.
        // Showing a panel must not alter the record, so the limit applies to the thumb only.
        QCOMPARE(position->positionOf(position->value()),
                 position->positionOf(std::min(300.0, reach)));
        QCOMPARE(valueBeside(position)->text(), QStringLiteral("300"));
        drainEvents();
        QCOMPARE(host.stored().sublinePositionValue, 300); // kept until the user drags
    }

    void guideLineOpacityToTheFarLeftStoresZero() {
        PanelHost host({1280, 800});
        auto *panel = host.panel<PageLiveSettingLine>(FromViewType::isFromNormalBoard);
        QTRY_VERIFY(panel->viewModel().loaded());
        auto *opacity = panel->findChild<SettingSlider *>("sublineOpacityValue");
        // At x = 0 the guide line's opacity must reach a true 0, in the label as well as in the
        // record.
        QTest::mouseClick(opacity, Qt::LeftButton, {}, QPoint(0, opacity->height() / 2));
        QTRY_COMPARE(host.stored().sublineOpacityValue, 0);
        QCOMPARE(valueBeside(opacity)->text(), QStringLiteral("0"));
        QCOMPARE(headings(panel), (QStringList{QStringLiteral("辅助线距离顶部位置"),
                                               QStringLiteral("辅助线透明度(越小越透明)"),
                                               QStringLiteral("辅助线颜色")}));
    }

    // The text panel may take 92% of the window's height and the guide line panel 70%. The low and
    // the narrow window make the other limits count.
    void dialogsTakeTheirShareOfTheWindow_data() {
        QTest::addColumn<bool>("line");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("share");
        QTest::newRow("text") << false << QSize(1280, 800) << 0.92;
        QTest::newRow("text-low") << false << QSize(1280, 420) << 0.92;
        QTest::newRow("line") << true << QSize(1280, 800) << 0.7;
        QTest::newRow("line-narrow") << true << QSize(500, 900) << 0.7;
    }
    void dialogsTakeTheirShareOfTheWindow() {
        QFETCH(bool, line);
        QFETCH(QSize, window);
        QFETCH(double, share);
        PanelHost host(window);
        // The future is kept because it completes when the dialog closes, which the end of the
        // test waits for.
        const Future<int> closed =
            line ? PageLiveSettingLine::showDialog(&host.window, FromViewType::isFromNormalBoard)
                 : PageLiveSetting::showDialog(&host.window, FromViewType::isFromNormalBoard);
        auto *dialog = host.window.findChild<OverlayDialog *>();
        QVERIFY(dialog);
        auto *sheet = dialog->findChild<DialogSheet *>();
        QTRY_VERIFY(sheet->isVisible());
        // A 1280 window leaves room for the full 720, while in the 500 wide one the sheet shrinks
        // to the window less both insets.
        QCOMPARE(sheet->width(), std::min(720, window.width() - 2 * DialogSheet::horizontalInset));
        // The smaller limit wins. At a height of 420 the share allows int(386.4) = 386, unless the
        // two vertical insets leave less.
        const int allowed = std::min(int(window.height() * share),
                                     window.height() - 2 * DialogSheet::verticalInset);
        QVERIFY(sheet->height() <= allowed);
        if (window.height() < 500)
            QCOMPARE(sheet->height(), allowed); // the panel is longer: it scrolls
        // The point (2, 2) lies on the backdrop outside the sheet, and a click there closes the
        // dialog.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(waitFor(closed, 5000).ok());
        // The dialog may outlive the completed future by some turns of the event loop, so its
        // removal is polled for.
        QTRY_VERIFY(!host.window.findChild<OverlayDialog *>());
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPanelPages)
#include "tst_panel_pages.moc"
