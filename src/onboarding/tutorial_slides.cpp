/*
 * Supplies the first-run tutorial content as two fixed lists of slides, one for demo sandbox
 * workspaces and one for real company workspaces. slidesFor picks the list from the current
 * company, and every image slide's address is the caller's base joined to a file name.
 * imageAddress turns a slide's image string into a URL the view can request, or into nothing when
 * there is no string or it does not parse. When imageAddress returns nothing, the view falls back
 * to the slide's symbol name.
 */
#include "onboarding/tutorial_slides.h"

namespace TutorialSlides {
namespace {

// Builds an image slide: the symbol name is always empty and the image string is base plus image.
// For example, a base of B and "/meeting_notes.png" give "B/meeting_notes.png". No separator is
// added, so the image names carry their own leading slash.
TutorialSlide slide(const QString &title, const QString &description, const QString &base, const QString &image,
                    const QStringList &bullets)
{
    return {title, description, std::nullopt, base + image, bullets};
}

} // namespace

// An absent company counts as not a demo, so before a company is known the company slides are
// chosen.
bool isDemoWorkspace(const std::optional<Company> &company)
{
    return company && company->type == CompanyType::demoSandbox;
}

// Six slides: a welcome, four numbered steps, each built by slide() with an image, and a closing
// slide. The closing slide is built directly with the "checkmark.circle.fill" symbol and no image
// string, so the view shows the symbol in the 200-high box.
QList<TutorialSlide> demoSlides(const QString &base)
{
    // The order of the list is the order in which the slides are shown. The closing slide uses the
    // aggregate order title, description, imageName, imageURL, bullets.
    return {
        slide(QStringLiteral("Welcome to Verbalo"),
              QStringLiteral("You're in a demo workspace with ready-made meetings and knowledge. Use this sandbox to explore "
                             "how Verbalo helps you before, during, and after your sales calls."),
              base, QStringLiteral("/answer_and_notes.png"),
              {QStringLiteral("No real data needed"), QStringLiteral("Safe place to click around and test"),
               QStringLiteral("You can switch to your real account later")}),
        slide(QStringLiteral("1. Start from your home screen"),
              QStringLiteral("Your upcoming meetings are shown on the Home page. Click any meeting to open a quick preparation "
                             "view with key details and suggested talking points."),
              base, QStringLiteral("/upcoming_and_prep.png"),
              {QStringLiteral("See today's and upcoming meetings at a glance"), QStringLiteral("Open prep with one click"),
               QStringLiteral("Use the demo meetings to try it out")}),
        slide(QStringLiteral("2. Let Verbalo join your meetings"),
              QStringLiteral("Verbalo can automatically join your calls in Google Meet, Microsoft Teams, or Zoom \u2014 or you "
                             "can start it manually for testing."),
              base, QStringLiteral("/notif_and_start.png"),
              {QStringLiteral("Scheduled meetings: 1 minute before a calendar event starts, Verbalo asks if it should join"),
               QStringLiteral("Ad hoc meetings: If we detect a live Meet/Teams/Zoom call, we'll ask if the assistant should join"),
               QStringLiteral("Manual testing: Start the assistant from the top-right corner of the desktop app")}),
        slide(QStringLiteral("3. Tap once for instant answers"),
              QStringLiteral("During the meeting, Verbalo listens to the conversation and helps you answer tough questions. "
                             "The demo sandbox already has knowledge loaded \u2013 try asking questions yourself."),
              base, QStringLiteral("/button_and_answer.png"),
              {QStringLiteral("Start the meeting manually from the desktop app"),
               QStringLiteral("Ask about pricing, security, privacy, or technical details"),
               QStringLiteral("Tap the assistant button to answer the latest question")}),
        slide(QStringLiteral("4. Review notes & transcript automatically"),
              QStringLiteral("When the meeting ends, Verbalo saves everything for you. To stop tracking earlier, just press the "
                             "X button on the assistant."),
              base, QStringLiteral("/meeting_notes.png"),
              {QStringLiteral("Notes and transcript are created automatically"),
               QStringLiteral("Recent meetings are visible on the Home page"),
               QStringLiteral("Use the Meetings page to browse all past meetings")}),
        TutorialSlide{QStringLiteral("You're ready to explore"),
                      QStringLiteral("You're in a demo environment with sample meetings and knowledge. You can easily start "
                                     "testing out the features:"),
                      QStringLiteral("checkmark.circle.fill"), std::nullopt,
                      QStringList{QStringLiteral("Open prep materials for meetings visible on the Home page"),
                                  QStringLiteral("Review meeting summaries from previous meetings on the Home page"),
                                  QStringLiteral("Start a meeting to try the in\u2011meeting assistant")}},
    };
}

// Six slides, all with images: a welcome and five numbered steps. Some image names are shared with
// the demo set, so with the same base those slides request the same address.
QList<TutorialSlide> companySlides(const QString &base)
{
    return {
        slide(QStringLiteral("Welcome to Verbalo"),
              QStringLiteral("This workspace is connected to your company. Verbalo uses your real meetings and company knowledge "
                             "to support you before, during, and after your sales calls."),
              base, QStringLiteral("/answer_and_notes.png"),
              {QStringLiteral("Your calendar meetings power the experience"),
               QStringLiteral("We generate a knowledge base about your company"),
               QStringLiteral("You stay in control of what content is used")}),
        slide(QStringLiteral("1. Prepare for your upcoming meetings"),
              QStringLiteral("Your upcoming meetings appear on the Home page as soon as we finish syncing your calendar. Click "
                             "any meeting to open a quick preparation view."),
              base, QStringLiteral("/upcoming_and_prep.png"),
              {QStringLiteral("Meetings from your work calendar are pulled in"),
               QStringLiteral("Prep view shows key details and talking points"),
               QStringLiteral("New meetings show up automatically after scheduling")}),
        slide(QStringLiteral("2. Your company knowledge, auto-generated"),
              QStringLiteral("Verbalo automatically builds a knowledge base from public information about your company. You can "
                             "add your own materials at any time."),
              base, QStringLiteral("/knowledge_base.png"),
              {QStringLiteral("Initial knowledge is generated in a few minutes"),
               QStringLiteral("Add decks, FAQs, and docs on the Knowledge page"),
               QStringLiteral("This content is used to answer customer questions")}),
        slide(QStringLiteral("3. Use the assistant in your meetings"),
              QStringLiteral("During your meetings, Verbalo uses your company knowledge and uploaded materials to help answer "
                             "questions and handle objections."),
              base, QStringLiteral("/notif_and_answer.png"),
              {QStringLiteral("We ask to join when a scheduled meeting is about to start"),
               QStringLiteral("You can also activate the assistant from the \"Start Meeting\" button"),
               QStringLiteral("During the meeting, tap the assistant button to answer the latest question")}),
        slide(QStringLiteral("4. Practice with your own data"),
              QStringLiteral("Get comfortable with Verbalo before a live customer call by testing it on your own."), base,
              QStringLiteral("/assistant_answer.png"),
              {QStringLiteral("You can test it with desktop audio without actually joining a meeting"),
               QStringLiteral("Start the assistant from the desktop app to test it on your own"),
               QStringLiteral("Ask questions your customers typically ask and see how the answers work")}),
        slide(QStringLiteral("5. Notes & transcript from real meetings"),
              QStringLiteral("When a meeting ends, or when you close the assistant, Verbalo creates notes and a transcript from "
                             "your actual conversation."),
              base, QStringLiteral("/meeting_notes.png"),
              {QStringLiteral("Summaries and key points are generated automatically"),
               QStringLiteral("Recent meetings are visible on the Home page"),
               QStringLiteral("Use the Meetings page to browse all past meetings")}),
    };
}

// The same base is passed to either set. Which set is returned depends only on isDemoWorkspace.
QList<TutorialSlide> slidesFor(const std::optional<Company> &company, const QString &imageBaseURL)
{
    return isDemoWorkspace(company) ? demoSlides(imageBaseURL) : companySlides(imageBaseURL);
}

std::optional<QUrl> imageAddress(const TutorialSlide &slide)
{
    // A symbol-only slide has no address at all, and the view then shows its symbol.
    if (!slide.imageURL)
        return std::nullopt;
    // StrictMode rejects malformed input instead of fixing it up. An unparsable string yields no
    // address, and for slide()-built slides, which have no symbol, the view then shows nothing.
    const QUrl address(*slide.imageURL, QUrl::StrictMode);
    return address.isValid() ? std::optional(address) : std::nullopt;
}

} // namespace TutorialSlides
