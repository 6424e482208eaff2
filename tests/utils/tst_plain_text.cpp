#include "core/utils/plain_text.h"
#include "features/entertainment_board/entertainment_category_rail.h"
#include "features/prompter_console/console_views.h"
#include "test_support.h"

#include <QAction>
#include <QTextDocument>

namespace {
// A document that records what its text asks to load (an <img> source) and loads nothing.
class RecordingDocument : public QTextDocument {
public:
    QList<QUrl> requested;

protected:
    QVariant loadResource(int, const QUrl &name) override {
        requested.append(name);
        return {};
    }
};

// What a tooltip shows, read the way QToolTip reads it: as rich text (laid out, so its
// pictures are asked for) when Qt::mightBeRichText() says so, else as it is.
struct ShownTip {
    QString text;
    QList<QUrl> requested;
};
ShownTip shownTip(const QString &tip) {
    if (!Qt::mightBeRichText(tip))
        return {tip, {}};
    RecordingDocument document;
    document.setHtml(tip);
    document.size();
    return {document.toPlainText(), document.requested};
}

const QString kImage = QStringLiteral("<img src=\"file:///dev/zero\">");
} // namespace

class TestPlainText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toolTipShowsTheTextAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("image-tag") << kImage;
        QTest::newRow("markup-and-entities")
            << QStringLiteral("<b>粗</b> &amp; &lt;i&gt; <a href='x'>链接</a>");
        QTest::newRow("ampersand") << QStringLiteral("A&B && C");
        QTest::newRow("line-breaks-and-blanks") << QStringLiteral("第一行\n\n  第三行\t尾  ");
        QTest::newRow("emoji-and-right-to-left") << QStringLiteral("😀👍🏽 שלום عليكم abc");
        QTest::newRow("plain") << QStringLiteral("直播间欢迎词");
    }
    void toolTipShowsTheTextAsTyped() {
        QFETCH(QString, text);
        const ShownTip shown = shownTip(PlainText::toolTip(text));
        QCOMPARE(shown.text, text);
        QVERIFY(shown.requested.isEmpty());
    }

    void longToolTipIsCut() {
        const QString text = QString(PlainText::kToolTipChars - 1, QLatin1Char('x')) +
                             QStringLiteral("😀") + QString(9000, QLatin1Char('y'));
        // The cut would split the emoji's surrogate pair: the emoji goes whole.
        QCOMPARE(shownTip(PlainText::toolTip(text)).text,
                 QString(PlainText::kToolTipChars - 1, QLatin1Char('x')) + QStringLiteral("…"));
        QVERIFY(PlainText::toolTip(QString()).isEmpty());
    }

    void consoleTitleTipIsPlain() {
        StatusBar bar([] {}, [] {});
        bar.resize(400, 40);
        bar.setState(StatusBarState{true, QString(), kImage + QStringLiteral(" & 稿"), {}, false,
                                    false});
        QStringList tips;
        for (const QLabel *label : bar.findChildren<QLabel *>())
            if (!label->toolTip().isEmpty())
                tips << label->toolTip();
        QCOMPARE(tips.size(), 1);
        const ShownTip shown = shownTip(tips.first());
        QVERIFY2(shown.text.contains(kImage + QStringLiteral(" & 稿")), qPrintable(shown.text));
        QVERIFY(shown.requested.isEmpty());
    }

    void ampersandsStayText() {
        const QString text = QStringLiteral("A&B 直播&&间 &");
        QAction action(PlainText::mnemonicFree(text));
        QCOMPARE(action.iconText(), text); // the text a menu shows, mnemonic marks taken out
        QVERIFY(QKeySequence::mnemonic(action.text()).isEmpty());

        FolderItem category;
        category.title = QStringLiteral("A&B");
        EntertainmentCategoryButton button(category);
        QCOMPARE(button.text(), category.title);
        QVERIFY(button.shortcut().isEmpty()); // Alt+B does not press it
    }
};

QTEST_MAIN(TestPlainText)
#include "tst_plain_text.moc"
