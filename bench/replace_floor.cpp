// The least the durable replacement of a folder's files costs on its file system, without any
// formatting: the file steps of a batch run and nothing else. Per file, a backup made as a
// second name of the original, a new text (the file's own bytes) written beside it; per group
// of files, every original and new text synced at once on a few threads, the directory synced,
// each new text renamed over its source, the directory synced again. What a batch run takes
// beyond this is its own work; this much is the disk's.
//
//   replace_floor DIRECTORY [GROUP_FILES] [SYNC_THREADS]
// Defaults: groups of 256 files, 32 threads. The files of DIRECTORY are replaced (with the same
// bytes) and get backups named NAME.bak: give it a copy. Prints the time in milliseconds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct StagedFile {
    std::string source, backup, temporary;
    int backupHandle = -1, textHandle = -1;
};

std::vector<std::string> FileNames(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWhole(const std::string& path) {
    std::string bytes;
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) return bytes;
    char buffer[1 << 16];
    ssize_t got;
    while ((got = ::read(handle, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(handle);
    return bytes;
}

bool Stage(StagedFile& file, const std::string& text) {
    if (::link(file.source.c_str(), file.backup.c_str()) != 0) return false;
    file.backupHandle = ::open(file.backup.c_str(), O_RDONLY | O_CLOEXEC);
    file.textHandle = ::open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return file.backupHandle >= 0 && file.textHandle >= 0 &&
           ::write(file.textHandle, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Every original in full (its new name) and every new text's data, `threads` at a time.
void SyncAll(const std::vector<StagedFile>& group, int threads) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (std::size_t k; (k = next++) < 2 * group.size();) {
                const StagedFile& file = group[k / 2];
                if (k % 2 == 0) {
                    ::fsync(file.backupHandle);
                } else {
                    ::fdatasync(file.textHandle);
                }
            }
        });
    }
    for (std::thread& thread : pool) thread.join();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: replace_floor DIRECTORY [GROUP_FILES] [SYNC_THREADS]\n");
        return 2;
    }
    const std::string directory = argv[1];
    const std::size_t groupFiles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 256;
    const int threads = argc > 3 ? std::max(1, std::atoi(argv[3])) : 32;
    const std::vector<std::string> names = FileNames(directory);
    std::vector<std::string> texts;
    for (const std::string& name : names) texts.push_back(ReadWhole(directory + "/" + name));

    const auto start = std::chrono::steady_clock::now();
    const int directoryHandle = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t first = 0; first < names.size(); first += groupFiles) {
        std::vector<StagedFile> group;
        for (std::size_t i = first; i < std::min(names.size(), first + groupFiles); ++i) {
            const std::string path = directory + "/" + names[i];
            StagedFile& file = group.emplace_back(
                StagedFile{path, path + ".bak", directory + "/." + names[i] + ".new"});
            if (!Stage(file, texts[i])) {
                std::perror(path.c_str());
                return 1;
            }
        }
        SyncAll(group, threads);
        ::fsync(directoryHandle);
        for (StagedFile& file : group) {
            ::rename(file.temporary.c_str(), file.source.c_str());
            ::close(file.backupHandle);
            ::close(file.textHandle);
        }
        ::fsync(directoryHandle);
    }
    ::close(directoryHandle);
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    std::printf("%.0f\n", ms.count());
    return 0;
}
