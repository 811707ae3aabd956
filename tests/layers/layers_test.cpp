/*
 * Runs CheckLayers twice over: once on the project's own source tree, which must give no breaches,
 * and once per row of a case table, each on a throwaway copy of a small fixture tree. A case's
 * files are written over its copy before the check runs, and the lines it returns are compared
 * whole with the ones the case wants. The copies share one temporary directory, made before the
 * test body and removed after it, so the fixture in the source tree is never written to.
 */
#include "layers/layer_check.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pellux::layers {
namespace {

namespace fs = std::filesystem;

// Puts each breach on a line of its own for a failure message; an empty list gives an empty
// string.
std::string Listed(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& line : lines) s += line + "\n";
    return s;
}

TEST(Layers, SourceTreeKeepsToTheLayerTable) {
    const std::vector<std::string> violations = CheckLayers(PELLUX_SOURCE_DIR);
    EXPECT_TRUE(violations.empty()) << Listed(violations);
}

// The fixture tree (tests/layers/fixture) keeps its layers; each case adds or replaces a few of its
// files in a copy and names every line the check must give.
struct Case {
    std::string name;
    std::map<std::string, std::string> files;  // path in the tree -> its bytes
    // Compared as a whole vector, so order and count matter as much as the text: an extra breach
    // fails the case just as a lacking one does.
    std::vector<std::string> want;
};

const std::string kStrictOrderBroken =
    "## Layers\n"
    "| folder | may include | public headers | offers |\n"
    "|---|---|---|---|\n"
    "| `base` | `mid` | `base/base.h` | |\n"
    "| `mid` | `base`, `nowhere` | `mid/mid.h`, `mid/extra.h` | |\n"
    "| `side` | `base`, `side` | `side/side.h` | |\n"
    "| `top` | every folder above | | |\n";

// Rows 4 to 6 read well, and each of the rows 7 to 10 breaks a different rule, so one bad row must
// not keep the later ones from being reported.
const std::string kRowsThatDoNotRead =
    "## Layers\n"
    "| folder | may include | public headers | offers |\n"
    "|---|---|---|---|\n"
    "| `base` | | `base/base.h` | |\n"
    "| `mid` | `base` | `mid/mid.h`, `mid/extra.h` | |\n"
    "| `side` | `base` | `side/side.h` | |\n"
    "| `mid` | `base` | `mid/mid.h` | |\n"
    "| `spare` | `base` |\n"
    "| `later` | every folder below | | |\n"
    "| `top` | every folder above | `mid/top.h` | |\n";

// Has to stay below the two table strings: objects at namespace scope are initialized in order of
// definition within a file, and the rows copy those strings. The first case adds nothing and wants
// nothing, which shows that the lines wanted by the others come from their own files. Paths are
// resolved before they are judged: from src/top, "../mid/./../base/detail.h" ends at
// base/detail.h, so the breach names base and not mid.
const std::vector<Case> kCases = {
    {"clean tree", {}, {}},
    {"upward include",
     {{"src/base/up.cpp", "#include \"base/base.h\"\n#include \"mid/mid.h\"\n"}},
     {"src/base/up.cpp:2: #include \"mid/mid.h\": base may not include mid (an upper layer)"}},
    {"sideways pair",
     {{"src/mid/pair.cpp", "#include \"side/side.h\"\n"},
      {"src/side/pair.cpp", "#include \"mid/mid.h\"\n"}},
     {"src/mid/pair.cpp:1: #include \"side/side.h\": mid may not include side (an upper layer)",
      "src/side/pair.cpp:1: #include \"mid/mid.h\": side may not include mid (not among the "
      "folders it may include)"}},
    {"header that is not public",
     {{"src/top/inner.cpp", "#include \"mid/mid.h\"\n#include \"base/detail.h\"\n"}},
     {"src/top/inner.cpp:2: #include \"base/detail.h\": base/detail.h is not a public header of "
      "base"}},
    {"unknown folder",
     {{"src/extra/e.h", "#pragma once\n"},
      {"src/extra/e.cpp", "#include \"e.h\"\n#include \"base/base.h\"\n"},
      {"src/top/uses.cpp", "#include \"extra/e.h\"\n"},
      {"src/loose.h", "#pragma once\n"}},
     {"src/extra/e.cpp:2: #include \"base/base.h\": folder extra is not in the layer table",
      "src/extra/e.h: folder extra is not in the layer table",
      "src/loose.h: a file directly in src/ belongs to no folder of the layer table",
      "src/top/uses.cpp:1: #include \"extra/e.h\": folder extra is not in the layer table"}},
    {"../ path into another folder",
     {{"src/base/climb.cpp", "#include \"../mid/mid.h\"\n"},
      {"src/top/climb.cpp", "#include \"../mid/./../base/detail.h\"\n"}},
     {"src/base/climb.cpp:1: #include \"../mid/mid.h\": base may not include mid (an upper layer)",
      "src/top/climb.cpp:1: #include \"../mid/./../base/detail.h\": base/detail.h is not a public "
      "header of base"}},
    {"include that leads nowhere of ours",
     {{"src/top/out.cpp",
       "#include \"../../docs/architecture.md\"\n#include \"mid/gone.h\"\n#include \"../mid/gone.h\"\n"}},
     {"src/top/out.cpp:1: #include \"../../docs/architecture.md\": resolves outside src/",
      "src/top/out.cpp:2: #include \"mid/gone.h\": names no file under src/",
      "src/top/out.cpp:3: #include \"../mid/gone.h\": names no file under src/"}},
    {"table that is not a strict order",
     {{"docs/architecture.md", kStrictOrderBroken}},
     {"docs/architecture.md:4: base may include mid, which is not listed before it",
      "docs/architecture.md:5: mid may include nowhere, which is not listed before it",
      "docs/architecture.md:6: side may include side, which is not listed before it"}},
    {"table rows that do not read",
     {{"docs/architecture.md", kRowsThatDoNotRead}},
     {"docs/architecture.md:7: folder mid is listed twice",
      "docs/architecture.md:8: a row of the layer table needs 4 cells",
      "docs/architecture.md:9: later's may include cell names no folder: every folder below",
      "docs/architecture.md:10: public header mid/top.h is not in folder top"}},
    {"no table in the section",
     {{"docs/architecture.md",
       "## Layers\n\nTo come.\n\n## Next\n\n| folder | may include | public headers | offers |\n"
       "|---|---|---|---|\n| `base` | | `base/base.h` | |\n"}},
     {"docs/architecture.md: no layer table under \"## Layers\""}},
};

class LayerCheckFixture : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "/pellux-layers-XXXXXX";
        // mkdtemp replaces the X's in the buffer it is given, so the string must be writable, and
        // dir_ takes the path only after the call has succeeded.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Every case's copy lies under dir_, so one call removes them all.
    void TearDown() override { fs::remove_all(dir_); }

    // A copy of the fixture tree with `files` written into it.
    std::string tree(const std::string& name, const std::map<std::string, std::string>& files) {
        const std::string root = dir_ + "/" + name;
        // Without the recursive option the files in subfolders would be left out. The target must
        // be new for each case, as copying onto files that already exist throws.
        fs::copy(std::string(PELLUX_SOURCE_DIR) + "/tests/layers/fixture", root,
                 fs::copy_options::recursive);
        for (const auto& [path, bytes] : files) {
            test_files::MakeDirectory(fs::path(root + "/" + path).parent_path());
            test_files::WriteFile(root + "/" + path, bytes);
        }
        return root;
    }

    std::string dir_;
};

TEST_F(LayerCheckFixture, CatchesEachBreachWithItsFileLineAndInclude) {
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.name);
        // The copy is named by index because case names are not fit for paths: one begins with
        // "../" and would lead out of the temporary directory.
        const std::vector<std::string> got = CheckLayers(tree("case" + std::to_string(i), c.files));
        // An EXPECT rather than an ASSERT, so a failing case does not stop the ones after it.
        EXPECT_EQ(got, c.want) << Listed(got);
    }
}

}  // namespace
}  // namespace pellux::layers
