#pragma once

#include <QWidget>

class AuthenticationManager;
class StyledLabel;

// The status card while the stored session is checked: the app's name, a spinner, the state
// in words and, when the last sign-in failed, "Authentication Issue" with its reason; all on the
// translucent glass material, edge to edge.
class LoadingAuthStateView : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingAuthStateView(AuthenticationManager *authManager, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    AuthenticationManager *m_authManager;
    StyledLabel *m_stateText;
    QWidget *m_issue;
    StyledLabel *m_issueText;
};
