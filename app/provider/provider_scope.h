#pragma once

#include <QObject>
#include <QWidget>

#include <typeindex>
#include <unordered_map>

// The application-wide state objects of a widget tree: each is made on its first lookup and
// lives as long as the scope (the application root keeps one for the whole run). Screens find
// them by type from any widget below the scope's widget.
class ProviderScope : public QObject {
    Q_OBJECT
public:
    // Attaches a scope to `owner`; the widgets under it find it.
    explicit ProviderScope(QWidget *owner);

    template <typename T> T &get() {
        QObject *&slot = objects_[std::type_index(typeid(T))];
        if (!slot)
            slot = new T(this);
        return *static_cast<T *>(slot);
    }
    template <typename T> bool has() const {
        return objects_.count(std::type_index(typeid(T))) > 0;
    }

    // The nearest scope above (or at) `widget`; the application's scope for a widget outside
    // any scope (a dialog of its own window), and a detached one before the application exists.
    static ProviderScope &of(const QWidget *widget);
    template <typename T> static T &lookup(const QWidget *widget) { return of(widget).get<T>(); }
    // The application root's scope.
    static void setApplicationScope(ProviderScope *scope);

private:
    std::unordered_map<std::type_index, QObject *> objects_;
};
