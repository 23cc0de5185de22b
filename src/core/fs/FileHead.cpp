#include "core/fs/FileHead.h"

#include "core/fs/File.h"
#include "core/fs/FileKind.h"
#include "core/fs/FileSystem.h"
#include "core/text/Error.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace morvel {

std::string readHead(const std::string& path, std::size_t bytes)
{
    // Only a regular file has a beginning to judge: opened without waiting for a FIFO's writer,
    // then looked at.
    File file;
    file.adopt(path, openChecked(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (::fstat(file.handle(), &st) != 0)
        throwErrno(errno);
    if (!S_ISREG(st.st_mode))
        throw Error(Message{MessageId::NotRegular, {path}, 0, fileTypeOf(st.st_mode)});
    std::string head(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        const std::size_t n = file.readBlock(head.data() + got, bytes - got);
        if (n == 0)
            break;
        got += n;
    }
    file.close();
    head.resize(got);
    return head;
}

} // namespace morvel
