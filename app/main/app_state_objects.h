#pragma once

class QWidget;
class ProviderScope;

// The application-wide state objects of the root (UserInfoProvider, SetProvider,
// TavrinSettingProvider, RemoteProvider), each made on its first lookup, and the fetches that
// fill them.
class AppStateObjects {
public:
    // Prepares the root's scope.
    static void provide(ProviderScope &scope);
    // Starts fetching the signed-in user (never fails; the user object reports its own errors).
    static void startUserAssign(const QWidget *from);
    // Starts fetching the server settings.
    static void startSettingAssign(const QWidget *from);
};
