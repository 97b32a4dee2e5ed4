#pragma once
// XML text read natively under the rules of XmlDocument (declared in Xml.tav): for a reader that
// takes a few values out of a large document and needs no managed node of it.

#include "Managed/ClassLibrary/Xml.tav.h"
#include "libtavrec/vm/Managed.h"

#include <pugixml.hpp>

namespace tavrec::vm::corlib
{
// Parses the text into parsed exactly as LoadXml reads it, with every check LoadXml makes (well
// formed, one root element, a declaration only first, no text outside the root, each attribute once,
// only characters XML allows), raising the same XmlException; ArgumentNullException for null.
void ParseXmlText(StringRef xml, pugi::xml_document& parsed);
}
