// XML documents: reading text into nodes (attributes empty when absent, character data and
// comments kept apart, entities expanded, malformed text refused whole), building documents and
// writing them back with a declaration, checked by xmllint.

#include "Managed/ClassLibrary/IO.tav.h"
#include "Managed/ClassLibrary/Xml.h"

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"
#include "tests/Tavrec/ManagedText.h"
#include "tests/Tavrec/ThrownBy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace tavrec::vm;
using namespace tavrec::vm::corlib;
using ovrintest::M;
using ovrintest::ThrownBy;
using ovrintest::U;
using ovrintest::FileText;

namespace
{
// An XmlException from LoadXml passes through to the caller, so a malformed text given here ends
// the test that gave it.
Ref<XmlDocument> Parsed(const std::string& text)
{
    Ref<XmlDocument> document = New<XmlDocument>();
    document->LoadXml(M(text));
    return document;
}

// The process id keeps test programs running side by side out of one another's folders, and the
// removal clears what an aborted run under the same id left behind.
std::filesystem::path TempFolder(const char* name)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("xmltests-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(XmlDocuments, ElementChildrenAndAttributesReadAsTheListsNeedThem)
{
    Ref<XmlDocument> document = Parsed("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                       "<!-- a list -->\n"
                                       "<VersionNum>\n"
                                       "  <File TypeResource=\"1\" ResName=\"a&amp;b.assetbundle\" Downpath=\"Texture/Hero\"/>\n"
                                       "  <!-- skipped -->\n"
                                       "  text &lt;here&gt; &#x4e2d;\n"
                                       "  <Other VerNum='3'><![CDATA[<raw>]]></Other>\n"
                                       "</VersionNum>\n");
    // The line breaks between the top nodes make no nodes of their own, otherwise the count would
    // be higher than 3.
    ASSERT_EQ(document->_children->Count(), 3) << "declaration, comment, root";
    EXPECT_EQ(document->_children->Get(0)->get_NodeType(), XmlNodeType::XmlDeclaration);
    EXPECT_EQ(U(document->_children->Get(0)->get_Value()), "version=\"1.0\" encoding=\"utf-8\"");
    EXPECT_EQ(document->_children->Get(1)->get_NodeType(), XmlNodeType::Comment);
    Ref<XmlElement> root = document->get_DocumentElement();
    ASSERT_NE(root.Get(), nullptr);
    EXPECT_EQ(U(root->get_Name()), "VersionNum");
    Ref<XmlNodeList> children = root->get_ChildNodes();
    // File, comment, text and Other. The white space between File and the comment, and after
    // Other, gives no node because it holds nothing else; the text node exists for its words.
    ASSERT_EQ(children->get_Count(), 4);
    const XmlNodeType types[] = {XmlNodeType::Element, XmlNodeType::Comment, XmlNodeType::Text, XmlNodeType::Element};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(children->Item(i)->get_NodeType(), types[i]) << i;
    // An index outside the list, on either side, answers null and does not throw.
    EXPECT_EQ(children->Item(4).Get(), nullptr);
    EXPECT_EQ(children->Item(-1).Get(), nullptr);

    Ref<XmlElement> file = As<XmlElement>(children->Item(0));
    EXPECT_EQ(U(file->GetAttribute(M("ResName"))), "a&b.assetbundle");
    EXPECT_EQ(U(file->GetAttribute(M("VerNum"))), "") << "absent reads as empty";
    // GetAttribute gives the same empty text for an absent attribute as for an empty one, so
    // HasAttribute is the way to tell them apart.
    EXPECT_FALSE(file->HasAttribute(M("VerNum")));
    Ref<XmlAttributeCollection> attributes = file->get_Attributes();
    ASSERT_EQ(attributes->get_Count(), 3);
    const char* names[] = {"TypeResource", "ResName", "Downpath"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(U(attributes->Item(i)->get_Name()), names[i]) << "document order";
    EXPECT_EQ(attributes->Item(0)->get_OwnerElement().Get(), file.Get());
    // An attribute knows its owner element but has no parent, since it is not one of the element's
    // children.
    EXPECT_EQ(attributes->Item(0)->get_ParentNode().Get(), nullptr);
    EXPECT_EQ(U(attributes->ItemOf(M("Downpath"))->get_Value()), "Texture/Hero");
    EXPECT_EQ(attributes->ItemOf(M("downpath")).Get(), nullptr) << "names are case-sensitive";

    // The text runs from the end of the comment to the start of Other, with its line breaks and
    // indents. The reference &#x4e2d; becomes U+4E2D, which is e4 b8 ad in UTF-8.
    EXPECT_EQ(U(children->Item(2)->get_Value()), "\n  text <here> \xe4\xb8\xad\n  ") << "text keeps its white space";
    // The markup inside the CDATA section is plain characters, so it comes back as written.
    EXPECT_EQ(U(children->Item(3)->get_FirstChild()->get_Value()), "<raw>");
    // The inner text joins the text node and the CDATA found one level deeper; the dropped white
    // space between nodes does not return here.
    EXPECT_EQ(U(root->get_InnerText()), "\n  text <here> \xe4\xb8\xad\n  <raw>") << "comments are not text";
    EXPECT_EQ(children->Item(3)->get_ParentNode().Get(), root.Get());
    EXPECT_EQ(file->get_OwnerDocument().Get(), document.Get());
}

TEST(XmlDocuments, MalformedTextIsRefusedWholeAndTheDocumentKept)
{
    // Rows cover structure, text outside the root, and characters XML 1.0 forbids. A forbidden
    // character is refused written directly as well as through a reference such as &#x1F;.
    const struct
    {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"   ", "white space only"},
        {"<a>", "unclosed"},
        {"<a></b>", "mismatched end"},
        {"<a x=\"1\" x=\"2\"/>", "duplicate attribute"},
        {"<a x=1/>", "unquoted attribute"},
        {"<a/><b/>", "two roots"},
        {"hello <a/>", "text before the root"},
        {"<a/> tail", "text after the root"},
        {"<!-- only a comment -->", "no root"},
        {"<a>\x01</a>", "a control character"},
        {"<a x=\"\x02\"/>", "a control character in an attribute"},
        {"<a/><?xml version=\"1.0\"?>", "a late declaration"},
        {"<a><b></a>", "crossed"},
        {"\xff\xfe<a/>", "not UTF-8"},
        {"<a>&#0;</a>", "character reference to 0"},
        {"<a x=\"&#1;\"/>", "a reference to a control character in an attribute"},
        {"<a>&#x1F;</a>", "a reference to a control character"},
    };
    // One document takes all the bad texts in turn, so a load that cleared or half filled the tree
    // before failing would show in the name check of its row.
    Ref<XmlDocument> document = Parsed("<kept/>");
    for (const auto& row : cases)
    {
        std::string message;
        EXPECT_EQ(ThrownBy([&] { document->LoadXml(M(row.text)); }, &message), "XmlException") << row.why;
        EXPECT_EQ(U(document->get_DocumentElement()->get_Name()), "kept") << row.why;
    }
    std::string message;
    // The message must give a place in the text, as a byte position.
    ThrownBy([&] { document->LoadXml(M("<a>\n<b></a>")); }, &message);
    EXPECT_NE(message.find("at byte"), std::string::npos) << message;
    // A null text is a caller's error and has its own exception, unlike the empty text in the
    // table, which is malformed XML.
    EXPECT_EQ(ThrownBy([&] { document->LoadXml(StringRef()); }), "ArgumentNullException");
}

TEST(XmlDocuments, AcceptedFormsOfOneListReadTheSame)
{
    // What another writer may produce: a byte-order mark, single quotes, a document type, a
    // processing instruction, character references, CRLF line ends, white space inside tags.
    const char* forms[] = {
        "<r><f n=\"a b\"/></r>",
        "\xef\xbb\xbf<r><f n=\"a b\"/></r>",
        "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n<r>\r\n<f n='a b' />\r\n</r>\r\n",
        "<!DOCTYPE r>\n<?app note?>\n<r><!-- c --><f   n = \"a&#32;b\"></f></r>",
        "<r><f n=\"a&#x20;b\"/><!----></r>",
    };
    // The five forms must come out as one root whose element holds the value "a b", whether its
    // space is written directly, as &#32; or as &#x20;.
    for (const char* text : forms)
    {
        Ref<XmlDocument> document = Parsed(text);
        Ref<XmlElement> root = document->get_DocumentElement();
        ASSERT_NE(root.Get(), nullptr) << text;
        // In the fourth form a comment stands before the element, so the element is item 1 there.
        // In the CRLF form the line break leaves no node, so the element is still the first child.
        Ref<XmlElement> first = As<XmlElement>(root->get_FirstChild().Get() != nullptr && root->get_FirstChild()->get_NodeType() == XmlNodeType::Element
                                                   ? root->get_FirstChild()
                                                   : root->get_ChildNodes()->Item(1));
        ASSERT_NE(first.Get(), nullptr) << text;
        EXPECT_EQ(U(first->GetAttribute(M("n"))), "a b") << text;
    }
}

TEST(XmlDocuments, BuiltDocumentsSaveIndentedWithADeclarationThatXmllintAccepts)
{
    std::filesystem::path folder = TempFolder("save");
    Ref<XmlDocument> document = New<XmlDocument>();
    Ref<XmlElement> root = document->CreateElement(M("VersionNum"));
    document->AppendChild(root);
    // Values that break a careless writer: markup characters with both kinds of quotes; tab, line
    // feed and carriage return, which a reader turns into spaces unless they are written as
    // character references; and characters of three and four UTF-8 bytes.
    const char* values[] = {"plain", "a<b>&\"c'", "tab\tline\nreturn\r", "\xe4\xb8\xad\xf0\x9f\x98\x80"};
    for (const char* value : values)
    {
        Ref<XmlElement> file = document->CreateElement(M("File"));
        file->SetAttribute(M("TypeResource"), M("1"));
        file->SetAttribute(M("ResName"), M(value));
        file->SetAttribute(M("VerNum"), M("3"));
        root->AppendChild(file);
    }
    root->AppendChild(document->CreateComment(M(" a note ")));
    // A CDATA section ends at the first "]]>", so this content cannot be written as one section.
    root->AppendChild(document->CreateCDataSection(M("x]]>y")));
    const std::filesystem::path path = folder / "ResourceXML.xml";
    document->Save(M(path.string()));
    const std::string text = FileText(path);
    // A search from the back that may start no later than 0 can match at the very beginning alone,
    // which makes this a test of the prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VersionNum>\n  <File ", 0), 0u) << text;
    // Needs xmllint on the path of the shell: a missing program gives a non-zero status and fails
    // here too.
    EXPECT_EQ(std::system(("xmllint --noout " + path.string()).c_str()), 0) << text;
    // After a finished save no file with the .saving ending may stay beside the document.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".saving"));

    // Read back: every value as it was, attributes in the order set.
    Ref<XmlDocument> back = New<XmlDocument>();
    back->Load(M(path.string()));
    Ref<XmlNodeList> files = back->get_DocumentElement()->get_ChildNodes();
    // 4 + 1 + 2 = 7.
    ASSERT_EQ(files->get_Count(), 7) << "four files, the comment, and the CDATA split around its \"]]>\"";
    for (int i = 0; i < 4; ++i)
    {
        Ref<XmlElement> file = As<XmlElement>(files->Item(i));
        EXPECT_EQ(U(file->GetAttribute(M("ResName"))), values[i]) << i;
        // VerNum was set last of three, so index 2 shows that the order survived both the writing
        // and the reading.
        EXPECT_EQ(U(file->get_Attributes()->Item(2)->get_Name()), "VerNum");
    }
    // The two CDATA parts join to the first content again; the File elements hold no text and the
    // comment does not count.
    EXPECT_EQ(U(back->get_DocumentElement()->get_InnerText()), "x]]>y");

    // A document with its own declaration keeps it, once.
    Ref<XmlDocument> declared = Parsed("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><r/>");
    declared->Save(M(path.string()));
    // The capitals of the encoding name and the standalone part stay as they were read. A saved
    // empty element has a space before its slash, unlike the text from get_OuterXml.
    EXPECT_EQ(FileText(path), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<r />\n");
    std::filesystem::remove_all(folder);
}

TEST(XmlDocuments, WhatXmlCannotCarryIsRefusedBeforeAnythingIsWritten)
{
    std::filesystem::path folder = TempFolder("refuse");
    const std::filesystem::path path = folder / "out.xml";
    {
        // The unnamed stream is destroyed at the end of the statement, which writes and closes the
        // file before Save meets it.
        std::ofstream(path) << "old";
    }
    // A row fills either the attribute or the comment and leaves the other null, which picks the
    // branch below.
    const struct
    {
        const char* attribute;
        const char* comment;
        const char* why;
    } cases[] = {
        {"\x01", nullptr, "a control character"},
        {nullptr, "a--b", "a double hyphen in a comment"},
        {nullptr, "ends-", "a comment ending in a hyphen"},
    };
    for (const auto& row : cases)
    {
        Ref<XmlDocument> document = Parsed("<r/>");
        // Setting the attribute and creating the comment both accept the bad content; the refusal
        // comes from Save.
        if (row.attribute != nullptr)
            document->get_DocumentElement()->SetAttribute(M("a"), M(row.attribute));
        else
            document->get_DocumentElement()->AppendChild(document->CreateComment(M(row.comment)));
        EXPECT_EQ(ThrownBy([&] { document->Save(M(path.string())); }), "ArgumentException") << row.why;
        // The old content must survive, so the check of the tree has to come before the target
        // file is opened for writing.
        EXPECT_EQ(FileText(path), "old") << row.why;
    }
    // Names are checked sooner than values: a bad one is refused when the element or attribute is
    // made, and with XmlException where a bad value gives ArgumentException.
    const char* badNames[] = {"", "1a", "a b", "a<", "-x"};
    Ref<XmlDocument> document = New<XmlDocument>();
    for (const char* name : badNames)
    {
        EXPECT_EQ(ThrownBy([&] { document->CreateElement(M(name)); }), "XmlException") << name;
        EXPECT_EQ(ThrownBy([&] { Parsed("<r/>")->get_DocumentElement()->SetAttribute(M(name), M("v")); }), "XmlException") << name;
    }
    // Save does not create a missing folder.
    EXPECT_EQ(ThrownBy([&] { Parsed("<r/>")->Save(M((folder / "missing" / "x.xml").string())); }), "IOException");
    EXPECT_EQ(ThrownBy([&] { New<XmlDocument>()->Load(M((folder / "none.xml").string())); }), "IOException");
    EXPECT_EQ(ThrownBy([&] { New<XmlDocument>()->Load(M(folder.string())); }), "IOException") << "a folder is no document";
    std::filesystem::remove_all(folder);
}

TEST(XmlDocuments, TheTreeKeepsItsShape)
{
    Ref<XmlDocument> document = New<XmlDocument>();
    Ref<XmlElement> root = document->CreateElement(M("r"));
    Ref<XmlElement> child = document->CreateElement(M("c"));
    // The declaration must go in before the root; the table below shows the same call refused
    // afterwards. The null last argument leaves the standalone part out of the output.
    document->AppendChild(document->CreateXmlDeclaration(M("1.0"), M("utf-8"), StringRef()));
    document->AppendChild(root);
    root->AppendChild(child);
    // The calls capture the nodes by reference and run in the loop below against this one tree. A
    // refused call must leave the tree as it was, because the exact texts at the end of the test
    // would show a stray node.
    const struct
    {
        const char* why;
        std::function<void()> call;
        const char* thrown;
    } cases[] = {
        {"a second root", [&] { document->AppendChild(document->CreateElement(M("x"))); }, "InvalidOperationException"},
        {"a late declaration", [&] { document->AppendChild(document->CreateXmlDeclaration(M("1.0"), StringRef(), StringRef())); }, "InvalidOperationException"},
        {"a declaration in an element", [&] { child->AppendChild(document->CreateXmlDeclaration(M("1.0"), StringRef(), StringRef())); }, "InvalidOperationException"},
        {"text at the top", [&] { document->AppendChild(document->CreateTextNode(M("t"))); }, "InvalidOperationException"},
        {"a node of another document", [&] { root->AppendChild(New<XmlDocument>()->CreateElement(M("x"))); }, "ArgumentException"},
        {"an ancestor", [&] { child->AppendChild(root); }, "ArgumentException"},
        {"itself", [&] { root->AppendChild(root); }, "ArgumentException"},
        {"under text", [&] { document->CreateTextNode(M("t"))->AppendChild(document->CreateElement(M("x"))); }, "InvalidOperationException"},
        {"an attribute as a child", [&] { root->AppendChild(document->CreateAttribute(M("a"))); }, "InvalidOperationException"},
        {"null", [&] { root->AppendChild(Ref<XmlNode>()); }, "ArgumentNullException"},
        {"removing a stranger", [&] { root->RemoveChild(document->CreateElement(M("x"))); }, "ArgumentException"},
        {"version 1.1", [&] { document->CreateXmlDeclaration(M("1.1"), StringRef(), StringRef()); }, "ArgumentException"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ThrownBy(row.call), row.thrown) << row.why;
    // Appending moves a node from its old parent; a list seen before follows the change.
    Ref<XmlElement> other = document->CreateElement(M("o"));
    root->AppendChild(other);
    // Taken while the root holds c and o. When o moves under c, this same list must count 1, so it
    // reads the children live and is no copy.
    Ref<XmlNodeList> rootChildren = root->get_ChildNodes();
    child->AppendChild(other);
    EXPECT_EQ(rootChildren->get_Count(), 1);
    EXPECT_EQ(other->get_ParentNode().Get(), child.Get());
    root->SetAttribute(M("k"), M("1"));
    root->SetAttribute(M("j"), M("2"));
    // The second value for k goes into the existing attribute, so k stays ahead of j.
    root->SetAttribute(M("k"), M("3"));
    EXPECT_EQ(U(root->get_OuterXml()), "<r k=\"3\" j=\"2\"><c><o/></c></r>") << "a value replaced in place";
    root->RemoveAttribute(M("k"));
    EXPECT_EQ(U(document->get_OuterXml()), "<?xml version=\"1.0\" encoding=\"utf-8\"?><r j=\"2\"><c><o/></c></r>");
}

TEST(XmlDocuments, DeepNestingCostsNoStack)
{
    // Deep enough that a recursive walk would overflow the stack, small enough for the collector
    // stress run.
    constexpr int depth = 60000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += "x";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    Ref<XmlDocument> document = Parsed(text);
    EXPECT_EQ(U(document->get_DocumentElement()->get_InnerText()), "x");
    // Equal sizes show that the writer added no declaration, indents or line breaks. This walk and
    // the one for the inner text go down all 60000 levels.
    EXPECT_EQ(U(document->get_OuterXml()).size(), text.size());
}

// The native reading of a text under the document's rules: what the document refuses it refuses
// with the same message, whether the text's raw units already rule out a forbidden value (no
// control character, no '&', nothing from U+D800 up) or its values are checked one by one.
TEST(XmlDocuments, NativeReadingRefusesWhatTheDocumentRefuses)
{
    // A null refusal marks a text that must read. The rows come at the limits of the allowed
    // range: U+FFFD passes, while U+FFFE by reference and U+FFFF itself do not.
    const struct
    {
        std::u16string text;
        const char* refusal; // part of the message, or null when the text reads
        const char* why;
    } cases[] = {
        {u"<a x=\"1\"><b>t</b></a>", nullptr, "plain text"},
        {u"<a x=\"&lt;&amp;&#65;\"/>", nullptr, "references to allowed characters"},
        {u"<a x=\"\U0001F600\">\u4E2D</a>", nullptr, "a surrogate pair and a character below U+D800"},
        {u"<a>\uE000\uFFFD</a>", nullptr, "the last allowed characters"},
        {u"<a x=\"&#1;\"/>", "does not allow", "a reference to a control character"},
        {u"<a>&#xFFFE;</a>", "does not allow", "a reference to U+FFFE"},
        {u"<a>\uFFFF</a>", "does not allow", "U+FFFF itself"},
        {u"<a><!-- \u0002 --></a>", "does not allow", "a control character in a comment"},
        {u"<a>&#0;</a>", "does not allow", "a reference to 0"},
        {u"<a x=\"\u0001\" x=\"2\"/>", "appears twice", "a name given twice is reported before a bad value"},
        {u"<a y=\"1\" x=\"2\" x=\"3\"/>", "appears twice", "the second of two names"},
        {u"<a/><b/>", "more than one root", "two roots"},
    };
    for (const auto& row : cases)
    {
        // The length is passed along, so the text is taken by its count of UTF-16 units.
        StringRef text = String::NewFromUtf16(row.text.data(), int32_t(row.text.size()));
        std::string native, managed;
        pugi::xml_document parsed;
        // The same string goes through the native parser and through a document of its own, with
        // the message of each kept for comparison.
        const std::string nativeThrown = ThrownBy([&] { ParseXmlText(text, parsed); }, &native);
        const std::string managedThrown = ThrownBy([&] { New<XmlDocument>()->LoadXml(text); }, &managed);
        if (row.refusal == nullptr)
        {
            // ThrownBy answers "nothing" when the call returned normally; the message is shown in
            // case it did not.
            EXPECT_EQ(nativeThrown, "nothing") << row.why << ": " << native;
            EXPECT_EQ(managedThrown, "nothing") << row.why << ": " << managed;
            continue;
        }
        EXPECT_EQ(nativeThrown, "XmlException") << row.why;
        EXPECT_NE(native.find(row.refusal), std::string::npos) << row.why << ": " << native;
        // Full equality, not just the shared fragment: the two readings must give the same message
        // word for word.
        EXPECT_EQ(managed, native) << row.why;
    }
    pugi::xml_document parsed;
    // The character is a surrogate pair in the managed string and must come out of the native tree
    // as one four-byte sequence, not as two encoded halves.
    ParseXmlText(M("<r><f n=\"\xf0\x9f\x98\x80\"/></r>"), parsed);
    EXPECT_STREQ(parsed.document_element().first_child().attribute("n").value(), "\xf0\x9f\x98\x80") << "the pair as UTF-8";
    EXPECT_EQ(ThrownBy([&] { ParseXmlText(StringRef(), parsed); }), "ArgumentNullException");
}
}
