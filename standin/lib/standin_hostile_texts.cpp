#include "standin_hostile_texts.h"

#include "standin_db.h"

#include <QJsonObject>

namespace {
// Every column of these tables that the service hands out as text.
struct TextColumns {
    const char *table;
    QStringList columns;
};
} // namespace

QString StandinHostileTexts::text(const QString &name) {
    QString text =
        QStringLiteral("<img src=\"file:///dev/zero\"><b>%1</b> A&B &amp; &lt;i&gt; "
                       "😀👍🏽 שלום עליכם مرحبا\n第二行\r\n\t第三行  ")
            .arg(name);
    const QString filler = QStringLiteral("填充<i>文字</i>&x ");
    while (text.size() < kLength)
        text += filler;
    return text.left(kLength); // the filler holds no surrogate pair to cut
}

void StandinHostileTexts::apply(StandinDb &db) {
    const TextColumns tables[] = {
        {"users", {QStringLiteral("nickname")}},
        {"folders", {QStringLiteral("title")}},
        {"dialogues", {QStringLiteral("title"), QStringLiteral("description")}},
        {"scripts",
         {QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("cate_text")}},
        {"categories", {QStringLiteral("title"), QStringLiteral("description")}},
        {"lines", {QStringLiteral("content"), QStringLiteral("search")}},
        {"courses", {QStringLiteral("title")}},
    };
    for (const TextColumns &table : tables) {
        const QString name = QString::fromLatin1(table.table);
        for (const QJsonObject &row : db.select(QStringLiteral("SELECT id FROM %1").arg(name))) {
            const qint64 id = row.value(QStringLiteral("id")).toInteger();
            for (const QString &column : table.columns)
                db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(name, column),
                        {text(QStringLiteral("%1.%2 %3").arg(name, column).arg(id)), id});
        }
    }
}
