#pragma once

#include <QObject>

// The frame's own state object, provided to everything below the frame for its life. It holds
// nothing yet; the frame re-renders when it notifies.
class ShellVm : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};
