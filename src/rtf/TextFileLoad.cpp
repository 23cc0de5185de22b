#include "rtf/TextFileLoad.h"

#include "core/text/Error.h"
#include "core/text/Format.h"
#include "rtf/RtfReader.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

namespace morvel {
namespace {

Error tooLarge(const QString& path, qint64 maxSize)
{
    return Error("Plik pomocy " + path.toStdString() + " jest większy niż " +
                 formatBytes(static_cast<std::uint64_t>(maxSize)) + ": tak dużych plików okno pomocy nie pokazuje");
}

// Memory for a file's bytes, in huge pages where the system gives them: faulting in 4 KiB at a time cost
// more than reading and scanning the bytes (64 MiB here: 210 ms of processor time, against 10 ms).
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes()
    {
        if (data_)
            munmap(data_, capacity_);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    char* data() const { return data_; }
    qsizetype size() const { return size_; }
    QByteArrayView view() const { return {data_, size_}; }

    // Room for `size` bytes, keeping those already there.
    void resize(qsizetype size)
    {
        constexpr std::size_t kHugePage = std::size_t{2} << 20;
        const auto wanted = static_cast<std::size_t>(size);
        if (wanted > capacity_) {
            const std::size_t capacity = (wanted + kHugePage - 1) / kHugePage * kHugePage;
            void* p = data_ ? mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
                            : mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            madvise(p, capacity, MADV_HUGEPAGE); // a wish: small pages work as well, only slower
            data_ = static_cast<char*>(p);
            capacity_ = capacity;
        }
        size_ = size;
    }

private:
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    qsizetype size_ = 0;
};

// The whole file, or an error; a file that grows past the limit while it is read is refused too.
void readFile(const QString& path, const std::stop_token& stop, qint64 maxSize, FileBytes& data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error("Cannot open file " + path.toStdString());
    if (file.size() > maxSize)
        throw tooLarge(path, maxSize);
    // In pieces, so that a stop request need not wait for the whole file to come from the disk.
    constexpr qint64 kPiece = qint64{8} << 20;
    data.resize(file.size() + 1); // room to see the file grow
    qsizetype had = 0;
    while (had <= maxSize && !stop.stop_requested()) {
        data.resize(had + std::min(kPiece, maxSize + 1 - had));
        const qint64 got = file.read(data.data() + had, data.size() - had);
        if (got < 0)
            throw Error("Nie udało się odczytać pliku pomocy " + path.toStdString() + ": " +
                        file.errorString().toStdString());
        if (got == 0)
            break;
        had += got;
    }
    data.resize(had);
    if (had > maxSize)
        throw tooLarge(path, maxSize);
}

// Plain text goes in a piece at a time, so that a stop request is seen between the pieces. Line feeds
// become paragraphs, as they do for a whole text.
void insertPlainText(QTextDocument& document, const QString& text, const std::stop_token& stop)
{
    constexpr qsizetype kPiece = qsizetype{1} << 20;
    QTextCursor cursor(&document);
    for (qsizetype at = 0; at < text.size() && !stop.stop_requested();) {
        qsizetype end = std::min(at + kPiece, text.size());
        if (end < text.size() && text.at(end - 1).isHighSurrogate())
            --end; // a pair stays in one piece
        cursor.insertText(text.sliced(at, end - at));
        at = end;
    }
}

} // namespace

std::unique_ptr<QTextDocument> loadTextFile(const QString& path, const QFont& font, std::stop_token stop,
                                            qint64 maxSize)
{
    FileBytes data;
    readFile(path, stop, maxSize, data);
    if (stop.stop_requested())
        return nullptr;
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false); // a viewer's text is never edited
    document->setDefaultFont(font);
    if (!readRtf(data.view(), *document, stop)) {
        // Not rich text: plain text, unless the bytes are no text at all.
        if (data.view().indexOf('\0') >= 0)
            throw Error("Failed to Load Stream");
        insertPlainText(*document, readPlainText(data.view()), stop);
    }
    if (stop.stop_requested())
        return nullptr;
    return document;
}

TextFileLoad::TextFileLoad(const QString& path, const QFont& font)
    : thread_([this, path, font, home = thread()](std::stop_token stop) { run(path, font, home, std::move(stop)); })
{
}

TextFileLoad::~TextFileLoad() = default;

void TextFileLoad::run(const QString& path, const QFont& font, QThread* home, std::stop_token stop)
{
    std::unique_ptr<QTextDocument> document;
    std::exception_ptr error;
    try {
        document = loadTextFile(path, font, std::move(stop));
        if (document)
            document->moveToThread(home);
    } catch (...) {
        error = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        document_ = std::move(document);
        error_ = error;
        done_ = true;
    }
    ended_.notify_all();
    // Posted to this object: a load destroyed before it arrives takes it along.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

bool TextFileLoad::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, timeout, [this] { return done_; });
}

std::unique_ptr<QTextDocument> TextFileLoad::take()
{
    const std::lock_guard lock(mutex_);
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
    return std::move(document_);
}

} // namespace morvel
