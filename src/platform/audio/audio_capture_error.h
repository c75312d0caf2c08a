#pragma once

#include "app/error.h"

#include <QMetaType>

// A failure of the sound server or of a record stream, with the server's own explanation.
class AudioCaptureError final : public Error
{
public:
    explicit AudioCaptureError(QString description)
        : m_description(std::move(description))
    {
    }
    QString description() const override { return m_description; }

private:
    QString m_description;
};

Q_DECLARE_METATYPE(AudioCaptureError)
