#pragma once

#include "api/meeting_knowledge_analysis.h"

#include <QWidget>

// "Knowledge Analysis" under a meeting's notes: a box of the knowledge gaps and a box of the
// discovered knowledge items, each only when it has entries.
class KnowledgeAnalysisView : public QWidget
{
    Q_OBJECT

public:
    explicit KnowledgeAnalysisView(const MeetingKnowledgeAnalysis &analysis, QWidget *parent = nullptr);

    // Whether there is anything to show: without gaps and items the view is left out entirely.
    static bool hasContent(const MeetingKnowledgeAnalysis &analysis);
};
