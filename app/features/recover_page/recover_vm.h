#pragma once

#include "core/async/future.h"
#include "models/word_item.h"

#include <QList>
#include <QObject>
#include <QSet>

// The recycle bin's state: one page of the user's deleted scripts and the two row actions.
class RecoverVm : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 10;

    explicit RecoverVm(QObject *parent = nullptr);

    int page() const { return page_; }
    bool loading() const { return loading_; }
    int lastPage() const { return lastPage_; }
    const QList<WordItem> &scripts() const { return scripts_; }

    Future<Unit> refresh();
    // Dropped while another page is loading (the page bar is disabled then).
    Future<Unit> loadPage(int page);
    Future<bool> restore(qint64 id);
    Future<bool> destroy(qint64 id);

    // The name a row shows: its trimmed title, or "未命名台词" when that is blank.
    static QString displayName(const WordItem &script);
    static bool isUnnamed(const WordItem &script);
    // When the script went to the bin: its deletion time, or its last change when the record
    // has none; blank when neither is known.
    static QString deletedAt(const WordItem &script);

Q_SIGNALS:
    void changed();

private:
    Future<bool> removeThrough(Future<Unit> call, qint64 id, const QString &failurePrefix);
    void removeRows(qint64 id);
    void showNeighbourPageWhenEmptied(bool afterAction);

    int page_ = 1;
    bool loading_ = false;
    int lastPage_ = 1;
    QList<WordItem> scripts_;
    // Rows restored or destroyed while a page load was in flight: its reply predates the
    // action and must not bring them back.
    QSet<qint64> removedDuringLoad_;
};
