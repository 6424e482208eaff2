/*
 * Checks the overlay dialog's place in the window, its hold on the keyboard and the ways it
 * closes. ProgramWindow supplies a shown window that hosts the toasts, and dialogWithField builds
 * a dialog whose card holds one text field. A test opens the dialog, acts on it, and reads the
 * outcome from the future that open() returns. The toast layer is shared by the whole process, so
 * each ProgramWindow gives it up again when destroyed.
 */
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "test_support.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A window the size of the program's, with a field below the overlay that must not get keys.
struct ProgramWindow {
    ProgramWindow() {
        window.resize(800, 600);
        below = new QLineEdit(&window);
        below->setGeometry(10, 10, 200, 30);
        ToastLayer::instance().setHost(&window);
        window.show();
        // Focus starts on the lower field so that keysStayInTheDialog can see the dialog take it
        // and hand it back.
        below->setFocus();
    }
    // The body of a destructor runs before the members are destroyed, so the toast layer lets go
    // of the window while it still exists.
    ~ProgramWindow() { ToastLayer::instance().setHost(nullptr); }
    QWidget window;
    QLineEdit *below;
};

// Nothing here deletes the dialog: closingWays expects it to delete itself once closed. The
// context may be a widget deep inside the window, as coversTheWindowBelowTheToasts shows by
// passing the field and finding the window as parent.
OverlayDialog *dialogWithField(QWidget *context, OverlayDialog::Options options = {}) {
    auto *dialog = new OverlayDialog(context, options);
    auto *card = new QWidget;
    card->setFixedSize(300, 200);
    auto *layout = new QVBoxLayout(card);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("field"));
    layout->addWidget(field);
    dialog->setCard(card);
    return dialog;
}
} // namespace

class TestOverlayDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void coversTheWindowBelowTheToasts() {
        ProgramWindow program;
        ToastLayer::instance().showText(QStringLiteral("图形验证码错误"));
        OverlayDialog *dialog = dialogWithField(program.below);
        dialog->open();
        QCOMPARE(dialog->parentWidget(), &program.window);
        QCOMPARE(dialog->geometry(), program.window.rect());
        QVERIFY(OverlayDialog::isAnyOpen());
        // A toast shown before or after opening is stacked above the dialog.
        const auto toastAboveDialog = [&] {
            // Qt keeps sibling widgets in stacking order in children(), the topmost last, so a
            // larger index means higher up. A missing toast gives -1 and fails the check.
            QWidgetList stack;
            for (QObject *child : program.window.children())
                if (auto *widget = qobject_cast<QWidget *>(child))
                    stack.append(widget);
            return stack.indexOf(ToastLayer::instance().currentText()) > stack.indexOf(dialog);
        };
        QVERIFY(toastAboveDialog());
        ToastLayer::instance().showText(QStringLiteral("网络连接失败"));
        QVERIFY(toastAboveDialog());
        program.window.resize(1000, 700);
        // The overlay has to follow a resize made while it is open, or part of the window would be
        // uncovered.
        QCOMPARE(dialog->geometry(), program.window.rect());
        dialog->reject();
        QVERIFY(!OverlayDialog::isAnyOpen());
    }

    void keysStayInTheDialog() {
        ProgramWindow program;
        OverlayDialog *dialog = dialogWithField(program.below);
        dialog->open();
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("field"));
        QCOMPARE(program.window.focusWidget(), field);
        QTest::keyClicks(field, QStringLiteral("ab"));
        // This key goes to the dialog, not to its field, and must end there: neither field may
        // gain a space.
        QTest::keyClick(dialog, Qt::Key_Space);
        QCOMPARE(program.below->text(), QString());
        QCOMPARE(field->text(), QStringLiteral("ab"));
        dialog->reject();
        QCOMPARE(program.window.focusWidget(), program.below);
    }

    void closingWays_data() {
        QTest::addColumn<bool>("escapeRejects");
        QTest::addColumn<bool>("outsideRejects");
        QTest::newRow("both") << true << true;
        QTest::newRow("neither") << false << false;
    }
    void closingWays() {
        QFETCH(bool, escapeRejects);
        QFETCH(bool, outsideRejects);
        ProgramWindow program;
        OverlayDialog::Options options;
        options.rejectOnEscape = escapeRejects;
        options.rejectOnOutsideClick = outsideRejects;
        // Moves the card off the centre, so the check of its right edge (799 in a window 800 wide)
        // proves the alignment was used. The corner clicked later stays outside the card.
        options.cardAlignment = Qt::AlignRight | Qt::AlignVCenter;
        OverlayDialog *dialog = dialogWithField(&program.window, options);
        QPointer<OverlayDialog> alive(dialog);
        const Future<int> result = dialog->open();
        QCOMPARE(dialog->card()->geometry().right(), program.window.rect().right());
        // A press on the card never closes it, whatever the options.
        QTest::mouseClick(dialog->card(), Qt::LeftButton, {}, QPoint(5, 190));
        drainEvents();
        QVERIFY(!result.isFinished());
        QTest::keyClick(dialog, Qt::Key_Escape);
        drainEvents();
        // In the first row Escape has already closed the dialog, so the outside click below is
        // tried only when Escape is turned off.
        QCOMPARE(result.isFinished(), escapeRejects);
        if (!escapeRejects) {
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            drainEvents();
            QCOMPARE(result.isFinished(), outsideRejects);
            // In the "neither" row the dialog has outlasted both attempts and is closed by hand,
            // hence the expected Accepted.
            dialog->accept();
        }
        QCOMPARE(waitFor(result, 5000).value(),
                 escapeRejects ? int(OverlayDialog::Rejected) : int(OverlayDialog::Accepted));
        QTRY_VERIFY(alive.isNull());
    }

    void goingAwayUnclosedRejects() {
        Future<int> result;
        {
            ProgramWindow program;
            // Leaving the block destroys the window with its open dialog. The future must still
            // finish, or code waiting for an answer would wait forever.
            result = dialogWithField(&program.window)->open();
        }
        QVERIFY(result.isFinished());
        QCOMPARE(result.result().value(), int(OverlayDialog::Rejected));
        QVERIFY(!OverlayDialog::isAnyOpen());
    }
};

QTEST_MAIN(TestOverlayDialog)
#include "tst_overlay_dialog.moc"
