#include "ui/terms_agreement_text.h"

#include "core/secure_web_address.h"
#include "core/url_opener.h"
#include "ui/focus_ring.h"
#include "ui/link_button.h"
#include "ui/styled_label.h"
#include "ui/system_colors.h"

#include <QHBoxLayout>

namespace {
constexpr int kPixelSize = 14;
} // namespace

TermsAgreementText::TermsAgreementText(const QUrl &website, QWidget *parent)
    : QWidget(parent)
    , m_website(website)
{
    setObjectName(QStringLiteral("termsAgreement"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    const auto words = [row](const QString &text) {
        row->addWidget((new StyledLabel(text, kPixelSize, QFont::Normal))->color(SystemColors::secondaryText()));
    };
    const auto link = [this, row](const QString &text, const QString &objectName, const QString &path) {
        auto *button = new LinkButton(text, SystemColors::blue(), kPixelSize);
        button->setObjectName(objectName);
        connect(button, &QPushButton::clicked, this, [this, path] { openPage(path); });
        row->addWidget(button);
        return button;
    };
    words(QStringLiteral("By signing in, you agree to the "));
    link(QStringLiteral("Terms of Service"), QStringLiteral("termsOfService"),
         QStringLiteral("/legal/terms-of-service"));
    words(QStringLiteral(" and "));
    // The full stop follows the link's last letter as in running text: it stands over the room the
    // link keeps inside its edge for the focus ring (the ring passes under it).
    link(QStringLiteral("Privacy Policy"), QStringLiteral("privacyPolicy"), QStringLiteral("/legal/privacy-policy"))
        ->setSidePadding(LinkButton::kSidePadding, FocusRing::kClearance);
    row->addSpacing(-FocusRing::kClearance);
    words(QStringLiteral("."));
    row->addStretch();
}

void TermsAgreementText::openPage(const QString &path) const
{
    QUrl page = m_website;
    page.setPath(path);
    // The web site's pages open over https, or over http from this machine only.
    if (isSecureWebAddress(page))
        UrlOpener::shared()->open(page);
}

#include "moc_terms_agreement_text.cpp"
