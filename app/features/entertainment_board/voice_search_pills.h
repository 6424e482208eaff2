#pragma once

#include "core/constants/ai_search_type.h"
#include "features/entertainment_board/voice_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

class EntertainmentVoiceSearch;

// One pill of the voice search: a rounded gradient with an icon and a white 13-pixel bold label,
// under a soft shadow in its first colour. It never takes the keyboard focus.
class VoiceHighlightPill : public QAbstractButton {
    Q_OBJECT
public:
    VoiceHighlightPill(QColor from, QColor to, VoiceIcon icon, const QString &label,
                       std::function<void()> action, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont labelFont() const;

    QColor from_;
    QColor to_;
    VoiceIcon icon_;
    bool hovered_ = false;
};

// The three voice search pills in a row, for the interaction board's bottom toolbar:
// "搜自定义", "高情商回弹幕" and "感谢礼物". A press hands its kind to the voice search.
class VoiceSearchPills : public QWidget {
    Q_OBJECT
public:
    explicit VoiceSearchPills(EntertainmentVoiceSearch *search, QWidget *parent = nullptr);

    static VoiceHighlightPill *_buildVoiceHighlightPill(QColor from, QColor to, VoiceIcon icon,
                                                        const QString &label,
                                                        std::function<void()> action);
    VoiceHighlightPill *pill(AiSearchType type) const;

private:
    VoiceHighlightPill *pills_[3] = {};
};
