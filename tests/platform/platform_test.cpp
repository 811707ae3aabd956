/*
 * Exercises the platform layer against a real temporary directory and compares its results with
 * plain system calls such as stat, lstat and chmod. Most fixture helpers go through the same
 * RealFileSystem that is under test, so a test first proves exact reading and replacing, and the
 * others build on that. For failures, a FaultyFileSystem wraps that object, is armed with failNth,
 * and lets one chosen operation fail; the state left behind is then checked through the unwrapped
 * object. The last two tests need no directory and use the plain TEST form.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace pellux {
namespace {

// A fresh directory per test, removed with its contents afterwards.
class PlatformTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string and holds the real directory name only after the call.
        std::string pattern = testing::TempDir() + "/pellux-platform-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // ASSERT macros return from the enclosing function and so need a void one. A failure here ends
    // only this helper, not the test that called it.
    void writeRaw(const std::string& name, const std::string& bytes) {
        // Going through the atomic replace gives the name a new file instead of rewriting the old
        // one. The backup tests depend on this: a hard link to the old file must keep the old
        // bytes.
        ASSERT_EQ(fs_.replaceFileAtomically(path(name), bytes), 0);
    }
    // Returns a value, so it can use only EXPECT; after a failed read the test goes on with
    // whatever bytes holds.
    std::string readRaw(const std::string& name) {
        std::string bytes;
        EXPECT_EQ(fs_.readWholeFile(path(name), bytes), 0) << name;
        return bytes;
    }
    unsigned mode(const std::string& name) {
        struct stat st;
        EXPECT_EQ(::stat(path(name).c_str(), &st), 0);
        // The mask drops the file type and keeps the permission bits plus set-user-ID,
        // set-group-ID and sticky.
        return st.st_mode & 07777;
    }
    std::vector<std::string> listing() {
        std::vector<std::string> names;
        EXPECT_EQ(fs_.listDirectory(dir_, names), 0);
        // Directory order is unspecified; sorting lets the tests compare whole listings.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The faulty file systems wrap this object, so checks made directly through it are neither
    // counted nor made to fail.
    RealFileSystem fs_;
    std::string dir_;
};

TEST_F(PlatformTest, ReadWholeFileIsByteExact) {
    // The explicit length keeps the NUL in the middle, where a plain C string would end; the
    // eleventh byte is the literal's own terminating NUL.
    const std::string bytes("a\0b\r\nc\rd\x1a\xff", 11);
    writeRaw("bin", bytes);
    EXPECT_EQ(readRaw("bin"), bytes);

    std::string big(200000, 'x');
    big[123456] = '\n';
    writeRaw("big", big);
    EXPECT_EQ(readRaw("big"), big);

    // The old content shows that a failed read empties the output instead of leaving text that
    // could pass for the file's.
    std::string out = "stale";
    EXPECT_EQ(fs_.readWholeFile(path("missing"), out), ENOENT);
    EXPECT_EQ(out, "");
    EXPECT_EQ(fs_.readWholeFile(dir_, out), EISDIR);

    writeRaw("empty", "");
    EXPECT_EQ(readRaw("empty"), "");
    // Without the open file's size the file is read in chunks to its end, with the same result.
    FaultyFileSystem faulty(fs_);
    for (const char* name : {"bin", "big", "empty"}) {
        faulty.failNth(FileOp::Status, 1, EIO);
        ASSERT_EQ(faulty.readWholeFile(path(name), out), 0) << name;
        // Proves that the size query was really made and failed; otherwise the successful read
        // would say nothing about the fallback.
        EXPECT_TRUE(faulty.failed()) << name;
        EXPECT_EQ(out, readRaw(name)) << name;
    }
}

// A kept file holds exactly the last text it was given, longer or shorter than the one before,
// also after the file was written through another handle in between; and it reads back what
// the file holds, also more than expected.
TEST_F(PlatformTest, KeptFileHoldsExactlyTheLastText) {
    KeptFile kept(fs_);
    ASSERT_EQ(kept.open(path("kept")), 0);
    std::string back;
    const std::string big(200000, 'b');
    // The order alternates growing and shrinking. Going from 20 bytes to 5, for example, would
    // leave 15 old bytes at the end if the file were not cut to length.
    for (const std::string& text : {std::string("a longer first text\n"), std::string("short"),
                                    big, std::string("x"), std::string()}) {
        ASSERT_EQ(kept.replaceContents(text), 0);
        EXPECT_EQ(readRaw("kept"), text);
        ASSERT_EQ(kept.readContents(back, text.size()), 0);
        EXPECT_EQ(back, text);
    }
    ASSERT_EQ(kept.replaceContents("abc"), 0);
    {
        OutputFile elsewhere(fs_);  // as the engine writes the scratch file itself
        ASSERT_EQ(elsewhere.open(path("kept")), 0);
        ASSERT_EQ(elsewhere.write("a text written elsewhere, longer than the next"), 0);
        ASSERT_EQ(elsewhere.close(), 0);
    }
    // The last text written through kept had 3 bytes, but the file now holds 46. The size has to
    // be forgotten before the next replace, or a decision based on the old 3 could leave the tail
    // of the longer text behind the 4 new bytes.
    kept.forgetSize();
    ASSERT_EQ(kept.replaceContents("abcd"), 0);
    EXPECT_EQ(readRaw("kept"), "abcd");
    ASSERT_EQ(kept.readContents(back, 2), 0);  // more than expected is read too
    EXPECT_EQ(back, "abcd");
    EXPECT_EQ(kept.close(), 0);
}

TEST_F(PlatformTest, ReplaceKeepsPermissionsAndNewFilesFollowUmask) {
    writeRaw("new", "one");
    // The umask can be read only by setting it, so a throwaway value goes in and the real one is
    // put back at once. With a umask of 022 the new file must have mode 0644.
    mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(mode("new"), 0666u & ~static_cast<unsigned>(mask));

    ASSERT_EQ(::chmod(path("new").c_str(), 0751), 0);
    writeRaw("new", "two");
    EXPECT_EQ(mode("new"), 0751u);
    EXPECT_EQ(readRaw("new"), "two");
    EXPECT_EQ(listing(), std::vector<std::string>{"new"});  // no temporary left behind

    // Bits the umask would take away, special bits, none at all: all of them stay.
    for (unsigned bits : {0444u, 0600u, 0666u, 0777u, 0000u, 04755u, 02750u, 01644u}) {
        ASSERT_EQ(::chmod(path("new").c_str(), bits), 0);
        writeRaw("new", "bits");
        // Only the mode is compared, because with bits 0000 an ordinary user could not read the
        // file back. The special bits also test the order of steps: on Linux a write by an
        // unprivileged user clears set-user-ID, so the mode has to be set after the text is
        // written.
        EXPECT_EQ(mode("new"), bits) << std::oct << bits;
    }
}

TEST_F(PlatformTest, ReplaceThroughSymlinkReplacesTargetAndKeepsLink) {
    ASSERT_EQ(::mkdir(path("real").c_str(), 0755), 0);
    writeRaw("real/file.pas", "old");
    ASSERT_EQ(::chmod(path("real/file.pas").c_str(), 0600), 0);
    // A relative link to a relative link.
    ASSERT_EQ(::symlink("real/file.pas", path("link1").c_str()), 0);
    ASSERT_EQ(::symlink("link1", path("link2").c_str()), 0);

    // The chain must be resolved before the rename, since renaming onto link2 would replace the
    // link itself. lstat is used below because stat would follow the links and hide such a loss.
    ASSERT_EQ(fs_.replaceFileAtomically(path("link2"), "new"), 0);
    struct stat st;
    ASSERT_EQ(::lstat(path("link2").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat(path("link1").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readRaw("real/file.pas"), "new");
    EXPECT_EQ(mode("real/file.pas"), 0600u);

    // A link to itself never resolves, so the replace must give up with ELOOP instead of following
    // it for ever.
    ASSERT_EQ(::symlink("loop", path("loop").c_str()), 0);
    EXPECT_EQ(fs_.replaceFileAtomically(path("loop"), "x"), ELOOP);
    EXPECT_EQ(fs_.replaceFileAtomically(dir_, "x"), EISDIR);
}

TEST_F(PlatformTest, CopyIsByteExactAndKeepsTheSource) {
    const std::string bytes("line 1\r\nline\0 2\r\n\x1a", 18);
    writeRaw("src.pas", bytes);
    ASSERT_EQ(fs_.copyFile(path("src.pas"), path("src.~as")), 0);
    EXPECT_EQ(readRaw("src.~as"), bytes);
    EXPECT_EQ(readRaw("src.pas"), bytes);
    EXPECT_EQ(fs_.copyFile(path("none"), path("dest")), ENOENT);
    EXPECT_FALSE(fs_.exists(path("dest")));
}

// Walk the failure over every step of a replace: whichever step fails, the old file is intact,
// no temporary file is left, and the error comes back.
TEST_F(PlatformTest, AnyFailedStepOfReplaceLeavesOldFileIntact) {
    writeRaw("keep.pas", "original text\n");
    ASSERT_EQ(::chmod(path("keep.pas").c_str(), 0640), 0);
    FaultyFileSystem faulty(fs_);
    int steps = 0;
    for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        faulty.failNth(FileOp::Any, n, EIO);
        IoError e = faulty.replaceFileAtomically(path("keep.pas"), "replacement\n");
        // No fault was reached, so n is one more than the number of operations in a full replace:
        // with 8 operations, round 9 is the first to succeed and steps becomes 8.
        if (!faulty.failed()) {
            EXPECT_EQ(e, 0);
            steps = n - 1;
            break;
        }
        EXPECT_EQ(e, EIO);
        EXPECT_EQ(readRaw("keep.pas"), "original text\n");
        EXPECT_EQ(mode("keep.pas"), 0640u);
        EXPECT_EQ(listing(), std::vector<std::string>{"keep.pas"});
    }
    // Guards the sweep itself: steps stays 0 if no round ever got through, and a very small number
    // would mean that hardly any failure was tried.
    EXPECT_GE(steps, 5);  // resolve, status, open, write, chmod, sync, close, rename
    EXPECT_EQ(readRaw("keep.pas"), "replacement\n");
    EXPECT_EQ(mode("keep.pas"), 0640u);
}

// A backup by link is the original file itself; where a link could not stand for a copy nothing
// is made and the caller is told to copy.
TEST_F(PlatformTest, BackupByLinkOnlyWhereTheLinkIsTheOriginalAlone) {
    auto inode = [&](const std::string& name) {
        struct stat st;
        EXPECT_EQ(::stat(path(name).c_str(), &st), 0) << name;
        return st.st_ino;
    };
    struct Case {
        const char* what;
        std::vector<std::string> setUp;  // shell commands run in the directory
        std::string to;                  // the backup name
        // Zero with linked false is not a failure but the request to copy instead; in the table
        // only the directory case is an error.
        IoError error;
        bool linked;
        std::string holder;  // the name that holds the backup afterwards
    };
    const std::vector<Case> cases = {
        {"one name", {}, "s.~as", 0, true, "s.~as"},
        {"an old backup", {"echo old > s.~as"}, "s.~as", 0, true, "s.~as"},
        {"a second name", {"ln s.pas other"}, "s.~as", 0, false, ""},
        {"the backup a link elsewhere", {"mkdir real", "ln -s real/b b"}, "b", 0, true, "real/b"},
        {"the backup a link to the source", {"ln -s s.pas b"}, "b", 0, false, ""},
        {"the backup a directory", {"mkdir b"}, "b", EISDIR, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The closing quote comes before the slash and star so that the shell expands the pattern;
        // the directory itself stays for the next case.
        ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'/*").c_str()), 0);
        writeRaw("s.pas", "original\r\n");
        for (const std::string& command : c.setUp) {
            ASSERT_EQ(std::system(("cd '" + dir_ + "' && " + command).c_str()), 0) << command;
        }
        const std::vector<std::string> before = listing();
        const ino_t original = inode("s.pas");
        // Starts as the opposite of the expected answer, so a call that leaves the flag unset is
        // caught.
        bool linked = !c.linked;
        EXPECT_EQ(fs_.backUpByLink(path("s.pas"), path(c.to), linked), c.error);
        EXPECT_EQ(linked, c.linked);
        // The walk also enters real/, where one case puts its backup. A leading dot is taken as
        // the mark of a leftover temporary.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
        if (!c.linked) {
            EXPECT_EQ(listing(), before) << "a name came or went";
            continue;
        }
        EXPECT_EQ(inode(c.holder), original);
        // Source and backup are one file at this point. The replace must give s.pas a new file;
        // writing in place would change the backup too.
        writeRaw("s.pas", "new\n");
        EXPECT_EQ(readRaw(c.holder), "original\r\n");
        EXPECT_EQ(readRaw("s.pas"), "new\n");
        struct stat st;
        ASSERT_EQ(::lstat(path(c.to).c_str(), &st), 0);
        // With b pointing to real/b the two names differ and b must still be a link; with s.~as
        // they are equal and the backup must be a regular file.
        EXPECT_EQ(S_ISLNK(st.st_mode), c.to != c.holder) << "a link as the backup name stays";
    }

    // Whichever step fails, the old backup stays or the new one is complete, and no temporary
    // is left.
    FaultyFileSystem faulty(fs_);
    for (int n = 1; n < 50; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        writeRaw("w.pas", "source\n");  // new files: the last round's link is undone
        writeRaw("w.~as", "old\n");
        const std::vector<std::string> before = listing();
        faulty.failNth(FileOp::Any, n, EIO);
        bool linked = false;
        const IoError e = faulty.backUpByLink(path("w.pas"), path("w.~as"), linked);
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(readRaw("w.pas"), "source\n");
        // The expected text follows linked, not the error, so whatever a failing step returns, the
        // flag must tell truly which backup is in place.
        EXPECT_EQ(readRaw("w.~as"), linked ? "source\n" : "old\n") << e;
        if (!faulty.failed()) {
            EXPECT_TRUE(linked);
            break;
        }
    }
}

TEST_F(PlatformTest, FaultyFileSystemFailsOnlyTheChosenKindAndCounts) {
    writeRaw("a", std::string(10, 'a'));
    FaultyFileSystem faulty(fs_);
    faulty.failNth(FileOp::Write, 1, ENOSPC);
    EXPECT_EQ(faulty.replaceFileAtomically(path("a"), "bbb"), ENOSPC);
    // A failed operation is counted too: the one write is the one that returned ENOSPC, and the
    // replace then stopped before the rename.
    EXPECT_EQ(faulty.count(FileOp::Write), 1);
    EXPECT_EQ(faulty.count(FileOp::Open), 1);
    EXPECT_EQ(faulty.count(FileOp::Rename), 0);
    EXPECT_EQ(faulty.count(FileOp::Remove), 1);  // the temporary
    EXPECT_EQ(readRaw("a"), std::string(10, 'a'));

    // Once failed, later operations pass.
    EXPECT_EQ(faulty.replaceFileAtomically(path("a"), "bbb"), 0);
    EXPECT_EQ(readRaw("a"), "bbb");

    faulty.failNth(FileOp::Rename, 1, EXDEV);
    EXPECT_EQ(faulty.copyFile(path("a"), path("b")), EXDEV);
    EXPECT_FALSE(fs_.exists(path("b")));
    // Clears the failed state left by the rename above as well as the armed fault, which the last
    // check of this test relies on.
    faulty.disarm();
    EXPECT_EQ(faulty.copyFile(path("a"), path("b")), 0);
    EXPECT_FALSE(faulty.failed());
}

TEST_F(PlatformTest, OutputFileStreamsAndKeepsItsFirstError) {
    {
        OutputFile out(fs_);
        ASSERT_EQ(out.open(path("out.txt")), 0);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(out.writeLine("line " + std::to_string(i)), 0);
        ASSERT_EQ(out.writeLine("crlf", "\r\n"), 0);
        EXPECT_EQ(out.close(), 0);
        EXPECT_FALSE(out.isOpen());
    }
    std::string text = readRaw("out.txt");
    EXPECT_EQ(text.substr(0, 14), "line 0\nline 1\n");
    EXPECT_EQ(text.substr(text.size() - 17), "\nline 1999\ncrlf\r\n");

    FaultyFileSystem faulty(fs_);
    // The loop offers up to 2000 lines of 51 bytes, 102000 in all, so that buffered output reaches
    // a second write before it ends.
    faulty.failNth(FileOp::Write, 2, ENOSPC);
    OutputFile out(faulty);
    ASSERT_EQ(out.open(path("full.txt")), 0);
    IoError first = 0;
    for (int i = 0; i < 2000 && first == 0; ++i) first = out.writeLine(std::string(50, 'x'));
    EXPECT_EQ(first, ENOSPC);
    // The injected fault strikes only once, so this second ENOSPC can come only from the error
    // that out remembers; close reports it again.
    EXPECT_EQ(out.write("more"), ENOSPC);
    EXPECT_EQ(out.close(), ENOSPC);

    OutputFile none(fs_);
    EXPECT_EQ(none.open(path("no/such/dir")), ENOENT);
    // A file that never opened answers EBADF, not the ENOENT of the failed open.
    EXPECT_EQ(none.write("x"), EBADF);

    faulty.failNth(FileOp::Close, 1, EIO);
    OutputFile closing(faulty);
    ASSERT_EQ(closing.open(path("close.txt")), 0);
    ASSERT_EQ(closing.write("abc"), 0);
    // Every write succeeded, yet the file may be incomplete: a caller must check the result of
    // close as well.
    EXPECT_EQ(closing.close(), EIO);
}

TEST_F(PlatformTest, DirectorySearchIsCaseBlindSortedAndSkipsHiddenAndDirectories) {
    for (const char* name : {"b.PAS", "A.pas", "c.Pas", ".hidden.pas", "x.txt", "apas"}) {
        writeRaw(name, "x");
    }
    ASSERT_EQ(::mkdir(path("dir.pas").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("A.pas", path("link.pas").c_str()), 0);

    std::vector<std::string> found;
    ASSERT_EQ(fs_.searchDirectory(dir_ + "/*.pas", found), 0);
    EXPECT_EQ(found, (std::vector<std::string>{path("A.pas"), path("b.PAS"), path("c.Pas"),
                                               path("link.pas")}));
    // The question mark stands for exactly one character, so link.pas drops out here. The result
    // also shows that each search replaces the old list.
    ASSERT_EQ(fs_.searchDirectory(dir_ + "/?.P*", found), 0);
    EXPECT_EQ(found, (std::vector<std::string>{path("A.pas"), path("b.PAS"), path("c.Pas")}));
    ASSERT_EQ(fs_.searchDirectory(dir_ + "/a.PAS", found), 0);
    EXPECT_EQ(found, std::vector<std::string>{path("A.pas")});
    ASSERT_EQ(fs_.searchDirectory(dir_ + "/*.inc", found), 0);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(fs_.searchDirectory(dir_ + "/nodir/*.pas", found), ENOENT);

    // Without a directory part the names are searched in, and given relative to, the current
    // directory.
    std::string before;
    ASSERT_EQ(fs_.currentDirectory(before), 0);
    ASSERT_EQ(fs_.setCurrentDirectory(dir_), 0);
    // The result is kept and checked only after the old directory is restored. The current
    // directory belongs to the whole process, and an early return here would leave later tests in
    // a directory that TearDown removes.
    IoError e = fs_.searchDirectory("*.TXT", found);
    ASSERT_EQ(fs_.setCurrentDirectory(before), 0);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(found, std::vector<std::string>{"x.txt"});
}

TEST_F(PlatformTest, FileQueriesAndNanosecondTimes) {
    writeRaw("f", "12345");
    EXPECT_TRUE(fs_.exists(path("f")));
    EXPECT_TRUE(fs_.isRegularFile(path("f")));
    EXPECT_FALSE(fs_.isDirectory(path("f")));
    EXPECT_TRUE(fs_.isDirectory(dir_));
    EXPECT_EQ(fs_.fileSize(path("f")), 5u);
    EXPECT_EQ(fs_.fileSize(path("none")), 0u);
    EXPECT_EQ(fs_.modificationTime(path("none")), FileTime{});

    writeRaw("g", "x");
    struct timespec times[2] = {{1000, 100}, {1000, 100}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("f").c_str(), times, 0), 0);
    // The times differ by a single nanosecond, so a comparison in whole seconds or microseconds
    // would call them equal. Element 0 is the access time and element 1 the modification time.
    times[0].tv_nsec = times[1].tv_nsec = 101;
    ASSERT_EQ(::utimensat(AT_FDCWD, path("g").c_str(), times, 0), 0);
    EXPECT_EQ(fs_.modificationTime(path("f")), (FileTime{1000, 100}));
    EXPECT_LT(fs_.modificationTime(path("f")), fs_.modificationTime(path("g")));

    EXPECT_EQ(fs_.removeFile(path("f")), 0);
    EXPECT_FALSE(fs_.exists(path("f")));
    EXPECT_EQ(fs_.removeFile(path("f")), ENOENT);

    EXPECT_TRUE(fs_.isWritable(path("g")));
    EXPECT_FALSE(fs_.isWritable(path("none")));
    if (::geteuid() != 0) {  // root may write anything
        ASSERT_EQ(::chmod(path("g").c_str(), 0444), 0);
        EXPECT_FALSE(fs_.isWritable(path("g")));
    }
    EXPECT_FALSE(ErrorText(ENOENT).empty());
}

TEST_F(PlatformTest, LockIsExclusiveUntilReleased) {
    FileLock first(fs_), second(fs_);
    ASSERT_EQ(first.acquire(path("Pellux.lock")), 0);
    EXPECT_TRUE(first.held());
    // Both locks live in one process, so the lock must belong to the open file. A classic POSIX
    // record lock belongs to the process and would let the second one through.
    EXPECT_EQ(second.acquire(path("Pellux.lock")), EWOULDBLOCK);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.acquire(path("Pellux.lock")), 0);
}

TEST(Platform, ProgramPathAndMemoryFigures) {
    RealFileSystem fs;
    std::string exe;
    ASSERT_EQ(fs.executablePath(exe), 0);
    EXPECT_NE(exe.find("test_platform"), std::string::npos) << exe;

    MemoryFigures m;
    ASSERT_EQ(fs.memoryFigures(m), 0);
    EXPECT_GT(m.memAvail, 0u);
    EXPECT_GT(m.maxAvail, 0u);
    EXPECT_LE(m.maxAvail, m.memAvail);
    // The kept /proc file is read again from its start each time.
    for (int again = 0; again < 3; ++again) {
        // A new object each round keeps figures from an earlier read from passing as fresh ones.
        MemoryFigures later;
        ASSERT_EQ(fs.memoryFigures(later), 0) << again;
        EXPECT_GT(later.memAvail, 0u);
        EXPECT_LE(later.maxAvail, later.memAvail);
    }
}

// An empty directory part means that the name had none, and joining it adds no slash: c.pas splits
// into an empty string and c.pas and joins back to c.pas, not /c.pas. The root keeps its slash for
// the same reason.
TEST(Platform, PathParts) {
    EXPECT_EQ(DirectoryOf("a/b/c.pas"), "a/b");
    EXPECT_EQ(DirectoryOf("/c.pas"), "/");
    EXPECT_EQ(DirectoryOf("c.pas"), "");
    EXPECT_EQ(NameOf("a/b/c.pas"), "c.pas");
    EXPECT_EQ(NameOf("c.pas"), "c.pas");
    EXPECT_EQ(JoinPath("a", "b"), "a/b");
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_EQ(JoinPath("/", "b"), "/b");
}

}  // namespace
}  // namespace pellux
