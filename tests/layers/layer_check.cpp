#include "layers/layer_check.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

namespace pellux::layers {

namespace {

namespace fs = std::filesystem;

const std::string kTableFile = "docs/architecture.md";
const std::string kEveryFolderAbove = "every folder above";

struct Layer {
    std::string folder;
    std::vector<std::string> mayInclude;
    std::vector<std::string> publicHeaders;
};

// The layers lowest first, as the table lists them.
struct LayerTable {
    std::vector<Layer> layers;

    // The folder's place in the order, or -1 when the table does not know it.
    int indexOf(const std::string& folder) const {
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (layers[i].folder == folder) return static_cast<int>(i);
        }
        return -1;
    }
};

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool ReadText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool IsRow(const std::string& line) {
    const std::string t = Trim(line);
    return !t.empty() && t.front() == '|';
}

bool IsSeparatorRow(const std::string& line) {
    return IsRow(line) && Trim(line).find_first_not_of("|-: ") == std::string::npos;
}

// The cells of a row "| a | b |", trimmed.
std::vector<std::string> Cells(const std::string& line) {
    std::string body = Trim(line);
    body.erase(0, 1);
    if (!body.empty() && body.back() == '|') body.pop_back();
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = body.find('|', start);
        cells.push_back(Trim(body.substr(start, bar == std::string::npos ? bar : bar - start)));
        if (bar == std::string::npos) return cells;
        start = bar + 1;
    }
}

// The names a cell gives in backticks.
std::vector<std::string> Names(const std::string& cell) {
    std::vector<std::string> names;
    for (std::size_t open = cell.find('`'); open != std::string::npos;) {
        const std::size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        names.push_back(cell.substr(open + 1, close - open - 1));
        open = cell.find('`', close + 1);
    }
    return names;
}

int ColumnOf(const std::vector<std::string>& header, const std::string& title) {
    const auto at = std::find(header.begin(), header.end(), title);
    return at == header.end() ? -1 : static_cast<int>(at - header.begin());
}

// Reads the first table of the "## Layers" section. What is wrong with the table itself goes to
// `violations`; a table that cannot be found at all comes back without layers.
LayerTable ReadLayerTable(const std::string& markdown, std::vector<std::string>& violations) {
    const std::vector<std::string> lines = Lines(markdown);
    auto complain = [&](std::size_t index, const std::string& why) {
        violations.push_back(kTableFile + ":" + std::to_string(index + 1) + ": " + why);
    };
    LayerTable table;
    std::size_t i = 0;
    while (i < lines.size() && Trim(lines[i]) != "## Layers") ++i;
    for (++i; i < lines.size() && !IsRow(lines[i]); ++i) {
        if (lines[i].starts_with("#")) break;  // the section ended without a table
    }
    if (i >= lines.size() || !IsRow(lines[i])) {
        violations.push_back(kTableFile + ": no layer table under \"## Layers\"");
        return table;
    }
    const std::vector<std::string> header = Cells(lines[i]);
    const int folderColumn = ColumnOf(header, "folder");
    const int mayColumn = ColumnOf(header, "may include");
    const int publicColumn = ColumnOf(header, "public headers");
    if (folderColumn < 0 || mayColumn < 0 || publicColumn < 0) {
        complain(i, "the layer table needs the columns folder, may include and public headers");
        return table;
    }
    if (++i < lines.size() && IsSeparatorRow(lines[i])) ++i;
    for (; i < lines.size() && IsRow(lines[i]); ++i) {
        const std::vector<std::string> cells = Cells(lines[i]);
        if (cells.size() != header.size()) {
            complain(i, "a row of the layer table needs " + std::to_string(header.size()) + " cells");
            continue;
        }
        const std::vector<std::string> folder = Names(cells[folderColumn]);
        if (folder.size() != 1) {
            complain(i, "a row of the layer table must name one folder");
            continue;
        }
        Layer layer{folder[0], {}, Names(cells[publicColumn])};
        if (table.indexOf(layer.folder) >= 0) {
            complain(i, "folder " + layer.folder + " is listed twice");
            continue;
        }
        const std::string& may = cells[mayColumn];
        if (may == kEveryFolderAbove) {
            for (const Layer& below : table.layers) layer.mayInclude.push_back(below.folder);
        } else {
            layer.mayInclude = Names(may);
            if (layer.mayInclude.empty() && !may.empty()) {
                complain(i, layer.folder + "'s may include cell names no folder: " + may);
            }
        }
        // A strict order: only folders already listed, so two folders never include each other.
        for (const std::string& lower : layer.mayInclude) {
            if (table.indexOf(lower) < 0) {
                complain(i, layer.folder + " may include " + lower + ", which is not listed before it");
            }
        }
        for (const std::string& offered : layer.publicHeaders) {
            if (!offered.starts_with(layer.folder + "/")) {
                complain(i, "public header " + offered + " is not in folder " + layer.folder);
            }
        }
        table.layers.push_back(layer);
    }
    if (table.layers.empty()) complain(i - 1, "the layer table lists no folder");
    return table;
}

struct Include {
    int line;
    std::string name;  // as written between the quotes
};

// The quoted includes of a file; system includes (<...>) name nothing of ours.
std::vector<Include> QuotedIncludes(const std::string& text) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]*)")re");
    std::vector<Include> includes;
    const std::vector<std::string> lines = Lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        if (std::regex_search(lines[i], match, include)) {
            includes.push_back({static_cast<int>(i + 1), match[1].str()});
        }
    }
    return includes;
}

// Every .h and .cpp file under `src`, in the order of their paths.
std::vector<fs::path> SourceFiles(const fs::path& src) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(src, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& path = it->path();
        if (it->is_regular_file() && (path.extension() == ".h" || path.extension() == ".cpp")) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.generic_string() < b.generic_string();
    });
    return files;
}

// The folder of a path relative to src/: its first part; "" for a file directly in src/.
std::string FolderOf(const fs::path& relative) {
    if (std::distance(relative.begin(), relative.end()) < 2) return "";
    return relative.begin()->string();
}

std::string Unknown(const std::string& folder) {
    if (folder.empty()) return "a file directly in src/ belongs to no folder of the layer table";
    return "folder " + folder + " is not in the layer table";
}

// Where an include leads, relative to src/, or why it leads nowhere of ours.
struct Target {
    fs::path path;
    std::string problem;
};

// As the compiler looks for a quoted include: beside the including file first, then in src/ (the
// include directory); a "./" or "../" path is meant from the including file only.
Target Locate(const fs::path& src, const fs::path& includer, const std::string& name) {
    const fs::path beside = (includer.parent_path() / name).lexically_normal();
    const bool fromHere = name.starts_with("./") || name.starts_with("../");
    std::error_code error;
    const fs::path found =
        fromHere || fs::exists(beside, error) ? beside : (src / name).lexically_normal();
    const fs::path relative = found.lexically_relative(src);
    if (relative.empty() || *relative.begin() == "..") return {{}, "resolves outside src/"};
    if (!fs::is_regular_file(found, error)) return {{}, "names no file under src/"};
    return {relative, ""};
}

// Why folder `from` may not include `header` of folder `to` (another folder); "" when it may.
std::string Breach(const LayerTable& table, const std::string& from, const std::string& to,
                   const std::string& header) {
    const int fromIndex = table.indexOf(from);
    const int toIndex = table.indexOf(to);
    if (fromIndex < 0) return Unknown(from);
    if (toIndex < 0) return Unknown(to);
    if (!Contains(table.layers[fromIndex].mayInclude, to)) {
        return from + " may not include " + to +
               (toIndex > fromIndex ? " (an upper layer)" : " (not among the folders it may include)");
    }
    if (!Contains(table.layers[toIndex].publicHeaders, header)) {
        return header + " is not a public header of " + to;
    }
    return "";
}

void CheckFile(const LayerTable& table, const fs::path& src, const fs::path& file,
               std::vector<std::string>& violations) {
    const fs::path relative = file.lexically_relative(src);
    const std::string shown = "src/" + relative.generic_string();
    const std::string folder = FolderOf(relative);
    std::string text;
    if (!ReadText(file, text)) {
        violations.push_back(shown + ": cannot be read");
        return;
    }
    bool leavesFolder = false;
    for (const Include& include : QuotedIncludes(text)) {
        const Target target = Locate(src, file, include.name);
        std::string why = target.problem;
        if (why.empty()) {
            const std::string to = FolderOf(target.path);
            if (to == folder) continue;  // within a folder anything goes
            leavesFolder = true;
            why = Breach(table, folder, to, target.path.generic_string());
        }
        if (!why.empty()) {
            violations.push_back(shown + ":" + std::to_string(include.line) + ": #include \"" +
                                 include.name + "\": " + why);
        }
    }
    // A file of an unknown folder that includes nothing outside it is still unknown.
    if (!leavesFolder && table.indexOf(folder) < 0) violations.push_back(shown + ": " + Unknown(folder));
}

}  // namespace

std::vector<std::string> CheckLayers(const std::string& root) {
    std::vector<std::string> violations;
    std::string markdown;
    if (!ReadText(fs::path(root) / kTableFile, markdown)) return {kTableFile + ": cannot be read"};
    const LayerTable table = ReadLayerTable(markdown, violations);
    if (table.layers.empty()) return violations;  // nothing to check the includes against
    const fs::path src = (fs::path(root) / "src").lexically_normal();
    if (!fs::is_directory(src)) {
        violations.push_back("src/: no such folder");
        return violations;
    }
    for (const fs::path& file : SourceFiles(src)) CheckFile(table, src, file, violations);
    return violations;
}

}  // namespace pellux::layers
