/*
 * Keeps one table pairing each sidebar tab with its fixed text and reads it in both directions, so
 * the text conversions and the list of tabs follow the table's order; NavigationSource values come
 * only through named factories.
 */
#include "core/navigation_routes.h"

namespace {

struct TabText
{
    MainLayoutTab tab;
    const char *text;
};

constexpr TabText kTabTexts[] = {
    {MainLayoutTab::home, "home"},
    {MainLayoutTab::meetings, "meetings"},
    {MainLayoutTab::knowledgeBase, "knowledge-base"},
};

} // namespace

QString mainLayoutTabText(MainLayoutTab tab)
{
    for (const TabText &entry : kTabTexts) {
        if (entry.tab == tab)
            return QString::fromLatin1(entry.text);
    }
    // Reached only by a tab missing from the table; the caller then gets an empty text.
    return {};
}

std::optional<MainLayoutTab> mainLayoutTabFromText(const QString &text)
{
    for (const TabText &entry : kTabTexts) {
        if (text == QLatin1String(entry.text))
            return entry.tab;
    }
    return std::nullopt;
}

QList<MainLayoutTab> allMainLayoutTabs()
{
    QList<MainLayoutTab> tabs;
    for (const TabText &entry : kTabTexts)
        tabs.append(entry.tab);
    return tabs;
}

// The constructor is private: only meetingDetail and meetingPrep pass an identifier, while home
// and meetingsList hold an empty one.
NavigationSource::NavigationSource(Kind kind, QString identifier)
    : m_kind(kind)
    , m_identifier(std::move(identifier))
{
}

NavigationSource NavigationSource::meetingDetail(const QString &meetingId)
{
    return NavigationSource(Kind::meetingDetail, meetingId);
}

NavigationSource NavigationSource::meetingPrep(const QString &eventId)
{
    return NavigationSource(Kind::meetingPrep, eventId);
}

NavigationSource NavigationSource::home()
{
    return NavigationSource(Kind::home, QString());
}

NavigationSource NavigationSource::meetingsList()
{
    return NavigationSource(Kind::meetingsList, QString());
}
