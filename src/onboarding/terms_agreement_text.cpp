#include "onboarding/terms_agreement_text.h"

#include "app/url_opener.h"

namespace {
const QString kTermsPath = QStringLiteral("/legal/terms-of-service");
const QString kPrivacyPath = QStringLiteral("/legal/privacy-policy");
const QString kLinkStyle = QStringLiteral("color:#0A84FF; text-decoration:underline;");
} // namespace

TermsAgreementText::TermsAgreementText(const QUrl &website, QWidget *parent)
    : QLabel(parent)
    , m_website(website)
{
    QFont textFont = font();
    textFont.setPixelSize(14);
    setFont(textFont);
    setAlignment(Qt::AlignHCenter);
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("By signing in, you agree to the <a href=\"%1\" style=\"%3\">Terms of Service</a> and "
                           "<a href=\"%2\" style=\"%3\">Privacy Policy</a>.")
                .arg(kTermsPath, kPrivacyPath, kLinkStyle));
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(this, &QLabel::linkActivated, this, [this](const QString &path) {
        QUrl page = m_website;
        page.setPath(path);
        UrlOpener::shared()->open(page);
    });
}
