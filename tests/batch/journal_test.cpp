// The journal of temporaries: what the next run does with a backup copy that a run cut off left
// behind. The copy takes the backup's name only when it is whole and its source was replaced.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "batch/commit_group.h"
#include "platform/platform.h"
#include "support/test_files.h"

namespace pellux {
namespace {

using test_files::Exists;
using test_files::FreshTestDirectory;
using test_files::ReadFile;
using test_files::WriteFile;

struct CopyCase {
    const char* what;
    bool copyWhole;       // the copy holds every byte of the original
    bool sourceReplaced;  // the source's name leads to a new file
    bool copyTakesBackup;
};

TEST(TemporaryJournal, ACopyBackupTakesItsNameOnlyWhenWholeAndItsSourceWasReplaced) {
    const CopyCase cases[] = {
        {"whole copy, source replaced", true, true, true},
        {"whole copy, source as it was", true, false, false},
        {"cut-off copy, source as it was", false, false, false},
        {"cut-off copy, source replaced", false, true, false},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        RealFileSystem files;
        const std::string dir = FreshTestDirectory("journal");
        const std::string journal = dir + "/Pellux.JNL", source = dir + "/a.pas",
                          backup = dir + "/a.~as", copy = dir + "/a.~as.tmp";
        const std::string original = "program a;\nbegin\nend.\n";
        WriteFile(source, original);
        WriteFile(backup, "old backup\n");
        FileStatus status;
        ASSERT_EQ(files.status(source, status, true), 0);
        {
            TemporaryJournal first(files);
            first.Open(journal, dir);
            first.CopyNote(source, original.size(), status)(copy, backup, false);
            ASSERT_EQ(first.Sync(), 0);
        }
        WriteFile(copy, c.copyWhole ? original : original.substr(0, 5));
        if (c.sourceReplaced) {
            WriteFile(source + ".new", "PROGRAM a;\nBEGIN\nEND.\n");
            ASSERT_EQ(std::rename((source + ".new").c_str(), source.c_str()), 0);
        }
        TemporaryJournal next(files);
        next.Open(journal, dir);
        EXPECT_FALSE(Exists(copy));
        EXPECT_EQ(ReadFile(backup), c.copyTakesBackup ? original : "old backup\n");
    }
}

}  // namespace
}  // namespace pellux
