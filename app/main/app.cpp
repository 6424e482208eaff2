#include "main/app.h"

#include "core/config/build_settings.h"
#include "core/router/app_router.h"
#include "core/utils/log_utils.h"
#include "core/utils/toast_layer.h"
#include "features/course_tutorial_page/course_tutorial_page.h"
#include "features/doc_script_page/doc_script_page.h"
#include "features/entertainment_board/entertainment_board_page.h"
#include "features/entertainment_folder/entertainment_folder_page.h"
#include "features/home_page/home_page.h"
#include "features/image_ocr_page/image_ocr_page.h"
#include "features/login_page/login_page.h"
#include "features/official_speech_page/official_speech_page.h"
#include "features/phrases_page/board/board_page.h"
#include "features/phrases_page/phrases_page.h"
#include "features/prompter_console/prompter_console_page.h"
#include "features/recover_page/recover_page.h"
#include "features/sensitive_page/sensitive_page.h"
#include "features/shell/shell_page.h"
#include "features/video_script_page/video_script_page.h"
#include "main/app_bootstrap.h"
#include "main/app_state_objects.h"
#include "main/app_theme.h"
#include "provider/provider_scope.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QVBoxLayout>

namespace {
// zh_CN, with the toolkit's own texts (standard buttons, context menus) in Chinese; the other
// supported locale, en_US, is the toolkit's built-in language.
void installLocale() {
    // The default locale is set on each call, ahead of the check below, while the translator is
    // created once per process.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    static QTranslator *toolkit = nullptr;
    // A second App in the same process stops here, so the translator is not loaded and installed
    // twice.
    if (toolkit)
        return;
    toolkit = new QTranslator(QCoreApplication::instance());
    // Qt joins name, prefix and locale into a file name such as qtbase_zh_CN.qm. When nothing
    // loads, the program goes on with English standard texts, and the attempt is not repeated
    // because the pointer is already set.
    if (toolkit->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    else
        LogUtils::i(QStringLiteral("界面工具包的中文文本缺失, 使用英文"));
}
} // namespace

App::App(QWidget *parent)
    : QWidget(parent)
    , scope_(new ProviderScope(this)) {
    setObjectName(QStringLiteral("app"));
    // The scope is published and filled before any page exists, so pages built later find the
    // user's holder already made.
    ProviderScope::setApplicationScope(scope_);
    AppStateObjects::provide(*scope_);
    installLocale();
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(title));
    // The factor is stored before the theme is applied, because apply() works out the font size
    // from it. In the other order the first font would ignore the desktop's setting.
    AppTheme::setSystemTextScale(AppTheme::systemTextScaleFromScreen());
    AppTheme::apply(this);
    // A change of the desktop's text size changes the theme while the program runs.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] {
            // The order is the same as at start-up: store the new factor, then restyle. With this
            // App as the context object, the connection ends when the App is destroyed.
            AppTheme::setSystemTextScale(AppTheme::systemTextScaleFromScreen());
            AppTheme::applyAnimated(this);
        });

    // Builders that ignore their RouteState belong to pages that need nothing from the address.
    appRouter().setPageBuilder(QStringLiteral("/login"),
                               [](const RouteState &) -> QWidget * { return new LoginPage({}); });
    appRouter().setPageBuilder(
        QStringLiteral("/course-tutorials"),
        [](const RouteState &) -> QWidget * { return new CourseTutorialPage; });
    appRouter().setPageBuilder(
        QStringLiteral("/board/:id"), [](const RouteState &state) -> QWidget * {
            // Arguments that cannot be read from the route give nullopt. The builder then returns
            // an empty zero-size widget instead of null, so the router still gets a page and
            // BoardPage is made only with a full set of arguments.
            const std::optional<BoardRouteArgs> args = BoardRouteArgs::fromState(state);
            if (!args) {
                auto *empty = new QWidget;
                empty->setFixedSize(0, 0);
                return empty;
            }
            return new BoardPage({args->id, args->official, args->mode});
        });
    appRouter().setPageBuilder(QStringLiteral("/entertainment-board"),
                               [](const RouteState &state) -> QWidget * {
                                   // The fallback is the same as for the board route: without the
                                   // extra data an empty box is returned, and the dereference
                                   // below is reached only when the value is present.
                                   const std::optional<EntertainmentBoardRouteExtra> extra =
                                       EntertainmentBoardRouteExtra::fromState(state);
                                   if (!extra) {
                                       auto *empty = new QWidget;
                                       empty->setFixedSize(0, 0);
                                       return empty;
                                   }
                                   return new EntertainmentBoardPage(*extra);
                               });
    appRouter().setPageBuilder(QStringLiteral("/home"),
                               [](const RouteState &) -> QWidget * { return new HomePage; });
    appRouter().setPageBuilder(
        QStringLiteral("/prompter-console"),
        [](const RouteState &) -> QWidget * { return new PrompterConsolePage; });
    appRouter().setPageBuilder(QStringLiteral("/phrases"),
                               [](const RouteState &) -> QWidget * { return new PhrasesPage; });
    appRouter().setPageBuilder(QStringLiteral("/recover"),
                               [](const RouteState &) -> QWidget * { return new RecoverPage; });
    appRouter().setPageBuilder(QStringLiteral("/doc-script"),
                               [](const RouteState &) -> QWidget * { return new DocScriptPage; });
    appRouter().setPageBuilder(QStringLiteral("/image-ocr"),
                               [](const RouteState &) -> QWidget * { return new ImageOcrPage; });
    appRouter().setPageBuilder(QStringLiteral("/video-script"),
                               [](const RouteState &) -> QWidget * { return new VideoScriptPage; });
    appRouter().setPageBuilder(QStringLiteral("/sensitive"),
                               [](const RouteState &) -> QWidget * { return new SensitivePage; });
    appRouter().setPageBuilder(
        QStringLiteral("/official-speeches/:cate"), [](const RouteState &state) -> QWidget * {
            // The segment after the second slash is passed on as text: /official-speeches/abc
            // opens the page with "abc". It is not checked here.
            return new OfficialSpeechPage(state.pathParameters.value(QStringLiteral("cate")));
        });
    appRouter().setPageBuilder(
        QStringLiteral("/entertainment-folder"), [](const RouteState &state) -> QWidget * {
            // Only the exact text "1" turns managing on. With ?manage=1 the page receives true,
            // and with ?manage=true it receives false.
            return new EntertainmentFolderPage(state.queryValue(QStringLiteral("manage")) ==
                                               QStringLiteral("1"));
        });
    // The shell is given the navigator of the inner screens and puts its own frame around it.
    appRouter().setShellBuilder([](Navigator *inner) -> QWidget * { return new ShellPage(inner); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built without a parent. AppBootstrap adds it to its layout below, which makes it a child
    // there, so it is deleted with the widget tree.
    navigator_ = appRouter().buildRootNavigator(nullptr);
    // An empty start location leaves the router where it starts by itself; otherwise the jump
    // happens before the first frame is drawn.
    if (const QString start = BuildSettings::instance().startLocation; !start.isEmpty())
        appRouter().go(start);
    bootstrap_ = new AppBootstrap(navigator_, this);
    layout->addWidget(bootstrap_);
    ToastLayer::instance().setHost(this);
}

App::~App() {
    // The screens release what they hold in the providers (the console closes its relay
    // connection) while the providers are still there: children go in the order they came.
    delete bootstrap_;
    bootstrap_ = nullptr;
    if (ToastLayer::instance().host() == this)
        ToastLayer::instance().setHost(nullptr);
}
