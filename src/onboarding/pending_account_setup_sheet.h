#pragma once

#include <QWidget>

// Stands in for the two account set-up sheets that the home screen opens for a demo workspace
// ("Set up my company"), until onboarding builds them: the sheet's title and a way to close it.
// Its object name is the sheet's, "WorkAccountSetupView" or "PersonalAccountSetupView".
class PendingAccountSetupSheet : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { workAccount, personalAccount };

    explicit PendingAccountSetupSheet(Kind kind, QWidget *parent = nullptr);

Q_SIGNALS:
    void dismissRequested();
};
