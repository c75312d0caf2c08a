/*
 * Serves the HTML page that stands in for a provider's sign-in. The app opens it with a sign-in
 * id, and the page lists known accounts plus a field for any e-mail address. Choosing one posts a
 * form back, which finds or creates the user, issues the sign-in's code and redirects the browser
 * to the app's redirect address with the code and state. Each request first checks that the
 * sign-in is still open and belongs to the provider in the path. Creating new accounts is
 * rate-limited per client address.
 */
#include "accounts/sign_in_page.h"

#include "accounts/login_store.h"
#include "accounts/user_directory.h"
#include "http/router.h"

#include <QHttpServerRequest>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

using StatusCode = QHttpServerResponse::StatusCode;

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString providerName(const QString &provider)
{
    // Any provider other than the one tested gets the other display name.
    return provider == QLatin1String("microsoft") ? QStringLiteral("Microsoft") : QStringLiteral("Google");
}

QHttpServerResponse htmlPage(const QString &title, const QString &content, StatusCode status)
{
    // Only the title is escaped here; content goes in as is, so callers must escape each value
    // they put into it. Both are filled in one arg call, so a "%2" inside the title is not
    // replaced again.
    const QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>%1</title><style>"
        "body{font-family:system-ui,sans-serif;background:#f4f5f7;color:#1d1f23;margin:0;padding:48px 16px}"
        "main{max-width:440px;margin:0 auto;background:#fff;border-radius:16px;padding:32px;"
        "box-shadow:0 8px 24px rgba(0,0,0,.08)}"
        "h1{font-size:22px;margin:0 0 8px}p{color:#5b616e;margin:0 0 20px}"
        "form{margin:0 0 10px}button{width:100%;text-align:left;padding:12px 14px;border:1px solid #d8dbe1;"
        "border-radius:10px;background:#fff;font-size:15px;cursor:pointer}button:hover{background:#f0f3ff}"
        "small{display:block;color:#5b616e;margin-top:2px}input{width:100%;box-sizing:border-box;padding:11px;"
        "border:1px solid #d8dbe1;border-radius:10px;font-size:15px;margin-bottom:8px}"
        ".error{color:#b42318;background:#fef3f2;padding:10px;border-radius:8px}"
        "h2{font-size:15px;margin:24px 0 10px}</style></head><body><main>%2</main></body></html>\n")
                             .arg(escaped(title), content);
    // No other site may frame the page and trick a click on an account.
    QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8(), status);
    response.setHeader("X-Frame-Options", "DENY");
    response.setHeader("Content-Security-Policy", "frame-ancestors 'none'");
    return response;
}

QHttpServerResponse expiredPage()
{
    // A 404 for unknown, completed, expired and wrong-provider sign-ins alike, so the page tells
    // none of them apart.
    return htmlPage(QStringLiteral("Sign-in expired"),
                    QStringLiteral("<h1>This sign-in has expired</h1><p>The link is no longer valid or was already "
                                   "used. Start the sign-in again from Verbalo.</p>"),
                    StatusCode::NotFound);
}

QString normalisedEmail(const QString &text)
{
    static const QRegularExpression kEmail(QRegularExpression::anchoredPattern(
        QStringLiteral("[^@\\s<>\"'(),;:\\\\]+@[^@\\s<>\"'(),;:\\\\]+\\.[^@\\s<>\"'(),;:\\\\]+")));
    const QString email = text.trimmed().toLower();
    // The 254-character limit is checked after trimming and lower-casing; anything longer or
    // unmatched gives empty, which choose treats as invalid.
    return email.size() <= 254 && kEmail.match(email).hasMatch() ? email : QString();
}

// A form body: "+" stands for a blank, everything else is percent-decoded.
QUrlQuery formFields(const QByteArray &body)
{
    QByteArray text = body;
    // Replacing "+" before QUrlQuery decodes keeps an encoded plus literal: "a+b%2Bc" reads as "a
    // b+c".
    text.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(text));
}

} // namespace

SignInPage::SignInPage(const LoginStore &logins, const UserDirectory &users, const Clock &clock)
    : m_logins(logins)
    , m_users(users)
    , m_signUps(clock, 1.0 / kSecondsPerSignUp, kSignUpBurst)
{
}

void SignInPage::addRoutes(Router &router) const
{
    for (const QString &provider : LoginStore::providers()) {
        const QString path = QStringLiteral("/auth/provider/") + provider;
        // GET shows the page and POST handles its forms, both on the same per-provider path.
        router.add(Router::Method::Get, path, [this, provider](const QHttpServerRequest &request, const QStringList &) {
            return show(provider, request);
        });
        router.add(Router::Method::Post, path, [this, provider](const QHttpServerRequest &request, const QStringList &) {
            return choose(provider, request);
        });
    }
}

QHttpServerResponse SignInPage::show(const QString &provider, const QHttpServerRequest &request) const
{
    // Here the id comes from the query string; in choose it comes from the form body. Both must
    // name an open sign-in of this provider.
    const QString loginId = request.query().queryItemValue(QStringLiteral("login"), QUrl::FullyDecoded);
    const auto login = m_logins.findOpen(loginId);
    if (!login || login->provider != provider)
        return expiredPage();
    return accountList(provider, loginId, {}, StatusCode::Ok);
}

QHttpServerResponse SignInPage::choose(const QString &provider, const QHttpServerRequest &request) const
{
    const QUrlQuery fields = formFields(request.body());
    const QString loginId = fields.queryItemValue(QStringLiteral("login"), QUrl::FullyDecoded);
    const auto login = m_logins.findOpen(loginId);
    if (!login || login->provider != provider)
        return expiredPage();
    const QString email = normalisedEmail(fields.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
    // An invalid address shows the list again with a 422 rather than redirecting, and the sign-in
    // stays open.
    if (email.isEmpty())
        return accountList(provider, loginId, QStringLiteral("Enter a valid e-mail address."),
                           StatusCode::UnprocessableEntity);

    const auto existing = m_users.userIdForEmail(email);
    // Only account creation spends the limiter, keyed by client address; signing in to an existing
    // account is never limited.
    if (!existing && !m_signUps.take(RateLimiter::clientAt(request.remoteAddress())))
        return accountList(provider, loginId,
                           QStringLiteral("Too many new accounts were made from this computer; try again in a minute."),
                           StatusCode::TooManyRequests);
    // A new user gets the company_user role and no other fields. Whether the account is new
    // travels with the code and reaches the app as is_new_user.
    const QString userId = existing ? *existing : m_users.addUser({email, QStringLiteral("company_user"), {}, {}, {}, {}});
    const QString code = m_logins.issueCode(login->id, userId, !existing);

    const QChar separator = login->redirectUri.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    // Code and state are percent-encoded and added with "&" when the redirect address already
    // carries a query, else with "?".
    const QString location = login->redirectUri + separator + QStringLiteral("code=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(code)) + QStringLiteral("&state=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(login->state));
    // A 302 with no-store, so the redirect carrying the code is not cached.
    QHttpServerResponse response(StatusCode::Found);
    response.setHeader("Location", location.toUtf8());
    response.setHeader("Cache-Control", "no-store");
    return response;
}

QHttpServerResponse SignInPage::accountList(const QString &provider, const QString &loginId, const QString &error,
                                            StatusCode status) const
{
    const QString action = QStringLiteral("/auth/provider/") + provider;
    // Every form carries the sign-in id as a hidden field so that choose can find the sign-in
    // again.
    const QString hiddenLogin =
        QStringLiteral("<input type=\"hidden\" name=\"login\" value=\"%1\">").arg(escaped(loginId));
    QString content = QStringLiteral("<h1>Sign in with %1</h1><p>Choose an account to continue to Verbalo.</p>")
                          .arg(providerName(provider));
    if (!error.isEmpty())
        content += QStringLiteral("<p class=\"error\">%1</p>").arg(escaped(error));
    // Only the first kListedAccounts accounts are listed; the others are reached by typing their
    // address.
    const QList<UserDirectory::AccountSummary> accounts = m_users.firstAccounts(kListedAccounts);
    for (const UserDirectory::AccountSummary &account : accounts) {
        // An account without a name is titled by its e-mail. Company and role appear in the detail
        // line only when a company name is set.
        const QString title = account.name.isEmpty() ? account.email : account.name;
        const QString detail = account.companyName.isEmpty()
                                   ? account.email
                                   : QStringLiteral("%1 · %2 · %3").arg(account.email, account.companyName, account.role);
        content += QStringLiteral("<form method=\"post\" action=\"%1\">%2"
                                  "<input type=\"hidden\" name=\"email\" value=\"%3\">"
                                  "<button type=\"submit\">%4<small>%5</small></button></form>")
                       .arg(action, hiddenLogin, escaped(account.email), escaped(title), escaped(detail));
    }
    // For example, 25 accounts with 10 listed gives "15 more accounts are not listed"; 11 accounts
    // with 10 listed gives "1 more account is".
    const qint64 unlisted = m_users.accountCount() - accounts.size();
    content += QStringLiteral("<h2>Use another account</h2>");
    if (unlisted > 0) {
        content += QStringLiteral("<p>%1 more %2 not listed: enter the e-mail address of one to sign in.</p>")
                       .arg(unlisted)
                       .arg(unlisted == 1 ? QStringLiteral("account is") : QStringLiteral("accounts are"));
    }
    // The browser requires a well-formed address in this field, but choose still checks it with
    // normalisedEmail.
    content += QStringLiteral("<form method=\"post\" action=\"%1\">%2"
                              "<input type=\"email\" name=\"email\" placeholder=\"name@company.com\" required>"
                              "<button type=\"submit\">Continue with this e-mail</button></form>")
                   .arg(action, hiddenLogin);
    return htmlPage(QStringLiteral("Sign in with ") + providerName(provider), content, status);
}
