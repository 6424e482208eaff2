// The check's text field repaints, after an edit inside its long paragraph, only from the first
// line the edit changed, and what it shows afterwards is what a full repaint shows.
#include "features/sensitive_page/sensitive_highlighter.h"
#include "widgets/changed_lines_repaint.h"
#include "widgets/length_limited_text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QTextBlock>

namespace {

// The field as the page builds it: the length limit, the marks and the narrowed repaints.
struct Field {
    Field() {
        edit.resize(420, 300);
        auto *highlighter = new SensitiveHighlighter(edit.document());
        highlighter->setWords({QStringLiteral("最好"), QStringLiteral("abc")});
        new ChangedLinesRepaint(&edit);
        QString text;
        while (text.size() < 3000)
            text += QStringLiteral("大家好欢迎来到直播间这是最好的 ab word ");
        edit.setPlainText(text);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.viewport()->installEventFilter(&painted);
    }
    // What the field's window shows now, in its view.
    QImage shown() const {
        const QPoint origin = edit.viewport()->mapTo(&edit, QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(edit.winId(), origin.x(), origin.y(), edit.viewport()->width(),
                         edit.viewport()->height())
            .toImage();
    }

    struct PaintedRegion : QObject {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } painted;
    LengthLimitedTextEdit edit{9999};
};

void moveTo(QPlainTextEdit &edit, int position) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
}

} // namespace

class TestFieldRepaint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // A steady caret, so two pictures of the same state are the same.
        QApplication::setCursorFlashTime(0);
    }

    void typingAtTheEndRepaintsTheLastLine() {
        Field field;
        field.edit.moveCursor(QTextCursor::End);
        // The first edit after the text was set repaints it all: what it shows is not known yet.
        QTest::keyClick(&field.edit, Qt::Key_X);
        QCoreApplication::processEvents();
        field.painted.region = {};
        QTest::keyClick(&field.edit, Qt::Key_Y);
        QCoreApplication::processEvents();
        QVERIFY(!field.painted.region.isEmpty());
        QVERIFY2(field.painted.region.boundingRect().height() <=
                     2 * field.edit.fontMetrics().lineSpacing(),
                 qPrintable(QStringLiteral("repainted %1 px high")
                                .arg(field.painted.region.boundingRect().height())));
    }

    void shownAsAFullRepaintShowsIt_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("type at the end") << "end";
        QTest::newRow("type in the middle") << "middle";
        QTest::newRow("delete in the middle") << "backspace";
        QTest::newRow("hit formed behind the caret") << "hit";
        QTest::newRow("hit broken") << "unhit";
        QTest::newRow("paste lines in the middle") << "paste";
        QTest::newRow("new paragraph") << "return";
        QTest::newRow("narrower after typing") << "resize";
        QTest::newRow("clear and undo") << "undo";
        QTest::newRow("input method") << "ime";
        // Nothing about the line's extent changes: only where the edit was tells.
        QTest::newRow("character replaced by one as wide") << "replace";
        QTest::newRow("that replacement undone") << "replace-undo";
    }
    void shownAsAFullRepaintShowsIt() {
        QFETCH(QString, edit);
        Field field;
        const int middle = 1500;
        // The caret's line in the middle of the view, so lines above and below it show.
        moveTo(field.edit, middle);
        field.edit.centerCursor();
        QCoreApplication::processEvents();
        if (edit == QLatin1String("end")) {
            field.edit.moveCursor(QTextCursor::End);
            QCoreApplication::processEvents();
            QTest::keyClicks(&field.edit, QStringLiteral("xyz"));
        } else if (edit == QLatin1String("middle")) {
            QTest::keyClicks(&field.edit, QStringLiteral("xyz"));
        } else if (edit == QLatin1String("backspace")) {
            QTest::keyClick(&field.edit, Qt::Key_Backspace);
            QTest::keyClick(&field.edit, Qt::Key_Delete);
        } else if (edit == QLatin1String("hit") || edit == QLatin1String("unhit")) {
            // Before the caret stands "ab"; a "c" makes it the hit word "abc" (marked behind
            // the caret), and deleting it again takes the mark away.
            const QString text = field.edit.toPlainText();
            moveTo(field.edit, int(text.indexOf(QStringLiteral("ab "), middle)) + 2);
            QCoreApplication::processEvents();
            QTest::keyClick(&field.edit, Qt::Key_C);
            if (edit == QLatin1String("unhit")) {
                QCoreApplication::processEvents();
                QTest::keyClick(&field.edit, Qt::Key_Backspace);
            }
        } else if (edit == QLatin1String("paste")) {
            QApplication::clipboard()->setText(QStringLiteral("一行\n两行\n最好"));
            field.edit.paste();
        } else if (edit == QLatin1String("resize")) {
            QTest::keyClicks(&field.edit, QStringLiteral("xyz"));
            QCoreApplication::processEvents();
            field.edit.resize(360, 300);
        } else if (edit == QLatin1String("return")) {
            QTest::keyClick(&field.edit, Qt::Key_Return);
        } else if (edit == QLatin1String("undo")) {
            QTextCursor all(field.edit.document());
            all.select(QTextCursor::Document);
            all.removeSelectedText();
            QCoreApplication::processEvents();
            field.edit.undo();
        } else if (edit.startsWith(QLatin1String("replace"))) {
            QTextCursor cursor = field.edit.textCursor();
            cursor.setPosition(int(field.edit.toPlainText().indexOf(u'好', middle)));
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            field.edit.setTextCursor(cursor);
            QCoreApplication::processEvents();
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("家"));
            QApplication::sendEvent(&field.edit, &commit);
            if (edit == QLatin1String("replace-undo")) {
                QCoreApplication::processEvents();
                moveTo(field.edit, middle - 60);
                QCoreApplication::processEvents();
                field.edit.undo();
            }
        } else {
            QInputMethodEvent preedit(QStringLiteral("zhong"), {});
            QApplication::sendEvent(&field.edit, &preedit);
            QCoreApplication::processEvents();
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("中"));
            QApplication::sendEvent(&field.edit, &commit);
        }
        QCoreApplication::processEvents();
        const QImage afterEdit = field.shown();
        field.edit.viewport()->repaint();
        QCOMPARE(afterEdit, field.shown());
    }
};

QTEST_MAIN(TestFieldRepaint)
#include "tst_field_repaint.moc"
