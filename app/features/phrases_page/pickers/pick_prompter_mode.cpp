/*
 * Turns a tap on one of three mode cards into the value of a Future. A tap makes the sheet emit
 * chosen, whose handler stores the type in an optional shared by the lambdas and accepts the
 * dialog. When open() finishes, the continuation completes the Future with whatever that optional
 * holds, so a dismissed dialog yields none.
 */
#include "features/phrases_page/pickers/pick_prompter_mode.h"

#include "core/utils/overlay_dialog.h"
#include "features/phrases_page/pickers/mode_card.h"
#include "main/app_theme.h"
#include "widgets/dialog_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kPadding = 24;
constexpr int kCardGap = 12;

struct ModeOffer {
    ModeIcon icon;
    const char *title;
    const char *subtitle;
    bool highlighted;
    PrompterType type;
};

// Left to right. The two AI modes differ only by whose microphone listens.
const ModeOffer kOffers[] = {
    {ModeIcon::playCircle, "匀速滚动", "按设定速度匀速滚动", false, PrompterType::board},
    {ModeIcon::soundWave, "AI 智能模式", "本台电脑采集声音智能滚动", true, PrompterType::ai},
    {ModeIcon::remoteControl, "AI 智能模式", "遥控器设备采集声音智能滚动", false,
     PrompterType::ai_remote},
};
} // namespace

PrompterModeSheet::PrompterModeSheet(QWidget *parent)
    : QWidget(parent) {
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    // The top margin is 4 px smaller than the others, 20 against 24.
    column->setContentsMargins(kPadding, kPadding - 4, kPadding, kPadding);
    column->setSpacing(16);

    auto *heading = new QLabel(QStringLiteral("选择提词模式"), inner);
    heading->setObjectName(QStringLiteral("modeHeading"));
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPixelSize(qRound(18 * AppTheme::textScale()));
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);

    auto *row = new QHBoxLayout;
    row->setSpacing(kCardGap);
    for (const ModeOffer &offer : kOffers) {
        const PrompterType type = offer.type;
        // The card reports a tap through its callback, which holds its own copy of the type, and
        // the sheet re-emits it as chosen. The sheet itself keeps no record of the choice.
        auto *card = new ModeCard(
            offer.icon, QString::fromUtf8(offer.title), QString::fromUtf8(offer.subtitle),
            offer.highlighted, [this, type] { emit chosen(type); }, inner);
        card->setObjectName(QStringLiteral("modeCard_") + prompterTypeName(type));
        // Equal stretch factors share the width evenly, however long the subtitles are.
        row->addWidget(card, 1);
    }
    column->addLayout(row);

    // On a window lower than the content the sheet keeps its share and scrolls.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget(), which switches the widget's background filling on; set
    // earlier, it would be undone and the sheet's own background covered.
    inner->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    setMinimumHeight(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    scroll->setMinimumHeight(0);
    // The scroll area asks for its content's height, so the sheet is only as high as the cards.
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
}

Future<std::optional<PrompterType>> pickPrompterMode(QWidget *context) {
    auto *sheet = new PrompterModeSheet;
    DialogSheet::Look look;
    look.radius = 16;
    look.maxWidth = PrompterModeSheet::maxWidth;
    look.maxHeightShare = PrompterModeSheet::maxHeightShare;
    OverlayDialog *dialog = DialogSheet::dialog(context, sheet, look);

    // Held by shared pointer because both lambdas run after this function has returned. It stays
    // empty until a card is tapped.
    auto choice = std::make_shared<std::optional<PrompterType>>();
    QObject::connect(sheet, &PrompterModeSheet::chosen, dialog,
                     [dialog, choice](PrompterType type) {
                         // The first tap wins; a second one while the dialog is closing changes
                         // nothing and does not accept again.
                         if (choice->has_value())
                             return;
                         *choice = type;
                         // The choice is stored before this call, since closing the dialog is what
                         // leads to it being read.
                         dialog->accept();
                     });
    Future<std::optional<PrompterType>> picked;
    // The dialog deletes itself once closed; the answer is handed on whatever became of it.
    dialog->open().then(QCoreApplication::instance(),
                        [picked, choice](const Result<int> &) { picked.complete(*choice); });
    return picked;
}
