#pragma once

#include <QLabel>
#include <QUrl>

// "By signing in, you agree to the Terms of Service and Privacy Policy." with both names
// opening the legal pages of the web site in the browser.
class TermsAgreementText : public QLabel
{
    Q_OBJECT

public:
    explicit TermsAgreementText(const QUrl &website, QWidget *parent = nullptr);

private:
    QUrl m_website;
};
