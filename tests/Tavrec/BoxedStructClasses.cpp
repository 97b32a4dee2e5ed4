/*
 * Registers the structs and enums of the boxed value tests with the Zoo assembly under the
 * namespace Boxed. The structs pass no callback, while each enum passes one that names its value__
 * field and its members. The order of the EnumMember calls matters: the tests expect names and
 * values back in that order.
 */
#include "tests/Tavrec/BoxedStructClasses.h"

#include "tests/Tavrec/ZooAssembly.h"

namespace boxed
{
using zoo::ZooAssembly;

TAVREC_CLASS(ZooAssembly, "Boxed", Named);
TAVREC_CLASS(ZooAssembly, "Boxed", NamedTwin);
TAVREC_CLASS(ZooAssembly, "Boxed", Tagged);
TAVREC_CLASS(ZooAssembly, "Boxed", Nested);
TAVREC_CLASS(ZooAssembly, "Boxed", Shaped);
TAVREC_CLASS(ZooAssembly, "Boxed", Blank);
TAVREC_CLASS(ZooAssembly, "Boxed", Tone, [](ClassBuilder<Tone>& c) {
    c.ValueField("value__").EnumMember("Low", Tone::Low).EnumMember("High", Tone::High);
});
TAVREC_CLASS(ZooAssembly, "Boxed", Letter, [](ClassBuilder<Letter>& c) {
    c.ValueField("value__").EnumMember("A", Letter::A).EnumMember("C", Letter::C);
});
TAVREC_CLASS(ZooAssembly, "Boxed", Level, [](ClassBuilder<Level>& c) {
    c.ValueField("value__").EnumMember("Bottom", Level::Bottom).EnumMember("Top", Level::Top);
});
TAVREC_CLASS(ZooAssembly, "Boxed", Rank, [](ClassBuilder<Rank>& c) {
    c.ValueField("value__").EnumMember("Ace", Rank::Ace).EnumMember("Two", Rank::Two);
});
// Behind is the lowest value, -56, yet stays last.
TAVREC_CLASS(ZooAssembly, "Boxed", Span, [](ClassBuilder<Span>& c) {
    c.ValueField("value__").EnumMember("Near", Span::Near).EnumMember("Far", Span::Far).EnumMember("Behind", Span::Behind);
});
}
