// The script editor's speed: opening a 1 MB manuscript, a keystroke in it, the toolbar's state
// update, an office paste of 10 MB of HTML and pastes of 1 MB of HTML in unusual shapes. Not a
// test: run QT_QPA_PLATFORM=offscreen build/bench/norva_bench_editor by hand.
#include "features/phrases_page/editor/office_rich_paste.h"
#include "features/phrases_page/editor/rich_text_area.h"
#include "features/phrases_page/editor/rich_text_controller.h"
#include "features/phrases_page/editor/rich_text_editor.h"
#include "features/phrases_page/editor/rich_text_toolbar.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A lower bound, not an exact size: makeManuscript adds whole blocks of 50 lines and stops once
// the UTF-8 size has reached it.
constexpr qsizetype manuscriptBytes = 1024 * 1024;
constexpr qsizetype officeHtmlBytes = 10 * 1024 * 1024;
// Shared by the three HTML shapes at the end of main, so that their times compare at equal size.
constexpr qsizetype shapedHtmlBytes = 1024 * 1024;

// Chinese prose with some Latin text, a heading now and then, styled runs in about one line
// out of three.
QString makeManuscript() {
    // The fixed seed yields the same manuscript on every run, which keeps the figures of two runs
    // comparable.
    QRandomGenerator random(42);
    static const QStringList words = {"今天",   "我们", "来聊一聊", "直播",   "带货",
                                      "的技巧", "，",   "。",       "大家好", "欢迎来到",
                                      "直播间", "OK",   " ",        "123"};
    // Runs parallel to `closes`: one index picks the opening and the closing tag, so an entry
    // added to one list needs its partner at the same place in the other. `</u>` stands there
    // twice because the plain and the coloured underline end alike.
    static const QStringList opens = {"<b>",
                                      "<i>",
                                      "<u>",
                                      "<u color=\"#FF0000\">",
                                      "<fc color=\"#0086FF\">",
                                      "<mark color=\"#FBFC7F\">"};
    static const QStringList closes = {"</b>", "</i>", "</u>", "</u>", "</fc>", "</mark>"};
    QString text;
    // Every check encodes the whole text again to count its bytes. Adding 50 lines at a time keeps
    // the number of these checks low.
    while (text.toUtf8().size() < manuscriptBytes) {
        QString block;
        for (int line = 0; line < 50; ++line) {
            QString content;
            // The upper bound is exclusive, so a line gets 10 to 59 words.
            const int length = random.bounded(10, 60);
            for (int i = 0; i < length; ++i) {
                QString word = words[random.bounded(int(words.size()))];
                if (random.bounded(8) == 0) {
                    const int style = random.bounded(int(opens.size()));
                    word = opens[style] + word + closes[style];
                }
                content += word;
            }
            if (random.bounded(12) == 0)
                content = QStringLiteral("<h%1>%2</h%1>").arg(random.bounded(1, 4)).arg(content);
            block += content + u'\n';
        }
        text += block;
    }
    // Removes the line feed after the last line. Without this the text would end in an empty line,
    // and the line count that main prints, line feeds plus one, would be one too high.
    text.chop(1);
    return text;
}

// Office HTML as the office suite exports it: a style sheet, paragraphs wrapped at about 80
// columns, font colours, emphasis, highlights, headings and lists.
QString makeOfficeHtml(qsizetype officeHtmlBytes) {
    // Inside this function officeHtmlBytes is the parameter, which hides the constant of the same
    // name: main asks for 10 MB in one call and for 1 MB in another.
    QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><meta http-equiv=\"content-type\" content=\"text/html; "
        "charset=utf-8\"/><title></title><style type=\"text/css\">p { line-height: 115%; "
        "margin-bottom: 0.08in; background: transparent }</style></head><body lang=\"zh-CN\">\n");
    // The li elements have no end tags, which HTML allows: an item ends at the next li or at the
    // end of the list. The line feeds inside the paragraphs are plain white space in HTML, not
    // line breaks.
    const QString page = QStringLiteral(
        "<h1 class=\"western\">\n第一章 直播间的开场</h1>\n"
        "<p style=\"margin-bottom: 0.14in\"><font color=\"#ff0000\">大家好，欢迎来到直播间</font>\n"
        "今天我们来聊一聊 <b>带货的技巧</b> 和 <i>开场白</i> 的写法，<u>请记住这三点</u>，\n"
        "<span style=\"background: #ffff00\">重点内容</span> 在后面。</p>\n"
        "<p style=\"margin-bottom: 0.14in\"><font color=\"#000000\">This paragraph is long enough\n"
        "that the office suite wraps it in its HTML somewhere around the eightieth column,\n"
        "yet it stays one paragraph when it is pasted.</font></p>\n"
        "<ul><li><p style=\"margin-bottom: 0.14in\">第一点</p><li><p>第二点</p></ul>\n"
        "<p style=\"margin-bottom: 0.14in\"><br/></p>\n");
    // Measured once and added up in the loop, which spares encoding up to 10 MB again for each
    // page.
    const qsizetype pageBytes = page.toUtf8().size();
    // Stops while a further page would still reach the target, so the text ends below it by at
    // most one page, before the 14 bytes of closing tags. qsizetype is signed: a target smaller
    // than one page gives a negative bound and no pages at all.
    for (qsizetype bytes = html.toUtf8().size(); bytes < officeHtmlBytes - pageBytes;
         bytes += pageBytes)
        html += page;
    return html + QStringLiteral("</body></html>");
}

// Appends pieces that `piece` makes until the text holds `bytes` bytes of UTF-8.
void fillTo(QString &html, qsizetype bytes, const std::function<QString(int)> &piece) {
    // Starts from what the text already holds, so `bytes` is the total size and not the amount to
    // add. From here on only the new piece is encoded. The result can pass the target by part of
    // the last piece, and `piece` gets 0, 1, 2 and so on, anew in each call.
    qsizetype size = html.toUtf8().size();
    for (int i = 0; size < bytes; ++i) {
        const QString next = piece(i);
        size += next.toUtf8().size();
        html += next;
    }
}

// Clipboard HTML that no office program writes but any program may put there: half of it a
// style sheet of class rules, half paragraphs each with classes of their own.
QString makeManyRulesHtml(qsizetype bytes) {
    QString html = QStringLiteral("<html><head><style>");
    fillTo(html, bytes / 2, [](int i) {
        // Gives each rule a colour of its own: rule 0 gets #102030, rule 1 gets #102031. The
        // modulus keeps the highest value at 0xFFF00E, so the number never needs more than six hex
        // digits.
        return QStringLiteral(".r%1 { color: #%2; font-weight: bold }\n")
            .arg(i)
            .arg(0x102030 + i % 0xEFCFDF, 6, 16, QLatin1Char('0'));
    });
    html += QStringLiteral("</style></head><body>\n");
    // This second fill counts the style sheet as part of `bytes`, which leaves the other half for
    // paragraphs. Its numbers start at 0 again: paragraph 70 gets the classes `r6 own70`, where r6
    // has a rule in the style sheet and own70 has none. No two paragraphs share the same set of
    // classes.
    fillTo(html, bytes, [](int i) {
        return QStringLiteral("<p class=\"r%1 own%2\">大家好，欢迎来到直播间 %2</p>\n")
            .arg(i % 64)
            .arg(i);
    });
    return html + QStringLiteral("</body></html>");
}

// A style element before every paragraph, as some generators write one per block.
QString makeStylePerParagraphHtml(qsizetype bytes) {
    QString html = QStringLiteral("<html><body>\n");
    fillTo(html, bytes, [](int i) {
        // One arg() fills all places of %1, so the rules `p.s3` and `.w3` match just the paragraph
        // with the classes `s3 w3`. The style rules grow in number with the text.
        return QStringLiteral("<style>p.s%1 { color: #ff0000 } .w%1 { font-weight: 700 }</style>"
                              "<p class=\"s%1 w%1\">大家好，欢迎来到直播间 %1</p>\n")
            .arg(i);
    });
    return html + QStringLiteral("</body></html>");
}

// Times in milliseconds. measure fills it; the office paste in main fills it by hand.
struct Figures {
    double median;
    double p95;
    double max;
};

// Times each round on its own, sorts the times and reads the figures by index. With 300 rounds the
// median is entry 150 and p95 entry 285; with 7 rounds they are entries 3 and 6, so p95 equals the
// maximum. `rounds` must be at least 1, since the entries are read without a check for an empty
// list.
Figures measure(int rounds, const std::function<void()> &work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 95 / 100)],
            times.back()};
}

// The budget is text for the reader and is compared with nothing: a figure over it changes neither
// the output nor the exit code. A dash means that no budget is set.
void print(const char *what, const Figures &figures, const char *budget) {
    std::printf("%-44s median %8.2f ms  p95 %8.2f ms  max %8.2f ms  (budget %s)\n", what,
                figures.median, figures.p95, figures.max, budget);
}

// repaint() paints at once, where update() would only ask for a paint later, so the paint falls
// inside the time being measured. It goes to the viewport because a scroll area draws its content
// there. The events processed afterwards cover work that was posted meanwhile.
void paintNow(RichTextEditor &editor) {
    editor.textArea()->viewport()->repaint();
    QCoreApplication::processEvents();
}

} // namespace

// The measurements share one controller and one editor, and their order matters: typing, toolbar
// and saving work on the loaded manuscript, which the paste rounds then replace.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString manuscript = makeManuscript();
    std::printf("manuscript: %lld bytes, %lld lines\n",
                static_cast<long long>(manuscript.toUtf8().size()),
                static_cast<long long>(manuscript.count(u'\n') + 1));

    // Declared before the editor, which is given its address, so that it is destroyed after the
    // editor.
    RichTextController controller;
    installOfficePasteHooks(controller);
    RichTextEditor editor(&controller);
    // A fixed size fixes where lines wrap and how much text one paint covers. Showing the window
    // and processing its events here keeps the cost of the first show out of the first figure.
    editor.resize(660, 800);
    editor.show();
    QCoreApplication::processEvents();

    print("open 1 MB manuscript (load, layout, paint)",
          measure(7,
                  [&] {
                      controller.loadManuscript(manuscript);
                      paintNow(editor);
                  }),
          "< 500 ms");

    controller.loadManuscript(manuscript);
    paintNow(editor);
    // Typing is measured once the background layout of the opened script has finished.
    QTextDocument *document = controller.document();
    QElapsedTimer layoutTimer;
    layoutTimer.start();
    // Asking for the last block's rectangle makes the layout finish all text before it. The
    // rectangle itself is not used.
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    QCoreApplication::processEvents();
    std::printf("%-44s %8lld ms\n", "rest of the layout after opening (background)",
                static_cast<long long>(layoutTimer.elapsed()));
    RichTextArea *area = editor.textArea();
    area->setFocus();
    const int middle = controller.document()->characterCount() / 2;
    // Equal ends make a caret without a selection. In the middle of the document it has about half
    // a megabyte of text on either side.
    controller.setSelection(middle, middle);
    paintNow(editor);
    int key = 0;
    print("keystroke in it (key, toolbar, repaint)",
          measure(300,
                  [&] {
                      // Cycles through 20 neighbouring characters starting at 字. The character
                      // travels as the text of the key event, so the key code can stay unknown.
                      const QString text(QChar(u'字' + (key++ % 20)));
                      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
                      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
                      QCoreApplication::sendEvent(area, &press);
                      QCoreApplication::sendEvent(area, &release);
                      // Work that the key press has only queued, such as paints, runs here and so
                      // counts towards the keystroke.
                      QCoreApplication::processEvents();
                  }),
          "p95 < 16 ms");

    RichTextToolbar *toolbar = editor.toolbar();
    controller.setSelection(middle, middle);
    print("toolbar state update, caret", measure(300, [&] { toolbar->refresh(); }), "< 2 ms");
    controller.setSelection(middle, middle + 2000);
    print("toolbar state update, 2,000 units selected", measure(300, [&] { toolbar->refresh(); }),
          "< 2 ms");
    // characterCount() includes the final paragraph separator, so the last position a caret can
    // take is one less.
    controller.setSelection(0, controller.document()->characterCount() - 1);
    print("toolbar state update, whole script selected", measure(30, [&] { toolbar->refresh(); }),
          "-");

    print("save: manuscript of the 1 MB document",
          measure(7, [&] { (void)controller.manuscript(); }), "< 100 ms");

    const QString office = makeOfficeHtml(officeHtmlBytes);
    std::printf("office HTML: %lld bytes\n", static_cast<long long>(office.toUtf8().size()));
    // The steps of the paste one by one, as the paste runs them.
    QString fragment;
    // From here the steps run once each, so the three figures of a line are the same number. The
    // operations read below go on to the cleaning, and the cleaned ones to the insertion.
    print("  cutting out the fragment",
          measure(1, [&] { fragment = extractOfficeHtmlFragment(office); }), "-");
    QList<EditorOperation> operations;
    print("  reading into operations (office styles included)",
          measure(1, [&] { operations = office_rich_paste_detail::_officeHtmlToDelta(office); }),
          "-");
    QList<EditorOperation> cleaned;
    print("  cleaning", measure(1, [&] { cleaned = sanitizeOfficePasteDelta(operations); }), "-");
    // No editor is attached to this controller, so the insertion is timed without painting or
    // toolbar work.
    RichTextController headless;
    print("  inserting without a view",
          measure(1, [&] { headless.replaceRange(0, 0, cleaned, 0); }), "-");
    // A caret after the pasted text needs the text before it laid out: the toolkit's share.
    headless.document()->setDefaultFont(controller.document()->defaultFont());
    // With another font or width the lines would wrap elsewhere, and the layout time would not
    // stand for that of the visible editor.
    headless.document()->setTextWidth(controller.document()->textWidth());
    // The size of the whole document is known only when all of it is laid out, so this call forces
    // the complete layout.
    print("  laying out the pasted text (the toolkit's layout)",
          measure(1, [&] { headless.document()->documentLayout()->documentSize(); }), "-");
    std::vector<double> pastes;
    std::vector<double> caretShown;
    for (int round = 0; round < 5; ++round) {
        // Each round pastes into an empty document. This and the filling of the clipboard come
        // before the timer starts and are not counted.
        controller.loadManuscript(QString());
        // The clipboard takes ownership of the data, so each round makes a new object and none is
        // deleted here.
        auto *data = new QMimeData;
        data->setHtml(office);
        QGuiApplication::clipboard()->setMimeData(data);
        QElapsedTimer timer;
        timer.start();
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(area, &paste);
        paintNow(editor);
        pastes.push_back(timer.nsecsElapsed() / 1e6);
        // The rest of the text up to the caret is laid out between frames.
        while (area->isFollowingCaret())
            QCoreApplication::processEvents();
        // The timer still runs from the key press, so this second figure includes the first one.
        paintNow(editor);
        caretShown.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(pastes.begin(), pastes.end());
    // Filled without measure because one round yields two times. For five rounds measure would
    // also take the last entry as p95, as 5 * 95 / 100 is 4.
    print("office paste of 10 MB HTML (Ctrl+V to painted)",
          {pastes[pastes.size() / 2], pastes.back(), pastes.back()}, "< 1.5 s");
    std::sort(caretShown.begin(), caretShown.end());
    print("  until the view shows the caret after it",
          {caretShown[caretShown.size() / 2], caretShown.back(), caretShown.back()}, "-");
    std::printf("pasted: %lld units\n",
                static_cast<long long>(controller.document()->characterCount()));

    // Unusual clipboard HTML reads in about the time of an office paste of the same size.
    const struct {
        const char *what;
        QString html;
        const char *budget;
    } shapes[] = {
        {"paste of 1 MB office-suite HTML", makeOfficeHtml(shapedHtmlBytes), "-"},
        {"paste of 1 MB of class rules and classes", makeManyRulesHtml(shapedHtmlBytes),
         "< 2x the office-suite paste"},
        {"paste of 1 MB, a style element per paragraph", makeStylePerParagraphHtml(shapedHtmlBytes),
         "< 2x the office-suite paste"},
    };
    // The office HTML comes first and is the yardstick that the budgets of the other two name.
    for (const auto &shape : shapes) {
        print(shape.what,
              measure(5,
                      [&] {
                          // Unlike in the 10 MB paste above, clearing the document and filling the
                          // clipboard lie inside the measured work here, for all shapes alike.
                          controller.loadManuscript(QString());
                          auto *data = new QMimeData;
                          data->setHtml(shape.html);
                          QGuiApplication::clipboard()->setMimeData(data);
                          QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
                          QCoreApplication::sendEvent(area, &paste);
                          paintNow(editor);
                      }),
              shape.budget);
        // Runs the same HTML through reading and cleaning without the editor, so the gap to the
        // line above is what the clipboard, the insertion, the layout and the paint cost.
        print("  reading and cleaning it",
              measure(5,
                      [&] {
                          (void)sanitizeOfficePasteDelta(
                              office_rich_paste_detail::_officeHtmlToDelta(shape.html));
                      }),
              shape.budget);
    }
    return 0;
}
