/*
 * Registers four GET routes on a Router: three return small HTML pages that plainPage builds
 * around fixed text, and one serves PNG pictures from Qt's resource system. The picture route
 * checks its two path segments against the fixed scheme and name lists before any file is touched,
 * and each failure is thrown as a not-found HttpError.
 */
#include "http/public_pages.h"

#include "http/router.h"
#include "wire/http_error.h"

#include <QFile>

namespace {

// These are HTML fragments, not plain text: plainPage inserts them as they stand after the
// heading, so any markup in them is rendered and a bare "<" or "&" is read as HTML.
const QString kTermsText = QStringLiteral(
    "<p>These terms govern the use of Verbalo, a meeting assistant for sales teams, served here by the local "
    "backend for development and testing.</p>"
    "<p>You keep the rights to the meetings, notes and knowledge you store. You use the assistant's answers "
    "at your own judgement. Accounts of this backend are demo accounts and may be reset at any time.</p>");
const QString kPrivacyText = QStringLiteral(
    "<p>This local backend stores its data in a SQLite file on this machine only: users, companies, "
    "calendar events, meetings with their transcripts and notes, knowledge items and feature-usage counts.</p>"
    "<p>Nothing is sent to other machines. Sign-in tokens and one-time codes are kept only as hashes.</p>");

// Its h2 sections sit under the h1 that plainPage adds from the title. The sizes and limits named
// here are only words on the page; nothing in this file enforces them.
const QString kHelpText = QStringLiteral(
    "<h2>Signing in</h2>"
    "<p>Choose \"Continue with Google\" or \"Continue with Microsoft\". Your browser opens the sign-in page; "
    "once you have chosen an account there, Verbalo opens again signed in. \"Back to Login\" abandons a "
    "sign-in that you do not want to finish. New to Verbalo? \"Register here\" sets up your company, or a "
    "demo workspace with sample meetings to try everything first.</p>"
    "<h2>Home</h2>"
    "<p>Home shows your day from your calendar: the meetings you recorded, the meeting going on now with "
    "\"Join now\", and the meetings ahead, grouped by day. \"Prep\" opens a meeting's preparation: who "
    "takes part, what was said in earlier meetings with them and tips for the conversation. \"Add meeting "
    "manually\" puts a meeting that is not in your calendar on it.</p>"
    "<h2>During a meeting</h2>"
    "<p>\"Start Meeting\" (or accepting the prompt that appears when a meeting begins) starts the assistant. "
    "It listens to your microphone and to the sound of the call, writes down what is said and shows answers "
    "to the customer's questions from your company's knowledge. Ending the meeting turns the transcript into "
    "meeting notes.</p>"
    "<h2>Meetings</h2>"
    "<p>The Meetings tab lists your recorded meetings. A meeting's page shows its notes and its transcript, "
    "the people who took part and related meetings.</p>"
    "<h2>Knowledge Base</h2>"
    "<p>\"Add Knowledge Item\" adds a file (PDF, text, Markdown, JSON or XML, up to 25 MB each; a company "
    "keeps up to 100 MB of files) or a web address, whose linked pages can be read too. Each item's row says "
    "while its text is being read, when only the first part of a long text was kept and when its text could "
    "not be read (a scanned page holds none). The assistant answers from what the items hold.</p>"
    "<h2>Settings</h2>"
    "<p>Settings shows your account and company and signs you out. Verbalo follows your desktop's light or "
    "dark colour scheme.</p>");

} // namespace

const QStringList &PublicPages::tutorialPictureNames()
{
    // Built once, on the first call, as a function-local static and returned by reference, so it
    // stays valid for the rest of the program. The list is also the set of names that
    // tutorialPicture will serve.
    static const QStringList kNames{
        QStringLiteral("answer_and_notes.png"), QStringLiteral("upcoming_and_prep.png"),
        QStringLiteral("notif_and_start.png"),  QStringLiteral("button_and_answer.png"),
        QStringLiteral("meeting_notes.png"),    QStringLiteral("knowledge_base.png"),
        QStringLiteral("notif_and_answer.png"), QStringLiteral("assistant_answer.png"),
    };
    return kNames;
}

const QStringList &PublicPages::tutorialPictureSchemes()
{
    // With the eight names this allows sixteen paths; a listed pair whose resource is missing
    // still gets a not-found reply.
    static const QStringList kSchemes{QStringLiteral("light"), QStringLiteral("dark")};
    return kSchemes;
}

void PublicPages::addRoutes(Router &router)
{
    router.add(Router::Method::Get, QStringLiteral("/legal/terms-of-service"),
               [](const QHttpServerRequest &, const QStringList &) {
                   return plainPage(QStringLiteral("Terms of Service"), kTermsText);
               });
    router.add(Router::Method::Get, QStringLiteral("/legal/privacy-policy"),
               [](const QHttpServerRequest &, const QStringList &) {
                   return plainPage(QStringLiteral("Privacy Policy"), kPrivacyText);
               });
    router.add(Router::Method::Get, QStringLiteral("/help"), [](const QHttpServerRequest &, const QStringList &) {
        return plainPage(QStringLiteral("Verbalo Help"), kHelpText);
    });
    // The two placeholders arrive as segments in order: "/tutorial/dark/meeting_notes.png" gives
    // scheme "dark" and name "meeting_notes.png".
    router.add(Router::Method::Get, QStringLiteral("/tutorial/{}/{}"),
               [](const QHttpServerRequest &, const QStringList &segments) {
                   return tutorialPicture(segments.at(0), segments.at(1));
               });
}

QHttpServerResponse PublicPages::plainPage(const QString &title, const QString &body)
{
    // %1 appears twice, so the title fills both the title element and the h1; arg with two strings
    // substitutes in a single pass, so a "%1" inside the body is left as it is.
    const QString html =
        QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>%1</title>"
                       "<style>body{font-family:system-ui,sans-serif;max-width:680px;margin:48px auto;"
                       "padding:0 16px;color:#1d1f23;line-height:1.5}</style></head>"
                       "<body><h1>%1</h1>%2</body></html>\n")
            .arg(title, body);
    QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8());
    // Tells browsers not to show the page inside any frame, so another site cannot embed it.
    response.setHeader("X-Frame-Options", "DENY");
    return response;
}

QHttpServerResponse PublicPages::tutorialPicture(const QString &scheme, const QString &name)
{
    // Only the known schemes and names are looked up: nothing else from the path reaches a file name.
    if (!tutorialPictureSchemes().contains(scheme) || !tutorialPictureNames().contains(name))
        throw HttpError::notFound(QStringLiteral("No such picture"));
    // The ":/" prefix reads from Qt's resource system, whose files are compiled into the program.
    QFile picture(QStringLiteral(":/tutorial/%1/%2").arg(scheme, name));
    // A listed pair whose resource cannot be opened gets the same not-found error as an unlisted
    // one, so the two cases look alike to the client.
    if (!picture.open(QIODevice::ReadOnly))
        throw HttpError::notFound(QStringLiteral("No such picture"));
    QHttpServerResponse response(QByteArrayLiteral("image/png"), picture.readAll());
    // Lets browsers and caches reuse a picture for a day (86400 seconds) without asking again.
    response.setHeader("Cache-Control", "public, max-age=86400");
    return response;
}
