#pragma once

#include <QObject>

// Lets the one who started a request stop it at any moment. Cancelling is final and silent:
// the request ends without calling any of its callbacks afterwards.
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel();
    bool isCancelled() const { return cancelled_; }

Q_SIGNALS:
    void cancelled();

private:
    bool cancelled_ = false;
};
