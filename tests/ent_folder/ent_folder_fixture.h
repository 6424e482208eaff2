#pragma once

#include "library_fixture.h"
#include "models/folder_item.h"

#include <QList>
#include <QStringList>

// The stand-in signed in as the demo account, with what the interaction folder tests read back:
// a second account, the categories as the service holds them for a user, and canned replies.
class EntFolderFixture : public LibraryFixture {
public:
    static constexpr qint64 demoUser = 1;
    // The seed: shown 1, 2 (the service's) and 4 (the demo account's own); hidden 3.
    EntFolderFixture();

    // Another account with a valid token; the token is returned, the stored one is unchanged.
    QString addSecondUser(qint64 userId = 2);
    // Makes `token` the one the program's requests carry.
    void useToken(const QString &token);
    QString demoToken() const { return demoToken_; }
    // The ids of the user's shown (or hidden) categories, in the service's order.
    QList<qint64> serverCategories(qint64 userId, bool shown = true);
    // A category of the user's own, shown, placed last; its id.
    qint64 addOwnCategory(const QString &title, qint64 userId = demoUser);
    // Own lines of the demo account in a category; their ids.
    QList<qint64> addOwnLines(qint64 categoryId, int count);
    static QList<qint64> ids(const QList<FolderItem> &categories);

private:
    QString demoToken_;
};
