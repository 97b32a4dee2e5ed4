#pragma once
// Stand-ins for the engine pieces the game classes call (StandIns.tav), and the names the game
// classes' bodies use from the runtime and the class library.

#include "tests/ClassLibrary/GameForms/StandIns.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/IO.h"
#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"
#include "libtavrec/vm/corlib/NumberText.h"

namespace gameforms
{
using tavrec::vm::corlib::Concat;
using tavrec::vm::corlib::Dictionary;
using tavrec::vm::corlib::Encoding;
using tavrec::vm::corlib::EndOfStreamException;
using tavrec::vm::corlib::IOException;
using tavrec::vm::corlib::MemoryStream;
using tavrec::vm::corlib::NotImplementedException;
using tavrec::vm::corlib::SeekOrigin;
using tavrec::vm::corlib::Stream;
using tavrec::vm::corlib::FormatInt32;
using tavrec::vm::corlib::InvalidOperationException;
using tavrec::vm::corlib::List;

// `throw new E(message)`.
template <class E>
[[noreturn]] void Throw(TavrecString* message = nullptr)
{
    auto* exception = static_cast<TavrecException*>(tavrec::vm::Object::Allocate(tavrec::vm::ClassOf<E>()));
    exception->message = message;
    tavrec::vm::Exception::Throw(exception);
}

// `text.Split(separators...)`: every separator ends a piece, so n separators give n + 1 pieces.
tavrec::vm::Ref<tavrec::vm::ArrayOf<tavrec::vm::StringRef>> Split(tavrec::vm::StringRef text, std::initializer_list<char16_t> separators);
template <class... C>
tavrec::vm::Ref<tavrec::vm::ArrayOf<tavrec::vm::StringRef>> Split(tavrec::vm::StringRef text, C... separators)
{
    return Split(text, {static_cast<char16_t>(separators)...});
}

// `uint.TryParse`: decimal digits with white space around them, an optional sign ("-0" is 0).
struct UInt32
{
    static bool TryParse(tavrec::vm::StringRef text, uint32_t& value);
};

}
