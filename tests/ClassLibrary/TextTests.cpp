// Managed text: concatenation and the string builder.

#include "Managed/ClassLibrary/Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrec::vm;
using namespace tavrec::vm::corlib;

namespace
{
std::string Text(TavrecString* string)
{
    return String::ToUtf8(string);
}
}

TEST(Text, ConcatenationTreatsNullAsEmpty)
{
    EXPECT_EQ(Text(Concat(String::New("a"), nullptr, String::New("bc"))), "abc");
    // Two nulls give an empty string object, not null; the casts give the bare nulls a type for
    // the overload choice.
    TavrecString* none = Concat(static_cast<TavrecString*>(nullptr), static_cast<TavrecString*>(nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->length, 0);
    EXPECT_EQ(Text(Concat(u"x"_managed, u"\u00e9"_managed)), "x\xc3\xa9");
    EXPECT_EQ(u"same"_managed, u"same"_managed); // one interned string per literal
}

TEST(Text, BuilderGrowsAndCachesItsText)
{
    // Made with 2, the builder must take 110 characters: ten numbers of one digit and thirty of
    // two, with a comma after each.
    StringBuilder* builder = New<StringBuilder>(2);
    for (int32_t i = 0; i < 40; ++i)
        builder->Append(i)->Append(u',');
    TavrecString* first = builder->ToString();
    // With no append in between, the same string object comes back.
    EXPECT_EQ(builder->ToString(), first);
    EXPECT_EQ(Text(first).substr(0, 12), "0,1,2,3,4,5,");
    EXPECT_EQ(first->length, builder->Length());
    builder->Append(static_cast<TavrecString*>(nullptr))->Append(1.5)->Append(2.5f);
    // The appends force a new string, while the first keeps its length; the null adds no
    // characters.
    EXPECT_NE(builder->ToString(), first);
    EXPECT_EQ(Text(builder->ToString()).substr(first->length), "1.52.5");
    EXPECT_THROW(New<StringBuilder>(-1), TavrecExceptionWrapper);
    EXPECT_EQ(Text(New<StringBuilder>(0)->ToString()), "");
}
