#pragma once

#include "core/async/future.h"
#include "core/utils/text_controller.h"
#include "models/live_word_item.h"

#include <QList>
#include <QObject>

// The official speeches of one category, ten to a page, with a keyword search. A newer load
// replaces one in flight (the latest answer is the one shown), so a search typed while a page
// loads is never lost.
class OfficialSpeechVm : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 10;

    explicit OfficialSpeechVm(const QString &category, QObject *parent = nullptr);

    // "直播拉流话术" for "live", "短视频口播话术" for "video", "官方话术" otherwise.
    static QString titleFor(const QString &category);

    const QString &category() const { return category_; }
    const QString &title() const { return title_; }
    const QList<LiveWordItem> &speeches() const { return speeches_; }
    int page() const { return page_; }
    int lastPage() const { return lastPage_; }
    bool loading() const { return loading_; }
    const QString &keyword() const { return keyword_; }
    TextController *searchController() const { return search_; }

    Future<Unit> init();
    Future<Unit> loadPage(int page);
    // Takes the search field's trimmed text as the keyword and shows its first page.
    Future<Unit> search();

Q_SIGNALS:
    void changed();

private:
    QString category_;
    QString title_;
    QList<LiveWordItem> speeches_;
    int page_ = 1;
    int lastPage_ = 1;
    bool loading_ = false;
    QString keyword_;
    TextController *search_;
    quint64 generation_ = 0;
};
