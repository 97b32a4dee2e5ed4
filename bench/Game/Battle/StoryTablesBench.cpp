// The story's three tables read by the story manager (its splitter, strict number cells, the hit
// lists, the dictionaries and the dialogue groups) against what a user would write: the same bytes
// split by hand, the cells through std::from_chars into plain structs kept in std::unordered_map
// and std::vector over glibc's malloc. 60 heroes, 600 dialogue lines, 2,000 recorded steps.

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/ZemmoManager2.tav.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
using gamebattle::ZemmoManager2;
using tavrec::vm::New;
using tavrec::vm::Ref;
namespace String = tavrec::vm::String;

// The columns are an unread x, side, id, name, life and cell. The first row is x,1,100100,Hero
// 0,300,1. The sides cycle through 1, 2 and 3, twenty rows each.
std::string HeroText()
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "x," + std::to_string(1 + i % 3) + "," + std::to_string(100100 + i) + ",Hero " + std::to_string(i) + "," +
                std::to_string(300 + i) + "," + std::to_string(1 + i % 9) + "\r\n";
    return text;
}

// Ids run from 1 to 600 without repeats, over seven groups. The text holds a backslash and the
// letter n, not a line break, so splitting at line ends keeps the row whole.
std::string DialogueText()
{
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += std::to_string(i + 1) + "," + std::to_string(1 + i % 7) + "," + std::to_string(1 + i % 2) + ",201,card_" +
                std::to_string(i % 20) + ",Speaker," + std::to_string(i % 5) + ",A line of the story number " + std::to_string(i) +
                ".\\nSecond half.\r\n";
    return text;
}

// The kinds cycle from 1 to 7 and the number of columns depends on the kind, so a reader must look
// at the kind before it reads further.
std::string StepText()
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
    {
        const int kind = 1 + i % 7;
        text += std::to_string(i) + "," + std::to_string(kind);
        switch (kind)
        {
        case 1: text += ",201,2,Charge!,Vos"; break;
        // The last cell packs three hits, split by & and then by colons. The first two have four
        // fields and the third has five, so both lengths are read.
        case 2: text += ",1," + std::to_string(1 + i % 9) + ",2,2:1:-120:1&2:2:-80:1&2:3:-40:2:5"; break;
        case 4: text += ",7,3,1,5"; break;
        case 5: text += ",9002,1,5,2"; break;
        default: text += ",9001"; break;
        }
        text += "\r\n";
    }
    return text;
}

// The peer's records and reader.
using PlainString = std::basic_string<char, std::char_traits<char>, GlibcAllocator<char>>;
template <class T> using PlainVector = std::vector<T, GlibcAllocator<T>>;
template <class K, class V>
using PlainMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, GlibcAllocator<std::pair<const K, V>>>;

// ReadPlain fills this by position, the three numbers and then the name, so the order of the
// fields matters. The same holds for PlainLine.
struct PlainHero
{
    int id = 0, life = 0, cell = 0;
    PlainString name;
};
struct PlainLine
{
    uint32_t id = 0, group = 0, aspect = 0, speaker = 0, event = 0;
    PlainString portrait, name, text;
};
struct PlainHit
{
    int team = 0, cell = 0, hurt = 0, kind = 0, reflected = 0;
};
// What a step fills depends on its kind: texts for kind 1, hits for kind 2, and one to four of the
// numbers. The rest stay zero or empty.
struct PlainStep
{
    int id = 0, kind = 0;
    int numbers[4] = {};
    PlainString texts[2];
    PlainVector<PlainHit> hits;
};
struct PlainStory
{
    PlainVector<PlainHero> left, right;
    PlainHero boss;
    PlainMap<uint32_t, PlainLine> lines;
    // The groups point at the lines held in the map above. An unordered_map keeps its elements in
    // place when it rehashes, so the pointers last as long as those elements do.
    PlainMap<uint32_t, PlainVector<const PlainLine*>> groups;
    PlainMap<int, PlainStep> steps;
};

// The loop runs one step past the end to hand over the last piece, and tests for the end before it
// reads a character. Empty pieces are kept: "a,,b" gives three, and an empty text gives one.
template <class F> void EachPiece(std::string_view text, std::string_view separators, F f)
{
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos)
        {
            f(text.substr(start, i - start));
            start = i + 1;
        }
}

PlainVector<std::string_view> Cells(std::string_view line)
{
    PlainVector<std::string_view> cells;
    // Rows end in \r once split at \n, so cutting there keeps it out of the last cell and adds an
    // empty cell after it. The views point into the table's text, which must outlive them.
    EachPiece(line, ",\r", [&](std::string_view cell) { cells.push_back(cell); });
    return cells;
}

// A cell that does not start with a number gives 0, since from_chars leaves the value as it was on
// failure. Characters after the number are ignored.
template <class T> T Number(std::string_view cell)
{
    T value{};
    std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return value;
}

template <class F> void EachRow(const std::string& text, F f)
{
    EachPiece(text, "\n", [&](std::string_view line) {
        // Skips the empty piece after the final line end, and a line holding just \r.
        if (line.size() > 1)
            f(Cells(line));
    });
}

// Starts from an empty story, so each timed pass also frees what the pass before it built. Columns
// are read through at(), which throws if a row is too short.
[[gnu::noinline]] void ReadPlain(const std::string& heroes, const std::string& dialogue, const std::string& steps, PlainStory& story)
{
    story = PlainStory{};
    EachRow(heroes, [&](const PlainVector<std::string_view>& c) {
        PlainHero hero{Number<int>(c.at(2)), Number<int>(c.at(4)), Number<int>(c.at(5)), PlainString(c.at(3))};
        const int side = Number<int>(c.at(1));
        if (side == 1)
            story.left.push_back(std::move(hero));
        else if (side == 2)
            story.right.push_back(std::move(hero));
        else if (side == 3)
            story.boss = std::move(hero);
    });
    // Remembers the order of the rows, which the unordered map does not keep, so that each group
    // lists its lines as the table does.
    PlainVector<uint32_t> order;
    EachRow(dialogue, [&](const PlainVector<std::string_view>& c) {
        PlainLine line{Number<uint32_t>(c.at(0)), Number<uint32_t>(c.at(1)), Number<uint32_t>(c.at(2)), Number<uint32_t>(c.at(3)),
                       Number<uint32_t>(c.at(6)), PlainString(c.at(4)), PlainString(c.at(5)), PlainString(c.at(7))};
        order.push_back(line.id);
        story.lines.emplace(line.id, std::move(line));
    });
    for (uint32_t id : order)
    {
        const PlainLine& line = story.lines.at(id);
        story.groups[line.group].push_back(&line);
    }
    EachRow(steps, [&](const PlainVector<std::string_view>& c) {
        PlainStep step;
        step.id = Number<int>(c.at(0));
        step.kind = Number<int>(c.at(1));
        if (step.kind == 1)
        {
            step.numbers[0] = Number<int>(c.at(2));
            step.numbers[1] = Number<int>(c.at(3));
            step.texts[0] = PlainString(c.at(4));
            step.texts[1] = PlainString(c.at(5));
        }
        else if (step.kind == 2 || step.kind == 4 || step.kind == 5)
        {
            // Kind 2 has three numbers, because its column 5 is the cell with the hits. Kinds 4
            // and 5 have a fourth number there.
            for (int k = 0; k < (step.kind == 2 ? 3 : 4); ++k)
                step.numbers[k] = Number<int>(c.at(size_t(2 + k)));
            if (step.kind == 2)
                EachPiece(c.at(5), "&", [&](std::string_view entry) {
                    PlainHit hit;
                    int* fields[] = {&hit.team, &hit.cell, &hit.hurt, &hit.kind, &hit.reflected};
                    int k = 0;
                    EachPiece(entry, ":", [&](std::string_view field) {
                        // Fields are taken in order, those past the fifth are dropped and missing
                        // ones stay 0. So 2:1:-120:1 gives team 2, cell 1, hurt -120, kind 1 and
                        // reflected 0.
                        if (k < 5)
                            *fields[k++] = Number<int>(field);
                    });
                    step.hits.push_back(hit);
                });
        }
        else if (step.kind == 3 || step.kind == 6 || step.kind == 7)
            step.numbers[0] = Number<int>(c.at(2));
        story.steps.emplace(step.id, std::move(step));
    });
}

void BM_StoryTables_VsPlainSplit(benchmark::State& state)
{
    // The benchmark function can be called more than once in a process; the static makes the
    // runtime start on the first call only.
    static const bool s_Started = [] {
        tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        tavrec::vm::Runtime::ExpectAssemblies({"Game"});
        return true;
    }();
    (void)s_Started;
    const std::string heroes = HeroText(), dialogue = DialogueText(), steps = StepText();
    tavrec::gc::Root<ZemmoManager2> story(New<ZemmoManager2>().Get());
    tavrec::gc::Root<TavrecString> heroText(String::FromUtf8(heroes.c_str()));
    tavrec::gc::Root<TavrecString> dialogueText(String::FromUtf8(dialogue.c_str()));
    tavrec::gc::Root<TavrecString> stepText(String::FromUtf8(steps.c_str()));
    PlainStory plain;
    PairedSideBySide(
        state, 10, 2660, 1.5,
        [&] {
            story->OnHeroData(Ref<TavrecString>(heroText));
            story->OnDialougelianmeng(Ref<TavrecString>(dialogueText));
            // Comes after the dialogue table has been read, as the peer's grouping loop comes
            // after its lines.
            story->SetDlist();
            story->OnReadWardate(Ref<TavrecString>(stepText));
            KeepValue(story->DicCplayback->Count());
        },
        [&] {
            ReadPlain(heroes, dialogue, steps, plain);
            KeepValue(plain.steps.size());
        });
}
BENCHMARK(BM_StoryTables_VsPlainSplit)->Unit(benchmark::kMicrosecond);
}
