#pragma once

#include "auth/oauth_button_provider.h"

#include <QAbstractButton>
#include <QColor>

class BusyIndicator;
class StyledLabel;
class SvgImage;

// "Continue with Google" / "Continue with Microsoft": a white pill with the provider's mark.
// A click announces tapped() first, then activated(). While loading it shows a spinner and
// "Loading..." and ignores clicks.
class OAuthButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit OAuthButton(OAuthButtonProvider provider, QWidget *parent = nullptr);

    OAuthButtonProvider provider() const { return m_provider; }
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading);
    bool isHovered() const { return m_isHovered; }

    QSize sizeHint() const override;
    // The pill's fill and text, for a button that stands among the sign-in buttons.
    static QColor pillFill();
    static QColor pillText();

Q_SIGNALS:
    void tapped();
    void activated(OAuthButtonProvider provider);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    OAuthButtonProvider m_provider;
    SvgImage *m_logo;
    BusyIndicator *m_spinner;
    StyledLabel *m_text;
    bool m_isLoading = false;
    bool m_isHovered = false;
};
