#include "features/login_page/login_dialog.h"

#include "features/login_page/login_page.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

LoginDialog::LoginDialog(QWidget *parent, std::function<void()> onSignedIn)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("loginDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    LoginPage::Options options;
    options.dialogMode = true;
    options.onSuccess = [this, onSignedIn] {
        accept();
        if (onSignedIn)
            onSignedIn();
    };
    layout->addWidget(new LoginPage(options, this));
    if (QWidget *window = parent ? parent->window() : nullptr)
        setGeometry(window->geometry());
}

Future<Unit> LoginDialog::open(QWidget *context, std::function<void()> onSignedIn) {
    Future<Unit> closed;
    auto *dialog = new LoginDialog(context ? context->window() : nullptr, std::move(onSignedIn));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [closed] { closed.complete(Unit{}); });
    dialog->QDialog::open();
    return closed;
}

void LoginDialog::mousePressEvent(QMouseEvent *event) {
    // The card keeps its own presses; anything reaching the dialog is outside it.
    reject();
    event->accept();
}

void LoginDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 80));
}
