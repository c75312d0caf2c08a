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
    QList<QWidget *> plainWords;
    const auto words = [row, &plainWords](const QString &text) {
        plainWords.append((new StyledLabel(text, kPixelSize, QFont::Normal))->color(SystemColors::secondaryText()));
        row->addWidget(plainWords.constLast());
    };
    // The pieces follow each other as in running text, with no spacing between them: each link
    // keeps the room its focus ring takes inside its edge, and the words beside it stand over that
    // room (the ring passes under their spaces and the full stop).
    const auto link = [this, row](const QString &text, const QString &objectName, const QString &path) {
        auto *button = new LinkButton(text, SystemColors::blue(), kPixelSize);
        button->setObjectName(objectName);
        button->setSidePadding(FocusRing::kClearance, FocusRing::kClearance);
        connect(button, &QPushButton::clicked, this, [this, path] { openPage(path); });
        row->addSpacing(-FocusRing::kClearance);
        row->addWidget(button);
        row->addSpacing(-FocusRing::kClearance);
    };
    words(QStringLiteral("By signing in, you agree to the "));
    link(QStringLiteral("Terms of Service"), QStringLiteral("termsOfService"),
         QStringLiteral("/legal/terms-of-service"));
    words(QStringLiteral(" and "));
    link(QStringLiteral("Privacy Policy"), QStringLiteral("privacyPolicy"), QStringLiteral("/legal/privacy-policy"));
    words(QStringLiteral("."));
    row->addStretch();
    for (QWidget *plain : std::as_const(plainWords))
        plain->raise();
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
