#pragma once

#include "api_server.h"

#include <QSignalSpy>
#include <QStringList>

#include <memory>

class TestFolders;

// The stand-in service API in this process on a free port, the program's settings pointed at
// it (and its test CA trusted), and the toasts the user would see collected.
class LoginFixture : public QObject {
    Q_OBJECT
public:
    LoginFixture();
    ~LoginFixture() override;

    bool started() const { return api_ != nullptr; }
    // The service API (also after stopService).
    StandinApiServer &api() { return *api_; }
    // Takes the service down: connections to its port are refused from now on.
    void stopService();

    QStringList toasts() const { return toasts_; }
    int requestCount(const QString &path) const;
    QString lastQueryValue(const QString &path, const QString &key) const;
    QString storedToken() const;

private:
    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<StandinApiServer> api_;
    QStringList toasts_;
};
