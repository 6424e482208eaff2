#include "core/utils/loading.h"
#include "core/utils/manual_clock.h"
#include "core/utils/progress_value.h"
#include "core/utils/toast_layer.h"
#include "test_support.h"

#include <QPushButton>
#include <QSignalSpy>

class TestToastLayer : public QObject {
    Q_OBJECT
private:
    ToastLayer &layer = ToastLayer::instance();

    static QPoint centreOf(const QWidget *widget) { return widget->geometry().center(); }

private Q_SLOTS:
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
        QVERIFY((centreOf(toast) - QPoint(400, 300)).manhattanLength() <= 2);
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));

        scope.clock().advance(ToastLayer::textDurationMs - 1);
        QVERIFY(layer.currentText());
        scope.clock().advance(1 + ToastLayer::fadeMs);
        QTRY_VERIFY(!layer.currentText());
    }

    void aNewToastReplacesTheShownOne() {
        ManualClockScope scope;
        QWidget window;
        window.resize(800, 600);
        layer.setHost(&window);
        layer.showText("one");
        scope.clock().advance(1500);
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
        QCOMPARE(window.childAt(window.rect().center()), below);
        scope.clock().advance(10000); // no timeout
        QCOMPARE(layer.overlays().size(), 1);

        ProgressValue progress;
        const LoadingHandle percent =
            Loading::show(QStringLiteral("正在提取，请勿离开"), &progress);
        QWidget *percentBox = layer.overlays().last();
        QCOMPARE(percentBox->accessibleName(), QStringLiteral("正在提取，请勿离开0%"));
        progress.setValue(42);
        QCOMPARE(percentBox->accessibleName(), QStringLiteral("正在提取，请勿离开42%"));

        percent.close();
        QVERIFY(!percent.isShown());
        QCOMPARE(layer.overlays().size(), 1);
        window.resize(1000, 700);
        QCOMPARE(centreOf(box), window.rect().center());
    }

    void hideDismissesEverything() {
        ManualClockScope scope;
        QWidget window;
        window.resize(800, 600);
        layer.setHost(&window);
        QSignalSpy dismissed(&layer, &ToastLayer::dismissed);
        const LoadingHandle first = Loading::show();
        const LoadingHandle second = Loading::show("b");
        layer.showText("t");
        Loading::hide();
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(!first.isShown());
        QVERIFY(!second.isShown());
        QVERIFY(!layer.currentText());
        QVERIFY(layer.overlays().isEmpty());
    }

    void withoutAWindowToastsAreOnlyLogged() {
        QSignalSpy shown(&layer, &ToastLayer::toastShown);
        layer.showText("nobody sees this");
        QCOMPARE(shown.size(), 1);
        QVERIFY(!layer.currentText());
        QVERIFY(!Loading::show().isShown());
        QVERIFY(layer.overlays().isEmpty());
    }
};

QTEST_MAIN(TestToastLayer)
#include "tst_toast_layer.moc"
