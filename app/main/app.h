#pragma once

#include <QWidget>

class AppBootstrap;
class Navigator;
class ProviderScope;

// The root of the screen tree: the application-wide state objects, the theme and locale, the
// toast layer and the router's screens inside the bootstrap wrapper.
class App : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *title = "诺瓦提词器桌面版";

    explicit App(QWidget *parent = nullptr);
    ~App() override;

    ProviderScope &scope() const { return *scope_; }
    AppBootstrap *bootstrap() const { return bootstrap_; }
    Navigator *navigator() const { return navigator_; }

private:
    ProviderScope *scope_;
    Navigator *navigator_ = nullptr;
    AppBootstrap *bootstrap_ = nullptr;
};
