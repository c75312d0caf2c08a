/*
 * Tests the note generator and its text parts on short scripted transcripts. It covers sentence
 * splitting, term stemming, customer questions and their outcomes, next steps with due phrases,
 * key sentences, knowledge categories and rewritten statements, meeting type classification, and
 * the final Markdown. The helpers turn speaker and text pairs into TranscriptLines 20 s apart.
 * TranscriptText, built from those lines and the list of the user's own speakers, is the input
 * that most parts take. Speakers in kOurSpeakers, and the app label "You", count as the user's
 * side; other names and "Others" count as the customer.
 */
#include "language/text_terms.h"
#include "notes/customer_questions.h"
#include "notes/key_sentences.h"
#include "notes/knowledge_discovery.h"
#include "notes/meeting_notes_generator.h"
#include "notes/meeting_type_classifier.h"
#include "notes/next_steps.h"
#include "speech/turn_text.h"

#include <QTest>

namespace {

using Lines = QList<QPair<QString, QString>>; // speaker, text

// Timestamps start 20 s after a fixed base and step by 20 s per line, so the third line is 60 s
// past the base.
QList<TranscriptLine> transcript(const Lines &lines)
{
    QList<TranscriptLine> result;
    qint64 timestamp = 1'800'000'000'000;
    for (const auto &[speaker, text] : lines)
        result.append({speaker, text, timestamp += 20'000});
    return result;
}

// Names on the user's side; the tests expect questions from these speakers to be ignored and their
// lines to be able to answer customer questions.
const QStringList kOurSpeakers{QStringLiteral("Alex Morgan"), QStringLiteral("Sam Taylor")};

// Maps outcomes to the names used in the data rows; Unanswered falls out of the switch to the
// final return.
QString outcomeName(CustomerQuestions::Outcome outcome)
{
    switch (outcome) {
    case CustomerQuestions::Outcome::Answered:
        return QStringLiteral("answered");
    case CustomerQuestions::Outcome::Promised:
        return QStringLiteral("promised");
    case CustomerQuestions::Outcome::Unanswered:
        break;
    }
    return QStringLiteral("unanswered");
}

// A discovery call as a salesperson and two people of the customer hold it.
Lines discoveryCall()
{
    // The call holds three customer questions (answered, promised after the meeting, talked past),
    // statements for knowledge items and two next steps; several tests expect exactly these.
    return {
        {QStringLiteral("Alex Morgan"), QStringLiteral("Thanks for making the time, Priya. I'd love to hear how your team reports on delivery performance today.")},
        {QStringLiteral("Priya Shah"), QStringLiteral("Honestly, it's a weekly export from our TMS into spreadsheets. By the time ops sees the numbers, they're a week old.")},
        {QStringLiteral("Alex Morgan"), QStringLiteral("How many people touch that report before it reaches the regional managers?")},
        {QStringLiteral("Priya Shah"), QStringLiteral("Three analysts, about a day and a half each week. And we still argue about which on-time definition is right.")},
        {QStringLiteral("Alex Morgan"), QStringLiteral("That's exactly where Northwind helps: one shared metric layer, refreshed every fifteen minutes from the TMS.")},
        {QStringLiteral("Marcus Lee"), QStringLiteral("Does that mean another data warehouse? IT won't approve a new one this year.")},
        {QStringLiteral("Alex Morgan"), QStringLiteral("No, we connect to the Snowflake instance you already run and write nothing back to it.")},
        {QStringLiteral("Marcus Lee"), QStringLiteral("Do you support single sign-on with Okta?")},
        {QStringLiteral("Alex Morgan"), QStringLiteral("I'm not sure about Okta specifically, I'll check with our security team and get back to you.")},
        {QStringLiteral("Priya Shah"), QStringLiteral("Budget-wise we'd be looking at next quarter; we renew our BI licences in March.")},
        {QStringLiteral("Priya Shah"), QStringLiteral("Can you share a reference customer in logistics?")},
        {QStringLiteral("Alex Morgan"), QStringLiteral("Let me first show you the dashboards.")},
        {QStringLiteral("Marcus Lee"), QStringLiteral("Send over the security questionnaire and the SOC 2 report and we'll start there.")},
        {QStringLiteral("Alex Morgan"), QStringLiteral("Will do. Let's schedule a follow-up call next Tuesday to plan the pilot.")},
    };
}

MeetingContext discoveryContext()
{
    // Starts at 0 and lasts 42 × 60000 ms, which the summary shows as 42 minutes; then the
    // customer domain, the user's organisation and its speakers.
    return {QStringLiteral("google_meet"), 0, 42 * 60'000, {QStringLiteral("acme-logistics.example")},
            QStringLiteral("Northwind Analytics"), kOurSpeakers};
}

} // namespace

// The note generator and its parts, on transcripts as meetings produce them.
class TestMeetingNotes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Abbreviations, decimals, initials and a stop before a lower-case word do not end a sentence.
    // Runs of marks and a closing quote stay with their sentence, and a line break splits. Text
    // without punctuation is one sentence, and blank text gives none.
    void sentences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sentences");
        QTest::newRow("two sentences") << "Hello there. How are you?" << QStringList{"Hello there.", "How are you?"};
        QTest::newRow("abbreviation") << "We use e.g. Snowflake. It works."
                                      << QStringList{"We use e.g. Snowflake.", "It works."};
        QTest::newRow("decimal") << "It costs 2.5 million. Fine!" << QStringList{"It costs 2.5 million.", "Fine!"};
        QTest::newRow("lower case after a stop") << "It took approx. three weeks." << QStringList{"It took approx. three weeks."};
        QTest::newRow("initials") << "J. R. Smith called. Then he left."
                                  << QStringList{"J. R. Smith called.", "Then he left."};
        QTest::newRow("marks together") << "Really?! Yes... fine" << QStringList{"Really?!", "Yes...", "fine"};
        QTest::newRow("closing quote") << "He said \"stop.\" Then he left."
                                       << QStringList{"He said \"stop.\"", "Then he left."};
        QTest::newRow("line break") << "first part\nsecond part" << QStringList{"first part", "second part"};
        QTest::newRow("unpunctuated speech") << "so how long does the setup take"
                                             << QStringList{"so how long does the setup take"};
        QTest::newRow("blank") << "  \n " << QStringList();
    }

    void sentences()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, sentences);
        QCOMPARE(TextTerms::sentences(text), sentences);
    }

    // Terms are lower-case stems in text order with duplicates kept. Stop words and fillers are
    // dropped, and numbers stay: "1.5" gives "1" and "5". A curly apostrophe is handled like a
    // straight one.
    void contentTerms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("one stem for inflections") << "The reports, reporting and reported"
                                                  << QStringList{"report", "report", "report"};
        QTest::newRow("es plural") << "Processes and the process" << QStringList{"process", "process"};
        // All three forms reduce to "pric", so a final e is dropped, not restored.
        QTest::newRow("final e") << "Pricing, priced, price" << QStringList{"pric", "pric", "pric"};
        QTest::newRow("stop words and fillers") << "Yeah, I'll just send it to you, okay?" << QStringList{"send"};
        QTest::newRow("numbers stay") << "3 analysts, 1.5 days" << QStringList{"3", "analyst", "1", "5", "day"};
        QTest::newRow("curly apostrophe") << "We’ll check the team’s numbers" << QStringList{"check", "team", "number"};
    }

    void contentTerms()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QCOMPARE(TextTerms::contentTerms(text), terms);
    }

    // Each row lists the expected questions, their outcome names and answers; the answer is empty
    // unless the outcome is answered.
    void customerQuestions_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<QStringList>("answers");
        const QString alex = QStringLiteral("Alex Morgan");
        const QString priya = QStringLiteral("Priya Shah");
        QTest::newRow("answer takes up the question's terms")
            << Lines{{priya, "Can it export dashboards to PDF?"}, {alex, "The export to PDF is one click."}}
            << QStringList{"Can it export dashboards to PDF?"} << QStringList{"answered"}
            << QStringList{"The export to PDF is one click."};
        // A bare "No." is too short to stand alone, so the answer takes in the next sentence too.
        QTest::newRow("yes or no, and the sentence after a short one")
            << Lines{{priya, "Does that mean another data warehouse?"},
                     {alex, "No. We read from the one you already run."}}
            << QStringList{"Does that mean another data warehouse?"} << QStringList{"answered"}
            << QStringList{"No. We read from the one you already run."};
        QTest::newRow("a number for how many")
            << Lines{{priya, "How many users can log in at once?"}, {alex, "Up to five hundred at a time."}}
            << QStringList{"How many users can log in at once?"} << QStringList{"answered"}
            << QStringList{"Up to five hundred at a time."};
        // Putting a question off, or promising to send something, counts as promised, with an
        // empty answer.
        QTest::newRow("put off") << Lines{{priya, "Is the data encrypted at rest?"},
                                          {alex, "I'm not sure, I'll check with our security team."}}
                                 << QStringList{"Is the data encrypted at rest?"} << QStringList{"promised"}
                                 << QStringList{""};
        QTest::newRow("promise to send it") << Lines{{priya, "What would it cost for seven regions?"},
                                                     {alex, "Good point, I will send you a written quote by Friday."}}
                                            << QStringList{"What would it cost for seven regions?"}
                                            << QStringList{"promised"} << QStringList{""};
        // A reply that takes up none of the question's terms leaves it unanswered.
        QTest::newRow("talked past") << Lines{{priya, "Can you share a reference customer in logistics?"},
                                              {alex, "Let me first show you the dashboards."}}
                                     << QStringList{"Can you share a reference customer in logistics?"}
                                     << QStringList{"unanswered"} << QStringList{""};
        QTest::newRow("no reply at all") << Lines{{alex, "Any other questions?"}, {priya, "Who owns the success plan?"}}
                                         << QStringList{"Who owns the success plan?"} << QStringList{"unanswered"}
                                         << QStringList{""};
        // Three more customer lines come between the question and the reply, so the reply is too
        // late to count.
        QTest::newRow("reply too late") << Lines{{priya, "Does it support Okta?"},
                                                 {priya, "We use it everywhere."},
                                                 {priya, "Also for contractors."},
                                                 {priya, "And partners."},
                                                 {alex, "Yes, Okta works with single sign-on."}}
                                        << QStringList{"Does it support Okta?"} << QStringList{"unanswered"}
                                        << QStringList{""};
        // A customer's filler line in between does not stop a colleague's later reply from
        // answering.
        QTest::newRow("an answer after a colleague's line")
            << Lines{{priya, "Which regions are covered?"}, {QStringLiteral("Marcus Lee"), "Good question."},
                     {QStringLiteral("Sam Taylor"), "All seven regions are covered from day one."}}
            << QStringList{"Which regions are covered?"} << QStringList{"answered"}
            << QStringList{"All seven regions are covered from day one."};
        // Questions from the user's side, check-ins, very short questions and small talk are not
        // customer questions.
        QTest::newRow("our questions, small talk and short ones do not count")
            << Lines{{alex, "How do you report today?"}, {priya, "Can you hear me?"}, {priya, "Right?"},
                     {priya, "How are you doing today?"}}
            << QStringList() << QStringList() << QStringList();
        // The app labels decide the sides, and a question needs no question mark.
        QTest::newRow("unpunctuated speech")
            << Lines{{"Others", "how long does the setup take"}, {"You", "usually about two weeks"}}
            << QStringList{"how long does the setup take"} << QStringList{"answered"}
            << QStringList{"usually about two weeks"};
    }

    void customerQuestions()
    {
        QFETCH(Lines, lines);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, outcomes);
        QFETCH(QStringList, answers);
        const TranscriptText text(transcript(lines), kOurSpeakers);
        QStringList foundQuestions, foundOutcomes, foundAnswers;
        // Text, outcome and answer are gathered in the order find returns them, so the order is
        // checked as well.
        for (const CustomerQuestions::Question &question : CustomerQuestions::find(text)) {
            foundQuestions.append(question.text);
            foundOutcomes.append(outcomeName(question.outcome));
            foundAnswers.append(question.answer);
        }
        QCOMPARE(foundQuestions, questions);
        QCOMPARE(foundOutcomes, outcomes);
        QCOMPARE(foundAnswers, answers);
    }

    // Promises, proposals, requests, "please" and imperatives count as next steps, and the due
    // phrase is their time phrase or empty. Opinions, wait-and-see remarks, feature questions,
    // past events and agenda lines do not count.
    void nextSteps_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("isNextStep");
        QTest::addColumn<QString>("due");
        QTest::newRow("promise") << "I'll send the quote by Friday." << true << "by Friday";
        QTest::newRow("we will") << "We will schedule a follow-up call next week." << true << "next week";
        QTest::newRow("curly apostrophe") << "I’ll forward the deck tomorrow." << true << "tomorrow";
        QTest::newRow("proposal") << "Let's book a demo with your team." << true << "";
        QTest::newRow("request") << "Could you send me the usage report?" << true << "";
        QTest::newRow("please") << "Please include our data protection officer." << true << "";
        QTest::newRow("imperative") << "Send over the questionnaire." << true << "";
        QTest::newRow("action items") << "Next steps: a pilot in January." << true << "in January";
        QTest::newRow("not a task") << "I'll be honest, it's slow." << false << "";
        QTest::newRow("wait and see") << "We'll see how it goes." << false << "";
        QTest::newRow("question about a feature") << "Can you connect to Salesforce?" << false << "";
        QTest::newRow("past") << "We sent the report last week." << false << "";
        QTest::newRow("agenda") << "Let's go through the numbers." << false << "";
    }

    void nextSteps()
    {
        QFETCH(QString, sentence);
        QFETCH(bool, isNextStep);
        QFETCH(QString, due);
        QCOMPARE(NextSteps::isNextStep(sentence), isNextStep);
        // The due phrase is checked only for sentences that are steps.
        if (isNextStep)
            QCOMPARE(NextSteps::duePhrase(sentence), due);
    }

    // The same promise given twice, with different closing marks, yields one step at its first
    // place. The owner is the speaker, and "Great." and "Thanks." yield none. The list of the
    // user's speakers is empty here.
    void nextStepsAreFoundOnceEach()
    {
        const TranscriptText text(
            transcript({{"You", "I'll send the quote by Friday."},
                        {"Others", "Great. Please send the contract too."},
                        {"You", "I'll send the quote by Friday!"},
                        {"Others", "Thanks."}}),
            {});
        QStringList found;
        for (const NextSteps::Step &step : NextSteps::find(text))
            found.append(step.owner + u'|' + step.text + u'|' + step.due);
        QCOMPARE(found, (QStringList{"You|I'll send the quote by Friday.|by Friday",
                                     "Others|Please send the contract too.|"}));
    }

    // Sentences sharing the meeting's recurring terms win over greetings, small talk and off-topic
    // lines. The user's side's question is not picked, and the picks come back in transcript
    // order.
    void keySentencesPreferTheMeetingsSubject()
    {
        const TranscriptText text(
            transcript({
                {"Alex Morgan", "Thanks for joining today, it is good to see you all."},
                {"Priya Shah", "Our forecast accuracy dropped to 60 percent, and the forecast drives every order."},
                {"Alex Morgan", "How do you build the forecast right now, and who owns it?"},
                {"Priya Shah", "The weather was lovely on my trip to the coast last week."},
                {"Priya Shah", "Each store manager adjusts the forecast by hand in a spreadsheet every Monday."},
                {"Alex Morgan", "We could take a look at the coffee machine later on."},
                {"Alex Morgan", "A shared forecast model would remove the manual store adjustments entirely."},
                {"Priya Shah", "Okay."},
            }),
            kOurSpeakers);
        QStringList picked;
        // pick returns indices into text.sentences(), not the sentences themselves.
        for (int index : KeySentences::pick(text))
            picked.append(text.sentences().at(index).text);
        QCOMPARE(picked,
                 (QStringList{"Our forecast accuracy dropped to 60 percent, and the forecast drives every order.",
                              "A shared forecast model would remove the manual store adjustments entirely."}));
    }

    // Sixty similar sentences give exactly KeySentences::kMaximum picks, sorted; a transcript of
    // one short sentence gives none.
    void keySentencesAreAQuarterAtMost()
    {
        const TranscriptText text(transcript([] {
                                      Lines lines;
                                      for (int index = 0; index < 60; ++index)
                                          lines.append({"You", QStringLiteral("Statement number %1 about the rollout plan here.").arg(index)});
                                      return lines;
                                  }()),
                                  {});
        const QList<int> picked = KeySentences::pick(text);
        QCOMPARE(picked.size(), KeySentences::kMaximum);
        QVERIFY(std::is_sorted(picked.begin(), picked.end()));
        QCOMPARE(KeySentences::pick(TranscriptText(transcript({{"You", "Too short."}}), {})), QList<int>());
    }

    // The words of a sentence choose one category; a sentence with none of them falls back to
    // "Product".
    void categories_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("category");
        QTest::newRow("pricing") << "A three-year contract comes with a discount on the annual licence." << "Pricing";
        QTest::newRow("security") << "Yes, we support SAML single sign-on with Okta." << "Security";
        QTest::newRow("integrations") << "We connect read-only to Snowflake and BigQuery." << "Integrations";
        QTest::newRow("deployment") << "It runs as a private deployment in your own cloud account." << "Deployment";
        QTest::newRow("onboarding") << "Onboarding includes three workshops and a success manager." << "Onboarding";
        QTest::newRow("support") << "Our SLA promises 99.9 percent uptime." << "Support";
        QTest::newRow("nothing specific") << "Managers can add their own notes to each chart." << "Product";
    }

    void categories()
    {
        QFETCH(QString, text);
        QFETCH(QString, category);
        QCOMPARE(KnowledgeDiscovery::category(text), category);
    }

    // A statement drops leading reply words, puts the organisation in place of the first "we" or
    // "our", capitalises and ends with a period. A contraction such as "we'd" is kept, only
    // capitalised. With no organisation, only the reply word goes and "our" is capitalised.
    void statements_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QString>("statement");
        QTest::newRow("reply words and we") << "No, we connect to the instance you already run" << "Northwind"
                                           << "Northwind connect to the instance you already run.";
        // After the name has been used once, later "we" and "our" become "they" and "their".
        QTest::newRow("later mentions refer back") << "We renew our licences and we pay upfront." << "Acme Logistics"
                                                   << "Acme Logistics renew their licences and they pay upfront.";
        QTest::newRow("possessive") << "Our onboarding includes three workshops." << "Northwind"
                                    << "Northwind\u2019s onboarding includes three workshops.";
        // A name ending in s takes only the apostrophe, a right single quotation mark, as the
        // possessive.
        QTest::newRow("possessive of a name ending in s") << "Our SOC 2 report is renewed yearly." << "Acme Logistics"
                                                          << "Acme Logistics\u2019 SOC 2 report is renewed yearly.";
        QTest::newRow("contractions stay") << "Sure, we'd need a week." << "Northwind" << "We'd need a week.";
        QTest::newRow("no organisation") << "yes, our price stays the same" << "" << "Our price stays the same.";
    }

    void statements()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, organisation);
        QFETCH(QString, statement);
        QCOMPARE(KnowledgeDiscovery::statement(sentence, organisation), statement);
    }

    // Gaps quote the promised and the unanswered question in transcript order, with curly quotes.
    // Items are rewritten statements with a category and the original sentence as the quote. The
    // user's side's "we" becomes the user's organisation, and the customer's "our" becomes the
    // customer organisation.
    void knowledgeAnalysisOfADiscoveryCall()
    {
        const TranscriptText text(transcript(discoveryCall()), kOurSpeakers);
        const KnowledgeAnalysis analysis =
            KnowledgeDiscovery::analyse(text, CustomerQuestions::find(text), QStringLiteral("Northwind Analytics"),
                                        QStringLiteral("Acme Logistics"));
        QCOMPARE(analysis.gaps,
                 (QStringList{"Answer promised after the meeting: \u201CDo you support single sign-on with Okta?\u201D",
                              "Not answered in the meeting: \u201CCan you share a reference customer in logistics?\u201D"}));
        QStringList items;
        for (const DiscoveredKnowledge &item : analysis.items)
            items.append(item.category + u'|' + item.content + u'|' + item.supportingQuote);
        // A customer sentence with no first-person words is kept as it stands.
        QCOMPARE(items,
                 (QStringList{
                     "Integrations|Northwind Analytics connect to the Snowflake instance you already run and write "
                     "nothing back to it.|No, we connect to the Snowflake instance you already run and write nothing "
                     "back to it.",
                     "Buying process|IT won't approve a new one this year.|IT won't approve a new one this year.",
                     "Buying process|Budget-wise we'd be looking at next quarter; Acme Logistics renew their BI licences "
                     "in March.|Budget-wise we'd be looking at next quarter; we renew our BI licences in March.",
                 }));
        const QJsonObject json = analysis.toJson();
        QCOMPARE(json.value(QLatin1String("discovered_knowledge_gaps")).toArray().size(), 2);
        // QJsonObject::keys returns keys sorted, so this checks the set of item keys, not the
        // order they were written in.
        QCOMPARE(json.value(QLatin1String("discovered_new_knowledge_items")).toArray().first().toObject().keys(),
                 (QStringList{"category", "content", "supporting_quote"}));
    }

    // An empty transcript gives an empty type, and a transcript with only the user's speakers
    // gives "internal". Otherwise the words decide the type, falling back to "sales_call".
    void meetingTypes_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("type");
        // clang-format off
        QTest::newRow("empty") << Lines() << "";
        QTest::newRow("only colleagues") << Lines{{"Alex Morgan", "Let's review the pricing for Acme."}, {"Sam Taylor", "The quote goes out on Thursday."}} << "internal";
        QTest::newRow("discovery") << discoveryCall() << "discovery";
        QTest::newRow("demo") << Lines{{"You", "Let me share my screen and show you the dashboard."}, {"Others", "Nice."}, {"You", "Here you can see every store side by side."}} << "demo";
        QTest::newRow("pricing") << Lines{{"Others", "Is there a discount on the licence?"}, {"You", "Yes, and I'll send a quote with the pricing."}} << "pricing";
        QTest::newRow("renewal") << Lines{{"You", "Your renewal is in two months; how is adoption?"}, {"Others", "Usage is strong, so we will renew."}} << "renewal";
        QTest::newRow("nothing stands out") << Lines{{"You", "Hello there."}, {"Others", "Hi, nice to meet you."}} << "sales_call";
        // clang-format on
    }

    void meetingTypes()
    {
        QFETCH(Lines, lines);
        QFETCH(QString, type);
        QCOMPARE(MeetingTypeClassifier::classify(TranscriptText(transcript(lines), kOurSpeakers)), type);
    }

    // Checks pieces of the Markdown. The summary gives the app, the length, the customer speakers
    // in order of first speech and the domain. The question list has outcome lines, next steps are
    // checkboxes with owner and due phrase, and the conversation section gives the counts.
    void notesOfADiscoveryCall()
    {
        const GeneratedNotes notes = MeetingNotesGenerator::generate(discoveryContext(), transcript(discoveryCall()));
        QCOMPARE(notes.meetingType, QStringLiteral("discovery"));
        const QString markdown = notes.markdown;
        for (const char *part : {
                 "## Summary\nGoogle Meet call of 42 minutes with Priya Shah and Marcus Lee (acme-logistics.example).\n",
                 "\n**Key points**\n\n- **Priya Shah:** Honestly, it's a weekly export",
                 "\n## Customer questions\n- **Marcus Lee:** Does that mean another data warehouse?\n"
                 "  - Answered: No, we connect to the Snowflake instance you already run and write nothing back to it.\n"
                 "- **Marcus Lee:** Do you support single sign-on with Okta?\n  - Answer promised after the meeting\n"
                 "- **Priya Shah:** Can you share a reference customer in logistics?\n  - Not answered in the meeting\n",
                 "\n## Next steps\n",
                 "- [ ] Send over the security questionnaire and the SOC 2 report and we'll start there. (Marcus Lee)\n",
                 "- [ ] Let's schedule a follow-up call next Tuesday to plan the pilot. (Alex Morgan, next Tuesday)\n",
                 "\n## Conversation\n- Speakers: Alex Morgan, Priya Shah, Marcus Lee\n",
                 "- Customer questions: 3, 1 answered\n",
             })
            QVERIFY2(markdown.contains(QString::fromUtf8(part)), qPrintable(markdown));
        // A question from the user's side is never a key point.
        QVERIFY(!markdown.contains(QLatin1String("How many people touch that report"))); // our question, no key point
        // Generating again from the same input must give the same Markdown.
        QCOMPARE(MeetingNotesGenerator::generate(discoveryContext(), transcript(discoveryCall())).markdown, markdown);
    }

    // The turns of a live meeting as the recogniser writes them: lower-case words made into
    // sentences, with no punctuation but the closing mark.
    void customerQuestionsOfRecognisedSpeech()
    {
        // Splits the heard words on spaces into RecognizedWord entries with the same fixed
        // numbers, so only the words differ between turns.
        const auto turn = [](const char *speaker, const char *heard) {
            QList<RecognizedWord> words;
            for (const QString &word : QString::fromLatin1(heard).split(QLatin1Char(' ')))
                words.append({word, 0, 0, 0.9});
            return QPair<QString, QString>(QString::fromLatin1(speaker), TurnText::sentence(words));
        };
        const Lines lines{
            turn("You", "thanks for joining today"),
            turn("Others", "what is the price of the business plan per month"),
            turn("You", "the business plan is one thousand four hundred fifty dollars per month"),
            turn("Others", "okay and is there a discount for a three year contract"),
            turn("You", "yes three year contracts get fifteen percent off"),
            turn("Others", "can you send me the security review documents"),
            turn("You", "i will send them on friday"),
            turn("Others", "we will talk to our finance team next week"),
        };
        const TranscriptText text(transcript(lines), kOurSpeakers);
        QStringList asked;
        for (const CustomerQuestions::Question &question : CustomerQuestions::find(text))
            asked.append(question.text);
        // The expected questions start with a capital letter and end with a question mark. A
        // request for documents counts; the closing remark about a team meeting does not.
        QCOMPARE(asked, QStringList({QStringLiteral("What is the price of the business plan per month?"),
                                     QStringLiteral("Okay and is there a discount for a three year contract?"),
                                     QStringLiteral("Can you send me the security review documents?")}));
        const QString markdown = MeetingNotesGenerator::generate(discoveryContext(), transcript(lines)).markdown;
        QVERIFY2(markdown.contains(QLatin1String("\n## Customer questions\n")), qPrintable(markdown));
        // Only the number of questions is fixed here, not how many were answered.
        QVERIFY2(markdown.contains(QLatin1String("- Customer questions: 3, ")), qPrintable(markdown));
    }

    // The summary line names the app, the whole minutes, the customer speakers and the domains. An
    // app of "other" gives a plain "Call with the customer". The app labels give no speaker names,
    // and a call of only the user's speakers has no "with" part.
    void overview_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("overview");
        const Lines named{{"You", "Welcome to the call, nice to see you."}, {"Jordan Kim", "Thanks for having me."}};
        QTest::newRow("zoom") << "zoom" << qint64(35) << QStringList{"brightwave-health.example"} << named
                              << "Zoom call of 35 minutes with Jordan Kim (brightwave-health.example).";
        // One minute is written in the singular.
        QTest::newRow("teams, one minute") << "microsoft_teams" << qint64(1) << QStringList() << named
                                           << "Microsoft Teams call of 1 minute with Jordan Kim.";
        QTest::newRow("other, no length, the app's speakers")
            << "other" << qint64(0) << QStringList{"a.example", "b.example"}
            << Lines{{"You", "Hello, welcome."}, {"Others", "Hi, thanks."}}
            << "Call with the customer (a.example, b.example).";
        QTest::newRow("internal") << "google_meet" << qint64(15) << QStringList()
                                  << Lines{{"Alex Morgan", "Hi Sam."}, {"Sam Taylor", "Hi Alex."}}
                                  << "Google Meet call of 15 minutes.";
    }

    void overview()
    {
        QFETCH(QString, application);
        QFETCH(qint64, minutes);
        QFETCH(QStringList, domains);
        QFETCH(Lines, lines);
        QFETCH(QString, overview);
        // Adding 59 s shows that the length rounds down to whole minutes: 35 min 59 s appears as
        // 35 minutes.
        const MeetingContext context{application, 0, minutes * 60'000 + 59'000, domains, QStringLiteral("Northwind"),
                                     kOurSpeakers};
        const QString markdown = MeetingNotesGenerator::generate(context, transcript(lines)).markdown;
        QVERIFY2(markdown.startsWith(QStringLiteral("## Summary\n") + overview + u'\n'), qPrintable(markdown));
    }

    // Markdown special characters in speaker names and text are escaped with backslashes, so the
    // notes show them literally and the link never appears as a link.
    void transcriptTextIsNeverReadAsMarkdown()
    {
        const GeneratedNotes notes = MeetingNotesGenerator::generate(
            discoveryContext(),
            transcript({{"Priya *Admin*", "Our numbers are _late_ every week, see [the report](http://x.example) <b>now</b> | # 5 & more."},
                        {"Alex Morgan", "I'll send the `fix` tomorrow."}}));
        for (const char *escaped : {"**Priya \\*Admin\\*:**",
                                    "Our numbers are \\_late\\_ every week, see \\[the report\\](http://x.example) "
                                    "\\<b\\>now\\</b\\> \\| \\# 5 \\& more.",
                                    "- [ ] I'll send the \\`fix\\` tomorrow. (Alex Morgan, tomorrow)"})
            QVERIFY2(notes.markdown.contains(QString::fromUtf8(escaped)), qPrintable(notes.markdown));
        QVERIFY(!notes.markdown.contains(QLatin1String("[the report](")));
    }

    // A 60-word turn is cut after 40 words and ends with a space, an ellipsis and a newline; the
    // 41st word never appears.
    void longSpeechIsShortenedInTheNotes()
    {
        QStringList words;
        for (int index = 0; index < 60; ++index)
            words.append(QStringLiteral("forecast%1").arg(index % 3));
        const GeneratedNotes notes =
            MeetingNotesGenerator::generate(discoveryContext(), transcript({{"Others", words.join(u' ')}}));
        QVERIFY2(notes.markdown.contains(QStringList(words.mid(0, 40)).join(u' ') + QStringLiteral(" \u2026\n")),
                 qPrintable(notes.markdown));
        QVERIFY(!notes.markdown.contains(QStringList(words.mid(0, 41)).join(u' ')));
    }

    // An empty transcript gives only a fixed summary sentence and no gaps or items. The meeting
    // type is set to an empty string, not left null.
    void anEmptyTranscriptSaysSo()
    {
        const GeneratedNotes notes = MeetingNotesGenerator::generate(discoveryContext(), {});
        QCOMPARE(notes.markdown,
                 QStringLiteral("## Summary\nNo transcript was recorded for this meeting, so there is nothing to summarise.\n"));
        QVERIFY(notes.analysis.gaps.isEmpty());
        QVERIFY(notes.analysis.items.isEmpty());
        QVERIFY(!notes.meetingType.isNull());
        QVERIFY(notes.meetingType.isEmpty());
    }

    // The name comes from the label before the public suffix, split at hyphens and capitalised
    // word by word. A single label is capitalised, and an empty domain gives an empty name.
    void organisationNames_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("name");
        QTest::newRow("hyphenated") << "acme-logistics.example" << "Acme Logistics";
        // A two-part suffix such as co.uk is skipped as a whole.
        QTest::newRow("country domain") << "coho-winery.co.uk" << "Coho Winery";
        // Subdomain labels in front of the name are dropped.
        QTest::newRow("subdomain") << "mail.initech.com" << "Initech";
        QTest::newRow("single label") << "localhost" << "Localhost";
        QTest::newRow("empty") << "" << "";
    }

    void organisationNames()
    {
        QFETCH(QString, domain);
        QFETCH(QString, name);
        QCOMPARE(MeetingNotesGenerator::organisationName(domain), name);
    }
};

QTEST_GUILESS_MAIN(TestMeetingNotes)
#include "tst_meeting_notes.moc"
