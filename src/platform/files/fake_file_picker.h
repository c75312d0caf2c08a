#pragma once

#include "platform/files/file_picker.h"

#include <QPointer>
#include <QWidget>

// A picker for tests: remembers what it was asked for and answers when the test says so.
class FakeFilePicker final : public FilePicker
{
public:
    void pickFile(QWidget *parent, const QList<FileContentType> &types, Completion completion) override
    {
        ++m_requests;
        m_parent = parent;
        m_types = types;
        m_completion = std::move(completion);
    }

    int requests() const { return m_requests; }
    const QList<FileContentType> &types() const { return m_types; }
    bool isOpen() const { return bool(m_completion); }

    // Answers the open request, as the desktop's picker would while its parent lives.
    void choose(const QStringList &paths) { answer({paths, false}); }
    void cancel() { answer({}); }
    void fail() { answer({{}, true}); }

private:
    void answer(const FilePickerResult &result)
    {
        Completion completion = std::exchange(m_completion, nullptr);
        if (completion && m_parent)
            completion(result);
    }

    int m_requests = 0;
    QPointer<QWidget> m_parent;
    QList<FileContentType> m_types;
    Completion m_completion;
};
