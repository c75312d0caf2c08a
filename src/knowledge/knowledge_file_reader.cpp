#include "knowledge/knowledge_file_reader.h"

#include "platform/thread/run_on_thread.h"

#include <QFile>

#include <functional>

namespace {
constexpr qint64 kChunkBytes = 1024 * 1024;
} // namespace

QCoro::Task<std::variant<QByteArray, QString>> KnowledgeFileReader::read(QString path)
{
    // Lives in this coroutine's frame, which waits for the work to end.
    std::variant<QByteArray, QString> result;
    std::function<void()> reading = [path, &result] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result = QStringLiteral("Failed to read file: ") + file.errorString();
            return;
        }
        if (file.size() > kMaximumFileBytes) {
            result = UploadSizes::knowledgeFileTooLarge();
            return;
        }
        // In pieces, so a file that grows meanwhile (or a device without a size) stops at the limit.
        QByteArray bytes;
        bytes.reserve(file.size());
        while (!file.atEnd() && bytes.size() <= kMaximumFileBytes && file.error() == QFileDevice::NoError)
            bytes += file.read(kChunkBytes);
        if (file.error() != QFileDevice::NoError)
            result = QStringLiteral("Failed to read file: ") + file.errorString();
        else if (bytes.size() > kMaximumFileBytes)
            result = UploadSizes::knowledgeFileTooLarge();
        else
            result = std::move(bytes);
    };
    // Handed over by moving: a temporary argument of a coroutine call is destroyed twice by this
    // compiler (GCC 12).
    co_await runInThreadPool(std::move(reading));
    co_return result;
}
