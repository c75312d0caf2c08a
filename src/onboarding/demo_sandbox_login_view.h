#pragma once

#include "app/app_context.h"

#include <QWidget>

// The sign-in step of the test-mode road: any Google or Microsoft account, on the test-mode
// road, so that a newcomer then gets the demo-sandbox company creation. "Abort" asks to go back.
class DemoSandboxLoginView : public QWidget
{
    Q_OBJECT

public:
    explicit DemoSandboxLoginView(const AppContext &context, QWidget *parent = nullptr);

Q_SIGNALS:
    void dismissRequested();
};
