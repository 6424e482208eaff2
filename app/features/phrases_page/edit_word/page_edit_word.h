#pragma once

#include "core/async/future.h"
#include "core/utils/loading.h"
#include "features/phrases_page/edit_word/edit_word_vm.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class RichTextEditor;

// The modal dialog in which a script is written and saved: the title with its count and
// speaking time, the folder, the preview size and the rich-text editor.
class PageEditWord : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 960;
    static constexpr double heightShare = 0.92;
    static constexpr int previewDefault = 18;

    // True after a successful save, false after a confirmed back; none when the dialog went
    // away otherwise. Left during a save, it yields once the service has answered: true when
    // that save went through.
    static Future<std::optional<bool>> show(QWidget *context, const EditWordArgs &args = {});

    PageEditWord(const EditWordArgs &args, std::optional<ModelSetting> serverSettings,
                 QWidget *parent = nullptr);
    ~PageEditWord() override;
    EditWordVm *vm() const { return vm_; }
    RichTextEditor *editor() const { return editor_; }
    QPushButton *saveButton() const { return save_; }
    QLineEdit *titleField() const { return title_; }
    // The save on its way to the service, if any.
    const std::optional<Future<bool>> &saveInFlight() const { return inFlight_; }
    // Asks "确认返回"; true when the user confirmed and the dialog is closing.
    Future<bool> confirmAndPop();

Q_SIGNALS:
    void closeRequested(bool saved);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void render();
    void showTitle(const QString &text);
    void handleSave();
    void send(const EditWordSavePlan &plan);
    void leave(bool saved);
    void chooseFolder();
    void showPollProgress();
    QWidget *buildTopBar();
    QWidget *buildLeftColumn();
    QWidget *buildTitleCard();
    QWidget *buildPreviewCard();

    EditWordVm *vm_;
    QLineEdit *title_ = nullptr;
    QLabel *count_ = nullptr;
    QLabel *time_ = nullptr;
    QLabel *folder_ = nullptr;
    QLabel *error_ = nullptr;
    QLabel *saveError_ = nullptr;
    QPushButton *save_ = nullptr;
    QSlider *previewSize_ = nullptr;
    QLabel *previewValue_ = nullptr;
    RichTextEditor *editor_ = nullptr;
    LoadingHandle pollBox_;
    std::optional<Future<bool>> inFlight_;
    std::optional<Future<bool>> backQuestion_;
    bool askingToSave_ = false;
};
