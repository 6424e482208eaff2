// Every endpoint of the service against the stand-in, each yielding its record.
#include "core/api/api.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "standin_fixture.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

// Waits for the call and fails the test when it failed.
#define AWAIT(var, expr)                                                                           \
    const auto var = waitFor(expr);                                                                \
    QVERIFY2(var.ok(), qPrintable(var.error()))

Q_DECLARE_METATYPE(StandinFault)

namespace {
QByteArray json(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The returned path can be read at once: the local QFile is closed, and its bytes flushed, when
// the function returns.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}
} // namespace

class TestApiEndpoints : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StandinFixture> standin_;
    QTemporaryDir files_;

    QString lastQuery(const QString &path) const {
        const auto sent = standin_->requestsTo(path);
        return sent.isEmpty() ? QStringLiteral("<none>") : sent.last().query;
    }
    // A missing request and a body that is not a JSON object both give an empty object, so
    // comparing with a filled object fails in either case.
    QJsonObject lastBody(const QString &path) const {
        const auto sent = standin_->requestsTo(path);
        return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
    }

private Q_SLOTS:
    // A failed check in init() makes Qt Test skip the test function, so no test runs against
    // servers that did not start.
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
    }
    // generalRecords() registers a receiver that captures its locals by reference. Clearing it
    // here, where Qt Test comes even after a failed check, keeps a later call from writing into a
    // stack frame that is gone.
    void cleanup() {
        Api::setAsrConfigReceiver({});
        standin_.reset();
    }

    void signInBySmsCode() {
        AWAIT(captcha, Api::apiCaptcha());
        // The captcha's key travels in a response header, since the body is the image. The SMS
        // call has to send it back together with the code that the user read.
        const QString key = QString::fromUtf8(captcha->header("key"));
        QVERIFY(!key.isEmpty());
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        const QVariantMap wrong{
            {"phone", "13800138000"}, {"key", key}, {"code", "0000"}, {"dial_code", "86"}};
        // waitFor() is used without AWAIT because this call is expected to fail. The server's
        // message has to reach the caller as the error and the user as exactly one toast.
        QCOMPARE(waitFor(Api::apiSms(wrong)).error(), QStringLiteral("图形验证码错误"));
        QCOMPARE(toasts.size(), 1);

        // The second attempt takes the key of a new captcha and leaves the one already tried with
        // a wrong code.
        AWAIT(fresh, Api::apiCaptcha());
        AWAIT(sms, Api::apiSms({{"phone", "13800138000"},
                                {"key", QString::fromUtf8(fresh->header("key"))},
                                {"code", "2468"},
                                {"dial_code", "86"},
                                {"deviceId", "pc-1"},
                                {"deviceName", "Desk"}}));
        AWAIT(login, Api::apiLogin({{"phone", "13800138000"},
                                    {"phoneCode", "1357"},
                                    {"deviceId", "pc-1"},
                                    {"deviceName", "Desk"}}));
        QVERIFY(!login->token.isEmpty());
        QCOMPARE(login->user->phone, QStringLiteral("13800138000"));
        QCOMPARE(login->deviceId, QStringLiteral("pc-1"));
        // The test saves the login's token itself, as later requests take their token header from
        // this preference.
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("token", login->token)).ok());

        AWAIT(updated, Api::apiUpdateUserInfo({{"gender", 2}}));
        AWAIT(user, Api::apiGetUserInfo());
        QCOMPARE(user->user->gender, std::optional<qint64>(2));
        // Checked before the logout as well, so the negative result afterwards is known to come
        // from the logout and not from a token that was never valid.
        QVERIFY(standin_->api().tokenValid(login->token.toUtf8()));
        AWAIT(out, Api::apiLogout());
        QVERIFY(!standin_->api().tokenValid(login->token.toUtf8()));
        QVERIFY(!waitFor(Api::apiGetUserInfo()).ok()); // the token is gone on the server
    }

    void unbindDeviceEndsEverySession() {
        standin_->signInDemo();
        AWAIT(unbound, Api::apiUnbindDevice(std::nullopt, QStringLiteral("Desk")));
        // A nullopt device id must be sent as an explicit null. If the key were left out, value()
        // would return Undefined, which does not equal Null, and the comparison would fail.
        QCOMPARE(lastBody("/api/passport/unbindDevice").value("deviceId"),
                 QJsonValue(QJsonValue::Null));
        QVERIFY(!waitFor(Api::apiGetUserInfo()).ok());
    }

    void generalRecords() {
        standin_->signInDemo();
        std::optional<AsrConfig> handed;
        // Kept apart from handed, because the receiver may also be given an empty optional; only
        // this flag tells that from not being called.
        bool called = false;
        Api::setAsrConfigReceiver([&](const std::optional<AsrConfig> &config) {
            called = true;
            handed = config;
        });
        AWAIT(home, Api::apiHome());
        QCOMPARE(home->bannerList->size(), 1);
        QVERIFY(called);
        // The app id is handed over still enciphered, so the expected text is built by enciphering
        // "app1" with the same key that the fixture gave the server.
        QCOMPARE(handed->appid, StandinApiServer::encipher("app1", StandinFixture::decipherKey()));

        AWAIT(setting, Api::apiGetSetting());
        QVERIFY(setting->config->voiceAddUrl.startsWith("https://127.0.0.1:"));
        QCOMPARE(setting->config->numberOfCharactersToCut, QStringLiteral("12"));
        AWAIT(bot, Api::apiGetCozeToken());
        QVERIFY(!bot->isEmpty());
        AWAIT(used, Api::apiSendUse(AppFunction::remoteControl));
        // The reply says little about what was stored, so the row is counted in the server's own
        // database.
        QCOMPARE(standin_->api().db().scalar(
                     "SELECT COUNT(*) FROM usage WHERE app_function = 'remoteControl'"),
                 1);

        AWAIT(version, Api::apiVersion());
        QCOMPARE(version->windowsRow->versionNumber,
                 std::optional<qint64>(NORVA_STANDIN_VERSION_NUMBER));
        QVERIFY(!version->iosRow);
        DioManager::GetOptions raw;
        // The installer is a plain file without the JSON envelope. Without skipInterceptor the
        // reply check would reject it, as it does any body it can't parse.
        raw.options.extra.insert("skipInterceptor", true);
        AWAIT(installer, DioManager::getInstance().get(version->windowsRow->downUrl, raw));
        // Hashing the downloaded bytes ties the file to the md5 given in the same version record,
        // so address and checksum are tested as a pair.
        QCOMPARE(QString::fromLatin1(
                     QCryptographicHash::hash(installer->body, QCryptographicHash::Md5).toHex()),
                 version->windowsRow->md5);

        AWAIT(courses, Api::apiCoursePcIndex());
        QCOMPARE(courses->total, 3);
        QCOMPARE(courses->data->size(), 3);
        const LiveLessonItem &first = courses->data->first(); // highest weigh first
        QCOMPARE(first.id, 1);
        QCOMPARE(first.title, QStringLiteral("提词器入门 1"));
        QCOMPARE(first.poseterUrl, QStringLiteral("https://127.0.0.1/poster/1.png"));
        QCOMPARE(first.videoUrl, standin_->api().origin() + QStringLiteral("/media/1.mp4"));
        QCOMPARE(first.times, QStringLiteral("03:21"));
        QCOMPARE(first.scannum, 100);
    }

    void scriptPagesAndFilters() {
        standin_->signInDemo();
        AWAIT(first, Api::apiWordList(1, 10, std::nullopt, std::nullopt));
        // With 14 scripts and 10 to a page, the last page is number 2 and holds the remaining 4.
        QCOMPARE(first->total, std::optional<qint64>(14));
        QCOMPARE(first->data->size(), 10);
        QCOMPARE(first->lastPage, std::optional<qint64>(2));
        // Filters passed as nullopt are missing from the query altogether and are not sent as
        // empty values. The exact comparison also fixes the order of the parameters, here limit
        // before page.
        QCOMPARE(lastQuery("/api/dialogue/index"), QStringLiteral("limit=10&page=1"));
        AWAIT(second, Api::apiWordList(2, 10, std::nullopt, std::nullopt));
        QCOMPARE(second->data->size(), 4);
        AWAIT(folder, Api::apiWordList(1, 10, 2, std::nullopt));
        QCOMPARE(folder->total, std::optional<qint64>(3));
        AWAIT(search, Api::apiWordList(1, 10, std::nullopt, QStringLiteral("开场话术 1")));
        QCOMPARE(search->total, std::optional<qint64>(6)); // 1, 10, 11, 12, 13, 14

        AWAIT(detail, Api::apiWordDetail(3));
        QVERIFY(detail->content.startsWith("<h1>直播开场白 3</h1>"));
        QCOMPARE(detail->folderTitle, QStringLiteral("直播话术"));
        AWAIT(byNum, Api::apiFindByNum(3));
        QCOMPARE(byNum->id, std::optional<qint64>(3));
        QCOMPARE(lastQuery("/api/dialogue/findByNum"), QStringLiteral("num=3"));
    }

    // The stored folderIndex decides whether folderId is sent, although every row passes folder 1
    // to the call. Unset or 0 leaves it out, so the neighbour of 11 is 12; with 3 the search stays
    // inside folder 1, where nothing follows 11.
    void neighbourFollowsTheFolderPreference_data() {
        QTest::addColumn<QVariant>("folderIndex");
        QTest::addColumn<QString>("query");
        QTest::newRow("not-stored") << QVariant() << "id=11&type=next";
        QTest::newRow("zero") << QVariant(qint64(0)) << "id=11&type=next";
        QTest::newRow("three") << QVariant(qint64(3)) << "folderId=1&id=11&type=next";
    }
    void neighbourFollowsTheFolderPreference() {
        QFETCH(QVariant, folderIndex);
        QFETCH(QString, query);
        standin_->signInDemo();
        // An invalid QVariant marks the row in which the preference must be absent, so nothing is
        // saved for it.
        if (folderIndex.isValid())
            QVERIFY(
                waitFor(SystemAbility::saveLocalStorage("folderIndex", folderIndex.toLongLong()))
                    .ok());
        // AWAIT would end the "three" row here, since that row expects an error from the call.
        const auto next = waitFor(Api::apiWordFindOne(11, SwitchWordType::next, 1));
        QCOMPARE(lastQuery("/api/dialogue/findOne"), query);
        // toLongLong() gives 0 for an invalid QVariant, so the "not-stored" row takes the else
        // branch together with "zero".
        if (folderIndex.toLongLong() == 3) {
            QCOMPARE(next.error(),
                     QStringLiteral("已经是最后一篇了")); // 11 is the last of folder 1
        } else {
            QVERIFY2(next.ok(), qPrintable(next.error()));
            QCOMPARE(next->id, std::optional<qint64>(12));
        }
    }

    void scriptChangesAndRecycleBin() {
        standin_->signInDemo();
        AWAIT(added, Api::apiAddWord("新稿", "<b>你好</b>", 1));
        AWAIT(list, Api::apiWordList(1, 10, std::nullopt, QStringLiteral("新稿")));
        QCOMPARE(list->data->size(), 1);
        const qint64 id = *list->data->first().id;
        AWAIT(edited,
              Api::apiUpdateWord(id, "新稿二", "<fc color=\"#E53935\">红</fc>", std::nullopt));
        AWAIT(detail, Api::apiWordDetail(id));
        QCOMPARE(detail->title, QStringLiteral("新稿二"));
        QVERIFY(!detail->folderId);
        QCOMPARE(detail->description, QStringLiteral("红"));
        // The description is the start of the text, as plain text: the tags are left out.
        const QString manuscript = QStringLiteral(
            "<h1>大家好</h1>\n欢迎来到<b>直播间</b>今天给大家带来<fc color=\"#E53935\">福利</fc>，"
            "<mark color=\"#FFF59D\">记得点关注</mark>，还有😀好礼");
        AWAIT(tagged, Api::apiUpdateWord(id, "新稿二", manuscript, std::nullopt));
        AWAIT(described, Api::apiWordDetail(id));
        QCOMPARE(described->description,
                 QStringLiteral("大家好\n欢迎来到直播间今天给大家带来福利，记得点关注，还有"));

        AWAIT(position, Api::apiUpdatePosition(id, 120));
        AWAIT(remembered, Api::apiWordDetail(id));
        QCOMPARE(remembered->lastPosition, std::optional<qint64>(120));

        AWAIT(top, Api::apiTopWord(5, true));
        AWAIT(pinned, Api::apiWordList(1, 10, std::nullopt, std::nullopt));
        QCOMPARE(pinned->data->first().id, std::optional<qint64>(5));
        AWAIT(moved, Api::apiUpdateFileWeight(9, 6));
        QCOMPARE(lastBody("/api/dialogue/updateWeigh"),
                 QJsonObject({{"currentId", 9}, {"nextId", 6}}));

        AWAIT(deleted, Api::apiDeleteWord(id));
        AWAIT(bin, Api::apiGetRecentDeleteDialogue(1));
        QCOMPARE(bin->data->size(), 1);
        QCOMPARE(lastQuery("/api/dialogue/delIndex"), QStringLiteral("limit=10&page=1"));
        AWAIT(recovered, Api::apiRecoverDialogue(id));
        AWAIT(again, Api::apiDeleteWord(id));
        AWAIT(destroyed, Api::apiDeleteDialogue(id));
        QVERIFY(!waitFor(Api::apiWordDetail(id)).ok());
    }

    void positionFailureIsLoggedNotRaised() {
        standin_->signInDemo();
        // The injected reply is used for one call. The position call still has to report success,
        // which AWAIT checks, while the 500 shows up only in the log.
        standin_->api().injectFault("/api/dialogue/updatePosition", {500, "down", "text/plain"});
        AWAIT(position, Api::apiUpdatePosition(3, 50));
        QVERIFY(standin_->log().contains(QStringLiteral("记保存忆未知失败500:服务器内部错误")));
    }

    void folders() {
        standin_->signInDemo();
        AWAIT(list, Api::apiFolderList());
        // The folder list sends its paging in a JSON body, unlike the script list, which sends it
        // in the query.
        QCOMPARE(lastBody("/api/folder/index"), QJsonObject({{"page", 1}, {"limit", 100}}));
        QCOMPARE(list->size(), 3);
        QCOMPARE(list->first().dialogueCount, std::optional<qint64>(11));
        AWAIT(added, Api::apiFolderAdd("新文件夹"));
        AWAIT(more, Api::apiFolderList());
        const qint64 id = *more->first().id; // the newest sorts first
        QCOMPARE(more->first().title, QStringLiteral("新文件夹"));
        AWAIT(edited, Api::apiFolderEdit(id, "改名"));
        AWAIT(moved, Api::apiUpdateFolderWeight(id, 3));
        AWAIT(removed, Api::apiFolderDelete(id));
        AWAIT(after, Api::apiFolderList());
        // Back at the 3 folders of the start, so the delete hit the added folder and nothing else
        // was lost or left over.
        QCOMPARE(after->size(), 3);
    }

    void officialSpeechesAndChecks() {
        standin_->signInDemo();
        AWAIT(page, Api::apiLiveSpeechList(1, "live", std::nullopt));
        QCOMPARE(page->data->size(), 10);
        QCOMPARE(page->total, std::optional<qint64>(12));
        QCOMPARE(lastQuery("/api/script/index"), QStringLiteral("cate=live&limit=10&page=1"));
        AWAIT(speech, Api::apiLiveSpeechDetail(13));
        QCOMPARE(speech->cate, QStringLiteral("video"));
        AWAIT(words, Api::apiSensitiveCheck("全网最低价，销量第一"));
        // The longer phrase in the text is matched by the listed word "全网最低" inside it. The words
        // also come back in another order than in the text, where "第一" stands last, so the
        // comparison depends on the server's order.
        QCOMPARE(words.value(), QStringList({"第一", "全网最低"}));
    }

    void importUploads() {
        standin_->signInDemo();
        // Each line becomes one paragraph and the angle brackets are escaped, so text from a file
        // can't turn into markup. The final line break does not add an empty paragraph.
        const QString document = writeFile(files_, "讲稿.txt", "大家好\n<欢迎>\n");
        AWAIT(text, Api::apiPdfExtractText(document));
        QCOMPARE(text.value(), QStringLiteral("<p>大家好</p><p>&lt;欢迎&gt;</p>"));

        AWAIT(setting, Api::apiGetSetting());
        // The content is filler; what counts is the size of 65,536 bytes, which has to come back
        // as fileSize.
        const QString audio = writeFile(files_, "a.mp3", QByteArray(64 * 1024, 'x'));
        qint64 lastSent = 0;
        // The upload address comes from the settings reply, not from a constant. The display name
        // differs from the file's name on disk and holds quotes and Chinese characters, all of
        // which must survive the multipart header.
        AWAIT(fileNo, Api::apiLiveTranslate(setting->config->voiceAddUrl, audio, "直播 \"一\".mp3",
                                            [&](qint64 sent, qint64) { lastSent = sent; }));
        QVERIFY(lastSent > 0);
        // The same query is made twice and sees two states of the job: first status 0, without
        // text or time, then status 2 with both.
        AWAIT(running, Api::apiLiveTranslateDetail(setting->config->voiceFindUrl, fileNo.value()));
        QCOMPARE(running->status, 0);
        // isNull() is stricter than isEmpty(): a missing value has to stay a null string and not
        // become an empty text.
        QVERIFY(running->content.isNull());
        QVERIFY(running->completeTime.isNull());
        AWAIT(done, Api::apiLiveTranslateDetail(setting->config->voiceFindUrl, fileNo.value()));
        QCOMPARE(done->status, 2);
        QCOMPARE(done->fileNo, fileNo.value());
        QCOMPARE(done->filename, QJsonValue(QStringLiteral("直播 \"一\".mp3")));
        QCOMPARE(done->fileSize, QJsonValue(64 * 1024));
        QVERIFY(!done->completeTime.isEmpty());
        QCOMPARE(done->content,
                 QStringLiteral("大家好，欢迎来到直播间。今天给大家介绍一款新产品。"));
    }

    // Qt Test runs this function before init(), when the servers for the row don't exist yet. The
    // port is therefore left as %1 and filled in by the test itself.
    void transcriptionAddressesMustBeHttps_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("http") << "http://127.0.0.1:%1/api/transcribe/upload";
        QTest::newRow("no-scheme") << "127.0.0.1:%1/api/transcribe/upload";
        QTest::newRow("empty") << "";
    }
    void transcriptionAddressesMustBeHttps() {
        QFETCH(QString, address);
        standin_->signInDemo();
        // QString::arg() warns when a text has no placeholder, so the empty address is passed on
        // as it is.
        const QString url = address.contains("%1") ? address.arg(standin_->api().port()) : address;
        const QString audio = writeFile(files_, "b.mp3", "x");
        const auto upload = waitFor(Api::apiLiveTranslate(url, audio, "b.mp3", {}));
        QVERIFY(upload.error().contains(QStringLiteral("不是 HTTPS")));
        QVERIFY(!waitFor(Api::apiLiveTranslateDetail(url, "n1")).ok());
        // This line names the setting used for the status query, so it proves that the second call
        // was refused by the address check as well. The upload call is covered by its own error
        // text above.
        QVERIFY(standin_->log().contains(QStringLiteral("voice_find_url 的地址不是 HTTPS")));
        QVERIFY(standin_->requestsTo("/api/transcribe/upload").isEmpty());
    }

    void imageRecognition() {
        // Only the eight signature bytes make this a PNG; the rest is filler. The server answers
        // with fixed pages, so the checks concern how the nested record is read, not recognition.
        // No sign-in is needed.
        const QString image = writeFile(files_, "shot.png",
                                        QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p'));
        AWAIT(ocr, Api::apiOcr(image));
        QCOMPARE(ocr->version, QStringLiteral("standin-1"));
        QCOMPARE(ocr->pages->size(), 2);
        const Pages &page = ocr->pages->first();
        QCOMPARE(page.width, 320);
        QCOMPARE(page.lines->size(), 2);
        QCOMPARE(page.lines->at(1).wordUnits->size(), 2);
        QCOMPARE(page.lines->at(1).wordUnits->first().content, QStringLiteral("今天福"));
        QCOMPARE(page.lines->at(1).conf, 0.98);
        // The new id takes effect only through applySettings(). The variable needs no restoring,
        // as the next fixture sets it again in its constructor.
        qputenv("NORVA_OCR_APP_ID", "wrong-id");
        StandinFixture::applySettings();
        QCOMPARE(waitFor(Api::apiOcr(image)).error(), QStringLiteral("服务：appId 无效"));
    }

    void interactionCategoriesAndLines() {
        standin_->signInDemo();
        AWAIT(categories, Api::apiNewCategoryList());
        QCOMPARE(categories->showList->size(), 3);
        QCOMPARE(categories->hiddenList->size(), 1);
        AWAIT(page1, Api::apiNewGetCategoryContent(1, 1, 1));
        // The second argument is the page: 12 lines in category 1 give 10 on the first page and 2
        // on the second.
        QCOMPARE(page1->list->size(), 10);
        QCOMPARE(page1->list->first().category->title, QStringLiteral("欢迎新人"));
        AWAIT(page2, Api::apiNewGetCategoryContent(1, 2, 1));
        QCOMPARE(page2->list->size(), 2);
        AWAIT(own, Api::apiGetUserList(4));
        QCOMPARE(own->list->size(), 3);
        // The user's own lines are asked for with type 2, while the search below sends type 1. The
        // caller passes neither, so only the recorded bodies show them.
        QCOMPARE(lastBody("/api/interaction/getUserList"),
                 QJsonObject({{"categoryId", 4}, {"type", 2}}));
        AWAIT(found, Api::apiHighEqSearch("感谢"));
        QVERIFY(!found->sysList->isEmpty());
        QCOMPARE(lastBody("/api/interaction/highEqSearch").value("type"), QJsonValue(1));

        AWAIT(added, Api::apiYuleAdd(4, "新的一句", "新"));
        AWAIT(withNew, Api::apiGetUserList(4));
        const qint64 lineId = *withNew->list->first().id;
        AWAIT(edited, Api::apiYuleEdit(4, "改过的一句", lineId, "改"));
        AWAIT(deleted, Api::apiYuleDelete(lineId));
        AWAIT(shown, Api::apiNewShowOrHiddenFolder(3, true));
        AWAIT(sorted, Api::apiNewSortCategory(4, 1));
        AWAIT(addedCategory, Api::apiNewAddCategory("自定义"));
        AWAIT(all, Api::apiNewCategoryList());
        // The 3 visible categories became 5: one was hidden before and is now shown, and one was
        // added. That also empties the hidden list.
        QCOMPARE(all->showList->size(), 5);
        QVERIFY(all->hiddenList->isEmpty());
        // The highest id is taken as that of the category just added, so that the edit and the
        // delete leave the existing ones alone.
        const qint64 newest = standin_->api().db().scalar("SELECT MAX(id) FROM categories");
        AWAIT(renamed, Api::apiNewEditCategory(newest, "改名"));
        AWAIT(removed, Api::apiNewDeleteCategory(newest));
        QCOMPARE(lastQuery("/api/interaction/delCate"), QStringLiteral("id=%1").arg(newest));

        const auto report = Api::apiYuleReportSearch("感谢", "谢谢大家");
        // The returned future is finished at once, before the request has completed, so it says
        // nothing about the outcome. The row in the database is therefore polled for until it
        // appears.
        QVERIFY(report.isFinished()); // not waited for
        QTRY_COMPARE(standin_->api().db().scalar("SELECT COUNT(*) FROM reports"), qint64(1));
    }

    // Each reply has a valid envelope with code 1, so it passes the envelope check and fails only
    // when the data is turned into a record. The cases are an id sent as text, a list in place of
    // an object, an object in place of a list, and a number in a list of words.
    void badDataFailsTheCall() {
        standin_->signInDemo();
        standin_->api().injectFault(
            "/api/dialogue/find",
            {200, json({{"code", 1}, {"msg", "ok"}, {"data", QJsonObject{{"id", "3"}}}})});
        QVERIFY(waitFor(Api::apiWordDetail(3)).error().contains("id"));
        standin_->api().injectFault(
            "/api/dialogue/find",
            {200, json({{"code", 1}, {"msg", "ok"}, {"data", QJsonArray()}})});
        QVERIFY(waitFor(Api::apiWordDetail(3)).error().contains("data expected object"));
        standin_->api().injectFault(
            "/api/folder/index",
            {200, json({{"code", 1}, {"msg", "ok"}, {"data", QJsonObject()}})});
        QVERIFY(waitFor(Api::apiFolderList()).error().contains("data expected list"));
        standin_->api().injectFault(
            "/api/sensitive/check",
            {200,
             json({{"code", 1}, {"msg", "ok"}, {"data", QJsonObject{{"words", QJsonArray{1}}}}})});
        QVERIFY(!waitFor(Api::apiSensitiveCheck("x")).ok());
        // An injected reply serves one request, so this call gets the real answer again. It shows
        // that the failures above left nothing behind in the client.
        QVERIFY(waitFor(Api::apiWordDetail(3)).ok()); // the next call is unaffected
    }

    void courseListAcceptsThreeShapes_data() {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<int>("lessons"); // -1: the call fails
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0;
        // Inserting an Undefined value into a QJsonObject leaves the key out, so this row sends an
        // envelope without any "data", unlike the explicit null above.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
        QTest::newRow("bare-list")
            << QJsonValue(QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}}) << 2;
        // A data value of the wrong kind counts as no lessons, whereas a list with a bad item
        // fails the whole call, as the last two rows show.
        QTest::newRow("text") << QJsonValue("none") << 0;
        QTest::newRow("bare-list-item-not-object") << QJsonValue(QJsonArray{1}) << -1;
        QTest::newRow("bare-list-id-as-text")
            << QJsonValue(QJsonArray{QJsonObject{{"id", "1"}}}) << -1;
    }
    void courseListAcceptsThreeShapes() {
        QFETCH(QJsonValue, data);
        QFETCH(int, lessons);
        standin_->api().injectFault("/api/course/pcIndex",
                                    {200, json({{"code", 1}, {"msg", "ok"}, {"data", data}})});
        if (lessons < 0) {
            // The error has to name the path down to the item, here index 0, so that a bad entry
            // can be found in the reply.
            QVERIFY(waitFor(Api::apiCoursePcIndex()).error().startsWith("ModelLiveLesson.data[0]"));
            return;
        }
        AWAIT(courses, Api::apiCoursePcIndex());
        QCOMPARE(courses->data->size(), lessons);
        QVERIFY(!courses->total); // a bare list or nothing carries no counts
    }
};

QTEST_MAIN(TestApiEndpoints)
#include "tst_api_endpoints.moc"
