#pragma once

#include "features/entertainment_board/entertainment_voice_search.h"

#include <QAbstractButton>
#include <QPointer>

// The title part of the lower panel's header (shown whenever the title is not empty), in the
// form the voice search gives: a button that generates the voice reply again ("重新生成"), a
// button that asks the chat bot ("AI 联想 下一个"), or a plain label. The title is painted on
// one line as plain text, cut with an ellipsis.
class YuleTitleBlock : public QAbstractButton {
    Q_OBJECT
public:
    YuleTitleBlock(EntertainmentVoiceSearch *search, QWidget *parent = nullptr);

    // Shows this title in the form the voice search is in now.
    void setTitle(const QString &title);
    EntertainmentVoiceSearch::TitleForm form() const { return form_; }
    // The chip's text, empty in the label form.
    QString chipText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refresh();
    void onClicked();
    QFont titleFont() const;
    QFont chipFont() const;
    int chipWidth() const;

    QPointer<EntertainmentVoiceSearch> search_;
    EntertainmentVoiceSearch::TitleForm form_ = EntertainmentVoiceSearch::TitleForm::label;
    bool hovered_ = false;
};
