#pragma once

#include "app/app_context.h"
#include "app/main_layout_view.h"

#include "app/screen_switcher.h"

#include <QPointer>

class MarkdownImageLoader;

// The window's content: the sign-in screens until someone is signed in, the onboarding while
// the signed-in user has no company, and then the main layout with the first-run tutorial
// over it until that is completed.
class RootView : public ScreenSwitcher
{
    Q_OBJECT

public:
    enum class Screen { authentication, onboarding, main };

    explicit RootView(const AppContext &context, QWidget *parent = nullptr);

    Screen shownScreen() const;
    MainLayoutView *mainLayout() const { return m_mainLayout; }

private:
    Screen chosenScreen() const;
    void refresh();
    QWidget *buildMainScreen(QWidget *parent);

    AppContext m_context;
    // The tutorial's pictures, kept while the window lives.
    MarkdownImageLoader *m_tutorialImages;
    QPointer<MainLayoutView> m_mainLayout;
};
