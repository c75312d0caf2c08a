/*
 * Shows a rich-text sentence whose two links carry only paths. A click puts the path onto the
 * stored web site address and opens the result only if it passes isSecureWebAddress. The link
 * colour is inline in the text, so the theme binding rebuilds the whole text for each colour
 * scheme.
 */
#include "onboarding/terms_agreement_text.h"

#include "app/url_opener.h"
#include "core/secure_web_address.h"
#include "ui/font.h"
#include "ui/system_colors.h"
#include "ui/theme_binding.h"

namespace {
const QString kTermsPath = QStringLiteral("/legal/terms-of-service");
const QString kPrivacyPath = QStringLiteral("/legal/privacy-policy");
} // namespace

TermsAgreementText::TermsAgreementText(const QUrl &website, QWidget *parent)
    : QLabel(parent)
    , m_website(website)
{
    setFont(Font::system(14));
    ThemeBinding::bindPalette(this, QPalette::WindowText, SystemColors::secondaryText());
    setAlignment(Qt::AlignHCenter);
    setTextFormat(Qt::RichText);
    // Inline link styles are not affected by the palette, so the text is rebuilt with the scheme's
    // blue each time the scheme changes.
    ThemeBinding::bind(this, QStringLiteral("text"), [this](ColorScheme scheme) {
        const QString linkStyle =
            QStringLiteral("color:%1; text-decoration:underline;").arg(SystemColors::blue().resolve(scheme).name());
        setText(QStringLiteral("By signing in, you agree to the <a href=\"%1\" style=\"%3\">Terms of Service</a> and "
                               "<a href=\"%2\" style=\"%3\">Privacy Policy</a>.")
                    .arg(kTermsPath, kPrivacyPath, linkStyle));
    });
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(this, &QLabel::linkActivated, this, [this](const QString &path) {
        QUrl page = m_website;
        // setPath replaces any path the web site address had; the scheme, host and port stay as
        // stored.
        page.setPath(path);
        // The web site's pages open over https, or over http from this machine only.
        if (isSecureWebAddress(page))
            UrlOpener::shared()->open(page);
    });
}
