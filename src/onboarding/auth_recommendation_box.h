#pragma once

#include "auth/oauth_provider.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class AnimatedValue;
class SymbolLabel;

// A tinted box recommending a sign-up with a Google or Microsoft work account: symbol, title and
// description, then either the two sign-up buttons always (with the terms line and "Or continue
// with personal email" under them), or a link that opens and closes them (an accordion: the
// buttons fade and move in from the top edge as the link's chevron turns over), or,
// without a link, the header alone. The box signs in nobody itself: each click on a sign-up
// button announces signUpRequested with its provider.
class AuthRecommendationBox : public QWidget
{
    Q_OBJECT

public:
    AuthRecommendationBox(const QString &iconName, const QString &title, const QString &description,
                          bool showButtonsAlways, std::optional<QString> accordionLinkText, QWidget *parent = nullptr);

    bool isAccordionOpen() const { return m_isAccordionOpen; }

Q_SIGNALS:
    void signUpRequested(OAuthProvider provider);

private:
    QWidget *signUpStack();
    QWidget *separator();
    QAbstractButton *accordionLink(const QString &text);
    void setAccordionOpen(bool open);

    QWidget *m_signUp = nullptr;
    SymbolLabel *m_chevron = nullptr;
    AnimatedValue *m_chevronTurn = nullptr;
    bool m_isAccordionOpen = false;
};
