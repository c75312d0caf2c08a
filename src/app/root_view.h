#pragma once

#include "app/main_layout_view.h"
#include "core/app_context.h"
#include "ui/screen_switcher.h"

#include <QPointer>

// The window's content: the sign-in screens until someone is signed in, the onboarding while
// the signed-in user has no company, and then the main layout with the first-run tutorial
// over it until that is completed. The main layout's services (detection, the preparation
// reminder and the ignore list) run while it is on screen: they stop when the window closes
// (into the tray) and start again when it shows; a running meeting goes on meanwhile. The
// capture permissions are asked for each time the main layout comes on screen, also when the
// window comes back from the tray.
class RootView : public ScreenSwitcher
{
    Q_OBJECT

public:
    enum class Screen { authentication, onboarding, main };

    explicit RootView(const AppContext &context, QWidget *parent = nullptr);

    Screen shownScreen() const;
    MainLayoutView *mainLayout() const { return m_mainLayout; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Screen chosenScreen() const;
    void refresh();
    QWidget *buildMainScreen(QWidget *parent);
    void mainLayoutComesOnScreen();
    void mainLayoutLeavesScreen();

    AppContext m_context;
    QPointer<MainLayoutView> m_mainLayout;
    bool m_mainLayoutOnScreen = false;
};
