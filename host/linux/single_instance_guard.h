#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One instance per user and session. The first instance holds an exclusive lock on a file in
// the user's runtime folder for its whole run (the system drops it when the process ends) and
// listens on a local socket beside it; a later instance that cannot take the lock connects to
// that socket, and the holder restores its window if minimised and raises it.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    SingleInstanceGuard();
    ~SingleInstanceGuard() override;

    // False when another instance holds the guard. When the lock cannot be made at all, the
    // program runs on without a guard and this is true.
    bool acquire();
    // For a second instance: asks the holder to raise its window, if it listens yet.
    void notifyRunningInstance();
    // For the holder, once its application object exists.
    void listen();

private:
    void raiseHostWindow();

    QString lockPath_;
    QString socketPath_;
    int lockFd_ = -1;
    QLocalServer *server_ = nullptr;
};
