#include "main/app_state_objects.h"

#include "provider/provider_scope.h"
#include "provider/set_provider.h"
#include "provider/user_info_provider.h"

void AppStateObjects::provide(ProviderScope &scope) {
    // The user's holder registers itself with the HTTP layer's signed-in-elsewhere flow, so it
    // exists before the first request; the others are made on their first lookup.
    scope.get<UserInfoProvider>();
}

void AppStateObjects::startUserAssign(const QWidget *from) {
    ProviderScope::lookup<UserInfoProvider>(from).assign();
}

void AppStateObjects::startSettingAssign(const QWidget *from) {
    ProviderScope::lookup<SetProvider>(from).assign();
}
