#pragma once

#include "ui/symbol_text_label.h"

// The line a recorded meeting's card shows while the start is still adding speech an earlier run
// kept on disk to that meeting's transcript. Hidden until the card says otherwise.
class TranscriptFinishingLine : public SymbolTextLabel
{
    Q_OBJECT

public:
    static constexpr auto kText = "Finishing the transcript from speech kept on disk";

    explicit TranscriptFinishingLine(QWidget *parent = nullptr);
};
