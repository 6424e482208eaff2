#include "main/app_state_objects.h"

#include "provider/provider_scope.h"
#include "provider/tavrin_setting_provider.h"

void AppStateObjects::provide(ProviderScope &scope) {
    Q_UNUSED(scope); // every kind is made on its first lookup
}

void AppStateObjects::startUserAssign(const QWidget *from) {
    Q_UNUSED(from);
}

void AppStateObjects::startSettingAssign(const QWidget *from) {
    Q_UNUSED(from);
}
