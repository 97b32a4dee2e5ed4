// Chat lines with emoticons: the text split at its codes, the pieces laid out in a row that
// continues on the next line, labels and faces pooled, and the dialogue form's reveal.

#include "Game/UI/Chat/CDialogueChatBase.tav.h"
#include "Game/UI/Chat/ChatItem.tav.h"
#include "Managed/UIKit/KitStrings.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::CDialogueChatBase;
using gameui::ChatItem;

std::string Utf8(tavrec::vm::StringRef text)
{
    return text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text.Get()) : std::string();
}

// One laid-out item: a label's text without the closing markup, or a face as <code>.
struct Laid
{
    std::string shown;
    int x, y, width;
    bool active;
};

class ChatTextTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_Log.emplace();
        m_Prefabs = MakeObject("Prefabs").Get();
        m_Label = MakeObject("Label", m_Prefabs.Get()).Get();
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(m_Label.Get());
        label->set_trueTypeFont(MakeFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 16));
        label->set_fontSize(16);
        label->set_overflowMethod(uikit::UILabel::Overflow::ResizeFreely);
        Ref<uikit::UIAtlas> atlas = MakeAtlas("Faces", {"{1}", "{12}"});
        Ref<uikit::UISprite> face = MakeSprite(m_Prefabs.Get(), atlas.Get(), "{1}", 0);
        face->set_width(24);
        face->set_height(24);
        m_Face = face->get_gameObject().Get();
    }
    void TearDown() override
    {
        m_Log.reset();
        ScriptFrameTest::TearDown();
    }
    template <class Line> Ref<Line> MakeLine(int maxWidth)
    {
        Ref<Line> line = Add<Line>(MakeObject("Line").Get());
        line->Label = m_Label.Get();
        line->FacePrefab = m_Face.Get();
        line->infoColor = Text("");
        line->MaxLineWidth = maxWidth;
        line->Prefabs = tavrec::vm::New<tavrec::vm::corlib::List<tavrec::vm::StringRef>>();
        line->Prefabs->Add(Text("{1}"));
        line->Prefabs->Add(Text("{12}"));
        return line;
    }
    // The line's items in the order they were made.
    static std::vector<Laid> Items(engine::GameObject* line)
    {
        std::vector<Laid> items;
        Ref<engine::Transform> t = line->get_transform();
        for (int i = 0; i < t->get_childCount(); ++i)
        {
            Ref<engine::GameObject> go = t->GetChild(i)->get_gameObject();
            const engine::Vector3 at = go->get_transform()->get_localPosition();
            Laid laid{"", int(at.x), int(at.y), 0, go->get_activeSelf()};
            if (Ref<uikit::UILabel> label = go->GetComponent<uikit::UILabel>(); engine::Object::op_Implicit(label))
            {
                laid.shown = Utf8(label->get_text());
                if (laid.shown.size() >= 3 && laid.shown.compare(laid.shown.size() - 3, 3, "[-]") == 0)
                    laid.shown.resize(laid.shown.size() - 3);
                laid.width = label->get_width();
            }
            else if (Ref<uikit::UISprite> face = go->GetComponent<uikit::UISprite>(); engine::Object::op_Implicit(face))
            {
                laid.shown = "<" + Utf8(face->get_spriteName()) + ">";
                laid.width = face->get_width();
            }
            items.push_back(laid);
        }
        return items;
    }
    static std::vector<std::string> Shown(engine::GameObject* line, bool activeOnly = false)
    {
        std::vector<std::string> shown;
        for (const Laid& item : Items(line))
            if (!activeOnly || item.active)
                shown.push_back(item.shown);
        return shown;
    }
    template <class Line> static std::vector<std::string> Pieces()
    {
        std::vector<std::string> pieces;
        for (int i = 0; i < Line::list->Count(); ++i)
        {
            Ref<typename Line::LabelType> piece = Line::list->Get(i);
            pieces.push_back((piece->type == Line::InfoType::Face ? "F:" : "T:") + Utf8(piece->info));
        }
        return pieces;
    }

    std::optional<ovrintest::LogCapture> m_Log;
    tavrec::gc::Root<engine::GameObject> m_Prefabs, m_Label, m_Face;
};

// The texts as pieces and as the line shows them: codes with digits only are faces when known and
// their braces-and-digits text otherwise; after the last code comes a text piece, even empty.
TEST_F(ChatTextTest, ATextIsSplitAtItsCodesAndShownInPieces)
{
    const std::string fifty = "{" + std::string(50, '7') + "}";
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> pieces;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"no codes", "hello", {"T:hello"}, {"hello"}},
        {"exactly one code", "{1}", {"F:{1}", "T:"}, {"<{1}>", ""}},
        {"an unknown code keeps its braces", "a{7}b", {"T:a", "F:{7}", "T:b"}, {"a", "{7}", "b"}},
        {"two equal codes and the text between", "{1}x{1}", {"F:{1}", "T:x", "F:{1}", "T:"},
         {"<{1}>", "x", "<{1}>", ""}},
        {"a longer known code", "hi{12}", {"T:hi", "F:{12}", "T:"}, {"hi", "<{12}>", ""}},
        {"braces around nothing or non-digits", "{}{a}{ 1}", {"T:{}{a}{ 1}"}, {"{}{a}{ 1}"}},
        {"unmatched braces", "{1{12", {"T:{1{12"}, {"{1{12"}},
        {"a code of 50 digits", "x" + fifty, {"T:x", "F:" + fifty, "T:"}, {"x", fifty, ""}},
        {"control characters stay text", "a\x01\tb", {"T:a\x01\tb"}, {"a\x01\tb"}},
        {"empty", "", {}, {}},
        {"a code between words of another script", "你好{1}再见", {"T:你好", "F:{1}", "T:再见"}, {"你好", "<{1}>", "再见"}},
        // Digits of other scripts are digits too; a brace before other characters is not a code.
        {"a code of another script's digits", "好{1}友{\u0661\u0662}{\uff11}", {"T:好", "F:{1}", "T:友", "F:{\u0661\u0662}", "F:{\uff11}", "T:"},
         {"好", "<{1}>", "友", "{\u0661\u0662}", "{\uff11}", ""}},
        {"braces around other characters", "{好}{1好}{12}", {"T:{好}{1好}", "F:{12}", "T:"}, {"{好}{1好}", "<{12}>", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<ChatItem> line = MakeLine<ChatItem>(540);
        line->set_text(Text(c.text.c_str()));
        EXPECT_EQ(Utf8(line->get_text()), c.text);
        EXPECT_EQ(Pieces<ChatItem>(), c.pieces);
        EXPECT_EQ(Shown(line->get_gameObject().Get()), c.shown);
    }
}

// A piece wider than the rest of the line goes on one label per line: the chat line continues past
// the first label (the name) + 12, the dialogue at 12; each line 30 lower, none past the width, and
// the labels together hold the whole text. A face that does not fit starts the next line.
TEST_F(ChatTextTest, AWidePieceContinuesOnTheNextLines)
{
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor";
    for (bool dialogue : {false, true})
    {
        SCOPED_TRACE(dialogue ? "dialogue" : "chat line");
        Ref<engine::GameObject> go;
        if (dialogue)
        {
            Ref<CDialogueChatBase> line = MakeLine<CDialogueChatBase>(200);
            line->set_text(Text(("Name:" + std::string("{1}") + words + "{1}").c_str()));
            line->SetOffset();
            go = line->get_gameObject();
        }
        else
        {
            Ref<ChatItem> line = MakeLine<ChatItem>(200);
            line->set_text(Text(("Name:" + std::string("{1}") + words + "{1}").c_str()));
            go = line->get_gameObject();
        }
        const std::vector<Laid> items = Items(go.Get());
        ASSERT_GE(items.size(), 5u);
        const int nameWidth = items[0].width;
        EXPECT_EQ(items[0].shown, "Name:");
        EXPECT_EQ(items[0].x, 10);
        EXPECT_EQ(items[0].y, -6);
        EXPECT_EQ(items[1].shown, "<{1}>");
        EXPECT_EQ(items[1].x, 10 + nameWidth);
        std::string joined;
        int lines = 1;
        for (size_t i = 2; i + 2 < items.size(); ++i)
        {
            const Laid& item = items[i];
            joined += item.shown;
            EXPECT_LE(item.x + item.width, 200) << item.shown;
            if (i > 2)
            {
                EXPECT_EQ(item.x, dialogue ? 12 : nameWidth + 12) << item.shown;
                EXPECT_EQ(item.y, items[i - 1].y - 30) << item.shown;
                ++lines;
            }
        }
        EXPECT_GE(lines, 3);
        EXPECT_EQ(joined, words);
        const Laid& last = items[items.size() - 3];
        const Laid& face = items[items.size() - 2];
        EXPECT_EQ(face.shown, "<{1}>");
        if (last.x + last.width + 24 > 200)
        {
            EXPECT_EQ(face.x, nameWidth + 12);
            EXPECT_EQ(face.y, last.y - 30);
        }
        else
        {
            EXPECT_EQ(face.x, last.x + last.width);
            EXPECT_EQ(face.y, last.y);
        }
        for (const Laid& item : items)
            EXPECT_TRUE(item.active);
    }
}

// A face that does not fit the rest of the line starts the next one past the name.
TEST_F(ChatTextTest, AFaceThatDoesNotFitStartsTheNextLine)
{
    Ref<ChatItem> line = MakeLine<ChatItem>(60);
    line->set_text(Text("Nm{1}{1}{1}{1}"));
    const std::vector<Laid> items = Items(line->get_gameObject().Get());
    ASSERT_EQ(items.size(), 6u);
    const int nameWidth = items[0].width;
    int x = 10 + nameWidth, y = -6;
    for (size_t i = 1; i < 5; ++i)
    {
        if (x + 24 > 60)
        {
            x = nameWidth + 12;
            y -= 30;
        }
        EXPECT_EQ(items[i].x, x) << i;
        EXPECT_EQ(items[i].y, y) << i;
        x += 24;
    }
    EXPECT_LT(items[4].y, -6) << "at least one face moved down";
}

// A new text reuses the pooled labels and faces first in, first used, and makes copies only when a
// pool is empty; what the new text does not need stays pooled and hidden.
TEST_F(ChatTextTest, ANewTextReusesThePooledLabelsAndFaces)
{
    Ref<ChatItem> line = MakeLine<ChatItem>(540);
    engine::GameObject* go = line->get_gameObject().Get();
    line->set_text(Text("a{1}b{1}c"));
    EXPECT_EQ(go->get_transform()->get_childCount(), 5);
    line->set_text(Text("{12}x"));
    EXPECT_EQ(go->get_transform()->get_childCount(), 5) << "nothing new made";
    EXPECT_EQ(Shown(go, true), (std::vector<std::string>{"x", "<{12}>"})) << "the first pooled label and face, in order";
    line->set_text(Text("p{1}q{1}r{1}s"));
    EXPECT_EQ(go->get_transform()->get_childCount(), 7) << "one label and one face more";
    EXPECT_EQ(line->labelCur->Count(), 4);
    EXPECT_EQ(line->prefabCur->Count(), 3);
    EXPECT_EQ(line->labelCaches->Count(), 0);
}

// The reveal: one step a frame, a label typed a character a step (its closing markup never shown
// half), a face shown in one step; true a step after the last item. Two lines revealing at once
// keep their own kinds of items, and a new text starts the reveal again.
TEST_F(ChatTextTest, TheDialogueRevealsItsItemsStepByStep)
{
    Ref<CDialogueChatBase> first = MakeLine<CDialogueChatBase>(800);
    Ref<CDialogueChatBase> second = MakeLine<CDialogueChatBase>(800);
    first->set_text(Text("ab{1}c"));
    second->set_text(Text("{1}d"));
    EXPECT_EQ(Shown(first->get_gameObject().Get(), true), std::vector<std::string>{}) << "laid out hidden";
    auto joined = [this](Ref<CDialogueChatBase> line) {
        std::string all;
        for (const std::string& s : Shown(line->get_gameObject().Get(), true))
            all += s;
        return all;
    };
    std::vector<std::string> firstStates, secondStates;
    bool firstDone = false, secondDone = false;
    for (int step = 0; step < 40 && !(firstDone && secondDone); ++step)
    {
        Frame();
        firstDone = first->UpdataChat();
        EXPECT_FALSE(first->UpdataChat() && !firstDone) << "one step a frame";
        secondDone = second->UpdataChat();
        if (firstStates.empty() || firstStates.back() != joined(first))
            firstStates.push_back(joined(first));
        if (secondStates.empty() || secondStates.back() != joined(second))
            secondStates.push_back(joined(second));
    }
    EXPECT_TRUE(firstDone);
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(firstStates, (std::vector<std::string>{"", "a", "ab", "ab<{1}>", "ab<{1}>c"}));
    EXPECT_EQ(secondStates, (std::vector<std::string>{"<{1}>", "<{1}>d"})) << "a face first shows at the first step";
    EXPECT_EQ(first->listType->Count(), 3);
    EXPECT_EQ(second->listType->Count(), 2);
    EXPECT_EQ(first->listType->Get(1), 2) << "the first line's face kept its kind";

    // A new text while revealing restarts from the first item; SetOffset shows all at once.
    first->set_text(Text("xyz{1}"));
    Frame();
    EXPECT_FALSE(first->UpdataChat());
    Frame();
    EXPECT_FALSE(first->UpdataChat());
    EXPECT_EQ(joined(first), "x");
    first->SetOffset();
    EXPECT_EQ(joined(first), "xyz<{1}>");
    Frame();
    EXPECT_TRUE(first->UpdataChat());
}

// Bad text is shown as text, without an exception, in bounded pieces: 10,000 characters in the
// chat line and the dialogue, a line holding no more than its width.
TEST_F(ChatTextTest, AVeryLongTextIsLaidOutWithinItsWidth)
{
    std::string longText;
    for (int i = 0; i < 10000; ++i)
        longText.push_back(char('a' + i % 26));
    Ref<ChatItem> line = MakeLine<ChatItem>(540);
    line->set_text(Text(("Nm " + longText).c_str()));
    std::string joined;
    for (const Laid& item : Items(line->get_gameObject().Get()))
    {
        EXPECT_LE(item.x + item.width, 540);
        joined += item.shown;
    }
    EXPECT_EQ(joined, "Nm " + longText);
    Ref<CDialogueChatBase> dialogue = MakeLine<CDialogueChatBase>(800);
    dialogue->set_text(Text(longText.c_str()));
    ASSERT_GT(dialogue->Onj->Count(), 0);
    for (const Laid& item : Items(dialogue->get_gameObject().Get()))
        EXPECT_LE(item.x + item.width, 800);
}
}
}
