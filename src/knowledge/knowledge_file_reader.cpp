#include "knowledge/knowledge_file_reader.h"

#include "platform/thread/run_on_thread.h"

#include <QFile>

#include <functional>

QCoro::Task<std::optional<QString>> KnowledgeFileReader::check(QString path)
{
    // Lives in this coroutine's frame, which waits for the work to end.
    std::optional<QString> result;
    std::function<void()> checking = [path, &result] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            result = QStringLiteral("Failed to read file: ") + file.errorString();
        else if (file.size() > kMaximumFileBytes)
            result = UploadSizes::knowledgeFileTooLarge();
    };
    // Handed over by moving: a temporary argument of a coroutine call is destroyed twice by this
    // compiler (GCC 12).
    co_await runInThreadPool(std::move(checking));
    co_return result;
}
