// The check against the stand-in: the hit words it reports, a blank text that sends nothing,
// a failure that clears the result.
#include "core/utils/toast_layer.h"
#include "features/sensitive_page/sensitive_vm.h"
#include "standin_fixture.h"
#include "test_support.h"

class TestSensitiveVm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StandinFixture> standin_;
    // Counts what the service received, so it can also show that a call sent nothing. The fixture
    // is new for each test, so the count starts afresh.
    int checks() const {
        return int(standin_->requestsTo(QStringLiteral("/api/sensitive/check")).size());
    }

private Q_SLOTS:
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        standin_->signInDemo();
        standin_->api().setSensitiveWords({QStringLiteral("a|b"), QStringLiteral("最好")});
    }
    void cleanup() {
        ToastLayer::instance().dismissAll();
        standin_.reset();
    }

    void hitsOfTheTrimmedTextStayWhileEditing() {
        SensitiveVm vm;
        vm.textController()->setText(QStringLiteral("  这是最好的 a|b  "));
        waitFor(vm.detect());
        // The comparison minds the order: "a|b" comes first although the text has 最好 before it.
        QCOMPARE(vm.hits(), (QStringList{QStringLiteral("a|b"), QStringLiteral("最好")}));
        // The exact body shows that the outer spaces are cut before sending while the one inside
        // stays.
        QCOMPARE(standin_->requestsTo(QStringLiteral("/api/sensitive/check")).last().body,
                 QByteArray(R"({"text":"这是最好的 a|b"})"));
        QVERIFY(!vm.loading());
        vm.textController()->setText(QString());
        // Emptying the field leaves the two hits alone; a new detect() is what replaces them.
        QCOMPARE(vm.hits().size(), 2);
    }

    void blankTextSendsNothingAndClears() {
        SensitiveVm vm;
        vm.textController()->setText(QStringLiteral("最好"));
        waitFor(vm.detect());
        QCOMPARE(vm.hits().size(), 1);
        vm.textController()->setText(QStringLiteral(" \n "));
        waitFor(vm.detect());
        QVERIFY(vm.hits().isEmpty());
        // The one request is from the first detect(); the blank text cleared the hits without
        // adding another.
        QCOMPARE(checks(), 1);
    }

    void failureClearsTheResult() {
        SensitiveVm vm;
        vm.textController()->setText(QStringLiteral("最好"));
        waitFor(vm.detect());
        // Injected after a check that succeeded, so the empty list below is a result being cleared
        // and not one that was never filled.
        standin_->api().injectFault(QStringLiteral("/api/sensitive/check"), {500, "{}"});
        waitFor(vm.detect());
        QVERIFY(vm.hits().isEmpty());
        QVERIFY(!vm.loading());
        QVERIFY(standin_->log().contains(QStringLiteral("违禁词检测失败 ")));
    }

    void oneCheckAtATime() {
        SensitiveVm vm;
        vm.textController()->setText(QStringLiteral("最好"));
        // Not waited for yet: loading() must be true as soon as detect() returns, and the second
        // call has to fall within that time to be ignored.
        const Future<Unit> first = vm.detect();
        QVERIFY(vm.loading());
        vm.detect();
        waitFor(first);
        QCOMPARE(checks(), 1);
    }
};

QTEST_MAIN(TestSensitiveVm)
#include "tst_sensitive_vm.moc"
