// The workbench's cost as a user feels it, on an 80 by 25 screen held in memory, over a
// 10,000-line source:
//   - CPU per key press: the key handled by the Editor View and the whole screen drawn again
//     (the terminal's own output is not part of it);
//   - Reformat Source: from the command to the result window drawn beside the source (engine
//     run into memory, token check, scratch file written, window opened or reloaded, tiled).
//
//   workbench_bench [lines] [reformat rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/program.h"

using namespace pellux;

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A program of about `lines` lines: routines with declarations, loops, conditions and case
// statements, some of them crowded on one line, as real sources are.
std::string MakeProgram(int lines) {
    std::string text = "program Bench;\n\nuses Crt;\n\nvar\n  Total, Index: Integer;\n  Name: string;\n\n";
    int routine = 0;
    while (std::count(text.begin(), text.end(), '\n') < lines - 8) {
        const std::string n = std::to_string(routine++);
        text += "procedure Step" + n + "(Count: Integer; var Sum: Integer);\n"
                "var I, J: Integer; Flag: Boolean;\n"
                "begin\n"
                "  Sum := 0; Flag := False;\n"
                "  for I := 1 to Count do\n"
                "  begin\n"
                "    if (I mod 3 = 0) and not Flag then Sum := Sum + I * " + n + " else\n"
                "      Sum := Sum - 1;\n"
                "    J := I;\n"
                "    while J > 0 do begin J := J div 2; Inc(Sum) end;\n"
                "    case I mod 4 of\n"
                "      0: Flag := True;\n"
                "      1, 2: Flag := False;\n"
                "    else\n"
                "      Sum := Sum + 1\n"
                "    end\n"
                "  end;\n"
                "  { a comment for routine " + n + " }\n"
                "  WriteLn('Step " + n + " gives ', Sum)\n"
                "end;\n\n";
    }
    text += "begin\n  Total := 0;\n  Step0(10, Total);\n  WriteLn(Total)\nend.\n";
    return text;
}

struct AnswerYes : MessageBoxes {
    Command messageBox(std::string_view, MessageOptions) override { return cmYes; }
    Command inputBox(std::string_view, std::string_view, std::string&, int) override { return cmOK; }
};

struct KeyRun {
    const char* name;
    KeyCode key;
    int presses;
};

}  // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                  : std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / "pellux_workbench_bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "home");
    const std::string source = (dir / "BENCH.PAS").string();
    {
        std::ofstream out(source, std::ios::binary);
        out << MakeProgram(lines);
    }

    std::ostringstream console;
    Program program(console, nullptr, (dir / "home").string() + "/");
    AnswerYes boxes;
    program.messages.setBoxes(&boxes);
    MemoryBackend screen(80, 25);
    int status = 0;
    {
        PelluxApp app(screen, program);
        DesktopProgressWindow progress(app);
        program.progress.setWindow(&progress);
        TEditorView* view = app.OpenInWindow(source);
        if (view == nullptr) {
            std::fprintf(stderr, "cannot open %s\n", source.c_str());
            return 1;
        }
        app.Repaint();
        std::printf("source: %d lines, screen 80x25\n", view->document().LineCount());

        // Key presses: each handled and the screen drawn again.
        const KeyRun runs[] = {
            {"Down", kbDown, 3000},        {"PgDn", kbPgDn, 300},      {"PgUp", kbPgUp, 300},
            {"Right", kbRight, 500},       {"End", kbEnd, 500},        {"Home", kbHome, 500},
            // As many Backspaces as typed characters, within the widest line: the text is the same
            // again for the reformat.
            {"typing 'x'", KeyCode('x'), 30}, {"Backspace", kbBack, 30},
            {"Ctrl-PgDn", kbCtrlPgDn, 100}, {"Ctrl-PgUp", kbCtrlPgUp, 100},
        };
        double totalCpu = 0, worst = 0;
        int totalPresses = 0;
        view->MoveCursor(0, lines / 2);
        app.Repaint();
        for (const KeyRun& run : runs) {
            const double start = CpuSeconds();
            for (int i = 0; i < run.presses; ++i) {
                TEvent event = run.key < 256 ? TEvent::Char(static_cast<char>(run.key)) : TEvent::Key(run.key);
                app.HandleEvent(event);
                app.Repaint();
            }
            const double perKey = (CpuSeconds() - start) / run.presses;
            std::printf("  %-12s %6d presses  %8.1f us CPU per key with redraw\n", run.name, run.presses,
                        perKey * 1e6);
            totalCpu += perKey * run.presses;
            totalPresses += run.presses;
            worst = std::max(worst, perKey);
        }
        std::printf("key press with redraw: mean %.1f us CPU, slowest kind %.1f us\n",
                    totalCpu / totalPresses * 1e6, worst * 1e6);
        view->document().setModified(false);  // the typing above was undone by Backspace

        // Reformat Source, from the command to the result window drawn.
        std::vector<double> wall, cpu;
        for (int round = 0; round < rounds; ++round) {
            app.FindEditor(source)->owner->Select();
            app.FindEditor(source)->NoteFocus();
            const double w0 = WallSeconds(), c0 = CpuSeconds();
            app.ReformatSource();
            app.Repaint();
            wall.push_back(WallSeconds() - w0);
            cpu.push_back(CpuSeconds() - c0);
            if (program.abort.aborted()) {
                std::fprintf(stderr, "reformat aborted: %s\n", program.abort.lastReport().c_str());
                status = 1;
                break;
            }
        }
        if (!wall.empty()) {
            std::sort(wall.begin(), wall.end());
            std::sort(cpu.begin(), cpu.end());
            std::printf("Reformat Source to the result drawn (%zu rounds, first opens the window, the rest "
                        "reload it): min %.1f ms, median %.1f ms, max %.1f ms wall; median %.1f ms CPU\n",
                        wall.size(), wall.front() * 1e3, wall[wall.size() / 2] * 1e3, wall.back() * 1e3,
                        cpu[cpu.size() / 2] * 1e3);
        }
        for (TEditorView* v : EditorViews(*app.deskTop)) v->document().setModified(false);
        program.progress.setWindow(nullptr);
    }
    program.messages.setBoxes(nullptr);
    std::filesystem::remove_all(dir);
    return status;
}
