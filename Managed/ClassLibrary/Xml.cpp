#include "Managed/ClassLibrary/Xml.h"
#include "Managed/ClassLibrary/IO.tav.h"

#include "libtavrec/gc/Root.h"
#include "libtavrec/utils/Utf8.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <sstream>
#include <vector>

namespace tavrec::vm::corlib
{
namespace
{
std::string Utf8(TavrecString* text)
{
    return text != nullptr ? String::ToUtf8(text) : std::string();
}

StringRef Managed(const char* text)
{
    return String::FromUtf8Length(text, std::strlen(text));
}

[[noreturn]] void ThrowXml(const std::string& message)
{
    Exception::Throw(New<XmlException>(Managed(message.c_str())));
}

[[noreturn]] void ThrowInvalidOperation(const char* message)
{
    Exception::Throw(Exception::CreateInvalidOperation(message));
}

[[noreturn]] void ThrowArgument(const char* name, const char* message)
{
    Exception::Throw(Exception::CreateArgument(name, message));
}

void CheckNotNull(TavrecString* text, const char* name)
{
    if (text == nullptr)
        Exception::Throw(Exception::CreateArgumentNull(name));
}

// Whether a code unit sequence holds only characters XML 1.0 can carry (tab, line feed, carriage
// return, U+0020..U+D7FF, U+E000..U+FFFD and paired surrogates).
bool IsXmlUnits(const char16_t* units, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            if (i + 1 >= length || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            ++i;
            continue;
        }
        if ((unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r') || (unit >= 0xDC00 && unit <= 0xDFFF) ||
            unit == 0xFFFE || unit == 0xFFFF)
            return false;
    }
    return true;
}

bool IsXmlText(TavrecString* text)
{
    return text == nullptr || IsXmlUnits(String::GetChars(text), size_t(String::GetLength(text)));
}

// The same for parsed UTF-8 text, judged as the managed string made of it: ASCII byte by byte,
// anything else through the runtime's own decoding.
bool IsXmlText(const char* text)
{
    const char* at = text;
    for (; *at != 0; ++at)
    {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte >= 0x80)
        {
            const std::u16string units = tavrec::utils::Utf8::ToUtf16(text, std::strlen(text));
            return IsXmlUnits(units.data(), units.size());
        }
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            return false;
    }
    return true;
}

bool IsNameStart(char16_t unit)
{
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') || unit == '_' || unit == ':' || unit >= 0xC0;
}

// The framework's test of a name, simplified to what matters for well-formed output: a letter,
// '_', ':' or a non-ASCII character first, then those, digits, '-' and '.'.
bool IsXmlName(TavrecString* name)
{
    const int32_t length = String::GetLength(name);
    if (length == 0 || !IsNameStart(String::GetChars(name)[0]) || !IsXmlText(name))
        return false;
    for (int32_t i = 1; i < length; ++i)
    {
        const char16_t unit = String::GetChars(name)[i];
        if (!IsNameStart(unit) && !(unit >= '0' && unit <= '9') && unit != '-' && unit != '.')
            return false;
    }
    return true;
}

void CheckName(TavrecString* name)
{
    CheckNotNull(name, "name");
    if (!IsXmlName(name))
        ThrowXml("'" + Utf8(name) + "' is not a valid XML name.");
}

template <class T>
Ref<T> MakeNode(XmlNode* owner, StringRef name, StringRef value, bool holdsChildren)
{
    Ref<T> node = New<T>();
    node->_owner = owner;
    node->_name = name;
    node->_value = value;
    if (holdsChildren)
        node->_children = New<List<Ref<XmlNode>>>();
    return node;
}

Ref<XmlElement> MakeElement(XmlNode* owner, StringRef name)
{
    Ref<XmlElement> element = MakeNode<XmlElement>(owner, name, StringRef(), true);
    element->_attributes = New<List<Ref<XmlAttribute>>>();
    return element;
}

Ref<XmlDeclaration> MakeDeclaration(XmlNode* owner, StringRef version, StringRef encoding, StringRef standalone)
{
    Ref<XmlDeclaration> declaration = MakeNode<XmlDeclaration>(owner, Managed("xml"), StringRef(), false);
    declaration->_version = version;
    declaration->_encoding = encoding;
    declaration->_standalone = standalone;
    return declaration;
}

bool SameText(TavrecString* a, TavrecString* b)
{
    const int32_t length = String::GetLength(a);
    return length == String::GetLength(b) &&
           std::char_traits<char16_t>::compare(String::GetChars(a), String::GetChars(b), size_t(length)) == 0;
}

// The index of the attribute of that name in the list, or -1.
int32_t AttributeIndex(ListOf<XmlAttribute> attributes, TavrecString* name)
{
    for (int32_t i = 0; i < attributes->Count(); ++i)
        if (SameText(attributes->Get(i)->_name.Get(), name))
            return i;
    return -1;
}

// ---- Reading: pugixml's tree into managed nodes, walked without recursion so depth costs no stack.

// The names one parse has met, so that the thousand elements of a list share their few name
// strings: the texts beside their managed strings, a short list searched in order.
class NameCache
{
public:
    NameCache() : m_Strings(New<List<StringRef>>().Get()) {}
    StringRef Of(const char* name)
    {
        for (size_t i = 0; i < m_Texts.size(); ++i)
            if (m_Texts[i] == name)
                return m_Strings->Get(int32_t(i));
        StringRef made = Managed(name);
        if (m_Texts.size() < kMostNames)
        {
            m_Texts.emplace_back(name);
            m_Strings->Add(made);
        }
        return made;
    }

private:
    static constexpr size_t kMostNames = 64;
    std::vector<std::string> m_Texts;
    tavrec::gc::Root<List<StringRef>> m_Strings;
};

Ref<XmlNode> NodeFromPugi(XmlNode* owner, const pugi::xml_node& source, NameCache& names)
{
    switch (source.type())
    {
    case pugi::node_element:
    {
        Ref<XmlElement> element = MakeElement(owner, names.Of(source.name()));
        for (pugi::xml_attribute attribute : source.attributes())
        {
            Ref<XmlAttribute> made = MakeNode<XmlAttribute>(owner, names.Of(attribute.name()), Managed(attribute.value()), false);
            made->_parent = element.Get();
            element->_attributes->Add(made);
        }
        return element;
    }
    case pugi::node_pcdata:
        return MakeNode<XmlText>(owner, Managed("#text"), Managed(source.value()), false);
    case pugi::node_cdata:
        return MakeNode<XmlCDataSection>(owner, Managed("#cdata-section"), Managed(source.value()), false);
    case pugi::node_comment:
        return MakeNode<XmlComment>(owner, Managed("#comment"), Managed(source.value()), false);
    case pugi::node_declaration:
    {
        auto text = [&](const char* name) { return source.attribute(name) ? Managed(source.attribute(name).value()) : StringRef(); };
        return MakeDeclaration(owner, text("version"), text("encoding"), text("standalone"));
    }
    default: // processing instructions and the document type are not kept
        return Ref<XmlNode>();
    }
}

// What the parser cannot see at the top: one root element, a declaration only first, no text
// outside the root.
void CheckDocumentShape(const pugi::xml_document& document)
{
    int elements = 0;
    bool first = true;
    for (pugi::xml_node child : document.children())
    {
        if (child.type() == pugi::node_element)
            ++elements;
        else if (child.type() == pugi::node_declaration && !first)
            ThrowXml("The XML declaration is not the first thing in the text.");
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            ThrowXml("Text lies outside the root element.");
        first = false;
    }
    if (elements == 0)
        ThrowXml("The XML text has no root element.");
    if (elements > 1)
        ThrowXml("The XML text has more than one root element.");
}

[[noreturn]] void ThrowForbiddenCharacter()
{
    ThrowXml("The XML text holds a character that XML does not allow.");
}

// What the parser lets through below the root, node by node in document order: an element's
// attribute named twice and, where checkValues, a character XML does not allow in a value kept
// (attributes, text, comments). Walked without recursion.
void CheckNodes(const pugi::xml_document& document, bool checkValues)
{
    std::vector<const char*> names; // the current element's attribute names
    pugi::xml_node at = document.first_child();
    while (at)
    {
        switch (at.type())
        {
        case pugi::node_element:
        {
            // The names read once, in one walk, and compared among themselves: walking the earlier
            // attributes again for each one cost most of a list's parse.
            names.clear();
            bool forbidden = false; // reported after every name of the element is checked
            for (pugi::xml_attribute attribute = at.first_attribute(); attribute; attribute = attribute.next_attribute())
            {
                const char* name = attribute.name();
                for (const char* earlier : names)
                    if (earlier[0] == name[0] && std::strcmp(earlier, name) == 0)
                        ThrowXml(std::string("The attribute '") + name + "' appears twice in one element.");
                names.push_back(name);
                forbidden = forbidden || (checkValues && !IsXmlText(attribute.value()));
            }
            if (forbidden)
                ThrowForbiddenCharacter();
            if (at.first_child())
            {
                at = at.first_child();
                continue;
            }
            break;
        }
        case pugi::node_pcdata:
        case pugi::node_cdata:
        case pugi::node_comment:
            if (checkValues && !IsXmlText(at.value()))
                ThrowForbiddenCharacter();
            break;
        default:
            break;
        }
        while (at && !at.next_sibling())
            at = at.parent() == document ? pugi::xml_node() : at.parent();
        if (at)
            at = at.next_sibling();
    }
}

// A checked document's nodes as the document's children.
void LoadFromPugi(XmlDocument* document, const pugi::xml_document& source)
{
    // The new children are built under a stand-in and moved in whole, so a failure leaves the
    // document as it was.
    Ref<XmlDocument> staging = New<XmlDocument>();
    Ref<XmlNode> parent = staging;
    pugi::xml_node at = source.first_child();
    NameCache names;
    while (at)
    {
        Ref<XmlNode> made = NodeFromPugi(document, at, names);
        if (made.Get() != nullptr)
        {
            made->_parent = parent.Get();
            parent->_children->Add(made);
            if (at.type() == pugi::node_element && at.first_child())
            {
                parent = made;
                at = at.first_child();
                continue;
            }
        }
        while (at && !at.next_sibling())
        {
            at = at.parent();
            if (at == source)
                at = pugi::xml_node();
            else
                parent = parent->_parent;
        }
        if (at)
            at = at.next_sibling();
    }
    document->_children = staging->_children;
    for (int32_t i = 0; i < document->_children->Count(); ++i)
        document->_children->Get(i)->_parent = document;
}

std::string ParseError(const pugi::xml_parse_result& result)
{
    return std::string("The XML text is not well-formed: ") + result.description() + " at byte " +
           std::to_string(result.offset) + ".";
}

// As a fragment, so that text outside the root reaches CheckDocumentShape instead of being dropped.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_fragment;

// Whether a reference to character 0 ("&#0;", "&#x00;") starts at i.
template <class Unit>
bool IsNullReference(const Unit* units, size_t i, size_t length)
{
    if (i + 3 >= length || units[i] != '&' || units[i + 1] != '#')
        return false;
    size_t at = i + 2;
    if (units[at] == 'x' || units[at] == 'X')
        ++at;
    const size_t digits = at;
    while (at < length && units[at] == '0')
        ++at;
    return at > digits && at < length && units[at] == ';';
}

// pugixml turns "&#0;" into a 0 byte that ends the text early; XML allows no such character, nor
// (where zeroCounts) a 0 unit itself. Scanned in blocks without a branch, as most blocks of a
// document hold no '&'.
template <class Unit>
bool HoldsNullCharacter(const Unit* units, size_t length, bool zeroCounts)
{
    constexpr size_t kBlock = 64;
    for (size_t start = 0; start < length; start += kBlock)
    {
        const size_t end = std::min(length, start + kBlock);
        unsigned suspect = 0;
        if (end - start == kBlock)
            for (size_t i = 0; i < kBlock; ++i) // a fixed count, which the compiler vectorises
                suspect |= unsigned(units[start + i] == '&') | unsigned(units[start + i] == 0);
        else
            suspect = 1;
        if (suspect == 0)
            continue;
        for (size_t i = start; i < end; ++i)
            if ((zeroCounts && units[i] == 0) || IsNullReference(units, i, length))
                return true;
    }
    return false;
}

// What one pass over a text finds. Plain: every character it can put in a value is one XML
// allows, and none is character 0: no control character but tab, line feed and carriage return,
// no unit from U+D800 up (the surrogates, U+FFFE and U+FFFF, and the rest for simplicity) and no
// '&' (a reference may name any character); its values need no check of their own.
struct TextKind
{
    bool plain;
    bool ascii;
};

// The text judged, each unit's low byte written to bytes on the way (the text itself where ascii).
TextKind NarrowedText(const char16_t* units, size_t length, char* bytes)
{
    // In the units' own width, so that the compiler's vectors hold as many as they can.
    char16_t odd = 0, every = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        odd |= char16_t((unit < 0x20) & (unit != '\t') & (unit != '\n') & (unit != '\r')) | char16_t(unit >= 0xD800) |
               char16_t(unit == '&');
        every |= unit;
        bytes[i] = char(unit);
    }
    return TextKind{odd == 0, every < 0x80};
}

// The parse of a text already checked for character 0, then what the parser cannot see.
void CheckParsed(const pugi::xml_document& parsed, const pugi::xml_parse_result& result, bool checkValues)
{
    if (!result)
        ThrowXml(ParseError(result));
    CheckDocumentShape(parsed);
    CheckNodes(parsed, checkValues);
}

// ---- Writing: managed nodes into a pugixml tree, also without recursion.

void CheckWritable(XmlNode* node)
{
    if (!IsXmlText(node->_value.Get()))
        ThrowArgument(nullptr, "The text holds a character that XML cannot carry.");
    if (node->get_NodeType() == XmlNodeType::Comment)
    {
        const std::string text = Utf8(node->_value.Get());
        if (text.find("--") != std::string::npos || (!text.empty() && text.back() == '-'))
            ThrowArgument(nullptr, "An XML comment cannot contain '--' or end with '-'.");
    }
}

// Appends one node (not its children) under target; the pugixml node made, or none.
pugi::xml_node AppendToPugi(pugi::xml_node target, XmlNode* node)
{
    CheckWritable(node);
    const std::string value = Utf8(node->_value.Get());
    switch (node->get_NodeType())
    {
    case XmlNodeType::Element:
    {
        pugi::xml_node made = target.append_child(Utf8(node->_name.Get()).c_str());
        auto* element = static_cast<XmlElement*>(node);
        for (int32_t i = 0; i < element->_attributes->Count(); ++i)
        {
            XmlAttribute* attribute = element->_attributes->Get(i).Get();
            CheckWritable(attribute);
            made.append_attribute(Utf8(attribute->_name.Get()).c_str()).set_value(Utf8(attribute->_value.Get()).c_str());
        }
        return made;
    }
    case XmlNodeType::Text:
        return target.append_child(pugi::node_pcdata).set_value(value.c_str()), target.last_child();
    case XmlNodeType::CDATA:
        return target.append_child(pugi::node_cdata).set_value(value.c_str()), target.last_child();
    case XmlNodeType::Comment:
        return target.append_child(pugi::node_comment).set_value(value.c_str()), target.last_child();
    case XmlNodeType::XmlDeclaration:
    {
        auto* declaration = static_cast<XmlDeclaration*>(node);
        pugi::xml_node made = target.append_child(pugi::node_declaration);
        made.append_attribute("version").set_value(Utf8(declaration->_version.Get()).c_str());
        if (declaration->_encoding.Get() != nullptr && String::GetLength(declaration->_encoding.Get()) > 0)
            made.append_attribute("encoding").set_value(Utf8(declaration->_encoding.Get()).c_str());
        if (declaration->_standalone.Get() != nullptr && String::GetLength(declaration->_standalone.Get()) > 0)
            made.append_attribute("standalone").set_value(Utf8(declaration->_standalone.Get()).c_str());
        return made;
    }
    default:
        return pugi::xml_node();
    }
}

// The node and everything below it under target (a document or an element of one).
void CopyToPugi(pugi::xml_node target, XmlNode* root)
{
    std::vector<int32_t> positions; // the index of the next child to copy, per level below root
    Ref<XmlNode> node = root;
    pugi::xml_node made = root->get_NodeType() == XmlNodeType::Document ? target : AppendToPugi(target, root);
    positions.push_back(0);
    while (!positions.empty())
    {
        ListOf<XmlNode> children = node->_children;
        const int32_t next = positions.back();
        if (children.Get() != nullptr && next < children->Count())
        {
            ++positions.back();
            Ref<XmlNode> child = children->Get(next);
            pugi::xml_node copied = AppendToPugi(made, child.Get());
            if (child->_children.Get() != nullptr && child->_children->Count() > 0)
            {
                node = child;
                made = copied;
                positions.push_back(0);
            }
            continue;
        }
        positions.pop_back();
        if (!positions.empty())
        {
            node = node->_parent;
            made = made.parent();
        }
    }
}

bool HasDeclaration(XmlNode* document)
{
    ListOf<XmlNode> children = document->_children;
    return children->Count() > 0 && children->Get(0)->get_NodeType() == XmlNodeType::XmlDeclaration;
}

std::string Serialised(XmlNode* node, unsigned flags, const char* indent)
{
    pugi::xml_document copy;
    CopyToPugi(copy, node);
    std::ostringstream text;
    copy.save(text, indent, flags | pugi::format_no_declaration, pugi::encoding_utf8);
    return text.str();
}

bool IsAncestorOrSelf(XmlNode* candidate, XmlNode* node)
{
    for (XmlNode* at = node; at != nullptr; at = at->_parent.Get())
        if (at == candidate)
            return true;
    return false;
}

// Where the document allows a new child: one declaration, first; one root element; comments.
void CheckDocumentChild(XmlDocument* document, XmlNode* child)
{
    const XmlNodeType type = child->get_NodeType();
    if (type == XmlNodeType::Element && document->get_DocumentElement().Get() != nullptr)
        ThrowInvalidOperation("This document already has a 'DocumentElement' node.");
    if (type == XmlNodeType::XmlDeclaration && document->_children->Count() > 0)
        ThrowInvalidOperation("The XML declaration must be the first node in the document.");
    if (type == XmlNodeType::Text || type == XmlNodeType::CDATA)
        ThrowInvalidOperation("Cannot insert text at the top level of a document.");
}
}

void XmlException::CtorBody(StringRef text)
{
    message = text;
}

// ---- XmlNode

StringRef XmlNode::get_NameBody()
{
    return _name;
}

StringRef XmlNode::get_ValueBody()
{
    return _value;
}

void XmlNode::set_ValueBody(StringRef value)
{
    if (_children.Get() != nullptr)
        ThrowInvalidOperation("Cannot set a value on a node of this type.");
    _value = value.Get() != nullptr ? value : Managed("");
}

StringRef XmlNode::get_InnerTextBody()
{
    if (_children.Get() == nullptr)
        return _value;
    // The character data below, in document order, walked without recursion.
    std::u16string text;
    std::vector<int32_t> positions{0};
    Ref<XmlNode> node = this;
    while (!positions.empty())
    {
        const int32_t next = positions.back();
        if (node->_children.Get() != nullptr && next < node->_children->Count())
        {
            ++positions.back();
            Ref<XmlNode> child = node->_children->Get(next);
            const XmlNodeType type = child->get_NodeType();
            if ((type == XmlNodeType::Text || type == XmlNodeType::CDATA) && child->_value.Get() != nullptr)
                text.append(String::GetChars(child->_value.Get()), size_t(String::GetLength(child->_value.Get())));
            if (type == XmlNodeType::Element)
            {
                node = child;
                positions.push_back(0);
            }
            continue;
        }
        positions.pop_back();
        if (!positions.empty())
            node = node->_parent;
    }
    return String::NewFromUtf16(text.data(), int32_t(text.size()));
}

Ref<XmlAttributeCollection> XmlNode::get_AttributesBody()
{
    return Ref<XmlAttributeCollection>();
}

Ref<XmlNode> XmlNode::get_ParentNode()
{
    if (get_NodeType() == XmlNodeType::Attribute)
        return Ref<XmlNode>();
    return _parent;
}

Ref<XmlDocument> XmlNode::get_OwnerDocument()
{
    return get_NodeType() == XmlNodeType::Document ? Ref<XmlDocument>() : As<XmlDocument>(_owner);
}

Ref<XmlNodeList> XmlNode::get_ChildNodes()
{
    Ref<XmlNodeList> list = New<XmlNodeList>();
    list->_nodes = _children.Get() != nullptr ? _children : New<List<Ref<XmlNode>>>();
    return list;
}

Ref<XmlNode> XmlNode::get_FirstChild()
{
    return _children.Get() != nullptr && _children->Count() > 0 ? Ref<XmlNode>(_children->Get(0)) : Ref<XmlNode>();
}

Ref<XmlNode> XmlNode::get_LastChild()
{
    return _children.Get() != nullptr && _children->Count() > 0 ? Ref<XmlNode>(_children->Get(_children->Count() - 1))
                                                                 : Ref<XmlNode>();
}

bool XmlNode::get_HasChildNodes()
{
    return _children.Get() != nullptr && _children->Count() > 0;
}

Ref<XmlNode> XmlNode::AppendChild(Ref<XmlNode> newChild)
{
    if (newChild.Get() == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("newChild"));
    Ref<XmlNode> document = get_NodeType() == XmlNodeType::Document ? Ref<XmlNode>(this) : _owner;
    if (newChild->_owner.Get() != document.Get())
        ThrowArgument("newChild", "The node to be inserted is from a different document context.");
    const XmlNodeType type = newChild->get_NodeType();
    if (_children.Get() == nullptr || type == XmlNodeType::Attribute || type == XmlNodeType::Document)
        ThrowInvalidOperation("This node cannot hold a child of that type.");
    if (IsAncestorOrSelf(newChild.Get(), this))
        ThrowArgument("newChild", "The new child is this node or one of its ancestors.");
    if (get_NodeType() == XmlNodeType::Document)
        CheckDocumentChild(static_cast<XmlDocument*>(this), newChild.Get());
    else if (type == XmlNodeType::XmlDeclaration)
        ThrowInvalidOperation("An XML declaration belongs to the document only.");
    if (newChild->_parent.Get() != nullptr)
        newChild->_parent->RemoveChild(newChild);
    newChild->_parent = this;
    _children->Add(newChild);
    return newChild;
}

Ref<XmlNode> XmlNode::RemoveChild(Ref<XmlNode> oldChild)
{
    const int32_t index = oldChild.Get() != nullptr && _children.Get() != nullptr ? _children->IndexOf(oldChild) : -1;
    if (index < 0)
        ThrowArgument("oldChild", "The node to be removed is not a child of this node.");
    _children->RemoveAt(index);
    oldChild->_parent = nullptr;
    return oldChild;
}

StringRef XmlNode::get_OuterXml()
{
    const std::string text = Serialised(this, pugi::format_raw, "");
    return String::FromUtf8Length(text.data(), text.size());
}

// ---- XmlNodeList, XmlAttributeCollection

int32_t XmlNodeList::get_Count()
{
    return _nodes->Count();
}

Ref<XmlNode> XmlNodeList::Item(int32_t index)
{
    return index >= 0 && index < _nodes->Count() ? Ref<XmlNode>(_nodes->Get(index)) : Ref<XmlNode>();
}

int32_t XmlAttributeCollection::get_Count()
{
    return _attributes->Count();
}

Ref<XmlAttribute> XmlAttributeCollection::Item(int32_t index)
{
    return index >= 0 && index < _attributes->Count() ? Ref<XmlAttribute>(_attributes->Get(index)) : Ref<XmlAttribute>();
}

Ref<XmlAttribute> XmlAttributeCollection::ItemOf(StringRef name)
{
    CheckNotNull(name.Get(), "name");
    const int32_t index = AttributeIndex(_attributes, name.Get());
    return index >= 0 ? Ref<XmlAttribute>(_attributes->Get(index)) : Ref<XmlAttribute>();
}

// ---- XmlAttribute, XmlElement

XmlNodeType XmlAttribute::get_NodeTypeBody()
{
    return XmlNodeType::Attribute;
}

Ref<XmlElement> XmlAttribute::get_OwnerElement()
{
    return As<XmlElement>(Ref<XmlNode>(_parent));
}

XmlNodeType XmlElement::get_NodeTypeBody()
{
    return XmlNodeType::Element;
}

Ref<XmlAttributeCollection> XmlElement::get_AttributesBody()
{
    Ref<XmlAttributeCollection> attributes = New<XmlAttributeCollection>();
    attributes->_attributes = _attributes;
    return attributes;
}

StringRef XmlElement::GetAttribute(StringRef name)
{
    CheckNotNull(name.Get(), "name");
    const int32_t index = AttributeIndex(_attributes, name.Get());
    return index >= 0 ? StringRef(_attributes->Get(index)->_value) : Managed("");
}

bool XmlElement::HasAttribute(StringRef name)
{
    CheckNotNull(name.Get(), "name");
    return AttributeIndex(_attributes, name.Get()) >= 0;
}

void XmlElement::SetAttribute(StringRef name, StringRef value)
{
    CheckName(name.Get());
    const int32_t index = AttributeIndex(_attributes, name.Get());
    StringRef text = value.Get() != nullptr ? value : Managed("");
    if (index >= 0)
    {
        _attributes->Get(index)->_value = text;
        return;
    }
    Ref<XmlAttribute> attribute = MakeNode<XmlAttribute>(_owner.Get(), name, text, false);
    attribute->_parent = this;
    _attributes->Add(attribute);
}

void XmlElement::RemoveAttribute(StringRef name)
{
    CheckNotNull(name.Get(), "name");
    const int32_t index = AttributeIndex(_attributes, name.Get());
    if (index >= 0)
        _attributes->RemoveAt(index);
}

// ---- Character data, declarations

XmlNodeType XmlText::get_NodeTypeBody()
{
    return XmlNodeType::Text;
}

XmlNodeType XmlCDataSection::get_NodeTypeBody()
{
    return XmlNodeType::CDATA;
}

XmlNodeType XmlComment::get_NodeTypeBody()
{
    return XmlNodeType::Comment;
}

XmlNodeType XmlDeclaration::get_NodeTypeBody()
{
    return XmlNodeType::XmlDeclaration;
}

StringRef XmlDeclaration::get_ValueBody()
{
    std::string text = "version=\"" + Utf8(_version.Get()) + "\"";
    if (_encoding.Get() != nullptr && String::GetLength(_encoding.Get()) > 0)
        text += " encoding=\"" + Utf8(_encoding.Get()) + "\"";
    if (_standalone.Get() != nullptr && String::GetLength(_standalone.Get()) > 0)
        text += " standalone=\"" + Utf8(_standalone.Get()) + "\"";
    return Managed(text.c_str());
}

StringRef XmlDeclaration::get_Version()
{
    return _version;
}

StringRef XmlDeclaration::get_Encoding()
{
    return _encoding;
}

StringRef XmlDeclaration::get_Standalone()
{
    return _standalone;
}

// ---- XmlDocument

void XmlDocument::CtorBody()
{
    _owner = this;
    _name = Managed("#document");
    _children = New<List<Ref<XmlNode>>>();
}

XmlNodeType XmlDocument::get_NodeTypeBody()
{
    return XmlNodeType::Document;
}

Ref<XmlElement> XmlDocument::get_DocumentElement()
{
    for (int32_t i = 0; i < _children->Count(); ++i)
        if (_children->Get(i)->get_NodeType() == XmlNodeType::Element)
            return As<XmlElement>(Ref<XmlNode>(_children->Get(i)));
    return Ref<XmlElement>();
}

void ParseXmlText(StringRef xml, pugi::xml_document& parsed)
{
    CheckNotNull(xml.Get(), "xml");
    const char16_t* units = String::GetChars(xml.Get());
    int32_t length = String::GetLength(xml.Get());
    // A byte-order mark decoded into the text is not part of the document.
    if (length > 0 && units[0] == 0xFEFF)
        ++units, --length;
    // pugixml converts UTF-16 a unit at a time; ASCII text narrows byte for byte (the same bytes
    // that conversion gives) into a buffer the document then owns, in the pass that judges it.
    auto* bytes = static_cast<char*>(pugi::get_memory_allocation_function()(length > 0 ? size_t(length) : 1));
    if (bytes == nullptr)
        Exception::ThrowOutOfMemory();
    const TextKind kind = NarrowedText(units, size_t(length), bytes);
    if (!kind.plain && HoldsNullCharacter(units, size_t(length), true))
    {
        pugi::get_memory_deallocation_function()(bytes);
        ThrowForbiddenCharacter();
    }
    if (!kind.ascii)
    {
        pugi::get_memory_deallocation_function()(bytes);
        CheckParsed(parsed, parsed.load_buffer(units, size_t(length) * sizeof(char16_t), kParseOptions, pugi::encoding_utf16), !kind.plain);
        return;
    }
    CheckParsed(parsed, parsed.load_buffer_inplace_own(bytes, size_t(length), kParseOptions, pugi::encoding_utf8), !kind.plain);
}

void XmlDocument::LoadXml(StringRef xml)
{
    pugi::xml_document parsed;
    ParseXmlText(xml, parsed);
    LoadFromPugi(this, parsed);
}

void XmlDocument::Load(StringRef filename)
{
    CheckNotNull(filename.Get(), "filename");
    const std::string path = Utf8(filename.Get());
    // A folder opens but fails its first read: the error is the read's, not "no root element".
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string text; // an empty file reads as no text, which has no root element
    bool failed = file == nullptr;
    if (file != nullptr)
    {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, got);
        failed = std::ferror(file) != 0;
        const int reason = errno;
        std::fclose(file);
        errno = reason;
    }
    if (failed)
        Exception::Throw(New<IOException>(
            Managed(("Could not read the file \"" + path + "\" (" + std::strerror(errno) + ").").c_str())));
    if (HoldsNullCharacter(text.data(), text.size(), false))
        ThrowForbiddenCharacter();
    pugi::xml_document parsed;
    CheckParsed(parsed, parsed.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto), true);
    LoadFromPugi(this, parsed);
}

void XmlDocument::Save(StringRef filename)
{
    CheckNotNull(filename.Get(), "filename");
    std::string text;
    if (!HasDeclaration(this))
        text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    text += Serialised(this, pugi::format_indent, "  ");
    // Written aside and renamed over the old file, so a failed write never leaves half a document.
    const std::string path = Utf8(filename.Get());
    const std::string temporary = path + ".saving";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file != nullptr)
        written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        Exception::Throw(New<IOException>(Managed(("Could not write the file \"" + path + "\": " + reason).c_str())));
    }
}

Ref<XmlElement> XmlDocument::CreateElement(StringRef name)
{
    CheckName(name.Get());
    return MakeElement(this, name);
}

Ref<XmlAttribute> XmlDocument::CreateAttribute(StringRef name)
{
    CheckName(name.Get());
    return MakeNode<XmlAttribute>(this, name, Managed(""), false);
}

Ref<XmlText> XmlDocument::CreateTextNode(StringRef text)
{
    return MakeNode<XmlText>(this, Managed("#text"), text.Get() != nullptr ? text : Managed(""), false);
}

Ref<XmlCDataSection> XmlDocument::CreateCDataSection(StringRef data)
{
    return MakeNode<XmlCDataSection>(this, Managed("#cdata-section"), data.Get() != nullptr ? data : Managed(""), false);
}

Ref<XmlComment> XmlDocument::CreateComment(StringRef data)
{
    return MakeNode<XmlComment>(this, Managed("#comment"), data.Get() != nullptr ? data : Managed(""), false);
}

Ref<XmlDeclaration> XmlDocument::CreateXmlDeclaration(StringRef version, StringRef encoding, StringRef standalone)
{
    if (Utf8(version.Get()) != "1.0")
        ThrowArgument("version", "The version of an XML declaration must be \"1.0\".");
    const std::string alone = Utf8(standalone.Get());
    if (!alone.empty() && alone != "yes" && alone != "no")
        ThrowArgument("standalone", "Standalone must be \"yes\" or \"no\".");
    if (!IsXmlText(encoding.Get()) || Utf8(encoding.Get()).find_first_of("\"'<>& ") != std::string::npos)
        ThrowArgument("encoding", "The encoding name is not valid.");
    return MakeDeclaration(this, version, encoding, standalone);
}
}
