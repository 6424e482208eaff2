// Every inner screen of the application root in this process, signed in against the stand-in,
// at the smallest size the frame allows and at full HD: no visible button or label is cut by a
// parent. A scroll area's viewport may cut its content only along a direction it scrolls in; a
// label may be narrower than its text only when it shows the text cut with an ellipsis.
#include "core/router/app_router.h"
#include "core/window/window_manager.h"
#include "inner_screen_rows.h"
#include "main/app.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

namespace {
struct RootWindow {
    QWidget window;
    App *app;
    explicit RootWindow(QSize size) {
        window.resize(size);
        app = new App(&window);
        app->resize(size);
        WindowManager::instance().ensureInitialized(app);
        window.show();
    }
    ~RootWindow() {
        WindowManager::instance().resetForTests();
        appRouter().resetForTests();
    }
};

// Along a direction a scroll area scrolls in, its viewport may hide part of the content.
bool scrollsAlong(const QAbstractScrollArea *area, Qt::Orientation direction) {
    const QScrollBar *bar =
        direction == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    const Qt::ScrollBarPolicy policy = direction == Qt::Horizontal
                                           ? area->horizontalScrollBarPolicy()
                                           : area->verticalScrollBarPolicy();
    return policy != Qt::ScrollBarAlwaysOff && bar->maximum() > 0;
}

QString describe(const QWidget *widget) {
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return QStringLiteral("%1 \"%2\" (%3) %4x%5")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text.left(30),
             widget->objectName())
        .arg(widget->width())
        .arg(widget->height());
}

// Where the widget is cut by one of its parents, or empty.
QString cutByParent(const QWidget *widget, const QWidget *top) {
    QRect rect(QPoint(0, 0), widget->size());
    const QWidget *child = widget;
    for (const QWidget *parent = widget->parentWidget(); parent && child != top;
         child = parent, parent = parent->parentWidget()) {
        rect.translate(child->pos());
        const QRect visible = parent->rect();
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        const bool viewport = area && area->viewport() == parent;
        const bool freeX = viewport && scrollsAlong(area, Qt::Horizontal);
        const bool freeY = viewport && scrollsAlong(area, Qt::Vertical);
        const bool outX = rect.left() < visible.left() || rect.right() > visible.right();
        const bool outY = rect.top() < visible.top() || rect.bottom() > visible.bottom();
        if ((outX && !freeX) || (outY && !freeY))
            return QStringLiteral("%1 cut by %2 (%3) %4x%5 at %6,%7")
                .arg(describe(widget), QString::fromLatin1(parent->metaObject()->className()),
                     parent->objectName())
                .arg(parent->width())
                .arg(parent->height())
                .arg(rect.x())
                .arg(rect.y());
        // Content scrolled out of sight is not checked against the parents further up.
        rect = rect.intersected(visible);
        if (rect.isEmpty())
            return {};
    }
    return {};
}

// A one-line label narrower than its text, without the ellipsis that says so.
QString cutLabel(const QLabel *label) {
    if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
        label->text().contains(QChar(0x2026)) || label->text().contains(QLatin1Char('\n')))
        return {};
    const QRect room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    return needed > room.width() ? QStringLiteral("%1 needs %2 px").arg(describe(label)).arg(needed)
                                 : QString();
}
} // namespace

class TestScreenGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(standin_.started(), qPrintable(standin_.error())); }

    void nothingIsCut_data() { addInnerScreenRows(); }
    void nothingIsCut() {
        QFETCH(QString, route);
        QFETCH(QSize, size);
        standin_.signInDemo();
        RootWindow root(size);
        appRouter().push(route);
        QCOMPARE(appRouter().currentPath(), route);
        // The screen's lists come from the stand-in: wait until nothing changes for a while.
        QDeadlineTimer settled(15000);
        QStringList last;
        for (;;) {
            QTest::qWait(300); // the stand-in answers on real time
            drainEvents();
            QStringList problems;
            const auto widgets = root.app->findChildren<QWidget *>();
            for (const QWidget *widget : widgets) {
                if (!widget->isVisible() || widget->size().isEmpty() ||
                    !(qobject_cast<const QAbstractButton *>(widget) ||
                      qobject_cast<const QLabel *>(widget)))
                    continue;
                QString problem = cutByParent(widget, root.app);
                if (problem.isEmpty())
                    if (const auto *label = qobject_cast<const QLabel *>(widget))
                        problem = cutLabel(label);
                if (!problem.isEmpty())
                    problems << problem;
            }
            if ((problems == last && settled.remainingTime() < 12000) || settled.hasExpired()) {
                QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
                return;
            }
            last = problems;
        }
    }

private:
    StandinFixture standin_;
};

QTEST_MAIN(TestScreenGeometry)
#include "tst_screen_geometry.moc"
