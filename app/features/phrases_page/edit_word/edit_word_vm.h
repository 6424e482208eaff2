#pragma once

#include "core/async/future.h"
#include "models/model_folder.h"
#include "models/model_setting.h"
#include "models/word_item.h"

#include <QObject>
#include <QPointer>

#include <optional>

class ClockTimer;
class ProgressValue;
class RichTextController;
class TextController;

// What the edit dialog opens with: nothing (a new script), a script or official speech to
// load, a text from an import tool, or a transcription job to wait for.
struct EditWordArgs {
    std::optional<WordItem> documentItem;
    // The documentItem's content is plain text (recognised in an image, or a checked text):
    // it is taken as typed, never read as manuscript tags.
    bool documentIsPlainText = false;
    std::optional<QString> fileNo;
    std::optional<qint64> id;
    bool isOfficial = false;
    bool isTransfer = false;
};

// What one save sends, built before anything is sent so the user can be told first.
struct EditWordSavePlan {
    std::optional<QString> title;
    QString content;
    std::optional<qint64> folderId;
    // Characters the service cannot store (emoji and others beyond the Basic Multilingual
    // Plane), taken out of the content.
    int removedCharacters = 0;
};

// The edit dialog's model. A script is never lost: while its load is on the way (or a
// transcription is awaited) nothing can be typed or saved, a failed load offers nothing to save
// over the script, and saving sends one request at a time, with the text locked until the
// service answers, so what was sent is what the dialog holds.
class EditWordVm : public QObject {
    Q_OBJECT
public:
    static constexpr int titleUnits = 20;
    static constexpr int pollIntervalMs = 5000;
    // A transcription still running after this many status queries (an hour) is given up.
    static constexpr int pollLimit = 720;
    static constexpr int folderLimit = 100;

    // serverSettings: the application's server settings, read once.
    EditWordVm(const EditWordArgs &args, std::optional<ModelSetting> serverSettings,
               QObject *parent = nullptr);
    ~EditWordVm() override;

    const EditWordArgs &args() const { return args_; }
    TextController *titleController() const { return title_; }
    RichTextController *wordController() const { return word_; }
    const std::optional<QString> &currentTitle() const { return currentTitle_; }
    const QString &plainWord() const { return plainWord_; }
    const std::optional<WordItem> &loadedWord() const { return loaded_; }
    const std::optional<ModelFolder> &folder() const { return folder_; }
    ProgressValue *transferProgress() const { return progress_; }

    bool loading() const { return loading_; }
    // The script or speech could not be read: the dialog shows why and saves nothing.
    const std::optional<QString> &loadError() const { return loadError_; }
    bool polling() const { return polling_; }
    bool saving() const { return saving_; }
    // The last save could not reach the service (the service's own refusals are shown by the
    // HTTP layer); cleared by the next save.
    const std::optional<QString> &saveError() const { return saveError_; }
    bool canEdit() const;
    bool canSave() const;
    // "字数" and "预计:" of the title card.
    int wordCount() const { return int(plainWord_.size()); }
    QString readingTime() const;

    void init();
    // Keeps the first titleUnits UTF-16 units, never half a character; the field shows the
    // same.
    void setTitle(const QString &text);
    void chooseFolder(const ModelFolder &folder);
    void onWordChanged();
    EditWordSavePlan planSave();
    // True when the service took the script; false at once when nothing may be saved now; a
    // failure with the error's text otherwise.
    // The answer comes even when the model is gone by then (the user left during the save).
    Future<bool> save(const EditWordSavePlan &plan);
    Future<bool> save() { return save(planSave()); }
    // The dialog is closing: no more polling.
    void stopPoll();

Q_SIGNALS:
    void changed();
    void pollStarted();
    // The job ended: its text arrived (failed false), it failed or it was given up; not sent
    // for stopPoll.
    void pollEnded(bool failed);

private:
    void _loadContent(const QString &text, bool plainText);
    void _syncPlainWord();
    void _getTextDetail();
    void _getOfficialTextDetail();
    void _getFolderForCurrent();
    void _checkTranslateResult(const QString &fileNo);
    void tick();
    void finishLoad(const std::optional<QString> &error);
    void finishSave(const Result<Unit> &sent);

    EditWordArgs args_;
    std::optional<ModelSetting> settings_;
    TextController *title_;
    RichTextController *word_;
    std::optional<QString> currentTitle_;
    QString plainWord_;
    std::optional<WordItem> loaded_;
    std::optional<ModelFolder> folder_;
    ProgressValue *progress_;
    bool loading_ = false;
    std::optional<QString> loadError_;
    bool polling_ = false;
    bool saving_ = false;
    std::optional<QString> saveError_;
    QPointer<ClockTimer> poll_;
    int polls_ = 0;
    QString voiceFindUrl_;
};
