#pragma once

#include "standin_fixture.h"

#include <QJsonObject>
#include <QUrlQuery>
#include <QWidget>

#include <memory>

// The stand-in signed in as the demo account, with shorthands for what the library tests read
// back: the JSON body or query a path last received, and canned envelopes.
class LibraryFixture {
public:
    LibraryFixture();
    bool started() const { return standin_->started(); }
    QString error() const { return standin_->error(); }
    StandinApiServer &api() { return standin_->api(); }
    StandinFixture &standin() { return *standin_; }

    int requestCount(const QString &path) const;
    QJsonObject lastBody(const QString &path) const;
    QUrlQuery lastQuery(const QString &path) const;
    // Waits until the stand-in has handled `count` requests to the path.
    bool waitForRequests(const QString &path, int count) const;
    // Ids of the demo account's scripts or folders in the service's order.
    QList<qint64> serverScriptOrder(qint64 folderId) const;
    QList<qint64> serverFolderOrder() const;

    // Points the program's requests at a port where nothing listens, as when the network is
    // gone, and back at the stand-in.
    void cutOffService();
    void restoreService();

    static StandinFault envelope(const QJsonValue &data);
    static StandinFault serverDown();

private:
    std::unique_ptr<StandinFixture> standin_;
};

// A shown 1200 x 800 window that hosts the toasts for as long as it lives.
class ToastHostWindow : public QWidget {
public:
    ToastHostWindow();
    ~ToastHostWindow() override;
};
