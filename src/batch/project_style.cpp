#include "batch/project_style.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "options/settings.h"
#include "platform/platform.h"

namespace pellux {

namespace {

// The directory as an absolute path without "." or ".." steps, so that one folder is looked up
// once however its sources are spelled.
std::string AbsoluteDirectory(const std::string& directory) {
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::absolute(directory.empty() ? std::string(".") : directory, error);
    if (error) return directory;
    return path.lexically_normal().string();
}

}  // namespace

std::string DirectoryPart(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

ProjectStyles::ProjectStyles(FileSystem& files, std::string preferenceFile,
                             std::string forcedStyle)
    : files_(files),
      preferenceFile_(std::move(preferenceFile)),
      forcedStyle_(std::move(forcedStyle)) {}

std::string ProjectStyles::SettingsFileFor(const std::string& sourceName) {
    return SettingsFileForDirectory(DirectoryPart(sourceName));
}

std::string ProjectStyles::SettingsFileForDirectory(const std::string& directory) {
    if (!forcedStyle_.empty()) return forcedStyle_;
    const std::string style = NearestProjectStyle(directory);
    return style.empty() ? preferenceFile_ : style;
}

std::string ProjectStyles::NearestProjectStyle(const std::string& directory) {
    if (const auto known = styleOfSpelling_.find(directory); known != styleOfSpelling_.end()) {
        return known->second;
    }
    std::string& spelled = styleOfSpelling_[directory];
    const std::string absolute = AbsoluteDirectory(directory);
    if (const auto known = styleOfDirectory_.find(absolute); known != styleOfDirectory_.end()) {
        return spelled = known->second;
    }
    std::string found;
    std::filesystem::path folder = absolute;
    while (true) {
        const std::string candidate = (folder / kProjectStyleName).string();
        FileStatus status;
        // Anything of that name counts, also what cannot be read: the check reports it.
        if (files_.status(candidate, status, true) == 0) {
            found = candidate;
            break;
        }
        if (!folder.has_relative_path()) break;  // the root
        folder = folder.parent_path();
    }
    styleOfDirectory_[absolute] = found;
    return spelled = found;
}

std::vector<std::string> ProjectStyles::CheckStylesFor(
    const std::vector<std::string>& filePatterns) {
    std::vector<std::string> styles;
    // Wildcards stand in the name only: a file pattern's sources all lie in its directory.
    for (const std::string& filePattern : filePatterns) {
        styles.push_back(SettingsFileForDirectory(DirectoryPart(filePattern)));
    }
    if (!forcedStyle_.empty()) styles.push_back(forcedStyle_);
    return CheckStyleFiles(styles);
}

std::vector<std::string> ProjectStyles::CheckStyleFiles(const std::vector<std::string>& styleFiles) {
    std::vector<std::string> problems;
    std::vector<std::string> checked;
    for (const std::string& style : styleFiles) {
        // Pellux.INI is read as always: the defaults where it is missing or damaged.
        if (style == preferenceFile_ && forcedStyle_ != style) continue;
        if (std::find(checked.begin(), checked.end(), style) != checked.end()) continue;
        checked.push_back(style);
        const std::string problem = StyleFileProblem(files_, style);
        if (!problem.empty()) problems.push_back(style + " -- damaged style file: " + problem);
    }
    return problems;
}

}  // namespace pellux
