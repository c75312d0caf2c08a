/*
 * Installs a line-collecting sink into Diagnostics while it lives and gives back the sink setSink
 * returned when destroyed, so a nested capture restores the outer one.
 */
#pragma once

#include "core/diagnostics.h"

#include <QStringList>

// Collects every diagnostics line printed while it lives.
class DiagnosticCapture
{
public:
    DiagnosticCapture()
        : m_previous(Diagnostics::setSink([this](const QString &line) { m_lines.append(line); }))
    {
    }
    ~DiagnosticCapture() { Diagnostics::setSink(std::move(m_previous)); }
    // Copies are deleted because the installed lambda captures this.
    DiagnosticCapture(const DiagnosticCapture &) = delete;
    DiagnosticCapture &operator=(const DiagnosticCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &line) const { return m_lines.contains(line); }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    Diagnostics::Sink m_previous;
};
