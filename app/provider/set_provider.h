#pragma once

#include "core/async/future.h"
#include "models/model_setting.h"

#include <QObject>

#include <optional>

// The server settings for the whole run, fetched once after start-up. Readers take values from
// its `config` and use their own defaults while there is none.
class SetProvider : public QObject {
    Q_OBJECT
public:
    explicit SetProvider(QObject *parent = nullptr);

    // None until the first successful fetch.
    const std::optional<ModelSetting> &setting() const { return setting_; }

    // Fetches the settings and notifies. On failure the toast "获取系统配置失败…" is shown and
    // the earlier settings stay, without a notification. Never fails.
    Future<Unit> assign();

Q_SIGNALS:
    void changed();

private:
    std::optional<ModelSetting> setting_;
};
