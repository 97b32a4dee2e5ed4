#pragma once

namespace uikit
{
struct UIWidget;

// Lists a widget just marked changed for the panels' next widgets' pass, which then reads the
// listed and the moved widgets rather than every widget of the screens.
void ListChangedWidget(UIWidget* widget);
}
