/*
 * Opens overlay dialogs over an 800 by 600 window and drives them with synthetic keys, clicks and
 * resizes. The cases build a ProgramWindow, put a card into a dialog, call open(), and then read
 * the window's focus widget, the dialog's geometry or the Future that open() returned. Cards mark
 * the input that should get the keys with the object name "field", which is how the cases find it
 * again. The toast layer is one shared instance, so ProgramWindow hosts it only for its own
 * lifetime.
 */
#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A window the size of the program's, with a field below the overlay that must not get keys.
struct ProgramWindow {
    // The cases ask window.focusWidget(), which remembers the focused child even when the window
    // system has not made the window active.
    ProgramWindow() {
        window.resize(800, 600);
        below = new QLineEdit(&window);
        below->setGeometry(10, 10, 200, 30);
        ToastLayer::instance().setHost(&window);
        window.show();
        below->setFocus();
    }
    // This body runs before the members are destroyed, so the toast layer lets go of the window
    // while it still exists.
    ~ProgramWindow() { ToastLayer::instance().setHost(nullptr); }
    QWidget window;
    QLineEdit *below;
};

// The fixed 300 by 200 card is what the click positions in closingWays rely on. The context may be
// a widget deep in the window: the dialog still ends up as a child of the window itself.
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
// A card that puts the focus on its own second field while it shows (as a sign-in step does).
class SecondStepCard : public QWidget {
public:
    // The first field stays unnamed, so a search for "field" finds the second one. A dialog that
    // simply focused the first input would fail this card's row.
    SecondStepCard() {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLineEdit);
        second = new QLineEdit;
        second->setObjectName(QStringLiteral("field"));
        layout->addWidget(second);
    }
    QLineEdit *second;

protected:
    void showEvent(QShowEvent *event) override {
        QWidget::showEvent(event);
        second->setFocus();
    }
};

// Cards whose first widgets take no typing: the field still gets the keys.
QWidget *cardOfKind(const QString &kind) {
    // Returns a card without a parent; setCard() takes it from there. "buttons-only" is the one
    // kind without a widget named "field".
    if (kind == QStringLiteral("second-step"))
        return new SecondStepCard;
    auto *card = new QWidget;
    auto *layout = new QVBoxLayout(card);
    layout->addWidget(new QLabel(QStringLiteral("标题")));
    layout->addWidget(new QPushButton(QStringLiteral("返回")));
    if (kind == QStringLiteral("disabled-first")) {
        auto *disabled = new QLineEdit;
        disabled->setEnabled(false);
        layout->addWidget(disabled);
    }
    if (kind == QStringLiteral("hidden-first")) {
        auto *hidden = new QLineEdit;
        // Hidden explicitly, the field stays hidden when the card is shown; merely not showing it
        // would let it appear with its parent.
        hidden->hide();
        layout->addWidget(hidden);
    }
    if (kind == QStringLiteral("text-area")) {
        auto *area = new QPlainTextEdit;
        area->setObjectName(QStringLiteral("field"));
        layout->addWidget(area);
        return card;
    }
    if (kind != QStringLiteral("buttons-only")) {
        auto *field = new QLineEdit;
        field->setObjectName(QStringLiteral("field"));
        layout->addWidget(field);
    }
    return card;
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
            // Children are listed in stacking order, the topmost last. A toast that is not a
            // direct child of the window gives index -1 and fails the check.
            QWidgetList stack;
            for (QObject *child : program.window.children())
                if (auto *widget = qobject_cast<QWidget *>(child))
                    stack.append(widget);
            return stack.indexOf(ToastLayer::instance().currentText()) > stack.indexOf(dialog);
        };
        QVERIFY(toastAboveDialog());
        ToastLayer::instance().showText(QStringLiteral("网络连接失败"));
        QVERIFY(toastAboveDialog());
        // A shown window gets its resize event at once, so the dialog must already have followed
        // when the next line compares.
        program.window.resize(1000, 700);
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
        // The space goes to the dialog, not to its field. It must reach neither input, so the
        // field keeps "ab" and the one below stays empty.
        QTest::keyClick(dialog, Qt::Key_Space);
        QCOMPARE(program.below->text(), QString());
        QCOMPARE(field->text(), QStringLiteral("ab"));
        dialog->reject();
        QCOMPARE(program.window.focusWidget(), program.below);
    }

    void firstFieldTakesTheKeys_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("label-and-button-first") << QStringLiteral("plain");
        QTest::newRow("disabled-field-first") << QStringLiteral("disabled-first");
        QTest::newRow("hidden-field-first") << QStringLiteral("hidden-first");
        QTest::newRow("text-area") << QStringLiteral("text-area");
        QTest::newRow("card-focuses-its-step") << QStringLiteral("second-step");
        QTest::newRow("buttons-only") << QStringLiteral("buttons-only");
    }
    void firstFieldTakesTheKeys() {
        QFETCH(QString, kind);
        ProgramWindow program;
        auto *dialog = new OverlayDialog(program.below);
        dialog->setCard(cardOfKind(kind));
        const Future<int> result = dialog->open();
        QWidget *field = dialog->findChild<QWidget *>(QStringLiteral("field"));
        // With "buttons-only" there is no field, and the dialog itself has to hold the focus;
        // otherwise the typed keys could still end up in the window below.
        QCOMPARE(program.window.focusWidget(), field ? field : static_cast<QWidget *>(dialog));
        QTest::keyClicks(program.window.focusWidget(), QStringLiteral("ab"));
        if (auto *line = qobject_cast<QLineEdit *>(field))
            QCOMPARE(line->text(), QStringLiteral("ab"));
        if (auto *area = qobject_cast<QPlainTextEdit *>(field))
            QCOMPARE(area->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(program.below->text(), QString());
        // Escape from the field closes the dialog, and the focus goes back where it was.
        QTest::keyClick(program.window.focusWidget(), Qt::Key_Escape);
        drainEvents();
        QVERIFY(result.isFinished());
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
        options.cardAlignment = Qt::AlignRight | Qt::AlignVCenter;
        OverlayDialog *dialog = dialogWithField(&program.window, options);
        // Turns null when the dialog is deleted, which the last check waits for while the window
        // is still alive: the dialog has to go by itself after closing, not with its parent.
        QPointer<OverlayDialog> alive(dialog);
        const Future<int> result = dialog->open();
        // The dialog covers the window, so both sides use the same coordinates: the right edge is
        // 799, and the 300 wide card starts at x 500. That leaves (5, 5) outside the card for the
        // later click.
        QCOMPARE(dialog->card()->geometry().right(), program.window.rect().right());
        // A press on the card never closes it, whatever the options.
        QTest::mouseClick(dialog->card(), Qt::LeftButton, {}, QPoint(5, 190));
        drainEvents();
        QVERIFY(!result.isFinished());
        QTest::keyClick(dialog, Qt::Key_Escape);
        drainEvents();
        QCOMPARE(result.isFinished(), escapeRejects);
        // In the row "both", Escape has already finished the result, so this part is skipped and
        // the value is Rejected. In "neither", Escape and the outside click leave the dialog open,
        // and accept() ends it with Accepted.
        if (!escapeRejects) {
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            drainEvents();
            QCOMPARE(result.isFinished(), outsideRejects);
            dialog->accept();
        }
        QCOMPARE(waitFor(result, 5000).value(),
                 escapeRejects ? int(OverlayDialog::Rejected) : int(OverlayDialog::Accepted));
        QTRY_VERIFY(alive.isNull());
    }

    void goingAwayUnclosedRejects() {
        // Declared outside the block so that it outlives the dialog and the window.
        Future<int> result;
        {
            ProgramWindow program;
            result = dialogWithField(&program.window)->open();
        }
        // No events are run before this check: destroying the dialog must itself finish the
        // result, or code waiting for it would wait forever. The open state must be cleared too,
        // since isAnyOpen() belongs to the class and carries over to later cases.
        QVERIFY(result.isFinished());
        QCOMPARE(result.result().value(), int(OverlayDialog::Rejected));
        QVERIFY(!OverlayDialog::isAnyOpen());
    }
};

QTEST_MAIN(TestOverlayDialog)
#include "tst_overlay_dialog.moc"
