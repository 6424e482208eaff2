#pragma once

#include "core/api/dio_manager.h"
#include "core/api/interaction_sse_client.h"
#include "core/async/future.h"
#include "models/live_word_item.h"
#include "models/model_banner_list.h"
#include "models/model_folder.h"
#include "models/model_interaction_get_rand_list.h"
#include "models/model_live_lesson.h"
#include "models/model_live_word.h"
#include "models/model_setting.h"
#include "models/model_transfer_result.h"
#include "models/model_user_info.h"
#include "models/model_version.h"
#include "models/model_word_list.h"
#include "models/model_xf_ocr.h"
#include "models/model_yule_folder.h"
#include "models/model_yule_folder_content.h"
#include "models/word_item.h"

#include <QJsonObject>
#include <QVariantMap>

#include <functional>
#include <optional>

enum class SwitchWordType { pre, next };
enum class AppFunction {
    boardConstantSpeedPrompter,
    boardLocalMicAIPrompter,
    boardRemoteMicAIPrompter,
    gameAIBoard,
    gameAIBoardRemote,
    gameAIBoardRemoteMic,
    gameConstantSpeedBoard,
    remoteControl,
};
QString switchWordTypeName(SwitchWordType type);
QString appFunctionName(AppFunction function);

// Every operation of the service, one static method each: builds the request, sends it through
// DioManager (DioManagerThird for the image recognition), reads the reply's `data` and returns
// its record. Screens and view models reach the service only through these methods.
class Api {
public:
    // General and account
    static Future<ModelBannerList> apiHome();
    static Future<Unit> apiSendUse(AppFunction function);
    static Future<ModelSetting> apiGetSetting();
    static Future<QString> apiGetCozeToken();
    static Future<HttpResponse> apiCaptcha();
    static Future<HttpResponse> apiSms(const QVariantMap &parameters);
    // The document parser; the file is streamed from disk. cancelToken: stops the upload.
    static Future<QString> apiPdfExtractText(const QString &filePath,
                                             SendProgress onSendProgress = {},
                                             std::optional<HttpCancelToken> cancelToken = {});
    static Future<ModelUserInfo> apiGetUserInfo();
    static Future<ModelUserInfo> apiLogin(const QJsonObject &parameters);
    static Future<Unit> apiUpdateUserInfo(const QJsonObject &parameters);
    static Future<Unit> apiLogout();
    static Future<Unit> apiUnbindDevice(const std::optional<QString> &deviceId,
                                        const std::optional<QString> &deviceName);
    static Future<ModelVersion> apiVersion();
    // The course list: `data` as a page, or a bare list of lessons (then only the list is set);
    // no `data` or one of another kind gives an empty list, not a failure.
    static Future<ModelLiveLesson> apiCoursePcIndex();

    // Scripts and folders
    static Future<WordItem> apiWordDetail(qint64 id, std::optional<qint64> type = std::nullopt);
    static Future<WordItem> apiWordFindOne(qint64 id, SwitchWordType direction,
                                           std::optional<qint64> folderId);
    static Future<WordItem> apiFindByNum(qint64 number);
    static Future<Unit> apiUpdatePosition(qint64 id, qint64 lastPosition);
    static Future<ModelWordList> apiWordList(qint64 page, qint64 limit,
                                             std::optional<qint64> folderId,
                                             const std::optional<QString> &keyword);
    // A title of none is sent as null (a script never titled); the service answers it.
    static Future<Unit> apiAddWord(const std::optional<QString> &title, const QString &content,
                                   std::optional<qint64> folderId);
    static Future<Unit> apiUpdateWord(qint64 id, const std::optional<QString> &title,
                                      const QString &content, std::optional<qint64> folderId);
    static Future<Unit> apiUpdateFileWeight(qint64 currentId, qint64 nextId);
    static Future<Unit> apiTopWord(qint64 id, bool isTop);
    static Future<Unit> apiDeleteWord(qint64 id);
    static Future<ModelWordList> apiGetRecentDeleteDialogue(qint64 page);
    static Future<Unit> apiRecoverDialogue(qint64 id);
    static Future<Unit> apiDeleteDialogue(qint64 id);
    static Future<QList<ModelFolder>> apiFolderList(qint64 page = 1, qint64 limit = 100);
    static Future<Unit> apiFolderAdd(const QString &title);
    static Future<Unit> apiFolderEdit(qint64 id, const QString &title);
    static Future<Unit> apiFolderDelete(qint64 id);
    static Future<Unit> apiUpdateFolderWeight(qint64 currentId, qint64 nextId);

    // Official speeches, checks and import tools
    static Future<LiveWordItem> apiLiveSpeechDetail(qint64 id);
    static Future<ModelLiveWord> apiLiveSpeechList(qint64 page, const QString &cate,
                                                   const std::optional<QString> &keyword);
    static Future<QStringList> apiSensitiveCheck(const QString &text);
    // address: the server setting voice_add_url; must be HTTPS. The file is streamed from disk.
    static Future<QString>
    apiLiveTranslate(const QString &address, const QString &filePath, const QString &fileName,
                     SendProgress onSendProgress,
                     std::optional<HttpCancelToken> cancelToken = std::nullopt);
    // address: the server setting voice_find_url; must be HTTPS.
    static Future<ModelTransferResult> apiLiveTranslateDetail(const QString &address,
                                                              const QString &fileNo);
    static Future<ModelXfOcr> apiOcr(const QString &filePath, SendProgress onSendProgress = {},
                                     std::optional<HttpCancelToken> cancelToken = {});

    // Interaction board
    static Future<ModelYuleFolder> apiNewCategoryList();
    static Future<Unit> apiYuleReportSearch(const QString &keyword, const QString &content);
    static Future<ModelInteractionGetRandList> apiHighEqSearch(const QString &keyword);
    static Future<ModelYuleFolderContent> apiNewGetCategoryContent(qint64 categoryId, qint64 page,
                                                                   qint64 type);
    static Future<ModelYuleFolderContent> apiGetUserList(qint64 categoryId);
    static Future<Unit> apiYuleDelete(qint64 id);
    static Future<Unit> apiNewShowOrHiddenFolder(qint64 id, bool isShow);
    static Future<Unit> apiNewSortCategory(qint64 currentId, qint64 nextId);
    // content and search go out as null when absent.
    static Future<Unit> apiYuleAdd(qint64 categoryId, const std::optional<QString> &content,
                                   const std::optional<QString> &search);
    static Future<Unit> apiYuleEdit(qint64 categoryId, const std::optional<QString> &content,
                                    qint64 id, const std::optional<QString> &search);
    static Future<Unit> apiNewAddCategory(const QString &title);
    static Future<Unit> apiNewDeleteCategory(qint64 id);
    static Future<Unit> apiNewEditCategory(qint64 id, const QString &title);
    // The interaction event streams: complete when the stream has ended or was stopped.
    static Future<Unit> apiInteractionChat(std::optional<HttpCancelToken> cancelToken,
                                           qint64 categoryId,
                                           const InteractionSseCallbacks &callbacks);
    static Future<Unit> apiInteractionChatByType(std::optional<HttpCancelToken> cancelToken,
                                                 const QString &content,
                                                 const InteractionSseCallbacks &callbacks,
                                                 const QString &type);
    static Future<Unit> _fetchInteractionSse(std::optional<HttpCancelToken> cancelToken,
                                             const InteractionSseCallbacks &callbacks,
                                             const QString &path, const QueryItems &query);

    // The dictation client registers where apiHome hands the home index's dictation
    // configuration (absent when the reply has none).
    static void
    setAsrConfigReceiver(std::function<void(const std::optional<AsrConfig> &)> receiver);
    // The `sign` header of the image recognition: Base64 of the hex MD5 of app id + time stamp.
    static QByteArray ocrSign(const QByteArray &appId, const QByteArray &timeStamp);
};
