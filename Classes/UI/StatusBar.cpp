/*
 * Holds two independent flags, both starting true; setting one leaves the other as it was.
 */
#include "Classes/UI/StatusBar.h"

namespace
{
bool s_Hidden = true;
bool s_InfoHidden = true;
}

bool IsStatusBarHidden()
{
    return s_Hidden;
}

void SetStatusBarHidden(bool hidden)
{
    s_Hidden = hidden;
}

bool InfoStatusBarHidden()
{
    return s_InfoHidden;
}

void SetInfoStatusBarHidden(bool hidden)
{
    s_InfoHidden = hidden;
}
