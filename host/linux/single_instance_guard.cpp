/*
 * Keeps the program to one instance with a lock file and a local socket that share one base path.
 * acquire() comes first: the process that gets the lock goes on to listen(), and one that is
 * refused calls notifyRunningInstance() instead. A connection reaching the holder is itself the
 * signal and leads to raiseHostWindow(). The open lock descriptor marks the holder, so listen()
 * does nothing without it.
 */
#include "single_instance_guard.h"

#include "win32_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr int kNotifyTimeoutMs = 2000;

QString guardFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

// Per user and per session: the session id when there is one, else the display.
QString guardName() {
    QString session = qEnvironmentVariable("XDG_SESSION_ID");
    if (session.isEmpty())
        session = qEnvironmentVariable("WAYLAND_DISPLAY", qEnvironmentVariable("DISPLAY"));
    // WAYLAND_DISPLAY may hold a full path, whose slashes would turn the name into folders:
    // "/run/wayland-1" becomes "_run_wayland-1".
    session.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("norva_desk_single_instance-%1-%2").arg(getuid()).arg(session);
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard() {
    const QString base = guardFolder() + QLatin1Char('/') + guardName();
    lockPath_ = base + QStringLiteral(".lock");
    socketPath_ = base + QStringLiteral(".socket");
}

SingleInstanceGuard::~SingleInstanceGuard() {
    // Closing the server removes its socket file, so this must happen while the lock is still
    // held. After the lock is released, a new holder may have made its own socket at the same
    // path.
    if (server_)
        server_->close();
    if (lockFd_ >= 0)
        close(lockFd_);
}

bool SingleInstanceGuard::acquire() {
    // O_CLOEXEC keeps the descriptor out of programs started from here; an inherited copy would
    // hold the lock after this process ends.
    lockFd_ = open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        std::fprintf(stderr, "norva_desk: no single-instance guard at %s\n",
                     QFile::encodeName(lockPath_).constData());
        return true;
    }
    if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
        return true;
    close(lockFd_);
    lockFd_ = -1;
    return false;
}

void SingleInstanceGuard::notifyRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kNotifyTimeoutMs))
        return; // the holder has not created its window yet: nothing to raise
    socket.write("raise\n");
    socket.waitForBytesWritten(kNotifyTimeoutMs);
    socket.disconnectFromServer();
}

void SingleInstanceGuard::listen() {
    if (lockFd_ < 0)
        return;
    // A socket file left by an instance that crashed; only the lock holder gets here.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        std::fprintf(stderr, "norva_desk: cannot listen for later instances: %s\n",
                     server_->errorString().toLocal8Bit().constData());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is drained.
        while (QLocalSocket *peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            raiseHostWindow();
        }
    });
}

void SingleInstanceGuard::raiseHostWindow() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String(kHostWindowClassName))
            continue;
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
        return;
    }
}
