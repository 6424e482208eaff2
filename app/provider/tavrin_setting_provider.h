#pragma once

#include "core/async/future.h"
#include "models/model_live_config.h"

#include <QJsonObject>
#include <QObject>

// The prompter's appearance settings for the whole run. The preference "live_config" is the
// truth; the working map mirrors it after each change and stands in while nothing readable is
// stored. Readers (boards, panels, the console) re-read `config()` when `changed()` fires.
class TavrinSettingProvider : public QObject {
    Q_OBJECT
public:
    explicit TavrinSettingProvider(QObject *parent = nullptr);

    // The stored settings; never fails. A damaged record is read field by field (see
    // ModelLiveConfig::fromStored) and the damage is logged once per distinct record.
    Future<ModelLiveConfig> config();

    // Merges `changes` into the stored settings, saves them and notifies. The settings apply for
    // this run even when the file cannot be written; the returned future then fails.
    Future<Unit> setConfig(const QJsonObject &changes);

Q_SIGNALS:
    void changed();

private:
    // The stored map, or none (logged) when the stored text is not a JSON object.
    std::optional<QJsonObject> storedMap();
    void reportOnce(const QString &problem);

    QJsonObject workingMap_;
    QString lastReported_;
};
