// A help file read into a document: rich text, else plain text; on a thread of its own, so that the
// window waiting for it keeps answering.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class QTextDocument;

namespace morvel {

// Larger files are refused. Ours is a few kilobytes; a word processor's file with pictures runs to tens
// of megabytes, and the pictures cost only a scan of their bytes. The whole file is held in memory.
inline constexpr qint64 kMaxTextFileSize = qint64{256} << 20;

// The file at `path` as a new document whose default font is `font`: read as RTF when it opens like RTF,
// else as plain text. Throws Error when the file cannot be opened ("Cannot open file …") or read, when it
// is larger than `maxSize`, and when it holds bytes that are no text ("Failed to Load Stream"). Returns
// nullptr when `stop` was requested before it ended.
std::unique_ptr<QTextDocument> loadTextFile(const QString& path, const QFont& font, std::stop_token stop = {},
                                            qint64 maxSize = kMaxTextFileSize);

// loadTextFile on a thread of its own. The document is handed over to the thread that started the load.
// Destroying the load stops its thread and waits for it, which the reading allows at any point.
class TextFileLoad : public QObject {
    Q_OBJECT
public:
    TextFileLoad(const QString& path, const QFont& font);
    ~TextFileLoad() override;
    TextFileLoad(const TextFileLoad&) = delete;
    TextFileLoad& operator=(const TextFileLoad&) = delete;

    // Waits at most `timeout` for the load to end; whether it has ended.
    bool wait(std::chrono::milliseconds timeout);
    // The document of an ended load, without a parent; throws the load's error instead. Null before the
    // load has ended and after the first call.
    std::unique_ptr<QTextDocument> take();

signals:
    // The load has ended; emitted on the thread that started it.
    void finished();

private:
    void run(const QString& path, const QFont& font, QThread* home, std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::unique_ptr<QTextDocument> document_;
    std::exception_ptr error_;
    std::jthread thread_; // the last member: it stops and is joined before the others go
};

} // namespace morvel
