#pragma once

class QWidget;
class ProviderScope;

// The application-wide state objects of the root, made on first lookup in this order, and the
// fetches that fill them.
class AppStateObjects {
public:
    // Registers the state objects' kinds with the root's scope (each is made on first lookup).
    static void provide(ProviderScope &scope);
    // Starts fetching the signed-in user (never fails; the user object reports its own errors).
    static void startUserAssign(const QWidget *from);
    // Starts fetching the server settings.
    static void startSettingAssign(const QWidget *from);
};
