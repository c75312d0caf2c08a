#include "app/root_view.h"

#include "app/main_layout_view.h"
#include "audio/audio_permission_manager.h"
#include "auth/authentication_manager.h"
#include "auth/authentication_view.h"
#include "core/app_links.h"
#include "core/app_state.h"
#include "core/tasks.h"
#include "onboarding/onboarding_coordinator.h"
#include "onboarding/onboarding_tutorial_view.h"
#include "onboarding/onboarding_state.h"
#include "ui/color.h"
#include "ui/fade.h"
#include "ui/modal_layer.h"
#include "ui/theme_binding.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kFadeMilliseconds = 300;
}

RootView::RootView(const AppContext &context, QWidget *parent)
    : ScreenSwitcher(kFadeMilliseconds, parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("RootView"));
    setAutoFillBackground(true);
    // Everything below draws on the app's background with the app's text colour unless it
    // chooses its own.
    ThemeBinding::bindPalette(this, QPalette::Window, Color::appBackground());
    ThemeBinding::bindPalette(this, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, Color::textPrimary());
    connect(context.authManager, &AuthenticationManager::authenticationStateChanged, this, &RootView::refresh);
    connect(context.appState, &AppState::currentCompanyChanged, this, &RootView::refresh);
    // Queued: a sheet closes (and says so) also while this view is replacing its screen.
    connect(context.appState, &AppState::settingUpAccountChanged, this, &RootView::refresh, Qt::QueuedConnection);
    // The tutorial's first picture is on its way while the sign-in or the onboarding goes on.
    if (!context.onboardingState->hasCompletedTutorial() && context.tutorialImageLoader)
        OnboardingTutorialView::requestFirstPictures(AppLinks::tutorialImageBase(), context.tutorialImageLoader);
    refresh();
}

RootView::Screen RootView::shownScreen() const
{
    return Screen(currentKind());
}

RootView::Screen RootView::chosenScreen() const
{
    const AuthenticationState state = m_context.authManager->authenticationState();
    // A signed-in user who signs in again from an account set-up sheet keeps the main layout
    // (and the sheet over it) meanwhile, and as long as the sheet is open.
    if (currentKind() == int(Screen::main)
        && (state == AuthenticationState::authenticating
            || (state == AuthenticationState::authenticated && m_context.appState->isSettingUpAccount())))
        return Screen::main;
    if (state != AuthenticationState::authenticated)
        return Screen::authentication;
    return m_context.appState->currentCompany() ? Screen::main : Screen::onboarding;
}

void RootView::refresh()
{
    const Screen screen = chosenScreen();
    if (currentKind() == int(screen))
        return;
    // The main layout stops its services before anything else comes on screen.
    mainLayoutLeavesScreen();
    showScreen(int(screen), [this, screen](QWidget *parent) -> QWidget * {
        switch (screen) {
        case Screen::authentication:
            return new AuthenticationView(m_context, parent);
        case Screen::onboarding:
            return new OnboardingCoordinator(m_context, parent);
        case Screen::main:
            break;
        }
        return buildMainScreen(parent);
    });
    if (screen == Screen::main)
        mainLayoutComesOnScreen();
}

void RootView::mainLayoutComesOnScreen()
{
    if (m_mainLayoutOnScreen)
        return;
    m_mainLayoutOnScreen = true;
    m_mainLayout->activate();
    Tasks::launch(QStringLiteral("Permission request"), m_context.permissionManager->requestPermissions());
}

void RootView::mainLayoutLeavesScreen()
{
    if (!m_mainLayoutOnScreen)
        return;
    m_mainLayoutOnScreen = false;
    if (m_mainLayout)
        m_mainLayout->deactivate();
}

void RootView::showEvent(QShowEvent *event)
{
    ScreenSwitcher::showEvent(event);
    // Shown by the program (from the tray, or by a second start), not merely restored by the
    // desktop from a minimised window.
    if (!event->spontaneous() && m_mainLayout && shownScreen() == Screen::main)
        mainLayoutComesOnScreen();
}

void RootView::hideEvent(QHideEvent *event)
{
    ScreenSwitcher::hideEvent(event);
    // The window closed (into the tray); a minimised one goes on detecting.
    if (!event->spontaneous())
        mainLayoutLeavesScreen();
}

QWidget *RootView::buildMainScreen(QWidget *parent)
{
    auto *mainScreen = new QWidget(parent);
    auto *layers = new QStackedLayout(mainScreen);
    layers->setStackingMode(QStackedLayout::StackAll);
    // Made inside the window, so that its minimum size follows the room the window has.
    m_mainLayout = new MainLayoutView(m_context, mainScreen);
    layers->addWidget(m_mainLayout);

    OnboardingState *onboardingState = m_context.onboardingState;
    const AppState *appState = m_context.appState;
    MarkdownImageLoader *imageLoader = m_context.tutorialImageLoader;
    auto tutorial = std::make_shared<QPointer<QWidget>>();
    // The tutorial that comes with the main screen is part of its picture as the screen fades in;
    // one that comes later, over a main layout already shown, fades in over it.
    const auto showTutorial = [layers, onboardingState, appState, imageLoader, tutorial](bool fadesIn) {
        if (onboardingState->hasCompletedTutorial()) {
            if (QWidget *shown = *tutorial) {
                *tutorial = nullptr;
                Fade::outAndDelete(shown, kFadeMilliseconds);
            }
            return;
        }
        if (*tutorial) {
            (*tutorial)->raise();
            return;
        }
        // The tutorial keeps the keyboard from the main layout beneath it.
        auto *layer = new ModalLayer;
        auto *layout = new QVBoxLayout(layer);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new OnboardingTutorialView(onboardingState, appState, AppLinks::tutorialImageBase(), imageLoader));
        *tutorial = layer;
        layers->addWidget(layer);
        layer->show();
        layer->raise();
        if (fadesIn)
            Fade::in(layer, kFadeMilliseconds);
    };
    connect(onboardingState, &OnboardingState::hasCompletedTutorialChanged, mainScreen,
            [showTutorial] { showTutorial(true); });
    showTutorial(false);
    return mainScreen;
}

#include "moc_root_view.cpp"
