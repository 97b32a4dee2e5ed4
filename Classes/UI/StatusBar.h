#pragma once
// The status bar's visibility and the application's wish for it (its information dictionary's
// "UIStatusBarHidden", true for this game unless changed). Main thread only.

bool IsStatusBarHidden();
void SetStatusBarHidden(bool hidden);
bool InfoStatusBarHidden();
void SetInfoStatusBarHidden(bool hidden);
