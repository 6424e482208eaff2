#pragma once

#include "core/async/future.h"
#include "widgets/name_field_dialog.h"

#include <optional>

class QLineEdit;

// Asks for a folder name: a title, a focused field, "取消" and "确定" (Enter in the field counts
// as "确定"). Yields the field's text after "确定", none after cancelling.
class FolderNameDialog : public NameFieldDialog {
    Q_OBJECT
public:
    static Future<std::optional<QString>> ask(QWidget *context, const QString &title,
                                              const QString &text = {});

    FolderNameDialog(QWidget *context, const QString &title, const QString &text);
};
