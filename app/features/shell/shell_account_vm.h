#pragma once

#include "core/async/future.h"

#include <QObject>
#include <QString>

class UserInfoProvider;

// What the account menu does for the signed-in user: signing out and unbinding this computer,
// and the texts that name the computer.
class ShellAccountVm : public QObject {
    Q_OBJECT
public:
    ShellAccountVm(UserInfoProvider &users, QObject *parent = nullptr);

    // The user as the menu shows it: nickname, and the computer as the service knows it.
    QString nickname() const;
    QString deviceId() const;
    QString deviceName() const;
    bool signedIn() const { return !nickname().isEmpty(); }

    static QString unbindLineText(const QString &deviceName);
    static QString unbindQuestion(const QString &deviceName);

    // Forgets the user and the stored sign-in at once; the service is told without waiting.
    void signOut();
    // Asks the service to unbind the computer; on success forgets the user like signOut and
    // yields true. A failure changes nothing (the service client has shown its message).
    Future<bool> unbind(const QString &deviceId, const QString &deviceName);

Q_SIGNALS:
    void changed();

private:
    void forgetUser();

    UserInfoProvider &users_;
};
