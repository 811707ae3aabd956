// Project styles: which settings file a non-interactive run formats a source with.
//
// `--style FILE` names one style file for every source of the run. Without it, the nearest
// `.pellux.sty` (a style file as Save Style writes it) in the source's directory or a folder
// above it is that source's style, so that editors, colleagues and CI format a tree alike; with
// none, Pellux.INI as always. A run only reads these files.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace pellux {

class FileSystem;

// The project style file's name.
inline constexpr const char* kProjectStyleName = ".pellux.sty";

class ProjectStyles {
public:
    // `preferenceFile` is Pellux.INI; `forcedStyle` the file of --style, or empty.
    ProjectStyles(FileSystem& files, std::string preferenceFile, std::string forcedStyle);

    // The settings file for a source (a path, or a name in the current directory).
    std::string SettingsFileFor(const std::string& sourceName);
    // The same for sources in `directory` ("" or "." for the current directory).
    std::string SettingsFileForDirectory(const std::string& directory);

    // Every style file the sources of these file patterns (names or wildcards, as in batch
    // mode) would use, checked before any file is touched. Empty when all are fine; otherwise
    // one line per damaged file: NAME + " -- damaged style file: " + what is wrong.
    std::vector<std::string> CheckStylesFor(const std::vector<std::string>& filePatterns);
    // The same for the given settings files (Pellux.INI among them is not checked).
    std::vector<std::string> CheckStyleFiles(const std::vector<std::string>& styleFiles);

private:
    std::string NearestProjectStyle(const std::string& directory);

    FileSystem& files_;
    std::string preferenceFile_;
    std::string forcedStyle_;
    std::map<std::string, std::string> styleOfDirectory_;  // absolute directory -> style or ""
    // The same by the directory as it was given: a command-line run keeps its current
    // directory, so a spelling keeps its meaning and costs no getcwd after the first time.
    std::map<std::string, std::string> styleOfSpelling_;
};

// The directory part of a name or pattern, with its final "/" ("" for a bare name).
std::string DirectoryPart(const std::string& name);

}  // namespace pellux
