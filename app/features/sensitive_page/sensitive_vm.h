#pragma once

#include "core/async/future.h"
#include "core/utils/text_controller.h"

#include <QObject>
#include <QStringList>

// The sensitive-word check: the text under check and the hit words of the last check. Editing
// keeps the hits, so the marks follow the text against the last result.
class SensitiveVm : public QObject {
    Q_OBJECT
public:
    static constexpr int maxLength = 9999;

    explicit SensitiveVm(QObject *parent = nullptr);

    TextController *textController() const { return text_; }
    bool loading() const { return loading_; }
    const QStringList &hits() const { return hits_; }

    // Checks the trimmed text; a blank text sends nothing and clears the hits.
    Future<Unit> detect();

Q_SIGNALS:
    void changed();

private:
    void _setLoading(bool loading);

    TextController *text_;
    bool loading_ = false;
    QStringList hits_;
};
