#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <tuple>
#include <utility>

// Jobs of many companies waiting for a few places (child readers, page fetches), given out in
// turns: a free place goes to the company whose last turn is the longest ago (one that has had
// none first), and no company holds more than its share of the places at once, so that one
// company's many or slow jobs never keep another's waiting behind them. A company's own jobs
// keep their order. The companies may be ranked as well: a free place goes to a company of the
// lowest rank, those of one rank taking turns. A running job may hand its place over to a
// company that holds none, and then waits again before its company's other jobs.
template<typename Job>
class CompanyTurns
{
public:
    // How a company stands: its next job waiting, and how many of its jobs hold a place and wait.
    struct Standing
    {
        const Job &next;
        int holding = 0;
        int waiting = 0;
    };
    // A company's rank for a free place: the lower first.
    using Rank = std::function<int(const Standing &standing)>;

    CompanyTurns(int places, int placesPerCompany, Rank rank = {})
        : m_places(places)
        , m_placesPerCompany(placesPerCompany)
        , m_rank(std::move(rank))
    {
    }

    void setPlaces(int places, int placesPerCompany)
    {
        m_places = places;
        m_placesPerCompany = placesPerCompany;
    }

    void add(const QString &companyId, Job job)
    {
        auto company = m_companies.find(companyId);
        if (company == m_companies.end()) {
            company = m_companies.insert(companyId, Company());
            company->arrival = ++m_arrivals;
        }
        company->waiting.append(std::move(job));
    }

    // Puts the job back first among the company's waiting jobs (one that has to wait again).
    void addFirst(const QString &companyId, Job job)
    {
        add(companyId, std::move(job));
        QList<Job> &waiting = m_companies[companyId].waiting;
        waiting.move(waiting.size() - 1, 0);
    }

    // Takes the next job whose turn it is while a place is free, of the companies whose next job
    // may start (all, without mayStart); it holds its place until release() with its company.
    // None when no place is free or no company may start one.
    std::optional<std::pair<QString, Job>> take(const std::function<bool(const Standing &standing)> &mayStart = {})
    {
        if (m_held >= m_places)
            return std::nullopt;
        const std::optional<QString> next = nextWhere([&](const Company &company) {
            return company.holding < m_placesPerCompany && (!mayStart || mayStart(standingOf(company)));
        });
        if (!next)
            return std::nullopt;
        Company &company = m_companies[*next];
        company.lastTurn = ++m_turns;
        ++company.holding;
        ++m_held;
        return std::make_pair(*next, company.waiting.takeFirst());
    }

    // While every place is held: the company whose turn is next among those for which mayTakeOver
    // is true. None when a place is free or no such company waits.
    std::optional<QString> nextToTakeOver(const std::function<bool(const Standing &standing)> &mayTakeOver) const
    {
        if (m_held < m_places)
            return std::nullopt;
        return nextWhere([&](const Company &company) { return mayTakeOver(standingOf(company)); });
    }

    // A running job of the company `from` gives its place to the next job of `to` (a company with
    // jobs waiting), which is returned, and waits again as the first of its company's jobs.
    Job handOver(const QString &from, Job yielding, const QString &to)
    {
        Company &giving = m_companies[from];
        --giving.holding;
        giving.waiting.prepend(std::move(yielding));
        Company &taking = m_companies[to];
        taking.lastTurn = ++m_turns;
        ++taking.holding;
        return taking.waiting.takeFirst();
    }

    // A job of the company has ended: its place is free.
    void release(const QString &companyId)
    {
        const auto company = m_companies.find(companyId);
        if (company == m_companies.end() || company->holding == 0)
            return;
        --company->holding;
        --m_held;
        forgetIfIdle(company);
    }

    // The jobs of the company waiting for a place.
    int waiting(const QString &companyId) const
    {
        const auto company = m_companies.constFind(companyId);
        return company == m_companies.cend() ? 0 : int(company->waiting.size());
    }

    // The jobs of the company, holding a place or waiting for one.
    int jobs(const QString &companyId) const
    {
        const auto company = m_companies.constFind(companyId);
        return company == m_companies.cend() ? 0 : company->holding + int(company->waiting.size());
    }

    // The jobs of all companies waiting for a place.
    int waiting() const
    {
        int count = 0;
        for (const Company &company : m_companies)
            count += int(company.waiting.size());
        return count;
    }

    // Drops the waiting jobs for which drop is true.
    void removeIf(const std::function<bool(const Job &job)> &drop)
    {
        for (auto company = m_companies.begin(); company != m_companies.end();) {
            company->waiting.removeIf(drop);
            company = forgetIfIdle(company);
        }
    }

private:
    struct Company
    {
        QList<Job> waiting;
        int holding = 0;
        quint64 lastTurn = 0; // 0: none since the company last had nothing to do
        quint64 arrival = 0;  // orders the companies whose turns are alike
    };

    using Companies = QHash<QString, Company>;

    Standing standingOf(const Company &company) const
    {
        return {company.waiting.constFirst(), company.holding, int(company.waiting.size())};
    }

    // The company whose turn is next among those with jobs waiting that may take a place: one of
    // the lowest rank, of those the one whose last turn is the longest ago, one that has had none
    // first.
    std::optional<QString> nextWhere(const std::function<bool(const Company &company)> &mayTake) const
    {
        std::optional<QString> next;
        std::tuple<int, quint64, quint64> chosen;
        for (auto company = m_companies.cbegin(); company != m_companies.cend(); ++company) {
            if (company->waiting.isEmpty() || !mayTake(*company))
                continue;
            const std::tuple order(m_rank ? m_rank(standingOf(*company)) : 0, company->lastTurn, company->arrival);
            if (!next || order < chosen) {
                next = company.key();
                chosen = order;
            }
        }
        return next;
    }

    typename Companies::iterator forgetIfIdle(typename Companies::iterator company)
    {
        if (company->waiting.isEmpty() && company->holding == 0)
            return m_companies.erase(company);
        return std::next(company);
    }

    int m_places;
    int m_placesPerCompany;
    Rank m_rank;
    int m_held = 0;
    quint64 m_turns = 0;
    quint64 m_arrivals = 0;
    Companies m_companies;
};
