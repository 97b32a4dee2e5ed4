#pragma once
// Where an exception that no managed handler caught ends: the top frame of a thread the runtime
// started calls this once, and the thread then ends normally.

struct TavrecException;

namespace tavrec::vm
{
void ReportUnhandledException(TavrecException* exception, bool terminating);
}
