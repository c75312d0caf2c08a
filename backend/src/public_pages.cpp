/*
 * Registers three GET routes that need no sign-in. Two serve legal pages built from fixed HTML
 * fragments. The third serves tutorial PNGs from the Qt resource system. The picture route takes
 * two path segments, a colour scheme and a file name, and answers only for values found in both
 * fixed lists, so the lists alone decide which resources can be reached. Failures are thrown as
 * HttpError::notFound.
 */
#include "public_pages.h"

#include "http_error.h"
#include "router.h"

#include <QFile>

namespace {

// Inserted into the page as they are, without escaping, so these must stay valid HTML fragments.
const QString kTermsText = QStringLiteral(
    "<p>These terms govern the use of Verbalo, a meeting assistant for sales teams, served here by the local "
    "backend for development and testing.</p>"
    "<p>You keep the rights to the meetings, notes and knowledge you store. You use the assistant's answers "
    "at your own judgement. Accounts of this backend are demo accounts and may be reset at any time.</p>");
const QString kPrivacyText = QStringLiteral(
    "<p>This local backend stores its data in a SQLite file on this machine only: users, companies, "
    "calendar events, meetings with their transcripts and notes, knowledge items and feature-usage counts.</p>"
    "<p>Nothing is sent to other machines. Sign-in tokens and one-time codes are kept only as hashes.</p>");

} // namespace

const QStringList &PublicPages::tutorialPictureNames()
{
    // Eight names; with the two schemes they allow sixteen resource paths.
    static const QStringList kNames{
        QStringLiteral("answer_and_notes.png"), QStringLiteral("upcoming_and_prep.png"), QStringLiteral("notif_and_start.png"),
        QStringLiteral("button_and_answer.png"), QStringLiteral("meeting_notes.png"), QStringLiteral("knowledge_base.png"),
        QStringLiteral("notif_and_answer.png"), QStringLiteral("assistant_answer.png"),
    };
    return kNames;
}

const QStringList &PublicPages::tutorialPictureSchemes()
{
    static const QStringList kSchemes{QStringLiteral("light"), QStringLiteral("dark")};
    return kSchemes;
}

void PublicPages::addRoutes(Router &router)
{
    router.add(Router::Method::Get, QStringLiteral("/legal/terms-of-service"), [](const QHttpServerRequest &, const QStringList &) {
        return legalPage(QStringLiteral("Terms of Service"), kTermsText);
    });
    router.add(Router::Method::Get, QStringLiteral("/legal/privacy-policy"), [](const QHttpServerRequest &, const QStringList &) {
        return legalPage(QStringLiteral("Privacy Policy"), kPrivacyText);
    });
    // Each {} takes one path segment, passed in order: /tutorial/dark/meeting_notes.png gives
    // "dark" as the scheme and "meeting_notes.png" as the name.
    router.add(Router::Method::Get, QStringLiteral("/tutorial/{}/{}"), [](const QHttpServerRequest &, const QStringList &segments) {
        return tutorialPicture(segments.at(0), segments.at(1));
    });
}

QHttpServerResponse PublicPages::legalPage(const QString &title, const QString &body)
{
    // %1 fills both the title and the heading; arg with two strings replaces %1 and %2 in one
    // pass, so a % in the title is not read as a placeholder.
    const QString html = QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>%1</title>"
                                        "<style>body{font-family:system-ui,sans-serif;max-width:680px;margin:48px auto;"
                                        "padding:0 16px;color:#1d1f23;line-height:1.5}</style></head>"
                                        "<body><h1>%1</h1>%2</body></html>\n")
                             .arg(title, body);
    QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8());
    // Forbids showing the page inside frames.
    response.setHeader("X-Frame-Options", "DENY");
    return response;
}

QHttpServerResponse PublicPages::tutorialPicture(const QString &scheme, const QString &name)
{
    // Only the known schemes and names are looked up: nothing else from the path reaches a file name.
    if (!tutorialPictureSchemes().contains(scheme) || !tutorialPictureNames().contains(name))
        throw HttpError::notFound(QStringLiteral("No such picture"));
    // The path is built only from values that passed the list check above.
    QFile picture(QStringLiteral(":/tutorial/%1/%2").arg(scheme, name));
    // A listed name that is absent from the resources still answers 404.
    if (!picture.open(QIODevice::ReadOnly))
        throw HttpError::notFound(QStringLiteral("No such picture"));
    QHttpServerResponse response(QByteArrayLiteral("image/png"), picture.readAll());
    // Clients may cache a picture for one day, 86400 seconds.
    response.setHeader("Cache-Control", "public, max-age=86400");
    return response;
}
