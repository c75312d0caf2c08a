#include "onboarding/register_start_view.h"

#include "app/app_context.h"
#include "app/navigation_stack.h"
#include "app/placeholder_page.h"
#include "auth/login_view.h"
#include "ui/color.h"
#include "ui/link_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RegisterStartView::RegisterStartView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RegisterStartView"));
    auto *page = new PlaceholderPage(QStringLiteral("Register"));
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 20, 0, 0);
    row->setSpacing(4);
    row->addWidget((new StyledLabel(QStringLiteral("Already have an account?"), 14, QFont::Normal))->color(Color::textTertiary()));
    auto *signIn = new LinkButton(QStringLiteral("Sign in"), Color::accentPrimary(), 14);
    signIn->setObjectName(QStringLiteral("signInLink"));
    row->addWidget(signIn);
    page->addWidget(footer);

    m_stack = new NavigationStack(page, this);
    connect(signIn, &QPushButton::clicked, this, [this, context] { m_stack->push(new LoginView(context)); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}
