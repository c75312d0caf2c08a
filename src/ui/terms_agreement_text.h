#pragma once

#include <QUrl>
#include <QWidget>

// "By signing in, you agree to the Terms of Service and Privacy Policy." in one line, the two
// names links (buttons the keyboard reaches too) that open the legal pages of the web site in
// the browser. The plain words are not clickable.
class TermsAgreementText : public QWidget
{
    Q_OBJECT

public:
    explicit TermsAgreementText(const QUrl &website, QWidget *parent = nullptr);

private:
    void openPage(const QString &path) const;

    QUrl m_website;
};
