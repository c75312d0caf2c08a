#pragma once

#include "speech/speech_recognizer.h"

#include <QStringList>

// The scripted recognition of every stream: the turn texts of a file, one non-blank line per
// turn, each stream starting from the first.
class TurnScript final : public SpeechRecognizerFactory
{
public:
    // Reads the file; throws std::runtime_error when it cannot be read or has no text.
    explicit TurnScript(const QString &filePath);

    std::unique_ptr<SpeechRecognizer> create(const QString &companyId) override;

private:
    QStringList m_lines;
};
