// Shared pieces of the traversal tests: a port whose "windows" are plain documents, boxes that
// record every message, and a fixture that writes units into a temporary directory.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_test_support.h"
#include "symbols/symbols_test_support.h"
#include "symbols/traversal.h"

namespace pellux::symbols_testing {

// Windows are documents with the name they were opened under; the current one is the Current
// Editor. Find Editor compares names exactly (the files of a test have one name each).
class DocumentPort : public TraversalPort {
public:
    struct Window {
        std::string fileName;
        std::unique_ptr<SourceDocument> document;
        bool readOnly = false;
    };

    SourceDocument* CurrentDocument() override {
        return current >= 0 ? windows[static_cast<std::size_t>(current)].document.get() : nullptr;
    }
    SourceDocument* FindEditorDocument(const std::string& fileName) override {
        const int i = IndexOf(fileName);
        return i >= 0 ? windows[static_cast<std::size_t>(i)].document.get() : nullptr;
    }
    bool SelectEditor(const std::string& fileName) override {
        const int i = IndexOf(fileName);
        if (i >= 0) current = i;
        return i >= 0;
    }
    bool OpenDocumentWindow(const std::string& fileName, std::unique_ptr<SourceDocument> document,
                            const LoadReport& load) override {
        windows.push_back(Window{fileName, std::move(document), !load.clean()});
        current = static_cast<int>(windows.size()) - 1;
        ++opened;
        return true;
    }
    void MoveCursor(int column, int line) override {
        if (SourceDocument* d = CurrentDocument())
            d->SetCursor(static_cast<std::int16_t>(column), static_cast<std::int16_t>(line));
    }
    void SyncView() override { ++syncs; }
    TextEncoding CurrentEncoding() override { return encoding; }

    // Closes the window of `fileName` (its document goes with it).
    void Close(const std::string& fileName) {
        const int i = IndexOf(fileName);
        if (i < 0) return;
        windows.erase(windows.begin() + i);
        current = windows.empty() ? -1 : 0;
    }
    int IndexOf(const std::string& fileName) const {
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (windows[i].fileName == fileName) return static_cast<int>(i);
        return -1;
    }
    const std::string& CurrentName() const {
        static const std::string none;
        return current >= 0 ? windows[static_cast<std::size_t>(current)].fileName : none;
    }

    std::vector<Window> windows;
    int current = -1;
    int opened = 0;
    int syncs = 0;
    TextEncoding encoding = TextEncoding::Utf8;  // every window's
};

using RecordedBoxes = engine_testing::RecordingBoxes;

inline std::string LastText(const RecordedBoxes& boxes) {
    return boxes.texts.empty() ? std::string() : boxes.texts.back();
}

// A program with recorded boxes, a port and a traversal on it; sources in the temporary
// directory, which is also the current directory while a test runs.
class TraversalFixture : public SymbolsFixture {
protected:
    void SetUp() override {
        SymbolsFixture::SetUp();
        program_->messages.setInteractive(true);
        program_->messages.setBoxes(&boxes_);
        std::error_code ignored;
        savedDirectory_ = std::filesystem::current_path(ignored).string();
        std::filesystem::current_path(dir_, ignored);
        traversal_ = std::make_unique<Traversal>(program_->engine, port_, dir_ + "/home");
    }
    void TearDown() override {
        traversal_.reset();
        port_.windows.clear();
        program_->messages.setBoxes(nullptr);
        std::error_code ignored;
        std::filesystem::current_path(savedDirectory_, ignored);
        SymbolsFixture::TearDown();
    }

    // Writes the source and opens it in a window of its own, made current.
    SourceDocument& Open(const std::string& name, std::string_view text) {
        const std::string path = WriteSource(name, text);
        port_.OpenDocumentWindow(path, Load(path), LoadReport{});
        return *port_.CurrentDocument();
    }

    // The `Path` setting as the preference file holds it.
    void SetPath(const std::string& path) {
        Settings settings = DefaultSettings();
        settings.path = path;
        WriteBytes(dir_ + "/Pellux.INI", SerializeSettings(settings));
        program_->settings.ApplySettings();
    }

    // The cursor on the first character of the n-th (from 0) `needle` of line `line`, moved
    // by `offset`.
    static TextPosition Where(SourceDocument& document, int line, std::string_view needle,
                              int offset = 0, int nth = 0) {
        const std::string& text = document.GetLine(static_cast<std::int16_t>(line));
        std::size_t at = text.find(needle);
        for (int i = 0; i < nth && at != std::string::npos; ++i) at = text.find(needle, at + 1);
        EXPECT_NE(at, std::string::npos) << "no \"" << needle << "\" in line " << line;
        if (at == std::string::npos) return TextPosition{0, static_cast<std::int16_t>(line)};
        return TextPosition{static_cast<std::int16_t>(static_cast<int>(at) + offset),
                            static_cast<std::int16_t>(line)};
    }
    // The last character of the n-th `needle` of line `line`: where a jump to its declaration
    // puts the cursor.
    static TextPosition LastOf(SourceDocument& document, int line, std::string_view needle,
                               int nth = 0) {
        return Where(document, line, needle, static_cast<int>(needle.size()) - 1, nth);
    }
    static void Put(SourceDocument& document, TextPosition p) {
        document.SetCursor(p.column, p.line);
    }

    // Forgets the messages shown so far.
    void ClearBoxes() {
        boxes_.texts.clear();
        boxes_.options.clear();
    }
    void ExpectNoBox() const { EXPECT_TRUE(boxes_.texts.empty()) << LastText(boxes_); }
    // Exactly one message was shown since ClearBoxes: `text`, with `options`.
    void ExpectOneBox(const std::string& text, MessageOptions options) const {
        ASSERT_EQ(boxes_.texts.size(), 1u) << LastText(boxes_);
        EXPECT_EQ(boxes_.texts[0], text);
        EXPECT_EQ(boxes_.options[0], options);
    }

    std::string Current() const { return port_.CurrentName(); }
    TextPosition Cursor() { return port_.CurrentDocument()->GetCursor(); }

    RecordedBoxes boxes_;
    DocumentPort port_;
    std::unique_ptr<Traversal> traversal_;
    std::string savedDirectory_;
};

}  // namespace pellux::symbols_testing

namespace pellux {
inline std::ostream& operator<<(std::ostream& out, const TextPosition& p) {
    return out << "(col " << p.column << ", line " << p.line << ')';
}
}  // namespace pellux
