/*
 * Writes a fixed set of demo content into a new database through plain INSERT statements.
 * seedIfEmpty() is the way in: it looks at the users table and, if that has no rows, runs the
 * helpers one after another on the same StandinDb. The helpers hand nothing to each other but
 * agree through literal ids, so user 1 and folders 1 to 3 must stay in step across them. Within a
 * group of rows, weigh falls as the counter rises, which gives the rows a definite order.
 */
#include "standin_seed.h"

#include "standin_db.h"

namespace {
// Shared by all seeded rows, so their times cannot tell them apart; sorting them needs weigh, num
// or id.
const QString kStamp = QStringLiteral("2026-12-01 09:00:00");

// Only the heading carries n. Callers use separate ranges, so a text can be traced to its table: 1
// to 14 for the fixed dialogues, 101 to 115 for scripts, 1001 upwards for the bulk dialogues.
QString scriptContent(int n) {
    return QStringLiteral("<h1>直播开场白 %1</h1>\n"
                          "<b>大家好</b>，欢迎来到直播间！\n"
                          "<fc color=\"#E53935\">今天的福利</fc>马上开始，<mark "
                          "color=\"#FFF59D\">记得点关注</mark>。\n"
                          "<h2>产品介绍</h2>\n"
                          "这款产品<i>轻巧</i>又<u>耐用</u>，适合每天使用。\n"
                          "<u color=\"#1E88E5\">下单链接</u>在左下角。")
        .arg(n);
}

// The user gets the literal id 1, which the folders, the dialogues and the user's own category
// refer to.
void seedUserAndFolders(StandinDb &db) {
    db.exec(
        QStringLiteral("INSERT INTO users (id, nickname, phone, avatar, gender, password,"
                       " create_time, update_time, login_time) VALUES (1, ?, ?, ?, 1, ?, ?, ?, ?)"),
        {QStringLiteral("演示主播"), StandinDemo::phone(), QStringLiteral(""),
         QStringLiteral("server-side-hash"), kStamp, kStamp, kStamp});
    const QStringList folders = {QStringLiteral("直播话术"), QStringLiteral("短视频口播"),
                                 QStringLiteral("Weekly notes")};
    // Ids count up from 1 while weigh counts down: the three folders get ids 1, 2, 3 and weights
    // 3, 2, 1.
    for (int i = 0; i < folders.size(); ++i)
        db.exec(QStringLiteral(
                    "INSERT INTO folders (id, user_id, title, weigh, create_time, update_time)"
                    " VALUES (?, 1, ?, ?, ?, ?)"),
                {i + 1, folders[i], folders.size() - i, kStamp, kStamp});
}

void seedDialogues(StandinDb &db) {
    for (int n = 1; n <= 14; ++n) {
        // Dialogues 1 to 11 go to folder 1 and 12 to 14 to folder 2; folder 3 gets none from this
        // loop.
        const int folder = n <= 11 ? 1 : 2;
        db.exec(QStringLiteral("INSERT INTO dialogues (id, user_id, folder_id, title, content,"
                               " description, weigh, num, create_time, update_time)"
                               " VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {n, folder, QStringLiteral("开场话术 %1").arg(n), scriptContent(n),
                 QStringLiteral("大家好，欢迎来到直播间"), 100 - n, n, kStamp, kStamp});
    }
}

// Leaves out the id, unlike seedDialogues(), so the database assigns it. One transaction around
// the loop spares a commit for each row, which matters for large counts. A count of 0 inserts
// nothing.
void seedManyDialogues(StandinDb &db, int count) {
    db.transaction([&] {
        for (int n = 1; n <= count; ++n) {
            // The remainder doubles as the folder id: rows 1, 2, 3 go to folders 1, 2, 3, row 4 to
            // none, row 5 to folder 1 again.
            const int folder = n % 4; // 0: no folder
            // An invalid QVariant binds as NULL, which marks a dialogue without a folder. The
            // negative weigh keeps these rows below the fixed dialogues, whose lowest weight is
            // 86.
            const qint64 id =
                db.exec(QStringLiteral("INSERT INTO dialogues (user_id, folder_id, title, content,"
                                       " description, weigh, num, create_time, update_time)"
                                       " VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {folder ? QVariant(folder) : QVariant(),
                         QStringLiteral("批量台词 %1").arg(n), scriptContent(1000 + n),
                         QStringLiteral("批量生成的台词 %1").arg(n), -n, 100 + n, kStamp, kStamp});
            // Returning false keeps the transaction from being committed.
            if (id < 0)
                return false;
        }
        return true;
    });
}

void seedScripts(StandinDb &db) {
    for (int n = 1; n <= 12; ++n)
        db.exec(
            QStringLiteral(
                "INSERT INTO scripts (id, cate, cate_text, title, content, description,"
                " weigh, create_time, update_time) VALUES (?, 'live', '直播', ?, ?, ?, ?, ?, ?)"),
            {n, QStringLiteral("官方直播稿 %1").arg(n), scriptContent(100 + n),
             QStringLiteral("官方示范"), 50 - n, kStamp, kStamp});
    // Ids and weights carry on from the live scripts: 13 to 15, with weights 37 to 35.
    for (int n = 13; n <= 15; ++n)
        db.exec(
            QStringLiteral("INSERT INTO scripts (id, cate, cate_text, title, content, description,"
                           " weigh, create_time, update_time) VALUES (?, 'video', '短视频', ?, ?, "
                           "?, ?, ?, ?)"),
            {n, QStringLiteral("口播稿 %1").arg(n), scriptContent(100 + n), QStringLiteral("口播"),
             50 - n, kStamp, kStamp});
}

void seedInteraction(StandinDb &db) {
    struct Cat {
        int id;
        int userId;
        const char *title;
        int system;
        int shown;
        const char *icon; // a path on the stand-in: the category list gives it its origin
    };
    // System categories belong to user 0, the last one to the demo user. Category 3 is the only
    // one with shown set to 0.
    const Cat cats[] = {{1, 0, "欢迎新人", 1, 1, "/images/good.png"},
                        {2, 0, "感谢礼物", 1, 1, "/images/broken.png"},
                        {3, 0, "催单话术", 1, 0, "/images/huge.png"},
                        {4, 1, "我的常用语", 0, 1, ""}};
    for (const Cat &cat : cats) {
        db.exec(
            QStringLiteral("INSERT INTO categories (id, user_id, title, description, weigh, icon,"
                           " detail_icon, is_system, is_show, create_time, update_time)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {cat.id, cat.userId, QString::fromUtf8(cat.title), QStringLiteral("互动分类"),
             10 - cat.id, QString::fromUtf8(cat.icon),
             QStringLiteral("/images/good.png"), cat.system,
             cat.shown, kStamp, kStamp});
        // System categories get 12 lines each and the user's own gets 3, 39 in all. Each line
        // takes over its category's user id.
        const int count = cat.system ? 12 : 3;
        for (int n = 1; n <= count; ++n)
            db.exec(
                QStringLiteral("INSERT INTO lines (category_id, user_id, content, search, weigh,"
                               " create_time, update_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {cat.id, cat.userId,
                 QStringLiteral("%1：感谢宝宝们的支持 %2").arg(QString::fromUtf8(cat.title)).arg(n),
                 QStringLiteral("感谢 支持"), 100 - n, kStamp, kStamp});
    }
}

void seedCourses(StandinDb &db) {
    for (int n = 1; n <= 3; ++n)
        db.exec(QStringLiteral(
                    "INSERT INTO courses (id, title, poseter_url, scannum, times, video_url,"
                    " cate, weigh, status, create_time) VALUES (?, ?, ?, ?, ?, ?, 'pc', ?, 1, ?)"),
                {n, QStringLiteral("提词器入门 %1").arg(n),
                 QStringLiteral("https://127.0.0.1/poster/%1.png").arg(n), n * 100,
                 QStringLiteral("03:2%1").arg(n),
                 QStringLiteral("/media/%1.mp4").arg(n), 10 - n, kStamp});
}
} // namespace

// Returns true only when it ran the helpers. Any existing user stops it, so a database kept in a
// file is not filled twice and extraScripts then has no effect.
bool StandinSeed::seedIfEmpty(StandinDb &db, int extraScripts) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM users")) > 0)
        return false;
    seedUserAndFolders(db);
    seedDialogues(db);
    seedManyDialogues(db, extraScripts);
    seedScripts(db);
    seedInteraction(db);
    seedCourses(db);
    return true;
}
