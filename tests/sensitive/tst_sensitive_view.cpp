// The editor card's buttons on a checked text: "清空全部" empties the field as one edit the
// user can undo and leaves the last result in the panel; "复制文案" puts the whole text on the
// clipboard with its toast; both are off while the field is empty.
#include "core/utils/toast_layer.h"
#include "features/sensitive_page/sensitive_view.h"
#include "features/sensitive_page/sensitive_vm.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {
// The text the check is run on: two hit words, a supplementary-plane character, a line break
// and spaces at both ends, all of which a copy keeps.
const QString kText = QStringLiteral("  这是最好的𠮷\n绝对好用  ");
} // namespace

class TestSensitiveView : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StandinFixture> standin_;
    std::unique_ptr<SensitiveVm> vm_;
    std::unique_ptr<SensitiveView> view_;

    QPlainTextEdit *field() const {
        return view_->findChild<QPlainTextEdit *>(QStringLiteral("sensitiveField"));
    }
    QPushButton *button(const char *name) const {
        return view_->findChild<QPushButton *>(QLatin1String(name));
    }
    QString summary() const {
        const auto *box = view_->findChild<QWidget *>(QStringLiteral("sensitiveSummary"));
        if (!box->isVisible())
            return {};
        return view_->findChild<QLabel *>(QStringLiteral("summaryTitle"))->text();
    }
    // The marked pieces of the field's text, in order.
    QStringList markedWords() const {
        QStringList words;
        for (QTextBlock block = field()->document()->begin(); block.isValid(); block = block.next())
            for (const QTextLayout::FormatRange &range : block.layout()->formats())
                words.append(block.text().mid(range.start, range.length));
        return words;
    }

private Q_SLOTS:
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        standin_->signInDemo();
        vm_ = std::make_unique<SensitiveVm>();
        view_ = std::make_unique<SensitiveView>(vm_.get());
        view_->resize(1100, 700);
        view_->show();
        field()->setFocus();
        QApplication::clipboard()->setText(kText);
        field()->paste();
        button("detect")->click();
        QTRY_COMPARE_WITH_TIMEOUT(vm_->hits().size(), 2, 10000);
        QTRY_VERIFY(!vm_->loading());
        QCOMPARE(markedWords(), (QStringList{QStringLiteral("最好"), QStringLiteral("绝对")}));
    }
    void cleanup() {
        view_.reset();
        vm_.reset();
        ToastLayer::instance().dismissAll();
        standin_.reset();
    }

    void clearAllCanBeUndone() {
        button("clearAll")->click();
        QCOMPARE(field()->toPlainText(), QString());
        QCOMPARE(vm_->textController()->text(), QString());
        for (const char *name : {"clearAll", "copyText", "addToScripts"})
            QVERIFY2(!button(name)->isEnabled(), name);
        // The last result stays on screen.
        QCOMPARE(summary(), QStringLiteral("共发现 2 处文稿中的违禁词："));
        QCOMPARE(vm_->hits().size(), 2);

        QTest::keyClick(field(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field()->toPlainText(), kText);
        QCOMPARE(vm_->textController()->text(), kText);
        QVERIFY(button("clearAll")->isEnabled());
        QCOMPARE(markedWords(), (QStringList{QStringLiteral("最好"), QStringLiteral("绝对")}));
        // And the clear can be redone.
        QTest::keyClick(field(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(field()->toPlainText(), QString());
    }

    void copyPutsTheWholeTextOnTheClipboard() {
        QApplication::clipboard()->clear();
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        button("copyText")->click();
        QCOMPARE(QApplication::clipboard()->text(), kText);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("已复制到剪贴板"));

        // An edited text is copied as it stands now; an empty one cannot be copied.
        QTest::keyClick(field(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(field(), QStringLiteral("ok"));
        button("copyText")->click();
        QCOMPARE(QApplication::clipboard()->text(), kText + QStringLiteral("ok"));
        button("clearAll")->click();
        QVERIFY(!button("copyText")->isEnabled());
        QCOMPARE(toasts.size(), 2);
    }
};

QTEST_MAIN(TestSensitiveView)
#include "tst_sensitive_view.moc"
