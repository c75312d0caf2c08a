/*
 * Loads the turn script once, keeping each non-blank line trimmed, and gives every stream a
 * ScriptedRecognizer built from those lines; the company id is ignored.
 */
#include "speech/turn_script.h"

#include "speech/scripted_recognizer.h"

#include <QFile>

#include <stdexcept>

TurnScript::TurnScript(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("Cannot read the turn script " + filePath).toStdString());
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes a carriage return left at a line's end.
        if (!line.trimmed().isEmpty())
            m_lines.append(line.trimmed());
    }
    if (m_lines.isEmpty())
        throw std::runtime_error(("The turn script " + filePath + " has no text").toStdString());
}

std::unique_ptr<SpeechRecognizer> TurnScript::create(const QString & /*companyId*/)
{
    return std::make_unique<ScriptedRecognizer>(m_lines);
}
