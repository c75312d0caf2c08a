#pragma once

#include "core/app_context.h"
#include "auth/settings_destructive_action.h"
#include "ui/destructive_confirmation.h"

#include <QPointer>
#include <QWidget>

class DestructiveCard;
class SettingsViewModel;
class StyledLabel;

// The "Account & Workspace Settings" sheet: a card per deletion the user may perform, each
// behind a confirmation, the enterprise notice, the last error and "Close".
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 16;

    explicit SettingsView(const AppContext &context, QWidget *parent = nullptr);

    SettingsViewModel *viewModel() const { return m_viewModel; }
    DestructiveConfirmation *alert() const { return m_alert; }

Q_SIGNALS:
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildEnterpriseBanner();
    QWidget *buildErrorBanner();
    void refresh();
    void refreshAlert();

    SettingsViewModel *m_viewModel;
    DestructiveCard *m_userCard;
    DestructiveCard *m_companyCard;
    StyledLabel *m_errorText = nullptr; // made with the error banner
    QWidget *m_enterpriseBanner;
    QWidget *m_errorBanner;
    QPointer<DestructiveConfirmation> m_alert;
};
