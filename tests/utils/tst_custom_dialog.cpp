/*
 * Checks the yes-or-no dialog that Tool::customDialog opens over a window, and the answer its
 * future gives. Each test shows an 800 by 600 window, opens the dialog, finds it among the
 * window's children and then closes it. The buttons and labels are looked up by object name, so
 * renaming them in the dialog breaks these tests.
 */
#include "core/utils/custom_dialog.h"
#include "core/utils/tool.h"
#include "test_support.h"

#include <QLabel>
#include <QPushButton>

// How a dialog is closed, and the answer it must give.
enum class Closing { confirm, cancel, clickOutside, escape };
// QTest::addColumn and QFETCH handle test data through Qt's meta types, so the enum has to be
// declared as one.
Q_DECLARE_METATYPE(Closing)

class TestCustomDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resultFollowsTheWayItCloses_data() {
        QTest::addColumn<Closing>("closing");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << Closing::confirm << true;
        QTest::newRow("cancel") << Closing::cancel << false;
        QTest::newRow("click-outside") << Closing::clickOutside << false;
        QTest::newRow("escape") << Closing::escape << false;
    }
    void resultFollowsTheWayItCloses() {
        QFETCH(Closing, closing);
        QFETCH(bool, answer);
        QWidget window;
        window.resize(800, 600);
        window.show();
        const Future<bool> result = Tool::customDialog(&window);
        auto *dialog = window.findChild<CustomDialog *>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The pointer turns null when the dialog is destroyed, so the last check of the test shows
        // that closing also deletes it.
        QPointer<CustomDialog> alive(dialog);
        switch (closing) {
        case Closing::confirm:
            dialog->findChild<QPushButton *>("confirm")->click();
            break;
        case Closing::cancel:
            dialog->findChild<QPushButton *>("cancel")->click();
            break;
        case Closing::clickOutside:
            // The point is in the window's corner, away from the card, and the press goes to the
            // dialog itself.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case Closing::escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        }
        // A future that does not finish in 5 seconds comes back as a failure, so ok() is checked
        // before the value is read.
        const Result<bool> &closed = waitFor(result, 5000);
        QVERIFY(closed.ok());
        QCOMPARE(closed.value(), answer);
        QTRY_VERIFY(alive.isNull());
    }

    void clickInsideTheCardKeepsItOpen() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        const Future<bool> result = Tool::customDialog(&window);
        auto *dialog = window.findChild<CustomDialog *>();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The card's geometry is in its parent's coordinates, which is why its centre can be used
        // as a position in the dialog.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->card()->geometry().center());
        // Lets a queued close run first; without it the next check could pass before the dialog
        // had reacted.
        drainEvents();
        QVERIFY(!result.isFinished());
        QVERIFY(dialog->isVisible());
        dialog->reject();
        QCOMPARE(waitFor(result, 5000).value(), false);
    }

    void textsAndButtons() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        Tool::customDialog(&window);
        auto *dialog = window.findChild<CustomDialog *>();
        QCOMPARE(dialog->findChild<QLabel *>("title")->text(), QStringLiteral("温馨提示"));
        QCOMPARE(dialog->findChild<QLabel *>("content")->text(), QStringLiteral("您确定吗?"));
        QCOMPARE(dialog->findChild<QPushButton *>("cancel")->text(), QStringLiteral("取消"));
        QCOMPARE(dialog->findChild<QPushButton *>("confirm")->text(), QStringLiteral("确定"));
        dialog->reject();
        // The first dialog must be gone before the second opens, or findChild could return the old
        // one.
        QTRY_VERIFY(!window.findChild<CustomDialog *>());

        CustomDialogRequest request;
        request.title = QStringLiteral("<b>删除</b>");
        request.content = QStringLiteral("删除后无法恢复");
        request.confirmText = QStringLiteral("删除");
        request.showCancel = false;
        Tool::customDialog(&window, request);
        dialog = window.findChild<CustomDialog *>();
        auto *title = dialog->findChild<QLabel *>("title");
        QCOMPARE(title->text(), QStringLiteral("<b>删除</b>"));
        // With plain text the label shows the tags as typed instead of turning the title bold.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->findChild<QLabel *>("content")->text(), QStringLiteral("删除后无法恢复"));
        // Without showCancel the button must not exist at all; a hidden one would still be found
        // here.
        QVERIFY(!dialog->findChild<QPushButton *>("cancel"));
        QCOMPARE(dialog->findChild<QPushButton *>("confirm")->text(), QStringLiteral("删除"));
        QCOMPARE(dialog->geometry(), window.rect());
        dialog->reject();
    }
};

QTEST_MAIN(TestCustomDialog)
#include "tst_custom_dialog.moc"
