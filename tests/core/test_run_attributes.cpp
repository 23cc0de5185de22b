// What a counterpart carries over from its source (time, ACL, user attributes) and what it
// never gets (rights a folder's default ACL would grant); and who may have a file replaced.
#include "core/run/Run.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

constexpr uid_t kNobody = 65534;

// A folder on a disk file system (tmpfs may keep no user attributes).
class DiskDir {
public:
    DiskDir()
        : dir_(QStringLiteral("/var/tmp/morvel-test-XXXXXX"))
    {
        EXPECT_TRUE(dir_.isValid());
    }
    std::string path() const { return dir_.path().toStdString(); }
    std::string operator/(const std::string& name) const { return path() + "/" + name; }

private:
    QTemporaryDir dir_;
};

RunResult transform(const std::string& source, const std::string& dest)
{
    return runTransforms(planRun({{source, dest, {}}}, PlanOptions{}), Key("pw"), RunOptions{});
}

bool setAcl(const std::string& path, acl_type_t type, const char* text)
{
    acl_t acl = ::acl_from_text(text);
    if (!acl)
        return false;
    const bool ok = ::acl_set_file(path.c_str(), type, acl) == 0;
    ::acl_free(acl);
    return ok;
}

// The file's access ACL in its short text form ("user::rw-,user:nobody:r--,…").
std::string aclText(const std::string& path)
{
    acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl)
        return "(none)";
    char* text = ::acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
    std::string result = text ? text : "";
    ::acl_free(text);
    ::acl_free(acl);
    return result;
}

} // namespace

TEST(RunAttributes, AFoldersDefaultAclNeverWidensACounterpart)
{
    // The folder lets nobody read and write whatever is made in it; the source, 0640 with no
    // entry for nobody, is one nobody cannot read, and neither may its counterparts be.
    DiskDir dir;
    if (!setAcl(dir.path(), ACL_TYPE_DEFAULT, "u::rwx,g::rx,o::rx,u:65534:rw,m::rwx"))
        GTEST_SKIP() << "the file system under /var/tmp keeps no ACLs";
    writeFile(dir / "a", "secret");
    ASSERT_TRUE(setAcl(dir / "a", ACL_TYPE_ACCESS, "u::rw,g::r,o::-"));
    ASSERT_EQ(aclText(dir / "a"), "u::rw-,g::r--,o::---");

    RunResult r = transform(dir / "a", dir / "a.zak");
    ASSERT_FALSE(r.failure) << errorText(r.failure);
    EXPECT_EQ(aclText(dir / "a.zak"), "u::rw-,g::r--,o::---");
    r = transform(dir / "a.zak", dir / "b");
    ASSERT_FALSE(r.failure) << errorText(r.failure);
    EXPECT_EQ(aclText(dir / "b"), "u::rw-,g::r--,o::---");
    struct stat st;
    ASSERT_EQ(::stat((dir / "b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(RunAttributes, ARoundTripKeepsTimeAclAndUserAttributes)
{
    DiskDir dir;
    const std::string a = dir / "a";
    writeFile(a, "plain text");
    if (::setxattr(a.c_str(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the file system under /var/tmp keeps no user attributes";
    if (!setAcl(a, ACL_TYPE_ACCESS, "u::rw,u:65534:r,g::r,m::r,o::-"))
        GTEST_SKIP() << "the file system under /var/tmp keeps no ACLs";
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    const std::string acl = aclText(a);

    for (const auto& [from, to] : {std::pair{a, a + ".zak"}, std::pair{a + ".zak", a}}) {
        const RunResult r = transform(from, to);
        ASSERT_FALSE(r.failure) << errorText(r.failure);
        EXPECT_EQ(aclText(to), acl) << to;
        char value[16] = {};
        EXPECT_EQ(::getxattr(to.c_str(), "user.note", value, sizeof value), 4) << to;
        EXPECT_STREQ(value, "kept") << to;
        struct stat st;
        ASSERT_EQ(::stat(to.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << to;
        EXPECT_EQ(st.st_mtim.tv_nsec, 123456789) << to;
    }
    EXPECT_EQ(readFile(a), "plain text");
}

TEST(RunAttributes, AFileTheUserMayNotWriteIsNotReplaced)
{
    // A folder everyone may write, and in it a counterpart that belongs to root and is
    // writable only by root. Run as nobody, the run must not replace it, though the folder
    // would let it rename over it.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    DiskDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    writeFile(dir / "a.zak", "root's");
    ASSERT_EQ(::chmod((dir / "a.zak").c_str(), 0644), 0);
    const std::string source = dir / "a";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(10);
        const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ::write(fd, "mine", 4) != 4 || ::close(fd) != 0)
            ::_exit(11);
        const RunPlan plan = planRun({{source, dir / "a.zak", {}}}, PlanOptions{});
        const bool refused =
            plan.refused() && plan.refusal->code == ErrorCode::AccessDenied && plan.refusal->index == 0;
        ::_exit(refused ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no nobody, 11: no source, 12: not refused as access denied";
    EXPECT_EQ(readFile(dir / "a.zak"), "root's");
    EXPECT_EQ(readFile(source), "mine");
}
