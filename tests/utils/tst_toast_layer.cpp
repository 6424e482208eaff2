/*
 * Checks the layer that shows short text toasts and busy boxes over a host window, along with the
 * fading and the text cutting it relies on. Most tests install a manual clock, make a window, set
 * it as host and show something, then advance the clock and look at what is left. The layer is one
 * object for the whole process, so cleanup() takes the host away after every test. Text toasts and
 * busy boxes are kept apart: currentText() gives the one toast, overlays() the open boxes, and a
 * LoadingHandle closes its own box.
 */
#include "core/utils/loading.h"
#include "core/utils/manual_clock.h"
#include "core/utils/opacity_fade.h"
#include "core/utils/progress_value.h"
#include "core/utils/text_clip.h"
#include "core/utils/toast_layer.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QPushButton>
#include <QSignalSpy>

class TestToastLayer : public QObject {
    Q_OBJECT
private:
    ToastLayer &layer = ToastLayer::instance();

    static QPoint centreOf(const QWidget *widget) { return widget->geometry().center(); }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, so the next one starts
    // without a host.
    void cleanup() { layer.setHost(nullptr); }

    void textToastIsPlainCentredAndShort() {
        ManualClockScope scope;
        QWidget window;
        window.resize(800, 600);
        layer.setHost(&window);
        window.show();
        QSignalSpy shown(&layer, &ToastLayer::toastShown);

        layer.showText(QStringLiteral("<b>保存失败</b>"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].toString(), QStringLiteral("<b>保存失败</b>"));
        QLabel *toast = layer.currentText();
        QVERIFY(toast);
        QCOMPARE(toast->textFormat(), Qt::PlainText);
        QCOMPARE(toast->text(), QStringLiteral("<b>保存失败</b>"));
        // Halving odd sizes rounds, so the centre may be off by a pixel in each direction.
        QVERIFY((centreOf(toast) - QPoint(400, 300)).manhattanLength() <= 2);
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));

        // One millisecond before its time is up the toast must still be there; the next step
        // covers that millisecond and the whole fade-out.
        scope.clock().advance(ToastLayer::textDurationMs - 1);
        QVERIFY(layer.currentText());
        scope.clock().advance(1 + ToastLayer::fadeMs);
        // QTRY_VERIFY keeps the event loop running while it waits, so a removal that needs the
        // loop gets its chance.
        QTRY_VERIFY(!layer.currentText());
    }

    void aNewToastReplacesTheShownOne() {
        ManualClockScope scope;
        QWidget window;
        window.resize(800, 600);
        layer.setHost(&window);
        layer.showText("one");
        scope.clock().advance(1500);
        // At the final check 2500 ms have passed since "one" appeared but only 1000 since "two",
        // so a leftover timer of the first toast would show itself by closing the second.
        layer.showText("two");
        QTRY_COMPARE(window.findChildren<QLabel *>().size(), 1);
        QCOMPARE(layer.currentText()->text(), QStringLiteral("two"));
        // The first toast's timer is gone with it; the second keeps its own full time.
        scope.clock().advance(1000);
        QVERIFY(layer.currentText());
    }

    void busyBoxShowsTitleAndProgressAndLetsClicksThrough() {
        ManualClockScope scope;
        QWidget window;
        window.resize(800, 600);
        auto *below = new QPushButton(&window);
        below->setGeometry(window.rect());
        layer.setHost(&window);
        window.show();

        const LoadingHandle plain = Loading::show();
        QVERIFY(plain.isShown());
        QCOMPARE(layer.overlays().size(), 1);
        QWidget *box = layer.overlays().first();
        QCOMPARE(box->size(), QSize(180, 180));
        QCOMPARE(box->accessibleName(), QStringLiteral("进度"));
        QCOMPARE(centreOf(box), window.rect().center());
        // childAt passes over widgets that are transparent to the mouse, so finding the button
        // shows that a click on the box's centre reaches it.
        QCOMPARE(window.childAt(window.rect().center()), below);
        scope.clock().advance(10000); // no timeout
        QCOMPARE(layer.overlays().size(), 1);

        ProgressValue progress;
        // The box gets a pointer to the progress value and writes the percentage straight after
        // the title, starting at 0%.
        const LoadingHandle percent =
            Loading::show(QStringLiteral("正在提取，请勿离开"), &progress);
        QWidget *percentBox = layer.overlays().last();
        QCOMPARE(percentBox->accessibleName(), QStringLiteral("正在提取，请勿离开0%"));
        progress.setValue(42);
        // The new value must show at once: neither the clock nor the event loop has moved since
        // setValue.
        QCOMPARE(percentBox->accessibleName(), QStringLiteral("正在提取，请勿离开42%"));

        percent.close();
        QVERIFY(!percent.isShown());
        QCOMPARE(layer.overlays().size(), 1);
        window.resize(1000, 700);
        // A box that is already open has to be centred again when its window changes size.
        QCOMPARE(centreOf(box), window.rect().center());
    }

    void hideClosesOnlyItsOwnBox() {
        ManualClockScope scope;
        QWidget window;
        window.resize(800, 600);
        layer.setHost(&window);
        const LoadingHandle first = Loading::show();
        const LoadingHandle second = Loading::show("b");
        layer.showText(QStringLiteral("保存失败")); // the error the busy screen just got
        Loading::hide(first);
        QVERIFY(!first.isShown());
        QVERIFY(second.isShown());
        QVERIFY(layer.currentText());
        QCOMPARE(layer.currentText()->text(), QStringLiteral("保存失败"));
        Loading::hide(first); // a second hide of the same box does nothing
        // A default-made handle belongs to no box, and hiding it must leave the other boxes alone.
        Loading::hide(LoadingHandle());
        QCOMPARE(layer.overlays().size(), 1);
        Loading::hide(second);
        QVERIFY(layer.overlays().isEmpty());
        // Closing the last box must not take the text toast along, or the user would miss the
        // error message.
        QVERIFY(layer.currentText());
    }

    void dismissAllClearsEverything() {
        ManualClockScope scope;
        QWidget window;
        window.resize(800, 600);
        layer.setHost(&window);
        QSignalSpy dismissed(&layer, &ToastLayer::dismissed);
        const LoadingHandle box = Loading::show();
        layer.showText("t");
        layer.dismissAll();
        // One signal covers the whole dismissal, although both a box and a toast were open.
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(!box.isShown());
        QVERIFY(!layer.currentText());
        QVERIFY(layer.overlays().isEmpty());
    }

    // The event loop stalls while the toast fades in (a slow layout, a busy machine): the
    // fade-in's next step and the fade-out then fall due together. The toast keeps its one
    // opacity effect throughout and fades out from where it was.
    void aStallDuringTheFadeInKeepsOneEffect_data() {
        QTest::addColumn<int>("beforeStallMs");
        QTest::addColumn<int>("stallMs");
        QTest::newRow("stall-at-the-first-step") << 25 << 2100;
        // Here the clock has not moved at all before the stall, so the fade-in is still at its
        // start.
        QTest::newRow("stall-before-any-step") << 0 << 2500;
        QTest::newRow("stall-past-the-fade-out") << 100 << 5000;
    }
    void aStallDuringTheFadeInKeepsOneEffect() {
        QFETCH(int, beforeStallMs);
        QFETCH(int, stallMs);
        ManualClockScope scope;
        QWidget window;
        window.resize(800, 600);
        layer.setHost(&window);
        window.show();
        layer.showText(QStringLiteral("网络连接失败"));
        QPointer<QLabel> toast = layer.currentText();
        // Held in a QPointer so that an effect deleted midway reads as null and fails the
        // comparison below.
        QPointer<QGraphicsEffect> effect = toast->graphicsEffect();
        QVERIFY(effect);
        scope.clock().advance(beforeStallMs);
        scope.clock().stall(stallMs);
        // Advancing by zero adds no time; it runs what fell due during the stall.
        scope.clock().advance(0);
        // Even when the stall outlasts the toast's whole time, the toast must not vanish at once:
        // it still has its fade-out to go through.
        QVERIFY(toast);
        QCOMPARE(toast->graphicsEffect(), effect.data());
        scope.clock().advance(ToastLayer::fadeMs);
        QTRY_VERIFY(!toast);
        QVERIFY(!layer.currentText());
    }

    // A fade that starts while another runs takes over at the opacity reached, with the same
    // effect, at the same speed; the replaced fade's completion never runs.
    void aNewFadeTakesOverFromTheRunningOne() {
        ManualClockScope scope;
        QWidget widget;
        auto *fade = new OpacityFade(&widget, 0);
        QGraphicsEffect *effect = widget.graphicsEffect();
        bool fadeInDone = false;
        fade->fadeTo(1, 250, [&fadeInDone] { fadeInDone = true; });
        scope.clock().advance(100);
        // 100 of 250 ms at an even pace gives 100 / 250 = 0.4.
        QVERIFY(qAbs(fade->opacity() - 0.4) < 1e-9);
        bool fadeOutDone = false;
        fade->fadeTo(0, 250, [&fadeOutDone] { fadeOutDone = true; });
        scope.clock().advance(50);
        // The fade-out begins at 0.4 and loses 50 / 250 = 0.2 in 50 ms. Had it started from full
        // opacity, it would be at 0.8 here.
        QVERIFY(qAbs(fade->opacity() - 0.2) < 1e-9);
        QCOMPARE(widget.graphicsEffect(), effect);
        scope.clock().advance(50);
        // Same speed means a shorter run: from 0.4 the fade needs only 100 ms of its 250 to reach
        // zero.
        QCOMPARE(fade->opacity(), 0.0);
        QVERIFY(fadeOutDone);
        QVERIFY(!fadeInDone);
        QVERIFY(!fade->isRunning());
    }

    void textFromOutsideIsCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Exactly as many characters as a toast may hold; each is one UTF-16 unit, so length and
        // character count agree.
        const QString full(TextClip::kToastChars, u'错');
        QTest::newRow("short") << QStringLiteral("图形验证码错误")
                               << QStringLiteral("图形验证码错误");
        QTest::newRow("exactly-the-limit") << full << full;
        // The ellipsis comes on top of the limit, so a cut text is one character longer than the
        // longest uncut one.
        QTest::newRow("one-more") << full + u'误' << full + QStringLiteral("…");
        QTest::newRow("a-megabyte")
            << QString(1 << 20, u'x') << QString(TextClip::kToastChars, u'x') + QStringLiteral("…");
        // 😀 is two UTF-16 units: a cut between them would leave half a character.
        QTest::newRow("no-half-character")
            << QString(TextClip::kToastChars - 1, u'a') + QStringLiteral("😀😀")
            << QString(TextClip::kToastChars - 1, u'a') + QStringLiteral("…");
    }
    void textFromOutsideIsCut() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ManualClockScope scope;
        QWidget window;
        window.resize(800, 600);
        layer.setHost(&window);
        window.show();
        QSignalSpy toasts(&layer, &ToastLayer::toastShown);
        // Measures real time, because the manual clock stands still during the call.
        QElapsedTimer laidOut;
        laidOut.start();
        layer.showText(text);
        // The bound is there for the megabyte row: laying out the full text before cutting it
        // would take far longer than a short one.
        QVERIFY2(laidOut.elapsed() < 200, qPrintable(QString::number(laidOut.elapsed())));
        QCOMPARE(layer.currentText()->text(), shown);
        // Listeners to the signal get the cut text as well, not the full one.
        QCOMPARE(toasts.at(0).at(0).toString(), shown);
    }

    void withoutAWindowToastsAreOnlyLogged() {
        QSignalSpy shown(&layer, &ToastLayer::toastShown);
        layer.showText("nobody sees this");
        // Without a host the signal is still sent, so a listener learns of the message though no
        // label is made.
        QCOMPARE(shown.size(), 1);
        QVERIFY(!layer.currentText());
        // Loading::show still returns a handle here, one that reports itself as not shown, so
        // callers need no special case.
        QVERIFY(!Loading::show().isShown());
        QVERIFY(layer.overlays().isEmpty());
    }
};

QTEST_MAIN(TestToastLayer)
#include "tst_toast_layer.moc"
