/*
 * Drives a rich text editor through its toolbar, text area and colour menus and checks the
 * manuscript markup that its controller gives back. A test typically builds a fixture, loads a
 * manuscript, sets a selection on the controller, then clicks a toolbar button or sends key, mouse
 * and drop events, and reads the result from the controller or the widgets. The controller is the
 * meeting point: a change made through either widget is read there as markup, so the tests need no
 * access to the document's formats. Timed behaviour runs on a manual clock, which stands still
 * until a test advances it. The remaining tests compare font glyphs and check the auto-scroll
 * speed as a plain calculation.
 */
#include "core/utils/manual_clock.h"
#include "features/phrases_page/editor/color_menu_popup.h"
#include "features/phrases_page/editor/editor_font.h"
#include "features/phrases_page/editor/editor_palette.h"
#include "features/phrases_page/editor/rich_text_area.h"
#include "features/phrases_page/editor/rich_text_controller.h"
#include "features/phrases_page/editor/rich_text_editor.h"
#include "features/phrases_page/editor/rich_text_toolbar.h"
#include "features/phrases_page/editor/toolbar_buttons.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDropEvent>
#include <QGlyphRun>
#include <QMimeData>
#include <QRawFont>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Members are built in declaration order and destroyed in reverse, so the clock is in place before
// any widget exists and the editor goes before the controller and window it points to. Keep that
// order when adding members.
struct EditorFixture {
    EditorFixture()
        : editor(&controller, &window) {
        window.resize(600, 400);
        // The editor gets the window's full 600 by 400 size, because no layout is installed to do
        // it. Tests that depend on line wrapping or on the scroll bar rest on this size.
        editor.setGeometry(0, 0, 600, 400);
        window.show();
        // Waits until the window is really on screen, since focus, visibility and cursor geometry
        // are checked later.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    ToolbarIconButton *button(const char *name) {
        return editor.toolbar()->button(QString::fromLatin1(name));
    }
    // Returns the first popup found below the window, or null if the click opened none. An earlier
    // menu must therefore be gone before the next is opened, or the old one could be returned.
    ColorMenuPopup *openMenu(const char *arrow) {
        button(arrow)->click();
        return window.findChild<ColorMenuPopup *>();
    }
    // Rows come in the order in which the card's children were added, which is what lets tests
    // pick one by index: 0 is the default entry and the colours follow.
    QList<QAbstractButton *> menuRows(ColorMenuPopup *menu) {
        return menu->card()->findChildren<QAbstractButton *>();
    }

    // Replaces real waiting: flashes, deferred scrolling and auto-scroll ticks happen when a test
    // calls advance().
    ManualClockScope clock;
    QWidget window;
    RichTextController controller;
    RichTextEditor editor;
};

// The faces and glyphs that draw `text` in `font`, in a stable order.
QStringList drawnGlyphs(const QString &text, const QFont &font) {
    // Lays the text out as one line and reads back the glyph runs. When a character is missing
    // from the main face, another face draws it in a run of its own, so the result shows which
    // fallback faces were chosen as well as which glyphs.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList glyphs;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        QStringList indexes;
        for (quint32 index : run.glyphIndexes())
            indexes << QString::number(index);
        // One entry per run, in the form family/style:index,index. Glyph indexes mean something
        // only within their own face, so the face has to be part of the text compared.
        glyphs << run.rawFont().familyName() + u'/' + run.rawFont().styleName() + u':' +
                      indexes.join(u',');
    }
    // Sorting makes two results equal even if the layout lists the same runs in another order.
    glyphs.sort();
    return glyphs;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot of the same name without that ending then runs once per row.
class TestRichTextEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boldButtonFollowsTheSelection() {
        EditorFixture f;
        f.controller.loadManuscript(QStringLiteral("<b>abc</b>def"));
        // The whole selection is bold, so the button shows as selected and a click removes the
        // bold.
        f.controller.setSelection(0, 3);
        QVERIFY(f.button("bold")->isSelected());
        f.button("bold")->click();
        QCOMPARE(f.controller.manuscript(), QStringLiteral("abcdef"));
        QVERIFY(!f.button("bold")->isSelected());

        f.controller.loadManuscript(QStringLiteral("<b>abc</b>def"));
        // Characters 1 to 5 are "bcde", half bold and half plain. A mixed selection counts as not
        // bold, so the click makes all of it bold, and it joins the bold "a" before it into a
        // single run.
        f.controller.setSelection(1, 5);
        QVERIFY(!f.button("bold")->isSelected());
        f.button("bold")->click();
        QCOMPARE(f.controller.manuscript(), QStringLiteral("<b>abcde</b>f"));
        QVERIFY(f.button("bold")->isSelected());
        // Clicking the toolbar must leave the keyboard in the text, so that the user can go on
        // typing.
        QVERIFY(f.editor.textArea()->hasFocus());
    }

    void pickedColoursAreRememberedForTheRun() {
        {
            // The inner scope destroys this editor before the second one is built, so the colour
            // checked at the end must have been kept outside the editor.
            EditorFixture f;
            f.controller.loadManuscript(QStringLiteral("abc"));
            f.controller.setSelection(0, 1);
            ColorMenuPopup *menu = f.openMenu("colorMenu");
            QVERIFY(menu);
            const QList<QAbstractButton *> rows = f.menuRows(menu);
            QCOMPARE(rows.size(), 28); // "默认" and 27 colours: no white
            QCOMPARE(rows.first()->text(), QStringLiteral("默认"));
            for (QAbstractButton *row : rows)
                QVERIFY(row->text() != QStringLiteral("#FFFFFF"));
            // Index 2 is the second colour, as index 0 is the default entry.
            QCOMPARE(rows[2]->text(), QStringLiteral("#0086FF"));
            rows[2]->click();
            QCOMPARE(f.controller.manuscript(), QStringLiteral("<fc color=\"#0086FF\">a</fc>bc"));
            f.controller.setSelection(2, 3);
            // The main button applies the last picked colour straight away, without opening the
            // menu.
            f.button("color")->click();
            QCOMPARE(f.controller.manuscript(),
                     QStringLiteral("<fc color=\"#0086FF\">a</fc>b<fc color=\"#0086FF\">c</fc>"));
        }
        EditorFixture later;
        // QRgb carries alpha in its top byte, hence the leading FF; QColor::fromRgb ignores that
        // byte and yields an opaque colour.
        QCOMPARE(later.editor.toolbar()->lastTextColor(), QRgb(0xFF0086FF));
        QCOMPARE(later.button("color")->barColor(), QColor::fromRgb(0x0086FF));
    }

    void defaultRemovesTheBackgroundAndKeepsTheLastColour() {
        EditorFixture f;
        f.controller.loadManuscript(QStringLiteral("<mark color=\"#FBFC7F\">ab</mark>"));
        // Read at run time instead of written as a constant, because the remembered colour may
        // already have been changed by an earlier test.
        const QRgb before = f.editor.toolbar()->lastBgColor();
        f.controller.setSelection(0, 2);
        ColorMenuPopup *menu = f.openMenu("backgroundMenu");
        const QList<QAbstractButton *> rows = f.menuRows(menu);
        // The default entry and 28 colours, one more than the text colour menu offers.
        QCOMPARE(rows.size(), 29);
        rows.first()->click();
        QCOMPARE(f.controller.manuscript(), QStringLiteral("ab"));
        QCOMPARE(f.editor.toolbar()->lastBgColor(), before);
    }

    void menuClosesOnEscapeAndOutsidePress() {
        EditorFixture f;
        // QPointer becomes null when the popup is deleted, so the checks below prove that it is
        // destroyed and not merely hidden. QTRY_VERIFY keeps the event loop running while it
        // waits, which lets a deferred deletion happen.
        QPointer<ColorMenuPopup> menu = f.openMenu("colorMenu");
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu);
        menu = f.openMenu("colorMenu");
        // The point (2, 2) is in the popup's own coordinates, so the popup widget reaches beyond
        // its card and receives the press that closes it.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(!menu);
        QCOMPARE(f.controller.manuscript(), QString());
    }

    // Start and end count characters of the plain text, where tags count nothing and a line break
    // counts one. In "Title\nnext" the range 0 to 6 takes in the break, while 0 to 5 stops just
    // before it.
    void clearFormat_data() {
        QTest::addColumn<QString>("manuscript");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("cleared");
        QTest::newRow("heading-line-with-its-end")
            << "<h1><b>Title</b></h1>\nnext" << 0 << 6 << "Title\nnext";
        // The heading belongs to the line, so it survives unless the line's end is selected too.
        // The bold belongs to the characters and goes in both cases.
        QTest::newRow("heading-line-without-its-end")
            << "<h1><b>Title</b></h1>\nnext" << 0 << 5 << "<h1>Title</h1>\nnext";
        QTest::newRow("every-style")
            << "<b><i><u color=\"#FF0000\"><mark color=\"#0000FF\">x</mark></u></i></b>y" << 0 << 2
            << "xy";
        // Clearing the middle of a run splits it, leaving the parts on both sides bold.
        QTest::newRow("part-of-a-run") << "<b>abc</b>" << 1 << 2 << "<b>a</b>b<b>c</b>";
    }
    void clearFormat() {
        QFETCH(QString, manuscript);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, cleared);
        EditorFixture f;
        f.controller.loadManuscript(manuscript);
        f.controller.setSelection(start, end);
        f.editor.toolbar()->clearButton()->click();
        QCOMPARE(f.controller.manuscript(), cleared);
    }

    void clearFormatOnACaretDropsThePendingBold() {
        EditorFixture f;
        f.controller.loadManuscript(QStringLiteral("<b>ab</b>"));
        // A caret right after bold text would normally pass the bold on to the next typed
        // character. With nothing selected, clearing has to act on that pending format and leave
        // "ab" as it is.
        f.controller.setSelection(2, 2);
        f.editor.textArea()->setFocus();
        f.editor.toolbar()->clearButton()->click();
        QTest::keyClicks(f.editor.textArea(), QStringLiteral("c"));
        QCOMPARE(f.controller.manuscript(), QStringLiteral("<b>ab</b>c"));
    }

    void clearButtonFlashesFor240ms() {
        EditorFixture f;
        ToolbarTextButton *button = f.editor.toolbar()->clearButton();
        QCOMPARE(button->text(), QStringLiteral("清除格式"));
        button->click();
        QVERIFY(button->isTinted());
        // One millisecond before the end the flash is still on; the next advance reaches exactly
        // 240 ms and ends it.
        f.clock.clock().advance(239);
        QVERIFY(button->isFlashing());
        f.clock.clock().advance(1);
        QVERIFY(!button->isTinted());
    }

    void toolbarTexts() {
        EditorFixture f;
        const QList<std::pair<const char *, QString>> tips = {{"undo", "撤销"},
                                                              {"redo", "回退"},
                                                              {"bold", "加粗"},
                                                              {"italic", "斜体"},
                                                              {"underline", "下划线"},
                                                              {"color", "文字颜色"},
                                                              {"colorMenu", "选择文字颜色"},
                                                              {"background", "背景颜色"},
                                                              {"backgroundMenu", "选择背景颜色"}};
        for (const auto &[name, tip] : tips)
            QCOMPARE(f.button(name)->toolTip(), tip);
        QCOMPARE(f.editor.toolbar()->height(), 56);
        QCOMPARE(f.editor.textArea()->placeholderText(), QStringLiteral("请输入台词"));
    }

    void undoAndRedoButtons() {
        EditorFixture f;
        f.controller.loadManuscript(QStringLiteral("ab"));
        f.editor.textArea()->setFocus();
        f.controller.setSelection(2, 2);
        QTest::keyClicks(f.editor.textArea(), QStringLiteral("c"));
        QCOMPARE(f.controller.manuscript(), QStringLiteral("abc"));
        f.button("undo")->click();
        QCOMPARE(f.controller.manuscript(), QStringLiteral("ab"));
        // Loading is not an undo step, so the second undo finds nothing to take back and "ab"
        // stays. It must not use up the redo step either, as the redo below still brings back the
        // "c".
        f.button("undo")->click();
        QCOMPARE(f.controller.manuscript(), QStringLiteral("ab"));
        f.button("redo")->click();
        QCOMPARE(f.controller.manuscript(), QStringLiteral("abc"));
    }

    // The scale is size / 18, held between 0.5 and 3, and the pixel size is 18 times the scale.
    // Size 4 would give 0.22, so it becomes 0.5 and 9 px; size 90 would give 5, so it becomes 3
    // and 54 px.
    void previewScale_data() {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("pixels");
        QTest::newRow("12") << 12.0 << 12.0 / 18 << 12;
        QTest::newRow("18") << 18.0 << 1.0 << 18;
        QTest::newRow("36") << 36.0 << 2.0 << 36;
        QTest::newRow("clamped-low") << 4.0 << 0.5 << 9;
        QTest::newRow("clamped-high") << 90.0 << 3.0 << 54;
    }
    void previewScale() {
        QFETCH(double, size);
        QFETCH(double, scale);
        QFETCH(int, pixels);
        EditorFixture f;
        f.controller.loadManuscript(QStringLiteral("<b>x</b>"));
        f.editor.setPreviewFontSize(size);
        QVERIFY(qAbs(f.editor.previewScale() - scale) < 1e-9);
        QCOMPARE(f.controller.document()->defaultFont().pixelSize(), pixels);
        // Only the text is scaled: the toolbar keeps its height and the preview size leaves no
        // trace in the manuscript.
        QCOMPARE(f.editor.toolbar()->height(), 56);
        QCOMPARE(f.controller.manuscript(), QStringLiteral("<b>x</b>"));
    }

    void displayFontDrawsWhatTheAreaFontDraws_data() {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("regular") << false << false;
        QTest::newRow("bold") << true << false;
        QTest::newRow("italic") << false << true;
        QTest::newRow("bold-italic") << true << true;
    }
    void displayFontDrawsWhatTheAreaFontDraws() {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFont plain = QApplication::font();
        plain.setPixelSize(24);
        // Both fonts start from the application font at the same pixel size, so a difference in
        // the glyphs can only come from what editorDisplayFont changes.
        QFont display = editorDisplayFont(QApplication::font(), 24);
        QCOMPARE(display.pixelSize(), 24);
        // The loop goes over pointers so that the style is set on the two fonts themselves. It is
        // set after the display font is made, so the font must still match when bold or italic is
        // added later.
        for (QFont *font : {&plain, &display}) {
            font->setBold(bold);
            font->setItalic(italic);
        }
        // Chinese text, Latin letters, digits, curly quotes, a dash and a circled digit are mixed
        // because a single face may not cover them all, which puts the fallback choice to the
        // test.
        const QString text = QStringLiteral("大家好，欢迎来到直播间。Live 123 “引号” — ①");
        QCOMPARE(drawnGlyphs(text, display), drawnGlyphs(text, plain));
    }

    // A long paste is shown at once where it began, then the view goes to the caret after it
    // once the text up to there is laid out, unless the user scrolled meanwhile.
    void longPasteShowsTheCaretOnceLaidOut_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("toTheEnd");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("scrolled-by-hand") << "scroll" << false;
        QTest::newRow("typed") << "type" << true;
    }
    void longPasteShowsTheCaretOnceLaidOut() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, toTheEnd);
        EditorFixture f;
        RichTextArea *area = f.editor.textArea();
        QScrollBar *bar = area->verticalScrollBar();
        const QString line = QStringLiteral("大家好，欢迎来到直播间。Live 123\n");
        auto *data = new QMimeData;
        // Each line has 21 characters with its break, so 84,000 are pasted, enough to have the
        // scrolling deferred.
        data->setText(line.repeated(4000));
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        area->setFocus();
        QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
        // characterCount() includes the final paragraph separator, so the last caret position is
        // one less.
        const int end = f.controller.document()->characterCount() - 1;
        QCOMPARE(f.controller.selectionStart(), end);
        QCOMPARE(area->textCursor().position(), end);
        // The caret is already at the end while the view is still at the top; the flag says that a
        // scroll to the caret is pending.
        QVERIFY(area->isFollowingCaret());
        QCOMPARE(bar->value(), 0);
        if (meanwhile == u"scroll") {
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        } else if (meanwhile == u"type") {
            QTest::keyClicks(area, QStringLiteral("x"));
            // The typed character lands at the caret after all the pasted text, even though the
            // view has not caught up. The last "\n" ends the final paragraph.
            QCOMPARE(f.controller.plainText(), line.repeated(4000) + QStringLiteral("x\n"));
        }
        // Taken after the manual scroll, so that the check below shows the pending scroll left the
        // user's position alone.
        const int before = bar->value();
        // Advancing by zero runs the work that is already due without moving time. In all three
        // rows the following has ended afterwards.
        f.clock.clock().advance(0);
        QVERIFY(!area->isFollowingCaret());
        if (toTheEnd) {
            QVERIFY(bar->value() > 0);
            QVERIFY(area->viewport()->rect().contains(area->cursorRect()));
        } else {
            QCOMPARE(bar->value(), before);
        }
    }

    void shortPasteShowsTheCaretAtOnce() {
        EditorFixture f;
        RichTextArea *area = f.editor.textArea();
        auto *data = new QMimeData;
        // Only 1,500 characters: the view must be at the caret without any advance of the clock.
        data->setText(QStringLiteral("line\n").repeated(300));
        QGuiApplication::clipboard()->setMimeData(data);
        area->setFocus();
        QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!area->isFollowingCaret());
        QVERIFY(area->verticalScrollBar()->value() > 0);
        QVERIFY(area->viewport()->rect().contains(area->cursorRect()));
    }

    // In a view 400 px high, the zones begin 56 px inside the top and bottom edges. The speed is 8
    // plus 12 for every 56 px of depth, negative upwards and limited to 38. At y = 345 the depth
    // is 345 - 344 = 1, giving 8 + 12 / 56; at y = -20 it is 56 + 20 = 76.
    void autoScrollSpeed_data() {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("delta");
        QTest::newRow("middle") << 200.0 << 0.0;
        QTest::newRow("inner-edge-bottom") << 345.0 << 8.0 + 12.0 / 56;
        QTest::newRow("20-px-above-top") << -20.0 << -(76.0 / 56 * 12 + 8);
        QTest::newRow("far-below") << 1000.0 << 38.0;
    }
    void autoScrollSpeed() {
        QFETCH(double, y);
        QFETCH(double, delta);
        QVERIFY(qAbs(RichTextArea::autoScrollDelta(y, 400) - delta) < 1e-9);
    }

    void dragAboveTheTopScrollsUpAndSelects() {
        EditorFixture f;
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("line %1").arg(i);
        f.controller.loadManuscript(lines.join(u'\n'));
        RichTextArea *area = f.editor.textArea();
        QScrollBar *bar = area->verticalScrollBar();
        // Starting halfway leaves room above for the five measured steps, so the top does not cut
        // them short.
        bar->setValue(bar->maximum() / 2);
        const int start = bar->value();
        QWidget *viewport = area->viewport();
        const QPoint down(60, 100);
        QTest::mousePress(viewport, Qt::LeftButton, {}, down);
        // A press in the text turns caret following off, and the release at the end turns it on
        // again.
        QVERIFY(!f.controller.caretFollow());
        // Three pixels are too few to count as a drag, so this is still a plain press.
        QTest::mouseMove(viewport, down + QPoint(0, -3));
        QVERIFY(!area->isDragSelecting());
        // Built by hand to place the pointer at y = -20, above the viewport, with the left button
        // given as held. The pointer then rests there, and the further scrolling comes from the
        // clock alone.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, -20),
                         viewport->mapToGlobal(QPointF(60, -20)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QVERIFY(area->isDragSelecting());
        QVERIFY(area->isAutoScrolling());
        // The speed for 20 px above the top, about 24.29 px per tick of 16 ms.
        const double step = 76.0 / 56 * 12 + 8;
        f.clock.clock().advance(16);
        // scrollOffset() keeps the fraction that the bar's whole-number value cannot hold. Without
        // it, rounding would add up over the ticks and the five-step check would be off.
        QVERIFY(qAbs(area->scrollOffset() - (start - step)) < 1e-6);
        f.clock.clock().advance(16 * 4);
        QVERIFY(qAbs(area->scrollOffset() - (start - 5 * step)) < 1e-6);
        QVERIFY(f.controller.textCursor().hasSelection());
        QVERIFY(f.controller.selectionStart() < f.controller.selectionEnd());
        // A thousand more ticks ask for over 24,000 px, far more than is left, so the offset has
        // to stop at 0 and the selection has to reach the first character.
        f.clock.clock().advance(16 * 1000);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(f.controller.selectionStart(), 0);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(60, -20));
        QVERIFY(!area->isAutoScrolling());
        QVERIFY(f.controller.caretFollow());
    }

    // Dropped HTML goes through the controller: no resource is read and images never arrive.
    void dropsReadNoResource() {
        EditorFixture f;
        f.controller.loadManuscript(QStringLiteral("ab"));
        RichTextArea *area = f.editor.textArea();
        QMimeData html;
        html.setHtml(QStringLiteral("<p><b>x</b><img src=\"file:///dev/zero\"></p>"));
        QMimeData image;
        image.setImageData(QImage(8, 8, QImage::Format_RGB32));
        for (QMimeData *data : {&html, &image}) {
            // Worked out anew for each drop, because the first one inserts text and can move the
            // cursor.
            const QPointF at(area->cursorRect(f.controller.textCursor()).center());
            // Enter, move and drop are sent in the order in which Qt delivers a drag.
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(area->viewport(), &enter);
            QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(area->viewport(), &move);
            QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(area->viewport(), &drop);
        }
        // The bold text arrives at the start, where the cursor stood after loading. Neither the
        // image tag nor the image data adds anything.
        QCOMPARE(f.controller.manuscript(), QStringLiteral("<b>x</b>ab"));
    }

    // The rightmost 16 px belong to the scroll bar: a drag or a double click there beside the
    // bar selects nothing and leaves the caret where it was.
    void pressInTheScrollBarStripStartsNoDrag() {
        EditorFixture f;
        f.controller.loadManuscript(
            QStringLiteral("大家好，欢迎来到直播间，今天给大家介绍一款新产品。").repeated(200));
        f.controller.setSelection(0, 0);
        RichTextArea *area = f.editor.textArea();
        QWidget *viewport = area->viewport();
        QVERIFY(area->verticalScrollBar()->isVisible());
        // The strip's part inside the text, left of the scroll bar.
        const int stripLeft = area->width() - RichTextArea::scrollBarStripPx;
        const int x = viewport->mapFrom(area, QPoint(stripLeft, 0)).x() + 1;
        QVERIFY2(x < viewport->width(), "the scroll bar covers the whole strip");
        const QPoint down(x, 50);
        // Guards the test itself: if the text position here were 0, a caret wrongly placed by the
        // press would look the same as one left alone.
        QVERIFY(area->cursorForPosition(down).position() > 0); // text lies under the press
        QTest::mousePress(viewport, Qt::LeftButton, {}, down);
        // Following stays on, unlike after a press in the text, which shows that no selection was
        // begun.
        QVERIFY(f.controller.caretFollow());
        // The moves go well into the text and much further than a drag needs, so only the place of
        // the press can be what stops the selection.
        for (const QPoint &to :
             {down + QPoint(-10, 0), down + QPoint(-120, 40), down + QPoint(-300, 120)})
            QTest::mouseMove(viewport, to);
        QVERIFY(!area->isDragSelecting());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, down + QPoint(-300, 120));
        QVERIFY(!area->textCursor().hasSelection());
        QVERIFY(!f.controller.textCursor().hasSelection());
        QCOMPARE(f.controller.selectionStart(), 0);
        QVERIFY(f.controller.caretFollow());
        // Nor does a double click there pick a word.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, down);
        QVERIFY(!f.controller.textCursor().hasSelection());
        QCOMPARE(f.controller.selectionStart(), 0);
    }

    // While the text fits and no scroll bar shows, the strip is text like the rest: a click
    // there places the caret, though it starts no auto-scrolling drag.
    void withoutAScrollBarTheStripIsText() {
        EditorFixture f;
        f.controller.loadManuscript(
            QStringLiteral("大家好，欢迎来到直播间，今天给大家介绍一款新产品。").repeated(3));
        f.controller.setSelection(0, 0);
        RichTextArea *area = f.editor.textArea();
        QWidget *viewport = area->viewport();
        QVERIFY(!area->verticalScrollBar()->isVisible());
        // Four pixels from the right edge is inside the 16 px strip, at the height of the first
        // line.
        const QPoint at(viewport->mapFrom(area, QPoint(area->width() - 4, 0)).x(), 12);
        const int under = area->cursorForPosition(at).position();
        // The caret starts at 0, so a different position under the pointer makes its move visible.
        QVERIFY(under > 0);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QVERIFY(f.controller.caretFollow());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QCOMPARE(f.controller.selectionStart(), under);
        QVERIFY(!f.controller.textCursor().hasSelection());
    }
};

QTEST_MAIN(TestRichTextEditor)
#include "tst_rich_text_editor.moc"
