// Form bodies and their escaping, checked against Python's urllib and email packages.

#include "Managed/Engine/Assets/WWWForm.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace ovrintest
{
namespace
{
using ovrinengine::WWWForm;
using ovrinengine::WWWTranscoder;
using tavrec::vm::ArrayOf;
using tavrec::vm::Ref;

// The header value comes back as a plain object and is cast without a check, so this holds only
// while the form stores a managed string under Content-Type.
std::string ContentType(WWWForm& form)
{
    return ScriptingStringToUtf8(reinterpret_cast<TavrecString*>(
        form.get_headers()->get_Item(ScriptingStringNew("Content-Type")).Get()));
}

class FormTest : public BridgeTest
{
};

TEST_F(FormTest, URLEncodingOfEveryByteMatchesPythonsQuotePlusWithLowerCaseHex)
{
    std::string all;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // Python writes its escapes in upper case, so the substitution lowers them afterwards. A
    // literal percent sign is already %25 by then, so the pattern matches escapes alone and plain
    // capitals such as A stay as they are.
    const std::string expected = RunPython(
        "import sys, urllib.parse, re\n"
        "s = open(sys.argv[1], 'rb').read()\n"
        "q = urllib.parse.quote_plus(s, safe='()*')\n"
        "sys.stdout.write(re.sub('%[0-9A-F]{2}', lambda m: m.group(0).lower(), q))\n",
        all);
    EXPECT_EQ(BytesOf(WWWTranscoder::URLEncode(ManagedBytes(all)).Get()), expected);
    // The same input goes through both encoders. A space becomes + in one and _ in the other, so
    // the second must also escape a real underscore: "a_b=c d" gives a%5b-free "a_b%3dc+d" against
    // "a=5Fb=3Dc_d".
    const struct
    {
        std::string input;
        std::string url;
        std::string qp;
    } cases[] = {
        {"a b&c=d/e f", "a+b%26c%3dd%2fe+f", "a_b=26c=3Dd/e_f"},
        {"\xc3\xa9", "%c3%a9", "=C3=A9"},
        {"a_b=c d", "a_b%3dc+d", "a=5Fb=3Dc_d"},
        {"%41", "%2541", "=2541"},
        {"", "", ""},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(BytesOf(WWWTranscoder::URLEncode(ManagedBytes(row.input)).Get()), row.url) << row.input;
        EXPECT_EQ(ScriptingStringToUtf8(WWWTranscoder::QPEncode(ScriptingStringNew(row.input.c_str()),
                                                                tavrec::vm::corlib::Encoding::UTF8)
                                            .Get()),
                  row.qp)
            << row.input;
    }
    EXPECT_EQ(ThrownBy([] { WWWTranscoder::URLEncode(nullptr); }), "NullReferenceException");
}

TEST_F(FormTest, AURLEncodedFormJoinsItsFieldsAndAnEmptyFormHasAnEmptyBody)
{
    auto form = tavrec::vm::New<WWWForm>();
    EXPECT_EQ(BytesOf(form->get_data().Get()), "");
    EXPECT_EQ(ContentType(*form), "application/x-www-form-urlencoded");
    // The body was already asked for once while empty, so the next one must be built from the
    // fields as they now stand. The percent sign of "%41" is itself escaped, giving %2541, and is
    // not taken for an existing escape.
    AddFormField(*form, "user name", "%41");
    AddFormField(*form, "\xc3\xa9", "a&b");
    EXPECT_EQ(BytesOf(form->get_data().Get()), "user+name=%2541&%c3%a9=a%26b");
}

TEST_F(FormTest, AMultipartBodyParsesBackIntoItsFieldsUnderTheFormsContentType)
{
    auto form = tavrec::vm::New<WWWForm>();
    // The flag is set by hand, so even a form without fields takes the multipart shape, which is
    // then just the closing boundary.
    form->containsFiles = true;
    EXPECT_EQ(BytesOf(form->get_data().Get()), "\r\n--" + BytesOf(form->boundary.Get()) + "--\r\n") << "no fields";
    AddFormField(*form, "plain", "one\r\ntwo");
    AddFormField(*form, "caf\xc3\xa9", "\x01\x02", "r\xc3\xa9sum\xc3\xa9.bin", "application/octet-stream");
    // The name contains =?, which opens an encoded word in a mail header, and must still come back
    // unchanged.
    AddFormField(*form, "a=?b", "x");
    AddFormField(*form, "say \"hi\"", "quoted");
    const std::string body = BytesOf(form->get_data().Get());
    EXPECT_NE(body.find("name=\"plain\"\r\n\r\none\r\ntwo"), std::string::npos) << "no file name, one empty line";
    EXPECT_EQ(body.find("name=\"say"), std::string::npos) << "a double quote takes the encoded form";
    // The body carries no header of its own, so the form's content type is put in front to tell
    // the parser the boundary. It lands inside a single-quoted Python literal, so it must hold
    // neither a single quote nor a backslash.
    const std::string parsed = RunPython(
        "import sys, email.parser, email.policy, email.header\n"
        "body = open(sys.argv[1], 'rb').read()\n"
        "head = b'Content-Type: " + ContentType(*form) + "\\r\\n\\r\\n'\n"
        "message = email.parser.BytesParser(policy=email.policy.compat32).parsebytes(head + body)\n"
        "def word(text):\n"
        "    return ''.join(p.decode(c or 'ascii') if isinstance(p, bytes) else p for p, c in email.header.decode_header(text))\n"
        "for part in message.get_payload():\n"
        "    name = word(part.get_param('name', header='content-disposition'))\n"
        "    file = part.get_param('filename', header='content-disposition')\n"
        "    data = part.get_payload(decode=True)\n"
        "    print(repr((name, word(file) if file else None, part.get_content_type(), data)))\n",
        body);
    EXPECT_EQ(parsed,
              "('plain', None, 'text/plain', b'one\\r\\ntwo')\n"
              "('café', 'résumé.bin', 'application/octet-stream', b'\\x01\\x02')\n"
              "('a=?b', None, 'text/plain', b'x')\n"
              "('say \"hi\"', None, 'text/plain', b'quoted')\n");
}
}
}
